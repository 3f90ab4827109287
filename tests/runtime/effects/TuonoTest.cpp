// Thunder strikes on the hand-driven clock with a seeded generator: the
// strike delays, the flash tween tagged "lampo", the sound and its volume
// range, the settings a frame changes, and clean().
#include <cmath>

#include "EffectsFixture.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/effects/Tuono.h"

namespace effectstest {
namespace {

// One call of the strike callback: the clock time at which it arrived and the flash length it was
// given. The times check the waits between strikes, the length is compared with lampoSpeed.
struct Strike {
    engine::Ms at;
    std::optional<engine::Ms> duration;
};

// Drives the shared vh::tuono() object. start() hooks its callback to strikes, which is not
// emptied by a later start or clean, so a test that needs an exact count must allow for earlier
// strikes.
class TuonoTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // A frame whose sheet has a "lampo" picture, and one without.
        writeSheet("50000", {{"lampo", 400, 300, 100, 50}, {"OB_05_porta", 20, 20, 600, 400}});
        writeSheet("60100", {{"OB_06_quadro", 20, 20, 10, 10}});
        makeGameDb({});
        startGame({"50000", "60100"});
        descriptor = vh::requireSheet("TP.50000");
        ASSERT_NE(descriptor, nullptr);
        atlas = vh::buildAtlas(*descriptor);
    }
    // clean() comes before the base teardown because the callback given in start() captures this
    // fixture. The thunder object is shared between tests, and a strike left pending would
    // otherwise write into a strikes vector that is gone.
    void TearDown() override {
        vh::tuono().clean();
        EffectsTest::TearDown();
    }
    // tuono.start over the view's layer with the 50000 sheet.
    void start(std::vector<std::string> sounds = {}, std::optional<std::string> picture = std::nullopt) {
        vh::SheetInfo info(descriptor);
        vh::tuono().start(view().layer, info, atlas, [this](std::optional<engine::Ms> d) {
            strikes.push_back({loop->now(), d});
        }, std::move(sounds), std::move(picture));
    }
    // Milliseconds until the next strike. Without a timer it gives -1, which fails the lower-bound
    // checks instead of passing as a short wait.
    engine::Ms pending() { return engine::timers().remaining(vh::tuono().timerLampo).value_or(-1); }
    // A forced strike whose sound is then stopped, so channels stay free.
    double strikeVolume() {
        vh::tuono().accendiLampo();
        auto ch = channelsPlaying("tuono");
        EXPECT_EQ(ch.size(), 1u);
        double v = ch.empty() ? -1 : engine::audio().getVolume(ch[0]);
        // Stopping the sound also keeps the reading right: with older thunder still playing, ch[0]
        // could be the channel of an earlier strike.
        engine::audio().stopAll();
        // No time passes in this frame, so a pending() read afterwards still sees the whole newly
        // drawn wait.
        loop->step(0);
        return v;
    }

    const vh::SheetDescriptor* descriptor = nullptr;
    std::shared_ptr<engine::ImageSheet> atlas;
    std::vector<Strike> strikes;
};

