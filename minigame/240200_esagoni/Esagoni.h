#pragma once
// The hexagon door of frame 240200: 22 hexagonal tiles in four rows (5, 6,
// 5, 6) split into a left half (columns 1 and 2) and a right half. The board
// holds one value 0..5 per tile; a tile is drawn turned by value x 60
// degrees. A tap on a tile turns it by 60 degrees in 600 ms (grow 100 ms,
// turn 400 ms, shrink 100 ms), during which no other tap counts; then the
// board is tested and saved. Solved when tiles 6, 7, 9, 10, 13, 14, 15, 16,
// 19 are 0; tiles 4, 8, 18, 20 are even; tile 1 is neither 1 nor 5; tile 2
// neither 1 nor 3 (tiles 3, 5, 11, 12, 17, 21, 22 never count). The halves
// then slide apart in 3700 ms and uncover the flask; on later visits they
// stand open at x -1000 and 1000 at once.
//
// The module draws in the host's layer 0, below the frame's hotspots.
// Record of frame 240200 (shared with the host's blackboard, which adds
// altezzaLavagna): actualSolution (the 22 values), isSolved (0/1).
// Names for the driver: "esagono<N>" is tile N.
#include <array>
#include <memory>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class Esagoni : public Minigame {
public:
    static constexpr int kTiles = 22;
    static constexpr const char* kTag = "esagoni";

    Esagoni();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // Whether a board opens the door.
    static bool solves(const nlohmann::json& board);
    static nlohmann::json startConfiguration();
    // An angle after a turn brought back to 0..359 (360 is 0).
    static double normalised(double angle);
    // The flask taken: its picture hidden.
    void hideFlask();

    // ---- the visit (tests read it) ---------------------------------------------
    int ampollaVisibile = 0;
    bool listening = false;
    std::shared_ptr<engine::Group> dietro, centro, davanti, leftHalf, rightHalf;
    std::shared_ptr<engine::Image> ampolla, muro, esternoSx, esternoDx;
    std::vector<engine::ObjectPtr> tiles;   // tile n at n - 1 (a plain hexagon box without the sheet)

protected:
    void readParams() override;

private:
    bool rotate(int tile, const engine::TouchEvent& e);
    void turned(int tile);

protected:
    const char* achievement() const override { return "esagoni"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
