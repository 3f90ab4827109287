// One physics step of the mortar with every body in.
//   BM_Mortar_Step   the six walls, the pestle held by the finger (its touch
//                    joint's target swept up and down, so nothing sleeps)
//                    and the 24 finest pieces of the three ingredients (the
//                    most pieces the mortar ever holds), with the bodies and
//                    the world settings the puzzle makes; one fixed 1/60 s
//                    step and the delivery of its collision events.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Physics.h"
#include "minigame/240400_mortaio/Mortaio.h"
#include "runtime/core/Sheets.h"

namespace {

using vh::minigame::Mortaio;

// The width of a piece's picture, from the puzzle's sheet descriptor.
double pieceWidth(const vh::SheetDescriptor* sheet, const std::string& frame) {
    const engine::SheetFrame* f = sheet ? sheet->frame(frame) : nullptr;
    return f ? f->width : 22;
}

void BM_Mortar_Step(benchmark::State& state) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    std::ifstream in(std::string(VH_SOURCE_DIR) + "/minigame/240400_mortaio/240400_mortaio.json");
    const auto j = nlohmann::json::parse(in, nullptr, false);
    const auto sheet = vh::SheetDescriptor::fromJson(j, "minigame.240400_mortaio.240400_mortaio",
                                                     "minigame/240400_mortaio/240400_mortaio.png");
    auto root = engine::Group::create();
    auto world = engine::World::create(Mortaio::worldOptions());
    for (const auto& w : Mortaio::walls()) {
        auto r = engine::Rect::create(w.x, w.y, w.w, w.h);
        r->rotation = w.rotation;
        root->insert(r);
        world->addBody(r, Mortaio::wallBody());
    }
    int pieces = 0;
    for (const auto& ingredient : Mortaio::ingredients())
        for (int k = 0; k < 8; ++k) {
            const std::string frame = Mortaio::frameName(ingredient, 3);
            const double w = pieceWidth(sheet ? &*sheet : nullptr, frame);
            auto img = engine::Rect::create(470 + 18 * (k % 8), 560 - 25 * (pieces / 8), w, w);
            root->insert(img);
            if (world->addBody(img, Mortaio::pieceBody(0.4 * w))) ++pieces;
        }
    auto pestle = engine::Rect::create(540, 350, 81, 366);
    root->insert(pestle);
    auto body = world->addBody(pestle, Mortaio::pestleBody());
    auto joint = world->addTouchJoint(body, 540, 350);
    int64_t hits = 0;
    body->setPostCollisionListener([&hits](const engine::CollisionEvent& e) { hits += e.force > Mortaio::kGrindForce; });
    // Let the pieces settle into the bottom of the mortar.
    for (int i = 0; i < 120; ++i) world->step();
    int64_t n = 0;
    for (auto _ : state) {
        joint->setTarget(500 + 80 * ((n / 20) % 2), (n / 10) % 2 ? 420 : 620);
        world->step();
        ++n;
    }
    state.counters["bodies"] = static_cast<double>(world->bodyCount());
    state.counters["pieces"] = pieces;
    state.counters["hard hits/step"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Mortar_Step)->Unit(benchmark::kMicrosecond);

}  // namespace
