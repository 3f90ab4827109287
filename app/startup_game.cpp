// The game's start-up, the default of the executable: the runtime's start-up
// with the game's steps (GameStartup.h) on the engine that app::run() built.
#include <memory>

#include "app/App.h"
#include "app/GameStartup.h"
#include "runtime/startup/Startup.h"

namespace {

bool startGame(vh::app::StartupContext& ctx) {
    const vh::app::Options& o = ctx.options;
    vh::StartupOptions so;
    // The folders are already set on the engine's files service.
    so.devMode = o.dev;
    so.settings = o.settings;
    // --server is the product server's address, unless a --setting says otherwise.
    if (!o.serverUrl.empty()) so.settings.emplace("productServer", o.serverUrl);
    // The device flags come from the engine's device service (--profile).
    std::unique_ptr<vh::Runtime> runtime = vh::startup(so, vh::gameStartupSteps());
    if (!runtime) return false;
    ctx.keepAlive = std::shared_ptr<vh::Runtime>(std::move(runtime));
    return true;
}

[[maybe_unused]] const bool registered = vh::app::registerStartup("game", startGame);

}  // namespace
