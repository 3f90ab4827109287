// The manhole of frame 280100: the wheel snaps, the brooch and the closing sequence to the ritual.
#include "engine/scene/Scene.h"
#include "minigame/280100_tombino/Tombino.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using ManholeTest = PuzzleTest;

TEST(ManholeSnap, ReleasesSnapToMultiplesOfTen) {
    // The angle is first brought into 0 to 360, then rounded to the nearest ten, with a half going
    // down: 65 gives 60 and 66 gives 70. So -4 becomes 356 and snaps to 360, the short way round,
    // while 360 itself counts as 0 and 365.5 as 5.5, which gives 10.
    const std::pair<double, double> cases[] = {{65, 60}, {66, 70}, {356, 360}, {-4, 360}, {360, 0}, {4, 0}, {365.5, 10}};
    for (auto [a, t] : cases) EXPECT_EQ(Tombino::snapTarget(a), t) << a;
}

TEST_F(ManholeTest, AReleaseAt356SnapsTo360ThenReadsZeroAndMakesTheSlotReady) {
    startPuzzles({}, {{280100, R"({"actualSolution":10,"isSolved":0})"}});
    enterFrame(280100);
    drag(850, 300, 910, 300);   // +6 degrees above the centre: 16
    step(300);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().actualSolution, 20);
    drag(850, 300, 610, 300);   // -24: -4, which comes back as 356
    // Read straight after the release: the record holds the snap target, 360, before the turn has
    // ended. When it ends, the angle is reduced to 0 and the slot's state becomes 1.
    EXPECT_EQ(record(280100)["actualSolution"], 360);
    step(300);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().actualSolution, 0);
    EXPECT_EQ(state(280110), 1);
    drag(850, 500, 750, 500);   // below the centre the other way: +10
    step(300);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().actualSolution, 10);
    // Turning the wheel away from 0 takes the slot's readiness back.
    EXPECT_EQ(state(280110), 0);
}

// Without a record the wheel starts at 60, and 600 units to the left above the centre turn it back
// by 60 degrees.
TEST_F(ManholeTest, LeavingDuringTheSnapStillRunsTheCheck) {
    startPuzzles();
    enterFrame(280100);
    drag(800, 300, 200, 300);   // 60 -> 0
    engine::scenes().gotoScene("10000");   // within the 200 ms turn
    step(2000);
    ASSERT_EQ(engine::scenes().currentName(), "10000");
    EXPECT_EQ(state(280110), 1);
    EXPECT_EQ(record(280100)["actualSolution"], 0);
    enterFrame(280100);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().ruota_segni->rotation, 0);
}

TEST_F(ManholeTest, TheBroochPlaysTheClosingSequenceAndGoesToTheRitual) {
    startPuzzles({{280110, 1}}, {{280100, R"({"actualSolution":0,"isSolved":0})"}});
    enterFrame(280100);
    useItem(kBrooch, kFitX, kFitY);
    EXPECT_EQ(state(280110), 2);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().isSolved, 1);
    EXPECT_EQ(state(280012), 0);
    EXPECT_TRUE(achieved("tombinoFine"));
    // These two steps bracket the change of frame, which comes between 15 and 16.5 seconds after
    // the brooch is placed.
    step(15000);
    EXPECT_EQ(engine::scenes().currentName(), "280100");
    step(1500);
    EXPECT_EQ(engine::scenes().currentName(), "280000");
}

TEST_F(ManholeTest, LeavingDuringTheSequenceMakesNoLaterChange) {
    startPuzzles({{280110, 1}}, {{280100, R"({"actualSolution":0,"isSolved":0})"}});
    enterFrame(280100);
    useItem(kBrooch, kFitX, kFitY);
    step(2000);
    engine::scenes().gotoScene("10000");
    // Together with the 2 seconds before leaving this passes the end of the sequence, so a
    // leftover step would pull the player out of frame 10000.
    step(16000);
    EXPECT_EQ(engine::scenes().currentName(), "10000");
}

}  // namespace
}  // namespace puzzletest
