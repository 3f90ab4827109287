// Frame 210300, the grave gear lock: the drag, the snap, the tile slot under
// the drag area, the opening sequence and the drawer.
#include <cmath>

#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "minigame/210300_tomba/Tomba.h"

namespace puzzletest {
namespace {

using vh::minigame::Tomba;
// The puzzle of the frame shown, made by its host.
vh::minigame::Tomba& tomba() { return vh::shownPuzzle<vh::minigame::Tomba>(); }

constexpr double kY = 300;   // drags run along this line, over the mechanism

class GraveLock : public PuzzleTest {
public:
    void enter(const States& states = {{210311, -1}, {210313, -1}}, const Records& records = {}) {
        startPuzzles(states, records);
        enterFrame("210300");
        ASSERT_EQ(sceneName(), "210300");
    }
    // A drag of `left` px to the left, in moves of 10 px, then the snap.
    void turn(double left, const char* end = "ended") {
        const double x0 = 1100;
        const int n = static_cast<int>(std::round(std::abs(left) / 10));
        drag(x0, kY, x0 - left, kY, std::max(n, 1), end);
        step(350);
    }
};

TEST(GraveLockSnap, TheNearerStepWinsATieTakesTheLowerAndStep35StaysAt360) {
    const double s = Tomba::kStep;
    const std::pair<double, double> cases[] = {{0, 0},          {2.5 * s, 2 * s}, {2.5 * s + 0.01, 3 * s},
                                               {5 * s - 0.1, 5 * s}, {360, 360},      {35 * s, 360},
                                               {359, 360},      {s * 0.4, 0}};
    for (auto [a, target] : cases) EXPECT_NEAR(Tomba::calcNewAngle(a), target, 1e-9) << a;
    EXPECT_EQ(Tomba::wrapped(360), 360);
    EXPECT_EQ(Tomba::wrapped(-100), 260);
    EXPECT_EQ(Tomba::wrapped(725), 5);
}

TEST_F(GraveLock, AFirstVisitStartsAtZeroAndALeftDragOf100TurnsTheRingBy10) {
    enter();
    EXPECT_EQ(tomba().ringAngle(), 0);
    EXPECT_EQ(tomba().wheelAngle(), 0);
    EXPECT_EQ(tomba().upperAngle(), 0);
    EXPECT_EQ(tomba().lowerAngle(), 0);
    const double x0 = 1100;
    touch("began", x0, kY);
    for (int i = 1; i <= 10; ++i) touch("moved", x0 - 10 * i, kY);
    EXPECT_NEAR(tomba().ringAngle(), 10, 1e-9);
    EXPECT_NEAR(tomba().wheelAngle(), 100, 1e-9);
    EXPECT_NEAR(tomba().upperAngle(), -100, 1e-9);
    EXPECT_NEAR(tomba().lowerAngle(), -90, 1e-9);   // one step behind the upper gear
    touch("ended", x0 - 100, kY);
    step(350);
    const double c = (Tomba::kStep - 10) * 10;
    EXPECT_NEAR(tomba().ringAngle(), Tomba::kStep, 1e-9);
    EXPECT_NEAR(tomba().wheelAngle(), 100 + c, 1e-6);
    EXPECT_NEAR(tomba().upperAngle(), 260 - c, 1e-6);
    EXPECT_NEAR(tomba().lowerAngle(), 270 - c, 1e-6);
    EXPECT_TRUE(tomba().listening);
    auto r = record(210300);
    EXPECT_EQ(r, nullptr) << "a snap saves nothing by itself";
    enterFrame("10500");
    r = record(210300);
    ASSERT_TRUE(r.is_object());
    EXPECT_NEAR(r["ruotaGrandeAngle"].get<double>(), Tomba::kStep, 1e-9);
    EXPECT_EQ(r["isSolved"], 0);
    EXPECT_EQ(r["actualSolution"], 0);
    enterFrame("210300");
    EXPECT_NEAR(tomba().ringAngle(), Tomba::kStep, 1e-9);
    EXPECT_NEAR(tomba().wheelAngle(), 100 + c, 1e-6);
}

TEST_F(GraveLock, TheSlotOpensAtStepFiveAndClosesElsewhere) {
    enter();
    turn(514);
    EXPECT_NEAR(tomba().ringAngle(), 5 * Tomba::kStep, 1e-9);
    EXPECT_EQ(state(210312), 1);
    turn(100);
    EXPECT_EQ(state(210312), 0);
    turn(-100);
    EXPECT_EQ(state(210312), 1);
}

// The area holds the touch from its start: a drag whose first move already
// leaves the area turns the mechanism and snaps at its release, and the next
// drag (another finger) turns it again.
TEST_F(GraveLock, ADragWhoseFirstMoveLeavesTheAreaStillTurnsAndSnaps) {
    enter();
    touch("began", 1100, 620);   // near the area's lower edge
    touch("moved", 1000, 700);   // below it at once
    EXPECT_NEAR(tomba().ringAngle(), 10, 1e-9);
    touch("ended", 1000, 700);
    step(350);
    EXPECT_NEAR(tomba().ringAngle(), Tomba::kStep, 1e-9);
    EXPECT_TRUE(tomba().listening);
    const double x0 = 1100;
    touch("began", x0, kY, 1);
    for (int i = 1; i <= 10; ++i) touch("moved", x0 - 10 * i, kY, 1);
    touch("ended", x0 - 100, kY, 1);
    step(350);
    EXPECT_NEAR(tomba().ringAngle(), 2 * Tomba::kStep, 1e-9);
}

TEST_F(GraveLock, ACancelledDragIsSnappedAsAReleaseWould) {
    enter();
    turn(514, "cancelled");
    EXPECT_NEAR(tomba().ringAngle(), 5 * Tomba::kStep, 1e-9);
    EXPECT_EQ(state(210312), 1);
    EXPECT_TRUE(tomba().listening);
}

TEST_F(GraveLock, TheGearSoundPauses100MsAfterTheLastMove) {
    enter();
    const int ch = channelOf("trg_ingranaggio_loop");
    ASSERT_NE(ch, 0) << busySounds();
    EXPECT_TRUE(engine::audio().isChannelPaused(ch));
    touch("began", 1100, kY);
    touch("moved", 1080, kY);
    EXPECT_TRUE(engine::audio().isChannelPlaying(ch));
    step(120);
    EXPECT_TRUE(engine::audio().isChannelPaused(ch));
    touch("ended", 1080, kY);
    step(400);
    EXPECT_TRUE(engine::audio().isChannelPaused(ch));
}

void onePieceThenTheOther(GraveLock& t, int64_t first) {
    t.enter({{first, -1}});
    EXPECT_FALSE(tomba().listening);
    t.turn(100);
    EXPECT_EQ(tomba().ringAngle(), 0);
    if (first == 210311) t.useItem("ruota", kWheel);
    else t.useItem("frammento", kFragment);
    EXPECT_TRUE(tomba().listening);
    t.turn(100);
    EXPECT_NEAR(tomba().ringAngle(), Tomba::kStep, 1e-9);
}

TEST_F(GraveLock, TheFragmentAloneLeavesTheMechanismStillAndTheWheelStartsItAtOnce) { onePieceThenTheOther(*this, 210311); }
TEST_F(GraveLock, TheWheelAloneLeavesTheMechanismStillAndTheFragmentStartsItAtOnce) { onePieceThenTheOther(*this, 210313); }

TEST_F(GraveLock, TheTileSlotUnderTheDragAreaTakesTheTileAndTheDrawerComesOut) {
    enter();
    turn(514);
    ASSERT_EQ(state(210312), 1);
    // A tap on the slot passes through the drag area and turns nothing.
    const double ring = tomba().ringAngle();
    useItem("tassello", kTileSlot);
    EXPECT_EQ(tomba().ringAngle(), ring);
    EXPECT_EQ(state(210312), 2);
    EXPECT_EQ(tomba().isSolved, 1);
    EXPECT_TRUE(achieved("tomba"));
    EXPECT_EQ(state(210314), 0);   // with the record, in the solve's one step
    EXPECT_EQ(record(210300)["isSolved"], 1);
    EXPECT_FALSE(tomba().listening);
    step(2700);
    EXPECT_NEAR(tomba().ruota->rotation, 180, 1e-9);
    EXPECT_NEAR(tomba().ruota->xScale, 1.4, 1e-9);
    EXPECT_EQ(tomba().cassettinoChiave->x, -455);
    // The key taken: the drawer is empty.
    tap(kKey);
    step(100);
    EXPECT_EQ(state(210314), 1);
    EXPECT_FALSE(tomba().cassettinoChiave->isVisible);
    EXPECT_TRUE(tomba().cassettino->isVisible);
    // A revisit: the solved mechanism, no handler, nothing written.
    const auto saved = rawRecord(210300);
    enterFrame("10500");
    enterFrame("210300");
    EXPECT_NEAR(tomba().ruota->rotation, 180, 1e-9);
    EXPECT_NEAR(tomba().ruota->xScale, 1.4, 1e-9);
    EXPECT_FALSE(tomba().listening);
    EXPECT_FALSE(tomba().cassettinoChiave->isVisible);
    turn(100);
    EXPECT_EQ(state(210314), 1);
}

TEST_F(GraveLock, LeavingDuringTheOpeningLeavesTheKeyObtainableAndWritesTheDrawerOnce) {
    enter({{210311, -1}, {210313, -1}, {210312, 1}});
    useItem("tassello", kTileSlot);
    ASSERT_EQ(tomba().isSolved, 1);
    step(500);
    engine::scenes().gotoScene("10500");
    step(3000);
    ASSERT_EQ(sceneName(), "10500");
    EXPECT_EQ(state(210314), 0);
    set(210314, 1);   // the key taken meanwhile (as on a later visit)
    step(3000);
    EXPECT_EQ(state(210314), 1) << "nothing of the sequence writes after the frame is gone";
    set(210314, 0);
    enterFrame("210300");
    EXPECT_EQ(tomba().cassettinoChiave->x, -455);
    EXPECT_TRUE(tomba().cassettinoChiave->isVisible);
    tap(kKey);
    step(100);
    EXPECT_EQ(state(210314), 1);
}

}  // namespace
}  // namespace puzzletest
