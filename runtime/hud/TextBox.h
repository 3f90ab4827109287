#pragma once
// The text box at the top of the visible area: one text at a time, drawn at
// random from a list of text ids, in the player's language, shown for its
// `durata` over a half-transparent black band as high as the text.
//
// Coordinates are the HUD's (from the top-left corner of the visible area,
// see GameUI.h): the label is centred on the view's width, its top edge on
// the top of the view; place() puts the box on the view globals again.
//
// Lifetimes: its fades and its hide timer are the HUD's own (detached), and
// the timer reaches the box only while it exists; the destructor cancels it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "runtime/hud/HudTweens.h"

namespace vh {

class TextBox {
public:
    // `scale` is the HUD scale, read whenever the box is built or shown.
    TextBox(HudTweens& tweens, const double& scale);
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    // The box group (null until build()), the label and the band behind it.
    std::shared_ptr<engine::Group> boxTesto;
    std::shared_ptr<engine::Text> boxTestoLabel;
    std::shared_ptr<engine::Rect> boxTestoBgRect;
    // The pending hide of the current text (0: none).
    engine::TimerId boxTestoTimer = 0;

    // Makes the box, hidden, with an empty label.
    void build();
    // Puts the label and the band on the view globals.
    void place();

    // Shows one text of a list of text ids joined by ";" (one drawn at
    // random), in the player's language, for its `durata`. False when the
    // list holds no id; true otherwise (also when the text could not be
    // shown: the current text then stays, and before build()).
    bool showText(std::string_view idList);
    bool showText(int64_t textId);
    // Fades the box out in 50 ms.
    void hideTextBox();
    // The text id shown now: set by showText, none once the box is hidden
    // (alpha 0 or fading out).
    std::optional<int64_t> shownTextId() const;
    // The wrap width in characters and the font size for a language.
    int textWrapWidth() const;
    double textFontSize(std::string_view lang) const;

private:
    std::shared_ptr<engine::Text> makeLabel(const std::string& text) const;
    HudTweens& tweens_;
    const double& scale_;
    std::optional<int64_t> shownText_;
    bool boxShowing_ = false;
    engine::Liveness<TextBox> live_{this};
};

// The text box of this run's HUD (throws before the start-up made the HUD).
TextBox& textBox();

}  // namespace vh
