/*
 * Checks when timers fire, in what order, and what their handles allow. A test makes a Loop, adds
 * timers through engine::timers() and steps simulated time with a chosen frame length, so the
 * expected times are exact and nothing waits on a real clock. Deadlines are met at frame times,
 * which is why many expectations are a deadline rounded up to the next frame. Callbacks that
 * cancel, create or throw show what may happen to the timer list while it is being run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/timer/Timer.h"

using engine::Loop;
using engine::Ms;
using engine::TimerEvent;
using engine::TimerId;

namespace {
// The defaulted comparison tests the times for exact equality, which works here because the frames
// are whole milliseconds.
struct Fire {
    Ms time;
    int count;
    bool operator==(const Fire&) const = default;
};
// Lets a failed comparison print readable values instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Fire& f) { return o << "{" << f.time << ", " << f.count << "}"; }
}  // namespace

// The time reported is that of the frame, not the deadline: a delay of 100 with 30 ms frames fires
// at 120. A delay of 0 still waits for the first frame.
TEST(Timers, OneShotFiresInTheFirstFrameAtOrAfterItsDeadline) {
    struct Case {
        Ms delay, frameMs, expectedTime;
    };
    for (Case c : {Case{100, 1000.0 / 60, 100}, Case{100, 30, 120}, Case{0, 25, 25}, Case{250, 250, 250},
                   Case{7800, 100, 7800}}) {
        Loop loop;
        std::vector<Ms> fired;
        engine::timers().performWithDelay(c.delay, [&](const TimerEvent& e) {
            fired.push_back(e.time);
            EXPECT_EQ(e.count, 1);
        });
        // Runs a second past the deadline, so that a one-shot firing twice would be noticed.
        loop.step(c.delay + 1000, c.frameMs);
        ASSERT_EQ(fired.size(), 1u) << c.delay << "/" << c.frameMs;
        EXPECT_NEAR(fired[0], c.expectedTime, 1e-6) << c.delay << "/" << c.frameMs;
        EXPECT_EQ(engine::timers().count(), 0u);
    }
}

// Deadlines are counted from the previous deadline, not from the firing. Counting from the frame
// at 120 would put the second one at 220 and fire it at 240 instead of 210.
TEST(Timers, RepeatingTimerCountsAndDoesNotDrift) {
    Loop loop;
    std::vector<Fire> fired;
    TimerId id = engine::timers().performWithDelay(100, [&](const TimerEvent& e) { fired.push_back({e.time, e.count}); }, 3);
    loop.step(1000, 30);
    // Deadlines 100, 200, 300; frames every 30 ms.
    EXPECT_EQ(fired, (std::vector<Fire>{{120, 1}, {210, 2}, {300, 3}}));
    EXPECT_FALSE(engine::timers().exists(id));
}

TEST(Timers, ZeroOrNegativeIterationsRepeatForEver) {
    for (int iterations : {0, -1}) {
        Loop loop;
        int count = 0;
        engine::timers().performWithDelay(100, [&](const TimerEvent& e) { count = e.count; }, iterations);
        loop.step(2000);
        EXPECT_EQ(count, 20) << iterations;
    }
}

// One frame of 100 ms covers ten deadlines, and the callback runs ten times with rising counts.
TEST(Timers, AFrameSpanningSeveralDeadlinesFiresForEach) {
    Loop loop;
    std::vector<int> counts;
    engine::timers().performWithDelay(10, [&](const TimerEvent& e) { counts.push_back(e.count); }, 0);
    loop.step(100, 100);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Paused at 300 with 700 ms left and resumed at 2300, so the new deadline is 3000.
TEST(Timers, PauseShiftsTheDeadlineByThePausedTime) {
    Loop loop;
    auto& t = engine::timers();
    std::vector<Ms> fired;
    TimerId id = t.performWithDelay(1000, [&](const TimerEvent& e) { fired.push_back(e.time); });
    loop.step(300, 10);
    EXPECT_TRUE(t.pause(id));
    // Pausing a paused timer reports false and leaves its remaining time alone.
    EXPECT_FALSE(t.pause(id));
    EXPECT_TRUE(t.isPaused(id));
    loop.step(2000, 10);
    EXPECT_TRUE(fired.empty());
    EXPECT_NEAR(*t.remaining(id), 700, 1e-6);
    EXPECT_TRUE(t.resume(id));
    // Stops at 2999, one millisecond short of the shifted deadline.
    loop.step(699, 1);
    EXPECT_TRUE(fired.empty());
    loop.step(1, 1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 3000, 1e-6);
}

// The single frame at 100 holds four firings, in order of deadline and then creation: repeat1
// (50), first, second, repeat2 (all 100). The cancelled second is skipped although it was already
// due.
TEST(Timers, CancelledByAnEarlierCallbackOfTheSameFrameDoesNotFire) {
    Loop loop;
    auto& t = engine::timers();
    std::vector<std::string> fired;
    // Declared ahead of the callbacks, which read the handles by reference after they have been
    // assigned.
    TimerId second = 0, repeating = 0;
    t.performWithDelay(100, [&] {
        fired.push_back("first");
        EXPECT_TRUE(t.cancel(second));
    });
    second = t.performWithDelay(100, [&] { fired.push_back("second"); });
    repeating = t.performWithDelay(50, [&](const TimerEvent& e) {
        fired.push_back("repeat" + std::to_string(e.count));
        if (e.count == 2) t.cancel(repeating);
    }, 0);
    loop.step(1000, 100);
    EXPECT_EQ(fired, (std::vector<std::string>{"repeat1", "first", "repeat2"}));
    EXPECT_EQ(t.count(), 0u);
    EXPECT_FALSE(t.cancel(second));
}

TEST(Timers, CancelAllInsideACallback) {
    Loop loop;
    auto& t = engine::timers();
    int others = 0;
    // The next timer is due in the same frame and must be dropped as well, not just those still
    // waiting.
    t.performWithDelay(10, [&] { t.cancelAll(); });
    t.performWithDelay(10, [&] { ++others; });
    t.performWithDelay(500, [&] { ++others; }, 0);
    loop.step(1000);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(t.count(), 0u);
}

TEST(Timers, SameFrameFiresInDeadlineOrderThenCreationOrder) {
    Loop loop;
    auto& t = engine::timers();
    std::vector<std::string> fired;
    t.performWithDelay(50, [&] { fired.push_back("b50"); });
    t.performWithDelay(40, [&] { fired.push_back("a40"); });
    t.performWithDelay(50, [&] { fired.push_back("c50"); });
    loop.step(60, 60);
    EXPECT_EQ(fired, (std::vector<std::string>{"a40", "b50", "c50"}));
}

// A zero delay inside a callback at 20 fires at 40. Firing within the same frame would let a timer
// that re-creates itself hold the frame for ever.
TEST(Timers, TimerMadeInsideACallbackWaitsForTheNextFrame) {
    Loop loop;
    auto& t = engine::timers();
    std::vector<Ms> fired;
    t.performWithDelay(20, [&] {
        t.performWithDelay(0, [&](const TimerEvent& e) { fired.push_back(e.time); });
    });
    loop.step(100, 20);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 40, 1e-6);
}

TEST(Timers, ErrorInACallbackGoesThroughTheBoundaryAndTheTimerGoesOn) {
    Loop loop;
    loop.setConsoleEcho(false);
    int errors = 0;
    loop.addUnhandledErrorListener([&](engine::UnhandledError& e) {
        ++errors;
        e.handled = true;
    });
    int last = 0;
    engine::timers().performWithDelay(100, [&](const TimerEvent& e) {
        last = e.count;
        // Thrown after the count is stored, so both counters reach 4 only if the timer keeps its
        // schedule after each error.
        throw std::runtime_error("boom");
    }, 4);
    loop.step(1000);
    EXPECT_EQ(errors, 4);
    EXPECT_EQ(last, 4);
    EXPECT_FALSE(loop.quitting());
}

// Handles grow, so one kept after its timer has fired is refused and cannot reach a newer timer.
// Zero stands for no timer, which is also the result of passing a null callback.
TEST(Timers, HandlesAreNeverReusedAndZeroIsInvalid) {
    Loop loop;
    auto& t = engine::timers();
    TimerId a = t.performWithDelay(10, [] {});
    loop.step(100);
    TimerId b = t.performWithDelay(10, [] {});
    EXPECT_NE(a, 0u);
    EXPECT_GT(b, a);
    EXPECT_FALSE(t.cancel(0));
    EXPECT_FALSE(t.pause(a));
    EXPECT_FALSE(t.remaining(a).has_value());
    EXPECT_EQ(t.performWithDelay(10, nullptr), 0u);
}

TEST(Timers, AFreshLoopHasFreshTimers) {
    int fired = 0;
    {
        // The inner scope destroys this loop before the next is made, and its pending timer must
        // go with it.
        Loop loop;
        engine::timers().performWithDelay(10, [&] { ++fired; });
    }
    Loop loop;
    EXPECT_EQ(engine::timers().count(), 0u);
    loop.step(100);
    EXPECT_EQ(fired, 0);
}
