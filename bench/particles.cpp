// Particle update and drawing with about 5000 living rain streaks.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"

namespace {

constexpr double kFrame = 1000.0 / 60.0;

// A loop with a rain emitter whose births balance the deaths at about 5000
// living streaks (each lives about 1433 ms).
struct RainScene {
    engine::Loop loop;
    std::string dir;
    std::unique_ptr<engine::Display> display;
    std::shared_ptr<engine::Group> layer = engine::Group::create();

    explicit RainScene(bool withDisplay) {
        loop.setConsoleEcho(false);
        // The particle records of the built resource folder, read before the
        // pictures' own folder is set.
        engine::files().setResourceDir(std::string(VH_BUILD_DIR) + "/resources");
        vh::loadParticleTypes();
        if (withDisplay) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "vh-bench-particles-XXXXXX").string();
            if (mkdtemp(tmpl.data())) dir = tmpl;
            std::filesystem::create_directories(dir + "/Grafica");
            // A soft vertical streak picture.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
            SDL_Rect r{124, 16, 8, 224};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, 255, 255, 255, 160));
            IMG_SavePNG(s, (dir + "/Grafica/pioggia_01.png").c_str());
            SDL_FreeSurface(s);
            engine::files().setResourceDir(dir);
            engine::DisplayOptions o;
            o.headless = true;
            display = std::make_unique<engine::Display>(o);
            display->stage().insert(layer);
        }
        auto& ps = engine::particles();
        ps.defineType("Rain", vh::preset(vh::presets::kRain));  // the rain streak as the frames define it
        ps.createEmitter("E1", 540, -200, 170);
        ps.attach("E1", "Rain", 5000 / 1.4333, 99999);
        layer->insert(ps.emitterGroup("E1"));
        ps.start("E1");
        for (int i = 0; i < 120; ++i) ps.advance(kFrame);  // two seconds: steady state
    }
    ~RainScene() {
        engine::particles().clear();
        display.reset();
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
};

}  // namespace

// One update step of the whole system (moves, fades, deaths and the births
// that keep the count at about 5000).
static void BM_Particles_Update(benchmark::State& state) {
    RainScene scene(false);
    auto& ps = engine::particles();
    for (auto _ : state) {
        ps.advance(kFrame);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = static_cast<double>(ps.count());
}
BENCHMARK(BM_Particles_Update)->Unit(benchmark::kMicrosecond);

// Drawing them with the software renderer (one frame of the tree).
static void BM_Particles_Draw(benchmark::State& state) {
    RainScene scene(true);
    auto& ps = engine::particles();
    for (auto _ : state) scene.display->render();
    state.counters["particles"] = static_cast<double>(ps.count());
}
BENCHMARK(BM_Particles_Draw)->Unit(benchmark::kMillisecond);
