/*
 * Drives the scene manager frame by frame and compares what happened with a log of lifecycle
 * steps. A test queues changes with gotoScene, then moves the loop forward in 1 ms frames; a
 * request takes effect at the start of a following frame, so the checks name exact times. Recorder
 * scenes write their steps into the fixture's shared Log, and take() empties it so that the next
 * comparison sees new lines only. The tests also cover name lookup, parameters, view alpha, errors
 * thrown by a step and the place of the views on the stage.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"

using engine::Loop;
using engine::Ms;
using engine::Scene;
using engine::SceneEvent;

namespace {

// Lives outside the scenes, so its lines and counts can still be read after the manager has
// discarded the scene that wrote them.
struct Log {
    std::vector<std::string> lines;
    int made = 0, freed = 0;
};

// Writes every step it receives to the log, with what the manager reports
// at that moment where it matters.
class Recorder : public Scene {
public:
    explicit Recorder(Log& log) : log_(log) { ++log_.made; }
    ~Recorder() override { ++log_.freed; }
    void create(const SceneEvent& e) override {
        add("create current=" + engine::scenes().currentName() + " previous=" + engine::scenes().previousName());
        // Copied because the tests look at the parameters long after create has returned.
        params = e.params;
        // An instance used for two visits would hold two entries here; EveryVisitBuildsAFreshScene
        // relies on that.
        fields.push_back(1);
    }
    void willEnter(const SceneEvent&) override { add("willEnter"); }
    void enter(const SceneEvent&) override { add("enter"); }
    void exit(const SceneEvent&) override { add("exit"); }
    void didExit(const SceneEvent&) override { add("didExit"); }
    void destroy(const SceneEvent&) override { add("destroy"); }
    nlohmann::json params;
    std::vector<int> fields;  // what one visit keeps

private:
    // The constructor receives just the log, so the name in the prefix is set on the scene after
    // construction and before create runs.
    void add(const std::string& step) { log_.lines.push_back(name + "." + step); }
    Log& log_;
};

// Members are initialised in declaration order, so the loop exists before engine::scenes() is
// called for the reference.
class SceneTest : public testing::Test {
protected:
    SceneTest() {
        loop.setConsoleEcho(false);
        for (const char* n : {"menu", "libro", "intro"})
            sm.registerScene(n, [this] { return std::make_unique<Recorder>(log); });
    }
    // Runs frames of 1 ms until time t.
    void at(Ms t) { loop.step(t - loop.now(), 1); }
    std::vector<std::string> take() {
        // A moved-from vector has an unspecified content, so the clear() below is what guarantees
        // an empty log for the next step.
        auto l = std::move(log.lines);
        log.lines.clear();
        return l;
    }
    Loop loop;
    engine::SceneManager& sm = engine::scenes();
    Log log;
};

}  // namespace

// The change requested at 1 starts at 2 and lasts 100 ms, so it ends at 102. The old scene gets
// exit at the start, but didExit and destroy wait until the new scene has entered.
TEST_F(SceneTest, OldSceneExitsBeforeTheNewOneIsCreatedAndIsDiscardedAfterEnter) {
    sm.gotoScene("intro");
    at(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"intro.create current=intro previous=", "intro.willEnter", "intro.enter"}));

    sm.gotoScene("menu", "crossFade", 100);
    at(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"intro.exit", "menu.create current=menu previous=intro", "menu.willEnter"}));
    // Both scenes are alive during the effect, since the old view is still being shown.
    EXPECT_EQ(log.freed, 0);
    at(101);
    EXPECT_TRUE(take().empty());
    at(102);
    EXPECT_EQ(take(), (std::vector<std::string>{"menu.enter", "intro.didExit", "intro.destroy"}));
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(log.freed, 1);
    EXPECT_EQ(sm.currentName(), "menu");
    EXPECT_EQ(sm.previousName(), "intro");
    EXPECT_FALSE(sm.isChanging());
}

TEST_F(SceneTest, ARequestMadeInsideACallbackIsCarriedOutBetweenEvents) {
    sm.gotoScene("intro");
    at(1);
    std::string seenRightAfter;
    // Created at time 1 with a delay of 10, so it fires in the frame at 11.
    engine::timers().performWithDelay(10, [&] {
        sm.gotoScene("menu");
        seenRightAfter = sm.currentName();
        log.lines.push_back("timer ends");
    });
    // Drops the lines of intro's own arrival, which are not under test here.
    take();
    at(11);
    EXPECT_EQ(seenRightAfter, "intro");
    // The callback runs to its end with intro still current; no scene step has cut into it.
    EXPECT_EQ(take(), std::vector<std::string>{"timer ends"});
    at(12);  // the next frame start
    EXPECT_EQ(take(), (std::vector<std::string>{"intro.exit", "menu.create current=menu previous=intro", "menu.willEnter",
                                                "menu.enter", "intro.didExit", "intro.destroy"}));
}

// A request made inside enter is queued: flash finishes its own change in frame 1, and libro
// replaces it in frame 2.
TEST_F(SceneTest, RequestFromASceneStepRunsAfterTheChange) {
    struct Redirect : Recorder {
        using Recorder::Recorder;
        void enter(const SceneEvent& e) override {
            Recorder::enter(e);
            engine::scenes().gotoScene("libro");
        }
    };
    sm.registerScene("flash", [this] { return std::make_unique<Redirect>(log); });
    sm.gotoScene("flash");
    at(1);
    EXPECT_EQ(sm.currentName(), "flash");
    at(2);
    EXPECT_EQ(sm.currentName(), "libro");
    EXPECT_EQ(sm.previousName(), "flash");
}

// The fade runs from 1 to 101 although there is no scene to leave, and the cross-fade from 102 to
// 202. The second request neither cuts the first short nor gets lost.
TEST_F(SceneTest, RequestsDuringATransitionFollowInOrder) {
    sm.gotoScene("intro", "fade", 100);
    sm.gotoScene("menu", "crossFade", 100);
    at(50);
    EXPECT_EQ(sm.currentName(), "intro");
    EXPECT_TRUE(sm.isChanging());
    at(101);
    EXPECT_EQ(sm.currentName(), "intro");
    at(102);  // the fade ended at 101; the next change starts at the next frame
    EXPECT_EQ(sm.currentName(), "menu");
    at(300);
    EXPECT_FALSE(sm.isChanging());
    // Of the two scenes just intro has been discarded; menu is still current.
    EXPECT_EQ(log.freed, 1);
}

TEST_F(SceneTest, FrameIdsAsNumberOrTextNameTheSameScene) {
    int made = 0;
    sm.registerScene(100000, [&] {
        ++made;
        return std::make_unique<Scene>();
    });
    // Leading zeros are dropped from digit strings, but one zero remains when there is nothing
    // else. Text with other characters passes through as it is.
    EXPECT_EQ(engine::SceneManager::normalizeName("0100000"), "100000");
    EXPECT_EQ(engine::SceneManager::normalizeName("000"), "0");
    EXPECT_EQ(engine::SceneManager::normalizeName("menu"), "menu");
    EXPECT_EQ(engine::SceneManager::normalizeName("-5"), "-5");
    sm.gotoScene("100000");
    at(1);
    sm.gotoScene(100000);
    at(2);
    sm.gotoScene("0100000");
    at(3);
    // Going to the scene that is already current counts as a full visit, so three requests under
    // three spellings build three scenes, and the previous name equals the current one.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(sm.currentName(), "100000");
    EXPECT_EQ(sm.previousName(), "100000");
    ASSERT_NE(sm.getScene(100000), nullptr);
    EXPECT_EQ(sm.getScene("100000"), sm.currentScene());
    EXPECT_EQ(sm.getScene("menu"), nullptr);
    EXPECT_EQ(sm.currentScene()->name, "100000");
}

TEST_F(SceneTest, EveryVisitBuildsAFreshScene) {
    sm.gotoScene("menu");
    at(1);
    // The cast holds because the fixture's factory for menu builds a Recorder. The pointer is good
    // until the next change, which frees the scene.
    auto* first = static_cast<Recorder*>(sm.currentScene());
    first->fields.push_back(2);
    sm.gotoScene("libro");
    at(2);
    sm.gotoScene("menu");
    at(3);
    auto* again = static_cast<Recorder*>(sm.currentScene());
    // The first visit ended with {1, 2}. Just the 1 from create shows that nothing was carried
    // over.
    EXPECT_EQ(again->fields, std::vector<int>{1});
    EXPECT_EQ(log.made, 3);
    EXPECT_EQ(log.freed, 2);
}

TEST_F(SceneTest, UnknownNameChangesNothing) {
    sm.gotoScene("menu");
    at(1);
    take();
    // Empties the console so that the comparison below sees the failed request's line alone.
    loop.takeConsole();
    sm.gotoScene("nowhere", "crossFade", 100);
    at(5);
    EXPECT_EQ(sm.currentName(), "menu");
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(loop.takeConsole(), std::vector<std::string>{"scene not found: nowhere"});
    // A change of 100 ms accepted at time 1 would still be running at 5, so this shows that none
    // was begun.
    EXPECT_FALSE(sm.isChanging());
    // A good request after a bad one still goes through.
    sm.gotoScene("nowhere");
    sm.gotoScene("libro");
    at(10);
    EXPECT_EQ(sm.currentName(), "libro");
}

TEST_F(SceneTest, ResolverServesNamesWithoutARegisteredFactory) {
    std::vector<std::string> asked;
    // An empty factory means that the name is unknown. This resolver accepts digit strings of five
    // or more characters, so "10000" gets a factory and "12" does not.
    sm.setResolver([&](const std::string& name) -> engine::SceneFactory {
        asked.push_back(name);
        if (name.size() < 5 || name.find_first_not_of("0123456789") != std::string::npos) return {};
        return [this] { return std::make_unique<Recorder>(log); };
    });
    sm.gotoScene(10000);
    at(1);
    EXPECT_EQ(sm.currentName(), "10000");
    sm.gotoScene("menu");  // registered: the resolver is not asked
    sm.gotoScene("12");
    at(5);
    EXPECT_EQ(sm.currentName(), "menu");
    // Compared before the hasScene calls, whose answers for unregistered names also depend on the
    // resolver.
    EXPECT_EQ(asked, (std::vector<std::string>{"10000", "12"}));
    EXPECT_TRUE(sm.hasScene("020000"));
    EXPECT_FALSE(sm.hasScene("12"));
}

TEST_F(SceneTest, ParamsReachTheNewSceneAndDefaultToAnEmptyObject) {
    // The nested braces make a JSON object with one key, not an array, because the inner pair
    // starts with a string.
    sm.gotoScene("menu", "", 0, {{"from", 300200}});
    at(1);
    EXPECT_EQ(static_cast<Recorder*>(sm.currentScene())->params, (nlohmann::json{{"from", 300200}}));
    sm.gotoScene("libro");
    at(2);
    EXPECT_EQ(static_cast<Recorder*>(sm.currentScene())->params, nlohmann::json::object());
}

// A cross-fade moves both alphas over the whole time. A fade uses the first half to hide the old
// view and the second to show the new one: with 1500 ms, 250 gives 1 - 250/750 = 2/3 for the old
// view, and 1125 gives (1125 - 750)/750 = 0.5 for the new one.
TEST_F(SceneTest, CrossFadeAndFadeDriveTheViewsAlpha) {
    struct Case {
        const char* effect;
        Ms at;  // ms into the effect
        double oldAlpha, newAlpha;
    };
    const Case cases[] = {
        {"crossFade", 250, 0.75, 0.25}, {"crossFade", 500, 0.5, 0.5}, {"fade", 250, 2.0 / 3, 0},
        {"fade", 750, 0, 0},            {"fade", 1125, 0, 0.5},       {"", 0, 1, 1},
    };
    for (const Case& c : cases) {
        Loop fresh;
        fresh.setConsoleEcho(false);
        // Fetched after the fresh loop is made, so that fresh.step drives this manager and not the
        // fixture's.
        auto& m = engine::scenes();
        Log l;
        m.registerScene("a", [&] { return std::make_unique<Recorder>(l); });
        m.registerScene("b", [&] { return std::make_unique<Recorder>(l); });
        m.gotoScene("a");
        fresh.step(1, 1);
        // A shared pointer of its own keeps the view readable after its scene has been discarded.
        auto oldView = m.currentScene()->view;
        Ms time = std::string(c.effect) == "fade" ? 1500 : 1000;
        m.gotoScene("b", c.effect, time);
        fresh.step(1 + c.at, 1);  // the change starts at the next frame
        ASSERT_EQ(m.currentName(), "b");
        auto newView = m.currentScene()->view;
        EXPECT_NEAR(oldView->alpha, c.oldAlpha, 1e-9) << c.effect << " " << c.at;
        EXPECT_NEAR(newView->alpha, c.newAlpha, 1e-9) << c.effect << " " << c.at;
        // Runs past the end of the effect from whichever point the case had reached.
        fresh.step(time, 1);
        EXPECT_EQ(newView->alpha, 1.0);
        EXPECT_TRUE(oldView->removed());
    }
}

TEST_F(SceneTest, ErrorsInAStepGoThroughTheBoundaryAndTheChangeGoesOn) {
    struct Broken : Recorder {
        using Recorder::Recorder;
        // Throws without logging, so the log starts with willEnter.
        void create(const SceneEvent&) override { throw engine::Error("no sheet"); }
    };
    int errors = 0;
    loop.addUnhandledErrorListener([&](engine::UnhandledError& e) {
        ++errors;
        e.handled = true;
    });
    sm.registerScene("broken", [this] { return std::make_unique<Broken>(log); });
    sm.gotoScene("broken");
    at(1);
    EXPECT_EQ(errors, 1);
    // The failed create does not stop the change: the remaining steps run and the scene becomes
    // current.
    EXPECT_EQ(take(), (std::vector<std::string>{"broken.willEnter", "broken.enter"}));
    EXPECT_EQ(sm.currentName(), "broken");
}

// Builds its own loop and display instead of using the fixture, because the views need a real
// stage to hang in.
TEST(SceneStage, ViewsLieInAGroupAtTheBottomOfTheStage) {
    Loop loop;
    loop.setConsoleEcho(false);
    engine::DisplayOptions o;
    o.headless = true;
    engine::Display display(o);
    // Put on the stage before any scene exists, so the scene group has to go in beneath it rather
    // than on top.
    auto hud = engine::Group::create(&display.stage());
    auto& sm = engine::scenes();
    sm.registerScene("a", [] { return std::make_unique<Scene>(); });
    sm.registerScene("b", [] { return std::make_unique<Scene>(); });
    sm.gotoScene("a");
    loop.step(20);
    ASSERT_EQ(display.stage().numChildren(), 2);
    EXPECT_EQ(display.stage().children()[0], sm.root());
    EXPECT_EQ(display.stage().children()[1], hud);
    EXPECT_EQ(sm.currentScene()->view->parent(), sm.root().get());
    // Held weakly, so that expiry proves that neither the manager nor the stage keeps the old view
    // after the change.
    std::weak_ptr<engine::Group> oldView = sm.currentScene()->view;
    sm.gotoScene("b", "crossFade", 100);
    loop.step(200);
    EXPECT_TRUE(oldView.expired());
    EXPECT_EQ(sm.root()->numChildren(), 1);
    display.render();
}
