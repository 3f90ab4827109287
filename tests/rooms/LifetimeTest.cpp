// Every exploration frame of rooms 1 to 10 can be entered, left after 0, 100,
// 500, 1000 and 7000 ms and entered again, and leaves nothing of its own
// alive: no timer, tween, listener, busy effect channel, emitter, particle
// type or atlas.
//
// The sound director's interior rain loop is started once for the run by the
// first view that sets its level, and never stopped: it is started before
// the counts are taken. A thunder that struck just before the frame was left
// rolls out its 3.5 s under the next screen, so the counts are taken 4 s
// after leaving. The room music is the run's too: its gate is held shut so
// that no track starts during the visits.
#include "runtime/sound/SoundDirector.h"
#include "support/LifetimeCheck.h"
#include "ShippedRooms.h"

namespace roomstest {
namespace {

// What plays on the effect channels now (for a failure's message).
std::string busyChannels() {
    std::string out;
    for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch)
        if (engine::audio().isChannelActive(ch))
            if (auto s = engine::audio().soundOn(ch)) out += " " + std::to_string(ch) + ":" + s->path() + "/" + std::to_string(s->lengthMs());
    return out;
}

class EveryFrame : public ShippedRooms, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryFrame, EnteredLeftAndEnteredAgainLeavesNothingBehind) {
    vhtest::LifetimeCheck check(*loop);
    vh::sr().checkPioggia();
    vh::sr().musicIsPlaying = true;
    constexpr engine::Ms kSettle = 4000;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 7000.0}) {
        EXPECT_EQ(check.visit(GetParam(), stay, kSettle), "") << GetParam() << " left after " << stay << " ms;" << busyChannels();
        EXPECT_EQ(check.visit(GetParam(), 50, kSettle), "") << GetParam() << " entered again after " << stay << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms1To10, EveryFrame, ::testing::ValuesIn(explorationFrames()));

}  // namespace
}  // namespace roomstest
