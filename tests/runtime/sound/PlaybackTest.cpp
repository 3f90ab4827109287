// The players, the cache and the channel plan, on the real mixer with the
// dummy audio driver.
#include "tests/runtime/hud/HudFixture.h"
#include "runtime/core/Settings.h"

using namespace vhtest;

namespace {

// Brings up the started game for each test with an empty frame database and the ambient chain
// stopped. The tests rely on this: several expect the first sound they start to land on channel 3.
class PlaybackTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        makeGameDb({});
        startGame();
        // A failed assertion here is fatal, and GoogleTest then skips the test body, so no test
        // reads channels of a mixer that did not open.
        ASSERT_TRUE(engine::audio().available());
        // The start-up's ambient chain plays nothing here ("start" has no
        // schedule); stop it so that it takes no channel.
        vh::sr().stopSuoniRandom();
    }
};

TEST_F(PlaybackTest, PlayAudioTakesAFreeChannelFromThreeUpAtTheEffectsVolume) {
    vh::settings.volumeSfx = 0.5;
    auto a = ui->playAudio("trg_click", 0.6);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->channel, 3);
    // The effects volume times the call's own volume: 0.5 * 0.6 = 0.3. The second call passes no
    // volume and gets the full 0.5, so the factor left out counts as 1.
    EXPECT_NEAR(engine::audio().getVolume(3), 0.3, 1e-9);
    EXPECT_TRUE(engine::audio().isChannelPlaying(3));
    auto b = ui->playAudio("trg_click");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->channel, 4);
    EXPECT_EQ(b->sound, a->sound);   // loaded once, from the cache the second time
    EXPECT_NEAR(engine::audio().getVolume(4), 0.5, 1e-9);
}

TEST_F(PlaybackTest, TheCompletionTellsAnEndFromAStop) {
    std::vector<bool> ends;
    // The callback writes to a local by reference, so both completions must arrive before the test
    // returns; the two stepUntil waits see to that.
    auto a = ui->playAudio("trg_click", 1, "Audio", std::nullopt,
                           [&](const engine::AudioCompletion& c) { ends.push_back(c.completed); });
    ASSERT_TRUE(a);
    ASSERT_TRUE(stepUntil([&] { return ends.size() == 1; }));
    EXPECT_TRUE(ends[0]);
    auto b = ui->playAudio("stk_A", 1, "Audio", std::nullopt,
                           [&](const engine::AudioCompletion& c) { ends.push_back(c.completed); });
    ASSERT_TRUE(b);
    // Stopped with no step of the loop since its start, so the sound has not run to its end and
    // the completion has to report false.
    engine::audio().stop(b->channel);
    ASSERT_TRUE(stepUntil([&] { return ends.size() == 2; }, 100));
    EXPECT_FALSE(ends[1]);
}

TEST_F(PlaybackTest, LoopAudioLeavesItsChannelPausedAndBusy) {
    auto l = ui->loopAudio("trg_click", 1);
    ASSERT_TRUE(l);
    EXPECT_TRUE(engine::audio().isChannelPaused(l->channel));
    EXPECT_TRUE(engine::audio().isChannelActive(l->channel));
    auto next = ui->playAudio("trg_click");
    ASSERT_TRUE(next);
    EXPECT_NE(next->channel, l->channel);
    engine::audio().resume(l->channel);
    EXPECT_TRUE(engine::audio().isChannelPlaying(l->channel));
}

