#pragma once
// The gate sliding tiles of frame 10400: a 4 x 3 board of eleven tiles and
// one empty cell. A tile next to the empty cell is dragged into it; it
// commits when released after travelling at least half a tile (95) towards
// the empty cell, else it runs back (200 ms either way). Solved when the
// tiles stand 1 to 12 with cell 7 empty.
//
// The board is playable only while the flag "isMinigameActive" is set (the
// host: object 10412 is 0); otherwise the tiles are drawn and nothing
// listens. During a snap no tile listens, so one move runs at a time.
//
// Record of frame 10400: actualSolution (12 cells, a tile number or null for
// the empty cell), isSolved (0/1), and the host's minigameSolved.
// Pieces are named for the driver: "tessera1" .. "tessera12" (by tile number).
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class TessereCancello : public Minigame {
public:
    static constexpr int kCells = 12;
    static constexpr double kTile = 190;
    static constexpr double kContainerX = 261, kContainerY = 55;
    enum class Dir { None, Up, Right, Down, Left };

    struct Tile {
        int number = 0;
        int id = 0;                       // its current cell (1..12)
        double startX = 0, startY = 0;    // the top-left corner of its cell in the container
        int switchCell = 0;               // the empty cell it may move into (0: none)
        Dir dir = Dir::None;
        bool focused = false;
        double lastX = 0, lastY = 0;
        engine::TweenId snap = 0;
        std::shared_ptr<engine::Image> img;
    };

    TessereCancello();

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;
    // Nothing calls it in this frame.
    void inserisciMattonella() { start(); }

    static nlohmann::json activeStart();
    static nlohmann::json solvedOrder();

    // ---- state of the visit (tests read it) -----------------------------------
    int tileX = 4, tileY = 3;
    bool isMinigameActive = false;
    std::vector<Tile> mattonelleArr;
    std::shared_ptr<engine::Group> tilesGroup;
    std::optional<PlayedSound> loop;
    engine::TimerId pauseTimer = 0;

    // The tiles listening now (by tile number, with their direction).
    std::vector<std::pair<int, Dir>> listening() const;
    Tile* tileNumbered(int number);

protected:
    void readParams() override;

private:
    void createTile(int column, int row, int number, int cell);
    void findAdiacentTile(Tile& t);
    bool drag(int index, const engine::TouchEvent& e);
    void release(Tile& t);
    void updteActualSolution(int index);
    int emptyCell() const;
    void dragSound();

protected:
    const char* achievement() const override { return "gioco15"; }
};

}  // namespace vh::minigame
