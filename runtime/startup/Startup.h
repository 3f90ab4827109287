#pragma once
// The start-up of the game and the object that owns the run's services.
//
// The caller (the desktop game, the headless driver, a test) makes the
// engine::Loop and the engine::Display first, then calls vh::startup(). The
// returned Runtime owns the database layer, the HUD and the build settings;
// destroying it ends the run's game state (a test can start a fresh game per
// test case).
//
// Start-up order: release globals; device flags; console silenced and crash
// handler in release builds; idle timer off; database layer (opens the
// player's copy, else the shipped one); analytics app-open hit; languages;
// device language; achievements; settings record (created on the first run,
// migrated); text table; channel volumes; view globals; developer read-out;
// push listener (Apple); version notice and the system-event listener; the
// HUD with its curtain; the sound director; gotoScene("intro").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/BuildSettings.h"

namespace vh {

class VHDB;
class GameUI;
struct StartupSteps;

struct StartupOptions {
    // Folders; empty = as already set on engine::files() (or its defaults).
    std::string resourcesDir, documentsDir, tempDir;
    bool devMode = false;
    // Build settings given on the command line (win over both files).
    std::map<std::string, std::string> settings;
    // Device facts; absent = the engine's device service (desktop: none set).
    std::optional<bool> isApple, isGoogle, isAndroid, is_iPad;
    std::optional<std::string> deviceLang;
    // The first scene asked for at the end of the start-up.
    std::string firstScene = "intro";
};

class Runtime {
public:
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current();

    VHDB& db() { return *db_; }
    GameUI& ui() { return *ui_; }
    BuildSettings& buildSettings() { return vh::buildSettings(); }

private:
    friend std::unique_ptr<Runtime> startup(const StartupOptions&, const StartupSteps&);
    Runtime();
    std::unique_ptr<VHDB> db_;
    std::unique_ptr<GameUI> ui_;
    uint64_t systemListener_ = 0;
    std::function<void()> versionRequest_, gnInit_;
    Runtime* previous_ = nullptr;
};

// The steps of the start-up that belong to other modules of the game, given
// by the caller. Each is called at its place when set; an empty one is
// skipped. The game's own set is composed in one place (app/GameStartup.h);
// a test of the runtime alone passes only the steps it needs.
struct StartupSteps {
    std::function<void()> installCrashHandler;   // release builds, after the console is silenced
    std::function<void()> loadParticles;         // the particle types, before the database opens
    std::function<void()> analyticsTrack;        // the app-open hit, once the database is open
    std::function<void()> loadAchievements;      // reads or creates "ach.json"
    std::function<void()> setChannelVolumes;     // the mixer's volumes (default: from the settings)
    std::function<void()> loadPush;              // Apple only: the push listener
    std::function<void()> versionRequest;        // system events: version and notice check
    std::function<void()> gnInit;                // "applicationStart": game-network sign-in
    std::function<void()> loadHud;               // HUD extras, once the HUD exists
    std::function<void()> loadSoundDirector;     // `sr` and its ambient schedule
    std::function<void()> registerScenes;        // the caller's scenes, before the first gotoScene
};
// The start-up itself registers only the launch picture "syncDB"
// (StartupScenes.h), before registerScenes.

// Runs the start-up with these steps and asks for the first scene. Needs a
// live engine::Loop and engine::Display. The runtime keeps its own copy of
// the steps the system events call later (versionRequest, gnInit).
std::unique_ptr<Runtime> startup(const StartupOptions& options, const StartupSteps& steps);

}  // namespace vh
