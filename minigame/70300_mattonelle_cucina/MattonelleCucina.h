#pragma once
// The kitchen tiles of frame 70300: twelve tiles in three rows of four, each
// turned some quarter turns clockwise. A touch turns a tile a quarter at
// once; every tile at 0 solves the puzzle. Tile 11 is missing until it is
// fitted (object 70301); until then no tile listens.
//
// The board is a list of twelve quarter-turn counts (0..3), tile 1 first.
// At the solve tiles 7 and 6 lift (200 ms) and slide apart (800 ms); the
// host's presentation runs when tile 6's slide ends, 1000 ms after the
// winning touch. The record and the world effects are written together at
// the winning touch (Minigame::solve), so leaving within that second
// loses nothing. A solved board is drawn with tiles 6 and 7 lifted and apart.
//
// Tile pictures are named "mattonella1" .. "mattonella12" (for the driver).
#include <memory>
#include <vector>

#include "minigame/Minigame.h"
#include "minigame/board/CyclicBoard.h"

namespace vh {

class MattonelleCucina : public Minigame {
public:
    static constexpr int64_t kFrame = 70300;
    static constexpr int kTiles = 12;
    static constexpr int kMissingTile = 11;
    // The start board, a fresh value each call.
    static nlohmann::json startConfiguration();
    static inline const char* kFolder = "minigame/70300_puzzle_cucina/";

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void addListener() override;
    void removeListener() override;
    void checkSolution() override;

    // Tile 11 fitted: shown, flag set, then start().
    void inserisciMattonella();
    // The touch handler of tile `tile` (1-based): acts on "began", consumes
    // every phase.
    bool rotate(const engine::TouchEvent& e, int tile);

    // ---- per visit ----------------------------------------------------------------
    int mattonellaInserita = 0;
    std::shared_ptr<engine::Group> mattonelleGrp, maskGrp;
    std::vector<engine::ObjectPtr> mattonelleArr;   // the tile pictures
    std::vector<std::shared_ptr<engine::Group>> mattonellaGrpArr;
    const minigame::CyclicBoard& board() const { return board_; }
    bool listening() const { return listening_; }

protected:
    void readParams() override;

private:
    static minigame::CyclicBoard freshBoard();
    void drawSolvedLook();
    void slideApart(int tile, double dx, std::function<void()> done);
    minigame::CyclicBoard board_ = freshBoard();
    bool listening_ = false;

protected:
    const char* achievement() const override { return "tessereConiglio"; }
    void presentSolve() override;
};

}  // namespace vh
