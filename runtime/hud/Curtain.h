#pragma once
// The curtain of the scene changes: a black rectangle that closes over the
// screen before a scene change and opens again once the new scene is in.
//
// The rectangle `fadeRect` is 1280 x 800, top-left at (0, 0) of the HUD
// group, its first and lowest child; alpha 0 at start. It hides the scenes
// below the HUD group, never the HUD's controls above it.
//
// The handshake: gotoScene() (runtime/core/SceneChange.h), which owns the
// busy state of the change, disables the back button and calls
// sceneFadeIn(); the curtain closes, and 100 ms after it is black the change
// runs. The new scene calls sceneFadeOut() on enter: the curtain opens, tells
// the scene change once it is open (the change is over), and the back button
// is enabled again 300 ms after the call.
//
// Lifetimes: the curtain's timers and tweens are the HUD's own (started in
// a detached scope, whoever asks), and reach the curtain only while it
// exists: a curtain made later, even at the same address, is not this one.
#include <functional>
#include <memory>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "runtime/core/SceneChange.h"

namespace vh {

class Curtain final : public SceneCurtain {
public:
    // Puts the curtain at the bottom of the HUD group; it is the current
    // curtain (curtain()) and the scene change's until it is destroyed.
    explicit Curtain(engine::Group& hud);
    ~Curtain();
    Curtain(const Curtain&) = delete;
    Curtain& operator=(const Curtain&) = delete;

    std::shared_ptr<engine::Rect> fadeRect;
    engine::Ms fadeInTime = 250;    // closing
    engine::Ms fadeOutTime = 250;   // opening
    // Closes the curtain, then (100 ms after it is black) calls callback.
    void sceneFadeIn(std::function<void()> callback);
    // Opens the curtain, tells the scene change when it is open, and enables
    // the back button 300 ms after the call.
    void sceneFadeOut();

    // Whether the back button takes taps: false from a change's request until
    // the curtain opens. The flag is the curtain's; the button that shows it
    // is the controls' (onBackButtonEnabled puts it on the button).
    bool backButtonEnabled = true;
    void setBackButtonEnabled(bool enabled) override;
    std::function<void(bool enabled)> onBackButtonEnabled;

    // The scene change's side of the curtain.
    void close(std::function<void()> closed) override { sceneFadeIn(std::move(closed)); }
    void open() override { sceneFadeOut(); }

private:
    engine::Liveness<Curtain> live_{this};
};

// The curtain of this run (the HUD's); throws before the start-up made it.
Curtain& curtain();
// Whether a curtain exists.
bool hasCurtain();

}  // namespace vh
