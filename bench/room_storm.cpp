// Entering the storm view 10000: create, will-enter and the first 60 display
// frames of its own room scene (rain, splashes, clouds, night sky, thunder)
// against the same steps of the plain room scene on the same frame, each in
// a visit of its own that ends as the scene manager ends it.
//   BM_Room_Enter_Storm/own    the frame's room scene
//   BM_Room_Enter_Storm/plain  the plain room scene
// The counter "ratio" of the first is its time over the plain one's
// (measured on the same fixture just before); it should stay at most 2.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "rooms/RoomRegistry.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/scene/VHScene.h"
#include "bench/ShippedGame.h"
#include "support/GameSetup.h"

namespace vh::rooms {
std::unique_ptr<engine::Scene> makeRoom_10000();
}

namespace {

namespace fs = std::filesystem;

struct StormBench : vhbench::ShippedGame {
    bool ok = false;

    StormBench() : ShippedGame("storm") { ok = started(); }

    // One visit of frame 10000 by a scene: create, will-enter, 60 frames,
    // then exit, destroy and the visit's end.
    // Returns the seconds of the measured part.
    double visit(std::unique_ptr<engine::Scene> made, benchmark::State& state) {
        const auto start = std::chrono::steady_clock::now();
        auto* s = dynamic_cast<vh::RoomScene*>(made.get());
        s->name = "10000";
        s->view = engine::Group::create();
        engine::scenes().root()->insert(s->view);
        auto lifetime = engine::Lifetime::make("bench 10000");
        engine::SceneEvent e;
        {
            engine::Lifetime::Scope scope(lifetime);
            s->create(e);
            s->willEnter(e);
        }
        for (int i = 0; i < 60; ++i) loop->step(1000.0 / 60.0, 1000.0 / 60.0);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        {
            engine::Lifetime::Scope scope(lifetime);
            s->exit(e);
        }
        lifetime->end();
        s->destroy(e);
        s->view->removeSelf();
        state.ResumeTiming();
        return took;
    }
};

StormBench& bench() {
    static StormBench b;
    return b;
}

double plainSeconds = 0;

void BM_Room_Enter_Storm(benchmark::State& state) {
    StormBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    const bool own = state.range(0) == 1;
    double total = 0;
    for (auto _ : state) total += b.visit(own ? vh::rooms::makeRoom_10000() : std::make_unique<vh::RoomScene>(), state);
    const double per = total / static_cast<double>(state.iterations());
    if (!own) plainSeconds = per;
    else if (plainSeconds > 0) state.counters["ratio"] = per / plainSeconds;
    state.SetLabel(own ? "own" : "plain");
}
BENCHMARK(BM_Room_Enter_Storm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
