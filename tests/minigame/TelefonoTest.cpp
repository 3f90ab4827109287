// The rotary telephone of frame 100400.
#include <cmath>

#include "minigame/100400_telefono/Telefono.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using vh::minigame::Telefono;
// The puzzle of the frame shown, made by its host.
vh::minigame::Telefono& telefono() { return vh::shownPuzzle<vh::minigame::Telefono>(); }

// A digit takes 200 ms of return for each count, with 0 counting as ten: 8 gives 1600 and 0 gives
// 2000. A turn that gives no digit also takes 200. The table holds both sides of two limits: 35
// gives nothing and 36 gives 1, 330 gives nothing and 331 gives 0.
TEST(TelefonoDigits, TheReleaseRotationGivesTheDigitAndTheReturnTime) {
    struct Case {
        double rotation;
        std::optional<int> digit;
        double time;
    };
    const Case cases[] = {{250, 8, 1600}, {320, 0, 2000}, {62, std::nullopt, 200}, {10, std::nullopt, 200},
                          {35, std::nullopt, 200}, {36, 1, 200}, {60, std::nullopt, 200}, {287, 9, 1800},
                          {330, std::nullopt, 200}, {331, 0, 2000}, {360, 0, 2000}};
    for (const Case& c : cases) {
        EXPECT_EQ(Telefono::angleToNumber(c.rotation), c.digit) << c.rotation;
        EXPECT_EQ(Telefono::returnTime(Telefono::angleToNumber(c.rotation)), c.time) << c.rotation;
    }
}

TEST(TelefonoDigits, TheAngleAroundTheDialRunsFromMinus89To270AndTheCentreHasNone) {
    const double cx = Telefono::kCentreX, cy = Telefono::kCentreY;
    // 0 points right, and since y grows downwards on the screen, 90 is below the centre and the
    // angle grows clockwise.
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx + 50, cy), 0);
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx, cy + 50), 90);
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx - 50, cy), 180);
    // Above the centre: -89 (the angle is rounded up), just left of it 270.
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx, cy - 50), -89);
    // A shift of 0.001 jumps from -89 to 270. This seam above the centre is what a turn across the
    // top has to get over.
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx - 0.001, cy - 50), 270);
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx + 50, cy - 50), -44);
    // No direction exists here, so the result is empty; 0 would mean a point to the right.
    EXPECT_EQ(Telefono::calcolaAngolo(cx, cy, cx, cy), std::nullopt);
}

class TelefonoTest : public puzzletest::PuzzleTest {
protected:
    // A point on a circle of radius 120 around the dial's centre, with angles running as in
    // calcolaAngolo.
    static double px(double deg) { return Telefono::kCentreX + 120 * std::cos(deg * M_PI / 180); }
    static double py(double deg) { return Telefono::kCentreY + 120 * std::sin(deg * M_PI / 180); }
    // A finger on the wheel at `from` degrees, moved by `by` degrees in 5
    // degree steps (several legs: back and forth), then lifted.
    void turn(double from, std::vector<double> legs, const char* end = "ended") {
        // The position carries over from leg to leg, so {25, -25, 25} ends 25 degrees on from its
        // start.
        double at = from;
        touch("began", px(at), py(at));
        for (double by : legs) {
            // The division is cut to whole steps, so legs should be multiples of 5: 62 would turn
            // only 60.
            const int n = static_cast<int>(std::abs(by) / 5);
            const double stepDeg = by > 0 ? 5 : -5;
            for (int i = 0; i < n; ++i) {
                at += stepDeg;
                touch("moved", px(at), py(at));
            }
        }
        touch(end, px(at), py(at));
    }
    // Dials a digit and waits for the wheel to come back.
    void dial(int digit) {
        // Digit 1 needs 45 degrees and each next one 30 more, so 2 is 75 and 9 is 285; 0 comes
        // last at 315. All are multiples of 5, as turn needs.
        const double r = digit == 0 ? 315 : 45 + 30 * (digit - 1);
        turn(0, {r});
        // The puzzle does not listen while the wheel runs back, so the next digit may only start
        // after this wait.
        step(Telefono::returnTime(digit) + 100);
    }
};

struct TurnCase {
    const char* name;
    double from;
    std::vector<double> legs;
    const char* end;
    std::vector<int> dialled;
    double returnMs;
    // GoogleTest prints a failing parameter through this function, so the report shows the case's
    // name.
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class TelefonoTurns : public TelefonoTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TelefonoTurns, TheWheelWindsReleasesAndComesBack) {
    const TurnCase& c = GetParam();
    // State 1 of object 100402 is the fitted wheel; without it the puzzle does not listen.
    startPuzzles({{100402, 1}});
    enterFrame(100400);
    ASSERT_TRUE(telefono().listening);
    turn(c.from, c.legs, c.end);
    EXPECT_FALSE(telefono().listening);   // while it runs back
    // Looks 100 ms before the end and then 100 ms after it: a 1600 ms return is checked at 1500
    // and 1700. For this returnMs must be above 100.
    step(c.returnMs - 100);
    EXPECT_NE(telefono().ghiera->rotation, 0);
    step(200);
    EXPECT_EQ(telefono().ghiera->rotation, 0);
    EXPECT_TRUE(telefono().listening);
    EXPECT_EQ(telefono().dialled(), c.dialled);
    EXPECT_EQ(engine::input().focus(0), nullptr);
    EXPECT_TRUE(record(100400).is_null());
}

