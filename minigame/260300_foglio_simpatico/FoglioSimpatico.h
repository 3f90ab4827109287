#pragma once
// The invisible ink sheet of frame 260300: once the sheet is laid (flag
// "canStart", the state of object 260312: -1 laid) it can be dragged about
// over the candles; it looks smaller the higher it is held. Every 150 ms a
// check tick tests the solve, then, while the sheet's centre stands between
// x 80 and 190 (both excluded) in one of five height bands, raises that
// band's ink line by a tenth. Solved when every line is at least half
// visible; the test runs before the raise, so a line that reaches 0.5
// solves on the next tick.
//
// A line's opacity is counted in whole tenths (0 to 10), so it never passes
// 1 however long the sheet is held there. The record is written on every
// tick (before the sheet is laid too), at the solve and at exit.
//
// Record of frame 260300: actualSolution (the five opacities, 0 to 1),
// isSolved (0/1).
//
// Pieces are named for the driver: "foglio" is the sheet.
#include <array>
#include <memory>

#include "engine/timer/Timer.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class FoglioSimpatico : public Minigame {
public:
    static constexpr int kLines = 5;
    static constexpr engine::Ms kTickMs = 150;

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The sheet laid while the frame is shown.
    void sheetLaid();
    bool placer(const engine::TouchEvent& e);
    void positionCheck();
    // Raises line n (1..5) by a tenth while below 1; whether it changed.
    bool showLine(int line);

    // The line whose band holds a sheet at (x, y) (container units), or 0.
    static int bandAt(double x, double y);
    static nlohmann::json startConfiguration();
    double opacity(int line) const { return tenths_[static_cast<size_t>(line - 1)] / 10.0; }

    std::shared_ptr<engine::Group> dietro, centro, davanti, foglioGrp;
    std::array<std::shared_ptr<engine::Image>, kLines> lines{};
    std::shared_ptr<engine::Image> foglio;
    engine::TimerId checkTimer = 0;
    int canStart = 0;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    std::array<int, kLines> tenths_{};

protected:
    const char* achievement() const override { return "foglioSimpatico"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
