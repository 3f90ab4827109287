// The room kit: a frame owns what it starts, the base runs itself, and only
// work through afterFrame (state writes, a sound, the popup) outlives the
// frame, within its game generation.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "runtime/core/SceneChange.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundPlayback.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/LifetimeCheck.h"

namespace {

using scenetest::Frame;
using scenetest::objectSql;
using scenetest::Rule;

// Frame 10400 with two objects; 10500 plain.
std::string kitRows() {
    return objectSql(10001, 0) + objectSql(10401, 0) + Rule(10401, 0).look("OB_A", 100, 200, 100, 80) + objectSql(10402, 0) +
           Rule(10402, 0).area(700, 100, 50, 50);
}
using vh::RoomScene;
using vh::VHScene;

// What the busy frame saw of its own steps.
struct Seen {
    std::vector<std::string> steps;
    int timerFired = 0, listenerFrames = 0, tweenEnds = 0;
};

// A frame that starts one of each kind in its steps and never stops any.
struct BusyFrame : RoomScene {
    std::shared_ptr<Seen> seen;
    std::shared_ptr<engine::Rect> box = engine::Rect::create(0, 0, 10, 10);
    void configure() override { seen->steps.push_back("configure"); }
    void onCreate(const engine::SceneEvent&) override {
        seen->steps.push_back(layer0 ? "create after the base" : "create before the base");
        layer0->insert(box);
        auto s = seen;
        engine::timers().performWithDelay(5, [s] { ++s->timerFired; }, 0);
        engine::loop().addFrameListener([s](engine::Ms) { ++s->listenerFrames; });
        engine::tweens().to(box, {{"x", 500}}, {.time = 100000, .onComplete = [s] { ++s->tweenEnds; }});
        auto& p = engine::particles();
        p.createEmitter("busyRain", 640, 0, 90);
        vh::definePreset("Rain");
        p.attach("busyRain", "Rain", 40, vh::presetDuration("Rain"));
        p.start("busyRain");
        layer3->insert(p.emitterGroup("busyRain"));
        p.startUpdates();
        vh::cielo().init(backGroup);
        vh::tuono().start(layer3, *this, {});
        if (auto loop = vh::gameUI().loopAudio("trg_click")) engine::audio().resume(loop->channel);
        if (const vh::SheetDescriptor* d = vh::requireSheet("TP.10400")) ownAtlas = vh::buildAtlas(*d);
    }
    void onEnter(const engine::SceneEvent&) override {
        seen->steps.push_back(vh::isChangingScene() ? "enter with the curtain opening" : "enter");
    }
    std::shared_ptr<engine::ImageSheet> ownAtlas;
};

class RoomKitTest : public scenetest::RoomTest {
protected:
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    void startBusyGame() {
        auto s = seen;
        vh::registerRoom(10400, [s] {
            auto r = std::make_unique<BusyFrame>();
            r->seen = s;
            return r;
        });
        startGame({Frame(10400), Frame(10500)}, kitRows());
    }
};

TEST_F(RoomKitTest, TheBaseRunsItselfAroundTheFramesHooks) {
    startBusyGame();
    enterFrame(10400);
    EXPECT_EQ(seen->steps,
              (std::vector<std::string>{"configure", "create after the base", "enter with the curtain opening"}));
    // The base opened the curtain: no frame has to ask.
    step(1000);
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_DOUBLE_EQ(vh::gameUI().fadeRect->alpha, 0);
}

// Left at once, after a few frames and after a second: nothing it started
// lives on, and nothing of it runs again.
class RoomKitStay : public RoomKitTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoomKitStay, NothingTheFrameStartedOutlivesIt) {
    startBusyGame();
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("10400", GetParam()), "");
    const int fired = seen->timerFired, frames = seen->listenerFrames;
    step(2000);
    EXPECT_EQ(seen->timerFired, fired);
    EXPECT_EQ(seen->listenerFrames, frames);
    EXPECT_EQ(seen->tweenEnds, 0);
    EXPECT_FALSE(vh::tuono().running());
    EXPECT_FALSE(vh::cielo().cieloGrp && vh::cielo().stelle);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomKitStay, ::testing::Values(0, 10, 1000),
                         [](const ::testing::TestParamInfo<int>& i) { return "after" + std::to_string(i.param) + "ms"; });