TEST_F(TuonoTest, FirstStrikeThenEachNextWithinTheirDelays) {
    go("50000");
    const engine::Ms t0 = loop->now();
    start();
    const engine::Ms first = pending();
    EXPECT_GE(first, 5000);
    EXPECT_LE(first, 10000);
    EXPECT_EQ(first, std::floor(first));   // whole milliseconds
    // Nothing until then, then exactly one strike.
    stepTo(t0 + first - 20);
    // The window is narrow around the drawn time: for a draw of 7000 ms nothing may have struck at
    // 6980, and one strike must be there at 7010.
    EXPECT_TRUE(strikes.empty());
    stepTo(t0 + first + 10);
    ASSERT_EQ(strikes.size(), 1u);
    const auto& s = strikes[0];
    ASSERT_TRUE(s.duration);
    EXPECT_GE(*s.duration, 400);
    EXPECT_LE(*s.duration, 800);
    EXPECT_EQ(vh::tuono().lampoSpeed, *s.duration);
    // The thunder plays at a whole percent from 50 to 100 of the effects volume.
    auto ch = channelsPlaying("rnd_tuono_interno_");
    ASSERT_EQ(ch.size(), 1u);
    const double v = engine::audio().getVolume(ch[0]);
    EXPECT_GE(v, 0.5 - 1e-9);
    EXPECT_LE(v, 1 + 1e-9);
    // A volume of 0.73 gives 73 and passes, while 0.735 gives 73.5 and is half a unit away from
    // its rounding.
    EXPECT_NEAR(v * 100, std::round(v * 100), 1e-6);
    // The next strike.
    const engine::Ms next = pending();
    EXPECT_GE(next, 3000);
    EXPECT_LE(next, 30000);
    // Strikes keep coming, each 3 to 30 s after the one before.
    stepTo(loop->now() + 200000);
    // At the longest wait of 30 s, 200 s would bring six more strikes, seven in all. Eight
    // therefore rests on the seeded draws and not on the bounds alone, so a new seed or draw order
    // can move it.
    ASSERT_GE(strikes.size(), 8u);
    for (size_t i = 1; i < strikes.size(); ++i) {
        // The 10 ms either way allow for a strike being noted at the frame that runs its timer,
        // not at the exact due time.
        EXPECT_GE(strikes[i].at - strikes[i - 1].at, 3000 - 10);
        EXPECT_LE(strikes[i].at - strikes[i - 1].at, 30000 + 10);
    }
}

TEST_F(TuonoTest, FlashJumpsToPointEightAndBouncesOutTaggedLampo) {
    go("50000");
    start();
    auto lampo = vh::tuono().lampo;
    ASSERT_TRUE(lampo);
    EXPECT_EQ(lampo->alpha, 0);
    // The flash hangs in a group of its own at the middle of the 1280 x 800 canvas. A frame
    // covering 100 to 500 by 50 to 350 has its centre at (300, 200), which is 340 left of and 200
    // above that group.
    EXPECT_EQ(lampo->parent()->x, 640);
    EXPECT_EQ(lampo->parent()->y, 400);
    EXPECT_EQ(lampo->parent()->parent(), view().layer.get());
    // The sheet frame covers its place on the canvas (400 x 300 at 100, 50).
    auto b = lampo->contentBounds();
    EXPECT_NEAR(b.xMin, 100, 1e-6);
    EXPECT_NEAR(b.yMin, 50, 1e-6);
    EXPECT_NEAR(b.xMax, 500, 1e-6);
    EXPECT_NEAR(b.yMax, 350, 1e-6);
    vh::tuono().accendiLampo();
    // Read after the strike, because each strike draws a new flash length.
    const engine::Ms d = vh::tuono().lampoSpeed;
    // With no time elapsed the alpha is already 0.8, so the flash starts at its peak instead of
    // rising to it.
    loop->step(0);
    EXPECT_NEAR(lampo->alpha, 0.8, 1e-6);
    stepTo(loop->now() + d + 20);
    EXPECT_EQ(lampo->alpha, 0);
    // The flash is a "lampo" tween: cancelling the tag stops it.
    vh::tuono().accendiLampo();
    // 30 ms is far inside the shortest flash of 400 ms, so the tween is still running and the
    // cancel below must count exactly one.
    loop->step(30, 10);
    EXPECT_EQ(engine::tweens().cancelTag("lampo"), 1);
}

