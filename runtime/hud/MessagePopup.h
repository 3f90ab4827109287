#pragma once
// The message popup: one question with two answers, a box that drops in from
// above over a darkened screen.
//
// It is a group of its own, centred on the design canvas (640, 400) above
// the HUD group and every scene, so it shows also while the HUD is hidden.
// A tap on the backdrop hides it and keeps the rest of that touch; a button
// acts when the finger goes down on it (hiding the popup, then running its
// answer) and keeps the rest of that touch too, so nothing under the popup
// receives it.
//
// Lifetimes: the popup is the HUD's; the answers given to showPopup run only
// while the lifetime current at the call lasts (bound to it), with it
// current. When that lifetime ends with its question still shown (a screen
// left by the back key under its own question), the popup hides with it: a
// question whose answers can reach no one is not left on the screen. A
// question asked outside every lifetime stays until answered. The
// destructor takes the popup off the stage.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"

namespace vh {

class MessagePopup {
public:
    MessagePopup() = default;
    ~MessagePopup();
    MessagePopup(const MessagePopup&) = delete;
    MessagePopup& operator=(const MessagePopup&) = delete;

    std::shared_ptr<engine::Group> msgPopupGrp;   // null until init()
    std::shared_ptr<engine::Rect> popupBlackBg;
    std::shared_ptr<engine::Group> msgPopupBoxGrp;
    std::shared_ptr<engine::Image> msgPopupImg;
    std::shared_ptr<engine::Text> msgPopupmainTxt;
    std::shared_ptr<engine::Group> msgPopupDxGrp, msgPopupSxGrp;
    std::shared_ptr<engine::Rect> msgPopupDxHotArea, msgPopupSxHotArea;
    std::shared_ptr<engine::Text> msgPopupDxTxt, msgPopupSxTxt;
    std::function<void()> msgPopupSxCallback, msgPopupDxCallback;

    // Builds the popup, hidden, on top of `above` (nothing more when built).
    void init(engine::Group* above);
    // Shows the popup; an absent text reads "no text", an absent callback
    // only hides the popup (with a console line). Before init() nothing.
    void showPopup(std::optional<std::string> text, std::optional<std::string> leftLabel,
                   std::optional<std::string> rightLabel, std::function<void()> leftCallback = {},
                   std::function<void()> rightCallback = {});
    // Hides it at once.
    void hidePopup();
    bool popupShown() const;
    // Presses the left or right button, as a finger going down on it does.
    // False when the popup is hidden.
    bool pressPopupButton(bool left);
    // The font of the popup's texts ("Trinigan FG", "TriniganFG" on Android).
    static std::string popupFontName();

private:
    engine::Liveness<MessagePopup> live_{this};
    engine::Tie asker_;   // the lifetime that asked the question shown
};

// The popup of this run's HUD (throws before the start-up made the HUD).
MessagePopup& messagePopup();

}  // namespace vh
