/*
 * Turns taps and hardware keys into scene changes, bag moves and fades. build() makes the buttons
 * once and hands their placing to place(); from then on the button and key callbacks land in the
 * handle methods, which read the bag and the current scene to choose what to do. Fades go through
 * the shared HudTweens, so one asked here replaces one still running on the same object. The bag
 * uses the same HudButtons, whose pointers stay null before build() or when a picture fails, so
 * each use tests them first.
 */
#include "runtime/hud/HudControls.h"

#include "runtime/hud/Curtain.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/HudInternal.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

using hud::makeButton;
using hud::resourcePath;

namespace {

constexpr engine::Ms kDefaultTime = 500;

}  // namespace

// ---- loading -----------------------------------------------------------------

double HudControls::computeScale() {
    // An iPad is settled here, before any display size is asked for.
    if (isApple && is_iPad) return 0.8;
    if (isGoogle && engine::Loop::exists()) {
        auto& device = engine::device();
        if (device.displayInchesKnown()) {
            auto in = device.displayInches();
            // Either side over 5 is enough, and 5 itself is not over: 8 by 5 inches gives 0.8, 5
            // by 3 gives 1.0. A display of unknown size falls through to 1.0.
            return (in.width > 5 || in.height > 5) ? 0.8 : 1.0;
        }
    }
    return 1.0;
}

HudControls::HudControls(engine::Group& hud, const double& scale, HudTweens& tweens, HudButtons& buttons,
                         Curtain& curtain, Bag& bag, MessagePopup& popup, SoundPlayback& sound)
    : hud_(hud), scale_(scale), tweens_(tweens), buttons_(buttons), curtain_(curtain), bag_(bag), popup_(popup),
      sound_(sound) {
    // The curtain's flag shows on the back button.
    curtain_.onBackButtonEnabled = [&buttons](bool enabled) {
        // Before build(), or when the picture failed, the cast of the null pointer gives null and
        // the call does nothing.
        if (auto b = std::dynamic_pointer_cast<engine::ImageButton>(buttons.backButton)) b->setEnabled(enabled);
    };
    if (isAndroid) {
        keyListener_ = engine::input().addKeyListener([ref = live_.ref()](const engine::KeyEvent& e) {
            if (HudControls* self = ref.get()) return self->onKeyEvent(e);
            return false;
        });
    }
}

HudControls::~HudControls() {
    // The callback holds a reference to the buttons and knows nothing of this object's lifetime,
    // so it is taken out here. The curtain must therefore still exist when the controls are
    // destroyed.
    curtain_.onBackButtonEnabled = nullptr;
    // An id of 0 means that no listener was registered, as on every platform but Android.
    if (!keyListener_ || !engine::Loop::exists()) return;
    if (auto* in = engine::loop().findService<engine::Input>()) in->removeKeyListener(keyListener_);
}

// ---- building and placing ---------------------------------------------------------------

