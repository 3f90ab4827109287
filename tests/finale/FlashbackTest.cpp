// The four flashbacks on their host frames: spot checks of each timeline,
// the HUD and the room's sound while they play, taps that reach nothing, the
// achievement once, the frame each leads to, and leaving each half way.
#include "FinaleFixture.h"

#include "runtime/online/gn.h"
#include "engine/display/Display.h"
#include "engine/timer/Timer.h"
#include "runtime/scene/VHScene.h"

namespace finaletest {
namespace {

// A hotspot on each host frame whose rule would write a state.
std::string hostRows() {
    // Each object's number is its frame's plus one, so frame 300100 gets object 300101, whose rule
    // writes state 300101 as 1. The area starts at 500, 300 and measures 200 by 200, which puts
    // its middle at 600, 400, the point tapHost touches.
    std::string rows;
    for (int64_t frame : {300100, 300200, 300300, 300400}) {
        const int64_t obj = frame + 1;
        rows += scenetest::objectSql(obj, 0);
        rows += scenetest::Rule(obj, 0).area(500, 300, 200, 200).set(std::to_string(obj) + "=1");
    }
    return rows;
}

class Flashback : public Finale {
protected:
    void SetUp() override {
        Finale::SetUp();
        start(1, 1, 0, hostRows());
    }
    double hudAlpha() const { return vh::gameUI().group->alpha; }
    bool ambienceRuns() const { return engine::timers().exists(vh::sr().timer); }
    // A tap at the middle of the host's own hotspot.
    void tapHost(int64_t obj) {
        // Each half of the tap gets its own tick of a 60 Hz clock, so one tap moves the time on by
        // about 33 ms. A caller that checks exact times has to allow for it.
        engine::input().injectTouch("began", 600, 400);
        step(1000.0 / 60.0);
        engine::input().injectTouch("ended", 600, 400);
        step(1000.0 / 60.0);
        (void)obj;
    }
    // Runs the clock until the scene shown is `name` (at most `ms`).
    bool reaches(const std::string& name, engine::Ms ms) {
        // The check comes before the step, so a scene already reached costs no time. Inside the
        // loop a scene whose change is still under way does not count.
        for (engine::Ms t = 0; t < ms; t += 50) {
            if (sceneName() == name && !engine::scenes().isChanging()) return true;
            step(50);
        }
        return sceneName() == name;
    }
    engine::Group* parentOf(const std::string& emitter) const {
        auto g = engine::particles().emitterGroup(emitter);
        return g ? g->parent() : nullptr;
    }
};

TEST_F(Flashback, FlashbackFirstPlaysOverItsHostAndEndsIn60000) {
    // The ambience has to be running beforehand, or its absence during the flashback would prove
    // nothing.
    vh::sr().startSuoniRandom();
    enterAtCreate("300100");
    untilPlaying();
    step(700);
    EXPECT_LT(hudAlpha(), 0.01);
    EXPECT_FALSE(ambienceRuns());
    EXPECT_TRUE(playing("sys_flashback_1"));
    EXPECT_EQ(engine::particles().rate("noise", "noiseGfx"), std::optional<double>(0.8));
    EXPECT_EQ(engine::particles().emitterScale("noise"), std::optional<double>(5));
    tapHost(300101);
    EXPECT_EQ(state(300101), 0) << "the backdrop swallows the tap";

    // The first 700 ms and the tap have brought the clock to about 733, so this lands on 10100,
    // where the grain's rate has doubled from 0.8 to 1.6.
    step(10100 - 733);
    EXPECT_EQ(engine::particles().rate("noise", "noiseGfx"), std::optional<double>(1.6));
    EXPECT_EQ(engine::particles().type("noiseGfx")->colorChange.r, 1);
    // 18700 lies just before the end and 18900 just after it, so the two checks pin the unlock to
    // a window of 200 ms.
    step(18700 - 10100);
    EXPECT_FALSE(vh::gn().earned("atto1"));
    EXPECT_LT(hudAlpha(), 0.01);
    step(200);   // 18900: the end
    EXPECT_TRUE(vh::gn().earned("atto1"));
    EXPECT_TRUE(ambienceRuns()) << "the room's sound comes back as the group fades";
    // The host frame is still shown here, so the emitters have to go with the end of the timeline
    // and not with the scene change that follows.
    EXPECT_EQ(engine::particles().emitterCount(), 0u);
    EXPECT_EQ(sceneName(), "300100");
    EXPECT_TRUE(reaches("60000", 3000));
    step(600);
    EXPECT_GT(hudAlpha(), 0.99);
    EXPECT_EQ(channelOf("sys_flashback_1"), 0);
}

TEST_F(Flashback, FlashbackSecondFrom100000PlaysItsThreeFadesAndEndsIn110000) {
    // 300200 needs 100000 as the frame before it to play; coming from 60000 it goes straight on to
    // 110000.
    enterFrame("100000");
    step(2000);
    // The channel is noted before the flashback, so the later checks follow this same channel
    // through its pause and its return.
    const auto music = vh::sr().musicChan;   // the room music of 100000
    ASSERT_TRUE(music);
    ASSERT_TRUE(engine::audio().isChannelPlaying(*music));
    enterAtCreate("300200");
    untilPlaying();
    auto bg2 = inRoom("bg2");
    ASSERT_TRUE(bg2);
    step(1200);
    EXPECT_TRUE(engine::audio().isChannelPaused(*music)) << "the room music fades out and pauses";
    // The clock stands at 3250 after this, 50 ms past 3200, when bg2 has to be fully opaque.
    step(3200 + 50 - 1200);
    EXPECT_DOUBLE_EQ(bg2->alpha, 1);
    EXPECT_EQ(engine::particles().rate("noise", "noiseGfx"), std::optional<double>(2));
    EXPECT_LT(hudAlpha(), 0.01);
    step(10400 - 3250);
    EXPECT_FALSE(vh::gn().earned("atto2"));
    step(200);
    EXPECT_TRUE(vh::gn().earned("atto2"));
    EXPECT_TRUE(engine::audio().isChannelPlaying(*music)) << "and comes back as the end begins";
    EXPECT_TRUE(reaches("110000", 3000));
    EXPECT_EQ(channelOf("sys_flashback_2"), 0);
}

TEST_F(Flashback, FlashbackSecondFromAnywhereElseGoesOnTo110000) {
    enterFrame("60000");
    vh::sr().startSuoniRandom();
    const double hud = hudAlpha();
    enterAtCreate("300200");
    EXPECT_TRUE(reaches("110000", 3000)) << "the redirect is not dropped by the opening curtain";
    // Compared exactly with the value before entry: the redirect must not leave the HUD part way
    // through a fade.
    EXPECT_EQ(hudAlpha(), hud);
    EXPECT_TRUE(ambienceRuns());
    EXPECT_EQ(channelOf("sys_flashback_2"), 0) << "the paused track was released";
    EXPECT_FALSE(vh::gn().earned("atto2"));
    vh::sr().stopSuoniRandom();
    step(10000);
    EXPECT_EQ(visitAndLeave("300200", 2000), "");
}

TEST_F(Flashback, FlashbackThirdHasItsGrainInFrontAndASecondAboveEverything) {
    enterAtCreate("300300");
    untilPlaying();
    step(100);
    auto camera = inRoom("camera");
    ASSERT_TRUE(camera);
    // Sharing the camera's parent makes the grain a sibling of the camera and not a part of it.
    // The second grain hangs directly on the stage.
    EXPECT_EQ(parentOf("noise"), camera->parent()) << "the grain lies in front";
    ASSERT_TRUE(engine::Display::exists());
    EXPECT_EQ(parentOf("noise2"), &engine::Display::current().stage());
    EXPECT_EQ(engine::particles().rate("noise", "noiseGfx"), std::optional<double>(0.5));
    EXPECT_TRUE(engine::particles().isRunning("noise2"));
    EXPECT_FALSE(engine::particles().isRunning("fiaccola"));
    step(6600 - 100);
    EXPECT_EQ(engine::particles().rate("noise", "noiseGfx"), std::optional<double>(1));
    EXPECT_EQ(engine::particles().emitterScale("fiaccola"), std::optional<double>(1));
    EXPECT_TRUE(playing("sys_flashback_3"));
    // The track is released by 10850, well before the unlock is checked at 13100, so a free
    // channel does not mean the flashback is over.
    step(10850 - 6600);
    EXPECT_EQ(channelOf("sys_flashback_3"), 0);
    step(13100 - 10850);
    EXPECT_TRUE(vh::gn().earned("atto3"));
    EXPECT_TRUE(reaches("230000", 3000));
}

TEST_F(Flashback, FlashbackFourthGrainBeforeTheRingAndItsSpinCutByTheEnd) {
    enterAtCreate("300400");
    untilPlaying();
    step(4300);
    EXPECT_FALSE(engine::particles().isRunning("noise2"));
    step(100);   // 4400
    EXPECT_TRUE(engine::particles().isRunning("noise2"));
    EXPECT_FALSE(engine::particles().isRunning("fiaccola"));
    step(5350 - 4400);
    EXPECT_TRUE(engine::particles().isRunning("fiaccola"));
    EXPECT_TRUE(engine::particles().isRunning("fiaccola2"));
    auto eye = inRoom("occhio_g");
    ASSERT_TRUE(eye);
    step(9990 - 5350);
    // 2880 is eight turns of 360 degrees. At 9990 the spin must have begun and not yet reached
    // that, so the removal checked next falls in mid-spin.
    EXPECT_GT(eye->rotation, 0);
    EXPECT_LT(eye->rotation, 2880);
    step(100);   // 10090
    EXPECT_TRUE(vh::gn().earned("atto4"));
    // The local shared pointer keeps the object alive, so its removed flag can still be read once
    // the room has dropped it.
    EXPECT_TRUE(eye->removed()) << "cut before its turn ended";
    EXPECT_TRUE(reaches("260200", 500));
    EXPECT_TRUE(playing("sys_flashback_4")) << "the track plays on into the next frame";
    step(1010);   // 11100 at least
    EXPECT_EQ(channelOf("sys_flashback_4"), 0);
}

// Leaving each cinematic half way: nothing of it runs on, no HUD comes back
// over the menu, nothing is unlocked and no scene change follows.
struct HalfWay {
    const char* frame;
    engine::Ms half;
    const char* achievement;
    const char* track;
};

class FlashbackLeft : public Flashback, public ::testing::WithParamInterface<HalfWay> {};

TEST_P(FlashbackLeft, NothingRunsOnFromTheMenu) {
    const HalfWay c = GetParam();
    if (std::string(c.frame) == "300200") enterFrame("100000");
    enterAtCreate(c.frame);
    step(c.half);
    vh::gotoScene("menu");
    // Longer than the longest of the four timelines, about 18900 ms, so a timer or transition left
    // behind would have fired before the checks.
    step(25000);
    EXPECT_EQ(sceneName(), "menu");
    EXPECT_FALSE(vh::gn().earned(c.achievement));
    EXPECT_LT(hudAlpha(), 0.01) << "no HUD over the menu";
    EXPECT_EQ(channelOf(c.track), 0);
    EXPECT_TRUE(ambienceRuns()) << "the ambience was given back";
    vh::sr().stopSuoniRandom();
    // Without 100000 as its origin 300200 would redirect at once, and the visit would check
    // nothing of the half-played cinematic.
    const std::string from = std::string(c.frame) == "300200" ? "100000" : "";
    EXPECT_EQ(visitAndLeave(c.frame, c.half, from), "");
}

INSTANTIATE_TEST_SUITE_P(Finale, FlashbackLeft,
                         ::testing::Values(HalfWay{"300100", 10400, "atto1", "sys_flashback_1"},
                                           HalfWay{"300200", 6250, "atto2", "sys_flashback_2"},
                                           HalfWay{"300300", 7500, "atto3", "sys_flashback_3"},
                                           HalfWay{"300400", 5000, "atto4", "sys_flashback_4"}));

TEST_F(Flashback, FlashbackLifetimeOfEachFullPlay) {
    // 300200 is not in the list because a visit with no origin redirects it. The 22000 ms cover
    // the first flashback's 18900 and up to 3000 for the change to the next frame.
    for (const char* frame : {"300100", "300300", "300400"}) {
        // A full play ends in another frame; the check compares after the
        // change back to the rest scene.
        EXPECT_EQ(visitAndLeave(frame, 22000), "") << frame;
    }
}

}  // namespace
}  // namespace finaletest
