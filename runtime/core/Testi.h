#pragma once
// The text table: "testi.json" = {"RECORDS": [TextRecord, ...]}. The text id
// of a record is its 1-based position. Every reader takes the player's copy
// in the documents folder when it exists and decodes into a usable table,
// else the shipped one. A usable table has records, at least as many as the
// shipped one, and (when the shipped one has it) `settings.lang` in its
// first record.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/core/Globals.h"

namespace vh {

struct TextRecord {
    // One text per language code that the record carries (en it fr ja de es
    // ru kr sv nl pt zh, and any other key holding a text).
    std::map<std::string, std::string> texts;
    double durata = 0;   // seconds the text stays on screen

    // The text in that language, or "" when the record has none.
    const std::string& text(std::string_view lang) const;
    bool has(std::string_view lang) const;
    // The text a player reading that language is shown: the text in that
    // language, else (absent or empty) the English one, else "". The one
    // rule for a text missing in the current language, wherever texts show;
    // showable() says whether there is such a text at all.
    const std::string& shown(std::string_view lang) const;
    bool showable(std::string_view lang) const { return has(lang) || has("en"); }

    // Tolerant decoding: keys whose value is not a text are left out; a
    // `durata` that is not a number is 0.
    static TextRecord fromJson(const nlohmann::json& j);
    nlohmann::json toJson() const;
};

// The text table in use (loaded at start-up, reloaded by the database
// layer's update step and by the options screen).
inline std::vector<TextRecord> testiJSON;

// The file name of the text table in both folders.
inline constexpr const char* kTestiFile = "testi.json";

// The decoded text table: the documents copy when it exists and is usable
// (see above), else the shipped one; nothing when neither decodes.
std::optional<nlohmann::json> loadTestiFile();

// Why a decoded text table (with a RECORDS list) cannot stand in for the
// shipped one, `shipped` (nothing when that does not decode): no texts, fewer
// than the shipped table, or none in the settings' language where the shipped
// table has it. Nothing when it can.
std::optional<std::string> unusableBeside(const nlohmann::json& player, const std::optional<nlohmann::json>& shipped);

// The sorted list of installed language codes: the keys of the first record
// that carry a text and are keys of `lingueCodici`.
std::vector<std::string> getLingueInstallate();

// The RECORDS list of the text table; the language argument is not used
// (every record holds every language).
std::vector<TextRecord> getTestiLingua(std::string_view lang = {});

// The record at that 1-based position of `testiJSON` ("12" and 12 are the
// same id), or nothing.
std::optional<TextRecord> getTesto(const NumId& textId);

// Shorthand used by the HUD: the text of that id shown in `settings.lang`
// (TextRecord::shown), or "".
std::string testoLingua(const NumId& textId);

}  // namespace vh
