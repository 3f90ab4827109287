#include "runtime/hud/MessagePopup.h"

#include "engine/files/Files.h"
#include "engine/loop/Lifetime.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Globals.h"
#include "runtime/hud/HudInternal.h"

namespace vh {

using hud::resourcePath;

namespace {

// Light parchment lettering: the box is a dark panel, and the text must read
// on it at a contrast of 4.5:1 or more.
constexpr engine::Color kPopupTextColor{0.93f, 0.87f, 0.74f, 1};

std::shared_ptr<engine::Text> popupText(double width) {
    engine::TextOptions o;
    o.text = "";
    o.font = MessagePopup::popupFontName();
    o.size = 35;
    o.width = width;
    o.align = engine::TextAlign::Center;
    auto t = engine::Text::create(o);
    t->fill = kPopupTextColor;
    return t;
}

// The popup's font file, registered under both names it goes by.
void registerPopupFont() {
    auto& files = engine::files();
    if (!files.exists(engine::Folder::Resource, "fonts/TriniganFG.ttf")) {
        engine::print("popup: fonts/TriniganFG.ttf is missing");
        return;
    }
    const std::string path = resourcePath("fonts/TriniganFG.ttf");
    engine::Text::registerFont("Trinigan FG", path);
    engine::Text::registerFont("TriniganFG", path);
}

}  // namespace

std::string MessagePopup::popupFontName() { return isAndroid ? "TriniganFG" : "Trinigan FG"; }

MessagePopup::~MessagePopup() {
    if (msgPopupGrp && engine::Loop::exists()) msgPopupGrp->removeSelf();
}

void MessagePopup::init(engine::Group* above) {
    if (msgPopupGrp) return;
    registerPopupFont();
    auto w = live_.ref();

    msgPopupGrp = engine::Group::create();
    msgPopupGrp->name = "msgPopupGrp";
    msgPopupGrp->x = 640;
    msgPopupGrp->y = 400;
    msgPopupGrp->alpha = 0;

    // The backdrop takes every phase of a touch on it: it hides the popup and
    // keeps the rest of the touch, so nothing under the popup receives it.
    popupBlackBg = engine::Rect::create(0, 0, 1280, 800);
    popupBlackBg->name = "popupBlackBg";
    popupBlackBg->fill = engine::Color{0, 0, 0, 1};
    popupBlackBg->alpha = 0;
    popupBlackBg->addTouchListener([w](const engine::TouchEvent& e) {
        MessagePopup* self = w.get();
        if (!self) return false;
        if (e.phase == engine::TouchPhase::Began) engine::input().setFocus(e.target, e.id);
        self->hidePopup();
        return true;
    });
    msgPopupGrp->insert(popupBlackBg);

    msgPopupBoxGrp = engine::Group::create();
    msgPopupBoxGrp->name = "msgPopupBoxGrp";
    msgPopupGrp->insert(msgPopupBoxGrp);

    msgPopupImg = engine::Image::create(resourcePath("Grafica/DI2_pop_up.png"), 440, 440);
    if (msgPopupImg) {
        msgPopupImg->name = "msgPopupImg";
        // A touch on the box outside the buttons is taken and does nothing.
        msgPopupImg->addTouchListener([](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Began) engine::input().setFocus(e.target, e.id);
            return true;
        });
        msgPopupBoxGrp->insert(msgPopupImg);
    }

    msgPopupmainTxt = popupText(330);
    msgPopupmainTxt->name = "msgPopupmainTxt";
    msgPopupmainTxt->setSize(45);
    msgPopupmainTxt->x = 0;
    msgPopupmainTxt->y = -50;
    msgPopupBoxGrp->insert(msgPopupmainTxt);

