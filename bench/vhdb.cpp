// The database work of one tap, on a database of the game's size order:
// 10,000 objects and 40,000 rule rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/core/VHDB.h"
#include "support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

// 250 frames of 40 objects make the 10,000 objects, and 4 states for each object make the 40,000
// rule rows.
constexpr int kFrames = 250, kObjectsPerFrame = 40, kStatesPerObject = 4;

// Frame ids come in groups of five, 100 apart, so the object ids built on them (frame + 1 to frame
// + 40) never run into the next frame. For f = 123: (24 + 1) * 10000 + 3 * 100 = 250300.
int64_t frameId(int f) { return (f / 5 + 1) * 10000 + (f % 5) * 100; }

void buildDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The transaction opened here stays open until the COMMIT at the end; without it every insert
    // would be a transaction of its own and the set-up far slower.
    const std::string schema = std::string(vhtest::kSchema) + "BEGIN;\n";
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *f, *o, *s;
    sqlite3_prepare_v2(db, "INSERT INTO tab_frame VALUES (?1, 'FR', NULL, 0, '', 1, 0, '')", -1, &f, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO tab_oggetti VALUES (?1, 0, ?2)", -1, &o, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO tab_stati VALUES (?1, ?2, '010411=1;010412=0', '', '12;13', '', 'trg_x', 1, "
                       "'010411=1', '', NULL, '', 'OB_01_thing', 10, 20, 30, 40)",
                       -1, &s, nullptr);
    for (int fr = 0; fr < kFrames; ++fr) {
        sqlite3_bind_int64(f, 1, frameId(fr));
        sqlite3_step(f);
        // A stepped statement must be reset before new values can be bound to it for the next row.
        sqlite3_reset(f);
        for (int i = 1; i <= kObjectsPerFrame; ++i) {
            sqlite3_bind_int64(o, 1, frameId(fr) + i);
            sqlite3_bind_int64(o, 2, frameId(fr));
            sqlite3_step(o);
            sqlite3_reset(o);
        }
    }
    // Rule rows stored state by state over the whole house, as content is
    // written over time: the rows of one object are far apart.
    for (int st = 0; st < kStatesPerObject; ++st)
        for (int fr = 0; fr < kFrames; ++fr)
            for (int i = 1; i <= kObjectsPerFrame; ++i) {
                sqlite3_bind_int64(s, 1, frameId(fr) + i);
                sqlite3_bind_int(s, 2, st);
                sqlite3_step(s);
                sqlite3_reset(s);
            }
    // Statements go before the connection: sqlite3_close refuses to close while any is still
    // unfinalized.
    sqlite3_finalize(f);
    sqlite3_finalize(o);
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_VHDB_Tap(benchmark::State& state) {
    std::string tmpl = (fs::temp_directory_path() / "vhbench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the path is valid only after this
    // call.
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = tmpl;
    {
        // The inner block destroys the database object, then the loop, before the folder under
        // them is removed.
        auto loop = std::make_unique<engine::Loop>();
        loop->setConsoleEcho(false);
        engine::files().setResourceDir(root + "/resources");
        engine::files().setDocumentsDir(root + "/documents");
        engine::files().setTempDir(root + "/temp");
        buildDatabase(root + "/documents/Corvellan.sqlite");
        vh::VHDB db;
        const int64_t frame = frameId(123);
        int flip = 0;
        for (auto _ : state) {
            auto rules = db.getStati(frame);
            auto a = db.getOggettoStato(frame + 1);
            // Same kind of lookup through the text form of an id with a leading zero, here
            // "0250302".
            auto b = db.getOggettoStato("0" + std::to_string(frame + 2));
            auto c = db.getOggettoStato(frame + 3);
            // The written state alternates 0, 1, 0, so each write differs from the one before it.
            db.setOggettoStato(frame + 1, flip);
            flip ^= 1;
            auto objects = db.getOggetti(frame);
            auto rules2 = db.getStati(frame);
            benchmark::DoNotOptimize(rules);
            benchmark::DoNotOptimize(objects);
            benchmark::DoNotOptimize(rules2);
            benchmark::DoNotOptimize(a.value_or(0) + b.value_or(0) + c.value_or(0));
        }
    }
    // With an error code, a failed removal does not throw out of the benchmark.
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_VHDB_Tap)->Unit(benchmark::kMicrosecond);

}  // namespace
