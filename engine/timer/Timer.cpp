#include "engine/timer/Timer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <vector>

namespace engine {

namespace {
// Frame times are sums of doubles; a deadline this close counts as reached.
constexpr Ms kEps = 1e-6;
}  // namespace

Timers::Timers(Loop& loop) : loop_(loop) {
    listener_ = loop_.addFrameListener([this](Ms now) { tick(now); }, Loop::Phase::Pre);
}

Timers::~Timers() { loop_.removeFrameListener(listener_); }

TimerId Timers::performWithDelay(Ms delayMs, TimerCallback fn, int iterations) {
    if (!fn) return 0;
    if (!(delayMs > 0)) delayMs = 0;  // negative and NaN delays fire at the next frame
    TimerId id = nextId_;
    Tie owner = Tie::toCurrent("timer", [ref = live_.ref(), id] {
        if (Timers* t = ref.get()) t->cancel(id);
    });
    if (owner.broken()) return 0;
    ++nextId_;
    Rec r;
    r.owner = std::move(owner);
    r.delay = delayMs;
    r.deadline = loop_.now() + delayMs;
    r.iterations = iterations;
    r.fn = std::move(fn);
    timers_.emplace(id, std::move(r));
    return id;
}

Timers::Rec* Timers::find(TimerId id) {
    auto it = timers_.find(id);
    return it == timers_.end() || it->second.dead ? nullptr : &it->second;
}

const Timers::Rec* Timers::find(TimerId id) const {
    auto it = timers_.find(id);
    return it == timers_.end() || it->second.dead ? nullptr : &it->second;
}

bool Timers::cancel(TimerId id) {
    Rec* r = find(id);
    if (!r) return false;
    r->dead = true;
    if (ticking_)
        needSweep_ = true;
    else
        timers_.erase(id);
    return true;
}

bool Timers::pause(TimerId id) {
    Rec* r = find(id);
    if (!r || r->paused) return false;
    r->paused = true;
    r->pausedAt = loop_.now();
    return true;
}

bool Timers::resume(TimerId id) {
    Rec* r = find(id);
    if (!r || !r->paused) return false;
    r->paused = false;
    r->deadline += loop_.now() - r->pausedAt;
    return true;
}

void Timers::cancelAll() {
    for (auto& [id, r] : timers_) r.dead = true;
    if (ticking_)
        needSweep_ = true;
    else
        timers_.clear();
}

bool Timers::exists(TimerId id) const { return find(id) != nullptr; }

bool Timers::isPaused(TimerId id) const {
    const Rec* r = find(id);
    return r && r->paused;
}

std::optional<Ms> Timers::remaining(TimerId id) const {
    const Rec* r = find(id);
    if (!r) return std::nullopt;
    Ms from = r->paused ? r->pausedAt : loop_.now();
    return std::max<Ms>(0, r->deadline - from);
}

size_t Timers::count() const {
    size_t n = 0;
    for (auto& [id, r] : timers_)
        if (!r.dead) ++n;
    return n;
}

void Timers::sweep() {
    for (auto it = timers_.begin(); it != timers_.end();)
        it = it->second.dead ? timers_.erase(it) : std::next(it);
}

void Timers::tick(Ms now) {
    ticking_ = true;
    // Timers made by the callbacks below wait for the next frame.
    const TimerId firstNew = nextId_;
    using Due = std::pair<Ms, TimerId>;  // deadline, then creation order
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    for (auto& [id, r] : timers_) {
        if (!r.dead && !r.paused && id < firstNew && r.deadline <= now + kEps) due.emplace(r.deadline, id);
    }
    while (!due.empty()) {
        auto [deadline, id] = due.top();
        due.pop();
        // Cancelled, paused or moved by an earlier callback of this frame.
        Rec* r = find(id);
        if (!r || r->paused || r->deadline != deadline) continue;
        ++r->fired;
        TimerEvent ev{id, r->fired, now};
        const bool last = r->iterations > 0 && r->fired >= r->iterations;
        if (last)
            r->dead = true;
        else
            r->deadline += r->delay;
        // The record stays put while its callback runs: nodes of the map are
        // stable, and cancelled records are only erased after the tick.
        loop_.guard([&] { r->owner.run([&] { r->fn(ev); }); });
        if (last)
            needSweep_ = true;
        else if (!r->dead && !r->paused && r->delay > 0 && r->deadline <= now + kEps)
            due.emplace(r->deadline, id);  // a long frame spans several deadlines
    }
    ticking_ = false;
    if (needSweep_) {
        needSweep_ = false;
        sweep();
    }
}

}  // namespace engine
