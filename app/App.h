#pragma once
// The executable's start: builds the engine from the options, hands it to a
// start-up (the game's, or the demo scenes of the test driver) and runs it:
// in a window on the real clock, headless for a number of frames, or on a
// script that drives the clock.
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"

namespace engine {
class Display;
class Loop;
}  // namespace engine

namespace vh::app {

struct StartupContext {
    engine::Loop& loop;
    engine::Display& display;
    const Options& options;
    // What the start-up built and the run must keep alive (the game's
    // runtime object); released after the run, before the engine.
    std::shared_ptr<void> keepAlive;
};

// Builds what runs on the engine (scenes, services) and asks for the first
// scene. False when it cannot start; the run then exits with status 1.
using Startup = std::function<bool(StartupContext&)>;

// Makes a start-up known under a name ("game", "demo"). False when the name
// is taken. Called from static registrars, before main.
bool registerStartup(const std::string& name, Startup fn);
bool hasStartup(const std::string& name);

// The whole program: parses the command line and runs; returns the exit
// status (2 for a bad command line).
int main(int argc, char** argv);

// Runs with parsed options.
int run(const Options& options);

}  // namespace vh::app