void HudControls::build() {
    tuttoTranneBoxTesto = engine::Group::create();
    tuttoTranneBoxTesto->name = "tuttoTranneBoxTesto";
    const double s = scale_;
    // The button callbacks hold this reference instead of `this`: the buttons are shared and can
    // outlive the controls, and a late tap then finds null.
    auto ref = live_.ref();
    auto& controls = *tuttoTranneBoxTesto;

    // Sizes are design sizes times the scale: at 0.8 this button is 140 by 144.
    auto back = makeButton("backButton", "Grafica/button_back.png", "Grafica/button_back_glow.png", 175 * s,
                           180 * s, 0, 0);
    if (back) {
        back->setOnRelease([ref](engine::ImageButton&, const engine::TouchEvent&) {
            HudControls* self = ref.get();
            if (self && self->curtain_.backButtonEnabled) self->handleBack();
        });
        // The curtain's flag may have changed while there was no button to show it on, so the
        // current value is copied once here.
        back->setEnabled(curtain_.backButtonEnabled);
        controls.insert(back);
    }
    buttons_.backButton = back;

    buttons_.menuButton = makeButton("menuButton", "Grafica/button_menu.png", "Grafica/button_menu_glow.png",
                                     175 * s, 180 * s, 0, 0);
    if (buttons_.menuButton) {
        buttons_.menuButton->setOnRelease([ref](engine::ImageButton&, const engine::TouchEvent&) {
            if (HudControls* self = ref.get()) self->handleMenu();
        });
        controls.insert(buttons_.menuButton);
    }
    // The strip goes between the menu button and the book button: the bag
    // inserts it at this place.
    const double bookW = 186 * s, bookH = 125 * s;
    buttons_.bookButton = makeButton("bookButton", "Grafica/tray_inventory_book.png",
                                     "Grafica/tray_inventory_book_glow.png", bookW, bookH, 0, 0);
    if (buttons_.bookButton) {
        buttons_.bookButton->setOnRelease([ref](engine::ImageButton&, const engine::TouchEvent&) {
            if (HudControls* self = ref.get()) self->handleBook();
        });
        controls.insert(buttons_.bookButton);
    }
    buttons_.bookGlow =
        engine::Image::create(resourcePath("Grafica/tray_inventory_book_glow@2x.png"), bookW, bookH);
    if (buttons_.bookGlow) {
        buttons_.bookGlow->name = "bookGlow";
        // The same top-left anchor as makeButton() gives the book button: with equal x, y and size
        // the glow covers it exactly. It is inserted after the button, so it is drawn over it.
        buttons_.bookGlow->anchorX = 0;
        buttons_.bookGlow->anchorY = 0;
        buttons_.bookGlow->alpha = 0;
        controls.insert(buttons_.bookGlow);
    }
    buttons_.bagClosedButton = makeButton("bagClosedButton", "Grafica/bag_closed.png", "", 184 * s, 153 * s, 0, 0);
    buttons_.bagOpenButton = makeButton("bagOpenButton", "Grafica/bag_open.png", "", 182 * s, 196 * s, 0, 0);
    // Both pictures share one action, because handleBag() decides by the bag's state and not by
    // which button was tapped.
    for (auto& bag : {buttons_.bagClosedButton, buttons_.bagOpenButton}) {
        if (!bag) continue;
        bag->setOnRelease([ref](engine::ImageButton&, const engine::TouchEvent&) {
            if (HudControls* self = ref.get()) self->handleBag();
        });
        controls.insert(bag);
    }
    place();
}

// The numbers repeat the widths and heights given in build() and must change with them. With a
// view of 1280 by 800 and a scale of 0.8, the menu button's x is 1280 - 140 = 1140, and the bag
// buttons' y is 677.6 closed and 643.2 open, so both stand on the bottom edge.
void HudControls::place() {
    const double s = scale_;
    if (buttons_.backButton) {
        buttons_.backButton->x = 0;
        buttons_.backButton->y = 0;
    }
    if (buttons_.menuButton) {
        buttons_.menuButton->x = _viewW - 175 * s;
        buttons_.menuButton->y = 0;
    }
    if (buttons_.bagClosedButton) {
        buttons_.bagClosedButton->x = 0;
        buttons_.bagClosedButton->y = _viewH - 153 * s;
    }
    if (buttons_.bagOpenButton) {
        buttons_.bagOpenButton->x = 0;
        buttons_.bagOpenButton->y = _viewH - 196 * s;
    }
}

// ---- showing and hiding ------------------------------------------------------------

void HudControls::show(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const engine::Ms t = time.value_or(kDefaultTime);
    bag_.resetClosed();
    // Two groups are raised because hide() lowers the outer one and hideAllButBoxTesto() the inner
    // one; show() has to undo either.
    if (hud_.alpha < 1) tweens_.fadeAlpha(hud_.shared_from_this(), 1, t);
    if (tuttoTranneBoxTesto && tuttoTranneBoxTesto->alpha < 1) tweens_.fadeAlpha(tuttoTranneBoxTesto, 1, t);
}

