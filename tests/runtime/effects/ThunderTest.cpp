// Thunder instances on the hand-driven clock with a seeded generator: the
// animal ambience's cries and their volumes, checks without a strike, the
// flicker of pictures, stop() and two instances side by side.
#include "EffectsFixture.h"
#include "runtime/effects/Thunder.h"

#include <set>

namespace effectstest {
namespace {

namespace th = vh::thunder;

class ThunderTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        makeGameDb({});
        startGame({"40000"});
    }
    // The animal ambience of frame 40000.
    static th::Params animals() {
        th::Params p;
        p.thunderChance = 0.3;
        p.thunderLoopDelay = 4;
        p.suoni = {"rnd_02_animal1", "rnd_02_animal2", "rnd_02_animal3"};
        return p;
    }
    // Runs the clock for `ms` in 10 ms frames and records each strike (its
    // time and the volume of its cry), stopping each cry at once.
    struct Cry {
        engine::Ms at;
        double volume;
        std::string sound;
    };
    std::vector<Cry> run(const std::shared_ptr<th::Instance>& inst, engine::Ms ms) {
        std::vector<Cry> cries;
        const engine::Ms end = loop->now() + ms;
        while (loop->now() < end) {
            loop->step(10, 10);
            auto playing = channelsPlaying("rnd_");
            for (int ch : playing) {
                cries.push_back({loop->now(), engine::audio().getVolume(ch), engine::audio().soundOn(ch)->path()});
                engine::audio().stop(ch);
            }
            (void)inst;
        }
        return cries;
    }
};

TEST_F(ThunderTest, AnimalAmbiencePlaysCriesOnlyWithinTheirRanges) {
    vh::settings.volumeSfx = 0.5;
    auto inst = th::init(animals());
    EXPECT_EQ(inst->suoniArray.size(), 3u);
    EXPECT_TRUE(inst->thunderArray.empty());
    EXPECT_EQ(inst->thunderGroup->parent(), nullptr);   // nothing is drawn
    th::start(inst);
    auto cries = run(inst, 300000);
    ASSERT_GT(cries.size(), 20u);
    std::set<std::string> sounds;
    for (size_t i = 0; i < cries.size(); ++i) {
        EXPECT_GE(cries[i].volume, 0.2 * 0.5 - 1e-9);
        EXPECT_LT(cries[i].volume, 1.0 * 0.5);
        sounds.insert(cries[i].sound);
        // Two cries are at least a loop delay plus the first one's flicker apart.
        if (i > 0) {
            EXPECT_GE(cries[i].at - cries[i - 1].at, 4000 + 200 - 20);
        }
    }
    EXPECT_EQ(sounds.size(), 3u);
    th::stop(inst);
}

TEST_F(ThunderTest, CheckWithoutAStrikeWaitsTwoLoopDelays) {
    auto p = animals();
    p.thunderChance = 1;   // a draw in [0, 1) is never at least 1
    auto inst = th::init(p);
    th::start(inst);
    EXPECT_EQ(engine::timers().remaining(inst->lightTimer), 4000);
    stepTo(loop->now() + 4000 + 5);
    EXPECT_FALSE(engine::timers().exists(inst->lightTimer));
    EXPECT_EQ(engine::timers().remaining(inst->startTimer).value_or(0), 4000 - 5);
    EXPECT_TRUE(run(inst, 60000).empty());
    EXPECT_EQ(inst->thunderGroup->alpha, 0);
    th::stop(inst);
}

TEST_F(ThunderTest, ChanceZeroStrikesAtEveryCheck) {
    auto p = animals();
    p.thunderChance = 0;   // every draw is at least 0
    auto inst = th::init(p);
    th::start(inst);
    auto cries = run(inst, 60000);
    // A check every loop delay plus a flicker of 0.2 to 0.8 s.
    EXPECT_GE(cries.size(), 60000 / (4000 + 800 + 50));
    EXPECT_LE(cries.size(), 60000 / (4000 + 200) + 1);
    th::stop(inst);
}

