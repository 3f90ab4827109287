// The soundtrack's decision table and the cross-fade on channels 1 and 2.
#include <SDL_mixer.h>

#include "tests/runtime/hud/HudFixture.h"
#include "runtime/core/Settings.h"

using namespace vhtest;

namespace {

class SoundtrackTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        tone("stk_S1", 150);
        tone("stk_S2", 150);
        frames({20000, 20100, 20200, 20300, 20400});
        makeGameDb({{20000, 0, "stk_A", 1},
                    {20100, 0, "stk_A", 0.5},
                    {20200, 0, "stk_A,stk_B", 1},
                    {20300, 0, "", 1},
                    {20400, 0, "stk_B", 1}});
        startGame();
        ASSERT_TRUE(engine::audio().available());
        vh::sr().stopSuoniRandom();
    }
    // Asks for the scene and steps to its will-enter step, where the frame
    // plays its soundtrack; returns that time.
    engine::Ms enterUntilWillEnter(const vh::SceneName& name) {
        vh::gotoScene(name);
        for (int i = 0; i < 200 && !log.time(name.str(), "willEnter"); ++i) loop->step(10, 10);
        auto t = log.time(name.str(), "willEnter");
        EXPECT_TRUE(t);
        log.steps.clear();
        return t.value_or(0);
    }
    double vol(int c) const { return engine::audio().getVolume(c); }
    // What the mixer plays the channel at now (a fade-in included), 0..1.
    static double heard(int c) { return engine::audio().heardVolume(c); }
    std::string trackOn(int c) const {
        auto s = engine::audio().soundOn(c);
        if (!s) return "";
        auto p = s->path();
        auto slash = p.rfind('/');
        return p.substr(slash + 1, p.rfind('.') - slash - 1);
    }
};

TEST_F(SoundtrackTest, AFrameWithoutSoundtrackFadesTheMusicOut) {
    go(20000);
    ASSERT_EQ(ui->soundtrackChannel, 1);
    ASSERT_EQ(trackOn(1), "stk_A");
    const engine::Ms t = enterUntilWillEnter(20300);
    EXPECT_EQ(ui->soundtrackCurrent, "");
    EXPECT_EQ(ui->soundtrackChannel, 0);
    stepTo(t + 100);
    EXPECT_NEAR(vol(1), 0.5, 0.06);
    stepTo(t + 210);
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    EXPECT_FALSE(engine::audio().isChannelActive(2));
    EXPECT_FALSE(ui->playSoundtrack());
}

TEST_F(SoundtrackTest, TheSameSingleTrackPlaysOnAtTheNewFramesLevel) {
    go(20000);
    auto stream = engine::audio().soundOn(1);
    ASSERT_TRUE(stream);
    EXPECT_NEAR(vol(1), 1, 1e-9);
    const engine::Ms t = enterUntilWillEnter(20100);
    stepTo(t + 250);
    EXPECT_NEAR(vol(1), 0.75, 0.03);
    stepTo(t + 510);
    EXPECT_NEAR(vol(1), 0.5, 1e-9);
    EXPECT_EQ(engine::audio().soundOn(1), stream);   // never restarted
    EXPECT_FALSE(engine::audio().isChannelActive(2));
}

TEST_F(SoundtrackTest, AnotherTrackOfTheListCrossFadesOnTheOtherChannel) {
    go(20000);
    ASSERT_EQ(trackOn(1), "stk_A");
    const engine::Ms t = enterUntilWillEnter(20200);
    EXPECT_EQ(ui->soundtrackCurrent, "stk_B");   // the playing track is left out of the draw
    EXPECT_EQ(ui->soundtrackChannel, 2);
    EXPECT_EQ(trackOn(2), "stk_B");
    EXPECT_EQ(heard(2), 0);
    stepTo(t + 100);
    EXPECT_NEAR(vol(1), 0.5, 0.06);
    EXPECT_NEAR(heard(2), 0.5, 0.06);
    stepTo(t + 210);
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    EXPECT_NEAR(heard(2), 1, 0.01);
}

