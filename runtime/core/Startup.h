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
    friend std::unique_ptr<Runtime> startup(const StartupOptions&);
    Runtime();
    std::unique_ptr<VHDB> db_;
    std::unique_ptr<GameUI> ui_;
    uint64_t systemListener_ = 0;
    Runtime* previous_ = nullptr;
};

// Steps of the start-up that belong to other modules of the game. Each is
// called at its place when set; the modules register themselves here (or the
// caller sets them) before vh::startup().
struct StartupHooks {
    std::function<void()> installCrashHandler;   // release builds, step 4
    std::function<void()> loadParticles;         // step 7
    std::function<void()> analyticsTrack;        // step 9: the app-open hit
    std::function<void()> loadAchievements;      // step 14: reads or creates "ach.json"
    std::function<void()> setChannelVolumes;     // step 17 (audio mixer)
    std::function<void()> loadPush;              // step 20, Apple only
    std::function<void()> versionRequest;        // system events: version and notice check
    std::function<void()> gnInit;                // "applicationStart": game-network sign-in
    std::function<void()> loadHud;               // step 22: HUD extras (key listener, channels)
    std::function<void()> loadSoundDirector;     // step 23: sr and startSuoniRandom
    std::function<void()> registerScenes;        // before the first gotoScene
    // Plays a sound once on a free effect channel at a volume; the light
    // flicker's sound goes through it when set, else through the HUD's
    // playAudio.
    std::function<void(const std::string& name, double volume)> playEffect;
};
StartupHooks& startupHooks();

// Runs the start-up and asks for the first scene. Needs a live engine::Loop
// and engine::Display.
std::unique_ptr<Runtime> startup(const StartupOptions& options = {});

}  // namespace vh
