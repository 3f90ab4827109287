/*
 * Gathers the game's start-up work into one StartupSteps value. The sound and scene lambdas are
 * only stored here; their work happens when the start-up calls them.
 */
#include "app/GameStartup.h"

#include "frontend/Frontend.h"
#include "rooms/RoomRegistry.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/online/OnlineServices.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

StartupSteps gameStartupSteps() {
    StartupSteps steps;
    addOnlineStartupSteps(steps);
    steps.loadParticles = loadParticleTypes;
    steps.loadSoundDirector = [] { sr().startSuoniRandom(); };
    steps.registerScenes = [] {
        registerRoomScenes();
        registerFrontendScenes();
    };
    return steps;
}

}  // namespace vh
