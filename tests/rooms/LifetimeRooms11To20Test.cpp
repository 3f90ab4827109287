// Every exploration frame of rooms 11 to 20, entered, left after 0, 100,
// 500, 1000 and 4000 ms and entered again, leaves nothing of its own alive:
// no timer, tween, listener, busy effect channel, emitter, particle type or
// atlas. The states make every frame run its busiest way: the door open,
// the flicker and the ladder on, the face sequence, the water, the ghosts
// to come, the curtain free, the fire burning and the key cooling.
//
// The sound director's rain loop is the run's: it is started before the
// counts are taken. A thunder that struck just before the frame was left
// rolls out its 3.5 s under the next screen, so the counts are taken 4 s
// after leaving.
#include "support/LifetimeCheck.h"
#include "RoomsFixture.h"

namespace rooms1120 {
namespace {

class EveryFrame : public RoomsTest, public ::testing::WithParamInterface<int64_t> {};

TEST_P(EveryFrame, EnteredLeftAndEnteredAgainLeavesNothingBehind) {
    const States busiest = {{120013, 1}, {130017, 0}, {130019, 0}, {130112, 1}, {130113, 1}, {130114, 1},
                            {140209, 0}, {140203, 0}, {140322, 0}, {140312, 0}, {150013, 0}, {150032, 0},
                            {150111, -1}, {180111, 0}, {180112, 2}, {190015, 0}, {200011, 1}, {200211, 0},
                            {200215, 0}};
    startRooms(busiest);
    vh::sr().checkPioggia(0.1);
    vhtest::LifetimeCheck check(*loop);
    const std::string frame = std::to_string(GetParam());
    constexpr engine::Ms kSettle = 4000;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 4000.0}) {
        EXPECT_EQ(check.visit(frame, stay, kSettle), "") << frame << " left after " << stay << " ms";
        EXPECT_EQ(check.visit(frame, 50, kSettle), "") << frame << " entered again after " << stay << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms11To20, EveryFrame, ::testing::ValuesIn(explorationFrames()));

}  // namespace
}  // namespace rooms1120

namespace rooms1120 {
namespace {

// A scripted frame, its states at the entry and what a rule reports in it.
struct ScriptCase {
    int64_t frame;
    std::vector<std::pair<int64_t, int>> atEntry;
    std::string reported;
};

class ScriptLeftMidway : public RoomsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptLeftMidway, LeavesNothingBehind) {
    const auto& c = GetParam();
    startRooms(c.atEntry);
    vh::sr().checkPioggia(0.1);
    vhtest::LifetimeCheck check(*loop);
    for (engine::Ms stay : {0.0, 100.0, 1000.0, 4000.0}) {
        SCOPED_TRACE(std::to_string(c.frame) + " left " + std::to_string(stay) + " ms after " + c.reported);
        for (const auto& [id, st] : c.atEntry) set(id, st);
        check.rest();
        const auto before = vhtest::LifetimeCheck::count();
        go(c.frame);
        report(c.reported);
        step(stay);
        vh::gotoScene(vhtest::LifetimeCheck::kRest);
        step(4000);
        ASSERT_EQ(sceneName(), vhtest::LifetimeCheck::kRest);
        EXPECT_EQ(vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms11To20, ScriptLeftMidway,
    ::testing::Values(ScriptCase{130000, {{130017, 1}, {130019, 1}}, "130017=0;130019=0"},
                      ScriptCase{130100, {{130112, 1}, {130113, 0}, {130114, 1}}, "130113=1"},
                      ScriptCase{140200, {{140209, 0}, {140203, 0}}, "140209=2;140203=1"},
                      ScriptCase{140300, {{140322, 0}, {140312, 0}}, "140312=1"},
                      ScriptCase{150000, {{150013, 0}, {150032, -1}}, "150013=2"},
                      ScriptCase{150100, {{150111, 0}}, "150111=-1"},
                      ScriptCase{180100, {{180111, 0}, {180112, 0}}, "180112=2;180111=1"},
                      ScriptCase{200200, {{200211, 0}, {200215, 0}}, "200211=1"}));

}  // namespace
}  // namespace rooms1120
