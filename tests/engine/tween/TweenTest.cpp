/*
 * Checks how tweens move object properties over simulated time, from easing curves and start
 * values to handles, tags and callbacks. A test starts tweens on a Probe, steps the loop to a
 * checkpoint and compares the property with the value worked out for that moment. The start values
 * are read when a tween begins, not when it is requested, which explains the results with delays
 * and with two tweens on one property. Later tests change the set of tweens from inside callbacks
 * or remove the target, and check what still runs in that frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"

using engine::Loop;
using engine::Ms;
using engine::ObjectPtr;
using engine::TweenId;
using engine::TweenOptions;

namespace {

// A display object with a property of its own, as subclasses add them.
class Probe : public engine::DisplayObject {
public:
    static std::shared_ptr<Probe> create() { return std::shared_ptr<Probe>(new Probe); }
    double level = 0;
    // The result tells whether the name is known. Other names go to the base class, so the
    // built-in properties keep working on a Probe.
    bool setProperty(std::string_view p, double v) override {
        if (p == "level") {
            level = v;
            return true;
        }
        return DisplayObject::setProperty(p, v);
    }
    // Must know the same names as setProperty: a tween reads its start value here and writes
    // through the other.
    std::optional<double> property(std::string_view p) const override {
        if (p == "level") return level;
        return DisplayObject::property(p);
    }
};

// The loop is declared first, so it exists before engine::tweens() is called.
class TweenTest : public testing::Test {
protected:
    TweenTest() { loop.setConsoleEcho(false); }
    // Steps in 1 ms frames, so every checkpoint falls on a frame.
    void at(Ms t) { loop.step(t - loop.now(), 1); }
    Loop loop;
    engine::Tweens& tw = engine::tweens();
    std::shared_ptr<Probe> obj = Probe::create();
};

}  // namespace

TEST_F(TweenTest, EasingsAtChosenPoints) {
    struct Case {
        const char* easing;
        double p;
        double expected;  // x of a 0 -> 100 tween at progress p
    };
    const Case cases[] = {
        {"linear", 0.25, 25},          {"inQuad", 0.25, 6.25},       {"outQuad", 0.25, 43.75},
        {"inOutQuad", 0.25, 12.5},     {"inOutQuad", 0.75, 87.5},    {"inCubic", 0.5, 12.5},
        {"outCubic", 0.5, 87.5},       {"inOutCubic", 0.25, 6.25},   {"inSine", 0.5, 29.2893219},
        {"outSine", 0.5, 70.7106781},  {"inOutSine", 0.5, 50},       {"inExpo", 0.5, 3.125},
        {"outExpo", 0.5, 96.875},      {"inOutExpo", 0.25, 1.5625},  {"inBack", 0.5, -8.76975},
        {"outBack", 0.5, 108.76975},   {"inOutBack", 0.5, 50},       {"inBounce", 0.5, 23.4375},
        {"outBounce", 0.5, 76.5625},   {"inOutBounce", 0.25, 11.71875},
        {"continuousLoop", 0.25, 50},  {"continuousLoop", 0.5, 100}, {"continuousLoop", 0.75, 50},
    };
    for (const Case& c : cases) {
        // A loop for each case starts the time at 0 again and leaves no tween from the case
        // before.
        Loop fresh;
        auto o = Probe::create();
        bool completed = false;
        // Designated initialisers must follow the order in which TweenOptions declares its fields.
        engine::tweens().to(o, {{"x", 100}}, {.time = 1000, .easing = c.easing, .onComplete = [&] { completed = true; }});
        fresh.step(1000 * c.p, 1);
        // The tolerance covers the rounded decimals in the table.
        EXPECT_NEAR(o->x, c.expected, 1e-4) << c.easing << " at " << c.p;
        fresh.step(1000 * (1 - c.p), 1);
        // The two steps add up to 1000 ms, so the tween ends in the last frame. continuousLoop
        // goes out and back within one run and therefore ends on its start value.
        EXPECT_TRUE(completed) << c.easing;
        // The last frame sets the final value exactly.
        EXPECT_EQ(o->x, std::string(c.easing) == "continuousLoop" ? 0.0 : 100.0) << c.easing;
    }
}

TEST_F(TweenTest, EasingNamesAndUnknownOnes) {
    // Compares function addresses, so the name must lead to this very function and not just to a
    // similar curve.
    EXPECT_EQ(engine::easingByName("outBounce").value(), &engine::easing::outBounce);
    EXPECT_FALSE(engine::easingByName("wobble").has_value());
    engine::Easing e("wobble");  // linear, with a console line
    EXPECT_EQ(e(0.3), 0.3);
    EXPECT_FALSE(loop.takeConsole().empty());
}

TEST_F(TweenTest, DefaultIsFiveHundredMillisecondsLinear) {
    bool done = false;
    // The callback can take the target as an argument or, as in other tests, none at all.
    tw.to(obj, {{"alpha", 0}}, {.onComplete = [&](const ObjectPtr& target) { done = target == obj; }});
    at(250);
    EXPECT_NEAR(obj->alpha, 0.5, 1e-9);
    EXPECT_FALSE(done);
    at(500);
    EXPECT_EQ(obj->alpha, 0.0);
    EXPECT_TRUE(done);
    EXPECT_EQ(tw.count(), 0u);
}

// The tween begins at 200 from x = 50, so at 250 it is halfway from 50 to 100, at 75. With the x
// of 0 it had when requested it would be at 50.
TEST_F(TweenTest, DelayTakesStartValuesWhenTheTweenBegins) {
    std::vector<Ms> started;
    tw.to(obj, {{"x", 100}}, {.time = 100, .delay = 200, .onStart = [&] { started.push_back(loop.now()); }});
    at(100);
    obj->x = 50;  // moved during the delay: the tween starts from here
    at(199);
    EXPECT_EQ(obj->x, 50);
    EXPECT_TRUE(started.empty());
    at(250);
    EXPECT_EQ(started, std::vector<Ms>{200});
    EXPECT_NEAR(obj->x, 75, 1e-9);
}

// The end value is the start plus the given one: y goes from 40 to 50, and rotation from 0 to -30.
TEST_F(TweenTest, DeltaValuesAreRelative) {
    obj->y = 40;
    tw.to(obj, {{"y", 10}, {"rotation", -30}}, {.time = 100, .delta = true});
    at(100);
    EXPECT_EQ(obj->y, 50);
    EXPECT_EQ(obj->rotation, -30);
}

// The three runs cover 0 to 300. At 150 the second is halfway, and at 299 the third has reached
// 99.
TEST_F(TweenTest, IterationsStartAgainFromTheStartValues) {
    int completes = 0, repeats = 0;
    tw.to(obj, {{"x", 100}}, {.time = 100, .iterations = 3, .onComplete = [&] { ++completes; }, .onRepeat = [&] { ++repeats; }});
    at(150);
    EXPECT_NEAR(obj->x, 50, 1e-9);
    at(299);
    EXPECT_NEAR(obj->x, 99, 1e-9);
    EXPECT_EQ(completes, 0);
    at(300);
    EXPECT_EQ(obj->x, 100);
    EXPECT_EQ(completes, 1);
    // One less than the number of runs, because the last run ends in onComplete instead.
    EXPECT_EQ(repeats, 2);
}

TEST_F(TweenTest, ZeroOrNegativeIterationsRepeatForEver) {
    auto other = Probe::create();
    int completes = 0;
    tw.to(obj, {{"x", 2048}}, {.time = 1000, .iterations = 0, .tag = "nubi", .onComplete = [&] { ++completes; }});
    tw.to(other, {{"x", 2048}}, {.time = 1000, .iterations = -1, .tag = "nubi"});
    // Ten full runs and 250 ms of the eleventh, so x is 2048 * 0.25 = 512.
    at(10250);
    EXPECT_NEAR(obj->x, 512, 1e-6);
    EXPECT_NEAR(other->x, 512, 1e-6);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tw.cancelTag("nubi"), 2);
    EXPECT_EQ(tw.count(), 0u);
}

TEST_F(TweenTest, ContinuousLoopGoesThereAndBack) {
    obj->y = 400;
    bool done = false;
    // With delta the turning point is 400 + 10 = 410, reached at half the time, 175.
    tw.to(obj, {{"y", 10}}, {.time = 350, .easing = "continuousLoop", .delta = true, .onComplete = [&] { done = true; }});
    at(175);
    EXPECT_NEAR(obj->y, 410, 1e-9);
    at(350);
    EXPECT_EQ(obj->y, 400);
    EXPECT_TRUE(done);
}

// The current value is the goal here: alpha falls from 0.8 to 0, and after 1 of 100 ms it is 0.8 *
// 0.99 = 0.792.
TEST_F(TweenTest, FromGoesFromTheGivenValuesToTheCurrentOnes) {
    obj->alpha = 0;
    tw.from(obj, {{"alpha", 0.8}}, {.time = 100, .easing = engine::easing::linear});
    at(1);
    EXPECT_NEAR(obj->alpha, 0.792, 1e-9);
    at(50);
    EXPECT_NEAR(obj->alpha, 0.4, 1e-9);
    at(100);
    EXPECT_EQ(obj->alpha, 0.0);
}

// With delta the given values are offsets from where the object is now.
TEST_F(TweenTest, FromWithDeltaStartsOffsetFromTheCurrentValues) {
    obj->y = 40;
    tw.from(obj, {{"y", 10}}, {.time = 100, .easing = engine::easing::linear, .delta = true});
    // Starts at 40 + 10 = 50 and loses 0.1 per millisecond, so the first frame shows 49.9.
    at(1);
    EXPECT_NEAR(obj->y, 49.9, 1e-9);
    at(50);
    EXPECT_NEAR(obj->y, 45, 1e-9);
    at(100);
    EXPECT_EQ(obj->y, 40);
}

// Cancelling leaves the property at its value of that moment and calls onCancel, not onComplete.
// The functions return how many tweens they stopped.
TEST_F(TweenTest, CancelByTagTargetAndHandleStopsWhereItIs) {
    auto other = Probe::create();
    std::vector<std::string> events;
    // The label is captured by value because the parameter is gone once this lambda returns;
    // events outlives the callbacks' use and is shared by reference.
    auto opts = [&](std::string tag, std::string label) {
        return TweenOptions{.time = 100,
                            .tag = tag,
                            .onComplete = [&events, label] { events.push_back("complete " + label); },
                            .onCancel = [&events, label] { events.push_back("cancel " + label); }};
    };
    tw.to(obj, {{"x", 100}}, opts("lampo", "a"));
    tw.to(other, {{"alpha", 0}}, opts("lampo", "b"));
    tw.to(obj, {{"y", 100}}, opts("darkness", "c"));
    TweenId d = tw.to(other, {{"x", 100}}, opts("", "d"));
    tw.to(other, {{"y", 100}}, opts("", "e"));
    at(50);
    EXPECT_EQ(tw.cancelTag("lampo"), 2);
    EXPECT_EQ(tw.cancel(d), 1);
    // The handle is spent after the first cancel, so nothing is stopped and onCancel is not called
    // again.
    EXPECT_EQ(tw.cancel(d), 0);
    // Just "c" is left on this object, since "a" went with its tag.
    EXPECT_EQ(tw.cancelTarget(obj), 1);
    EXPECT_EQ(tw.count(), 1u);
    at(200);
    EXPECT_NEAR(obj->x, 50, 1e-9);
    EXPECT_NEAR(other->alpha, 0.5, 1e-9);
    EXPECT_NEAR(obj->y, 50, 1e-9);
    EXPECT_EQ(other->y, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"cancel a", "cancel b", "cancel d", "cancel c", "complete e"}));
}

// Everything is held from 50 to 1050, and that second does not count towards the progress of a
// tween or its delay.
TEST_F(TweenTest, PauseAndResumeByHandleTagAndTarget) {
    auto b = Probe::create(), c = Probe::create();
    TweenId ta = tw.to(obj, {{"x", 100}}, {.time = 100});
    tw.to(b, {{"x", 100}}, {.time = 100, .tag = "pulse"});
    tw.to(c, {{"x", 100}}, {.time = 100, .delay = 100});
    at(50);
    EXPECT_EQ(tw.pause(ta), 1);
    EXPECT_EQ(tw.pauseTag("pulse"), 1);
    EXPECT_EQ(tw.pauseTarget(c), 1);  // paused inside its delay
    EXPECT_TRUE(tw.isPaused(ta));
    at(1050);
    EXPECT_NEAR(obj->x, 50, 1e-9);
    EXPECT_NEAR(b->x, 50, 1e-9);
    EXPECT_EQ(c->x, 0);
    EXPECT_EQ(tw.resume(ta), 1);
    EXPECT_EQ(tw.resumeTag("pulse"), 1);
    EXPECT_EQ(tw.resumeTarget(c), 1);
    at(1075);
    EXPECT_NEAR(obj->x, 75, 1e-9);
    EXPECT_NEAR(b->x, 75, 1e-9);
    EXPECT_EQ(c->x, 0);  // 50 ms of its delay were left
    // The delay ends at 1100, so c has run for 50 of its 100 ms here, while the other two finished
    // at 1100.
    at(1150);
    EXPECT_EQ(obj->x, 100);
    EXPECT_NEAR(c->x, 50, 1e-9);
}

// A tween does not keep its target alive. When the object is freed or removed from its tree, the
// tween is dropped without calling onComplete or onCancel.
TEST_F(TweenTest, GoneTargetEndsQuietly) {
    auto group = engine::Group::create();
    auto inTree = Probe::create();
    group->insert(inTree);
    int calls = 0;
    TweenOptions o{.time = 100, .onComplete = [&] { ++calls; }, .onCancel = [&] { ++calls; }};
    // This object was never in a group and can be tweened all the same; it is removal that ends a
    // tween, not the lack of a parent.
    tw.to(obj, {{"x", 100}}, o);
    tw.to(inTree, {{"x", 100}}, o);
    tw.to(group, {{"alpha", 0}}, o);
    at(50);
    obj.reset();           // freed
    inTree->removeSelf();  // taken out of the tree
    at(60);
    // The tween on the group is the one left.
    EXPECT_EQ(tw.count(), 1u);
    EXPECT_NEAR(inTree->x, 50, 1e-9);
    group.reset();
    at(200);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tw.count(), 0u);
    EXPECT_EQ(tw.to(inTree, {{"x", 0}}), 0u);  // no tween on a removed object
}

TEST_F(TweenTest, TwoTweensOnOnePropertyTheLaterStartedWins) {
    // The first tween is made first but begins after its delay, at 100; the
    // second begins at once. From 100 on the first one wins.
    tw.to(obj, {{"x", 0}}, {.time = 1000, .delay = 100});
    tw.to(obj, {{"x", 1000}}, {.time = 1000});
    at(50);
    EXPECT_NEAR(obj->x, 50, 1e-9);
    at(100);  // the first begins from the second's value of this frame
    EXPECT_NEAR(obj->x, 100, 1e-9);
    // The first tween began at 100 from x = 100 and has run a tenth of its way to 0, so it shows
    // 90. The second is at 200 by now, but its value is overwritten in the same frame.
    at(200);
    EXPECT_NEAR(obj->x, 90, 1e-9);
    at(1000);  // the second ends on 1000, then the first applies its value
    EXPECT_NEAR(obj->x, 10, 1e-9);
    at(1100);
    EXPECT_EQ(obj->x, 0);
    EXPECT_EQ(tw.count(), 0u);
}

TEST_F(TweenTest, OnCompleteChainsAndCancelsWithinTheFrame) {
    // A pulse: in, then out, as the darkness breathing does.
    std::function<void()> pulseIn, pulseOut;
    int cycles = 0;
    pulseIn = [&] { tw.to(obj, {{"alpha", 1}}, {.time = 100, .tag = "darkness", .onComplete = [&] { pulseOut(); }}); };
    pulseOut = [&] {
        ++cycles;
        tw.to(obj, {{"alpha", 0.8}}, {.time = 200, .tag = "darkness", .onComplete = [&] { pulseIn(); }});
    };
    obj->alpha = 0.8;
    pulseIn();
    at(50);
    EXPECT_NEAR(obj->alpha, 0.9, 1e-9);
    // Halfway through the way out, which began at 100. The 0.9 shows that a tween started in
    // onComplete loses no time between the two.
    at(200);
    EXPECT_NEAR(obj->alpha, 0.9, 1e-9);
    at(650);
    EXPECT_EQ(cycles, 2);  // out at 100 and at 400
    // One tween carries the tag at a time: the way in that began at 600 is halfway through.
    EXPECT_EQ(tw.cancelTag("darkness"), 1);

    // Of two tweens ending in one frame, the first may cancel the second.
    auto other = Probe::create();
    TweenId second = 0;
    bool secondDone = false;
    // Both end at 750. This one was made first and completes first, so its callback stops the
    // other before that one takes its last step.
    tw.to(obj, {{"x", 10}}, {.time = 100, .onComplete = [&] { tw.cancel(second); }});
    second = tw.to(other, {{"x", 10}}, {.time = 100, .onComplete = [&] { secondDone = true; }});
    at(800);
    EXPECT_FALSE(secondDone);
    // It stays at the value of the frame before, short of the goal.
    EXPECT_LT(other->x, 10);
}

// An unknown property is reported and left out, while the known one in the same call is still
// tweened.
TEST_F(TweenTest, SubclassPropertiesAndUnknownOnes) {
    tw.to(obj, {{"level", 3}, {"nonsense", 1}}, {.time = 100});
    at(50);
    EXPECT_NEAR(obj->level, 1.5, 1e-9);
    auto lines = loop.takeConsole();
    // One line after 50 frames: the report is not repeated in each frame.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nonsense"), std::string::npos);
    at(100);
    EXPECT_EQ(obj->level, 3);
}

// The error in the first tween's callback must not keep the second, which ends in the same frame,
// from reaching its goal.
TEST_F(TweenTest, CallbackErrorsGoThroughTheBoundary) {
    int errors = 0;
    loop.addUnhandledErrorListener([&](engine::UnhandledError& e) {
        ++errors;
        e.handled = true;
    });
    auto other = Probe::create();
    tw.to(obj, {{"x", 1}}, {.time = 10, .onComplete = [] { throw std::runtime_error("broken"); }});
    tw.to(other, {{"x", 1}}, {.time = 10});
    at(20);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(other->x, 1);
    EXPECT_FALSE(loop.quitting());
}

TEST_F(TweenTest, TimersTickBeforeTweens) {
    // A timer firing at 100 starts a tween that begins in that same frame.
    engine::timers().performWithDelay(100, [&] { tw.to(obj, {{"x", 100}}, {.time = 100}); });
    at(100);
    EXPECT_EQ(tw.count(), 1u);
    at(150);
    // Half of the 100 ms have passed at 150, so the tween did begin at 100, in the timer's own
    // frame.
    EXPECT_NEAR(obj->x, 50, 1e-9);
}
