// The sound director: the room music gate, the ambient schedule (seeded),
// the rain levels and the gramophone, on the hand-driven clock and the real
// mixer.
#include <set>

#include "engine/timer/Timer.h"
#include "tests/runtime/hud/HudFixture.h"
#include "runtime/core/Settings.h"

using namespace vhtest;

namespace {

// The tests share one started game with the ambient chain stopped, so nothing sounds until a test
// asks the director for it. They call go() to change the view, a director method to react to it,
// then step the clock and read the director's fields and the mixer.
class DirectorTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Sound follows the game clock: 20 s outlast most tests; the room
        // tracks a test keeps past the 180 s gate are made longer there.
        for (auto n : {"mx_1_solitude", "mx_3_same_blood", "mx_9_evil_destiny", "trg_grammofono_musica_dentro",
                       "trg_grammofono_musica_fuori"})
            tone(n, 20000);
        frames({10000, 20000, 30000, 40000, 50000, 70000, 70100, 80000, 90000, 100300, 110000, 110200, 180200});
        makeGameDb({});
        startGame();
        ASSERT_TRUE(engine::audio().available());
        sr = &vh::sr();
        // Read before the next line stops the chain: stopSuoniRandom sets the timer to 0, and what
        // the start-up had armed could no longer be seen.
        armedByStartUp = engine::timers().exists(sr->timer);
        sr->stopSuoniRandom();
    }
    // Looks for "/name." in the path, so the whole file name must match, whatever its extension. A
    // null handle is no music.
    bool isMusic(const engine::SoundHandle& s, std::initializer_list<const char*> names) const {
        if (!s) return false;
        for (auto n : names)
            if (s->path().find(std::string("/") + n + ".") != std::string::npos) return true;
        return false;
    }
    // An empty channel gives -1, which no expected level equals: the check then fails instead of
    // reading an empty optional.
    double vol(const std::optional<int>& c) const { return c ? engine::audio().getVolume(*c) : -1; }
    // The first room tracks, long enough to still play past the 180 s gate
    // (a low rate keeps them quick to write).
    void longFirstTracks() {
        // Replaces the 20 s files from SetUp, so a test calls this before musicaHandler starts one
        // of them. At 200 s a track still has about 20 s to play when the gate opens.
        for (auto n : {"mx_1_solitude", "mx_3_same_blood"})
            ASSERT_TRUE(testaudio::writeTone(res + "/Audio/" + n + ".ogg", {.toneMs = 200000, .rate = 8000}));
    }
    vh::SoundDirector* sr = nullptr;
    bool armedByStartUp = false;
};

TEST_F(DirectorTest, TheStartUpStartsTheAmbientChain) { EXPECT_TRUE(armedByStartUp); }

