#pragma once
// The HUD `gameUI`: one display group above every scene for the whole run.
// From start-up it holds the black curtain of the scene changes; the HUD's
// controls are added by draw() (the opening cinematic calls it once).
//
// The HUD group, bottom to top: the curtain `fadeRect`, then the text box and
// the controls. It is hidden (alpha 0) until the first show().
#include <functional>
#include <memory>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace vh {

class GameUI {
public:
    // Creates the HUD group on top of the stage, hidden, with its curtain.
    explicit GameUI(engine::Group& stage);
    ~GameUI();
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // ---- the HUD group -------------------------------------------------
    std::shared_ptr<engine::Group> group;

    // ---- scene change handshake ---------------------------------------
    // The curtain: black, 1280 x 800, top-left at (0, 0) of the HUD group,
    // its first and lowest child, alpha 0 at start.
    std::shared_ptr<engine::Rect> fadeRect;
    engine::Ms fadeInTime = 250;    // closing
    engine::Ms fadeOutTime = 250;   // opening
    // True from an accepted request until the curtain has opened again.
    bool isChangingScene = false;

    // Closes the curtain, then (100 ms after it is black) calls callback.
    // Dropped with "Cambio scena già in corso" while a change is under way.
    void sceneFadeIn(std::function<void()> callback);
    // Opens the curtain, clears the busy flag when open, and enables the back
    // button 300 ms after the call. Every scene calls it in its enter step.
    void sceneFadeOut();

    // ---- back button --------------------------------------------------
    // The back button (made by draw(); null before). While disabled it stays
    // visible but ignores taps.
    std::shared_ptr<engine::DisplayObject> backButton;
    bool backButtonEnabled = true;
    void setBackButtonEnabled(bool enabled);
};

// The HUD of this run.
GameUI& gameUI();
// Whether the HUD exists (after start-up).
bool hasGameUI();

}  // namespace vh
