// The game's start-up, the default of the executable: the runtime's start-up
// on the engine that app::run() built.
#include <memory>

#include "app/App.h"
#include "frontend/Frontend.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/Startup.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/online/OnlineServices.h"

namespace {

bool startGame(vh::app::StartupContext& ctx) {
    const vh::app::Options& o = ctx.options;
    vh::StartupOptions so;
    // The folders are already set on the engine's files service.
    so.devMode = o.dev;
    so.settings = o.settings;
    // --server is the product server's address, unless a --setting says otherwise.
    if (!o.serverUrl.empty()) so.settings.emplace("productServer", o.serverUrl);
    // The frames' room scenes, the opening cinematic and the menu, registered
    // before the first scene.
    static const bool scenes = (vh::installRoomScenes(), vh::installFrontendScenes(), true);
    (void)scenes;
    // The online services' steps of the start-up (crash handler, analytics,
    // achievements, push, version notice).
    vh::installOnlineStartupHooks();
    // The particle types are read from their records at the start-up's particle step.
    vh::startupHooks().loadParticles = vh::loadParticleTypes;
    // The device flags come from the engine's device service (--profile).
    std::unique_ptr<vh::Runtime> runtime = vh::startup(so);
    if (!runtime) return false;
    ctx.keepAlive = std::shared_ptr<vh::Runtime>(std::move(runtime));
    return true;
}

[[maybe_unused]] const bool registered = vh::app::registerStartup("game", startGame);

}  // namespace
