// Cost of drawing a frame of 2000 sheet images through the display tree,
// against the same quads sent straight to SDL_RenderGeometry, both on the
// headless software renderer (clear, draw, flush):
//   BM_Display_Draw      the tree, rasterized
//   BM_Display_DrawRaw   the same quads by hand, rasterized
// The rasterizer dominates that pair, so a second pair leaves it out:
//   BM_Display_Batch     the tree's traversal and batch building, the
//                        batches handed to a sink that discards them
//   BM_Display_BatchRaw  a hand loop filling the same vertex arrays, handed
//                        to the same sink
// The tree should cost at most 1.2 times the hand loop.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace {

constexpr int kImages = 2000;
constexpr int kFrames = 16;  // 64 x 64 pictures in a 4 x 4 atlas, some trimmed

struct Bench {
    engine::Loop loop;
    std::unique_ptr<engine::Display> display;
    std::shared_ptr<engine::ImageSheet> sheet;

    Bench() {
        loop.setConsoleEcho(false);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
        std::vector<engine::SheetFrame> frames;
        for (int i = 0; i < kFrames; ++i) {
            int fx = 2 + (i % 4) * 68, fy = 2 + (i / 4) * 68;
            SDL_Rect r{fx, fy, 64, 64};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(40 + i * 12), Uint8(200 - i * 10), 120, 255));
            SDL_Rect hole{fx + 16, fy + 16, 32, 32};
            SDL_FillRect(s, &hole, SDL_MapRGBA(s->format, 0, 0, 0, 0));
            engine::SheetFrame f{fx, fy, 64, 64};
            if (i % 2) f = {fx, fy, 64, 64, true, 100 + i * 10, 80 + i * 5, 1280, 800};
            frames.push_back(f);
        }
        sheet = engine::ImageSheet::create(engine::Texture::fromSurface(s), frames);
        SDL_FreeSurface(s);
    }
};

// Positions of the images, the same in both benchmarks.
struct Placement {
    int frame;
    double x, y;
};
std::vector<Placement> placements() {
    std::vector<Placement> out;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < kImages; ++i) {
        int f = 1 + static_cast<int>(next() % kFrames);
        double x = 40 + next() % 1200, y = 40 + next() % 720;
        out.push_back({f, x, y});
    }
    return out;
}

// Ten layers of 200 images on the stage, as a room's groups hold its
// pictures.
void fillStage(Bench& b) {
    std::vector<std::shared_ptr<engine::Group>> layers;
    for (int i = 0; i < 10; ++i) layers.push_back(engine::Group::create(&b.display->stage()));
    int n = 0;
    for (const Placement& p : placements()) {
        auto img = engine::Image::create(b.sheet, p.frame);
        const engine::SheetFrame* f = b.sheet->frame(p.frame);
        // Trimmed frames stand as their canvas: place them so that their
        // pixels land where the plain ones do.
        img->x = f->trimmed ? p.x - f->sourceX - 32 + f->sourceWidth / 2.0 : p.x;
        img->y = f->trimmed ? p.y - f->sourceY - 32 + f->sourceHeight / 2.0 : p.y;
        layers[n++ % 10]->insert(img);
    }
}

// The quads of the placements, as the hand loops build them.
void handQuads(const Bench& b, std::vector<SDL_Vertex>& verts, std::vector<int>& idx) {
    const float tw = static_cast<float>(b.sheet->texture()->pixelWidth());
    const float th = static_cast<float>(b.sheet->texture()->pixelHeight());
    static const std::vector<Placement> kPlaced = placements();
    const SDL_Color white{255, 255, 255, 255};
    for (const Placement& p : kPlaced) {
        const engine::SheetFrame* f = b.sheet->frame(p.frame);
        float x0 = static_cast<float>(p.x - 32), y0 = static_cast<float>(p.y - 32), x1 = x0 + 64, y1 = y0 + 64;
        float u0 = f->x / tw, v0 = f->y / th, u1 = (f->x + 64) / tw, v1 = (f->y + 64) / th;
        int base = static_cast<int>(verts.size());
        verts.push_back({{x0, y0}, white, {u0, v0}});
        verts.push_back({{x1, y0}, white, {u1, v0}});
        verts.push_back({{x1, y1}, white, {u1, v1}});
        verts.push_back({{x0, y1}, white, {u0, v1}});
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
}

// Where both batch benchmarks hand their vertex arrays: it only keeps the
// compiler from dropping them.
struct DiscardingSink {
    long vertices = 0;
    void take(const SDL_Vertex* v, int n, const int* i, int ni) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(i);
        vertices += n + ni;
    }
};

void BM_Display_Draw(benchmark::State& state) {
    Bench b;
    fillStage(b);
    for (auto _ : state) b.display->render();
    state.counters["drawCalls"] = static_cast<double>(b.display->lastDrawCalls());
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_Display_Draw)->Unit(benchmark::kMillisecond);

void BM_Display_DrawRaw(benchmark::State& state) {
    Bench b;
    SDL_Renderer* r = b.display->renderer();
    SDL_Texture* tex = b.sheet->texture()->sdl();
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    handQuads(b, verts, idx);
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
        SDL_RenderFlush(r);
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_Display_DrawRaw)->Unit(benchmark::kMillisecond);

void BM_Display_Batch(benchmark::State& state) {
    Bench b;
    fillStage(b);
    DiscardingSink sink;
    engine::RenderContext rc(b.display->renderer());
    rc.discardBatchesInto([&sink](SDL_Texture*, const SDL_Vertex* v, int n, const int* i, int ni) {
        sink.take(v, n, i, ni);
    });
    for (auto _ : state) {
        b.display->stage().draw(rc, engine::Transform{}, 1.0);
        rc.flush();
    }
    state.counters["batches"] = static_cast<double>(rc.drawCalls()) / static_cast<double>(state.iterations());
    state.counters["vertsPerFrame"] = static_cast<double>(sink.vertices) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_Display_Batch)->Unit(benchmark::kMicrosecond);

void BM_Display_BatchRaw(benchmark::State& state) {
    Bench b;
    DiscardingSink sink;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    verts.reserve(4 * kImages);
    idx.reserve(6 * kImages);
    for (auto _ : state) {
        verts.clear();
        idx.clear();
        handQuads(b, verts, idx);
        sink.take(verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
    }
    state.counters["vertsPerFrame"] = static_cast<double>(sink.vertices) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_Display_BatchRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
