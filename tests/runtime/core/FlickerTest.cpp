// The light flicker chain on the hand-driven clock with the seeded generator.
// Every timer of the chain is appended to `timerArray`, and its delay is read
// when it is made, so the chain's timing is checked exactly.
#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"

#include "DisplaySupport.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OggTone.h"

using namespace vhtest;

namespace {

class CoreFlickerTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Sound on the game clock: a flash's sound lasts its length in game time.
        loop->setHeadless(true);
        registerLogging("intro");
        registerLogging("menu");
        engine::scenes().gotoScene("intro");
        loop->step(20, 10);
        ASSERT_EQ(vh::currentSceneName(), "intro");
        light = engine::Rect::create(0, 0, 100, 100);
        display->stage().insert(light);
        loop->random().seed(7);
    }
    void TearDown() override {
        light.reset();
        DisplayTest::TearDown();
    }

    // Timers made so far, in order: (delay in ms, when made).
    struct Made {
        engine::Ms delay, at;
    };
    void collect(const std::shared_ptr<vh::ThunderParams>& p) {
        while (seen < p->timerArray->size()) {
            auto id = (*p->timerArray)[seen++];
            made.push_back({engine::timers().remaining(id).value_or(-1), loop->now()});
        }
    }
    void run(const std::shared_ptr<vh::ThunderParams>& p, engine::Ms ms) {
        engine::Ms end = loop->now() + ms;
        collect(p);
        while (loop->now() < end) {
            loop->step(5, 5);
            collect(p);
        }
    }

    std::shared_ptr<engine::Rect> light;
    std::vector<Made> made;
    size_t seen = 0;
};

std::shared_ptr<vh::ThunderParams> defaults() {
    auto p = std::make_shared<vh::ThunderParams>();
    p->timerArray = std::make_shared<std::vector<engine::TimerId>>();
    return p;
}

TEST_F(CoreFlickerTest, DefaultsFlashMostTriesForHalfASecondToASecondAndAHalf) {
    auto p = defaults();
    vh::start_thunder(light, p);
    EXPECT_EQ(p->sceneName, "intro");   // filled in by the first try
    run(p, 1000 * 1000);
    // Split the timers into tries: every 4000 ms timer ends a try.
    int tries = 1, flashes = 0;
    double flashTime = 0;
    bool inFlash = false;
    for (const auto& m : made) {
        if (m.delay == 4000) {
            if (inFlash) {
                ++flashes;
                EXPECT_LE(flashTime, 1500) << "flash " << flashes;
                EXPECT_GE(flashTime, 400) << "flash " << flashes;
            }
            inFlash = false;
            flashTime = 0;
            ++tries;
        } else {
            EXPECT_GE(m.delay, 0);
            EXPECT_LT(m.delay, 100);
            inFlash = true;
            flashTime += m.delay;
        }
    }
    ASSERT_GT(tries, 150);
    double share = static_cast<double>(flashes) / tries;
    EXPECT_GT(share, 0.75);
    EXPECT_LT(share, 0.95);
    // Inverted: the light rests at 1 between flashes.
    EXPECT_TRUE(light->alpha == 1 || vh::thunderDuration(light.get()) > 0);
}

TEST_F(CoreFlickerTest, InvertedLevelsAndNormalLevels) {
    for (bool inverted : {true, false}) {
        auto p = defaults();
        p->thunderChance = 0;   // every try flashes
        p->thunderInverted = inverted;
        light->alpha = inverted ? 1 : 0;
        const double rest = inverted ? 1 : 0, low = inverted ? 0 : 0.4, high = inverted ? 0.6 : 1;
        vh::start_thunder(light, p);
        std::vector<double> levels;
        for (int i = 0; i < 4000; ++i) {
            levels.push_back(light->alpha);
            loop->step(1, 1);
        }
        int flashLevels = 0;
        for (double a : levels) {
            if (a == rest) continue;
            ++flashLevels;
            EXPECT_GE(a, low) << "inverted " << inverted;
            EXPECT_LT(a, high) << "inverted " << inverted;
        }
        EXPECT_GT(flashLevels, 5);
        // End the chain before the next case.
        for (auto id : *p->timerArray) engine::timers().cancel(id);
    }
}

TEST_F(CoreFlickerTest, AFlashStartingAwayFromRestFirstGoesBackToRest) {
    auto p = defaults();
    p->thunderChance = 0;
    p->thunderInverted = false;
    light->alpha = 0.5;
    vh::start_thunder(light, p);
    EXPECT_EQ(light->alpha, 0);
    EXPECT_GT(vh::thunderDuration(light.get()), 0);
}

TEST_F(CoreFlickerTest, AnotherSceneEndsTheChainAtTheNextTry) {
    auto p = defaults();
    p->thunderChance = 2;   // no try flashes: every try waits 4 s
    vh::start_thunder(light, p);
    run(p, 100);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].delay, 4000);
    engine::scenes().gotoScene("menu");
    run(p, 20000);
    EXPECT_EQ(made.size(), 1u);   // the try at 4 s found "menu" shown and ended the chain
    EXPECT_EQ(engine::timers().count(), 0u);
}

TEST_F(CoreFlickerTest, AFlashRunsToItsEndThroughASceneChange) {
    auto p = defaults();
    p->thunderChance = 0;
    vh::start_thunder(light, p);
    engine::scenes().gotoScene("menu");
    run(p, 2000);
    EXPECT_EQ(made.back().delay, 4000);   // the flash ended and asked for a next try
    EXPECT_EQ(light->alpha, 1);
    run(p, 5000);
    EXPECT_EQ(made.back().delay, 4000);
    EXPECT_EQ(engine::timers().count(), 0u);
}

TEST_F(CoreFlickerTest, AReleasedObjectEndsTheChain) {
    auto p = defaults();
    p->thunderChance = 0;
    vh::start_thunder(light, p);
    light->removeSelf();
    run(p, 10000);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(engine::timers().count(), 0u);
}

TEST_F(CoreFlickerTest, WithoutARecordTheDefaultsApply) {
    vh::start_thunder(light);
    loop->step(30000, 10);
    EXPECT_GT(engine::timers().count(), 0u);   // the chain goes on while "intro" is shown
}

TEST_F(CoreFlickerTest, AFlashPlaysItsSound) {
    fs::create_directories(res + "/Audio");
    ASSERT_TRUE(testaudio::writeTone(res + "/Audio/trg_tuono.ogg", {.toneMs = 3000}));
    vh::GameUI ui(display->stage());
    auto& audio = engine::audio();
    auto busy = [&] {
        int n = 0;
        for (int c = 3; c <= 32; ++c) n += audio.isChannelActive(c);
        return n;
    };
    auto p = defaults();
    p->thunderChance = 0;
    p->audio = "trg_tuono";
    vh::start_thunder(light, p);
    loop->step(50, 10);
    EXPECT_EQ(busy(), 1);
    EXPECT_FALSE(audio.isChannelActive(1));
    EXPECT_FALSE(audio.isChannelActive(2));
    // A try without a flash plays nothing.
    for (auto id : *p->timerArray) engine::timers().cancel(id);
    p->thunderChance = 2;
    vh::start_thunder(light, p);
    loop->step(50, 10);
    EXPECT_EQ(busy(), 1);
}

}  // namespace
