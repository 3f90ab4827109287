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
