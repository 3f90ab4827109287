// The HUD's controls: building them, showing and hiding the HUD, the buttons'
// actions and the hardware keys.
#include <cmath>

#include "engine/loop/Lifetime.h"
#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/hud/HudInternal.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

using hud::makeButton;
using hud::resourcePath;

namespace {

constexpr engine::Ms kDefaultTime = 500;

}  // namespace

// ---- loading -----------------------------------------------------------------

double GameUI::computeScale() {
    if (isApple && is_iPad) return 0.8;
    if (isGoogle && engine::Loop::exists()) {
        auto& device = engine::device();
        if (device.displayInchesKnown()) {
            auto in = device.displayInches();
            return (in.width > 5 || in.height > 5) ? 0.8 : 1.0;
        }
    }
    return 1.0;
}

GameUI::LoadSteps::LoadSteps(GameUI& owner) : ui(owner) {
    // Channels 1 and 2 carry the soundtrack only: the free-channel search
    // never hands them out.
    engine::audio().reserveChannels(kSoundtrackChannels);
    if (isAndroid) {
        std::weak_ptr<Token> w = owner.weak();
        keyListener = engine::input().addKeyListener([w](const engine::KeyEvent& e) {
            if (auto t = w.lock()) return t->ui->onKeyEvent(e);
            return false;
        });
    }
}

GameUI::LoadSteps::~LoadSteps() {
    if (!engine::Loop::exists()) return;
    if (keyListener)
        if (auto* in = engine::loop().findService<engine::Input>()) in->removeKeyListener(keyListener);
    if (ui.msgPopupGrp) ui.msgPopupGrp->removeSelf();
    auto* t = engine::loop().findService<engine::Timers>();
    if (t) {
        for (engine::TimerId id : {ui.boxTestoTimer, ui.autoCloseInvTimer, ui.itemDescriptionTimer})
            if (id) t->cancel(id);
    }
}

// ---- fades and slides -----------------------------------------------------------

void GameUI::fadeAlpha(const engine::ObjectPtr& obj, double alpha, engine::Ms time) {
    if (!obj) return;
    auto& tw = engine::tweens();
    auto it = fades_.find(obj.get());
    if (it != fades_.end()) {
        tw.cancel(it->second);
        fades_.erase(it);
    }
    if (time <= 0) {
        obj->alpha = alpha;
        return;
    }
    fades_[obj.get()] = tw.to(obj, {{"alpha", alpha}}, {.time = time});
}

void GameUI::slideX(const engine::ObjectPtr& obj, double x, engine::Ms time, std::function<void()> onEnd) {
    if (!obj) return;
    auto& tw = engine::tweens();
    auto it = slides_.find(obj.get());
    if (it != slides_.end()) {
        tw.cancel(it->second);
        slides_.erase(it);
    }
    if (time <= 0) {
        obj->x = x;
        if (onEnd) onEnd();
        return;
    }
    engine::TweenOptions o;
    o.time = time;
    o.easing = engine::easing::inOutQuad;
    if (onEnd) o.onComplete = [w = weak(), onEnd](const engine::ObjectPtr&) {
        if (w.lock()) onEnd();
    };
    slides_[obj.get()] = tw.to(obj, {{"x", x}}, o);
}

void GameUI::cancelTimer(engine::TimerId& id) {
    if (id) engine::timers().cancel(id);
    id = 0;
}

// ---- draw ---------------------------------------------------------------------------

void GameUI::draw() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (drawn_) return;
    drawn_ = true;

    // 1. The HUD group at the top-left corner of the visible area.
    group->x = _viewOriginX;
    group->y = _viewOriginY;

    // 2. The text box with an empty label.
    buildTextBox();

    // 3. The controls group and its buttons.
    tuttoTranneBoxTesto = engine::Group::create();
    tuttoTranneBoxTesto->name = "tuttoTranneBoxTesto";
    popupOggettoInventario = engine::Group::create();
    popupOggettoInventario->name = "popupOggettoInventario";
    tuttoTranneBoxTesto->insert(popupOggettoInventario);
    buildButtons();

    // 4. The strip and the item description.
    buildInventory();

    // 5. The message popup.
    msgPopupInit();

    // 6. States, then the text box and the controls into the HUD group, over
    // the curtain.
    boxTesto->alpha = 0;
    inventory.closed = true;
    if (menuButton) menuButton->alpha = 0;
    if (backButton) backButton->alpha = 0;
    if (bagOpenButton) bagOpenButton->alpha = 0;
    if (bagClosedButton) bagClosedButton->alpha = 1;
    if (bookGlow) bookGlow->alpha = 0;
    group->insert(boxTesto);
    group->insert(tuttoTranneBoxTesto);
}

