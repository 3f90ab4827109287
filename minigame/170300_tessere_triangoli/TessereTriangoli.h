#pragma once
// The triangle tiles of frame 170300: thirteen triangular tiles in three
// interlocking columns, each turned by a count of thirds of a turn (0..2,
// drawn at count x 120 degrees clockwise). A touch going down on a tile's
// circle turns it a third clockwise in 650 ms (a swell to 1.05 in 100 ms,
// the turn in 450 ms, back to 1 in 100 ms); no tile listens meanwhile.
// Solved when every count is 0.
//
// Tile 5 is missing until it is fitted (flag "canStart", the state of object
// 170311: -1 fitted); it is hidden and no tile listens until then. The panel
// lies in layer0, below the frame's object sprites and hotspots, so the
// hotspot where the tile is fitted stays on top.
//
// Each tile has a touch circle of radius 50 on its centre; the circles take
// the touches (the touch is not consumed), the pictures take none, so a
// tile brought to the front never hides its neighbours' circles.
//
// Record of frame 170300: actualSolution (the thirteen counts, tile 1
// first) and isSolved (0/1), written after every turn; the solve writes
// the record and the world effects in one step (Minigame::solve).
//
// Pieces are named for the driver: "triangolo1" .. "triangolo13" are the
// circles, "tessera1" .. "tessera13" the pictures.
#include <array>
#include <memory>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class TessereTriangoli : public Minigame {
public:
    static constexpr int64_t kFrame = 170300;
    static constexpr int kTiles = 13;
    static constexpr int kMissingTile = 5;
    static constexpr const char* kTag = "triangoli";
    static constexpr double kSwellTime = 100, kTurnTime = 450;

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The circles' touch listener: turns tile `tile` (1-based) on "began";
    // never consumes the touch.
    bool rotate(int tile, const engine::TouchEvent& e);

    // The start board, a new list each call.
    static nlohmann::json startConfiguration();
    // The centre of tile k (1-based) before the panel's shift, in canvas units.
    static std::array<double, 2> tileCentre(int tile);
    // How far the pieces are shifted to the left once drawn.
    static constexpr double kShift = 80;
    // An angle brought into range after a turn: above 360 loses 360, below
    // 0 gains 360, exactly 360 becomes 0.
    static double normalised(double angle);

    // ---- per visit --------------------------------------------------------------------
    int canStart = 0;
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::vector<engine::ObjectPtr> tessere;                  // tile k at k - 1
    std::vector<std::shared_ptr<engine::Circle>> hotArea;    // circle k at k - 1
    bool listening = false;
    int turningTile = 0;   // the tile turning now (0: none)

protected:
    void readParams() override;

private:
    int count(int tile) const;
    void finishTurn(int tile);

protected:
    const char* achievement() const override { return "triangoli"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
