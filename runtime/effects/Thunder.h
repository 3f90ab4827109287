#pragma once
// The thunder instances `thunder`: a random strike loop on an instance of its
// own. Every few seconds a check draws whether a strike happens; a strike
// plays one of the instance's sounds at a random volume and flickers the
// instance's pictures for a random fraction of a second. Frames 20000 and
// 40000 give it three animal cries and no pictures (the animal ambience).
//
// All state is in the instance; two instances run independently. A frame
// makes one in its create step (init) and starts it in its enter step
// (start); its timers belong to the visit and end with it, and stop() ends
// the loop sooner. The instance's timers hold it weakly:
// once the frame lets it go, nothing of it runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/timer/Timer.h"

namespace vh::thunder {

// The settings of an instance (seconds; volumes 0..1).
struct Params {
    // A check strikes when a uniform draw in [0, 1) is at least this value.
    double thunderChance = 0.6;
    double thunderDurationMin = 0.2, thunderDurationMax = 0.8;   // flicker time of a strike
    double thunderLoopDelay = 4;                                 // end of a strike -> next check
    // The flicker darkens a visible group instead of lighting a hidden one.
    bool thunderInverted = false;
    std::vector<std::string> suoni = {"rnd_01_tuono1", "rnd_01_tuono2"};
    std::vector<std::string> grafiche;   // picture paths (resource folder)
    double w = 0, h = 0;                 // size of every picture
};

struct Instance {
    Params params;
    std::vector<engine::SoundHandle> suoniArray;         // one per name of suoni (empty when missing)
    std::shared_ptr<engine::Group> thunderGroup;         // not inserted anywhere by the module
    std::vector<std::shared_ptr<engine::Image>> thunderArray;
    double duration = 0;                                 // flicker time left, seconds
    engine::TimerId startTimer = 0, lightTimer = 0;
    // The channel of the last cry (0: none yet).
    int lastChannel = 0;
};

// A new instance: the defaults overridden by `params`, its sounds loaded
// ("Audio/<name>" + ".m4a" on Apple builds, ".ogg" otherwise), its pictures
// in its group at alpha 0 (the group itself at alpha 0 unless inverted).
std::shared_ptr<Instance> init(const Params& params);
// One check, and from it the endless loop.
void start(const std::shared_ptr<Instance>& instance);
// One flicker step.
void light(const std::shared_ptr<Instance>& instance);
// Cancels the instance's pending timers: the loop stops (a cry that is
// playing plays to its end).
void stop(const std::shared_ptr<Instance>& instance);

}  // namespace vh::thunder
