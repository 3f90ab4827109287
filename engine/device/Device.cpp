/*
 * Tells the game about its device and runs its alerts, push tokens and local achievements store on
 * top of the engine loop. Open alerts sit in a vector whose last element is the one on top;
 * showing one pushes it, and button taps, the back key, the driver and cancelling all end in
 * closeAlert, which removes it and posts the answer. A render-phase frame listener keeps dialogs
 * in front of later screens. The game network must be started before a login can succeed, and
 * signed in before an unlock is stored.
 */
#include "engine/device/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "engine/device/Dialogs.h"
#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

constexpr const char* kDeviceIdFile = "device-id";
constexpr const char* kGameNetworkFile = "gamenetwork.json";

// A version-4 UUID from the system's random source (not the game's seeded
// generator, which repeats from run to run).
std::string makeUuid() {
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    // The high four bits of byte 6 hold the version and the top two bits of byte 8 the variant:
    // 0xa7 becomes 0x47 and 0xff becomes 0xbf. The other bits stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// Accepts the 36 characters makeUuid writes and other ids of up to 64 letters, digits and hyphens.
// When the stored text is empty or holds other characters, deviceId makes a new id.
bool isPlausibleId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
    return s;
}

bool headlessDisplay() { return !Display::exists() || Display::current().headless(); }

}  // namespace

// ---- alerts -------------------------------------------------------------------

struct Device::AlertState {
    AlertId id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(const AlertEvent&)> callback;
    std::weak_ptr<Group> view;  // owned by the stage
};

Device::Device(Loop& loop) : loop_(loop), gameNetwork_(loop) {
    topListener_ = loop_.addFrameListener(
        [this](Ms) {
            if (alerts_.empty() && gameNetwork_.overlay_.expired()) return;
            if (!alerts_.empty()) listenBackKeyFirst();
            // The order is bottom to top: the achievements list, then alerts from oldest to
            // newest, so a new alert covers the rest.
            std::vector<std::weak_ptr<Group>> views{gameNetwork_.overlay_};
            for (auto& a : alerts_) views.push_back(a->view);
            dialogs::keepOnTop(views);
        },
        Loop::Phase::Render);
}

Device::~Device() {
    // The listeners capture this, so they go before the members they read. The stage owns the
    // dialog groups, which could otherwise outlive the device with button handlers still pointing
    // at it.
    loop_.removeFrameListener(topListener_);
    if (backKey_ != 0)
        if (Input* in = loop_.findService<Input>()) in->removeKeyListener(backKey_);
    for (auto& a : alerts_)
        if (auto v = a->view.lock()) v->removeSelf();
}

// An unknown name returns before profile_ is set and changes no flag, so the name and the flags
// stay in step.
bool Device::setProfile(const std::string& profile) {
    if (profile == "desktop" || profile == "google") {
        isApple_ = false;
        isGoogle_ = true;
        isAndroid_ = true;
        isIPad_ = false;
    } else if (profile == "apple" || profile == "ipad") {
        isApple_ = true;
        isGoogle_ = false;
        isAndroid_ = false;
        isIPad_ = profile == "ipad";
    } else {
        loop_.print("device: unknown profile \"" + profile + "\"");
        return false;
    }
    profile_ = profile;
    return true;
}

// Looks in memory, then in the file, then makes a new id. The result is kept in id_ even when the
// write fails, so it does not change during a run.
std::string Device::deviceId() {
    if (id_) return *id_;
    Files& files = loop_.service<Files>();
    if (auto stored = files.read(Folder::Documents, kDeviceIdFile)) {
        // The file is written with a trailing newline, which isPlausibleId would refuse.
        std::string s = trimmed(*stored);
        if (isPlausibleId(s)) {
            id_ = s;
            return *id_;
        }
    }
    id_ = makeUuid();
    if (!files.write(Folder::Documents, kDeviceIdFile, *id_ + "\n"))
        loop_.print("device: cannot store the device id; it lasts for this run only");
    return *id_;
}

std::string Device::language() const {
    if (language_) return *language_;
    std::string lang;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = locales; l->language; ++l) {
            std::string code = l->language;
            // Takes a code of two letters, or two letters followed by a non-letter: "pt-BR" gives
            // "pt", while "fil" is skipped because cutting it to "fi" would name another language.
            if (code.size() >= 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
                std::isalpha(static_cast<unsigned char>(code[1])) &&
                (code.size() == 2 || !std::isalpha(static_cast<unsigned char>(code[2])))) {
                lang = {static_cast<char>(std::tolower(static_cast<unsigned char>(code[0]))),
                        static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])))};
                break;
            }
        }
        SDL_free(locales);
    }
    return lang.empty() ? "en" : lang;
}

// Tests the same conditions as displayInches. Change the two together, or the fallback size could
// be reported as known.
bool Device::displayInchesKnown() const {
    if (inches_) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    float hdpi = 0, vdpi = 0;
    SDL_DisplayMode mode;
    return SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) == 0 && hdpi > 1 && vdpi > 1 &&
           SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
}

