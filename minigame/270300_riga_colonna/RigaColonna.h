#pragma once
// The rows and columns tiles of frame 270300: a 3 x 3 panel of tiles, each
// with a green and a red light. A tap turns the tapped tile and every other
// tile of its row and of its column by 90 degrees (scale down 350 ms, turn
// 550 ms, scale back 150 ms); 1200 ms after the tap the angles settle, the
// lights follow (green at 0 and 180 degrees, red at 90 and 270) and taps are
// taken again. Solved when no tile is red: the bolts slide off. The centre
// tile is missing until fitted (flag "mattonellaInserita", the state of
// object 270311: -1 fitted); until then nothing takes taps.
//
// Record of frame 270300: actualSolution (nine whole numbers 0 to 3, row by
// row), isSolved (0/1).
//
// Pieces are named for the driver: "tessera1" .. "tessera9" are the tile
// pictures.
#include <memory>
#include <vector>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class RigaColonna : public Minigame {
public:
    static constexpr int kTiles = 9;
    static constexpr engine::Ms kSettleMs = 1200;
    RigaColonna();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    bool touched(int tile, const engine::TouchEvent& e);
    void rotate(const std::vector<int>& tileIds);
    void checkColor();

    // The tiles a tap on `tile` turns, in tile order.
    static std::vector<int> rowAndColumn(int tile);
    static nlohmann::json startConfiguration();

    struct Tile {
        std::shared_ptr<engine::Group> grp;
        std::shared_ptr<engine::Image> tessera, verde, rosso;
        int xPos = 0, yPos = 0, id = 0;
        engine::TweenId trans = 0;
    };
    std::vector<Tile> tessere;   // tile n at n - 1
    std::shared_ptr<engine::Group> dietro, centro, davanti, tessereGrp;
    std::shared_ptr<engine::Image> paletto_giu, paletto_su;
    engine::TimerId checkTimer = 0;
    int mattonellaInserita = 0;
    bool listening = false;

protected:
    void readParams() override;

private:
    void turnStep(int tile, int step);

protected:
    const char* achievement() const override { return "rigaColonna"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
