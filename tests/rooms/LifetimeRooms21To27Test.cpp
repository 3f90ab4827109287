// Every exploration frame of rooms 21 to 27 on the shipped content can be
// entered, left after 0, 100, 500, 1000 and 5000 ms and entered again, and
// leaves nothing of its own alive: no timer, tween, listener, busy effect
// channel, emitter, particle type or atlas.
//
// A thunder that struck just before the frame was left rolls out under the
// next screen, so the counts are taken 4 s after leaving. The room music's
// gate is held shut so that no track starts during the visits.
#include "runtime/sound/SoundDirector.h"
#include "support/LifetimeCheck.h"
#include "Rooms2127.h"

namespace rooms2127 {
namespace {

class EveryFrame : public ShippedRooms2127, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryFrame, EnteredLeftAndEnteredAgainLeavesNothingBehind) {
    vhtest::LifetimeCheck check(*loop);
    vh::sr().checkPioggia();
    vh::sr().musicIsPlaying = true;
    constexpr engine::Ms kSettle = 4000;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 5000.0}) {
        EXPECT_EQ(check.visit(GetParam(), stay, kSettle), "") << GetParam() << " left after " << stay << " ms";
        EXPECT_EQ(check.visit(GetParam(), 50, kSettle), "") << GetParam() << " entered again after " << stay << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms21To27, EveryFrame, ::testing::ValuesIn(explorationFrames()));

}  // namespace
}  // namespace rooms2127
