// The colour wheels of frame 190100.
#include "minigame/190100_ruota_colori/RuotaColori.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using vh::minigame::RuotaColori;
// The puzzle of the frame shown, made by its host.
vh::minigame::RuotaColori& ruotaColori() { return vh::shownPuzzle<vh::minigame::RuotaColori>(); }

// The centre of each area on the canvas: wheel i left, wheel i right.
constexpr double kArea[5][2][2] = {{},
                                   {{418, 226}, {519, 226}},
                                   {{776, 226}, {877, 226}},
                                   {{418, 585}, {519, 585}},
                                   {{776, 585}, {877, 585}}};

// Drives the four wheels by touch and reads the three lists of the puzzle on show. The readers ask
// for the puzzle at each call, so they stay right after a frame is left and entered again.
class RuotaColoriTest : public puzzletest::PuzzleTest {
protected:
    // Wheels count from 1, which is why kArea has an empty first entry; a negative dir touches the
    // left area. The "ended" arrives while the turn begun by "began" still runs and is not
    // received, so a call makes one turn of 15 degrees. The step outlasts the turn, or the next
    // call would be lost too.
    void turn(int wheel, int dir) {
        const auto& a = kArea[wheel][dir < 0 ? 0 : 1];
        touch("began", a[0], a[1]);
        touch("ended", a[0], a[1]);
        step(320);
    }
    std::vector<int> rings() { return ruotaColori().actualSolution.get<std::vector<int>>(); }
    std::vector<int> knobs() { return ruotaColori().actualSolution2.get<std::vector<int>>(); }
    std::vector<int> tops() { return ruotaColori().actualSolution3.get<std::vector<int>>(); }
};

TEST_F(RuotaColoriTest, TheAreasLieWhereThePanelShowsThem) {
    startPuzzles({{190115, 1}});
    enterFrame(190100);
    // Each row is xMin, xMax, yMin, yMax, in the order wheel 1 left, wheel 1 right, wheel 2 left
    // and so on. The touch points of kArea are the middles: (368 + 468) / 2 = 418 and (156 + 296)
    // / 2 = 226.
    const double bounds[8][4] = {{368, 468, 156, 296}, {469, 569, 156, 296}, {726, 826, 156, 296}, {827, 927, 156, 296},
                                 {368, 468, 515, 655}, {469, 569, 515, 655}, {726, 826, 515, 655}, {827, 927, 515, 655}};
    ASSERT_EQ(ruotaColori().hotArea.size(), 8u);
    for (int a = 0; a < 8; ++a) {
        auto b = ruotaColori().hotArea[a]->contentBounds();
        EXPECT_NEAR(b.xMin, bounds[a][0], 1e-6) << a;
        EXPECT_NEAR(b.xMax, bounds[a][1], 1e-6) << a;
        EXPECT_NEAR(b.yMin, bounds[a][2], 1e-6) << a;
        EXPECT_NEAR(b.yMax, bounds[a][3], 1e-6) << a;
    }
}

TEST_F(RuotaColoriTest, WithoutTheTopPieceNoKnobReactsAndFittingItShowsItAndPlaysAtOnce) {
    startPuzzles();
    enterFrame(190100);
    const auto& k1 = ruotaColori().manopoleArr[0];
    EXPECT_EQ(k1.knob->alpha, 1);
    EXPECT_EQ(k1.top->alpha, 0);
    EXPECT_EQ(k1.dot->alpha, 0);
    turn(2, -1);
    EXPECT_EQ(rings(), (std::vector<int>{0, 150, 75, 300}));
    // A refused touch must not even write a record: the frame has none until a turn is made.
    EXPECT_TRUE(record(190100).is_null());
    tap(puzzletest::kFitX, puzzletest::kFitY);
    EXPECT_EQ(state(190115), 1);
    EXPECT_EQ(k1.top->alpha, 1);
    EXPECT_EQ(k1.dot->alpha, 1);
    turn(4, 1);
    EXPECT_EQ(rings(), (std::vector<int>{0, 150, 75, 315}));
}

