#pragma once
// The HUD's controls and keys: the back, menu, bag and book buttons in the
// controls group, showing and hiding the HUD, the buttons' actions, and the
// hardware keys (back and menu).
//
// Places, in HUD coordinates (from the top-left corner of the visible area,
// see GameUI.h), each size multiplied by the HUD scale: the back button at
// the top-left corner, the menu button at the top-right one, the bag buttons
// at the bottom-left one; the book button and the strip are the bag's.
// place() puts them on the view globals again; build() leaves them there.
//
// Lifetimes: every entry point runs the HUD's own work in a detached scope
// (a fade asked by a scene outlives the scene); the buttons' and the key
// listener's callbacks reach the controls only while they exist. On Android
// the key listener is registered from the construction to the destruction.
#include <memory>
#include <optional>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "runtime/hud/Bag.h"
#include "runtime/hud/Curtain.h"
#include "runtime/hud/HudButtons.h"
#include "runtime/hud/HudTweens.h"
#include "runtime/hud/MessagePopup.h"
#include "runtime/sound/SoundPlayback.h"

namespace vh {

class HudControls {
public:
    // `hud` is the HUD group (faded in and out as a whole); `scale` the HUD
    // scale, read when the controls are built and placed.
    HudControls(engine::Group& hud, const double& scale, HudTweens& tweens, HudButtons& buttons, Curtain& curtain,
                Bag& bag, MessagePopup& popup, SoundPlayback& sound);
    ~HudControls();
    HudControls(const HudControls&) = delete;
    HudControls& operator=(const HudControls&) = delete;

    // The HUD scale at start-up: 0.8 on an iPad and, on Google builds, on
    // displays more than 5 inches wide or high; else 1.
    static double computeScale();

    // The controls group: every control but the text box (null until built).
    std::shared_ptr<engine::Group> tuttoTranneBoxTesto;

    // Makes the controls group and the buttons, placed on the view globals.
    void build();
    // Puts the back, menu and bag buttons on the view globals.
    void place();

    // Resets the bag (closed, nothing selected) and fades the HUD group and
    // the controls group in over `time` (500 ms when absent, 0 at once).
    void show(std::optional<engine::Ms> time = std::nullopt);
    // Fades the whole HUD group out over 500 ms.
    void hide();
    // Fades the controls group out over `time` (500 when absent, 0 at once),
    // leaving the text box.
    void hideAllButBoxTesto(std::optional<engine::Ms> time = std::nullopt);
    // Fade the back button out or in over 200 ms (the room scene base calls
    // one of them in every will-enter step).
    void hideBackButton();
    void showBackButton();

    // The buttons' actions.
    void handleBack();
    void handleMenu();
    void handleBook();
    void handleBag();
    // A new clue page: glow on, bag open (auto-close restarted), sound.
    void newClue();

    // The hardware back key: to the menu, and in the menu the quit popup.
    void handleHWBack();
    // The hardware key listener. True when the key was consumed.
    bool onKeyEvent(const engine::KeyEvent& event);

private:
    engine::Group& hud_;
    const double& scale_;
    HudTweens& tweens_;
    HudButtons& buttons_;
    Curtain& curtain_;
    Bag& bag_;
    MessagePopup& popup_;
    SoundPlayback& sound_;
    engine::ListenerId keyListener_ = 0;
    engine::Liveness<HudControls> live_{this};
};

// The controls of this run's HUD (throws before the start-up made the HUD).
HudControls& hudControls();

}  // namespace vh
