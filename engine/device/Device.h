#pragma once
// Facts and services of the device the game runs on: platform flags, a
// device id, the language, the display's size in inches, system bars and idle
// timer, ending the application, alerts, an address opener, the platform game
// network and the push-token event.
//
// On desktop the game behaves as its Google build. Alerts and the
// achievements screen are drawn in the game's own display tree; headless,
// the driver answers them (pendingAlert / answerAlert). Every answer arrives
// on the loop, never inside the call that caused it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/loop/Loop.h"

namespace engine {

class Group;

// ---- alerts ----------------------------------------------------------------

using AlertId = uint64_t;  // 0 is never a valid alert

struct AlertEvent {
    AlertId id = 0;
    // "clicked" (index is the button, 1 or 2) or "cancelled" (index 0).
    std::string action;
    int index = 0;
};

struct PendingAlert {
    AlertId id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
};

// ---- game network ------------------------------------------------------------

// An answer of the game network, as the game's handlers read it.
struct GameNetworkEvent {
    std::string type;       // "init", "login", "unlock", "showAchievements"
    bool isError = false;
    int errorCode = 0;
    std::string errorMessage;
    bool data = false;      // "init" on "gamecenter": true when signed in
    std::string identifier; // "unlock": the achievement
};
using GameNetworkListener = std::function<void(const GameNetworkEvent&)>;

// The platform game network. The desktop provider is local: it keeps its
// unlocks in "gamenetwork.json" in the documents folder and shows them in a
// plain list over the game. It serves both provider names.
class GameNetwork {
public:
    explicit GameNetwork(Loop& loop);
    ~GameNetwork();
    GameNetwork(const GameNetwork&) = delete;
    GameNetwork& operator=(const GameNetwork&) = delete;

    // Starts the network for "google" or "gamecenter"; the listener gets the
    // "init" answer. "google" answers without error; "gamecenter" answers
    // with data = signed in (the local provider signs in when available).
    // False for an unknown provider (nothing answers).
    bool init(const std::string& provider, GameNetworkListener listener);
    // Sign-in, silent or asked for by the player; the "login" answer goes to
    // the callback. Fails (isError) when the network is unavailable or not
    // started.
    void login(bool userInitiated, GameNetworkListener callback);
    bool isLoggedIn() const { return loggedIn_; }
    // Unlocks by identifier; the "unlock" answer goes to the callback.
    void unlock(const std::string& identifier, GameNetworkListener callback = {});
    // Shows the achievements screen (an overlay on desktop; a tap or
    // dismissAchievements() closes it).
    void showAchievements();

    // ---- desktop provider and driver --------------------------------------
    // Whether the local network answers sign-ins (default true); false acts
    // as a player who is offline.
    void setAvailable(bool a) { available_ = a; }
    bool available() const { return available_; }
    // Identifiers unlocked so far, in the order of unlocking, as stored.
    std::vector<std::string> unlocked() const;
    bool achievementsShown() const { return shown_; }
    int achievementsShownCount() const { return shownCount_; }
    void dismissAchievements();

private:
    friend class Device;
    void post(GameNetworkListener fn, GameNetworkEvent e);
    nlohmann::json loadStore() const;
    Loop& loop_;
    std::string provider_;
    GameNetworkListener listener_;
    bool started_ = false;
    bool loggedIn_ = false;
    bool available_ = true;
    std::weak_ptr<Group> overlay_;  // owned by the stage
    bool shown_ = false;
    int shownCount_ = 0;
};

// ---- the device ------------------------------------------------------------------

struct PushEvent {
    std::string type;  // "remoteRegistration"
    std::string token;
};
using PushListener = std::function<void(const PushEvent&)>;

class Device {
public:
    explicit Device(Loop& loop);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- platform flags ------------------------------------------------
    // "desktop" (the default) and "google": the Google build on Android;
    // "apple": an Apple phone; "ipad": an Apple tablet. False for others.
    bool setProfile(const std::string& profile);
    const std::string& profile() const { return profile_; }
    bool isApple() const { return isApple_; }
    bool isGoogle() const { return isGoogle_; }
    bool isAndroid() const { return isAndroid_; }
    bool is_iPad() const { return isIPad_; }

