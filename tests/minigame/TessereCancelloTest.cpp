// The gate sliding tiles of frame 10400.
#include "minigame/10400_tessere_cancello/TessereCancello.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using Dir = vh::minigame::TessereCancello::Dir;
// The puzzle of the frame shown, made by its host.
vh::minigame::TessereCancello& tessereCancello() { return vh::shownPuzzle<vh::minigame::TessereCancello>(); }

// The centre of a cell on the canvas.
double cellX(int c) { return 261 + 190 * ((c - 1) % 4) + 95; }
// Integer division gives the row, the remainder by 4 gives the column. Cell 8 lies in row 1,
// column 3, so its centre is (261 + 570 + 95, 55 + 190 + 95) = (926, 340).
double cellY(int c) { return 55 + 190 * ((c - 1) / 4) + 95; }

// Entry i holds the number of the tile in cell i + 1, and null marks the empty cell, here 7. Tile
// 12 therefore starts in cell 8, to the right of the gap. There is no tile 7.
const char* kStart = "[10,3,6,4,2,9,null,12,5,8,1,11]";
nlohmann::json startBoard() { return nlohmann::json::parse(kStart); }
// Works on its own copy of the board, with cells counted from 1. The caller must name the empty
// cell as `to`: whatever stands there is overwritten, and `from` becomes the new gap.
nlohmann::json withMove(nlohmann::json b, int from, int to) {
    b[to - 1] = b[from - 1];
    b[from - 1] = nullptr;
    return b;
}

class TilesTest : public puzzletest::PuzzleTest {
protected:
    // Sorted by tile number, so the expected lists below don't depend on the order in which the
    // puzzle reports its tiles.
    std::vector<std::pair<int, Dir>> listening() {
        auto l = tessereCancello().listening();
        std::sort(l.begin(), l.end());
        return l;
    }
    // Drags the tile of a cell by (dx, dy) in n moves, then waits for the snap.
    void dragCell(int cell, double dx, double dy, int n = 5, const char* end = "ended") {
        drag(cellX(cell), cellY(cell), cellX(cell) + dx, cellY(cell) + dy, n, end);
        // Outlasts the 200 ms snap, so the board is read after the tile has come to rest.
        step(250);
    }
};

// Cell 7 is empty: tile 6 above it moves down, tile 9 on its left moves right, tile 12 on its
// right moves left and tile 1 below it moves up.
TEST_F(TilesTest, FromTheStartTheFourTilesNextToTheEmptyCellListenTowardsIt) {
    startPuzzles();
    enterFrame(10400);
    ASSERT_EQ(sceneName(), "10400");
    EXPECT_EQ(tessereCancello().actualSolution, startBoard());
    EXPECT_EQ(listening(), (std::vector<std::pair<int, Dir>>{{1, Dir::Up}, {6, Dir::Down}, {9, Dir::Right}, {12, Dir::Left}}));
}

