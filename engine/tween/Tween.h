#pragma once
// Tweens of number properties of display objects on the loop clock.
//
// A tween holds its target weakly: when the object is gone (freed, or taken
// out of the tree with removeSelf) the tween ends quietly, without onComplete.
// Start values are read when the tween begins (after its delay). Each frame
// every running tween applies its value in the order the tweens began, so of
// two tweens on one property the later-started one wins for that frame. On its
// last frame a tween sets every property exactly to its final value and calls
// onComplete in that same frame. Repetitions start again from the start
// values. Paused time does not count. Callbacks run through the loop's error
// boundary.
//
// A tween made while a Lifetime is current belongs to it: its callbacks run
// with that lifetime current, and the lifetime's end cancels it without
// calling onCancel. While an ended lifetime is current no tween is made.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace engine {

// Handle of a tween: never reused within a run; 0 is never a valid tween.
using TweenId = uint64_t;

// Easing curves: progress 0..1 to the eased fraction of the change.
namespace easing {
double linear(double p);
double inQuad(double p);
double outQuad(double p);
double inOutQuad(double p);
double inCubic(double p);
double outCubic(double p);
double inOutCubic(double p);
double inSine(double p);
double outSine(double p);
double inOutSine(double p);
double inExpo(double p);
double outExpo(double p);
double inOutExpo(double p);
double inBack(double p);
double outBack(double p);
double inOutBack(double p);
double inBounce(double p);
double outBounce(double p);
double inOutBounce(double p);
// To the value and back within the time (ends at the start value).
double continuousLoop(double p);
}  // namespace easing

using EasingFn = double (*)(double);

// The easing of a tween: a curve, or a curve's name ("inExpo"). Default and
// unknown names are linear; easingByName tells unknown names apart.
class Easing {
public:
    Easing() = default;
    Easing(EasingFn f) : fn_(f) {}
    Easing(std::string_view name);
    Easing(const char* name) : Easing(std::string_view(name)) {}
    Easing(const std::string& name) : Easing(std::string_view(name)) {}
    double operator()(double p) const { return fn_ ? fn_(p) : p; }
    EasingFn fn() const { return fn_; }

private:
    EasingFn fn_ = nullptr;  // nullptr: linear
};
std::optional<EasingFn> easingByName(std::string_view name);

// A tween callback takes the target or nothing.
class TweenCallback {
public:
    TweenCallback() = default;
    TweenCallback(std::nullptr_t) {}
    template <class F>
        requires std::invocable<F&, const ObjectPtr&>
    TweenCallback(F f) : fn_(std::move(f)) {}
    template <class F>
        requires(std::invocable<F&> && !std::invocable<F&, const ObjectPtr&>)
    TweenCallback(F f) : fn_([g = std::move(f)](const ObjectPtr&) mutable { g(); }) {}
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const ObjectPtr& o) const { fn_(o); }

private:
    std::function<void(const ObjectPtr&)> fn_;
};

struct TweenProp {
    std::string name{};   // a property name of DisplayObject::property()
    double value = 0;
};

struct TweenOptions {
    std::optional<Ms> time{};   // 500 ms when absent
    Ms delay = 0;
    int iterations = 1;       // 0 or negative: for ever
    Easing easing{};          // linear when absent
    bool delta = false;       // values are relative to the start values
    std::string tag{};
    TweenCallback onStart{};    // when the tween begins (after its delay)
    TweenCallback onComplete{}; // after the last repetition
    TweenCallback onCancel{};   // when cancelled by a cancel call
    TweenCallback onRepeat{};   // at the end of each repetition but the last
};

class Tweens {
public:
    static constexpr Ms kDefaultTime = 500;

    explicit Tweens(Loop& loop);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Tweens the properties from their values at the start to `props`.
    // Returns 0 (and does nothing) when the target is already gone.
    TweenId to(ObjectRef target, std::vector<TweenProp> props, TweenOptions options = {});
    // Tweens the properties from `props` to their values at this call.
    TweenId from(ObjectRef target, std::vector<TweenProp> props, TweenOptions options = {});

    // Cancelling stops a tween where it is (no final value, no onComplete)
    // and calls its onCancel. Each returns the number of tweens it touched
    // (0 or 1 for a handle).
    int cancel(TweenId id);
    int cancelTag(std::string_view tag);
    int cancelTarget(const DisplayObject* target);
    int cancelTarget(const ObjectPtr& target) { return cancelTarget(target.get()); }
    int cancelAll();

    int pause(TweenId id);
    int pauseTag(std::string_view tag);
    int pauseTarget(const DisplayObject* target);
    int pauseTarget(const ObjectPtr& target) { return pauseTarget(target.get()); }
    int pauseAll();
    int resume(TweenId id);
    int resumeTag(std::string_view tag);
    int resumeTarget(const DisplayObject* target);
    int resumeTarget(const ObjectPtr& target) { return resumeTarget(target.get()); }
    int resumeAll();

    // Whether the handle names a tween that has not ended or been cancelled.
    bool exists(TweenId id) const;
    bool isPaused(TweenId id) const;
    // Live tweens (waiting for their delay, running or paused).
    size_t count() const;

    // The frame tick (registered as a Phase::Pre frame listener, after the
    // timers).
    void tick(Ms now);

private:
    struct Prop {
        std::string name;
        double value = 0;        // as asked
        double start = 0;
        double end = 0;
        bool valid = true;
    };
    struct Rec {
        TweenId id = 0;
        ObjectRef target;
        const DisplayObject* key = nullptr;
        std::vector<Prop> props;
        bool isFrom = false;
        Ms created = 0;
        Ms begin = 0;            // when the first repetition starts
        Ms time = kDefaultTime;
        int iterations = 1;
        int repeatsDone = 0;
        Easing easing;
        bool delta = false;
        std::string tag;
        TweenCallback onStart, onComplete, onCancel, onRepeat;
        bool started = false;
        bool paused = false;
        bool dead = false;
        Ms pausedAt = 0;
        Tie owner;   // the lifetime the tween was made in
    };
    using RecPtr = std::unique_ptr<Rec>;

    TweenId add(ObjectRef target, std::vector<TweenProp> props, TweenOptions options, bool isFrom);
    void beginRec(Rec& r, const ObjectPtr& obj);
    // Applies the values for time `now`; at the end sets the final values,
    // ends the tween and calls onComplete.
    void applyRec(Rec& r, const ObjectPtr& obj, Ms now);
    void kill(Rec& r);
    bool cancelRec(Rec& r);
    bool pauseRec(Rec& r);
    bool resumeRec(Rec& r);
    template <class Pred, class Op>
    int forEachLive(Pred pred, Op op);
    void tickLists(Ms now);
    void sweepIfIdle();
    static bool targetGone(const Rec& r, ObjectPtr& out);

    Loop& loop_;
    ListenerId listener_ = 0;
    TweenId nextId_ = 1;
    int busy_ = 0;            // inside tick() or a cancel/pause walk
    bool needSweep_ = false;  // ended records wait in the lists
    // Tweens waiting for their delay in creation order, and running tweens in
    // the order they began.
    std::vector<RecPtr> waiting_;
    std::vector<RecPtr> running_;
    std::unordered_map<TweenId, Rec*> byId_;
    Liveness<Tweens> live_{this};
};

// The tweens of the current loop.
inline Tweens& tweens() { return Loop::current().service<Tweens>(); }

}  // namespace engine
