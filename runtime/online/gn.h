#pragma once
// The achievements module `gn`: the game's 41 achievements on the platform
// game network (Game Center on Apple builds, Google Play Games on Google
// builds and on the desktop).
//
// "ach.json" in the documents folder records every achievement unlocked in
// the game: 0 while the game network has not confirmed it, 1 once it has.
// Pending ones (0) are reported again after the next sign-in. Only an unlock
// answer that reports success confirms an achievement; a failed one leaves it
// pending.
//
// The two game-network identifiers of each key (Google, then Game Center)
// are build settings "gn.google.<key>" and "gn.apple.<key>".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "engine/loop/Loop.h"

namespace vh {

struct AchievementEntry {
    std::string google;   // Google Play Games (and any device that is not Apple)
    std::string apple;    // Game Center
};

class Achievements {
public:
    static constexpr const char* kFile = "ach.json";

    explicit Achievements(engine::Loop& loop);
    ~Achievements();
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;

    // The 41 achievement keys, in the order of the game.
    static const std::vector<std::string>& keys();

    // ---- globals of the module ---------------------------------------------
    std::map<std::string, AchievementEntry> achCodes;
    // Key -> 0 (pending) or 1 (confirmed); the content of "ach.json".
    std::map<std::string, int> earnedAch;
    bool userIsLogged = false;

    // Loading the module: achCodes from the build settings, earnedAch from
    // "ach.json" (an empty record is written when the file is missing). A
    // file that does not decode is moved aside ("ach.json.unreadable-<n>")
    // before the empty record is written.
    // Further calls change nothing; the other operations load it when needed.
    void load();
    bool loaded() const { return loaded_; }

    // Starts the game network and signs in (application start).
    void init();
    // The answer of the network's start.
    void signInHandler(const engine::GameNetworkEvent& event);
    // Unlocks an achievement; with save false "ach.json" is left unwritten.
    void unlockAchievement(const std::string& key, bool save = true);
    // Reports every pending achievement again; only the last one saves.
    void unlockPrevAch();
    // Opens the achievements screen, signing in first when needed.
    void showAchievements();
    // A sign-in asked for by the player, then the callback.
    void gnDoLogin(std::function<void()> callback);

    // Writes earnedAch as "ach.json" (atomic); false when it cannot.
    bool saveEarned() const;
    // The state of a key: 0, 1 or nothing (never unlocked).
    std::optional<int> earned(const std::string& key) const;

private:
    void unlockAnswer(const std::string& key, bool save, const engine::GameNetworkEvent& answer);
    engine::GameNetworkListener bound(void (Achievements::*fn)(const engine::GameNetworkEvent&));
    bool loaded_ = false;
    // "ach.json" did not decode and could not be moved aside: left as it is.
    bool keepDamagedFile_ = false;
    std::shared_ptr<Achievements*> token_ = std::make_shared<Achievements*>(this);
};

// The achievements module of this run.
Achievements& gn();

// The module's global functions.
void unlockAchievement(const std::string& key, bool save = true);
void unlockPrevAch();
void showAchievements();
void gnDoLogin(std::function<void()> callback);

}  // namespace vh