Device::Inches Device::displayInches() const {
    if (inches_) return *inches_;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        float hdpi = 0, vdpi = 0;
        SDL_DisplayMode mode;
        // The densities are divisors below. A 1920 by 1080 mode at 96 dots per inch gives 20 by
        // 11.25 inches.
        if (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) == 0 && hdpi > 1 && vdpi > 1 &&
            SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
            return {mode.w / hdpi, mode.h / vdpi};
    }
    // A 10.1-inch tablet with a 16:10 screen.
    return {8.565, 5.353};
}

void Device::exitApplication(int status) { loop_.quit(status); }

AlertId Device::showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                          std::function<void(const AlertEvent&)> callback) {
    if (buttons.size() > 2) buttons.resize(2);
    auto a = std::make_shared<AlertState>();
    a->id = nextAlert_++;
    a->title = title;
    a->message = message;
    a->buttons = std::move(buttons);
    a->callback = std::move(callback);
    alerts_.push_back(a);
    layoutAlert(*a);
    listenBackKeyFirst();
    return a->id;
}

// While an alert is open the back key answers the one on top, before any
// screen hears it: its listener is put back in front of the others (a screen
// shown meanwhile adds its own later) at every alert and every frame.
void Device::listenBackKeyFirst() {
    Input* in = loop_.findService<Input>();
    if (!in) return;
    // The old listener must go first; this runs every frame with an alert open, and copies would
    // pile up.
    if (backKey_ != 0) in->removeKeyListener(backKey_);
    Lifetime::Detached runLong;
    backKey_ = in->addKeyListener([this](const KeyEvent& e) {
        // Other phases of the back key are consumed too while an alert is open, but only "down"
        // answers one.
        if (alerts_.empty() || e.keyName != "back") return false;
        if (e.phase == "down") answerBackKey();
        return true;
    });
}

void Device::answerBackKey() {
    if (alerts_.empty()) return;
    const AlertState& a = *alerts_.back();
    // Two buttons: the second is the cancel button. With one (or none) the
    // alert is cancelled, so a lone "Ok" is never pressed by the back key.
    if (a.buttons.size() == 2) closeAlert(a.id, AlertEvent{a.id, "clicked", 2});
    else closeAlert(a.id, AlertEvent{a.id, "cancelled", 0});
}

void Device::layoutAlert(AlertState& a) {
    if (!drawsDialogs()) return;
    // The handler keeps the id, not the state: a tap after the alert has closed finds no match in
    // closeAlert and does nothing.
    const AlertId id = a.id;
    a.view = dialogs::buildAlert(a.title, a.message, a.buttons, [this, id](int button) {
        closeAlert(id, AlertEvent{id, "clicked", button});
    });
}

// An id that is not open is ignored, so an alert is answered at most once. Both arguments are
// taken by value because callers pass an id read from the very element that is erased here.
void Device::closeAlert(AlertId id, AlertEvent e) {
    auto it = std::find_if(alerts_.begin(), alerts_.end(), [id](auto& a) { return a->id == id; });
    if (it == alerts_.end()) return;
    std::shared_ptr<AlertState> a = *it;
    alerts_.erase(it);
    if (auto v = a->view.lock()) v->removeSelf();
    if (alerts_.empty() && backKey_ != 0) {
        if (Input* in = loop_.findService<Input>()) in->removeKeyListener(backKey_);
        backKey_ = 0;
    }
    // The alert is already gone when the callback runs, so it may show another one.
    if (a->callback) loop_.post([cb = std::move(a->callback), e] { cb(e); });
}

bool Device::cancelAlert(AlertId id) {
    bool open = std::any_of(alerts_.begin(), alerts_.end(), [id](auto& a) { return a->id == id; });
    if (open) closeAlert(id, AlertEvent{id, "cancelled", 0});
    return open;
}

std::optional<PendingAlert> Device::pendingAlert() const {
    if (alerts_.empty()) return std::nullopt;
    const AlertState& a = *alerts_.back();
    return PendingAlert{a.id, a.title, a.message, a.buttons};
}

bool Device::answerAlert(int button) {
    if (alerts_.empty()) return false;
    const AlertState& a = *alerts_.back();
    // An alert without buttons fails here for any number; cancelAlert or the back key closes it.
    if (button < 1 || button > static_cast<int>(a.buttons.size())) return false;
    closeAlert(a.id, AlertEvent{a.id, "clicked", button});
    return true;
}

bool Device::drawsDialogs() { return Display::exists(); }

// ---- addresses ---------------------------------------------------------------------