TEST_F(DirectorTest, OneRoomTrackEvery180Seconds) {
    longFirstTracks();
    vh::settings.volumeSfx = 0.5;
    go(20000);
    // Taken before the track starts, with the clock standing still in between, so t0 is also the
    // moment the gate closes.
    const engine::Ms t0 = loop->now();
    sr->musicaHandler(20000);
    ASSERT_TRUE(sr->musicChan);
    EXPECT_TRUE(isMusic(sr->musicHandler, {"mx_1_solitude", "mx_3_same_blood"}));
    EXPECT_NEAR(vol(sr->musicChan), 0.4 * 0.5, 1e-9);   // 0.4 x the effects volume
    const int first = *sr->musicChan;
    go(30000);
    sr->musicaHandler();
    go(40000);
    sr->musicaHandler();
    // Both refused entries, 30000 and 40000, leave their line, and the field below still names the
    // first channel.
    EXPECT_EQ(countConsole("ALREADY PLAYING"), 2);
    EXPECT_EQ(sr->musicChan, first);
    // The gate opens 180 s after the start; the next entry starts a track at
    // once, while the first one still plays.
    stepTo(t0 + 180000 + 10);
    // The flag tells the state of the gate and not of the sound: it is false here although the 200
    // s track is still playing.
    EXPECT_FALSE(sr->musicIsPlaying);
    go(30000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    // The field has moved on to the new track. The old one still holds its channel, so the two
    // numbers must differ.
    EXPECT_NE(*sr->musicChan, first);
    EXPECT_TRUE(isMusic(sr->musicHandler, {"mx_9_evil_destiny"}));
    EXPECT_TRUE(engine::audio().isChannelPlaying(first));
}

TEST_F(DirectorTest, RoomsWithoutMusicStartNothingAndLeaveTheGateOpen) {
    for (int64_t view : {10000, 80000, 50000}) {
        go(view);
        sr->musicaHandler();
        EXPECT_FALSE(sr->musicChan) << view;
        EXPECT_FALSE(sr->musicIsPlaying) << view;
    }
    // Had one of the three views closed the gate, this entry would be refused.
    go(20000);
    sr->musicaHandler();
    EXPECT_TRUE(sr->musicChan);
}

TEST_F(DirectorTest, NoFreeChannelStillClosesTheGate) {
    go(20000);
    // Thirty loops, counted as channels 3 to 32, use up what a search for a free channel can find.
    // A loop does not end by itself, so none comes free during the test.
    for (int i = 3; i <= 32; ++i) ASSERT_TRUE(ui->loopAudio("trg_click"));
    sr->musicaHandler();
    EXPECT_FALSE(sr->musicChan);
    EXPECT_TRUE(sr->musicIsPlaying);
    EXPECT_TRUE(console("ERROR NO FREE CHANNELS"));
}

TEST_F(DirectorTest, TheEndOfTheTrackClearsItsFields) {
    // Both candidates are shortened, because either may be drawn for this view.
    tone("mx_1_solitude", 80);
    tone("mx_3_same_blood", 80);
    go(20000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    // A copy of the handle, since the field is cleared at the end and the sound must still be
    // asked whether it was disposed.
    auto sound = sr->musicHandler;
    ASSERT_TRUE(stepUntil([&] { return !sr->musicChan; }));
    EXPECT_FALSE(sr->musicHandler);
    EXPECT_TRUE(sound->disposed());   // released
}

TEST_F(DirectorTest, AnOlderTrackThatStopsLeavesTheNewerTracksFields) {
    longFirstTracks();
    go(20000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    const int first = *sr->musicChan;
    const auto firstSound = sr->musicHandler;
    stepTo(loop->now() + 180000 + 10);
    go(30000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    ASSERT_NE(*sr->musicChan, first);
    const auto second = sr->musicChan;
    const auto secondSound = sr->musicHandler;
    ASSERT_TRUE(engine::audio().isChannelPlaying(first));
    // The older track goes: its completion must not clear the newer one.
    engine::audio().stop(first);
    // Waits until the completion of the first track has run, which its disposed sound shows.
    // Checked any earlier, the fields below would prove nothing.
    ASSERT_TRUE(stepUntil([&] { return firstSound->disposed(); }, 100));
    EXPECT_EQ(sr->musicChan, second);
    EXPECT_EQ(sr->musicHandler, secondSound);
    EXPECT_FALSE(secondSound->disposed());
    EXPECT_TRUE(engine::audio().isChannelPlaying(*second));
}

TEST_F(DirectorTest, PauseWithoutRoomMusicLeavesTheGateRunning) {
    go(20000);
    for (int i = 3; i <= 32; ++i) ASSERT_TRUE(ui->loopAudio("trg_click"));
    sr->musicaHandler();   // no channel: nothing plays, the gate closes
    ASSERT_FALSE(sr->musicChan);
    ASSERT_TRUE(sr->musicTimer);
    sr->musicPause();
    // Two seconds outlast the delay of about one second after which musicPause takes effect. A
    // gate paused here would not open again by the end of the test.
    stepTo(loop->now() + 2000);
    EXPECT_FALSE(engine::timers().isPaused(sr->musicTimer));
    stepTo(loop->now() + 180000);
    EXPECT_FALSE(sr->musicIsPlaying);
}

TEST_F(DirectorTest, PauseThenResumeBringsTheMusicBackAtTheMusicVolume) {
    vh::settings.volumeSfx = 1;
    // The two volumes differ so that the levels can be told apart: the track starts at 0.4 x 1 =
    // 0.4 and must come back at 0.4 x 0.5 = 0.2.
    vh::settings.volumeMusic = 0.5;
    go(20000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    const int c = *sr->musicChan;
    const engine::Ms t0 = loop->now();
    sr->musicPause();
    stepTo(t0 + 500);
    // Halfway through the one-second fade from 0.4 to 0. The channel is paused only after the
    // fade, hence the check at 1060 ms.
    EXPECT_NEAR(engine::audio().getVolume(c), 0.2, 0.02);
    stepTo(t0 + 1060);
    EXPECT_TRUE(engine::audio().isChannelPaused(c));
    auto left = engine::timers().remaining(sr->musicTimer);
    stepTo(t0 + 60000);
    EXPECT_EQ(engine::timers().remaining(sr->musicTimer), left);   // the gate waits too
    sr->musicResume();
    EXPECT_TRUE(engine::audio().isChannelPlaying(c));
    stepTo(loop->now() + 1000);
    EXPECT_NEAR(engine::audio().getVolume(c), 0.4 * 0.5, 1e-9);
}

TEST_F(DirectorTest, AResumeBeforeTheDelayedPauseCancelsThePause) {
    go(20000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    const int c = *sr->musicChan;
    sr->musicPause();
    // Inside the fade, so the pause is still pending when the resume comes. The 3 s that follow
    // pass the moment at which it would have struck.
    stepTo(loop->now() + 500);
    sr->musicResume();
    stepTo(loop->now() + 3000);
    EXPECT_TRUE(engine::audio().isChannelPlaying(c));
    EXPECT_FALSE(engine::timers().isPaused(sr->musicTimer));
    EXPECT_NEAR(engine::audio().getVolume(c), 0.4, 1e-9);
}

TEST_F(DirectorTest, MetalNoisesEveryFiveToFifteenSecondsInTheWorkshop) {
    go(70000);
    // A fixed seed makes the delays and the choice of noises repeatable, so the count of different
    // names at the end does not depend on luck.
    loop->random().seed(7);
    sr->startSuoniRandom();
    EXPECT_EQ(sr->scena, 70000);
    std::set<std::string> played;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(engine::timers().exists(sr->timer));
        auto rem = *engine::timers().remaining(sr->timer);
        // The 20 ms allow for the part of the delay that has run off before it is read here.
        EXPECT_GE(rem, 5000 - 20);
        EXPECT_LE(rem, 15000);
        if (i == 15) go(70100);   // the views of a room share their schedule
        // One millisecond past the delay, so the timer fires and the next round finds the one it
        // armed.
        stepTo(loop->now() + rem + 1);
    }
    // The sounds are kept by name, so a noise played several times counts once.
    for (auto& [name, sound] : ui->soundArray["Audio"]) played.insert(name);
    EXPECT_GE(played.size(), 3u);
    for (auto& n : played) EXPECT_EQ(n.rfind("rnd_03_metalnoise", 0), 0u) << n;
}

TEST_F(DirectorTest, TheMenuPlaysNothingAndStepsEveryTwoToTenSeconds) {
    go("menu");
    sr->startSuoniRandom();
    for (int i = 0; i < 20; ++i) {
        // The chain keeps arming its timer in the menu although it plays nothing.
        auto rem = *engine::timers().remaining(sr->timer);
        EXPECT_GE(rem, 2000 - 20);
        EXPECT_LE(rem, 10000);
        stepTo(loop->now() + rem + 1);
    }
    EXPECT_TRUE(ui->soundArray["Audio"].empty());
    EXPECT_FALSE(sr->scena);
    sr->stopSuoniRandom();
    EXPECT_EQ(sr->timer, 0u);
}

TEST_F(DirectorTest, TheSameSeedPlaysTheSameAmbience) {
    auto run = [&] {
        // Seeded before the start, because the first delay is already set when startSuoniRandom
        // returns.
        loop->random().seed(99);
        sr->startSuoniRandom();
        std::vector<engine::Ms> delays;
        for (int i = 0; i < 8; ++i) {
            auto rem = *engine::timers().remaining(sr->timer);
            // Whole milliseconds are compared: the two runs begin at different clock times, and
            // tiny fractions must not tell them apart.
            delays.push_back(std::round(rem));
            stepTo(loop->now() + rem + 1);
        }
        sr->stopSuoniRandom();
        return delays;
    };
    go(70000);
    auto a = run();
    auto b = run();
    EXPECT_EQ(a, b);
}

// One call of checkPioggia: the view, the level passed to it (or none), the level expected before
// the music volume is applied, and whether the default line is logged.
struct RainCase {
    std::string view;
    std::optional<double> level;
    double expected;
    bool defaultLine;
};

TEST_F(DirectorTest, RainLevelsByView) {
    vh::settings.volumeMusic = 0.5;
    // A view with a level of its own ignores the one passed: 80000 stays at 0.05 when given 0.9.
    // Another view takes the passed level, as 50000 does with 0.3, or 0 without one, and logs the
    // line in both cases.
    const std::vector<RainCase> cases = {
        {"80000", std::nullopt, 0.05, false}, {"menu", std::nullopt, 0, true},
        {"80000", 0.9, 0.05, false},          {"110000", std::nullopt, 0.1, false},
        {"110200", 0.02, 0.02, true},         {"180200", 0.5, 0.2, false},
        {"90000", std::nullopt, 0.05, false}, {"50000", 0.3, 0.3, true},
        {"50000", std::nullopt, 0, true},
    };
    std::optional<int> channel;
    engine::SoundHandle sound;
    for (const auto& c : cases) {
        go(c.view);
        // The console keeps the lines of the earlier cases, so the count is taken as a difference.
        const size_t before = static_cast<size_t>(countConsole("Pioggia: SETTING DEFAULT VOLUME TO 0"));
        sr->checkPioggia(c.level);
        ASSERT_TRUE(sr->pioggiaChan) << c.view;
        if (!channel) {
            channel = sr->pioggiaChan;
            sound = sr->pioggiaHand;
            EXPECT_TRUE(engine::audio().isChannelPlaying(*channel));
        }
        // One loop for the whole run, never stopped.
        EXPECT_EQ(sr->pioggiaChan, channel);
        EXPECT_EQ(sr->pioggiaHand, sound);
        // The level is reached by a fade of one second, so it is read at its end: 0.05 x 0.5 =
        // 0.025 in the first case.
        stepTo(loop->now() + 1000);
        EXPECT_NEAR(engine::audio().getVolume(*channel), c.expected * 0.5, 1e-9) << c.view;
        EXPECT_EQ(static_cast<size_t>(countConsole("Pioggia: SETTING DEFAULT VOLUME TO 0")) - before,
                  c.defaultLine ? 1u : 0u)
            << c.view;
    }
}

TEST_F(DirectorTest, TheMenuSilencesTheRainInOneSecond) {
    go(80000);
    sr->checkPioggia();
    stepTo(loop->now() + 1000);
    ASSERT_NEAR(vol(sr->pioggiaChan), 0.05, 1e-9);
    go("menu");
    sr->checkPioggia();
    stepTo(loop->now() + 500);
    EXPECT_NEAR(vol(sr->pioggiaChan), 0.025, 0.002);
    stepTo(loop->now() + 500);
    EXPECT_EQ(vol(sr->pioggiaChan), 0);
    // Silent but still running: the same loop can be faded up again in the next view.
    EXPECT_TRUE(engine::audio().isChannelPlaying(*sr->pioggiaChan));
}

TEST_F(DirectorTest, NoChannelForTheRainTriesAgainNextTime) {
    std::vector<int> taken;
    for (int i = 3; i <= 32; ++i) taken.push_back(ui->loopAudio("trg_click")->channel);
    go(80000);
    sr->checkPioggia();
    EXPECT_FALSE(sr->pioggiaChan);
    // Exactly one channel is freed, so the rain has to land on that one.
    engine::audio().stop(taken.back());
    sr->checkPioggia();
    EXPECT_EQ(sr->pioggiaChan, taken.back());
}

TEST_F(DirectorTest, TheGramophoneRun) {
    vh::settings.volumeMusic = 0.5;
    go(20000);
    sr->musicaHandler();
    ASSERT_TRUE(sr->musicChan);
    const int music = *sr->musicChan;
    go(100300);
    const engine::Ms t0 = loop->now();
    sr->suonaGrammofono();
    ASSERT_TRUE(sr->grammofonoOn);
    ASSERT_TRUE(sr->grammCloseCHAN && sr->grammFarCHAN);
    // Copies, because the fields are emptied when the run ends. Both tracks start together, the
    // far one at 0, so a change of view only has to shift the levels.
    const auto nearCh = sr->grammCloseCHAN, farCh = sr->grammFarCHAN;
    EXPECT_NEAR(vol(nearCh), 0.9 * 0.5, 1e-9);
    EXPECT_EQ(vol(farCh), 0);
    // A second start changes nothing.
    sr->suonaGrammofono();
    EXPECT_EQ(sr->grammCloseCHAN, nearCh);
    EXPECT_EQ(sr->grammFarCHAN, farCh);
    stepTo(t0 + 1100);
    // The room music is paused, not stopped, so it can go on afterwards on the same channel.
    EXPECT_TRUE(engine::audio().isChannelPaused(music));

    // From 100300 to 90000: the near track to 0, the far one to 0.9.
    go(90000);
    const engine::Ms t1 = loop->now();
    sr->checkGrammVolume();
    stepTo(t1 + 125);
    // Halfway through the 250 ms crossfade: 0.45 / 2 = 0.225.
    EXPECT_NEAR(vol(nearCh), 0.9 * 0.5 / 2, 0.03);
    stepTo(t1 + 250);
    EXPECT_NEAR(vol(nearCh), 0, 1e-9);
    EXPECT_NEAR(vol(farCh), 0.9 * 0.5, 1e-9);
    // 50000 leaves them as they are.
    go(50000);
    sr->checkGrammVolume();
    stepTo(loop->now() + 300);
    EXPECT_NEAR(vol(farCh), 0.9 * 0.5, 1e-9);

    // No room music starts under the gramophone, even with the gate open.
    stepTo(t0 + 120000);
    go(30000);
    sr->musicaHandler();
    // The field still names the track paused at the start, so no new one has replaced it.
    EXPECT_EQ(sr->musicChan, music);

    // After 140 s: both tracks go and the room music fades back in.
    stepTo(t0 + 140000 + 20);
    EXPECT_TRUE(console("PULISCO SUONO GRAMMOFONO"));
    EXPECT_FALSE(sr->grammofonoOn);
    EXPECT_FALSE(sr->grammCloseCHAN);
    EXPECT_FALSE(sr->grammFarCHAN);
    EXPECT_FALSE(sr->grammCloseHAND);
    EXPECT_TRUE(engine::audio().isChannelPlaying(music));
    stepTo(loop->now() + 1000);
    EXPECT_NEAR(engine::audio().getVolume(music), 0.4 * 0.5, 1e-9);
    // Level changes after the end do nothing.
    sr->checkGrammVolume();
}

TEST_F(DirectorTest, AGramophoneTrackThatEndsSoonerLeavesItsChannelAlone) {
    // The far track lasts 60 ms while the run lasts 140 s, so its channel comes free long before
    // the director clears up.
    tone("trg_grammofono_musica_fuori", 60);
    go(100300);
    sr->suonaGrammofono();
    ASSERT_TRUE(sr->grammFarCHAN);
    const int far = *sr->grammFarCHAN;
    ASSERT_TRUE(stepUntil([&] { return !engine::audio().isChannelActive(far); }));
    // Another sound takes the channel; the director must not touch it.
    auto other = ui->loopAudio("trg_click", 0.7);
    ASSERT_TRUE(other);
    // The loop must have got the freed channel, or the checks below would look at the wrong one.
    ASSERT_EQ(other->channel, far);
    go(90000);
    sr->checkGrammVolume();
    stepTo(loop->now() + 300);
    // The change to 90000 would raise the far track towards 0.9. The 0.7 of the loop shows that
    // the level was not applied to its channel.
    EXPECT_NEAR(engine::audio().getVolume(far), 0.7, 1e-9);
    // Goes past the end of the run, where the director stops its tracks. The loop must outlive
    // that too.
    stepTo(loop->now() + 140000);
    EXPECT_TRUE(engine::audio().isChannelActive(far));
    EXPECT_EQ(engine::audio().soundOn(far), other->sound);
}

}  // namespace
