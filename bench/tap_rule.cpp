// A fired tap rule that writes many object states, on the shipped game in
// the frame 10000: the rule's states, each state hook call, the step that
// holds them and the one rebuild of the frame after them.
//   BM_VHDB_TapRule/<pairs>   one rule of that many "id=state" pairs
// The time per pair stays the same from 100 pairs to 64,000 (a linear rule);
// the counters show one transaction and one rebuild per rule.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/ShippedGame.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/scene/VHScene.h"

namespace {

constexpr int64_t kFrame = 10000;
constexpr int kMaxPairs = 64000;
// The rule's objects: rows of their own, in no frame the game shows.
constexpr int64_t kFirstObject = 5000000;

struct Bench : vhbench::ShippedGame {
    bool ok = false;

    Bench()
        : ShippedGame("taprule", [this](const std::string& docs) {
              return copyDatabase(docs) && addObjects(docs + "/Corvellan.sqlite");
          }) {
        if (!started()) return;
        vh::gotoScene(kFrame);
        loop->step(2000);
        ok = vh::VHScene::current() != nullptr;
    }

    static bool addObjects(const std::string& db) {
        sqlite3* h = nullptr;
        if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return false;
        sqlite3_stmt* s = nullptr;
        bool good = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_prepare_v2(h, "INSERT INTO tab_oggetti (id_oggetto, id_stato, id_frame) VALUES (?1, 0, 4999900)",
                                       -1, &s, nullptr) == SQLITE_OK;
        for (int i = 0; good && i < kMaxPairs; ++i) {
            sqlite3_bind_int64(s, 1, kFirstObject + i);
            good = sqlite3_step(s) == SQLITE_DONE;
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        good = good && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(h);
        return good;
    }

    static std::string pairs(int n, int state) {
        std::string out;
        out.reserve(static_cast<size_t>(n) * 11);
        for (int i = 0; i < n; ++i) {
            if (i) out += ';';
            out += std::to_string(kFirstObject + i) + "=" + std::to_string(state);
        }
        return out;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_VHDB_TapRule(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("cannot set up the fixture (are the resources built?)");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    vh::StateRuleRow rule[2];
    for (int k = 0; k < 2; ++k) {
        rule[k].id_oggetto = kFrame + 1;
        rule[k].setStato = Bench::pairs(n, 1 - k);
    }
    vh::RoomScene* room = vh::VHScene::current();
    auto& db = vh::vhdb();
    const uint64_t commits = db.commits(), redraws = room->redraws;
    int flip = 0;
    for (auto _ : state) {
        vh::VHScene::performRule(*room, rule[flip]);
        flip ^= 1;
    }
    const double rules = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["transactions_per_rule"] = static_cast<double>(db.commits() - commits) / rules;
    state.counters["rebuilds_per_rule"] = static_cast<double>(room->redraws - redraws) / rules;
}
BENCHMARK(BM_VHDB_TapRule)->Arg(100)->Arg(6400)->Arg(kMaxPairs)->Unit(benchmark::kMillisecond);

}  // namespace