// A drag of tile 12 (cell 8, next to the empty cell 7 on its left).
struct DragCase {
    const char* name;
    double dx, dy;
    int moves;
    const char* end;
    bool commits;
    // gtest finds this by argument lookup and prints the case's name instead of the bytes of the
    // struct.
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class TilesDrag : public TilesTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TilesDrag, ATileCommitsAfterHalfATileTowardsTheEmptyCell) {
    const DragCase& c = GetParam();
    startPuzzles();
    enterFrame(10400);
    // Taken before the drag, so the checks below follow the same tile object to its new place or
    // back.
    auto* tile = tessereCancello().tileNumbered(12);
    ASSERT_TRUE(tile);
    dragCell(8, c.dx, c.dy, c.moves, c.end);
    if (c.commits) {
        // The move must reach both the live board and the saved record. A tile that returns writes
        // no record at all, as the other branch checks.
        EXPECT_EQ(tessereCancello().actualSolution, withMove(startBoard(), 8, 7));
        EXPECT_EQ(record(10400), (nlohmann::json{{"actualSolution", withMove(startBoard(), 8, 7)}, {"isSolved", 0}}));
        // The picture's place is relative to the board, without the 261 and 55 of the canvas:
        // column 2 gives 2 * 190 = 380. The far drag of 400 ends here too, one cell away and not
        // at 170.
        EXPECT_DOUBLE_EQ(tile->img->x, 380);
        // Only the tiles next to the new empty cell (8) listen.
        EXPECT_EQ(listening(), (std::vector<std::pair<int, Dir>>{{4, Dir::Down}, {11, Dir::Up}, {12, Dir::Right}}));
    } else {
        EXPECT_EQ(tessereCancello().actualSolution, startBoard());
        EXPECT_TRUE(record(10400).is_null());
        // Back in cell 8: column 3 gives 570 and row 1 gives 190.
        EXPECT_DOUBLE_EQ(tile->img->x, 570);
        EXPECT_DOUBLE_EQ(tile->img->y, 190);
        EXPECT_EQ(listening().size(), 4u);
    }
    // Whatever the outcome, and also after a cancelled touch, the tile must give up the touch
    // focus; otherwise it would go on receiving the moves of a finished touch.
    EXPECT_FALSE(tile->focused);
    EXPECT_EQ(engine::input().focus(0), nullptr);
}

// The cases sit on both sides of half a tile, 190 / 2 = 95: a travel of 94 goes back and 95
// commits. gtest builds the test names from these strings, so they must be unique and hold
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilesDrag,
    ::testing::Values(DragCase{"travel94Returns", -94, 0, 2, "ended", false},
                      DragCase{"travel95Commits", -95, 0, 5, "ended", true},
                      DragCase{"farBeyondIsClampedAndCommits", -400, 0, 8, "ended", true},
                      DragCase{"awayFromTheEmptyCellDoesNotMove", 120, 0, 4, "ended", false},
                      DragCase{"acrossTheAxisDoesNotMove", 0, -150, 5, "ended", false},
                      DragCase{"cancelledAfter95CommitsAsEnded", -95, 0, 5, "cancelled", true},
                      DragCase{"cancelledAfter50Returns", -50, 0, 5, "cancelled", false}),
    [](const ::testing::TestParamInfo<DragCase>& i) { return std::string(i.param.name); });

// Cell 1 borders cells 2 and 5, both occupied, so even a drag of a full tile leaves tile 10 at x
// 0.
TEST_F(TilesTest, ATileThatDoesNotTouchTheEmptyCellTakesNoTouch) {
    startPuzzles();
    enterFrame(10400);
    dragCell(1, 190, 0);   // tile 10 in cell 1
    EXPECT_EQ(tessereCancello().actualSolution, startBoard());
    EXPECT_DOUBLE_EQ(tessereCancello().tileNumbered(10)->img->x, 0);
}

TEST_F(TilesTest, TheBoardAfterTheLastCommittedMoveIsRestoredOnReentry) {
    startPuzzles();
    enterFrame(10400);
    dragCell(8, -190, 0);    // 12 into 7
    dragCell(4, 0, 190);     // 4 into 8
    // The second move needs the first: cell 8 is free for tile 4 once tile 12 has left it. The gap
    // ends in cell 4, a corner of the top row, so two tiles listen afterwards: tile 6 from the
    // left and tile 4 from below.
    auto expected = withMove(withMove(startBoard(), 8, 7), 4, 8);
    enterFrame(10500);
    enterFrame(10400);
    EXPECT_EQ(tessereCancello().actualSolution, expected);
    EXPECT_DOUBLE_EQ(tessereCancello().tileNumbered(4)->img->y, 190);
    EXPECT_EQ(listening(), (std::vector<std::pair<int, Dir>>{{4, Dir::Up}, {6, Dir::Right}}));
}

