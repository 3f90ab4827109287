#pragma once
// The composition of the game: every step of the start-up that belongs to a
// module of the game, filled in one place. The executable's "game" start-up
// runs vh::startup() with these steps; the tests and benchmarks that start
// the game take the same steps and change only what they must (the first
// scene, a stand-in front end).
//
// The steps:
//   the online services   crash handler, analytics hit, achievements, push,
//                         version notice, game-network sign-in
//                         (addOnlineStartupSteps, runtime/online/OnlineServices.h)
//   loadParticles         the particle types from their records
//   loadSoundDirector     `sr` and its ambient schedule
//   registerScenes        the room scenes' resolver (rooms/) and the front-end
//                         screens (frontend/)
#include "runtime/startup/Startup.h"

namespace vh {

StartupSteps gameStartupSteps();

}  // namespace vh
