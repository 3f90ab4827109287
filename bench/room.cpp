// Building and redrawing a room scene of 60 objects.
//
// The shipped content has no frame with 60 objects, so the benchmark gives
// frame 240400 (the shipped frame with the largest sheet) 60 objects of its
// own in a player's copy of the shipped database, their sprites drawn from
// that sheet in turn.
//   BM_Room_Build        create + will-enter of that frame
//   BM_Room_AtlasDecode  decoding its atlas, background and darkness pictures
//                        alone, what any build of the frame has to pay
//   BM_Room_Redraw       one redraw of its 60 sprites and hotspots
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/Sheets.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/scene/VHScene.h"
#include "bench/ShippedGame.h"
#include "support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kFrame = 240400;
constexpr int kObjects = 60;

// The game started headless on the shipped resources, with a player's copy
// of the database in which frame 240400 holds 60 objects.
struct Bench : vhbench::ShippedGame {
    bool ok = false;

    Bench()
        : ShippedGame("room", [this](const std::string& docs) {
              return copyDatabase(docs) && addObjects(docs + "/Corvellan.sqlite", shipped);
          }) {
        ok = started();
    }

    // 60 objects in a grid, each shown by one sheet frame of TP.240400.
    static bool addObjects(const std::string& db, const std::string& shipped) {
        auto text = engine::Files::readPath(shipped + "/TP/" + std::to_string(kFrame) + ".json");
        if (!text) return false;
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded() || !j.contains("frameIndex")) return false;
        std::vector<std::string> names;
        for (auto& [name, index] : j["frameIndex"].items()) names.push_back(name);
        if (names.empty()) return false;
        std::string sql = "DELETE FROM tab_oggetti WHERE id_frame = " + std::to_string(kFrame) + ";";
        for (int i = 1; i <= kObjects; ++i) {
            const int64_t id = kFrame + i;
            const int x = 20 + ((i - 1) % 10) * 124, y = 40 + ((i - 1) / 10) * 120;
            sql += "INSERT INTO tab_oggetti (id_oggetto, id_stato, id_frame) VALUES (" + std::to_string(id) + ",0," +
                   std::to_string(kFrame) + ");";
            sql += "INSERT INTO tab_stati (id_oggetto, id_stato, conTesto, grafica, X, Y, W, H) VALUES (" +
                   std::to_string(id) + ",0,'20','" + names[static_cast<size_t>(i - 1) % names.size()] + "'," +
                   std::to_string(x) + "," + std::to_string(y) + ",110,100);";
        }
        sqlite3* h = nullptr;
        if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return false;
        int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(h);
        return rc == SQLITE_OK;
    }

    // A room scene as the scene manager makes it: named, with its view.
    std::unique_ptr<vh::RoomScene> makeScene() {
        auto s = std::make_unique<vh::RoomScene>();
        s->name = std::to_string(kFrame);
        s->view = engine::Group::create();
        engine::scenes().root()->insert(s->view);
        return s;
    }
    void discard(std::unique_ptr<vh::RoomScene> s) {
        engine::SceneEvent e;
        s->exit(e);
        s->destroy(e);
        s->view->removeSelf();
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_Room_Build(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    engine::SceneEvent e;
    size_t sprites = 0;
    for (auto _ : state) {
        auto s = b.makeScene();
        s->create(e);
        s->willEnter(e);
        sprites = s->graficaOggettiContent ? s->graficaOggettiContent->children().size() : 0;
        state.PauseTiming();
        b.discard(std::move(s));
        state.ResumeTiming();
    }
    state.counters["sprites"] = static_cast<double>(sprites);
}
BENCHMARK(BM_Room_Build)->Unit(benchmark::kMillisecond);

void BM_Room_AtlasDecode(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    auto row = vh::vhdb().getFrame(kFrame);
    auto& files = engine::files();
    const std::string atlas = *files.path(engine::Folder::Resource, "TP/" + std::to_string(kFrame) + ".png");
    const std::string background = *files.path(engine::Folder::Resource, "Grafica/" + row->grafica + ".png");
    const std::string darkness = *files.path(engine::Folder::Resource, "darkness/" + row->grafica + ".png");
    for (auto _ : state) {
        auto a = engine::Texture::load(atlas);
        auto g = engine::Texture::load(background);
        auto d = engine::Texture::load(darkness);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_Room_AtlasDecode)->Unit(benchmark::kMillisecond);

void BM_Room_Redraw(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    engine::SceneEvent e;
    auto s = b.makeScene();
    s->create(e);
    s->willEnter(e);
    for (auto _ : state) vh::VHScene::redrawObjects(*s);
    state.counters["sprites"] = static_cast<double>(s->graficaOggettiContent->children().size());
    state.counters["hotspots"] = static_cast<double>(s->pulsantiOggettiContent->children().size());
    b.discard(std::move(s));
}
BENCHMARK(BM_Room_Redraw)->Unit(benchmark::kMicrosecond);

}  // namespace
