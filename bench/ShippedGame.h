#pragma once
// The game of the benchmarks: started headless on the shipped resources in
// a fresh pair of folders, through the game's own start-up steps, behind the
// stand-in front end. A benchmark may first lay a player's copy of the
// database into the documents folder (prepare), to start on changed rows.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "runtime/startup/Startup.h"
#include "support/GameSetup.h"

namespace vhbench {

struct ShippedGame {
    std::string shipped = std::string(VH_BUILD_DIR) + "/resources";
    std::string root;
    std::unique_ptr<engine::Loop> loop;
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<vh::Runtime> runtime;

    // `name` names the temporary folder; `prepare` gets the documents folder
    // before the start-up and returns false to give up. `headless` puts
    // sound and network on the game clock.
    explicit ShippedGame(const std::string& name, const std::function<bool(const std::string&)>& prepare = {},
                         bool headless = false) {
        namespace fs = std::filesystem;
        if (!fs::exists(shipped + "/Corvellan.sqlite")) return;
        std::string tmpl = (fs::temp_directory_path() / ("vhbench-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) return;
        root = tmpl;
        fs::create_directories(root + "/documents");
        fs::create_directories(root + "/temp");
        if (prepare && !prepare(root + "/documents")) return;
        loop = std::make_unique<engine::Loop>();
        loop->setConsoleEcho(false);
        loop->setHeadless(headless);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
        runtime = vh::startup(vhtest::desktopStartup(shipped, root + "/documents", root + "/temp"),
                              vhtest::gameBehindStandIn());
        if (runtime) loop->step(1000);
    }
    ~ShippedGame() {
        runtime.reset();
        display.reset();
        loop.reset();
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    bool started() const { return runtime != nullptr; }

    // A copy of the shipped database as the player's, for `prepare`.
    bool copyDatabase(const std::string& documents) const {
        std::error_code ec;
        std::filesystem::copy_file(shipped + "/Corvellan.sqlite", documents + "/Corvellan.sqlite", ec);
        return !ec;
    }
};

}  // namespace vhbench