TEST_F(PlaybackTest, NoFreeChannelDoesNothingAtAll) {
    auto& audio = engine::audio();
    std::vector<int> taken;
    // Looped sounds stay paused and busy, so none ends by itself and the 30 calls fill channels 3
    // to 32 in order.
    for (int i = 3; i <= 32; ++i) {
        auto l = ui->loopAudio("trg_click", 0.25);
        ASSERT_TRUE(l);
        taken.push_back(l->channel);
    }
    EXPECT_EQ(taken.front(), 3);
    EXPECT_EQ(taken.back(), 32);
    // Two different marks on the music channels, so that a stray write by a refused call would
    // show.
    audio.setVolume(1, 0.7);
    audio.setVolume(2, 0.6);
    auto none = ui->playAudio("trg_click", 1);
    EXPECT_FALSE(none);
    EXPECT_FALSE(ui->loopAudio("trg_click", 1));
    EXPECT_EQ(countConsole("ERROR NO FREE CHANNELS"), 2);
    // Nothing reached the mixer: no volume changed, nothing else plays.
    EXPECT_NEAR(audio.getVolume(1), 0.7, 1e-9);
    EXPECT_NEAR(audio.getVolume(2), 0.6, 1e-9);
    for (int c = 3; c <= 32; ++c) EXPECT_NEAR(audio.getVolume(c), 0.25, 1e-9) << c;
    EXPECT_FALSE(audio.isChannelActive(1));
    EXPECT_FALSE(audio.isChannelActive(2));
}

TEST_F(PlaybackTest, ZizaDisposeForgetsTheCacheButNothingStops) {
    // Looked up with find, because operator[] would create the very entry whose absence is
    // checked.
    EXPECT_TRUE(ui->soundArray.find("Audio") == ui->soundArray.end());
    ui->zizaDispose();
    EXPECT_TRUE(console("Sound array audio is empty"));
    auto a = ui->playAudio("stk_A");
    ASSERT_TRUE(a);
    ui->zizaDispose();
    EXPECT_TRUE(ui->soundArray["Audio"].empty());
    EXPECT_TRUE(engine::audio().isChannelPlaying(a->channel));
    auto b = ui->playAudio("stk_A");
    ASSERT_TRUE(b);
    EXPECT_NE(b->sound, a->sound);   // loaded again
}

TEST_F(PlaybackTest, AReleasedSoundIsNeverHandedOutAgain) {
    auto a = ui->playAudio("trg_click");
    ASSERT_TRUE(a);
    // Released through the engine rather than through ui; preloadAudio must still answer the same
    // name with a fresh sound.
    engine::audio().dispose(a->sound);
    auto again = ui->preloadAudio("Audio", "trg_click");
    ASSERT_TRUE(again);
    EXPECT_NE(again, a->sound);
    EXPECT_FALSE(again->disposed());
}

TEST_F(PlaybackTest, MissingSoundsPlayNothingAndAreNotCached) {
    EXPECT_FALSE(ui->playAudio("no_such_sound"));
    EXPECT_EQ(ui->soundArray["Audio"].count("no_such_sound"), 0u);
    // Channel 3 is the one a successful call would have taken first.
    EXPECT_FALSE(engine::audio().isChannelActive(3));
}

TEST_F(PlaybackTest, AppleBuildsFallBackToOggWhereTheResourcesHaveNoM4a) {
    ui->audioExt = ".m4a";
    // The path of the loaded sound shows the fallback: it names the .ogg although .m4a was set.
    auto a = ui->playAudio("trg_click");
    ASSERT_TRUE(a);
    EXPECT_NE(a->sound->path().find("trg_click.ogg"), std::string::npos);
}

TEST_F(PlaybackTest, ChannelVolumesAtStartUp) {
    vh::settings.volumeMusic = 0.8;
    vh::settings.volumeSfx = 0.3;
    vh::GameUI::setChannelVolumes();
    EXPECT_NEAR(engine::audio().getVolume(1), 0.8, 1e-9);
    EXPECT_NEAR(engine::audio().getVolume(2), 0.8, 1e-9);
    for (int c = 3; c <= 32; ++c) EXPECT_NEAR(engine::audio().getVolume(c), 0.3, 1e-9);
    // Two reserved channels match the plan: 1 and 2 follow the music volume, 3 to 32 the effects
    // volume.
    EXPECT_EQ(engine::audio().reservedChannels(), 2);
}

}  // namespace
