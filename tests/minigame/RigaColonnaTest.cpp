// The rows and columns of frame 270300: a tap turns its row and column, the settle, the centre tile.
#include "minigame/270300_riga_colonna/RigaColonna.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using RowsColumnsTest = PuzzleTest;

// Tiles are numbered row by row from 1 on a board of three by three. The list is sorted and holds
// the tapped tile once, hence five tiles and not six: tile 9 has row 7, 8, 9 and column 3, 6, 9.
TEST(RowsColumnsBoard, ATapTurnsItsRowAndColumn) {
    EXPECT_EQ(RigaColonna::rowAndColumn(1), (std::vector<int>{1, 2, 3, 4, 7}));
    EXPECT_EQ(RigaColonna::rowAndColumn(5), (std::vector<int>{2, 4, 5, 6, 8}));
    EXPECT_EQ(RigaColonna::rowAndColumn(9), (std::vector<int>{3, 6, 7, 8, 9}));
}

TEST_F(RowsColumnsTest, StartRedTilesAndTheThreeTapSolve) {
    startPuzzles({{270311, -1}});
    enterFrame(270300);
    auto& m = vh::shownPuzzle<vh::minigame::RigaColonna>();
    std::vector<int> red;
    for (auto& t : m.tessere)
        if (t.rosso->alpha == 1) red.push_back(t.id);
    EXPECT_EQ(red, (std::vector<int>{2, 6, 7}));
    // Tapping the red tiles themselves solves this start: tiles 2, 6 and 7 are each turned once,
    // and the other six twice, which brings their colour back.
    for (int tile : {2, 6, 7}) {
        tapNamed("tessera" + std::to_string(tile));
        EXPECT_FALSE(m.listening);   // no tile reacts while the row and column turn
        step(1300);
    }
    EXPECT_EQ(m.isSolved, 1);
    EXPECT_EQ(state(270312), 0);
    EXPECT_EQ(state(270211), 1);
    EXPECT_TRUE(achieved("rigaColonna"));
    EXPECT_FALSE(m.listening);
}

TEST_F(RowsColumnsTest, TheSameTileTwiceKeepsEveryColourAndALeaveCancelsTheSettle) {
    startPuzzles({{270311, -1}});
    enterFrame(270300);
    auto& m = vh::shownPuzzle<vh::minigame::RigaColonna>();
    tapNamed("tessera1");
    step(1300);
    tapNamed("tessera1");
    step(1300);
    // The odd numbers stand at places 2, 6 and 7, the tiles that are red at the start.
    EXPECT_EQ(m.actualSolution, nlohmann::json({2, 3, 2, 2, 2, 1, 1, 0, 2}));
    tapNamed("tessera9");
    step(600);
    enterFrame(10000);
    // The turn of tile 9 was cut off before its settle, so the record still holds the list from
    // before that tap.
    EXPECT_EQ(record(270300)["actualSolution"], nlohmann::json({2, 3, 2, 2, 2, 1, 1, 0, 2}));
}

TEST_F(RowsColumnsTest, WithoutTheCentreTileNothingTurns) {
    startPuzzles();
    enterFrame(270300);
    auto& m = vh::shownPuzzle<vh::minigame::RigaColonna>();
    // The vector counts from 0, so index 4 is tile 5, the centre.
    EXPECT_EQ(m.tessere[4].grp->alpha, 0);
    tapNamed("tessera1");
    step(1300);
    EXPECT_EQ(m.actualSolution, RigaColonna::startConfiguration());
    tap(kFitX, kFitY);
    EXPECT_EQ(m.tessere[4].grp->alpha, 1);
    EXPECT_TRUE(m.listening);
}

}  // namespace
}  // namespace puzzletest