bool Device::isWebAddress(const std::string& url) {
    auto startsWith = [&](std::string_view prefix) {
        // A bare prefix with nothing after it is refused. Letters of the address are lowered
        // before comparing, so a scheme in capitals passes.
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    return std::none_of(url.begin(), url.end(), [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

bool Device::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        loop_.print("device: refused to open \"" + url + "\": not a web address");
        return false;
    }
    // Headless, the system call is skipped and the address goes straight to the record. One the
    // system failed to open is not recorded.
    if (!headlessDisplay() && SDL_OpenURL(url.c_str()) != 0) {
        loop_.print("device: cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    opened_.push_back(url);
    return true;
}

// ---- push --------------------------------------------------------------------------

ListenerId Device::addPushListener(PushListener fn) {
    ListenerId id = nextPush_++;
    push_.push_back({id, std::move(fn)});
    return id;
}

void Device::removePushListener(ListenerId id) {
    push_.erase(std::remove_if(push_.begin(), push_.end(), [id](auto& e) { return e.id == id; }), push_.end());
}

void Device::injectPushToken(const std::string& token) {
    PushEvent e{"remoteRegistration", token};
    loop_.post([this, e] {
        // Walking a copy means a listener removed during this delivery still gets the token, and
        // one added during it does not.
        auto listeners = push_;  // a listener may remove itself
        for (auto& l : listeners)
            if (l.fn) loop_.guard([&] { l.fn(e); });
    });
}

// ---- game network --------------------------------------------------------------------

GameNetwork::GameNetwork(Loop& loop) : loop_(loop) {}

GameNetwork::~GameNetwork() {
    if (auto o = overlay_.lock()) o->removeSelf();
}

void GameNetwork::post(GameNetworkListener fn, GameNetworkEvent e) {
    if (!fn) return;
    loop_.post([fn = std::move(fn), e = std::move(e)] { fn(e); });
}

bool GameNetwork::init(const std::string& provider, GameNetworkListener listener) {
    if (provider != "google" && provider != "gamecenter") {
        loop_.print("gamenetwork: unknown provider \"" + provider + "\"");
        return false;
    }
    provider_ = provider;
    listener_ = listener;
    started_ = true;
    GameNetworkEvent e;
    e.type = "init";
    if (provider == "gamecenter") {
        // Game Center signs the player in as it starts.
        e.data = available_;
        // isLoggedIn keeps its old value until the loop runs this. The result was fixed at the
        // call, so a later setAvailable does not alter it. A "google" start leaves loggedIn_ alone
        // and needs login.
        loop_.post([this, listener, e] {
            loggedIn_ = e.data;
            if (listener) listener(e);
        });
    } else {
        post(listener, e);
    }
    return true;
}

void GameNetwork::login(bool /*userInitiated*/, GameNetworkListener callback) {
    GameNetworkEvent e;
    e.type = "login";
    if (!started_) {
        e.isError = true;
        e.errorMessage = "the game network is not started";
    } else if (!available_) {
        e.isError = true;
        e.errorCode = 1;
        e.errorMessage = "the game network is not available";
    }
    // A failed login also clears an earlier sign-in. "Not started" is tested first and leaves
    // errorCode at 0; unavailable gives 1.
    loop_.post([this, callback, e] {
        loggedIn_ = !e.isError;
        if (callback) callback(e);
    });
}

// Gives callers an object that has an "unlocked" array, whatever was loaded; unlocked() relies on
// this, since a const lookup needs the key to exist.
nlohmann::json GameNetwork::loadStore() const {
    auto v = loop_.service<Files>().loadJson(Folder::Documents, kGameNetworkFile);
    if (!v || !v->is_object() || !v->contains("unlocked") || !(*v)["unlocked"].is_array())
        return nlohmann::json{{"unlocked", nlohmann::json::array()}};
    return *v;
}

std::vector<std::string> GameNetwork::unlocked() const {
    std::vector<std::string> out;
    const nlohmann::json store = loadStore();
    for (auto& v : store["unlocked"])
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

void GameNetwork::unlock(const std::string& identifier, GameNetworkListener callback) {
    GameNetworkEvent e;
    e.type = "unlock";
    e.identifier = identifier;
    if (!loggedIn_) {
        e.isError = true;
        e.errorMessage = "not signed in";
    } else {
        nlohmann::json store = loadStore();
        auto& list = store["unlocked"];
        // An identifier already stored counts as success, with no second entry or write. After a
        // failed save nothing lingers in memory, because the store is a local copy read again next
        // time.
        if (std::find(list.begin(), list.end(), nlohmann::json(identifier)) == list.end()) {
            list.push_back(identifier);
            if (!loop_.service<Files>().saveJson(Folder::Documents, kGameNetworkFile, store, 1)) {
                e.isError = true;
                e.errorMessage = "cannot store the unlock";
            }
        }
    }
    post(std::move(callback), std::move(e));
}

void GameNetwork::showAchievements() {
    ++shownCount_;
    if (shown_) return;
    shown_ = true;
    if (!Device::drawsDialogs()) return;
    std::vector<std::string> lines = unlocked();
    if (lines.empty()) lines.push_back("(none yet)");
    // The dismissal is posted so that the overlay is not removed while its own touch listener is
    // running.
    overlay_ = dialogs::buildList("Achievements", lines, [this] { loop_.post([this] { dismissAchievements(); }); });
}

void GameNetwork::dismissAchievements() {
    shown_ = false;
    if (auto o = overlay_.lock()) o->removeSelf();
    overlay_.reset();
}

}  // namespace engine
