#pragma once
// The bathroom floor tiles of frame 140100: eleven square tiles (152 x 152)
// in a row of five (tiles 1 to 5, centres x 447 to 1055 at y 304) with a
// block of three by two under its right end (6 to 8 at y 456, 9 to 11 at
// y 608, x 751, 903, 1055). Each holds a count of quarter turns, 0 to 3,
// and is drawn turned count x 90 degrees clockwise; a touch that goes down
// on a tile turns it a quarter at once (its later phases change nothing).
// Solved when every count is 0: the hatch above tile 1 shrinks to 0.95 over
// 500 ms, then slides 152 to the left over 800 ms, uncovering the hole.
//
// The tiles and the hatch are drawn in the host's layer3 under the floor
// mask; the hole lies in the host's layer0 ("mainBg"). Once solved the
// tiles take no touches, so touches reach the frame's hotspots below. The
// hatch's tweens belong to the visit: leaving during them ends them, and a
// later visit draws the solved floor without the hatch.
//
// Record of frame 140100: actualSolution (the eleven counts in tile order)
// and isSolved (0/1), saved at every turn and at the solve.
//
// Pieces are named for the driver: "mattonella<n>" is tile n, "botola" the
// hatch.
#include <array>
#include <memory>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class MattonelleBagno : public Minigame {
public:
    static constexpr int kTiles = 11;
    static constexpr double kTile = 152;
    static constexpr double kGroupX = 447, kGroupY = 304;
    static constexpr engine::Ms kShrinkTime = 500, kSlideTime = 800;
    static constexpr double kShrunk = 0.95;

    MattonelleBagno();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The entry point nothing calls: the same as start().
    void inserisciMattonella() { start(); }
    // The touch listener of tile n (1..11); consumes every phase.
    bool rotate(int tile, const engine::TouchEvent& e);

    static nlohmann::json startConfiguration();
    int count(int tile) const;
    // The centre of tile n on the canvas.
    static std::pair<double, double> centre(int tile);

    // ---- pictures of the visit (for tests) --------------------------------------------
    std::shared_ptr<engine::Group> mainBg;   // the host's layer0
    std::shared_ptr<engine::Group> mattonelleGrp, mattonelleGrp2, maskGrp;
    std::vector<std::shared_ptr<engine::Image>> mattonelleArr;      // tile n at n - 1
    std::vector<std::shared_ptr<engine::Group>> mattonellaGrpArr;
    std::shared_ptr<engine::Image> botola, tappo, mask;
    bool listening = false;

    // The hole's layer for the coming visit (the host's layer0), set before init.
    // The back layer (mainBg) comes with the params (backGrp).
    void init(const MinigameParams& params) override;

protected:
    void readParams() override;

private:
    void showCount(int tile);

protected:
    const char* achievement() const override { return "mattonelleBagno"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