TEST_F(SoundtrackTest, FromTheMenuTheMenuTrackGivesWay) {
    go("menu");
    ui->soundtrackTable = {"stk_menu"};
    ui->playSoundtrack();
    ASSERT_EQ(trackOn(1), "stk_menu");
    stepTo(loop->now() + 300);
    const engine::Ms t = enterUntilWillEnter(20000);
    EXPECT_EQ(trackOn(2), "stk_A");
    stepTo(t + 210);
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    EXPECT_TRUE(engine::audio().isChannelPlaying(2));
}

TEST_F(SoundtrackTest, TwoChangesWithin200MsCutChannelOne) {
    go(20000);
    ui->soundtrackTable = {"stk_B"};
    ui->playSoundtrack(1.0);
    ASSERT_EQ(trackOn(2), "stk_B");
    stepTo(loop->now() + 50);
    ASSERT_TRUE(engine::audio().isChannelActive(1));   // A still fading out
    ui->soundtrackTable = {"stk_menu"};
    ui->playSoundtrack(1.0);
    EXPECT_EQ(ui->soundtrackChannel, 1);
    EXPECT_EQ(trackOn(1), "stk_menu");
    stepTo(loop->now() + 250);
    EXPECT_FALSE(engine::audio().isChannelActive(2));
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
}

TEST_F(SoundtrackTest, WithoutChangeTrackAListMovesOnOnlyAfterASingleTrackFrame) {
    go(20400);   // stk_B alone
    ASSERT_EQ(ui->soundtrackCurrent, "stk_B");
    go("start");  // a scene of no frame row: the music plays on
    ui->soundtrackTable = {"stk_A", "stk_B"};
    ui->playSoundtrack();
    EXPECT_EQ(ui->soundtrackCurrent, "stk_A");   // the frame before had a single track

    go("menu");  // not a frame: the current track plays on
    ui->soundtrackTable = {"stk_A", "stk_B"};
    ui->playSoundtrack();
    EXPECT_EQ(ui->soundtrackCurrent, "stk_A");
}

TEST_F(SoundtrackTest, AChangeTrackOfZeroCountsAsSet) {
    go(20000);
    ui->soundtrackTable = {"stk_A", "stk_B"};
    ui->playSoundtrack(0.0);
    EXPECT_EQ(ui->soundtrackCurrent, "stk_B");
}

TEST_F(SoundtrackTest, TheMusicVolumeTimesTheFramesAttenuation) {
    vh::settings.volumeMusic = 0.8;
    vh::settings.volumeSfx = 0;
    go(20100);
    EXPECT_NEAR(vol(ui->soundtrackChannel), 0.4, 1e-9);
    // With the effects volume at 0 the players are silent; the music is not.
    auto a = ui->playAudio("trg_click");
    ASSERT_TRUE(a);
    EXPECT_EQ(vol(a->channel), 0);
    EXPECT_NEAR(vol(ui->soundtrackChannel), 0.4, 1e-9);
}

TEST_F(SoundtrackTest, ASingleTrackLoopsAndTwoTracksTakeTurns) {
    ui->soundtrackTable = {"stk_S1"};
    ui->playSoundtrack();
    const int c = ui->soundtrackChannel;
    // Well past two passes of the track, it still plays.
    loop->step(500, 10);
    EXPECT_TRUE(engine::audio().isChannelPlaying(c));
    EXPECT_EQ(countConsole("soundtrack completed playback naturally"), 0);

    ui->soundtrackTable = {"stk_S1", "stk_S2"};
    ui->playSoundtrack(1.0);
    std::vector<std::string> order{ui->soundtrackCurrent};
    // Each track ends on the game clock and the other one follows.
    ASSERT_TRUE(stepUntil([&] {
        if (ui->soundtrackCurrent != order.back()) order.push_back(ui->soundtrackCurrent);
        return order.size() >= 4;
    }));
    for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);
    EXPECT_GE(countConsole("soundtrack completed playback naturally"), 3);
    EXPECT_TRUE(console("soundtrack was stopped before completion"));
}

}  // namespace
