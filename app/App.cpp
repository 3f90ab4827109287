#include "app/App.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "app/Driver.h"
#include "engine/device/Device.h"
#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/loop/Loop.h"

namespace vh::app {

namespace {

std::map<std::string, Startup>& startups() {
    static std::map<std::string, Startup> s;
    return s;
}

bool isDir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The resource folder when none is given: "resources" beside the folder of
// the executable (the build puts the game in <build>/app/ and the resources
// it makes in <build>/resources), else the engine's default.
std::string defaultResourceDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir(base);
    SDL_free(base);
    std::string candidate = dir + "../resources";
    return isDir(candidate) ? candidate : std::string();
}

}  // namespace

bool registerStartup(const std::string& name, Startup fn) {
    auto& s = startups();
    if (name.empty() || !fn || s.count(name)) return false;
    s[name] = std::move(fn);
    return true;
}

bool hasStartup(const std::string& name) { return startups().count(name) != 0; }

int run(const Options& o) {
    auto startup = startups().find(o.startup);
    if (startup == startups().end()) {
        std::cerr << "this executable has no start-up \"" << o.startup << "\"";
        if (o.startup == "demo") std::cerr << " (the demo scenes are built into vh_demo_driver only)";
        std::cerr << "\n";
        return kExitMalformed;
    }
    if (o.headless) {
        // No window and no sound card: SDL's dummy drivers, unless the
        // caller chose others.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    const bool scripted = !o.scriptPath.empty();
    // A script that cannot be run is found before the game starts.
    std::optional<Script> script;
    if (scripted) {
        ScriptError err;
        script = loadScript(o.scriptPath, &err);
        if (!script) {
            printScriptError(std::cerr, o.scriptPath, err);
            return kExitMalformed;
        }
    }

    engine::Loop loop;
    // Headless, sound and network time-outs follow the hand-driven clock.
    loop.setHeadless(o.headless);
    uint64_t seed = 1;
    if (o.seed)
        seed = *o.seed;
    else if (!o.headless && !scripted)
        seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    loop.random().seed(seed);

    auto& files = loop.service<engine::Files>();
    std::string resources = o.resourcesDir.empty() ? defaultResourceDir() : o.resourcesDir;
    if (!resources.empty()) files.setResourceDir(resources);
    if (!o.documentsDir.empty()) files.setDocumentsDir(o.documentsDir);
    if (!o.tempDir.empty()) files.setTempDir(o.tempDir);
    // A folder given on the command line that is a file, or cannot be made,
    // would fail every write of the run while the run still passed.
    for (auto [option, given, made] : {std::tuple{"--documents", &o.documentsDir, &files.documentsDir()},
                                       std::tuple{"--temp", &o.tempDir, &files.tempDir()}}) {
        if (given->empty() || isDir(*made)) continue;
        std::cerr << option << " names " << *given << ", which is not a folder and cannot be made one\n";
        return kExitMalformed;
    }

    engine::DisplayOptions dopt;
    dopt.headless = o.headless;
    dopt.renderer = o.renderer;
    std::unique_ptr<engine::Display> displayPtr;
    try {
        displayPtr = std::make_unique<engine::Display>(dopt);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return kExitFailed;
    }
    engine::Display& display = *displayPtr;

    // The device facts the game reads (isApple, isGoogle, ...).
    loop.service<engine::Device>().setProfile(profileName(o.profile));

    StartupContext sctx{loop, display, o, nullptr};
    bool started = false;
    loop.guard([&] { started = startup->second(sctx); });
    if (!started || loop.quitting()) {
        std::cerr << "the start-up \"" << o.startup << "\" failed\n";
        return loop.exitStatus() != 0 ? loop.exitStatus() : kExitFailed;
    }

    int status = 0;
    if (scripted) {
        Driver driver(loop, display, o);
        driver.setWindowed(!o.headless);
        status = driver.run(*script);
    } else if (o.headless) {
        Driver driver(loop, display, o);
        status = driver.runFrames(o.frames.value_or(Options::kDefaultHeadlessFrames));
    } else {
        status = loop.run();
    }
    // The game goes before the engine it stands on.
    sctx.keepAlive.reset();
    return status;
}

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    std::string program = argc > 0 && argv[0] ? argv[0] : "vesperhall";
    if (!parsed.options) {
        std::cerr << program << ": " << parsed.error << "\n" << usage(program);
        return kExitMalformed;
    }
    const Options& o = *parsed.options;
    if (o.help) {
        std::cout << usage(program);
        return kExitOk;
    }
    if (o.listCommands) {
        CommandRegistry reg;
        installCommandSets(reg);
        for (const Command* c : reg.list()) std::cout << c->usage << "\n";
        return kExitOk;
    }
    return run(o);
}

}  // namespace vh::app
