#pragma once
// The square packing of frame 110200: a board of 19 x 14 cells of 34 units
// (the lattice origin O at (385, 54) of the canvas; cell (c, r), c 1..19,
// r 1..14, covers x 385 + 34c to 385 + 34(c + 1) and y likewise from 54),
// three squares painted on it (side 2 at cell (18, 1), 3 at (10, 1), 5 at
// (6, 10)) and nine loose squares of sides 2, 3, 4, 4, 4, 5, 5, 6, 9 that the
// player drags. Solved when the loose and the painted squares cover every
// cell exactly once; the compartment then opens.
//
// The two loose 5-squares (6 and 7) are found later: flag "tessere", the
// state of object 110212: 1 shows square 6, -1 both, anything else neither.
// A hidden square takes no touches but counts where it lies.
//
// Drag: the square comes to the front when the finger goes down; every
// "moved" puts the square's lower-right corner under the finger; at the end
// (lifted or cancelled) a corner inside the drop rectangle (385 < x < 1031,
// 54 < y < 530, bounds excluded) goes back to the last lattice line strictly
// before it on each axis, so a press and release without movement moves a
// square one cell left and one up; a corner outside it stays, held inside
// x 40..1140, y 50..650. Then the check brings every square onto the
// lattice point at or after its corner and counts the cells.
//
// Corners are kept as the record stores them: relative to the canvas centre
// (x - 640, y - 400). Record of frame 110200, saved after every release:
// actualPosition (nine [x, y] corners in square order), actualSolution (the
// 266 cell counts of the last check, by cell number (r - 1) * 19 + c) and
// isSolved (0/1). A visit that only looks writes nothing.
//
// Pieces are named for the driver: "quadrato<n>" is square n.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class MinimoQuadrato : public Minigame {
public:
    static constexpr int kSquares = 9;
    static constexpr int kColumns = 19, kRows = 14, kCells = kColumns * kRows;
    static constexpr double tesseraHalfSize = 34;   // the full side of a cell
    static constexpr double kOriginX = 385, kOriginY = 54;
    // The sides of the squares, in square order.
    static constexpr std::array<int, kSquares> kSides{2, 3, 4, 4, 4, 5, 5, 6, 9};

    struct Corner {
        double x = 0, y = 0;   // canvas units
        bool operator==(const Corner&) const = default;
    };

    MinimoQuadrato();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The insertion entry point: object 110212 changed to `state`.
    void checkTessere(int state);
    // The touch handler of square n (1..9); consumes every phase.
    bool placer(int square, const engine::TouchEvent& e);
    // The end of a drag: snaps or holds the square's corner.
    void checkInGrid(int square);

    // ---- the board, for the check and for tests ------------------------------------
    // A dropped corner: snapped onto the lattice line before it inside the
    // drop rectangle, else held inside the canvas margins.
    static Corner dropped(Corner c);
    // The lattice point at or after a corner.
    static Corner onLattice(Corner c);
    // The cell counts of corners (canvas units) in square order, the painted
    // squares included.
    static std::vector<int> counts(const std::vector<Corner>& corners);
    // The start corners, stored form, a new list each call.
    static nlohmann::json startConfiguration();

    // The corner of square n now (canvas units).
    Corner corner(int square) const;

    // ---- state of the visit (for tests) -------------------------------------------
    nlohmann::json actualPosition = nlohmann::json::array();
    int tessere = 0;
    bool listening = false;
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::vector<std::shared_ptr<engine::Image>> mattonelle;   // square n at n - 1
    std::shared_ptr<engine::Image> sportello, sportelloAperto;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    void placeAt(int square, Corner c);
    void storePositions();
    void showSquares();
    // The square being dragged and its finger.
    std::optional<std::pair<int, int>> dragging_;

protected:
    const char* achievement() const override { return "minimoQuadrato"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
