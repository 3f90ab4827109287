// The chandeliers of frame 110100: the buttons and their memory, the steps
// of a chandelier, the solve, and the frame's flames, weather and ghost.
#include <cmath>
#include <functional>

#include "engine/particles/Particles.h"
#include "rooms/PuzzleHost.h"
#include "minigame/110100_lampadari/Lampadari.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using vh::minigame::Lampadari;
// The puzzle of the frame shown, made by its host.
vh::minigame::Lampadari& lampadari() { return vh::shownPuzzle<vh::minigame::Lampadari>(); }

constexpr double kSx = Lampadari::kSxX, kDx = Lampadari::kDxX, kY = Lampadari::kButtonY;

// The button tests play the fingers and then compare the heights. Tapped alone, the right button
// moves chandelier 1 and the left one chandelier 3; tapped while the other is held, the right
// moves chandelier 2 and the left chandelier 4.
class LampadariTest : public PuzzleTest {
protected:
    // Enters with the ball already fitted (110106 at 1), without which the buttons do not listen.
    // The ASSERT at the end leaves only this helper, so after a failure the calling test still
    // runs on.
    void enterPlayable(const States& more = {}, const Records& records = {}) {
        States s{{110106, 1}};
        s.insert(s.end(), more.begin(), more.end());
        startPuzzles(s, records);
        enterFrame(110100);
        ASSERT_TRUE(lampadari().listening);
    }
    // Four heights from 1 to 3 in chandelier order, as JSON so that one comparison covers the
    // whole board.
    nlohmann::json heights() { return lampadari().actualSolution; }
};

TEST_F(LampadariTest, TheShortestSolutionIsChandelierTwoOnceAndThreeTwice) {
    enterPlayable();
    // Finger 1 stays on the left button while finger 2 taps the right one, so chandelier 2 goes
    // from 1 to 2.
    touch("began", kSx, kY, 1);
    touch("began", kDx, kY, 2);
    touch("ended", kDx, kY, 2);
    EXPECT_EQ(heights(), nlohmann::json({1, 2, 1, 1}));
    touch("ended", kSx, kY, 1);   // used to change the other's move: moves nothing
    EXPECT_EQ(heights(), nlohmann::json({1, 2, 1, 1}));
    // With both buttons free again, the left one alone takes chandelier 3 from 1 to 2 and then to
    // 3, which completes 1, 2, 3, 1.
    tap(kSx, kY);
    tap(kSx, kY);
    EXPECT_EQ(heights(), nlohmann::json({1, 2, 3, 1}));
    EXPECT_EQ(record(110100), nlohmann::json::parse(R"({"actualSolution":[1,2,3,1],"isSolved":1})"));
    EXPECT_TRUE(achieved("lampadari"));
    EXPECT_FALSE(lampadari().listening);
    // The solve sets the states of these other objects at once, before any time is stepped.
    for (int64_t o : {110016, 110017, 110018}) EXPECT_EQ(state(o), -1) << o;
    for (int64_t o : {110019, 110020, 110021}) EXPECT_EQ(state(o), 0) << o;
    EXPECT_EQ(state(110116), 1);
    step(20);
    EXPECT_TRUE(soundPlaying("sys_gioco_risolto"));
    EXPECT_TRUE(soundPlaying("trg_sportellino_legno"));
}

TEST_F(LampadariTest, AChandelierStepsDownToThreeAndBackUp) {
    enterPlayable();
    // Chandelier 1 (the right button alone), tap after tap: height, direction.
    const std::pair<int, int> expected[] = {{2, 1}, {3, 1}, {2, -1}, {1, -1}, {2, 1}, {3, 1}};
    // The direction turns on the tap that leaves an end, not on the one that arrives: at height 3
    // it is still 1, and the next tap gives height 2 with -1.
    for (auto [h, dir] : expected) {
        tap(kDx, kY);
        EXPECT_EQ(lampadari().height(1), h);
        EXPECT_EQ(lampadari().direction(1), dir) << h;
        // Chandelier and height count from 1 but the picture arrays from 0. Just the picture of
        // the present height may be visible, so a step has to hide the old one as well as show the
        // new one.
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(lampadari().pictures[0][k - 1]->alpha, k == h ? 1 : 0) << h << " " << k;
    }
}

