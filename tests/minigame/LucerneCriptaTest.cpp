// The crypt lamps of frame 270000: the turns, and the frame sheet the lamps and the tiles draw from.
#include "minigame/270000_lucerne_cripta/LucerneCripta.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using CryptLampsTest = PuzzleTest;

TEST_F(CryptLampsTest, LampsTurnInStepsAndTheLowerRowNeverTurns) {
    startPuzzles({}, {{270000, R"({"actualSolution":[7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"isSolved":0})"}});
    enterFrame(270000);
    auto& m = vh::shownPuzzle<vh::minigame::LucerneCripta>();
    EXPECT_EQ(m.lucerneGrpArr[0].grp->rotation, 315);
    tapNamed("lucerna1");
    EXPECT_EQ(m.actualSolution[0], 0);
    step(400);
    EXPECT_EQ(m.lucerneGrpArr[0].grp->rotation, 0);
    tapNamed("lucerna13");
    step(400);
    EXPECT_EQ(m.actualSolution[12], 0);
    EXPECT_EQ(m.lucerneGrpArr[12].grp->rotation, 0);
    for (int i = 0; i < 8; ++i) {
        tapNamed("lucerna2");
        step(400);
    }
    EXPECT_EQ(m.actualSolution[1], 0);
}

TEST_F(CryptLampsTest, LampsTakeNoTouchDuringATurn) {
    startPuzzles();
    enterFrame(270000);
    tapNamed("lucerna3");
    tapNamed("lucerna4");   // within the 320 ms
    step(400);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::LucerneCripta>().actualSolution[2], 1);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::LucerneCripta>().actualSolution[3], 0);
}

// The crypt and the rows-and-columns frames draw their lightning and lamp
// pictures from the frame sheet the room scene base has loaded: while they
// are shown, only the module's own sheet is held beside it.
TEST_F(CryptLampsTest, LampsAndTilesHoldTheirFrameSheetOnce) {
    startPuzzles();
    enterFrame(10000);
    const size_t plain = vh::liveAtlasCount();
    for (int64_t frame : {270000, 270300}) {
        enterFrame(frame);
        EXPECT_EQ(vh::liveAtlasCount(), plain + 1) << frame;
        enterFrame(10000);
        EXPECT_EQ(vh::liveAtlasCount(), plain) << frame;
    }
}

}  // namespace
}  // namespace puzzletest