void HudControls::hide() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (hud_.alpha > 0) tweens_.fadeAlpha(hud_.shared_from_this(), 0, kDefaultTime);
}

void HudControls::hideAllButBoxTesto(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!tuttoTranneBoxTesto) return;
    if (tuttoTranneBoxTesto->alpha > 0) tweens_.fadeAlpha(tuttoTranneBoxTesto, 0, time.value_or(kDefaultTime));
}

void HudControls::hideBackButton() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    auto& back = buttons_.backButton;
    // The fade is 50 ms shorter than the curtain's, so a curtain time of 250 gives 200. A curtain
    // time of 50 or less sets the alpha at once.
    if (back && back->alpha > 0) tweens_.fadeAlpha(back, 0, curtain_.fadeOutTime - 50);
}

void HudControls::showBackButton() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    auto& back = buttons_.backButton;
    if (back && back->alpha < 1) tweens_.fadeAlpha(back, 1, curtain_.fadeInTime - 50);
}

// ---- the buttons' actions ------------------------------------------------------------

void HudControls::handleBack() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    bag_.closeInventory(100);
    const std::string current = currentSceneName();
    NumId id(current);
    // A scene name that gives no frame id has no row to look up; the press has then only closed
    // the bag.
    if (!id) return;
    auto row = vhdb().getFrame(id);
    // A `back` of 0 means that the frame leads back to nowhere.
    if (!row || row->back == 0) return;
    // A frame that names itself is not entered again: in scene "12", a `back` of 12 does nothing.
    if (std::to_string(row->back) == current) return;
    gotoScene(row->back);
}

void HudControls::handleMenu() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    bag_.closeInventory(100);
    sound_.stopSoundtrack();
    gotoScene("menu");
}

void HudControls::handleBook() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    // The book's screen may not be built: then the button does nothing.
    if (!sceneExists("libro")) return;
    // A second press while a change of scene runs does nothing.
    if (isChangingScene()) return;
    // Nothing is changed before the two tests above, so a refused press leaves the bag, the glow
    // and the HUD as they were.
    bag_.closeInventory(100);
    // A time of 0 also cancels a glow fade still running, which would otherwise raise the alpha
    // again.
    if (buttons_.bookGlow) tweens_.fadeAlpha(buttons_.bookGlow, 0, 0);
    hide();
    gotoScene("libro");
}

void HudControls::handleBag() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    // The bag's state is read before either call changes it, so the sound matches the move that
    // follows.
    if (bag_.inventory.closed) {
        sound_.playAudio("sys_zaino_aperto", 0.3);
        bag_.openInventory();
    } else {
        sound_.playAudio("sys_zaino_chiuso", 0.3);
        bag_.closeInventory();
    }
}

void HudControls::newClue() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    bag_.autoCloseInvTimerReset();
    if (buttons_.bookGlow) tweens_.fadeAlpha(buttons_.bookGlow, 1, 0);
    bag_.openInventory(kDefaultTime);
    sound_.playAudio("nuovo_indizio", 1);
}

// ---- hardware keys ---------------------------------------------------------------------

bool HudControls::onKeyEvent(const engine::KeyEvent& event) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    engine::print("key event: " + event.keyName + " " + event.phase);
    // Acting on "up" alone makes one press count once. The controls group must be fully opaque:
    // while it fades, or after hideAllButBoxTesto(), the key is reported as not consumed.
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

// Unlike handleBack(), this reads neither the frame's row nor the curtain's flag: from any other
// scene it goes straight to the menu.
void HudControls::handleHWBack() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    bag_.closeInventory(100);
    if (currentSceneName() != "menu") {
        handleMenu();
        return;
    }
    // The popup hides itself before it runs an answer, so "No" has nothing left to do; its empty
    // function avoids the console line printed for an absent one.
    popup_.showPopup("Are you sure you want to quit Vesperhall 2?", "No", "Yes", [] {},
                     [] {
                         if (engine::Loop::exists()) engine::device().exitApplication();
                     });
}

}  // namespace vh
