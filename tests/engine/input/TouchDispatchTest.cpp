// Touch dispatch: which objects hear a touch, in which order, and focus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Loop.h"

using engine::Group;
using engine::Rect;
using engine::TouchEvent;

namespace {

// Two overlapping rectangles: "bottom" covers x 100..300, "top" (inserted
// later, so above it) covers x 200..400; both y 100..300. Point A (150, 200)
// hits bottom only, B (250, 200) both, C (350, 200) top only, D (600, 600)
// nothing.
struct Scene {
    engine::Loop loop;
    std::unique_ptr<engine::Display> display;
    // Borrowed from the engine, set in the constructor; the Scene neither owns nor deletes it.
    engine::Input* in = nullptr;
    std::shared_ptr<Group> layer;
    std::shared_ptr<Rect> bottom, top;
    std::vector<std::string> log;
    // What each listener returns; the hooks run before returning.
    bool topConsumes = true, bottomConsumes = true;
    // Empty unless a case sets one. Cases do so after the constructor has registered the
    // listeners, which works because listen() captures references to these members and reads them
    // at each call.
    std::function<void(const TouchEvent&)> topHook, bottomHook;

    // The display has to exist before the layer, which is created on its stage. The order of the
    // two inserts decides which rectangle lies on top.
    Scene() {
        loop.setConsoleEcho(false);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
        in = &engine::input();
        layer = Group::create(&display->stage());
        // The first two numbers are the centre, the last two the size: 200 ± 100 gives 100..300 on
        // both axes.
        bottom = Rect::create(200, 200, 200, 200);
        top = Rect::create(300, 200, 200, 200);
        bottom->name = "bottom";
        top->name = "top";
        layer->insert(bottom);
        layer->insert(top);
        listen(bottom, bottomConsumes, bottomHook);
        listen(top, topConsumes, topHook);
        // Returning false lets a case see that an event got this far without it counting as
        // consumed; injectTouch() then reports false.
        in->addTouchListener([this](const TouchEvent& e) {
            log.push_back(std::string("global:") + engine::touchPhaseName(e.phase));
            return false;
        });
    }
    // Without this line the members would go in reverse order, and the log, the hooks and the
    // object handles would be gone before the display. Resetting it here takes the display down
    // while everything the listeners refer to still exists.
    ~Scene() { display.reset(); }