TEST_F(LampadariTest, HoldingTheRightButtonTheLeftMovesChandelierFourAndTheReleaseMovesNothing) {
    enterPlayable();
    touch("began", kDx, kY, 1);
    tap(kSx, kY, 2);
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 2}));
    tap(kSx, kY, 2);   // held on: the same chandelier again
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 3}));
    // The right button has served as the held one, so its release must not count as a tap of its
    // own, which would take chandelier 1 to 2.
    touch("ended", kDx, kY, 1);
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 3}));
    tap(kDx, kY);   // alone again: chandelier 1
    EXPECT_EQ(heights(), nlohmann::json({2, 1, 1, 3}));
}

// A button is let go by a finger that slides off it or a touch that is
// cancelled, so it is never left "held" with no finger on it.
struct LetGo {
    // Becomes the end of the test's name, so it may hold only letters and digits and must differ
    // from case to case.
    const char* name;
    // Lets go of the left button held by finger 1. It is handed the base fixture, whose public
    // touch and step are all it needs.
    std::function<void(PuzzleTest&)> releaseSx;
};

class LampadariLetGo : public LampadariTest, public ::testing::WithParamInterface<LetGo> {};

// Were the left button still taken as held, the right tap would move chandelier 2 and give 1, 2,
// 1, 1.
TEST_P(LampadariLetGo, TheNextTapOnTheOtherButtonMovesTheChandelierItNames) {
    enterPlayable();
    touch("began", kSx, kY, 1);
    GetParam().releaseSx(*this);
    EXPECT_EQ(lampadari().isSxActive, Lampadari::Released);
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 1}));   // letting go moves nothing
    tap(kDx, kY, 2);
    EXPECT_EQ(heights(), nlohmann::json({2, 1, 1, 1}));   // chandelier 1, not 2
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LampadariLetGo,
    ::testing::Values(LetGo{"slidOff",
                            [](PuzzleTest& t) {
                                t.touch("moved", kSx + 30, kY, 1);
                                t.touch("moved", kSx + 200, kY, 1);
                                t.touch("ended", kSx + 200, kY, 1);
                            }},
                      LetGo{"slidOffAndBack",
                            [](PuzzleTest& t) {
                                // Coming back before lifting does not press the button again: the
                                // lift over it must leave all heights at 1.
                                t.touch("moved", kSx + 200, kY, 1);
                                t.touch("moved", kSx, kY, 1);
                                t.touch("ended", kSx, kY, 1);
                            }},
                      LetGo{"cancelled", [](PuzzleTest& t) { t.touch("cancelled", kSx, kY, 1); }},
                      LetGo{"allCancelled",
                            [](PuzzleTest& t) {
                                // Cancels through the engine's input instead of a single touch
                                // event, then steps 20 ms before the test looks at the button.
                                engine::input().cancelAll();
                                t.step(20);
                            }}),
    [](const ::testing::TestParamInfo<LetGo>& i) { return std::string(i.param.name); });

TEST_F(LampadariTest, ATouchThatBeganElsewhereDoesNotPressAButton) {
    enterPlayable();
    // The finger lands away from the buttons and only then slides onto the right one; without a
    // "began" there, its lift is no tap.
    touch("began", 640, 700, 1);
    touch("moved", kDx, kY, 1);
    touch("ended", kDx, kY, 1);
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 1}));
}

TEST_F(LampadariTest, EveryVisitStartsWithTheButtonsLetGoAndTheDirectionsGoOn) {
    enterPlayable();
    tap(kDx, kY);
    tap(kDx, kY);
    tap(kDx, kY);   // chandelier 1: 2, 3, then 2 going up
    ASSERT_EQ(lampadari().direction(1), -1);
    touch("began", kSx, kY, 1);   // held as the frame is left
    enterFrame(PuzzleTest::kRest);
    // Multitouch belongs to the visit: it is off once the frame is left and on again after the
    // next entry, because holding one button while tapping the other needs two fingers.
    EXPECT_FALSE(engine::input().multitouch());
    enterFrame(110100);
    EXPECT_TRUE(engine::input().multitouch());
    EXPECT_EQ(heights(), nlohmann::json({2, 1, 1, 1}));
    EXPECT_EQ(lampadari().isSxActive, Lampadari::Released);
    // Finger 2 is used because finger 1 was never lifted. The kept direction decides the result:
    // from height 2 with -1 the tap gives 1, while a fresh direction of 1 would give 3.
    tap(kDx, kY, 2);
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 1}));   // chandelier 1, still going up
    EXPECT_EQ(lampadari().direction(1), -1);
    tap(kDx, kY, 2);
    EXPECT_EQ(heights(), nlohmann::json({2, 1, 1, 1}));   // and down again from the top
    EXPECT_EQ(lampadari().direction(1), 1);
}

