// Every exploration frame of the shipped game (every frame of the shipped
// database but the puzzles, whose contract makes its own lifetime check, and
// the finale's cinematics) can be entered, left after 0, 100, 500, 1000, 4000
// and 7000 ms and entered again, and leaves nothing of its own alive: no
// timer, tween, listener, busy effect channel, emitter, particle type or
// atlas. A scripted frame left midway through its script leaves nothing
// either. The list comes from the shipped database, so a new frame is checked
// by itself; a frame's row in the table below only makes it run its busiest
// way.
//
// The sound director's interior rain loop is started once for the run by the
// first view that sets its level, and never stopped: it is started before
// the counts are taken. A thunder that struck just before the frame was left
// rolls out its 3.5 s under the next screen, so the counts are taken 4 s
// after leaving. The room music is the run's too: its gate is held shut so
// that no track starts during the visits.
#include <algorithm>

#include "runtime/sound/SoundDirector.h"
#include "support/LifetimeCheck.h"
#include "support/ShippedFrames.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// What a frame's script needs to run its busiest way.
struct FrameScript {
    int64_t frame;
    // The states of its objects that keep it busiest at rest (the door open,
    // the flicker and the ladder on, the face sequence, the water, the ghosts
    // to come, the curtain free, the fire burning and the key cooling); the
    // house holds all of them at once, as a frame may read another's object.
    States busiest;
    // A visit left midway: the states it begins with and what a rule
    // reports in it (empty: the frame has no script to leave midway).
    States atEntry;
    std::string reported;
};

const std::vector<FrameScript>& scripts() {
    static const std::vector<FrameScript> s = {
        {120000, {{120013, 1}}, {}, ""},
        {130000, {{130017, 0}, {130019, 0}}, {{130017, 1}, {130019, 1}}, "130017=0;130019=0"},
        {130100, {{130112, 1}, {130113, 1}, {130114, 1}}, {{130112, 1}, {130113, 0}, {130114, 1}}, "130113=1"},
        {140200, {{140209, 0}, {140203, 0}}, {{140209, 0}, {140203, 0}}, "140209=2;140203=1"},
        {140300, {{140322, 0}, {140312, 0}}, {{140322, 0}, {140312, 0}}, "140312=1"},
        {150000, {{150013, 0}, {150032, 0}}, {{150013, 0}, {150032, -1}}, "150013=2"},
        {150100, {{150111, -1}}, {{150111, 0}}, "150111=-1"},
        {180100, {{180111, 0}, {180112, 2}}, {{180111, 0}, {180112, 0}}, "180112=2;180111=1"},
        {190000, {{190015, 0}}, {}, ""},
        {200000, {{200011, 1}}, {}, ""},
        {200200, {{200211, 0}, {200215, 0}}, {{200211, 0}, {200215, 0}}, "200211=1"},
    };
    return s;
}

std::vector<FrameScript> midwayScripts() {
    std::vector<FrameScript> out;
    for (const auto& s : scripts())
        if (!s.reported.empty()) out.push_back(s);
    return out;
}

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
    for (const auto& s : scripts())
        for (auto [id, st] : s.busiest) setState(id, st);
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

class ScriptLeftMidway : public ShippedRooms, public ::testing::WithParamInterface<FrameScript> {};

TEST_P(ScriptLeftMidway, LeavesNothingBehind) {
    const auto& c = GetParam();
    vh::sr().checkPioggia(0.1);
    vh::sr().musicIsPlaying = true;
    vhtest::LifetimeCheck check(*loop);
    for (engine::Ms stay : {0.0, 100.0, 1000.0, 4000.0}) {
        SCOPED_TRACE(std::to_string(c.frame) + " left " + std::to_string(stay) + " ms after " + c.reported);
        for (const auto& [id, st] : c.atEntry) setState(id, st);
        check.rest();
        const auto before = vhtest::LifetimeCheck::count();
        go(c.frame);
        report(c.reported);
        step(stay);
        vh::gotoScene(vhtest::LifetimeCheck::kRest);
        step(4000);
        ASSERT_EQ(sceneName(), vhtest::LifetimeCheck::kRest);
        EXPECT_EQ(vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count()), "") << busyChannels();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ScriptLeftMidway, ::testing::ValuesIn(midwayScripts()),
                         [](const ::testing::TestParamInfo<FrameScript>& i) { return std::to_string(i.param.frame); });

// The list the suite runs over is the whole house: it is not empty, and the
// frames it leaves out are the puzzles and the finale only. Every frame of
// the table is one of it, so that no row stands for a frame that is gone.
TEST(EveryFrameList, CoversEveryFrameButThePuzzlesAndTheFinale) {
    const auto all = vhtest::shippedFrames();
    const auto walked = vhtest::explorationFrames();
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(walked.size() + vhtest::puzzleFrames().size() + vhtest::finaleFrames().size(), all.size());
    for (int64_t f : vhtest::puzzleFrames()) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << f;
    for (int64_t f : vhtest::finaleFrames()) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << f;
    for (const auto& s : scripts()) {
        EXPECT_NE(std::find(walked.begin(), walked.end(), s.frame), walked.end()) << s.frame;
        for (const auto& [id, st] : s.busiest) EXPECT_EQ(id / 100 * 100, s.frame) << id << " is not an object of " << s.frame;
    }
}

}  // namespace
}  // namespace roomstest
