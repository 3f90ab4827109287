// The helpers that stand on the display, the network and the clock: view
// globals, the connection probe, the memory read-out and the light flicker.
#include <malloc.h>

#include <cstdio>
#include <unordered_map>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/net/Net.h"
#include "engine/timer/Timer.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"

namespace vh {

void recordViewGlobals() {
    if (!engine::Display::exists()) {
        _viewOriginX = _viewOriginY = 0;
        _viewW = 1280;
        _viewH = 800;
        return;
    }
    auto& d = engine::Display::current();
    _viewOriginX = d.viewOriginX();
    _viewOriginY = d.viewOriginY();
    _viewW = d.viewW();
    _viewH = d.viewH();
}

void checkInternetConnection(engine::ProbeAnswer answer) {
    // Both outcomes go through this one function, so the console line is printed before the
    // caller's answer runs, even when the answer is empty.
    auto report = [answer = std::move(answer)](bool ok) {
        engine::print(ok ? "testResult : Internet access is ok" : "testResult : Internet access is not available");
        if (answer) answer(ok);
    };
    const std::string host = buildSetting("probeHost");
    // Without a host the answer runs before this function returns, so a caller must have its own
    // state ready before asking.
    if (host.empty()) report(false);
    else engine::net().probe(host, 80, 2000, std::move(report));
}

namespace {

std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

}  // namespace

void memoryDump() {
    if (!devMode) return;
    struct mallinfo2 mi = mallinfo2();
    // Large blocks are mapped outside the heap arenas and counted in hblkhd, so both fields are
    // added. The result is in units of 1024 bytes and is scaled by 0.001 for printing: 52428800
    // bytes give 51200, shown as 51.2 Mb.
    double heapKb = static_cast<double>(mi.uordblks + mi.hblkhd) / 1024.0;
    // The textures the display holds now (no display: none).
    const double textureBytes =
        engine::Display::exists() ? static_cast<double>(engine::Display::current().textureBytes()) : 0;
    std::string sys = "System Memory Used: " + number(heapKb * 0.001) + " Mb";
    std::string tex = "Texture Memory Used: " + number(textureBytes * 0.000001) + " Mb";
    engine::print(sys);
    engine::print(tex);
    if (statsLabel) statsLabel->setText(sys + std::string(15, ' ') + tex);
}

// ---- light flicker ---------------------------------------------------------

namespace {

struct FlickerState {
    std::weak_ptr<engine::DisplayObject> object;
    double duration = 0;
};

// Seconds left of each object's flash, keyed by address. The weak pointer beside the value shows
// whether the object that owned the address still lives, without keeping it alive.
std::unordered_map<const engine::DisplayObject*, FlickerState>& durations() {
    static std::unordered_map<const engine::DisplayObject*, FlickerState> m;
    return m;
}

void setDuration(const engine::ObjectPtr& o, double d) {
    auto& m = durations();
    // Forget objects that are gone, so the table stays small.
    for (auto it = m.begin(); it != m.end();) it = it->second.object.expired() ? m.erase(it) : std::next(it);
    m[o.get()] = FlickerState{o, d};
}

double& durationOf(const engine::ObjectPtr& o) {
    auto& m = durations();
    auto it = m.find(o.get());
    // An address may be reused by a new object; a record whose owner is not this object is
    // replaced by one with 0 seconds left.
    if (it == m.end() || it->second.object.lock() != o) it = m.insert_or_assign(o.get(), FlickerState{o, 0}).first;
    return it->second.duration;
}

// A timer of the chain: its step runs only while the object is still shown
// somewhere (not freed, not taken out of its group).
void chainTimer(engine::Ms delayMs, const engine::ObjectPtr& object, const std::shared_ptr<ThunderParams>& p,
                bool nextTry) {
    // Held weakly so that a waiting timer does not keep a released object alive; the params are
    // shared, so they last as long as the chain does.
    std::weak_ptr<engine::DisplayObject> weak = object;
    engine::TimerId id = engine::timers().performWithDelay(delayMs, [weak, p, nextTry] {
        auto o = weak.lock();
        if (!o || o->removed()) return;
        if (nextTry) start_thunder(o, p);
        else lightThunder(o, p);
    });
    if (p->timerArray) p->timerArray->push_back(id);
}

}  // namespace

double thunderDuration(const engine::DisplayObject* object) {
    auto it = durations().find(object);
    if (it == durations().end() || it->second.object.expired()) return 0;
    return it->second.duration;
}

void start_thunder(const engine::ObjectPtr& object, std::shared_ptr<ThunderParams> params) {
    if (!params) params = std::make_shared<ThunderParams>();
    // The first try pins the chain to the scene shown now. The name is written into the shared
    // record, so a record reused later still carries that scene.
    if (params->sceneName.empty()) params->sceneName = currentSceneName();
    if (currentSceneName() != params->sceneName) return;   // the chain ends here
    if (!object || object->removed()) return;
    auto& rnd = engine::loop().random();
    double r = rnd.uniform();
    // The flash length in seconds lies between the two bounds: with the defaults, a draw of 0.5
    // gives 0.5 + 0.5 * 1 = 1 s.
    double d = params->thunderDurationMin + rnd.uniform() * (params->thunderDurationMax - params->thunderDurationMin);
    // Cleared first, so that thunderDuration() reads 0 while the chain waits for its next try.
    setDuration(object, 0);
    if (params->thunderChance <= r) {
        setDuration(object, d);
        // Runs the first step at once; the later steps come from the timers it starts.
        lightThunder(object, params);
        if (!params->audio.empty()) playHudSound(params->audio, 1);
    } else {
        chainTimer(params->thunderLoopDelay * 1000, object, params, true);
    }
}

void lightThunder(const engine::ObjectPtr& object, std::shared_ptr<ThunderParams> params) {
    if (!object || !params) return;
    const bool inv = params->thunderInverted;
    // An inverted flicker rests fully visible and dips to an alpha between 0 and 0.6; the other
    // kind rests invisible and lights up to between 0.4 and 1.
    const double rest = inv ? 1 : 0, low = inv ? 0 : 0.4, high = inv ? 0.6 : 1;
    auto& rnd = engine::loop().random();
    double step = rnd.uniform() * 0.1;
    double level = low + rnd.uniform() * (high - low);
    // Steps alternate between the resting alpha and a random level. The exact comparison works
    // because rest is 0 or 1 and is stored unrounded.
    object->alpha = (object->alpha != rest) ? rest : level;
    double& duration = durationOf(object);
    // The step's time is taken off before it is waited for. With 0.03 s left and a step of 0.05 s
    // the result is -0.02, so the flash ends now, the object returns to rest, and the next try
    // comes after thunderLoopDelay, 4000 ms by default.
    duration -= step;
    if (duration < 0) {
        duration = 0;
        object->alpha = rest;
        chainTimer(params->thunderLoopDelay * 1000, object, params, true);
    } else {
        chainTimer(step * 1000, object, params, false);
    }
}

}  // namespace vh