TEST_F(ThunderTest, NoFreeChannelPlaysNothingAndLeavesTheVolumes) {
    auto& audio = engine::audio();
    for (int ch = 1; ch <= engine::Audio::kChannels; ++ch) audio.setVolume(ch, 0.42);
    const int gameReserved = audio.reservedChannels();   // the soundtrack's channels
    audio.reserveChannels(engine::Audio::kChannels);
    auto p = animals();
    p.thunderChance = 0;
    auto inst = th::init(p);
    th::start(inst);
    // The strikes go on without a cry, and no channel's volume changed.
    EXPECT_TRUE(run(inst, 20000).empty());
    for (int ch = 1; ch <= engine::Audio::kChannels; ++ch) EXPECT_DOUBLE_EQ(audio.getVolume(ch), 0.42) << ch;
    EXPECT_TRUE(engine::timers().exists(inst->startTimer) || engine::timers().exists(inst->lightTimer));
    // Channels free again: the next strike is heard.
    audio.reserveChannels(gameReserved);
    EXPECT_FALSE(run(inst, 20000).empty());
    th::stop(inst);
}

TEST_F(ThunderTest, StopEndsTheLoop) {
    auto p = animals();
    p.thunderChance = 0;
    auto inst = th::init(p);
    th::start(inst);
    run(inst, 10000);
    th::stop(inst);
    EXPECT_EQ(inst->startTimer, 0u);
    EXPECT_EQ(inst->lightTimer, 0u);
    EXPECT_TRUE(run(inst, 60000).empty());
}

TEST_F(ThunderTest, PicturesFlickerBetweenRestAndFlash) {
    struct Case {
        bool inverted;
        double rest, flashLo, flashHi;
    };
    for (const Case& c : {Case{false, 0, 0.6, 1}, Case{true, 1, 0, 0.4}}) {
        SCOPED_TRACE(c.inverted);
        th::Params p;
        p.thunderChance = 0;
        p.thunderInverted = c.inverted;
        p.grafiche = {"Grafica/fulmine1.png", "Grafica/fulmine2.png", "Grafica/fulmine3.png"};
        p.w = 1280;
        p.h = 800;
        auto inst = th::init(p);
        ASSERT_EQ(inst->thunderArray.size(), 3u);
        EXPECT_EQ(inst->thunderGroup->alpha, c.inverted ? 1 : 0);
        view().layer->insert(inst->thunderGroup);
        EXPECT_EQ(inst->thunderArray[0]->contentBounds().xMin, 0);   // top-left at (0, 0)
        th::start(inst);
        // Pictures 1 to k are shown.
        int shown = 0;
        for (auto& img : inst->thunderArray) shown += img->alpha == 1;
        EXPECT_GE(shown, 1);
        for (int i = 0; i < shown; ++i) EXPECT_EQ(inst->thunderArray[static_cast<size_t>(i)]->alpha, 1);
        bool flashed = false;
        for (int i = 0; i < 200 && inst->duration > 0; ++i) {
            double a = inst->thunderGroup->alpha;
            if (a != c.rest) {
                flashed = true;
                EXPECT_GE(a, c.flashLo);
                EXPECT_LT(a, c.flashHi);
            }
            loop->step(5, 5);
        }
        EXPECT_TRUE(flashed);
        stepTo(loop->now() + 60);
        EXPECT_EQ(inst->thunderGroup->alpha, c.rest);   // at rest after the strike
        th::stop(inst);
        engine::audio().stopAll();
    }
}

TEST_F(ThunderTest, TwoInstancesRunIndependently) {
    auto fastP = animals(), slowP = animals();
    fastP.thunderChance = slowP.thunderChance = 0;
    fastP.suoni = {"rnd_01_tuono1"};
    fastP.thunderLoopDelay = 2;
    slowP.suoni = {"rnd_02_animal1"};
    slowP.thunderLoopDelay = 6;
    auto fast = th::init(fastP), slow = th::init(slowP);
    th::start(fast);
    th::start(slow);
    auto cries = run(fast, 30000);
    int nFast = 0, nSlow = 0;
    for (auto& c : cries) (c.sound.find("tuono1") != std::string::npos ? nFast : nSlow)++;
    EXPECT_GT(nFast, nSlow + 3);
    EXPECT_GE(nSlow, 3);
    th::stop(fast);
    cries = run(slow, 30000);
    for (auto& c : cries) EXPECT_NE(c.sound.find("animal1"), std::string::npos);
    EXPECT_GE(cries.size(), 3u);
    th::stop(slow);
}

TEST_F(ThunderTest, InstanceLetGoRunsNothing) {
    auto p = animals();
    p.thunderChance = 0;
    auto inst = th::init(p);
    th::start(inst);
    EXPECT_EQ(channelsPlaying("rnd_").size(), 1u);   // the check at start struck
    inst.reset();
    engine::audio().stopAll();
    // Its timers find no instance: no further cry.
    EXPECT_TRUE(run(nullptr, 30000).empty());
}

}  // namespace
}  // namespace effectstest
