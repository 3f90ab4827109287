#pragma once
// The online services in the start-up: fills the start-up's steps that
// belong to them (StartupSteps, runtime/startup/Startup.h):
//   installCrashHandler  the crash handler (release builds)
//   analyticsTrack       the room scenes' analytics hit, then the app-open hit
//   loadAchievements     `gn` loads "ach.json"
//   loadPush             the push listener (Apple builds)
//   versionRequest       the version and notice check (start and resume)
//   gnInit               the game-network sign-in (start)
// The other steps are left as they are.
#include <string>

namespace vh {

struct StartupSteps;

void addOnlineStartupSteps(StartupSteps& steps);

// Points every online service (product server, analytics, push) at one
// server for this run, e.g. "http://127.0.0.1:8080" (the driver's `server`
// command); the version check's connection probe then opens a connection to
// that server instead of the probe host. False for an address that is not
// http or https.
bool pointOnlineServicesAt(const std::string& baseUrl);

}  // namespace vh