    // A random id made on first use and kept in the documents folder, so it
    // stays the same for this installation.
    std::string deviceId();

    // Two-letter language code of the user's preferred locale; "en" when
    // unknown. setLanguage overrides it (tests, the driver).
    std::string language() const;
    void setLanguage(std::optional<std::string> lang) { language_ = std::move(lang); }

    // The display's size in inches, from its resolution and dots per inch;
    // a 10-inch tablet's size when the system does not tell.
    struct Inches {
        double width = 0, height = 0;
    };
    Inches displayInches() const;
    bool displayInchesKnown() const;
    void setDisplayInches(std::optional<Inches> i) { inches_ = i; }

    // ---- system bars, idle timer, application ---------------------------
    // No-ops on desktop; the last value set is kept for tests.
    void setIdleTimer(bool enabled) { idleTimer_ = enabled; }
    bool idleTimer() const { return idleTimer_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool statusBarHidden() const { return statusBarHidden_; }
    void setImmersive(bool on) { immersive_ = on; ++immersiveCalls_; }
    bool immersive() const { return immersive_; }
    int immersiveCalls() const { return immersiveCalls_; }
    // Ends the application (the loop quits).
    void exitApplication(int status = 0);

    // ---- alerts ------------------------------------------------------------
    // Shows an alert with up to two buttons (more are dropped); the answer
    // reaches the callback on the loop. On a display an in-game dialog is
    // drawn over everything.
    AlertId showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                      std::function<void(const AlertEvent&)> callback);
    // Closes an open alert; its callback gets "cancelled". False when it is
    // not open.
    bool cancelAlert(AlertId id);
    // The alert on top, if one is open (the driver reads it).
    std::optional<PendingAlert> pendingAlert() const;
    // Presses button 1 or 2 of the alert on top. False when none is open or
    // it has no such button.
    bool answerAlert(int button);
    // While an alert is open, the back key answers the one on top before any
    // screen hears it: as its second button (the cancel button) when it has
    // two, else it is cancelled.

    // ---- addresses ----------------------------------------------------------
    // Opens an http or https address in the system's browser. False (and a
    // console line) for any other address or when the system fails.
    // Headless, the address is only recorded.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    static bool isWebAddress(const std::string& url);

    // ---- game network and push ---------------------------------------------
    GameNetwork& gameNetwork() { return gameNetwork_; }

    ListenerId addPushListener(PushListener fn);
    void removePushListener(ListenerId id);
    // Delivers a push-registration token on the loop, as the platform does
    // once it registered the device (the driver and tests call it).
    void injectPushToken(const std::string& token);

    // Whether alerts and the achievements list are drawn (a display exists;
    // headless displays draw them too, for screenshots).
    static bool drawsDialogs();

private:
    struct AlertState;
    void closeAlert(AlertId id, AlertEvent e);
    void layoutAlert(AlertState& a);
    void listenBackKeyFirst();
    void answerBackKey();

    Loop& loop_;
    std::string profile_ = "desktop";
    bool isApple_ = false, isGoogle_ = true, isAndroid_ = true, isIPad_ = false;
    std::optional<std::string> id_;
    std::optional<std::string> language_;
    std::optional<Inches> inches_;
    bool idleTimer_ = true, statusBarHidden_ = false, immersive_ = false;
    int immersiveCalls_ = 0;
    std::vector<std::shared_ptr<AlertState>> alerts_;
    AlertId nextAlert_ = 1;
    ListenerId topListener_ = 0;
    ListenerId backKey_ = 0;
    std::vector<std::string> opened_;
    GameNetwork gameNetwork_;
    struct PushEntry {
        ListenerId id;
        PushListener fn;
    };
    std::vector<PushEntry> push_;
    ListenerId nextPush_ = 1;
};

// The device service of the current loop.
inline Device& device() { return Loop::current().service<Device>(); }

}  // namespace engine
