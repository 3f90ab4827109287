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
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

class StandIn : public engine::Scene {};

struct Bench {
    std::string root;
    std::unique_ptr<engine::Loop> loop;
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<vh::Runtime> runtime;
    bool ok = false;

    Bench() {
        const std::string shipped = std::string(VH_BUILD_DIR) + "/resources";
        std::string tmpl = (fs::temp_directory_path() / "vhbench-puzzle-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return;
        root = tmpl;
        fs::create_directories(root + "/documents");
        fs::create_directories(root + "/temp");
        std::error_code ec;
        fs::copy_file(shipped + "/Corvellan.sqlite", root + "/documents/Corvellan.sqlite", ec);
        if (ec) return;
        loop = std::make_unique<engine::Loop>();
        loop->setConsoleEcho(false);
        loop->setHeadless(true);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
        runtime = vh::startup(vhtest::desktopStartup(shipped, root + "/documents", root + "/temp"),
                              vhtest::gameBehindStandIn());
        loop->step(1000);
        vh::vhdb().setOggettoStato(100202, -1);
        vh::vhdb().setOggettoStato(100203, -1);
        vh::vhdb().setOggettoStato(10412, 0);
        ok = runtime != nullptr;
    }
    ~Bench() {
        runtime.reset();
        display.reset();
        loop.reset();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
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
    auto& m = vh::minigame::hungarian();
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
    state.counters["moved"] = vh::minigame::tessereCancello().actualSolution[6].is_number() ? 1 : 0;
}
BENCHMARK(BM_Puzzle_Move_tiles)->Name("BM_Puzzle_Move/tiles")->Unit(benchmark::kMicrosecond);

}  // namespace