TEST_F(TuonoTest, CleanStopsEverythingWhereItIs) {
    go("50000");
    start();
    auto lampo = vh::tuono().lampo;
    // A flash of the frame's own under the same tag.
    auto own = engine::Rect::create(0, 0, 10, 10);
    view().layer->insert(own);
    engine::TweenOptions o;
    o.time = 1000;
    o.tag = "lampo";
    // This tween belongs to the test and not to the thunder. clean() cancels by tag, so it has to
    // freeze this one too.
    engine::tweens().to(own, {{"alpha", 0}}, o);
    vh::tuono().accendiLampo();
    // After 100 ms both tweens are part way, the flash lasting at least 400 ms and the other 1000.
    // A frozen alpha can then be told from a finished one.
    stepTo(loop->now() + 100);
    const double flashAlpha = lampo->alpha, ownAlpha = own->alpha;
    const size_t before = strikes.size();
    vh::tuono().clean();
    engine::audio().stopAll();   // the thunder already playing may play out
    EXPECT_TRUE(console("t.lampo CLEANED"));
    // The local pointer keeps the picture readable after the thunder has dropped its own, which
    // the next check shows to be empty.
    EXPECT_TRUE(lampo->removed());
    EXPECT_FALSE(vh::tuono().lampo);
    EXPECT_FALSE(vh::tuono().running());
    // A minute is twice the longest wait, so a timer that survived clean() would have struck by
    // now.
    stepTo(loop->now() + 60000);
    EXPECT_EQ(strikes.size(), before);
    EXPECT_EQ(lampo->alpha, flashAlpha);
    EXPECT_EQ(own->alpha, ownAlpha);
    EXPECT_TRUE(channelsPlaying("tuono").empty());
    // A second clean with nothing running is harmless.
    vh::tuono().clean();
}

TEST_F(TuonoTest, VolumeRangeAndBlendModeLastOneVisit) {
    go("50000");
    // Settings a frame makes before start(). An empty field means the visit leaves that setting
    // alone and must get the default.
    struct Visit {
        std::optional<std::pair<int, int>> range;
        std::optional<engine::BlendMode> blend;
        double lo, hi;
        engine::BlendMode expectedBlend;
    };
    // The order matters: the second visit sets nothing, so it passes only if clean() at the end of
    // the first put range and blend mode back.
    const Visit visits[] = {
        {std::make_pair(30, 80), engine::BlendMode::Add, 0.3, 0.8, engine::BlendMode::Add},
        {std::nullopt, std::nullopt, 0.5, 1.0, engine::BlendMode::Normal},
    };
    for (const auto& v : visits) {
        if (v.range) {
            vh::tuono().minAudio = v.range->first;
            vh::tuono().maxAudio = v.range->second;
        }
        if (v.blend) vh::tuono().blendMode = v.blend;
        start();
        ASSERT_TRUE(vh::tuono().lampo);
        EXPECT_EQ(vh::tuono().lampo->blendMode, v.expectedBlend);
        // Both start outside the possible volumes, so the first strike replaces them. A missing
        // sound reads -1 and fails the lower bound.
        double lo = 2, hi = -1;
        for (int i = 0; i < 40; ++i) {
            double vol = strikeVolume();
            lo = std::min(lo, vol);
            hi = std::max(hi, vol);
        }
        EXPECT_GE(lo, v.lo - 1e-9);
        EXPECT_LE(hi, v.hi + 1e-9);
        EXPECT_LT(hi - lo, v.hi - v.lo + 1e-9);
        EXPECT_GT(hi - lo, (v.hi - v.lo) / 2);   // the draws spread over the range
        vh::tuono().clean();
    }
}

TEST_F(TuonoTest, MaxDelaySetAfterStartBoundsTheLaterWaits) {
    go("50000");
    start();
    // This has to follow start(), which sets maxDelay to 30000 itself. The wait already drawn
    // keeps its 5 to 10 s.
    vh::tuono().maxDelay = 20000;
    EXPECT_GE(pending(), 5000);
    EXPECT_LE(pending(), 10000);
    engine::Ms longest = 0;
    for (int i = 0; i < 40; ++i) {
        strikeVolume();
        EXPECT_GE(pending(), 3000);
        longest = std::max(longest, pending());
    }
    EXPECT_LE(longest, 20000);
    // A longest wait above 12 s shows that the later draws do not use the 10 s limit of the first
    // one.
    EXPECT_GT(longest, 12000);
    // The next start sets it back.
    vh::tuono().clean();
    start();
    EXPECT_EQ(vh::tuono().maxDelay, 30000);
}

