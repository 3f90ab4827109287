// Every exploration frame of the shipped game (every frame of the shipped
// database but the puzzles, whose contract makes its own lifetime check, and
// the finale's cinematics) can be entered, left after 0, 100, 500, 1000, 4000
// and 7000 ms and entered again, and leaves nothing of its own alive: no
// timer, tween, listener, busy effect channel, emitter, particle type or
// atlas. The list comes from the shipped database, so a new frame is checked
// by itself.
//
// The states make the frames of rooms 12 to 20 run their busiest way: the
// door open, the flicker and the ladder on, the face sequence, the water,
// the ghosts to come, the curtain free, the fire burning and the key cooling.
//
// The sound director's interior rain loop is started once for the run by the
// first view that sets its level, and never stopped: it is started before
// the counts are taken. A thunder that struck just before the frame was left
// rolls out its 3.5 s under the next screen, so the counts are taken 4 s
// after leaving. The room music is the run's too: its gate is held shut so
// that no track starts during the visits.
#include "runtime/sound/SoundDirector.h"
#include "support/LifetimeCheck.h"
#include "support/ShippedFrames.h"
#include "RoomsFixture.h"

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

class EveryFrame : public ShippedRooms, public ::testing::WithParamInterface<int64_t> {};

TEST_P(EveryFrame, EnteredLeftAndEnteredAgainLeavesNothingBehind) {
    const std::vector<std::pair<int64_t, int>> busiest = {
        {120013, 1}, {130017, 0}, {130019, 0}, {130112, 1}, {130113, 1}, {130114, 1}, {140209, 0},
        {140203, 0}, {140322, 0}, {140312, 0}, {150013, 0}, {150032, 0}, {150111, -1}, {180111, 0},
        {180112, 2}, {190015, 0}, {200011, 1}, {200211, 0}, {200215, 0}};
    for (auto [id, st] : busiest) setState(id, st);
    vhtest::LifetimeCheck check(*loop);
    vh::sr().checkPioggia();
    vh::sr().musicIsPlaying = true;
    const std::string frame = std::to_string(GetParam());
    constexpr engine::Ms kSettle = 4000;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 4000.0, 7000.0}) {
        EXPECT_EQ(check.visit(frame, stay, kSettle), "") << frame << " left after " << stay << " ms;" << busyChannels();
        EXPECT_EQ(check.visit(frame, 50, kSettle), "") << frame << " entered again after " << stay << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryFrame, ::testing::ValuesIn(vhtest::explorationFrames()),
                         [](const ::testing::TestParamInfo<int64_t>& i) { return std::to_string(i.param); });

// The list the suite runs over is the whole house: it is not empty, and the
// frames it leaves out are the puzzles and the finale only.
TEST(EveryFrameList, CoversEveryFrameButThePuzzlesAndTheFinale) {
    const auto all = vhtest::shippedFrames();
    const auto walked = vhtest::explorationFrames();
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(walked.size() + vhtest::puzzleFrames().size() + vhtest::finaleFrames().size(), all.size());
    for (int64_t f : vhtest::puzzleFrames()) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << f;
    for (int64_t f : vhtest::finaleFrames()) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << f;
}

}  // namespace
}  // namespace roomstest