TEST_F(LampadariTest, WithoutTheBallTheButtonsTakeNoTouchesUntilItIsFitted) {
    startPuzzles();
    enterFrame(110100);
    EXPECT_FALSE(lampadari().listening);
    tap(kDx, kY);
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 1}));
    // Neither the entry nor a tap that is not taken writes a record.
    EXPECT_TRUE(record(110100).is_null());
    tap(kBall);
    EXPECT_EQ(state(110106), 1);
    EXPECT_TRUE(lampadari().listening);
    tap(kDx, kY);
    EXPECT_EQ(heights(), nlohmann::json({2, 1, 1, 1}));
}

TEST_F(LampadariTest, ASolvedFrameShowsItsEndAndTheButtonsTakeNoTouches) {
    startPuzzles({{110106, 1}}, {{110100, R"({"actualSolution":[1,2,3,1],"isSolved":1})"}});
    enterFrame(110100);
    EXPECT_FALSE(lampadari().listening);
    tap(kDx, kY);
    EXPECT_EQ(heights(), nlohmann::json({1, 2, 3, 1}));
    // Chandelier 3 at height 3, indexed from 0: the pictures follow the recorded heights on entry.
    EXPECT_EQ(lampadari().pictures[2][2]->alpha, 1);
}

TEST_F(LampadariTest, ABadBoardInTheRecordGivesTheStartConfiguration) {
    // Three entries instead of four, one out of range and one a string. The whole board is
    // dropped, not just its bad entries, and the frame is still playable.
    enterPlayable({}, {{110100, R"({"actualSolution":[1,7,"x"],"isSolved":0})"}});
    EXPECT_EQ(heights(), nlohmann::json({1, 1, 1, 1}));
}

TEST_F(LampadariTest, TheFlamesBurnAndTheDoorShowsTheStormOnlyWhenItIsOpen) {
    enterPlayable();
    auto& p = engine::particles();
    EXPECT_TRUE(p.hasEmitter("E1"));
    EXPECT_TRUE(p.hasEmitter("E77"));
    EXPECT_EQ(p.emitterScale("E5"), 0.1);
    EXPECT_EQ(p.emitterScale("E7"), 0.07);
    EXPECT_FALSE(p.hasEmitter("P1"));
    EXPECT_FALSE(p.hasEmitter("P2"));
    // The view through the door, behind the frame picture, on its painted place.
    auto* r = room();
    ASSERT_TRUE(r);
    // The view is recognised by its bounds alone, x from 625 to 661 and y from 212 to 300, so any
    // child of the back group in that place will do.
    bool door = false;
    for (auto& c : r->backGroup->children()) {
        auto b = c->contentBounds();
        if (std::abs(b.xMin - 625) < 1e-6 && std::abs(b.xMax - 661) < 1e-6 && std::abs(b.yMin - 212) < 1e-6 &&
            std::abs(b.yMax - 300) < 1e-6)
            door = true;
    }
    EXPECT_TRUE(door);
    set(120013, 1);
    // The state was set while the frame was open, so the frame is left and entered again before
    // the storm is expected.
    enterFrame(PuzzleTest::kRest);
    enterFrame(110100);
    EXPECT_TRUE(p.hasEmitter("P1"));
    EXPECT_TRUE(p.hasEmitter("P2"));
    // The storm has to hang in the back group, or it would not lie behind the frame picture with
    // the view.
    EXPECT_EQ(p.emitterGroup("P1")->parent(), room()->backGroup.get());
}

TEST_F(LampadariTest, TheGhostShowsOnce200MsAfterTheEntry) {
    enterPlayable({{110119, 0}});
    EXPECT_EQ(state(110119), -1);   // the enter step's 200 ms have passed
    enterFrame(PuzzleTest::kRest);
    // A second visit must leave the ghost's state at -1 and not start it over.
    enterFrame(110100);
    EXPECT_EQ(state(110119), -1);
}

TEST_F(LampadariTest, TheFramePassesTheLifetimeCheckWithTheStormAndTheGhost) {
    startPuzzles({{110106, 1}, {120013, 1}, {110119, 0}});
    vhtest::LifetimeCheck check(*loop);
    // Visits once briefly and once for 3000 ms; each must give back an empty text, and the sounds
    // still busy are printed if it does not.
    EXPECT_EQ(check.visit("110100", 100), "") << busySounds();
    EXPECT_EQ(check.visit("110100", 3000), "") << busySounds();
}

}  // namespace
}  // namespace puzzletest
