// Entering every frame of the shipped game, as the player's scene change
// does it (the curtain closing, the change, the curtain opening, the first
// picture drawn), three rounds in a row on a new game's copy of the
// database, headless on the software renderer:
//   BM_Frame_Change_All  wall time of each entry: counters "median" and
//                        "worst" (ms, over every entry of the three rounds;
//                        the label names the slowest frame), "firstRound"
//                        (the median of the first round alone, every
//                        picture decoded afresh), "stallMedian" and
//                        "stallWorst" (ms, the longest single loop frame
//                        of an entry: what a player sees as a halt)
// and the memory of the textures (Display::textureBytes) after each entry:
// "texturePeakMB" (the largest), "textureDriftMB" (the largest difference
// between two rounds at the same entry, once every frame has been seen: 0
// when the memory stays flat; the first round differs where a frame shows
// something on its first visit only, as the blur of the tunnel 20000 does),
// "firstRoundDriftMB" (the same between the first two rounds) and
// "decodesLastRound" (pictures decoded in the third round).
// Goals: median <= 30 ms, worst <= 100 ms, peak < 256 MB, drift 0.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/ShippedGame.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"

namespace {

std::vector<int64_t> shippedFrames(const std::string& db) {
    std::vector<int64_t> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT id_frame FROM tab_frame ORDER BY id_frame", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return out;
}

bool changing() {
    return engine::scenes().isChanging() || vh::isChangingScene();
}

uint64_t totalDecodes() {
    uint64_t n = 0;
    for (const auto& [path, count] : engine::Display::current().pictureDecodes()) n += count;
    return n;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_Frame_Change_All(benchmark::State& state) {
    vhbench::ShippedGame game("frames", {}, true);
    if (!game.started()) {
        state.SkipWithError("cannot start the game (are the resources built?)");
        return;
    }
    const std::vector<int64_t> frames = shippedFrames(game.shipped + "/Corvellan.sqlite");
    if (frames.empty() || !vh::vhdb().createUserDataIfNeeded()) {
        state.SkipWithError("no frames or no player's copy");
        return;
    }
    constexpr int kRounds = 3;
    constexpr double kStep = 1000.0 / 60.0;
    std::vector<double> times, first, stalls;
    std::vector<std::vector<double>> memory(kRounds);
    double worst = 0;
    int64_t worstFrame = 0;
    uint64_t decodesBeforeLast = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (round == kRounds - 1) decodesBeforeLast = totalDecodes();
            for (int64_t f : frames) {
                for (int i = 0; i < 300 && changing(); ++i) game.loop->step(kStep, kStep);
                const auto start = std::chrono::steady_clock::now();
                double stall = 0;
                auto timedStep = [&] {
                    const auto t0 = std::chrono::steady_clock::now();
                    game.loop->step(kStep, kStep);
                    stall = std::max(stall, std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - t0).count());
                };
                vh::gotoScene(f);
                timedStep();
                for (int i = 0; i < 300 && changing(); ++i) timedStep();
                game.display->render();
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                times.push_back(ms);
                stalls.push_back(stall);
                if (round == 0) first.push_back(ms);
                if (ms > worst) {
                    worst = ms;
                    worstFrame = f;
                }
                memory[round].push_back(static_cast<double>(game.display->textureBytes()));
            }
        }
    }
    double peak = 0, drift = 0, firstDrift = 0;
    for (int r = 0; r < kRounds; ++r)
        for (size_t i = 0; i < memory[r].size(); ++i) {
            peak = std::max(peak, memory[r][i]);
            if (r == 0 || i >= memory[r - 1].size()) continue;
            double& d = r == 1 ? firstDrift : drift;
            d = std::max(d, std::fabs(memory[r][i] - memory[r - 1][i]));
        }
    state.counters["median"] = median(times);
    state.counters["worst"] = worst;
    state.counters["firstRound"] = median(first);
    state.counters["stallMedian"] = median(stalls);
    state.counters["stallWorst"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["texturePeakMB"] = peak / 1e6;
    state.counters["textureDriftMB"] = drift / 1e6;
    state.counters["firstRoundDriftMB"] = firstDrift / 1e6;
    state.counters["decodesLastRound"] = static_cast<double>(totalDecodes() - decodesBeforeLast);
    state.SetLabel("slowest " + std::to_string(worstFrame));
}
BENCHMARK(BM_Frame_Change_All)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
