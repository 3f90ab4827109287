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
    static const std::string empty;
    auto it = texts.find(std::string(lang));
    return it == texts.end() ? empty : it->second;
}

bool TextRecord::has(std::string_view lang) const { return texts.count(std::string(lang)) != 0; }

TextRecord TextRecord::fromJson(const nlohmann::json& j) {
    TextRecord r;
    if (!j.is_object()) return r;
    for (auto it = j.begin(); it != j.end(); ++it) {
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

std::optional<nlohmann::json> loadTestiFile() {
    auto& files = engine::files();
    if (files.exists(engine::Folder::Documents, kTestiFile)) {
        auto j = files.loadJson(engine::Folder::Documents, kTestiFile);
        if (j && isTable(*j)) return j;
        // A damaged player's copy must not leave the game without texts.
        engine::print("testi.json in the documents folder does not decode; using the shipped one");
    }
    auto j = files.loadJson(engine::Folder::Resource, kTestiFile);
    if (j && isTable(*j)) return j;
    engine::print("testi.json: no text table could be read");
    return std::nullopt;
}

std::vector<std::string> getLingueInstallate() {
    std::vector<std::string> out;
    auto j = loadTestiFile();
    if (!j || (*j)["RECORDS"].empty()) return out;
    TextRecord first = TextRecord::fromJson((*j)["RECORDS"][0]);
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
    for (const auto& r : records) out.push_back(TextRecord::fromJson(r));
    return out;
}

std::optional<TextRecord> getTesto(const NumId& textId) {
    const auto& v = textId.value();
    if (!v || *v < 1 || static_cast<uint64_t>(*v) > testiJSON.size()) return std::nullopt;
    return testiJSON[static_cast<size_t>(*v - 1)];
}

std::string testoLingua(const NumId& textId) {
    auto r = getTesto(textId);
    return r ? r->text(settings.lang) : std::string();
}

}  // namespace vh
