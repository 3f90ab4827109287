// Entering the storm view 10000: create, will-enter and the first 60 loop
// frames of its own room scene (rain, splashes, clouds, night sky, thunder)
// against the same steps of the plain room scene on the same frame, each in
// a visit of its own that ends as the scene manager ends it.
//   BM_Room_Enter_Storm/own:1/drawn:0  the frame's room scene, not drawn
//   BM_Room_Enter_Storm/own:0/drawn:0  the plain room scene, not drawn
//   .../drawn:1                        the same, every loop frame drawn as a
//                                      window draws it (software renderer)
//   .../cold:1                         not drawn, every visit arriving with
//                                      none of the frame's pictures decoded
//                                      (as from the menu, with no picture
//                                      decoded ahead): the visit decodes them
// The counter "ratio" of an own run is its time over the plain one's of the
// same kind (measured on the same fixture just before); the goal is 1.3.
// Not drawn, the ratio is the storm's particles and effects against a frame
// that runs nothing; drawn, it is what a player's frame costs; cold, it is
// the storm's pictures and particles against the frame's own pictures.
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
    bool drawn = false;
    bool cold = false;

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
        for (int i = 0; i < 60; ++i) {
            loop->step(1000.0 / 60.0, 1000.0 / 60.0);
            if (drawn) display->render();
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        {
            engine::Lifetime::Scope scope(lifetime);
            s->exit(e);
        }
        lifetime->end();
        s->destroy(e);
        s->view->removeSelf();
        // What no one shows any longer goes now, as at the end of the loop
        // frame in which the visit ends; the HUD keeps its own.
        if (cold) display->releaseUnusedTextures();
        state.ResumeTiming();
        return took;
    }
};

StormBench& bench() {
    static StormBench b;
    return b;
}

double plainSeconds[3] = {0, 0, 0};  // not drawn, drawn, cold

void BM_Room_Enter_Storm(benchmark::State& state) {
    StormBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    const bool own = state.range(0) == 1;
    b.drawn = state.range(1) == 1;
    b.cold = state.range(2) == 1;
    const int kind = b.cold ? 2 : (b.drawn ? 1 : 0);
    // A cold run starts cold too.
    if (b.cold) b.display->releaseUnusedTextures();
    double total = 0;
    for (auto _ : state) total += b.visit(own ? vh::rooms::makeRoom_10000() : std::make_unique<vh::RoomScene>(), state);
    const double per = total / static_cast<double>(state.iterations());
    if (!own) plainSeconds[kind] = per;
    else if (plainSeconds[kind] > 0) state.counters["ratio"] = per / plainSeconds[kind];
    static const char* const kKinds[] = {"", ", drawn", ", cold"};
    state.SetLabel(std::string(own ? "own" : "plain") + kKinds[kind]);
}
BENCHMARK(BM_Room_Enter_Storm)
    ->ArgNames({"own", "drawn", "cold"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