TEST_F(RoomKitTest, ThePlainRoomPassesTheLifetimeCheck) {
    startGame({Frame(10400), Frame(10500)}, kitRows());
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("10500", 1000), "");
}

// A frame whose entry schedules one state write for after it is gone; the
// object is one the shipped database has too (the gate of the first frame).
constexpr int64_t kWritten = 10001;
struct DeferringFrame : RoomScene {
    void onEnter(const engine::SceneEvent&) override {
        vh::afterFrame(4000, [](vh::GameStateWriter& w) {
            w.setState(kWritten, w.getOggettoStato(kWritten).value_or(0) + 1);
        });
    }
};

TEST_F(RoomKitTest, AStateWriteMarkedToOutliveTheFrameLandsExactlyOnce) {
    vh::registerRoom(10400, [] { return std::make_unique<DeferringFrame>(); });
    startGame({Frame(10400), Frame(10500)}, kitRows());
    ASSERT_EQ(vh::vhdb().getOggettoStato(kWritten), 0);
    enterFrame(10400);
    enterFrame(10500);   // well before the 4 s
    step(5000);
    EXPECT_EQ(vh::vhdb().getOggettoStato(kWritten), 1);
}

// A late write of two states, one of them taking the frame's sprite away.
struct DeferringSpriteFrame : RoomScene {
    void onEnter(const engine::SceneEvent&) override {
        vh::afterFrame(1000, [](vh::GameStateWriter& w) {
            w.setState(10401, -1);
            w.setState(kWritten, 1);
        });
    }
};

// Landing while its frame is still shown, the write is drawn by one redraw;
// landing in another frame, it redraws nothing there.
class LateWriteTest : public RoomKitTest {
protected:
    void lateWrite(bool stay) {
        vh::registerRoom(10400, [] { return std::make_unique<DeferringSpriteFrame>(); });
        startGame({Frame(10400), Frame(10500)}, kitRows());
        enterFrame(10400);
        ASSERT_EQ(room()->spritesNamed("OB_A").size(), 1u);
        if (!stay) enterFrame(10500);
        RoomScene* shown = room();
        const uint64_t redraws = shown->redraws;
        step(1500);
        ASSERT_EQ(room(), shown);
        EXPECT_EQ(vh::vhdb().getOggettoStato(10401), -1);
        EXPECT_EQ(vh::vhdb().getOggettoStato(kWritten), 1);
        EXPECT_EQ(shown->redraws - redraws, stay ? 1u : 0u);
        if (stay) EXPECT_TRUE(shown->spritesNamed("OB_A").empty());
    }
};

TEST_F(LateWriteTest, ItsFrameStillShownIsRedrawnOnce) { lateWrite(true); }
TEST_F(LateWriteTest, AnotherFrameShownIsNotRedrawn) { lateWrite(false); }

// Started in its frame's exit step, a late write still belongs to that
// frame: shown again when the write lands, the frame is redrawn once.
struct DeferringAtExitFrame : RoomScene {
    void onExit(const engine::SceneEvent&) override {
        vh::afterFrame(4000, [](vh::GameStateWriter& w) { w.setState(10401, -1); });
    }
};

TEST_F(LateWriteTest, StartedAtExitItsFrameShownAgainIsRedrawnOnce) {
    vh::registerRoom(10400, [] { return std::make_unique<DeferringAtExitFrame>(); });
    startGame({Frame(10400), Frame(10500)}, kitRows());
    enterFrame(10400);
    enterFrame(10500);
    enterFrame(10400);
    RoomScene* shown = room();
    ASSERT_EQ(shown->spritesNamed("OB_A").size(), 1u);
    const uint64_t redraws = shown->redraws;
    step(3000);
    ASSERT_EQ(room(), shown);
    EXPECT_EQ(vh::vhdb().getOggettoStato(10401), -1);
    EXPECT_EQ(shown->redraws - redraws, 1u);
    EXPECT_TRUE(shown->spritesNamed("OB_A").empty());
}

