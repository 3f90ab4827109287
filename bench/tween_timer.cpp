// Cost of one frame of the timer and tween ticks under a heavy load.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/display/Display.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"

namespace {

// One tick with 5000 running tweens (two properties each, mixed easings),
// all repeating for ever so the load stays the same across iterations.
void BM_Tween_Tick(benchmark::State& state) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    auto root = engine::Group::create();
    const engine::Easing easings[] = {"linear", "inOutQuad", "outBounce", "inOutSine", "continuousLoop"};
    for (int i = 0; i < 5000; ++i) {
        auto r = engine::Rect::create(0, 0, 10, 10);
        root->insert(r);
        engine::tweens().to(r, {{"x", 1280}, {"alpha", 0}},
                            {.time = 500.0 + (i % 50) * 20, .iterations = 0, .easing = easings[i % 5], .tag = "bench"});
    }
    loop.runFrame(1);  // every tween begins
    for (auto _ : state) loop.runFrame(engine::Loop::kFrameMs);
    state.counters["tweens"] = static_cast<double>(engine::tweens().count());
}
BENCHMARK(BM_Tween_Tick)->Unit(benchmark::kMicrosecond);

// One tick with 1000 repeating timers of delays from 10 ms to 1 s, so that
// a few dozen fire in every frame.
void BM_Timer_Tick(benchmark::State& state) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    int64_t fired = 0;
    for (int i = 0; i < 1000; ++i)
        engine::timers().performWithDelay(10.0 + (i % 100) * 10, [&fired] { ++fired; }, 0);
    for (auto _ : state) loop.runFrame(engine::Loop::kFrameMs);
    state.counters["timers"] = static_cast<double>(engine::timers().count());
    state.counters["fired/tick"] = benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Timer_Tick)->Unit(benchmark::kMicrosecond);

}  // namespace
