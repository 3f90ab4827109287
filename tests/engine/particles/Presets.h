#pragma once
// The weather, fire and intro particle types as the game defines them: the
// records of the built resource folder's "particles.json", read with the
// engine's record reader, for the particle tests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/particles/ParticleRecord.h"
#include "engine/particles/Particles.h"

namespace particletest {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticleType;

// The record of a name ("presets/Rain"); a test failure, and the facility's
// default record, when the file or the record is missing or bad.
inline ParticleType record(const std::string& name) {
    static const nlohmann::json all = [] {
        std::ifstream in(std::string(VH_BUILD_DIR) + "/resources/particles.json");
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }();
    if (!all.is_object() || !all.contains(name)) {
        ADD_FAILURE() << "no particle record " << name << " in the built resource folder";
        return {};
    }
    std::vector<engine::ParticleRecordProblem> problems;
    auto t = engine::readParticleRecord(all[name], problems);
    if (!t) {
        ADD_FAILURE() << "the particle record " << name << " does not read";
        return {};
    }
    return *t;
}

inline ParticleType rain() { return record("presets/Rain"); }
inline ParticleType rainDistance() { return record("presets/RainDistance"); }
inline ParticleType clouds() { return record("presets/Clouds"); }
inline ParticleType splats() { return record("presets/Splats"); }
inline ParticleType dustClose() { return record("presets/dust_close"); }

// The fireplace's types, as view 180000 defines them.
inline ParticleType fire180000() { return record("fireplace/180000/Fire"); }
inline ParticleType smoke180000() { return record("fireplace/180000/Smoke"); }

// The opening cinematic's drops, closing in on their emitter.
inline ParticleType gocce() { return record("intro/gocce"); }

}  // namespace particletest