// A puzzle solved as soon as it is checked, whose host writes two states in
// the solve: they are drawn once, by the host's presentation.
struct SolvedAtOnce : vh::Minigame {
    void drawInit() override {}
    void checkSolution() override { solve(); }
};
struct SolvingHost : vh::PuzzleHost {
    SolvedAtOnce puzzle_;
    vh::Minigame& module() override { return puzzle_; }
    void worldEffects(vh::GameStateWriter& w, nlohmann::json&) override {
        w.setState(10401, -1);
        w.setState(kWritten, 1);
    }
};

TEST_F(RoomKitTest, ASolvesWorldEffectsAreOneRedraw) {
    vh::registerRoom(10400, [] { return std::make_unique<SolvingHost>(); });
    startGame({Frame(10400), Frame(10500)}, kitRows());
    enterFrame(10400);
    RoomScene* host = room();
    ASSERT_EQ(host->spritesNamed("OB_A").size(), 1u);
    const uint64_t redraws = host->redraws;
    vh::shownPuzzle<SolvedAtOnce>().checkSolution();
    EXPECT_EQ(vh::vhdb().getOggettoStato(10401), -1);
    EXPECT_EQ(vh::vhdb().getOggettoStato(kWritten), 1);
    EXPECT_EQ(host->redraws - redraws, 1u);
    EXPECT_TRUE(host->spritesNamed("OB_A").empty());
}

TEST_F(RoomKitTest, AResetAfterLeavingDropsTheOldGamesPendingWrite) {
    vh::registerRoom(10400, [] { return std::make_unique<DeferringFrame>(); });
    startGame({Frame(10400), Frame(10500)}, kitRows());
    enterFrame(10400);
    enterFrame(10500);
    // The reset replaces the player's copy with the shipped database; a
    // write of the old game arriving after it would land in the fresh copy.
    ASSERT_TRUE(vh::vhdb().resetData());
    const auto fresh = vh::vhdb().getOggettoStato(kWritten);
    ASSERT_TRUE(fresh);
    step(5000);
    EXPECT_EQ(vh::vhdb().getOggettoStato(kWritten), fresh);
}

// A frame whose entry asks for a sound and the message popup after it is gone.
struct DeferringHudFrame : RoomScene {
    void onEnter(const engine::SceneEvent&) override {
        vh::afterFrame(4000, [](vh::GameStateWriter& w) {
            w.playSound("trg_leva_insert", 0.5);
            w.showPopup("later", "left", "right", {}, [] { vh::gameUI().hidePopup(); });
        });
    }
};

TEST_F(RoomKitTest, ASoundAndThePopupMarkedToOutliveTheFrameShowOverTheNextOneUnlessANewGameBegan) {
    vh::registerRoom(10400, [] { return std::make_unique<DeferringHudFrame>(); });
    startGame({Frame(10400), Frame(10500)}, kitRows());
    int sounds = 0;
    vh::soundPlayback().onSoundStarted = [&sounds](const std::string& n) { sounds += n == "trg_leva_insert"; };
    for (bool newGame : {false, true}) {
        SCOPED_TRACE(newGame ? "a new game meanwhile" : "left only");
        sounds = 0;
        enterFrame(10400);
        enterFrame(10500);   // well before the 4 s
        ASSERT_EQ(sounds, 0);
        ASSERT_FALSE(vh::gameUI().popupShown());
        if (newGame) vh::startNewGameGeneration();
        step(5000);
        ASSERT_EQ(sceneName(), "10500");
        EXPECT_EQ(sounds, newGame ? 0 : 1);
        EXPECT_EQ(vh::gameUI().popupShown(), !newGame);
        vh::gameUI().hidePopup();
        step(500);
    }
    vh::soundPlayback().onSoundStarted = nullptr;
}

TEST_F(RoomKitTest, RunLongFieldsGoBackOnANewGameUnlessKept) {
    vh::RunLong<int> visits{0};
    vh::RunLong<int> dust{0, vh::OnNewGame::Keep};
    *visits = 3;
    *dust = 7;
    vh::startNewGameGeneration();
    EXPECT_EQ(*visits, 0);
    EXPECT_EQ(*dust, 7);
}

}  // namespace
