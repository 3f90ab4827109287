#pragma once
// Demo scenes that prove the engine under the driver, before the game's own
// scenes exist. They live in the tests only (the test driver vh_demo_driver
// and test_demo), never in the game.
//
//   "demoA": a dark blue room with a title text, a tap target (a red
//            rectangle that turns green and counts taps) and a "next" button.
//   "demoB": a dark red room with two images cut from one generated sprite
//            sheet, a title text and a "back" button.
//
// Scenes change behind a black curtain on top of the stage, as the game
// does: the curtain closes over 250 ms, 100 ms later the scene manager
// changes scene (crossFade, 100 ms), and the new scene's enter step opens the
// curtain over 250 ms. A request made while a change runs is dropped with
// the console line "demo: change under way".
//
// Display objects carry names for the driver: "curtain", "title", "target",
// "target-label", "next", "back", "sheet-1", "sheet-2".
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace demo {

// Layout of the demo rooms (design-canvas units), shared with the tests.
struct Layout {
    static constexpr double targetX = 400, targetY = 400, targetW = 300, targetH = 200;
    static constexpr double buttonX = 1000, buttonY = 400, buttonW = 200, buttonH = 120;
};

constexpr double kCurtainCloseMs = 250, kCurtainHoldMs = 100, kCurtainOpenMs = 250, kEffectMs = 100;

// State of the demo for the whole run (one per loop).
struct DemoState {
    explicit DemoState(engine::Loop&) {}
    int taps = 0;                // taps on the target, kept across visits
    bool changing = false;       // a change is under way
    std::shared_ptr<engine::Rect> curtain;
};

// Registers the scenes, puts the curtain on top of the stage and asks for
// "demoA". Needs a live engine::Loop and engine::Display.
void start();

// The demo's scene change behind the curtain.
void gotoScene(const std::string& name);

}  // namespace demo
