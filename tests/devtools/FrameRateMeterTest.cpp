// The frame-rate meter: its average per half-second, its place above every
// screen, and its start from the opening cinematic in developer builds only.
#include <gtest/gtest.h>

#include "devtools/FrameRateMeter.h"
#include "devtools/Overlay.h"
#include "frontend/FrontendFixture.h"
#include "tests/runtime/core/DisplaySupport.h"

namespace {

using vh::FPS;
using vh::FrameRateMeter;

class FrameRateMeterTest : public vhtest::DisplayTest {
protected:
    std::string shown() { return FPS().text ? FPS().text->text() : "(no read-out)"; }
    // Frames of the given lengths, one after the other.
    void frames(std::initializer_list<engine::Ms> lengths) {
        for (engine::Ms ms : lengths) loop->runFrame(ms);
    }
    void alternate(engine::Ms until) {
        bool odd = false;
        while (loop->now() < until) loop->runFrame((odd = !odd) ? 16 : 17);
    }
    bool onTopOfTheStage() {
        const auto& top = display->stage().children();
        return !top.empty() && top.back() == vh::developerOverlay().groupPtr() && FPS().text->inStage() &&
               FPS().text->parent() == &vh::developerOverlay().group();
    }
};

// The samples of frames at these time stamps, averaged and rounded down.
TEST_F(FrameRateMeterTest, TheReadOutIsTheFloorOfTheAverageOfTheSamples) {
    struct Case {
        const char* what;
        std::vector<engine::Ms> stamps;
        std::string shows;
    };
    const std::vector<Case> cases = {
        {"16 and 17 ms in turn: 62.5 and 58.82", {1000, 1016, 1033, 1049, 1066}, "60"},
        {"one frame of 100 ms", {1000, 1100}, "10"},
        {"a frame of 100 ms among frames of 20 ms", {1000, 1020, 1040, 1140}, "36"},
        {"the first frame only records its time", {1000}, "STARTING"},
        {"a frame that does not move the clock gives no sample", {1000, 1020, 1020, 1040}, "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRateMeter m(*loop);
        engine::TextOptions o;
        o.text = "STARTING";
        m.text = engine::Text::create(o);
        for (engine::Ms t : c.stamps) m.onFrame(t);
        m.updateText();
        EXPECT_EQ(m.text->text(), c.shows);
        EXPECT_TRUE(m.fpsArr.empty());
    }
}

TEST_F(FrameRateMeterTest, StartShowsStartingAboveEverything) {
    auto& m = FPS();
    EXPECT_FALSE(m.started());
    ASSERT_TRUE(m.start());
    EXPECT_EQ(shown(), "STARTING");
    EXPECT_EQ(m.text->name, "FPS");
    EXPECT_DOUBLE_EQ(m.text->x, 180);
    EXPECT_DOUBLE_EQ(m.text->y, 150);
    EXPECT_DOUBLE_EQ(m.text->size(), 25);
    EXPECT_TRUE(m.text->options().bold);
    EXPECT_EQ(m.text->options().align, engine::TextAlign::Center);
    EXPECT_TRUE(onTopOfTheStage());
    auto first = m.text;
    EXPECT_FALSE(m.start());
    EXPECT_EQ(m.text, first);
}

TEST_F(FrameRateMeterTest, TheReadOutGivesTheFrameRateEveryHalfSecond) {
    FPS().start();
    alternate(490);
    EXPECT_EQ(shown(), "STARTING");
    alternate(520);
    EXPECT_EQ(shown(), "60");
    // Frames of 100 ms: 10 frames per second, from the first half-second
    // that holds them alone.
    for (int i = 0; i < 11; ++i) loop->runFrame(100);
    EXPECT_EQ(shown(), "10");
}

// A frame spanning two half-seconds fires the update twice; the second has
// no sample and keeps the last value.
TEST_F(FrameRateMeterTest, AHalfSecondWithoutFramesKeepsTheLastValue) {
    FPS().start();
    alternate(600);
    ASSERT_EQ(shown(), "60");
    loop->runFrame(1200);
    EXPECT_EQ(shown(), "60");
    alternate(loop->now() + 600);
    EXPECT_NE(shown().find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(shown().find("nan"), std::string::npos);
    EXPECT_EQ(shown().find("inf"), std::string::npos);
}

TEST_F(FrameRateMeterTest, FramesThatDoNotMoveTheClockGiveNoInfiniteRate) {
    FPS().start();
    for (int i = 0; i < 40; ++i) {
        loop->runFrame(20);
        loop->step(0);
    }
    EXPECT_EQ(shown(), "50");
}

TEST_F(FrameRateMeterTest, AChangeOfSceneKeepsTheReadOutUpdating) {
    registerLogging("a");
    registerLogging("b");
    engine::scenes().gotoScene("a");
    loop->runFrame(16);
    FPS().start();
    alternate(600);
    ASSERT_EQ(shown(), "60");
    engine::scenes().gotoScene("b", "crossFade", 100);
    for (int i = 0; i < 60; ++i) loop->runFrame(20);
    EXPECT_EQ(engine::scenes().currentName(), "b");
    EXPECT_EQ(shown(), "50");
    EXPECT_TRUE(onTopOfTheStage());
}

// The HUD's popup comes to the front when it shows; the meter goes back on
// top of it at the next frame.
class FrameRateMeterGameTest : public fetest::FrontendTest {};

TEST_F(FrameRateMeterGameTest, TheOpeningCinematicStartsItInDeveloperBuilds) {
    vh::StartupOptions o;
    o.devMode = true;
    start(o);
    ASSERT_TRUE(untilIntroStarts());
    ASSERT_NE(loop->findService<FrameRateMeter>(), nullptr);
    EXPECT_TRUE(FPS().started());
    const auto& top = display->stage().children();
    EXPECT_EQ(top.back(), vh::developerOverlay().groupPtr());
}

TEST_F(FrameRateMeterGameTest, ItStaysAboveTheHudAndItsPopup) {
    vh::StartupOptions o;
    o.devMode = true;
    toMenu(o);
    ASSERT_TRUE(vh::gameUI().drawn());
    vh::gameUI().showPopup("a message", "No", "Yes", [] {}, [] {});
    ASSERT_TRUE(vh::gameUI().popupShown());
    stepFor(20);
    EXPECT_EQ(display->stage().children().back(), vh::developerOverlay().groupPtr());
    EXPECT_NE(FPS().text->text(), "STARTING");
}

TEST_F(FrameRateMeterGameTest, TheReleaseBuildHasNoMeter) {
    toMenu();
    EXPECT_EQ(loop->findService<FrameRateMeter>(), nullptr);
    EXPECT_EQ(loop->findService<vh::DeveloperOverlay>(), nullptr);
}

}  // namespace