void GameUI::buildButtons() {
    const double s = scale;
    auto w = weak();
    auto& controls = *tuttoTranneBoxTesto;

    auto back = makeButton("backButton", "Grafica/button_back.png", "Grafica/button_back_glow.png", 175 * s,
                           180 * s, 0, 0);
    if (back) {
        back->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            auto t = w.lock();
            if (t && t->ui->backButtonEnabled) t->ui->handleBack();
        });
        back->setEnabled(backButtonEnabled);
        controls.insert(back);
    }
    backButton = back;

    menuButton = makeButton("menuButton", "Grafica/button_menu.png", "Grafica/button_menu_glow.png", 175 * s,
                            180 * s, _viewW - 175 * s, 0);
    if (menuButton) {
        menuButton->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto t = w.lock()) t->ui->handleMenu();
        });
        controls.insert(menuButton);
    }
    // The strip goes between the menu button and the book button: it is
    // inserted by buildInventory() at this place.
    const double bookW = 186 * s, bookH = 125 * s;
    bookButton = makeButton("bookButton", "Grafica/tray_inventory_book.png",
                            "Grafica/tray_inventory_book_glow.png", bookW, bookH, -bookW, _viewH - 196 * s);
    if (bookButton) {
        bookButton->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto t = w.lock()) t->ui->handleBook();
        });
        controls.insert(bookButton);
    }
    bookGlow = engine::Image::create(resourcePath("Grafica/tray_inventory_book_glow@2x.png"), bookW, bookH);
    if (bookGlow) {
        bookGlow->name = "bookGlow";
        bookGlow->anchorX = 0;
        bookGlow->anchorY = 0;
        bookGlow->x = -bookW;
        bookGlow->y = _viewH - 196 * s;
        bookGlow->alpha = 0;
        controls.insert(bookGlow);
    }
    bagClosedButton =
        makeButton("bagClosedButton", "Grafica/bag_closed.png", "", 184 * s, 153 * s, 0, _viewH - 153 * s);
    if (bagClosedButton) {
        bagClosedButton->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto t = w.lock()) t->ui->handleBag();
        });
        controls.insert(bagClosedButton);
    }
    bagOpenButton = makeButton("bagOpenButton", "Grafica/bag_open.png", "", 182 * s, 196 * s, 0, _viewH - 196 * s);
    if (bagOpenButton) {
        bagOpenButton->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto t = w.lock()) t->ui->handleBag();
        });
        controls.insert(bagOpenButton);
    }
}

// ---- showing and hiding ------------------------------------------------------------

void GameUI::show(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const engine::Ms t = time.value_or(kDefaultTime);
    if (drawn_) {
        if (bookButton) bookButton->alpha = 1;
        if (inventory.group) inventory.group->alpha = 1;
        inventory.closed = true;
        cancelTimer(autoCloseInvTimer);
        fadeAlpha(menuButton, 0, 0);
        fadeAlpha(bagOpenButton, 0, 0);
        fadeAlpha(bagClosedButton, 1, 0);
        slideX(bookButton, -(bookButton ? bookButton->width() : 0), 0);
        slideX(bookGlow, -(bookButton ? bookButton->width() : 0), 0);
        slideX(inventory.group, inventory.closedX, 0);
        inventoryItemSelected.clear();
        inventorySelectionDraw();
    }
    if (group->alpha < 1) fadeAlpha(group, 1, t);
    if (tuttoTranneBoxTesto && tuttoTranneBoxTesto->alpha < 1) fadeAlpha(tuttoTranneBoxTesto, 1, t);
}

void GameUI::hide() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (group->alpha > 0) fadeAlpha(group, 0, kDefaultTime);
}

void GameUI::hideAllButBoxTesto(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!tuttoTranneBoxTesto) return;
    if (tuttoTranneBoxTesto->alpha > 0) fadeAlpha(tuttoTranneBoxTesto, 0, time.value_or(kDefaultTime));
}

void GameUI::hideBackButton() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (backButton && backButton->alpha > 0) fadeAlpha(backButton, 0, fadeOutTime - 50);
}

void GameUI::showBackButton() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (backButton && backButton->alpha < 1) fadeAlpha(backButton, 1, fadeInTime - 50);
}

// ---- the buttons' actions ------------------------------------------------------------

void GameUI::handleBack() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    closeInventory(100);
    const std::string current = currentSceneName();
    NumId id(current);
    if (!id) return;
    auto row = vhdb().getFrame(id);
    if (!row || row->back == 0) return;
    if (std::to_string(row->back) == current) return;
    gotoScene(row->back);
}

void GameUI::handleMenu() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    closeInventory(100);
    stopSoundtrack();
    gotoScene("menu");
}

void GameUI::handleBook() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    // The book's screen may not be built: then the button does nothing.
    if (!sceneExists("libro")) return;
    closeInventory(100);
    if (bookGlow) fadeAlpha(bookGlow, 0, 0);
    hide();
    gotoScene("libro");
}

void GameUI::handleBag() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (inventory.closed) {
        playAudio("sys_zaino_aperto", 0.3);
        openInventory();
    } else {
        playAudio("sys_zaino_chiuso", 0.3);
        closeInventory();
    }
}

void GameUI::newClue() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    autoCloseInvTimerReset();
    if (bookGlow) fadeAlpha(bookGlow, 1, 0);
    openInventory(kDefaultTime);
    playAudio("nuovo_indizio", 1);
}

// ---- hardware keys ---------------------------------------------------------------------

bool GameUI::onKeyEvent(const engine::KeyEvent& event) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    engine::print("key event: " + event.keyName + " " + event.phase);
    if (!tuttoTranneBoxTesto || event.phase != "up" || tuttoTranneBoxTesto->alpha != 1) return false;
    if (event.keyName == "back" || event.keyName == "x") {
        handleHWBack();
        return true;
    }
    if (event.keyName == "menu") {
        handleMenu();
        return true;
    }
    return false;
}

void GameUI::handleHWBack() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    closeInventory(100);
    if (currentSceneName() != "menu") {
        handleMenu();
        return;
    }
    showPopup("Are you sure you want to quit Vesperhall 2?", "No", "Yes", [] {},
              [] {
                  if (engine::Loop::exists()) engine::device().exitApplication();
              });
}

}  // namespace vh
