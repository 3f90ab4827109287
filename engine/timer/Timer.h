#pragma once
// One-shot and repeating timers on the loop clock.
//
// A timer fires in the first frame whose time is at or after its deadline.
// A repeating timer's next deadline is its previous deadline plus the delay,
// so it never drifts; when a frame spans several deadlines (a long frame, a
// delay shorter than a frame) it fires once for each, in deadline order.
// Timers due in the same frame fire in deadline order, ties in creation order.
// A timer created during the timer tick waits for the next frame; a timer
// cancelled (or paused) by an earlier callback of the same frame does not fire.
// Every callback runs through the loop's error boundary.
//
// A timer made while a Lifetime is current belongs to it: its callback runs
// with that lifetime current, and the lifetime's end cancels it. While an
// ended lifetime is current no timer is made (performWithDelay returns 0).
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/loop/Loop.h"

namespace engine {

// Handle of a timer: never reused within a run; 0 is never a valid timer.
using TimerId = uint64_t;

struct TimerEvent {
    TimerId id = 0;
    int count = 0;   // 1 for the first firing, 2 for the second...
    Ms time = 0;     // the frame time at which it fires
};

// A timer callback takes the event or nothing.
class TimerCallback {
public:
    TimerCallback() = default;
    TimerCallback(std::nullptr_t) {}
    template <class F>
        requires std::invocable<F&, const TimerEvent&>
    TimerCallback(F f) : fn_(std::move(f)) {}
    template <class F>
        requires(std::invocable<F&> && !std::invocable<F&, const TimerEvent&>)
    TimerCallback(F f) : fn_([g = std::move(f)](const TimerEvent&) mutable { g(); }) {}
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const TimerEvent& e) const { fn_(e); }

private:
    std::function<void(const TimerEvent&)> fn_;
};

class Timers {
public:
    explicit Timers(Loop& loop);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Calls fn after delayMs, `iterations` times (1 by default; 0 or a
    // negative number: for ever). Returns the timer's handle.
    TimerId performWithDelay(Ms delayMs, TimerCallback fn, int iterations = 1);

    // Each returns false when the handle names no live timer.
    bool cancel(TimerId id);
    // Pausing keeps the remaining time; resuming shifts the deadline by the
    // time spent paused.
    bool pause(TimerId id);
    bool resume(TimerId id);
    void cancelAll();

    // Whether the handle names a timer that has not ended or been cancelled.
    bool exists(TimerId id) const;
    bool isPaused(TimerId id) const;
    // Time left until the next firing (frozen while paused).
    std::optional<Ms> remaining(TimerId id) const;
    // Live timers.
    size_t count() const;

    // The frame tick (registered as a Phase::Pre frame listener).
    void tick(Ms now);

private:
    struct Rec {
        Ms delay = 0;
        Ms deadline = 0;
        int iterations = 1;   // <= 0: for ever
        int fired = 0;
        bool paused = false;
        bool dead = false;
        Ms pausedAt = 0;
        TimerCallback fn;
        Tie owner;
    };
    Rec* find(TimerId id);
    const Rec* find(TimerId id) const;
    void sweep();

    Loop& loop_;
    ListenerId listener_ = 0;
    TimerId nextId_ = 1;
    bool ticking_ = false;
    bool needSweep_ = false;
    std::unordered_map<TimerId, Rec> timers_;
    Liveness<Timers> live_{this};
};

// The timers of the current loop.
inline Timers& timers() { return Loop::current().service<Timers>(); }

}  // namespace engine
