// The game's start-up, the default of the executable.
#include <iostream>

#include "app/App.h"

namespace {

bool startGame(vh::app::StartupContext& ctx) {
    (void)ctx;
    // GAME START-UP GOES HERE: the runtime's start-up (settings, text table,
    // database, HUD, sound director, first scene "intro") is called with
    // the engine built by app::run(). Until it exists the executable can
    // only run the engine demo scenes (--demo, test driver only).
    std::cerr << "the game's start-up is not built yet\n";
    return false;
}

[[maybe_unused]] const bool registered = vh::app::registerStartup("game", startGame);

}  // namespace