// 370 degrees reads as 10, which gives no digit. Back and forth counts every leg as winding on: 25
// + 25 + 25 = 75, digit 2. The turn from 250 to 290 passes the seam at the top and still dials by
// the 40 degrees turned, digit 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelefonoTurns,
    ::testing::Values(TurnCase{"turn250Dials8", 0, {250}, "ended", {8}, 1600},
                      TurnCase{"turn320Dials0", 0, {320}, "ended", {0}, 2000},
                      TurnCase{"turn60DialsNothing", 0, {60}, "ended", {}, 200},
                      TurnCase{"pastAFullTurnReadsAsTheRest", 0, {370}, "ended", {}, 200},
                      TurnCase{"backAndForthWindsOn", 0, {25, -25, 25}, "ended", {2}, 400},
                      TurnCase{"acrossTheTopDialsWhatItTurned", 250, {40}, "ended", {1}, 200},
                      TurnCase{"cancelledReleasesAsEnded", 0, {250}, "cancelled", {8}, 1600}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

TEST_F(TelefonoTest, ATouchAtTheExactCentreTurnsNothing) {
    startPuzzles({{100402, 1}});
    enterFrame(100400);
    ASSERT_EQ(sceneName(), "100400");
    ASSERT_TRUE(telefono().ghiera);
    // The touch starts where there is no angle, so the move that follows has nothing to be
    // measured from.
    touch("began", Telefono::kCentreX, Telefono::kCentreY);
    touch("moved", px(90), py(90));
    touch("ended", px(90), py(90));
    EXPECT_EQ(telefono().ghiera->rotation, 0);
    EXPECT_TRUE(telefono().listening);
    step(500);
    EXPECT_TRUE(telefono().dialled().empty());
}

TEST_F(TelefonoTest, AWrongCodeClearsAndTheRightOneSolves) {
    startPuzzles({{100402, 1}});
    enterFrame(100400);
    for (int d : {8, 5}) dial(d);
    EXPECT_EQ(telefono().shownCode->text(), "85");
    // The third digit triggers the check: 854 is wrong and the list is emptied.
    dial(4);
    EXPECT_TRUE(telefono().dialled().empty());
    for (int d : {9, 1}) dial(d);
    EXPECT_EQ(state(100404), 0);
    // Digit 2 turned by hand, as dial would wait 500 ms. Its return takes 400, so the checks below
    // come 20 ms after the solve, and the longer step further down lets the dial swing to -180.
    turn(0, {45 + 30});
    step(400 + 20);   // the return ends: the solve
    EXPECT_EQ(record(100400), (nlohmann::json{{"isSolved", 1}}));
    EXPECT_EQ(state(100404), 1);
    EXPECT_EQ(state(100402), 2);
    EXPECT_TRUE(achieved("telefono"));
    step(1400);
    EXPECT_DOUBLE_EQ(telefono().ghieraGrp->rotation, -180);
    // The wheel still turns; nothing counts.
    dial(9);
    EXPECT_EQ(telefono().dialled(), (std::vector<int>{9, 1, 2}));
    EXPECT_TRUE(telefono().listening);
}

TEST_F(TelefonoTest, LeavingAfterTwoDigitsStartsANewAttemptOnReturn) {
    startPuzzles({{100402, 1}});
    enterFrame(100400);
    for (int d : {8, 5}) dial(d);
    enterFrame(100000);
    enterFrame(100400);
    EXPECT_TRUE(telefono().dialled().empty());
    // If 8 and 5 had been kept, this would be the third digit and the list would be cleared. A
    // list of just 4 shows a new attempt.
    dial(4);
    EXPECT_EQ(telefono().dialled(), (std::vector<int>{4}));
}

TEST_F(TelefonoTest, FittingTheWheelPlaysItsSoundClosesTheBagAndMakesItTurn) {
    startPuzzles();
    enterFrame(100400);
    EXPECT_EQ(telefono().ghiera->alpha, 0);
    EXPECT_FALSE(telefono().listening);
    // The bag is opened first so that its closing can be seen after the wheel is fitted.
    vh::gameUI().openInventory();
    step(600);
    ASSERT_TRUE(tapObject(100402));
    EXPECT_EQ(state(100402), 1);
    EXPECT_EQ(telefono().ghiera->alpha, 1);
    EXPECT_TRUE(telefono().listening);
    EXPECT_TRUE(soundPlaying("trg_fusibile_in"));
    step(600);
    EXPECT_TRUE(vh::gameUI().inventory.closed);
    dial(3);
    EXPECT_EQ(telefono().dialled(), (std::vector<int>{3}));
}

TEST_F(TelefonoTest, ASolvedTelephoneShowsTheSwungDialAndTheWheelAndWritesNothing) {
    // Solving sets 100404 to 1, so the 5 here is a marker: still finding 5 after the right code 9,
    // 1, 2 shows that the solve did not run again.
    startPuzzles({{100402, 2}, {100404, 5}}, {{100400, R"({"isSolved":1})"}});
    enterFrame(100400);
    EXPECT_DOUBLE_EQ(telefono().ghieraGrp->rotation, -180);
    EXPECT_EQ(telefono().ghiera->alpha, 1);
    dial(9);
    dial(1);
    dial(2);
    EXPECT_EQ(state(100404), 5);
    EXPECT_EQ(state(100402), 2);
    EXPECT_EQ(record(100400), (nlohmann::json{{"isSolved", 1}}));
}

TEST_F(TelefonoTest, TheFramePassesTheLifetimeCheckAlsoLeftWhileTheWheelRunsBack) {
    startPuzzles({{100402, 1}});
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("100400", 1000), "") << busySounds();
    enterFrame(100400);
    // A turn of 320 dials 0, whose return takes 2000 ms. The frame is left at once, in the middle
    // of it, and the 3000 ms after that outlast the return before the second check.
    turn(0, {320});
    engine::scenes().gotoScene("100000");
    step(3000);
    EXPECT_EQ(check.visit("100400", 2000), "") << busySounds();
}

}  // namespace
