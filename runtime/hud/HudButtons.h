#pragma once
// The HUD's buttons, made by the controls (HudControls::build) and moved by
// the bag as it opens and closes: the bag fades the menu button in and out,
// swaps the two bag buttons and slides the book button (with its glow) in
// from the left edge of the view. Null until the controls are built, or
// when a picture could not be loaded.
#include <memory>

#include "engine/display/Display.h"
#include "engine/widget/Widget.h"

namespace vh {

struct HudButtons {
    // The back button, an engine::ImageButton; while disabled it stays
    // visible but ignores taps.
    std::shared_ptr<engine::DisplayObject> backButton;
    std::shared_ptr<engine::ImageButton> menuButton;
    std::shared_ptr<engine::ImageButton> bagClosedButton;
    std::shared_ptr<engine::ImageButton> bagOpenButton;
    std::shared_ptr<engine::ImageButton> bookButton;
    // Laid exactly over the book button; alpha 1 from a new clue page until
    // the book is opened.
    std::shared_ptr<engine::Image> bookGlow;
};

}  // namespace vh