    auto makeSide = [&](bool left, std::shared_ptr<engine::Group>& grp, std::shared_ptr<engine::Rect>& area,
                        std::shared_ptr<engine::Text>& label) {
        grp = engine::Group::create();
        grp->name = left ? "msgPopupSxGrp" : "msgPopupDxGrp";
        grp->x = left ? -100 : 100;
        grp->y = 140;
        area = engine::Rect::create(0, 0, 140, 70);
        area->name = left ? "msgPopupSxHotArea" : "msgPopupDxHotArea";
        area->alpha = 0;
        area->isHitTestable = true;
        // A button acts when the finger goes down on it. It keeps the rest of
        // that touch, so that its end cannot reach what lies under the popup
        // once the popup has hidden.
        area->addTouchListener([w, left](const engine::TouchEvent& e) {
            MessagePopup* self = w.get();
            if (!self) return false;
            if (e.phase == engine::TouchPhase::Began) {
                engine::input().setFocus(e.target, e.id);
                self->pressPopupButton(left);
            }
            return true;
        });
        grp->insert(area);
        label = popupText(330);
        label->name = left ? "msgPopupSxTxt" : "msgPopupDxTxt";
        grp->insert(label);
        msgPopupBoxGrp->insert(grp);
    };
    makeSide(false, msgPopupDxGrp, msgPopupDxHotArea, msgPopupDxTxt);
    makeSide(true, msgPopupSxGrp, msgPopupSxHotArea, msgPopupSxTxt);

    // Above the HUD group and every scene.
    if (above) above->insert(msgPopupGrp);
}

void MessagePopup::showPopup(std::optional<std::string> text, std::optional<std::string> leftLabel,
                       std::optional<std::string> rightLabel, std::function<void()> leftCallback,
                       std::function<void()> rightCallback) {
    // The answers reach the scene that asked only while it lasts; the popup
    // itself is the HUD's.
    leftCallback = engine::bindToCurrent(std::move(leftCallback));
    rightCallback = engine::bindToCurrent(std::move(rightCallback));
    // The question goes with the one that asks it.
    asker_ = engine::Tie::toCurrent("popup", [w = live_.ref()] {
        if (MessagePopup* self = w.get()) self->hidePopup();
    });
    engine::Lifetime::Detached runLong;
    if (!msgPopupGrp) {
        engine::print("showPopup before the HUD is drawn");
        return;
    }
    // Backdrop and group.
    popupBlackBg->alpha = 0.8;
    msgPopupGrp->y = 400;
    msgPopupBoxGrp->y = 0;
    msgPopupBoxGrp->alpha = 1;
    msgPopupGrp->alpha = 1;
    msgPopupGrp->toFront();
    // The box drops in.
    engine::tweens().cancelTarget(msgPopupBoxGrp);
    engine::tweens().from(msgPopupBoxGrp, {{"y", -800}, {"alpha", 0}},
                          {.time = 400, .easing = engine::easing::outBack});
    // Sizes by language.
    const bool ru = settings.lang == "ru";
    msgPopupmainTxt->setSize(ru ? 35 : 45);
    msgPopupSxTxt->setSize(ru ? 25 : 35);
    msgPopupDxTxt->setSize(ru ? 25 : 35);
    // The texts.
    msgPopupmainTxt->setText(text.value_or("no text"));
    msgPopupSxTxt->setText(leftLabel.value_or("no text"));
    msgPopupDxTxt->setText(rightLabel.value_or("no text"));
    // The actions.
    auto w = live_.ref();
    msgPopupSxCallback = [w, cb = std::move(leftCallback)] {
        if (MessagePopup* self = w.get()) self->hidePopup();
        if (cb)
            cb();
        else
            engine::print("no sx callback");
    };
    msgPopupDxCallback = [w, cb = std::move(rightCallback)] {
        if (MessagePopup* self = w.get()) self->hidePopup();
        if (cb)
            cb();
        else
            engine::print("no dx callback");
    };
}

void MessagePopup::hidePopup() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    asker_.untie();
    if (!msgPopupGrp) return;
    popupBlackBg->alpha = 0;
    msgPopupGrp->alpha = 0;
}

bool MessagePopup::popupShown() const { return msgPopupGrp && msgPopupGrp->alpha > 0; }

bool MessagePopup::pressPopupButton(bool left) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!popupShown()) return false;
    // The action may show the popup again: it runs on a copy.
    auto action = left ? msgPopupSxCallback : msgPopupDxCallback;
    if (action) action();
    return true;
}

}  // namespace vh
