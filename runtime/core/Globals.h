#pragma once
// The game's global state, alive for the whole run: the release globals, the
// device flags, the language map and list, the view globals.
//
// These are plain globals in namespace vh, as the game's modules read them
// everywhere. vh::startup() (Startup.h) sets every one of them at each start,
// so a test that starts the game again starts from a clean state.
// The settings record lives in Settings.h, the text table in Testi.h.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {
class Text;
}

namespace vh {

// ---- release globals (set at the very start, never changed) --------------
inline bool devMode = false;             // developer build switch
inline std::string versionCode = "25";   // build number, sent in analytics hits
inline std::string versione = "1.8.1";   // game version
inline std::string appName;              // product code for the product server (build setting)
inline std::string appVersion;           // = versione
inline bool firstRun = false;            // "settings.json" was created during this start

// ---- device flags (from the engine's device facts) ------------------------
inline bool isApple = false;    // Apple build
inline bool isGoogle = false;   // Google (Android) build
inline bool isAndroid = false;  // running on Android
inline bool is_iPad = false;
// Language code of the device's locale ("en", "it", "ko" ...).
inline std::string deviceLang;

// ---- languages --------------------------------------------------------------
// Language code -> the name shown for it. Korean is "kr".
inline const std::map<std::string, std::string>& lingueCodiciDefault() {
    static const std::map<std::string, std::string> m = {
        {"en", "English"},  {"it", "Italiano"},   {"fr", "Français"}, {"ja", "日本語"},
        {"de", "Deutsch"},  {"es", "Español"},    {"ru", "Русский"},  {"kr", "한국어"},
        {"sv", "Svensk"},   {"nl", "Nederlands"}, {"pt", "Português"}, {"zh", "中文"},
    };
    return m;
}
inline std::map<std::string, std::string> lingueCodici = lingueCodiciDefault();
// Installed language codes, ascending byte order (getLingueInstallate()).
inline std::vector<std::string> lingueDB;

// ---- view globals: the visible part of the 1280 x 800 canvas --------------
inline double _viewOriginX = 0, _viewOriginY = 0;
inline double _viewW = 1280, _viewH = 800;
// Reads the four view globals from the display (no display: the whole canvas).
void recordViewGlobals();
// Calls fn after every resize of the current display's window, once the four
// view globals hold the new visible area: what is placed by the view globals
// at start-up is placed again by the same code in fn. Like every listener it
// belongs to the lifetime current at the call (removed when that ends).
// Returns the listener's id on the display (engine::Display::
// removeResizeListener), or 0 without a display.
uint64_t onViewChange(std::function<void()> fn);

// Developer read-out line (developer builds only; null otherwise).
inline std::shared_ptr<engine::Text> statsLabel;

// ---- numbers given as number or decimal text --------------------------------
// "010411" -> 10411, " 12 " -> 12, "-1" -> -1; anything else -> nothing.
std::optional<int64_t> toInteger(std::string_view text);

// An id or state handed to the game's services as a number or as decimal
// text: 10411, "10411" and "010411" are the same value. A text that is not a
// whole number (a screen name such as "menu") has no value.
class NumId {
public:
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    NumId(T v) : v_(static_cast<int64_t>(v)) {}
    NumId(double v);
    NumId(std::string_view s) : v_(toInteger(s)) {}
    NumId(const char* s) : v_(s ? toInteger(s) : std::nullopt) {}
    NumId(const std::string& s) : v_(toInteger(s)) {}
    const std::optional<int64_t>& value() const { return v_; }
    explicit operator bool() const { return v_.has_value(); }

private:
    std::optional<int64_t> v_;
};

}  // namespace vh
