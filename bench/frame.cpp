// One frame of the main menu (the picture, the fog particles, the buttons)
// drawn by each renderer the game can use:
//   BM_Frame_Menu/software  the headless software renderer
//   BM_Frame_Menu/opengl    SDL's opengl renderer in a 1280 x 800 window on
//                           a virtual X server (Xvfb with Mesa's GL) that the
//                           benchmark starts itself; skipped, saying why,
//                           when there is no Xvfb or no opengl renderer
// The menu is shown with its curtain open and its fog running; each
// iteration draws and presents that same frame again. Wall-clock time: the
// GL driver draws on threads of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/display/XServer.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "app/GameStartup.h"
#include "runtime/startup/Startup.h"
#include "support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

// The game started on the menu, drawn by `renderer`.
struct MenuFrame {
    std::string root, error;
    std::unique_ptr<engine::Loop> loop;
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<vh::Runtime> runtime;

    explicit MenuFrame(const std::string& renderer) {
        const std::string shipped = std::string(VH_BUILD_DIR) + "/resources";
        if (!fs::exists(shipped + "/Corvellan.sqlite")) {
            error = "the resources are not built";
            return;
        }
        std::string tmpl = (fs::temp_directory_path() / "vhbench-menu-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            error = "no temporary folder";
            return;
        }
        root = tmpl;
        fs::create_directories(root + "/documents");
        fs::create_directories(root + "/temp");
        loop = std::make_unique<engine::Loop>();
        loop->setConsoleEcho(false);
        if (!openDisplay(renderer)) return;
        runtime = vh::startup(vhtest::desktopStartup(shipped, root + "/documents", root + "/temp", "menu"),
                              vh::gameStartupSteps());
        loop->step(3000, 16);
        if (engine::scenes().currentName() != "menu") error = "the menu did not show";
    }

    bool openDisplay(const std::string& renderer) {
        engine::DisplayOptions o;
        o.renderEveryFrame = false;
        if (renderer == "software") {
            o.headless = true;
        } else {
            const std::string& x = displaytest::XServer::shared().display();
            if (x.empty()) {
                error = displaytest::XServer::shared().why();
                return false;
            }
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", x.c_str(), 1);
            o.renderer = renderer;
        }
        try {
            display = std::make_unique<engine::Display>(o);
        } catch (const std::exception& e) {
            error = std::string("no ") + renderer + " renderer: " + e.what();
            return false;
        }
        return true;
    }

    ~MenuFrame() {
        runtime.reset();
        display.reset();
        loop.reset();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

void BM_Frame_Menu(benchmark::State& state, const std::string& renderer) {
    const char* video = std::getenv("SDL_VIDEODRIVER");
    const std::string keptVideo = video ? video : "";
    {
        MenuFrame m(renderer);
        if (!m.error.empty()) {
            state.SkipWithError(m.error.c_str());
        } else {
            for (auto _ : state) m.display->render();
            state.counters["drawCalls"] = static_cast<double>(m.display->lastDrawCalls());
            state.SetLabel(m.display->rendererName());
        }
    }
    if (video) setenv("SDL_VIDEODRIVER", keptVideo.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK_CAPTURE(BM_Frame_Menu, software, std::string("software"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame_Menu, opengl, std::string("opengl"))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
