// The text box at the top of the view: one text at a time, drawn at random
// from a list of text ids, in the player's language, for its `durata`.
#include <cmath>

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/hud/GameUI.h"

namespace vh {

void GameUI::buildTextBox() {
    boxTesto = engine::Group::create();
    boxTesto->name = "boxTesto";
    boxTesto->alpha = 0;
    engine::TextOptions o;
    o.text = "";
    o.size = textFontSize(settings.lang);
    o.width = _viewW * 2;
    o.align = engine::TextAlign::Center;
    boxTestoLabel = engine::Text::create(o);
    boxTestoLabel->name = "boxTestoLabel";
    boxTestoLabel->anchorX = 0.5;
    boxTestoLabel->anchorY = 0;
    boxTestoLabel->x = _viewW / 2;
    boxTestoLabel->y = 0;
    boxTesto->insert(boxTestoLabel);
}

int GameUI::textWrapWidth() const {
    return static_cast<int>(std::floor((_viewW - 360 * scale) / (22 * scale)));
}

double GameUI::textFontSize(std::string_view lang) const {
    double size = 42 * scale;
    if (lang == "ja" || lang == "kr" || lang == "zh") size *= 0.8;
    return size;
}

bool GameUI::showText(int64_t textId) { return showText(std::to_string(textId)); }

bool GameUI::showText(std::string_view idList) {
    // 1. The list's entries.
    std::vector<std::string> ids = split(idList, ';');
    if (ids.empty()) return false;
    if (!boxTesto) {
        engine::print("showText before the HUD is drawn");
        return true;
    }
    // 2. One entry, each with the same chance.
    const std::string& pick = ids[static_cast<size_t>(engine::loop().random().range(0, static_cast<int>(ids.size()) - 1))];
    // 3. Its record and the string in the player's language.
    NumId id(pick);
    auto record = getTesto(id);
    if (!record || !record->showable(settings.lang)) {
        engine::print("showText: no text " + pick + " in " + settings.lang);
        return true;
    }
    const std::string& text = record->shown(settings.lang);
    // 4. The current text goes at once.
    cancelTimer(boxTestoTimer);
    if (boxTestoLabel) boxTestoLabel->removeSelf();
    if (boxTestoBgRect) boxTestoBgRect->removeSelf();
    boxTestoLabel.reset();
    boxTestoBgRect.reset();
    // 5-7. The wrapped label, its top edge on the top of the view.
    engine::TextOptions o;
    o.text = textWrap(text, textWrapWidth());
    o.size = textFontSize(settings.lang);
    o.width = _viewW * 2;
    o.align = engine::TextAlign::Center;
    boxTestoLabel = engine::Text::create(o);
    boxTestoLabel->name = "boxTestoLabel";
    boxTestoLabel->fill = engine::Color{1, 1, 1, 1};
    boxTestoLabel->anchorX = 0.5;
    boxTestoLabel->anchorY = 0;
    boxTestoLabel->x = _viewW / 2;
    boxTestoLabel->y = 0;
    boxTesto->insert(boxTestoLabel);
    // 8. Fade in.
    fadeAlpha(boxTesto, 1, 150);
    shownText_ = id.value();
    boxShowing_ = true;
    // 9. The hide timer.
    auto w = weak();
    boxTestoTimer = engine::timers().performWithDelay(record->durata * 1000, [w] {
        if (auto t = w.lock()) {
            t->ui->boxTestoTimer = 0;
            t->ui->hideTextBox();
        }
    });
    // 10. The band behind the label, as high as the label.
    boxTestoBgRect = engine::Rect::create(0, 0, _viewW, boxTestoLabel->height());
    boxTestoBgRect->name = "boxTestoBgRect";
    boxTestoBgRect->anchorX = 0;
    boxTestoBgRect->anchorY = 0;
    boxTestoBgRect->fill = engine::Color{0, 0, 0, 1};
    boxTestoBgRect->alpha = 0.5;
    boxTesto->insert(0, boxTestoBgRect);
    boxTestoLabel->toFront();
    return true;
}

void GameUI::hideTextBox() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!boxTesto) return;
    boxShowing_ = false;
    fadeAlpha(boxTesto, 0, 50);
}

std::optional<int64_t> GameUI::shownTextId() const {
    if (!boxTesto || !boxShowing_ || !shownText_) return std::nullopt;
    // The room scenes hide the box at once in their exit step.
    auto it = fades_.find(boxTesto.get());
    const bool fadingIn = it != fades_.end() && engine::tweens().exists(it->second);
    if (boxTesto->alpha <= 0 && !fadingIn) return std::nullopt;
    return shownText_;
}

}  // namespace vh
