#pragma once
// The chandeliers of frame 110100: four chandeliers hang on chains of three
// lengths (height 1 the shortest chain, 3 the longest). Two hidden push
// buttons low on the left ("sx", centred at (370, 500)) and on the right
// ("dx", at (970, 500)), 80 x 80 each, move them: a tap on "dx" alone moves
// chandelier 1, on "sx" alone chandelier 3; a tap on "dx" while "sx" is
// held moves chandelier 2, a tap on "sx" while "dx" is held chandelier 4.
// The held button, once used so, moves nothing when it is let go. Each
// chandelier steps through its heights and back: 1, 2, 3, 2, 1, ...
// Solved at 1, 2, 3, 1. The buttons work only once the ball is fitted (flag
// "pallaInserita", the state of object 110106: 1 fitted).
//
// A button is held by one finger from its "began" to its "ended" on the
// button. A finger that slides off the button, or a touch that is cancelled,
// lets it go without moving anything; a touch that began elsewhere does not
// press it. init starts every visit with both buttons let go, so the next
// tap always moves the chandelier it names.
//
// The step direction of each chandelier (+1 going down, -1 going up) is
// never saved: it lasts for the whole run, from visit to visit and across
// new games, and is +1 for every chandelier when the game is launched. A
// chandelier left at 2 on its way up goes on up to 1 on the next visit.
//
// Record of frame 110100: actualSolution (the four heights, chandelier 1
// first) and isSolved (0/1), saved after every move.
//
// Pieces are named for the driver: "bottone_sx" and "bottone_dx" are the
// buttons, "lampadario<n>_<h>" the picture of chandelier n at height h.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "minigame/Minigame.h"
#include "runtime/core/GameGeneration.h"

namespace vh::minigame {

class Lampadari : public Minigame {
public:
    static constexpr int kChandeliers = 4;
    static constexpr double kButtonSize = 80;
    static constexpr double kSxX = 370, kDxX = 970, kButtonY = 500;

    enum class Button { Sx, Dx };
    // What a button remembers: let go, held, or held and already used to
    // change the other button's move.
    enum Memory { Released = 0, Held = 1, HeldAndUsed = 2 };

    Lampadari();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The insertion entry point: the ball fitted.
    void inserisciPalla();
    // The touch handler of both buttons (consumes every phase).
    bool setMove(Button b, const engine::TouchEvent& e);
    // One step of chandelier n (1..4), then the check and the save.
    void doMove(int chandelier);

    static nlohmann::json startConfiguration();
    int height(int chandelier) const;

    // ---- run-long (kept across visits and games) ------------------------------------
    struct RunLong {
        vh::RunLong<std::array<int, kChandeliers>> actualDir{{1, 1, 1, 1}, OnNewGame::Keep};
        // The one record of the run.
        static RunLong& record();
    };
    RunLong& run = RunLong::record();
    // The step direction of chandelier n (1..4).
    int direction(int chandelier) const { return (*run.actualDir)[chandelier - 1]; }

    // ---- state of the visit (for tests) -------------------------------------------
    int pallaInserita = 0;
    int isSxActive = Released, isDxActive = Released;
    bool listening = false;
    std::shared_ptr<engine::Group> lampadariGrp;
    // pictures[n - 1][h - 1]: chandelier n at height h.
    std::vector<std::array<std::shared_ptr<engine::Image>, 3>> pictures;
    std::shared_ptr<engine::Rect> bottone1, bottone2;   // "sx", "dx"

protected:
    void readParams() override;

private:
    int& memory(Button b) { return b == Button::Sx ? isSxActive : isDxActive; }
    std::optional<int>& holder(Button b) { return b == Button::Sx ? sxTouch_ : dxTouch_; }
    engine::Rect* rect(Button b) const { return (b == Button::Sx ? bottone1 : bottone2).get(); }
    bool onButton(Button b, double x, double y) const;
    void letGo(Button b);
    void pressed(Button b);
    void showHeight(int chandelier);
    // The finger holding each button, if one does.
    std::optional<int> sxTouch_, dxTouch_;

protected:
    const char* achievement() const override { return "lampadari"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
