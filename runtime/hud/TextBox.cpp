#include "runtime/hud/TextBox.h"

#include <cmath>

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"

namespace vh {

namespace {

// The band behind the text is dark enough for white lettering to read over
// the brightest frame (a lightning flash behind it still leaves a contrast
// of about 8:1).
constexpr double kBandAlpha = 0.7;

// The space between the top of the view and the first line, and below the
// last line to the band's bottom edge, at HUD scale 1.
constexpr double kTextMargin = 14;

}  // namespace

TextBox::TextBox(HudTweens& tweens, const double& scale) : tweens_(tweens), scale_(scale) {}

TextBox::~TextBox() {
    if (!engine::Loop::exists() || !boxTestoTimer) return;
    if (auto* t = engine::loop().findService<engine::Timers>()) t->cancel(boxTestoTimer);
}

std::shared_ptr<engine::Text> TextBox::makeLabel(const std::string& text) const {
    engine::TextOptions o;
    o.text = text;
    o.size = textFontSize(settings.lang);
    o.width = _viewW * 2;
    o.align = engine::TextAlign::Center;
    auto label = engine::Text::create(o);
    label->name = "boxTestoLabel";
    label->anchorX = 0.5;
    label->anchorY = 0;
    label->x = _viewW / 2;
    label->y = kTextMargin * scale_;
    return label;
}

void TextBox::build() {
    boxTesto = engine::Group::create();
    boxTesto->name = "boxTesto";
    boxTesto->alpha = 0;
    boxTestoLabel = makeLabel("");
    boxTesto->insert(boxTestoLabel);
}

void TextBox::place() {
    if (boxTestoLabel) boxTestoLabel->x = _viewW / 2;
    if (boxTestoBgRect) boxTestoBgRect->setWidth(_viewW);
}

int TextBox::textWrapWidth() const {
    return static_cast<int>(std::floor((_viewW - 360 * scale_) / (22 * scale_)));
}

double TextBox::textFontSize(std::string_view lang) const {
    double size = 42 * scale_;
    if (lang == "ja" || lang == "kr" || lang == "zh") size *= 0.8;
    return size;
}

bool TextBox::showText(int64_t textId) { return showText(std::to_string(textId)); }

bool TextBox::showText(std::string_view idList) {
    std::vector<std::string> ids = split(idList, ';');
    if (ids.empty()) return false;
    if (!boxTesto) {
        engine::print("showText before the HUD is drawn");
        return true;
    }
    // One entry, each with the same chance, and its string in the player's
    // language.
    const std::string& pick = ids[static_cast<size_t>(engine::loop().random().range(0, static_cast<int>(ids.size()) - 1))];
    NumId id(pick);
    auto record = getTesto(id);
    if (!record || !record->showable(settings.lang)) {
        engine::print("showText: no text " + pick + " in " + settings.lang);
        return true;
    }
    const std::string& text = record->shown(settings.lang);
    // The current text goes at once.
    cancelTimer(boxTestoTimer);
    if (boxTestoLabel) boxTestoLabel->removeSelf();
    if (boxTestoBgRect) boxTestoBgRect->removeSelf();
    boxTestoLabel.reset();
    boxTestoBgRect.reset();
    // The wrapped label, a margin below the top of the view, fading in.
    boxTestoLabel = makeLabel(textWrap(text, textWrapWidth()));
    boxTestoLabel->fill = engine::Color{1, 1, 1, 1};
    boxTesto->insert(boxTestoLabel);
    tweens_.fadeAlpha(boxTesto, 1, 150);
    shownText_ = id.value();
    boxShowing_ = true;
    boxTestoTimer = engine::timers().performWithDelay(record->durata * 1000, [ref = live_.ref()] {
        if (TextBox* self = ref.get()) {
            self->boxTestoTimer = 0;
            self->hideTextBox();
        }
    });
    // The band behind the label, from the top of the view to a margin
    // below the label's last line.
    boxTestoBgRect = engine::Rect::create(0, 0, _viewW, boxTestoLabel->height() + 2 * kTextMargin * scale_);
    boxTestoBgRect->name = "boxTestoBgRect";
    boxTestoBgRect->anchorX = 0;
    boxTestoBgRect->anchorY = 0;
    boxTestoBgRect->fill = engine::Color{0, 0, 0, 1};
    boxTestoBgRect->alpha = kBandAlpha;
    boxTesto->insert(0, boxTestoBgRect);
    boxTestoLabel->toFront();
    return true;
}

void TextBox::hideTextBox() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!boxTesto) return;
    boxShowing_ = false;
    tweens_.fadeAlpha(boxTesto, 0, 50);
}

std::optional<int64_t> TextBox::shownTextId() const {
    if (!boxTesto || !boxShowing_ || !shownText_) return std::nullopt;
    // The room scenes hide the box at once in their exit step.
    if (boxTesto->alpha <= 0 && !tweens_.fading(boxTesto.get())) return std::nullopt;
    return shownText_;
}

}  // namespace vh