    // The flag and the hook are captured by reference so that a case can change them later; they
    // must therefore be members of the Scene, not locals of the caller.
    void listen(const std::shared_ptr<engine::DisplayObject>& o, bool& consumes,
                std::function<void(const TouchEvent&)>& hook) {
        // A raw pointer, because a shared_ptr captured in the object's own listener would keep the
        // object alive through itself, and the case that drops the last handle would prove
        // nothing.
        engine::DisplayObject* raw = o.get();
        o->addTouchListener([this, raw, &consumes, &hook](const TouchEvent& e) {
            EXPECT_EQ(e.target, raw);
            // Logged before the hook runs: the hook may throw or let go of the object, and the
            // name can't be read after that.
            log.push_back(raw->name + ":" + engine::touchPhaseName(e.phase));
            if (hook) hook(e);
            // Read after the hook, from the Scene rather than the object, so it stays valid when
            // the hook has just released the object.
            return consumes;
        });
    }
    // Unlike listen(), this takes its answer by value and logs "hit" instead of the phase, so a
    // second listener on the same object can be told from the first in the log.
    void listenAlways(const std::shared_ptr<engine::DisplayObject>& o, bool consumes) {
        engine::DisplayObject* raw = o.get();
        o->addTouchListener([this, raw, consumes](const TouchEvent&) {
            log.push_back(raw->name + ":hit");
            return consumes;
        });
    }
};

struct P {
    double x, y;
};
const P A{150, 200}, B{250, 200}, C{350, 200}, D{600, 600};

// The phase is passed to injectTouch() as text. The id tells fingers apart; single-finger cases
// leave it at 0.
struct Step {
    std::string phase;
    P at;
    int id = 0;
};

// The setup runs on a finished Scene before the first step. The expected list is the whole log in
// exact order, so an extra event fails a case just as a missing one does, and an empty list means
// that nobody heard anything.
struct Case {
    std::string name;
    std::function<void(Scene&)> setup;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The table is built when the tests are registered, before any Scene exists, so each setup
// receives its Scene as an argument. Hooks may capture it by reference because the steps run while
// that Scene is still alive.
std::vector<Case> cases() {
    return {
        {"TopConsumes", [](Scene&) {}, {{"began", B}}, {"top:began"}},
        {"TopPassesToTheObjectBelow", [](Scene& s) { s.topConsumes = false; }, {{"began", B}},
         {"top:began", "bottom:began"}},
        {"NobodyConsumesGoesToGlobalListeners",
         [](Scene& s) { s.topConsumes = s.bottomConsumes = false; },
         {{"began", B}},
         {"top:began", "bottom:began", "global:began"}},
        {"OnlyObjectsUnderThePoint", [](Scene&) {}, {{"began", A}, {"ended", A}}, {"bottom:began", "bottom:ended"}},
        {"NothingUnderThePoint", [](Scene&) {}, {{"began", D}}, {"global:began"}},
        {"ObjectWithoutListenersIsNoCandidate", [](Scene& s) { s.top->clearTouchListeners(); }, {{"began", B}},
         {"bottom:began"}},
        {"AlphaZeroTakesNoTouch", [](Scene& s) { s.top->alpha = 0; }, {{"began", B}}, {"bottom:began"}},
        {"InvisibleTakesNoTouch", [](Scene& s) { s.top->isVisible = false; }, {{"began", C}}, {"global:began"}},
        {"HitTestableAlphaZeroTakesTouches",
         [](Scene& s) {
             s.top->alpha = 0;
             // The flag outweighs the object's own alpha of 0; without it the touch at B would
             // fall through to bottom, as in AlphaZeroTakesNoTouch.
             s.top->isHitTestable = true;
         },
         {{"began", B}},
         {"top:began"}},
        {"HitTestableInvisibleTakesTouches",
         [](Scene& s) {
             s.top->isVisible = false;
             s.top->isHitTestable = true;
         },
         {{"began", C}},
         {"top:began"}},
        {"AncestorAtAlphaZeroHidesItsChildren", [](Scene& s) { s.layer->alpha = 0; }, {{"began", B}},
         {"global:began"}},
        {"HitTestableChildOfHiddenGroupStaysHidden",
         [](Scene& s) {
             s.layer->isVisible = false;
             // The flag on the child makes up for the child's own state alone. The hidden parent
             // still cuts off the whole branch, so C reaches the global listener.
             s.top->isHitTestable = true;
         },
         {{"began", C}},
         {"global:began"}},
        {"HitTestableHiddenGroupPassesTouchesToChildren",
         [](Scene& s) {
             s.layer->alpha = 0;
             // Here the flag sits on the hidden group itself, which opens the branch again; top
             // needs no flag of its own.
             s.layer->isHitTestable = true;
         },
         {{"began", B}},
         {"top:began"}},
        {"MovedAndEndedGoToWhatIsUnderTheFinger",
         [](Scene&) {},
         {{"began", C}, {"moved", B}, {"moved", A}, {"ended", A}},
         {"top:began", "top:moved", "bottom:moved", "bottom:ended"}},
        {"FocusFollowsTheFingerAnywhere",
         [](Scene& s) {
             s.topHook = [&s](const TouchEvent& e) {
                 // From here on the position no longer matters: A lies over bottom and D over
                 // nothing, yet both go to top.
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
             };
         },
         {{"began", C}, {"moved", A}, {"moved", D}, {"ended", D}},
         {"top:began", "top:moved", "top:moved", "top:ended"}},
        {"FocusEndsWithItsTouch",
         [](Scene& s) {
             s.topHook = [&s](const TouchEvent& e) {
                 // Focus taken at the began is gone after the ended, so the next began at A is
                 // decided by position again and goes to bottom.
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
             };
         },
         {{"began", C}, {"ended", C}, {"began", A}},
         {"top:began", "top:ended", "bottom:began"}},
        {"FocusHandedToAnotherObject",
         [](Scene& s) {
             s.topHook = [&s](const TouchEvent& e) {
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
                 // The moved event being delivered stays with top, which consumes it. The change
                 // shows from the next event on: C lies over top alone, yet bottom hears it, and
                 // then the ended at D.
                 if (e.phase == engine::TouchPhase::Moved) s.in->setFocus(s.bottom.get());
             };
         },
         {{"began", C}, {"moved", C}, {"moved", C}, {"ended", D}},
         {"top:began", "top:moved", "bottom:moved", "bottom:ended"}},
        {"FocusReleased",
         [](Scene& s) {
             s.topHook = [&s](const TouchEvent& e) {
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
                 // With the focus gone, the second moved at A is hit tested and finds bottom. The
                 // first one still went to top, because the focus held when it arrived.
                 if (e.phase == engine::TouchPhase::Moved) s.in->setFocus(nullptr);
             };
         },
         {{"began", C}, {"moved", A}, {"moved", A}},
         {"top:began", "top:moved", "bottom:moved"}},
        {"FocusedObjectThatIsRemovedLosesTheFocus",
         [](Scene& s) {
             s.topHook = [&s](const TouchEvent& e) {
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
                 // The Scene still holds a handle, so top is out of the tree but not destroyed. It
                 // is the removal that ends the focus.
                 if (e.phase == engine::TouchPhase::Moved) s.top->removeSelf();
             };
         },
         {{"began", C}, {"moved", A}, {"moved", A}},
         {"top:began", "top:moved", "bottom:moved"}},
        {"RemovedDuringDispatchIsSkipped",
         [](Scene& s) {
             // Both rectangles lie under B. Top has to pass the touch on so that bottom's turn
             // comes, by which time the hook has taken it out of the tree.
             s.topConsumes = false;
             s.topHook = [&s](const TouchEvent&) { s.bottom->removeSelf(); };
         },
         {{"began", B}},
         {"top:began", "global:began"}},
        {"RemovingItselfPassesOnToTheObjectsBelow",
         [](Scene& s) {
             s.topConsumes = false;
             s.topHook = [&s](const TouchEvent&) {
                 // Has to come before the reset, which leaves s.top null. Together the two let the
                 // object go while its own listener is still running, and the same event must
                 // still go on to bottom.
                 s.top->removeSelf();
                 s.top.reset();  // the tree held the last strong handle
             };
         },
         {{"began", B}, {"ended", B}},
         {"top:began", "bottom:began", "bottom:ended"}},
        {"RemovedObjectsNeverTakeTouches",
         [](Scene& s) {
             s.top->removeSelf();
             // The flag does not bring back an object outside the tree, although top would
             // otherwise be hit at B.
             s.top->isHitTestable = true;
         },
         {{"began", B}},
         {"bottom:began"}},
        {"InsertedDuringDispatchWaitsForTheNextEvent",
         [](Scene& s) {
             // Top has to pass the touch on, or bottom's hook, which does the inserting, would not
             // run.
             s.topConsumes = false;
             s.bottomHook = [&s](const TouchEvent& e) {
                 if (e.phase != engine::TouchPhase::Began) return;
                 // Covers 225..275 by 175..225, so B lies inside it.
                 auto r = Rect::create(250, 200, 50, 50);
                 r->name = "new";
                 s.listenAlways(r, true);
                 // Inserted last and so above the others. The began in progress does not reach it,
                 // but the moved asks it first, and it consumes before top and bottom are asked.
                 s.layer->insert(r);
             };
         },
         {{"began", B}, {"moved", B}},
         {"top:began", "bottom:began", "new:hit"}},
        {"ThrowingListenerIsContained",
         [](Scene& s) {
             // Marking the error as handled keeps the loop from quitting over it.
             s.loop.addUnhandledErrorListener([](engine::UnhandledError& e) { e.handled = true; });
             // The throw comes before the listener can return topConsumes, which is true here. The
             // touch counts as not consumed, so bottom hears it as well.
             s.topHook = [](const TouchEvent&) { throw std::runtime_error("boom"); };
         },
         {{"began", B}},
         {"top:began", "bottom:began"}},
        {"MultitouchOffIgnoresTheSecondFinger",
         [](Scene&) {},
         {{"began", C, 1}, {"began", A, 2}, {"moved", A, 2}, {"ended", C, 1}, {"began", A, 2}},
         {"top:began", "top:ended", "bottom:began"}},
        {"MultitouchOnTakesEveryFinger",
         [](Scene& s) { s.in->setMultitouch(true); },
         {{"began", C, 1}, {"began", A, 2}, {"ended", A, 2}, {"ended", C, 1}},
         {"top:began", "bottom:began", "bottom:ended", "top:ended"}},
        {"FocusIsPerTouch",
         [](Scene& s) {
             s.in->setMultitouch(true);
             s.topHook = [&s](const TouchEvent& e) {
                 // Only finger 1 begins on top and takes the focus. At the same point A, its moved
                 // goes to top while the moved of finger 2 goes to bottom.
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
             };
         },
         {{"began", C, 1}, {"began", A, 2}, {"moved", A, 1}, {"moved", A, 2}},
         {"top:began", "bottom:began", "top:moved", "bottom:moved"}},
        {"EventsOfATouchThatNeverBeganAreIgnored", [](Scene&) {}, {{"moved", B}, {"ended", B}}, {}},
        {"PieceMovedAwayInItsOwnEndedStillLetsTheEndedReachBelow",
         [](Scene& s) {
             s.topHook = [&s](const TouchEvent& e) {
                 // Moving away does not end the delivery under way: bottom still hears the ended
                 // after top. The next began at B finds bottom alone.
                 if (e.phase == engine::TouchPhase::Ended) s.top->x = -1000;   // parked off the canvas
             };
             s.topConsumes = false;
         },
         {{"began", B}, {"ended", B}, {"began", B}},
         {"top:began", "bottom:began", "top:ended", "bottom:ended", "bottom:began"}},
        {"ListenersDetachedByAnEarlierOneOfTheSameObjectDoNotRun",
         [](Scene& s) {
             s.topConsumes = false;
             s.topHook = [&s](const TouchEvent&) { s.top->clearTouchListeners(); };
             // Added after the constructor's listener and so called after it. It would log
             // "top:hit", but the first listener has cleared it by then. At the second began top
             // has no listeners left and is no candidate.
             s.listenAlways(s.top, true);   // a second listener of top
         },
         {{"began", C}, {"began", C}},
         {"top:began", "global:began", "global:began"}},
        {"NonConsumingListenerLetsTheNextListenerOfTheSameObjectRun",
         [](Scene& s) {
             s.topConsumes = false;
             // The first listener passes the touch on and this one takes it, so bottom, which also
             // lies under B, hears nothing.
             s.listenAlways(s.top, true);
         },
         {{"began", B}},
         {"top:began", "top:hit"}},
        {"GroupHearsAfterEveryChildThatPassesTheTouchOn",
         [](Scene& s) {
             // Both children have to pass the touch on before the layer around them is asked.
             s.topConsumes = s.bottomConsumes = false;
             s.layer->name = "layer";
             s.listenAlways(s.layer, true);
         },
         {{"began", B}},
         {"top:began", "bottom:began", "layer:hit"}},
        {"FocusHandedOverWithinAChildsHandlerReachesTheGroup",
         [](Scene& s) {
             s.layer->name = "layer";
             s.listenAlways(s.layer, true);
             s.topHook = [&s](const TouchEvent& e) {
                 // The layer misses the began because top consumes it. With the focus it then
                 // hears the moved and the ended at D, where neither it nor a child is hit.
                 if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.layer.get());
             };
         },
         {{"began", C}, {"moved", D}, {"ended", D}},
         {"top:began", "layer:hit", "layer:hit"}},
        {"GroupHearsTouchesOnItsChildrenAfterThem",
         [](Scene& s) {
             s.topConsumes = false;
             s.layer->name = "layer";
             s.listenAlways(s.layer, true);
         },
         {{"began", C}},
         {"top:began", "layer:hit"}},
        {"GroupOutsideItsChildrenHearsNothing",
         [](Scene& s) {
             s.layer->name = "layer";
             // A listener gives the group no area of its own: it is hit through its children, and
             // none of them lies under D.
             s.listenAlways(s.layer, true);
         },
         {{"began", D}},
         {"global:began"}},
        {"MaskClipsHits",
         [](Scene& s) {
             // Clips at x 300: C at 350 falls outside although top is there, B at 250 inside.
             s.layer->mask = engine::Bounds{0, 0, 300, 800};
         },
         {{"began", C}, {"began", B}},
         {"global:began", "top:began"}},
        {"HitsFollowGroupTransforms",
         [](Scene& s) {
             // C at 350 now hits bottom alone, and 550 hits top alone.
             s.layer->x = 200;  // bottom now covers x 300..500 and top 400..600
         },
         {{"began", C}, {"ended", C}, {"began", P{550, 200}}},
         {"bottom:began", "bottom:ended", "top:began"}},
    };
}

class Dispatch : public ::testing::TestWithParam<Case> {};

}  // namespace

