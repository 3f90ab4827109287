#pragma once
// The settings record `settings`, persisted whole as "settings.json" in the
// documents folder after every change.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vh {

struct SettingsRecord {
    std::string versione;                  // version that ran last
    double lastUpdate = 0;                 // number of the last database update bundle applied
    double lastTestiUpdate = 0;            // seconds since the epoch of the last text table update
    nlohmann::json alertOnetimeData = 0;   // DATA of the last version notice shown (number or text)
    double volumeSfx = 1;                  // effects volume 0..1
    double volumeMusic = 1;                // music volume 0..1
    bool GNlogged = false;                 // written at creation; nothing reads it
    std::string lang = "en";               // language of every text
    bool easy = false;                     // easy mode
    std::optional<bool> gameFinished;      // true once the ending was reached
    // Keys this version does not know, kept so that they are written back.
    nlohmann::json extra = nlohmann::json::object();

    // Tolerant decoding: a missing key, or one of the wrong type, takes its
    // default (versione "1.0", lastUpdate 0, lastTestiUpdate 0, the rest as
    // above). A value that is not an object gives nothing.
    static std::optional<SettingsRecord> fromJson(const nlohmann::json& j);
    nlohmann::json toJson() const;
};

// The settings record of this run.
inline SettingsRecord settings;

// Writes `settings` whole to "settings.json" (atomic); false when it cannot.
bool saveSettings();

// The start-up's step: read "settings.json" (a missing or undecodable file is
// a first run: the record is created with the defaults, `lang` from the
// device language when installed, else "en", and saved at once; a file that
// does not decode is first kept aside as "settings.json.unreadable-<n>" with
// a console line; a stored `lang` that is not installed takes the first
// run's choice), set
// `firstRun`, and run the version migration (when the stored version sorts
// before `versione` byte by byte, the player's "testi.json" is overwritten by
// the shipped one when it exists and `lingueDB` is computed again; the new
// version is stored and saved). Needs `lingueDB` and `deviceLang`.
void loadSettings();

// Whether a sorts before b byte by byte (a prefix sorts first).
bool versionSortsBefore(const std::string& a, const std::string& b);

}  // namespace vh
