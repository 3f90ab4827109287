#include "runtime/core/Settings.h"

#include <algorithm>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Testi.h"

namespace vh {

namespace {

constexpr const char* kSettingsFile = "settings.json";

const char* const kKnownKeys[] = {"versione", "lastUpdate",  "lastTestiUpdate", "alertOnetimeData",
                                  "volumeSfx", "volumeMusic", "GNlogged",        "lang",
                                  "easy",      "gameFinished"};

// A number, also when an older version stored it as decimal text.
std::optional<double> asNumber(const nlohmann::json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        try {
            size_t used = 0;
            double d = std::stod(s, &used);
            if (used == s.size()) return d;
        } catch (...) {
        }
    }
    return std::nullopt;
}

bool installed(const std::string& lang) {
    return std::find(lingueDB.begin(), lingueDB.end(), lang) != lingueDB.end();
}

std::string defaultLang() { return installed(deviceLang) ? deviceLang : "en"; }

// A stored language that no text table carries (a language of another
// build, a damaged value) takes the first run's choice, so texts never go
// blank. With no text table at all there is nothing to judge by.
void checkLanguage() {
    if (!settings.lang.empty()) {
        if (installed(settings.lang)) return;
        // The table was chosen before the stored language was known: choose
        // again, now that a player's copy without this language is passed over.
        lingueDB = getLingueInstallate();
        if (lingueDB.empty() || installed(settings.lang)) return;
        engine::print("settings: the language \"" + settings.lang + "\" is not installed; " + defaultLang() +
                      " is used");
    }
    settings.lang = defaultLang();
}

}  // namespace

std::optional<SettingsRecord> SettingsRecord::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    SettingsRecord r;
    auto get = [&](const char* k) -> const nlohmann::json* {
        auto it = j.find(k);
        return it == j.end() ? nullptr : &*it;
    };
    const nlohmann::json* v;
    r.versione = ((v = get("versione")) && v->is_string()) ? v->get<std::string>() : "1.0";
    std::optional<double> n;
    if ((v = get("lastUpdate")) && (n = asNumber(*v))) r.lastUpdate = *n;
    if ((v = get("lastTestiUpdate")) && (n = asNumber(*v))) r.lastTestiUpdate = *n;
    if ((v = get("alertOnetimeData")) && (v->is_number() || v->is_string())) r.alertOnetimeData = *v;
    if ((v = get("volumeSfx")) && v->is_number()) r.volumeSfx = v->get<double>();
    if ((v = get("volumeMusic")) && v->is_number()) r.volumeMusic = v->get<double>();
    if ((v = get("GNlogged")) && v->is_boolean()) r.GNlogged = v->get<bool>();
    r.lang = ((v = get("lang")) && v->is_string()) ? v->get<std::string>() : std::string();
    if ((v = get("easy")) && v->is_boolean()) r.easy = v->get<bool>();
    if ((v = get("gameFinished")) && v->is_boolean()) r.gameFinished = v->get<bool>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = std::any_of(std::begin(kKnownKeys), std::end(kKnownKeys),
                                 [&](const char* k) { return it.key() == k; });
        if (!known) r.extra[it.key()] = it.value();
    }
    return r;
}

nlohmann::json SettingsRecord::toJson() const {
    nlohmann::json j = extra.is_object() ? extra : nlohmann::json::object();
    j["versione"] = versione;
    j["lastUpdate"] = lastUpdate;
    j["lastTestiUpdate"] = lastTestiUpdate;
    j["alertOnetimeData"] = alertOnetimeData;
    j["volumeSfx"] = volumeSfx;
    j["volumeMusic"] = volumeMusic;
    j["GNlogged"] = GNlogged;
    j["lang"] = lang;
    j["easy"] = easy;
    if (gameFinished) j["gameFinished"] = *gameFinished;
    // Whole numbers are written as integers (0, not 0.0), as the game always did.
    for (const char* k : {"lastUpdate", "lastTestiUpdate", "volumeSfx", "volumeMusic"}) {
        double d = j[k].get<double>();
        if (d > -9.0e15 && d < 9.0e15 && d == static_cast<double>(static_cast<int64_t>(d)))
            j[k] = static_cast<int64_t>(d);
    }
    return j;
}

bool saveSettings() { return saveTable(settings.toJson(), kSettingsFile); }

bool versionSortsBefore(const std::string& a, const std::string& b) { return a < b; }

void loadSettings() {
    std::optional<SettingsRecord> loaded;
    if (auto j = loadTable(kSettingsFile)) loaded = SettingsRecord::fromJson(*j);

    firstRun = false;
    if (!loaded) {
        // A file that is there but does not decode is the player's: it is
        // kept aside, never overwritten.
        if (auto aside = engine::files().moveAside(engine::Folder::Documents, kSettingsFile, "unreadable"))
            engine::print(std::string("settings: ") + kSettingsFile + " does not decode; kept as " + *aside +
                          ", the defaults are used");
        firstRun = true;
        SettingsRecord r;
        r.versione = versione;
        r.lang = defaultLang();
        settings = r;
        saveSettings();
    } else {
        settings = *loaded;
        // A language of the wrong type (or none, or not installed) takes the
        // first run's choice.
        checkLanguage();
    }

    if (versionSortsBefore(settings.versione, versione)) {
        if (fileExists(kTestiFile, engine::Folder::Documents)) {
            copyFile(kTestiFile, engine::Folder::Resource, kTestiFile, engine::Folder::Documents);
            lingueDB = getLingueInstallate();
        }
        settings.versione = versione;
        saveSettings();
    }
}

}  // namespace vh