// A fresh Scene for each case keeps focus, active touches and the log from leaking into the next
// one.
TEST_P(Dispatch, Delivers) {
    const Case& c = GetParam();
    Scene s;
    c.setup(s);
    for (const Step& st : c.steps) s.in->injectTouch(st.phase, st.at.x, st.at.y, st.id);
    EXPECT_EQ(s.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dispatch, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(TouchEvents, CarryStartPointTimeAndConsumption) {
    Scene s;
    // Moves the clock off 0, so that the time of 250 checked below must come from the loop.
    s.loop.step(250);
    std::vector<TouchEvent> seen;
    // Removes the Scene's own listener, so that the one added next is the only one top has.
    s.top->clearTouchListeners();
    s.top->addTouchListener([&](const TouchEvent& e) {
        seen.push_back(e);
        // Needed for the next two events, whose points lie far outside top.
        if (e.phase == engine::TouchPhase::Began) s.in->setFocus(s.top.get());
        return true;
    });
    EXPECT_TRUE(s.in->injectTouch(engine::TouchPhase::Began, 350, 210, 0));
    EXPECT_EQ(s.in->focus(0), s.top.get());
    EXPECT_TRUE(s.in->injectTouch("moved", 700, 710, 0));
    EXPECT_TRUE(s.in->injectTouch("ended", 720, 730, 0));
    EXPECT_EQ(s.in->focus(0), nullptr);
    EXPECT_EQ(s.in->activeTouches(), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].phase, engine::TouchPhase::Ended);
    // The start stays at the began's 350, 210 although the finger has since moved twice.
    EXPECT_DOUBLE_EQ(seen[2].xStart, 350);
    EXPECT_DOUBLE_EQ(seen[2].yStart, 210);
    EXPECT_DOUBLE_EQ(seen[2].x, 720);
    EXPECT_DOUBLE_EQ(seen[2].y, 730);
    EXPECT_DOUBLE_EQ(seen[0].time, 250);
    // Nothing under the point and no listener that consumes.
    EXPECT_FALSE(s.in->injectTouch("began", 900, 700, 0));
    // An unknown phase name is turned down with false rather than an exception.
    EXPECT_FALSE(s.in->injectTouch("sideways", 900, 700, 0));
}

TEST(TouchEvents, CancelAllSendsCancelledToEveryActiveTouch) {
    Scene s;
    // Without this the second finger would be ignored and only one cancel would follow.
    s.in->setMultitouch(true);
    s.in->injectTouch("began", C.x, C.y, 1);
    s.in->injectTouch("began", A.x, A.y, 2);
    // Drops the two began entries, so the comparison covers nothing but what cancelAll() sends.
    s.log.clear();
    s.in->cancelAll();
    EXPECT_EQ(s.log, (std::vector<std::string>{"top:cancelled", "bottom:cancelled"}));
    EXPECT_EQ(s.in->activeTouches(), 0);
}

TEST(TouchEvents, HitListIsTopMostFirst) {
    Scene s;
    auto list = s.in->hitList(B.x, B.y);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], s.top);
    EXPECT_EQ(list[1], s.bottom);
    // Changes the drawing order without moving anything: the same two objects are hit, now in the
    // other order.
    s.top->toBack();
    list = s.in->hitList(B.x, B.y);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], s.bottom);
}
