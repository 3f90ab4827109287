// One move of a puzzle with its record write, on the shipped content.
//   BM_Puzzle_Move/rings   one ring turn of frame 100200 (the 300 ms turn run
//                          in one frame, the colour shift, the record saved)
//   BM_Puzzle_Move/tiles   one committed tile drag of frame 10400 (began,
//                          moved, ended, the 200 ms snap in one frame, the
//                          record saved)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "minigame/100200_hungarian/Hungarian.h"
#include "minigame/10400_tessere_cancello/TessereCancello.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "bench/ShippedGame.h"
#include "support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

struct Bench : vhbench::ShippedGame {
    bool ok = false;

    Bench() : ShippedGame("puzzle", [this](const std::string& docs) { return copyDatabase(docs); }, true) {
        if (!started()) return;
        vh::vhdb().setOggettoStato(100202, -1);
        vh::vhdb().setOggettoStato(100203, -1);
        vh::vhdb().setOggettoStato(10412, 0);
        ok = true;
    }
    bool enter(const std::string& frame) {
        engine::scenes().gotoScene(frame);
        for (int i = 0; i < 40 && engine::scenes().currentName() != frame; ++i) loop->step(100);
        loop->step(1000);
        return engine::scenes().currentName() == frame;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_Puzzle_Move_rings(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok || !b.enter("100200")) {
        state.SkipWithError(("cannot enter 100200 (are the resources built?); shown: " + engine::scenes().currentName()).c_str());
        return;
    }
    auto& m = vh::shownPuzzle<vh::minigame::Hungarian>();
    bool cw = true;
    for (auto _ : state) {
        m.move(vh::minigame::Hungarian::Ring::Left, cw);
        b.loop->step(320, 320);
        cw = !cw;
    }
    state.counters["listening"] = m.listening;
}
BENCHMARK(BM_Puzzle_Move_rings)->Name("BM_Puzzle_Move/rings")->Unit(benchmark::kMicrosecond);

void BM_Puzzle_Move_tiles(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok || !b.enter("10400")) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    auto& in = engine::input();
    // Tile 12 of the start board goes left into the empty cell and back.
    double x = 261 + 190 * 3 + 95, y = 55 + 190 + 95, dx = -190;
    for (auto _ : state) {
        in.injectTouch("began", x, y);
        in.injectTouch("moved", x + dx, y);
        in.injectTouch("ended", x + dx, y);
        b.loop->step(250, 250);
        x += dx;
        dx = -dx;
    }
    state.counters["moved"] = vh::shownPuzzle<vh::minigame::TessereCancello>().actualSolution[6].is_number() ? 1 : 0;
}
BENCHMARK(BM_Puzzle_Move_tiles)->Name("BM_Puzzle_Move/tiles")->Unit(benchmark::kMicrosecond);

}  // namespace