TEST_F(TuonoTest, ForcedStrikeReplacesThePendingOne) {
    go("50000");
    start();
    const auto firstTimer = vh::tuono().timerLampo;
    // The count takes in all the engine's timers, and no frame runs before the second reading. One
    // removed and one added leaves it equal; a forgotten timer would make it one higher.
    const size_t timers = engine::timers().count();
    vh::tuono().accendiLampo();
    EXPECT_FALSE(engine::timers().exists(firstTimer));
    EXPECT_TRUE(engine::timers().exists(vh::tuono().timerLampo));
    EXPECT_EQ(engine::timers().count(), timers);
}

TEST_F(TuonoTest, OneNameListPlaysThatSoundEveryStrike) {
    go("50000");
    start({"tuono_solo"});
    for (int i = 0; i < 10; ++i) {
        vh::tuono().accendiLampo();
        EXPECT_EQ(channelsPlaying("tuono_solo").size(), 1u);
        EXPECT_TRUE(channelsPlaying("rnd_tuono_interno").empty());
        engine::audio().stopAll();
        loop->step(0);
    }
}

TEST_F(TuonoTest, NoFreeChannelStillFlashesAndCallsBack) {
    go("50000");
    start();
    // With all the channels reserved, the search for a free one finds none, although nothing is
    // playing.
    engine::audio().reserveChannels(engine::Audio::kChannels);
    vh::tuono().accendiLampo();
    EXPECT_TRUE(console("ERROR NO FREE CHANNELS"));
    EXPECT_TRUE(channelsPlaying("tuono").empty());
    // The clock has not moved since start(), so this can only be the forced strike.
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0].duration, vh::tuono().lampoSpeed);
    ASSERT_TRUE(vh::tuono().lampo);
    loop->step(0);
    EXPECT_NEAR(vh::tuono().lampo->alpha, 0.8, 1e-6);
    EXPECT_GT(pending(), 0);
    engine::audio().reserveChannels(0);
}

TEST_F(TuonoTest, WithoutALampoFrameTheCustomPictureOrNone) {
    go("60100");
    const auto* d = vh::requireSheet("TP.60100");
    ASSERT_NE(d, nullptr);
    auto sheet = vh::buildAtlas(*d);
    int calls = 0;
    // Takes the place of the fixture's callback. It refers to the local counter, so the test must
    // call clean() before it returns.
    auto flash = [&](std::optional<engine::Ms>) { ++calls; };
    // No picture at all: the strike is its sound and the callback.
    vh::tuono().start(view().layer, vh::SheetInfo(d), sheet, flash);
    EXPECT_TRUE(console(std::string(36, '@') + "NO GRAFICA LAMPO"));
    EXPECT_FALSE(vh::tuono().lampo);
    vh::tuono().accendiLampo();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(channelsPlaying("rnd_tuono_interno_").size(), 1u);
    vh::tuono().clean();
    // A custom picture, drawn over the whole canvas.
    vh::tuono().start(view().layer, vh::SheetInfo(d), sheet, flash, {}, "Grafica/lampo_custom.png");
    ASSERT_TRUE(vh::tuono().lampo);
    EXPECT_EQ(vh::tuono().lampo->width(), 1280);
    EXPECT_EQ(vh::tuono().lampo->height(), 800);
    EXPECT_EQ(vh::tuono().customGraph, "Grafica/lampo_custom.png");
    vh::tuono().clean();
    // The custom picture is forgotten with the visit, so the next frame does not inherit it.
    EXPECT_FALSE(vh::tuono().customGraph);
}

TEST_F(TuonoTest, ReleasedDescriptorRaisesTheReleasedSheetError) {
    go("50000");
    vh::SheetInfo info(descriptor);
    info.release();
    try {
        vh::tuono().start(view().layer, info, atlas, [](std::optional<engine::Ms>) {});
        // FAIL() records the failure and returns without throwing an engine::Error, so the catch
        // below cannot swallow it.
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_TRUE(vh::isReleasedSheetError(e.what()));
    }
}

}  // namespace
}  // namespace effectstest
