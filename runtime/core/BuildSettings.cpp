/*
 * Keeps the settings as one JSON object, filled by load() from two files and the given overrides,
 * and read through typed or text lookups. Later sources win key by key.
 */
#include "runtime/core/BuildSettings.h"

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"

namespace vh {

namespace {

const nlohmann::json& nullJson() {
    static const nlohmann::json n;
    return n;
}

void mergeFile(nlohmann::json& into, engine::Folder folder, const char* where) {
    auto& files = engine::files();
    if (!files.exists(folder, BuildSettings::kFileName)) return;
    auto j = files.loadJson(folder, BuildSettings::kFileName);
    if (!j || !j->is_object()) {
        engine::print(std::string("build settings: the ") + where + " file does not decode; ignored");
        return;
    }
    // Replaces whole top-level values: {"a":{"x":1,"y":2}} followed by {"a":{"y":3}} leaves
    // {"a":{"y":3}}, without x.
    for (auto it = j->begin(); it != j->end(); ++it) into[it.key()] = it.value();
}

}  // namespace

void BuildSettings::load(const std::map<std::string, std::string>& overrides) {
    values_ = nlohmann::json::object();
    mergeFile(values_, engine::Folder::Resource, "resource");
    mergeFile(values_, engine::Folder::Documents, "documents");
    // Overrides are stored as strings, so json() gives "5" here, not the number 5.
    for (const auto& [k, v] : overrides) values_[k] = v;
}

std::string BuildSettings::get(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || it->is_null()) return {};
    // Strings come without quotes; other values as JSON text, such as true or 5.
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

const nlohmann::json& BuildSettings::json(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? nullJson() : *it;
}

// A key holding null counts as present, though get() returns empty for it.
bool BuildSettings::has(std::string_view key) const { return values_.contains(std::string(key)); }

// Changes memory only; the next load() discards it.
void BuildSettings::set(const std::string& key, nlohmann::json value) { values_[key] = std::move(value); }

BuildSettings& buildSettings() {
    // Loaded again by every start-up.
    static BuildSettings settings;
    return settings;
}

std::string buildSetting(std::string_view key) { return buildSettings().get(key); }

}  // namespace vh
