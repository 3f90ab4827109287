/*
 * Keeps the particle records of one loop, parsed from a single JSON file into a map by name.
 * Lookups go through ensureLoaded(), which reads the file on first need, while an explicit load()
 * reads it again and replaces everything. Problems are printed and never thrown by the checks
 * here.
 */
#include "runtime/effects/ParticleTypes.h"

#include <nlohmann/json.hpp>

#include "engine/files/Files.h"
#include "engine/particles/ParticleRecord.h"

namespace vh {

namespace {

void complain(const std::string& what) { engine::print(std::string(kParticleTypesFile) + ": " + what); }

}  // namespace

size_t ParticleTypes::load() {
    // Set before the read, so a missing or malformed file is reported once and not read again at
    // every lookup.
    loaded_ = true;
    records_.clear();
    auto text = engine::files().read(engine::Folder::Resource, kParticleTypesFile);
    if (!text) {
        complain("missing; no particle types are defined");
        return 0;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // catches.
    nlohmann::json all = nlohmann::json::parse(*text, nullptr, false);
    if (all.is_discarded() || !all.is_object()) {
        complain("not an object of particle types; none is defined");
        return 0;
    }
    for (const auto& [name, record] : all.items()) {
        std::vector<engine::ParticleRecordProblem> problems;
        auto type = engine::readParticleRecord(record, problems);
        for (const auto& p : problems)
            complain(name + ": " + (p.key.empty() ? "" : "\"" + p.key + "\": ") + p.message + "; the type is not defined");
        if (type) records_.emplace(name, std::move(*type));
    }
    return records_.size();
}

void ParticleTypes::ensureLoaded() {
    if (!loaded_) load();
}

const engine::ParticleType* ParticleTypes::find(std::string_view name) {
    ensureLoaded();
    auto it = records_.find(name);
    // The pointer leads into the map and holds until the next load() clears it.
    return it == records_.end() ? nullptr : &it->second;
}

std::vector<std::string> ParticleTypes::names() {
    ensureLoaded();
    std::vector<std::string> out;
    for (const auto& [name, type] : records_) out.push_back(name);
    return out;
}

ParticleTypes& particleTypes() { return engine::Loop::current().service<ParticleTypes>(); }

void loadParticleTypes() { particleTypes().load(); }

const engine::ParticleType* requireParticleType(std::string_view name) {
    const engine::ParticleType* t = particleTypes().find(name);
    if (!t) engine::print("particle type " + std::string(name) + ": no record");
    return t;
}

}  // namespace vh