// Turns from a saved board and the three lists after them.
struct TurnCase {
    // Each turn moves the wheel's ring and knob 15 degrees in the direction of dir and its top 15
    // the other way, wrapped to stay from 0 to 345. Two turns of wheel 3 with dir 1 take its ring
    // from 75 to 105, its knob from 0 to 30 and its top from 0 to 330.
    const char* name;
    std::string saved;
    std::vector<std::pair<int, int>> turns;   // wheel, dir
    std::vector<int> rings, knobs, tops;
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class RuotaColoriTurns : public RuotaColoriTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RuotaColoriTurns, EveryTurnIsSavedInRange) {
    const TurnCase& c = GetParam();
    startPuzzles({{190115, 1}}, {{190100, c.saved}});
    enterFrame(190100);
    for (auto [w, d] : c.turns) turn(w, d);
    EXPECT_EQ(rings(), c.rings);
    EXPECT_EQ(knobs(), c.knobs);
    EXPECT_EQ(tops(), c.tops);
    // The record is read while the frame is still shown, so the turns are saved as they are made
    // and not on leaving.
    EXPECT_EQ(record(190100)["actualSolution"], nlohmann::json(c.rings));
    EXPECT_EQ(record(190100)["actualSolution2"], nlohmann::json(c.knobs));
    EXPECT_EQ(record(190100)["actualSolution3"], nlohmann::json(c.tops));
    // The pictures stand where the lists say, and come back so on re-entry.
    enterFrame(puzzletest::kElsewhere);
    enterFrame(190100);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ruotaColori().ruoteArr[i]->rotation, c.rings[i]) << i;
        EXPECT_EQ(ruotaColori().manopoleArr[i].knob->rotation, c.knobs[i]) << i;
        EXPECT_EQ(ruotaColori().manopoleArr[i].top->rotation, c.tops[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuotaColoriTurns,
    ::testing::Values(
        TurnCase{"ringAt345ClockwiseEndsAt0",
                 R"({"actualSolution":[345,150,75,300],"actualSolution2":[345,0,0,0],"actualSolution3":[15,0,0,0],"isSolved":0})",
                 {{1, 1}}, {0, 150, 75, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        TurnCase{"ringAt0AnticlockwiseEndsAt345", "", {{1, -1}}, {345, 150, 75, 300}, {345, 0, 0, 0}, {15, 0, 0, 0}},
        TurnCase{"topPieceTurnsTheOtherWay", "", {{3, 1}, {3, 1}, {2, -1}}, {0, 135, 105, 300}, {0, 345, 30, 0}, {0, 15, 330, 0}},
        TurnCase{"backAndForthIsWhereItWas", "", {{4, 1}, {4, -1}}, {0, 150, 75, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

TEST_F(RuotaColoriTest, EveryPhaseOfATouchTurnsButNoneDuringATurn) {
    startPuzzles({{190115, 1}});
    enterFrame(190100);
    const auto& a = kArea[4][1];
    // A touch during a turn is not received.
    touch("began", a[0], a[1]);
    touch("moved", a[0] + 5, a[1]);
    step(100);
    touch("moved", a[0] + 6, a[1]);
    step(320);
    // Only the "began" counted: 300 + 15 = 315.
    EXPECT_EQ(rings()[3], 315);
    // After the turn the next event of the held finger turns again.
    touch("moved", a[0] + 7, a[1]);
    step(320);
    EXPECT_EQ(rings()[3], 330);
    // Lifting the finger is an event too.
    touch("ended", a[0] + 7, a[1]);
    step(320);
    EXPECT_EQ(rings()[3], 345);
    // And so is a cancelled touch: it turns as "ended" does.
    touch("began", a[0], a[1]);
    step(320);
    touch("cancelled", a[0], a[1]);
    step(320);
    // Two turns since 345: "began" wraps the ring to 0 and "cancelled" takes it on to 15.
    EXPECT_EQ(rings()[3], 15);
    EXPECT_TRUE(ruotaColori().listening);
}

TEST_F(RuotaColoriTest, NineteenStepsSolveTheStartAndThePanelSlidesAway) {
    startPuzzles({{190115, 1}});
    enterFrame(190100);
    // Each ring has to reach 0: 150 / 15 = 10 turns back for wheel 2, 75 / 15 = 5 back for wheel
    // 3, and 60 / 15 = 4 forward for wheel 4, the last kept for after the checks. Wheel 1 starts
    // at 0.
    for (int i = 0; i < 10; ++i) turn(2, -1);
    for (int i = 0; i < 5; ++i) turn(3, -1);
    for (int i = 0; i < 3; ++i) turn(4, 1);
    EXPECT_EQ(ruotaColori().isSolved, 0);
    EXPECT_EQ(state(190014), 1);
    turn(4, 1);
    // The record and the world effects land as the slide begins.
    EXPECT_EQ(ruotaColori().isSolved, 1);
    EXPECT_EQ(record(190100)["isSolved"], 1);
    EXPECT_EQ(state(190014), 3);
    EXPECT_EQ(state(190315), 3);
    EXPECT_EQ(state(190112), 0);
    EXPECT_TRUE(achieved("cerchiColore"));
    EXPECT_FALSE(ruotaColori().listening);
    step(2400);
    EXPECT_NEAR(ruotaColori().mainContainer->xScale, 0.9, 1e-9);
    EXPECT_NEAR(ruotaColori().mainContainer->x, 140, 1e-9);
    // A solved board no longer listens, so this touch leaves the rings at 0.
    turn(1, 1);
    EXPECT_EQ(rings(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RuotaColoriTest, LeftDuringTheSlideTheEffectsHoldAndTheAchievementIsNotAskedAgain) {
    startPuzzles({{190115, 1}},
                 {{190100, R"({"actualSolution":[0,0,0,15],"actualSolution2":[0,0,0,0],"actualSolution3":[0,0,0,0],"isSolved":0})"}});
    enterFrame(190100);
    turn(4, -1);
    step(500);   // shrunk, sliding
    enterFrame(puzzletest::kElsewhere);
    EXPECT_EQ(state(190014), 3);
    EXPECT_EQ(record(190100)["isSolved"], 1);
    ASSERT_TRUE(achieved("cerchiColore"));
    // With the achievement cleared, finding it again after the second visit could only mean that
    // it was asked for twice.
    forget("cerchiColore");
    step(3000);
    enterFrame(190100);
    step(3000);
    EXPECT_FALSE(achieved("cerchiColore"));
    // The slide was cut off, yet on re-entry the panel stands at its end place.
    EXPECT_NEAR(ruotaColori().mainContainer->xScale, 0.9, 1e-9);
    EXPECT_NEAR(ruotaColori().mainContainer->x, 140, 1e-9);
    EXPECT_FALSE(ruotaColori().listening);
}

}  // namespace
