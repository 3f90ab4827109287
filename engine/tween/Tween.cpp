/*
 * Animates number properties of display objects, one step per frame. A new record goes into
 * waiting_, moves to running_ in the first tick at or after its begin time, and is then given an
 * eased value each tick until it ends. Ending a record only marks it dead and drops its id from
 * byId_. The memory is freed by sweepIfIdle once busy_ is back to zero, so callbacks may start and
 * cancel tweens while the lists are being walked.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/timer/Timer.h"

namespace engine {

// ---------------------------------------------------------------------------
// Easing curves

namespace easing {
namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;
}  // namespace

double linear(double p) { return p; }
double inQuad(double p) { return p * p; }
double outQuad(double p) { return p * (2 - p); }
// The second half mirrors the first, and both give 0.5 at p = 0.5, so there is no jump.
double inOutQuad(double p) { return p < 0.5 ? 2 * p * p : 1 - std::pow(-2 * p + 2, 2) / 2; }
double inCubic(double p) { return p * p * p; }
double outCubic(double p) { return 1 - std::pow(1 - p, 3); }
double inOutCubic(double p) { return p < 0.5 ? 4 * p * p * p : 1 - std::pow(-2 * p + 2, 3) / 2; }
double inSine(double p) { return 1 - std::cos(p * kPi / 2); }
double outSine(double p) { return std::sin(p * kPi / 2); }
double inOutSine(double p) { return -(std::cos(kPi * p) - 1) / 2; }
// The guard makes the start exact: at p = 0 the formula alone gives 2^-10, about 0.001. outExpo
// needs the same at p = 1, where applyRec tests for a result of 1.
double inExpo(double p) { return p <= 0 ? 0 : std::pow(2, 10 * p - 10); }
double outExpo(double p) { return p >= 1 ? 1 : 1 - std::pow(2, -10 * p); }
double inOutExpo(double p) {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    return p < 0.5 ? std::pow(2, 20 * p - 10) / 2 : (2 - std::pow(2, -20 * p + 10)) / 2;
}
// Dips below 0 before rising, for example to about -0.088 at p = 0.5, so the property briefly
// moves away from its target. outBack mirrors this and passes 1.
double inBack(double p) { return (kBack + 1) * p * p * p - kBack * p * p; }
double outBack(double p) { return 1 + (kBack + 1) * std::pow(p - 1, 3) + kBack * std::pow(p - 1, 2); }
double inOutBack(double p) {
    return p < 0.5 ? (std::pow(2 * p, 2) * ((kBackInOut + 1) * 2 * p - kBackInOut)) / 2
                   : (std::pow(2 * p - 2, 2) * ((kBackInOut + 1) * (p * 2 - 2) + kBackInOut) + 2) / 2;
}
// Four parabolas joined end to end. Each later branch first makes p relative to the lowest point
// of its own arc, then adds that arc's height. For p = 0.5 the second branch gives p = -0.045 and
// a result of about 0.766; for p = 1 the last gives 1.
double outBounce(double p) {
    constexpr double n = 7.5625, d = 2.75;
    if (p < 1 / d) return n * p * p;
    if (p < 2 / d) {
        p -= 1.5 / d;
        return n * p * p + 0.75;
    }
    if (p < 2.5 / d) {
        p -= 2.25 / d;
        return n * p * p + 0.9375;
    }
    p -= 2.625 / d;
    return n * p * p + 0.984375;
}
double inBounce(double p) { return 1 - outBounce(1 - p); }
double inOutBounce(double p) { return p < 0.5 ? (1 - outBounce(1 - 2 * p)) / 2 : (1 + outBounce(2 * p - 1)) / 2; }
// Rises to 1 at p = 0.5 and returns to 0 at p = 1, which is why applyRec can finish on the start
// value.
double continuousLoop(double p) { return p < 0.5 ? 2 * p : 2 * (1 - p); }
}  // namespace easing

// One leading "easing." is dropped, so "easing.outQuad" and "outQuad" find the same curve. The
// rest must match exactly, including case.
std::optional<EasingFn> easingByName(std::string_view name) {
    if (name.starts_with("easing.")) name.remove_prefix(7);
    struct Named {
        std::string_view name;
        EasingFn fn;
    };
    static constexpr Named kAll[] = {
        {"linear", easing::linear},
        {"inQuad", easing::inQuad},
        {"outQuad", easing::outQuad},
        {"inOutQuad", easing::inOutQuad},
        {"inCubic", easing::inCubic},
        {"outCubic", easing::outCubic},
        {"inOutCubic", easing::inOutCubic},
        {"inSine", easing::inSine},
        {"outSine", easing::outSine},
        {"inOutSine", easing::inOutSine},
        {"inExpo", easing::inExpo},
        {"outExpo", easing::outExpo},
        {"inOutExpo", easing::inOutExpo},
        {"inBack", easing::inBack},
        {"outBack", easing::outBack},
        {"inOutBack", easing::inOutBack},
        {"inBounce", easing::inBounce},
        {"outBounce", easing::outBounce},
        {"inOutBounce", easing::inOutBounce},
        {"continuousLoop", easing::continuousLoop},
    };
    for (const auto& n : kAll)
        if (n.name == name) return n.fn;
    return std::nullopt;
}

Easing::Easing(std::string_view name) {
    if (name.empty()) return;
    auto fn = easingByName(name);
    // A named linear curve is stored as nullptr, the same state as a default Easing, so operator()
    // returns p without a call.
    if (fn)
        fn_ = *fn == easing::linear ? nullptr : *fn;
    else
        print("unknown easing \"" + std::string(name) + "\", using linear");
}

// ---------------------------------------------------------------------------
// Tweens

namespace {
constexpr Ms kEps = 1e-6;

// A counter rather than a flag, because walks nest: a callback inside tick() may call cancelTag(),
// and leaving the inner walk must not permit a sweep under the outer one.
struct BusyScope {
    int& n;
    explicit BusyScope(int& c) : n(c) { ++n; }
    ~BusyScope() { --n; }
};
}  // namespace

Tweens::Tweens(Loop& loop) : loop_(loop) {
    // Timers tick first in every frame: a timer that starts a tween and a
    // tween that ends into a timer see the same order in every run.
    loop_.service<Timers>();
    listener_ = loop_.addFrameListener([this](Ms now) { tick(now); }, Loop::Phase::Pre);
}

// The listener captures this, so it must not outlive the object.
Tweens::~Tweens() { loop_.removeFrameListener(listener_); }

TweenId Tweens::to(ObjectRef target, std::vector<TweenProp> props, TweenOptions options) {
    return add(std::move(target), std::move(props), std::move(options), false);
}

TweenId Tweens::from(ObjectRef target, std::vector<TweenProp> props, TweenOptions options) {
    return add(std::move(target), std::move(props), std::move(options), true);
}

TweenId Tweens::add(ObjectRef target, std::vector<TweenProp> props, TweenOptions o, bool isFrom) {
    ObjectPtr obj = target.lock();
    if (!obj || obj->removed()) return 0;
    // The id is only read here and is consumed further down, so a broken owner leaves the sequence
    // untouched. The owner's callback needs the id before the record exists.
    const TweenId newId = nextId_;
    Tie owner = Tie::toCurrent("tween", [ref = live_.ref(), newId] {
        if (Tweens* t = ref.get()) t->cancel(newId);
    });
    if (owner.broken()) return 0;
    auto r = std::make_unique<Rec>();
    r->id = nextId_++;
    r->owner = std::move(owner);
    r->target = std::move(target);
    // The raw address is only compared, never dereferenced; the weak target is what gives access
    // to the object.
    r->key = obj.get();
    r->isFrom = isFrom;
    r->created = loop_.now();
    // Negative and NaN delays become 0, and so does such a time below. With time 0 and finite
    // iterations the tween completes in the tick in which it begins.
    r->begin = r->created + std::max<Ms>(0, o.delay);
    Ms time = o.time.value_or(kDefaultTime);
    r->time = time > 0 ? time : 0;
    r->iterations = o.iterations;
    r->easing = o.easing;
    r->delta = o.delta;
    r->tag = std::move(o.tag);
    r->onStart = std::move(o.onStart);
    r->onComplete = std::move(o.onComplete);
    r->onCancel = std::move(o.onCancel);
    r->onRepeat = std::move(o.onRepeat);
    r->props.reserve(props.size());
    for (auto& p : props) {
        Prop q;
        q.name = std::move(p.name);
        q.value = p.value;
        if (isFrom) {
            // The values now are where the tween ends; it begins at the given ones.
            auto cur = obj->property(q.name);
            if (cur) {
                q.end = *cur;
                // With a current value of 100 and a given value of 20, the tween runs from 20 to
                // 100, or from 120 to 100 with delta. The object itself keeps its value until the
                // first applyRec.
                q.start = r->delta ? q.end + q.value : q.value;
            } else {
                q.valid = false;
                print("tween: no property \"" + q.name + "\"");
            }
        }
        r->props.push_back(std::move(q));
    }
    // The record lives on the heap, so this pointer stays valid when its unique_ptr moves between
    // the lists or a list reallocates.
    byId_[r->id] = r.get();
    TweenId id = r->id;
    waiting_.push_back(std::move(r));
    return id;
}

// Hands the locked pointer back through out, so the caller keeps the object alive while it sets
// properties and runs callbacks.
bool Tweens::targetGone(const Rec& r, ObjectPtr& out) {
    out = r.target.lock();
    return !out || out->removed();
}

// Reading the start values this late lets changes made during the delay count. With a current
// value of 10 and a given value of 50, the end is 50, or 60 with delta. onStart runs before any
// value is written and may cancel or pause the tween, so tickLists checks again afterwards.
void Tweens::beginRec(Rec& r, const ObjectPtr& obj) {
    r.started = true;
    if (!r.isFrom) {
        for (auto& p : r.props) {
            auto cur = obj->property(p.name);
            if (!cur) {
                p.valid = false;
                print("tween: no property \"" + p.name + "\"");
                continue;
            }
            p.start = *cur;
            p.end = r.delta ? p.start + p.value : p.value;
        }
    }
    if (r.onStart) loop_.guard([&] { r.owner.run([&] { r.onStart(obj); }); });
}

void Tweens::applyRec(Rec& r, const ObjectPtr& obj, Ms now) {
    const Ms elapsed = std::max<Ms>(0, now - r.begin);
    const bool forEver = r.iterations <= 0;
    // Three repetitions of 500 ms end at 1500 ms elapsed, less the tolerance for rounding in
    // summed frame times.
    const bool ended = !forEver && (r.time <= 0 || elapsed >= r.time * r.iterations - kEps);
    if (ended) {
        // Exactly the final values: the end, or the start for curves that
        // come back (continuousLoop).
        const double e1 = r.easing(1.0);
        for (const auto& p : r.props) {
            if (!p.valid) continue;
            double v = std::abs(e1 - 1) < 1e-9 ? p.end : std::abs(e1) < 1e-9 ? p.start : p.start + (p.end - p.start) * e1;
            obj->setProperty(p.name, v);
        }
        // Killed before onComplete, so inside the callback the handle no longer exists and
        // cancelling it returns 0. The record stays readable because tick() holds busy_.
        kill(r);
        if (r.onComplete) loop_.guard([&] { r.owner.run([&] { r.onComplete(obj); }); });
        return;
    }
    double progress = 1;
    if (r.time > 0) {
        // At 1250 ms elapsed with a time of 500, reps is 2 and progress 0.5. Just under a boundary
        // the tolerance rounds reps up, which makes the remainder slightly negative; the clamp
        // below turns it into 0.
        const double reps = std::floor((elapsed + kEps) / r.time);
        if (reps > r.repeatsDone) {
            r.repeatsDone = static_cast<int>(reps);
            if (r.onRepeat) {
                loop_.guard([&] { r.owner.run([&] { r.onRepeat(obj); }); });
                // A tween cancelled by its own onRepeat must not write another value.
                if (r.dead) return;
            }
        }
        progress = std::clamp((elapsed - reps * r.time) / r.time, 0.0, 1.0);
    }
    // Not clamped, since back curves leave the range 0 to 1 on purpose.
    const double e = r.easing(progress);
    for (const auto& p : r.props)
        if (p.valid) obj->setProperty(p.name, p.start + (p.end - p.start) * e);
}

void Tweens::tick(Ms now) {
    {
        // The inner block releases busy_ before the sweep, which would otherwise return at once.
        BusyScope busy(busy_);
        tickLists(now);
    }
    sweepIfIdle();
}

void Tweens::tickLists(Ms now) {
    // Running tweens first, in the order they began; tweens made by the
    // callbacks below wait for the next frame.
    const size_t nRun = running_.size();
    // Indexes with a fixed bound, because callbacks can append to waiting_ and reallocate it
    // during the second loop, which would break iterators.
    for (size_t i = 0; i < nRun; ++i) {
        Rec* r = running_[i].get();
        if (!r || r->dead || r->paused) continue;
        ObjectPtr obj;
        if (targetGone(*r, obj)) {
            kill(*r);  // the target is gone: end quietly
            continue;
        }
        applyRec(*r, obj, now);
    }
    // Then the tweens whose delay ends now, which begin after (and so win
    // over) the ones already running.
    const size_t nWait = waiting_.size();
    for (size_t i = 0; i < nWait; ++i) {
        Rec* r = waiting_[i].get();
        if (!r || r->dead || r->paused || now + kEps < r->begin) continue;
        ObjectPtr obj;
        if (targetGone(*r, obj)) {
            kill(*r);
            continue;
        }
        // Moved before onStart runs, so a tween paused in that callback already sits in running_
        // and continues after resume without beginning twice. r still points to the same record.
        running_.push_back(std::move(waiting_[i]));
        needSweep_ = true;  // the moved-from slot
        beginRec(*r, obj);
        if (r->dead || r->paused) continue;
        if (targetGone(*r, obj)) {
            kill(*r);
            continue;
        }
        // The first value counts from the planned begin, not from this frame: with begin at 1000
        // and a frame at 1016, 16 ms have already elapsed.
        applyRec(*r, obj, now);
    }
}

// The handle dies at once, while the record waits for the sweep because callers further up may
// still use it.
void Tweens::kill(Rec& r) {
    if (r.dead) return;
    r.dead = true;
    byId_.erase(r.id);
    needSweep_ = true;
}

void Tweens::sweepIfIdle() {
    if (busy_ > 0 || !needSweep_) return;
    needSweep_ = false;
    auto gone = [](const RecPtr& p) { return !p || p->dead; };
    // remove_if keeps the order of the survivors, on which the creation order here and the begin
    // order in running_ depend.
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), gone), waiting_.end());
    running_.erase(std::remove_if(running_.begin(), running_.end(), gone), running_.end());
}

// Needs the caller to hold a BusyScope, since r.owner is used after the kill. A second cancel from
// within onCancel finds the record dead and does nothing.
bool Tweens::cancelRec(Rec& r) {
    if (r.dead) return false;
    ObjectPtr obj = r.target.lock();
    TweenCallback cb = r.onCancel;
    kill(r);
    if (cb && obj) loop_.guard([&] { r.owner.run([&] { cb(obj); }); });
    return true;
}

bool Tweens::pauseRec(Rec& r) {
    if (r.dead || r.paused) return false;
    r.paused = true;
    r.pausedAt = loop_.now();
    return true;
}

bool Tweens::resumeRec(Rec& r) {
    if (r.dead || !r.paused) return false;
    r.paused = false;
    // Shifting begin leaves the elapsed time unchanged: begin 1000, paused at 1200 and resumed at
    // 1700 gives begin 1500, so 200 ms have still elapsed. For a waiting tween this keeps the rest
    // of its delay.
    r.begin += loop_.now() - r.pausedAt;
    return true;
}

template <class Pred, class Op>
int Tweens::forEachLive(Pred pred, Op op) {
    // Collect first: callbacks may start and cancel tweens meanwhile.
    std::vector<TweenId> ids;
    // A callback can call this during a tick, when waiting_ may hold emptied slots, hence the null
    // test.
    for (auto* list : {&running_, &waiting_})
        for (auto& p : *list)
            if (p && !p->dead && pred(*p)) ids.push_back(p->id);
    std::sort(ids.begin(), ids.end());  // in creation order
    int n = 0;
    {
        BusyScope busy(busy_);
        for (TweenId id : ids) {
            // Looked up again because an earlier callback may have ended this tween. Only records
            // on which op returns true are counted, so pausing an already paused tween adds
            // nothing.
            auto it = byId_.find(id);
            if (it != byId_.end() && op(*it->second)) ++n;
        }
    }
    sweepIfIdle();
    return n;
}

int Tweens::cancel(TweenId id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return 0;
    {
        BusyScope busy(busy_);
        cancelRec(*it->second);
    }
    sweepIfIdle();
    return 1;
}
int Tweens::cancelTag(std::string_view tag) {
    return forEachLive([tag](const Rec& r) { return r.tag == tag; }, [this](Rec& r) { return cancelRec(r); });
}
int Tweens::cancelTarget(const DisplayObject* target) {
    if (!target) return 0;
    // The address alone is not enough: once the old target is freed, a new object may get the same
    // address, and expired() rules that match out.
    return forEachLive([target](const Rec& r) { return r.key == target && !r.target.expired(); },
                       [this](Rec& r) { return cancelRec(r); });
}
int Tweens::cancelAll() {
    return forEachLive([](const Rec&) { return true; }, [this](Rec& r) { return cancelRec(r); });
}

// Needs no BusyScope or sweep, because pausing runs no callback and ends no record.
int Tweens::pause(TweenId id) {
    auto it = byId_.find(id);
    return it != byId_.end() && pauseRec(*it->second) ? 1 : 0;
}
int Tweens::pauseTag(std::string_view tag) {
    return forEachLive([tag](const Rec& r) { return r.tag == tag; }, [this](Rec& r) { return pauseRec(r); });
}
int Tweens::pauseTarget(const DisplayObject* target) {
    if (!target) return 0;
    return forEachLive([target](const Rec& r) { return r.key == target && !r.target.expired(); },
                       [this](Rec& r) { return pauseRec(r); });
}
int Tweens::pauseAll() {
    return forEachLive([](const Rec&) { return true; }, [this](Rec& r) { return pauseRec(r); });
}
int Tweens::resume(TweenId id) {
    auto it = byId_.find(id);
    return it != byId_.end() && resumeRec(*it->second) ? 1 : 0;
}
int Tweens::resumeTag(std::string_view tag) {
    return forEachLive([tag](const Rec& r) { return r.tag == tag; }, [this](Rec& r) { return resumeRec(r); });
}
int Tweens::resumeTarget(const DisplayObject* target) {
    if (!target) return 0;
    return forEachLive([target](const Rec& r) { return r.key == target && !r.target.expired(); },
                       [this](Rec& r) { return resumeRec(r); });
}
int Tweens::resumeAll() {
    return forEachLive([](const Rec&) { return true; }, [this](Rec& r) { return resumeRec(r); });
}

bool Tweens::exists(TweenId id) const { return byId_.count(id) != 0; }

bool Tweens::isPaused(TweenId id) const {
    auto it = byId_.find(id);
    return it != byId_.end() && it->second->paused;
}

// byId_ holds just the records not yet killed. A tween whose target is gone still counts until a
// tick reaches it, and ticks skip paused ones.
size_t Tweens::count() const { return byId_.size(); }

}  // namespace engine