// A drag of 150 is past the half and would commit, but the board changes when the snap ends, not
// at the release. Leaving before that must drop the move, and the 1500 ms after it give a leftover
// callback time to show itself.
TEST_F(TilesTest, LeavingDuringASnapKeepsTheBoardAsItWasAndTouchesNothingReleased) {
    startPuzzles();
    enterFrame(10400);
    // Leaving at once, without the curtain: the snap's 200 ms are cut short.
    drag(cellX(8), cellY(8), cellX(8) - 150, cellY(8), 5);
    engine::scenes().gotoScene("10500");
    step(1500);
    ASSERT_EQ(sceneName(), "10500");
    EXPECT_TRUE(record(10400).is_null());
    enterFrame(10400);
    EXPECT_EQ(tessereCancello().actualSolution, startBoard());
    EXPECT_EQ(listening().size(), 4u);
}

TEST_F(TilesTest, ReachingTheOrderShowsText142AndNoTileMovesAnyMore) {
    // One move from the solved order: the gap is cell 6 and tile 6 waits in cell 7. Once it is
    // home, each tile stands in the cell of its own number and cell 7 is empty.
    const std::string near = "[1,2,3,4,5,null,6,8,9,10,11,12]";
    startPuzzles({}, {{10400, R"({"actualSolution":)" + near + R"(,"isSolved":0})"}});
    enterFrame(10400);
    dragCell(7, -190, 0);   // tile 6 home
    EXPECT_EQ(shownText(), 142);
    EXPECT_TRUE(achieved("gioco15"));
    auto r = record(10400);
    EXPECT_EQ(r["isSolved"], 1);
    EXPECT_EQ(r["minigameSolved"], true);
    EXPECT_EQ(r["actualSolution"], vh::minigame::TessereCancello::solvedOrder());
    EXPECT_EQ(state(10303), 1);
    EXPECT_EQ(state(10411), 0);
    EXPECT_TRUE(listening().empty());
    // The frame's rule on the unlocked panel sets 010411=1: the host's jingle.
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(state(10411), 1);
    EXPECT_TRUE(soundPlaying("sys_gioco_risolto"));
    enterFrame(10500);
    enterFrame(10400);
    EXPECT_TRUE(listening().empty());
}

// A state of 10412 other than zero makes the panel inactive: the saved board is still drawn, but
// no tile listens and the opening text 143 stays away.
TEST_F(TilesTest, WhileObject10412IsNotZeroThePanelShowsItsBoardAndTakesNoTouch) {
    // The record says unsolved: it does not matter while the panel is inactive.
    startPuzzles({{10412, 1}}, {{10400, std::string(R"({"actualSolution":)") + kStart + R"(,"isSolved":0})"}});
    enterFrame(10400);
    EXPECT_EQ(tessereCancello().actualSolution, startBoard());
    EXPECT_TRUE(listening().empty());
    dragCell(8, -190, 0);
    EXPECT_EQ(tessereCancello().actualSolution, startBoard());
    EXPECT_NE(shownText(), 143);
}

// With no record to draw, the inactive panel falls back to the solved order, and showing it must
// not create a record.
TEST_F(TilesTest, WithoutARecordTheInactivePanelShowsTheSolvedOrder) {
    startPuzzles({{10412, 1}});
    enterFrame(10400);
    EXPECT_EQ(tessereCancello().actualSolution, vh::minigame::TessereCancello::solvedOrder());
    EXPECT_TRUE(listening().empty());
    EXPECT_TRUE(record(10400).is_null());
}

// Both entries find the panel active, so the text's absence the second time comes from the earlier
// showing and not from the panel's state.
TEST_F(TilesTest, Text143ShowsOnTheFirstActiveEntryOfTheRunOnly) {
    startPuzzles();
    enterFrame(10400);
    EXPECT_EQ(shownText(), 143);
    enterFrame(10500);
    step(10000);
    enterFrame(10400);
    EXPECT_NE(shownText(), 143);
}

TEST_F(TilesTest, TheFramePassesTheLifetimeCheck) {
    startPuzzles();
    vhtest::LifetimeCheck check(*loop);
    // visit() reports by text, and an empty one means that the check passed. The busy sounds are
    // added to the message when it fails.
    EXPECT_EQ(check.visit("10400", 1000), "") << busySounds();
}

}  // namespace
