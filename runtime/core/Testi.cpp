/*
 * Turns the text table file into records and answers lookups by text id and language. Loading
 * picks one file: the documents copy is checked against the shipped one, and the shipped one is
 * the fallback. The language list and the record list each load the file afresh, while lookups by
 * id read the shared `testiJSON`, so they find nothing until a caller has stored the record list
 * there.
 */
#include "runtime/core/Testi.h"

#include <algorithm>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/core/Settings.h"

namespace vh {

namespace {

bool isTable(const nlohmann::json& j) {
    return j.is_object() && j.contains("RECORDS") && j["RECORDS"].is_array();
}

}  // namespace

const std::string& TextRecord::text(std::string_view lang) const {
    // Static, so the reference returned for a missing language stays valid after the call.
    static const std::string empty;
    auto it = texts.find(std::string(lang));
    return it == texts.end() ? empty : it->second;
}

bool TextRecord::has(std::string_view lang) const { return texts.count(std::string(lang)) != 0; }

const std::string& TextRecord::shown(std::string_view lang) const {
    const std::string& t = text(lang);
    return t.empty() ? text("en") : t;
}

TextRecord TextRecord::fromJson(const nlohmann::json& j) {
    TextRecord r;
    if (!j.is_object()) return r;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Handled apart so that the duration never lands among the language codes, even when it is
        // given as a string.
        if (it.key() == "durata") {
            if (it->is_number()) r.durata = it->get<double>();
            continue;
        }
        if (it->is_string()) r.texts[it.key()] = it->get<std::string>();
    }
    return r;
}

nlohmann::json TextRecord::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : texts) j[k] = v;
    j["durata"] = durata;
    return j;
}

std::optional<std::string> unusableBeside(const nlohmann::json& player, const std::optional<nlohmann::json>& shipped) {
    // Both tables must have passed isTable: indexing a const json object with an absent key is
    // undefined behaviour.
    const auto& records = player["RECORDS"];
    if (records.empty()) return "it has no texts";
    if (!shipped) return std::nullopt;
    const auto& shippedRecords = (*shipped)["RECORDS"];
    // Ids are positions, so with 500 shipped records a player's table of 499 would leave id 500
    // without a text.
    if (records.size() < shippedRecords.size()) return "it has fewer texts than the shipped one";
    const std::string& lang = settings.lang;
    // Only the first record is tested, as a sample for the whole table; an empty language setting
    // skips the test.
    if (!lang.empty() && !shippedRecords.empty() && TextRecord::fromJson(shippedRecords[0]).has(lang) &&
        !TextRecord::fromJson(records[0]).has(lang))
        return "it has no texts in " + lang;
    return std::nullopt;
}

std::optional<nlohmann::json> loadTestiFile() {
    auto& files = engine::files();
    auto shipped = files.loadJson(engine::Folder::Resource, kTestiFile);
    // Dropped here so that the comparison below can index RECORDS, and so that it is not returned
    // as the fallback.
    if (shipped && !isTable(*shipped)) shipped.reset();
    if (files.exists(engine::Folder::Documents, kTestiFile)) {
        auto j = files.loadJson(engine::Folder::Documents, kTestiFile);
        // A damaged or short player's copy must not leave the game without texts.
        if (!j || !isTable(*j)) {
            engine::print("testi.json in the documents folder does not decode; using the shipped one");
        } else if (auto why = unusableBeside(*j, shipped)) {
            engine::print("testi.json in the documents folder is passed over (" + *why + "); using the shipped one");
        } else {
            return j;
        }
    }
    if (shipped) return shipped;
    engine::print("testi.json: no text table could be read");
    return std::nullopt;
}

std::vector<std::string> getLingueInstallate() {
    std::vector<std::string> out;
    auto j = loadTestiFile();
    if (!j || (*j)["RECORDS"].empty()) return out;
    TextRecord first = TextRecord::fromJson((*j)["RECORDS"][0]);
    // `lingueCodici` must be filled before this runs, or the list comes out empty.
    for (const auto& [code, text] : first.texts)
        if (lingueCodici.count(code)) out.push_back(code);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<TextRecord> getTestiLingua(std::string_view) {
    std::vector<TextRecord> out;
    auto j = loadTestiFile();
    if (!j) return out;
    const auto& records = (*j)["RECORDS"];
    out.reserve(records.size());
    // A record that is not an object still becomes an empty entry, since skipping it would shift
    // the id of every later text.
    for (const auto& r : records) out.push_back(TextRecord::fromJson(r));
    return out;
}

std::optional<TextRecord> getTesto(const NumId& textId) {
    const auto& v = textId.value();
    // With 500 records, id 1 reads index 0 and id 500 index 499; 0, 501 and an id without a number
    // give nothing.
    if (!v || *v < 1 || static_cast<uint64_t>(*v) > testiJSON.size()) return std::nullopt;
    return testiJSON[static_cast<size_t>(*v - 1)];
}

std::string testoLingua(const NumId& textId) {
    auto r = getTesto(textId);
    return r ? r->shown(settings.lang) : std::string();
}

}  // namespace vh
