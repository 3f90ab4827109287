// The bathroom floor tiles of frame 140100: the quarter turns, the solve
// and the hatch, and what lies under the tiles once solved.
#include "minigame/140100_mattonelle_bagno/MattonelleBagno.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using vh::minigame::MattonelleBagno;
// The puzzle of the frame shown, made by its host.
vh::minigame::MattonelleBagno& mattonelleBagno() { return vh::shownPuzzle<vh::minigame::MattonelleBagno>(); }

// Tiles are numbered from 1 here, as in the puzzle's centre and count, while mattonelleArr starts
// at 0. A tile's count is its quarter turns from 0 to 3, and the floor is solved when all eleven
// are 0.
class MattonelleBagnoTest : public PuzzleTest {
protected:
    void tapTile(int n) {
        auto [x, y] = MattonelleBagno::centre(n);
        tap(x, y);
    }
    double rotation(int n) { return mattonelleBagno().mattonelleArr[n - 1]->rotation; }
};

TEST_F(MattonelleBagnoTest, SeventeenTapsFromTheStartSolveTheFloor) {
    startPuzzles();
    enterFrame(140100);
    // Taps each tile needs to get from its starting count back to 0. Tile 1 starts at 1 and needs
    // 3, tile 4 starts at 3 and needs 1; the sum is 17.
    const int taps[MattonelleBagno::kTiles] = {3, 2, 3, 1, 3, 0, 0, 3, 0, 2, 0};
    int done = 0;
    for (int n = 1; n <= MattonelleBagno::kTiles; ++n)
        for (int k = 0; k < taps[n - 1]; ++k) {
            // Checked before every tap, so a floor that solves too early fails and tells after how
            // many taps.
            EXPECT_EQ(mattonelleBagno().isSolved, 0) << "solved after " << done << " taps";
            tapTile(n);
            ++done;
        }
    EXPECT_EQ(done, 17);
    EXPECT_EQ(mattonelleBagno().isSolved, 1);
    EXPECT_EQ(record(140100), nlohmann::json::parse(R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0],"isSolved":1})"));
    EXPECT_TRUE(achieved("mattonelleBagno"));
    EXPECT_EQ(state(140011), 1);
    EXPECT_EQ(state(140111), 0);
}

TEST_F(MattonelleBagnoTest, ATileTurnsAQuarterAtOnceAndFromThreeBackToZero) {
    startPuzzles();
    enterFrame(140100);
    // Tile 4 starts at count 3, three quarter turns of 90 degrees. The next tap wraps both the
    // count and the angle to 0 rather than reaching 360.
    EXPECT_EQ(rotation(4), 270);
    tapTile(4);
    EXPECT_EQ(rotation(4), 0);
    EXPECT_EQ(mattonelleBagno().count(4), 0);
    tapTile(4);
    EXPECT_EQ(rotation(4), 90);   // no tween: at once
    EXPECT_EQ(record(140100)["actualSolution"], nlohmann::json({1, 2, 1, 1, 1, 0, 0, 1, 0, 2, 0}));
}

TEST_F(MattonelleBagnoTest, ATouchTurnsATileOnceHoweverLongItLasts) {
    startPuzzles();
    enterFrame(140100);
    auto [x, y] = MattonelleBagno::centre(1);
    touch("began", x, y);
    // Neither the moves nor two seconds of holding may add a turn: tile 1 goes from 1 to 2 just
    // once.
    for (int i = 0; i < 10; ++i) touch("moved", x + i, y);
    step(2000);
    touch("ended", x + 9, y);
    EXPECT_EQ(mattonelleBagno().count(1), 2);
}

TEST_F(MattonelleBagnoTest, TheHatchShrinksThenSlidesAsideAndTheTilesLetTouchesThrough) {
    // Only tile 11 is off, at 3, so a single tap on it solves the floor whenever the test wants.
    startPuzzles({}, {{140100, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,3],"isSolved":0})"}});
    enterFrame(140100);
    tapTile(6);
    EXPECT_EQ(state(140131), 0);   // the tile took the touch
    // With the first tap these make four, bringing tile 6 round to 0 again, so that tile 11 alone
    // is left to solve.
    tapTile(6);
    tapTile(6);
    tapTile(6);
    tapTile(11);
    ASSERT_EQ(mattonelleBagno().isSolved, 1);
    EXPECT_EQ(state(140011), 1);   // at once, while the hatch is still shrinking
    auto& hatch = *mattonelleBagno().botola;
    // The 50 ms over the shrink time let the shrink end and the slide with its sound begin; the
    // slide changes x and leaves the scale alone.
    step(MattonelleBagno::kShrinkTime + 50);
    EXPECT_NEAR(hatch.xScale, MattonelleBagno::kShrunk, 1e-9);
    EXPECT_TRUE(soundPlaying("trg_mattonella_slide"));
    step(MattonelleBagno::kSlideTime + 50);
    EXPECT_NEAR(hatch.x, -MattonelleBagno::kTile, 1e-9);
    tapTile(6);
    EXPECT_EQ(state(140131), 1);   // the hotspot below answers now
    // The tap that reached the hotspot did not turn the tile as well.
    EXPECT_EQ(mattonelleBagno().count(6), 0);
}

TEST_F(MattonelleBagnoTest, LeavingDuringTheHatchShowsTheSolvedFloorWithoutItOnReturn) {
    startPuzzles({}, {{140100, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,3],"isSolved":0})"}});
    vhtest::LifetimeCheck check(*loop);
    enterFrame(PuzzleTest::kRest);
    // Counted on the resting frame before the visit, as the number to come back to afterwards.
    const auto tweensBefore = vhtest::LifetimeCheck::count()["tweens"];
    enterFrame(140100);
    tapTile(11);
    step(MattonelleBagno::kShrinkTime + 100);   // sliding now
    // Changes scene directly while the slide is running, so its end is never reached inside the
    // frame.
    engine::scenes().gotoScene(std::to_string(PuzzleTest::kRest));
    step(2000);
    // State and record were written at the solve, not at the end of the slide, so leaving early
    // loses neither.
    EXPECT_EQ(state(140011), 1);
    EXPECT_EQ(record(140100)["isSolved"], 1);
    EXPECT_EQ(vhtest::LifetimeCheck::count()["tweens"], tweensBefore);   // the hatch's tweens went with the frame
    EXPECT_EQ(check.visit("140100", 500), "") << busySounds();
    enterFrame(140100);
    EXPECT_EQ(mattonelleBagno().botola->alpha, 0);
    EXPECT_FALSE(mattonelleBagno().listening);
}

TEST_F(MattonelleBagnoTest, TheFramePassesTheLifetimeCheckWithItsThunder) {
    startPuzzles();
    vhtest::LifetimeCheck check(*loop);
    // A stay of thirty seconds, long enough for delayed sounds and timers to come up before the
    // frame is left.
    EXPECT_EQ(check.visit("140100", 30000), "") << busySounds();
}

}  // namespace
}  // namespace puzzletest
