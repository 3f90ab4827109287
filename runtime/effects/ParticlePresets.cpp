/*
 * Turns a preset name into its record and defines particle types from it. A name must be in the
 * fixed list before it becomes a record name and is looked up in the loop's particle records. One
 * path looks up silently, the other prints on a miss. Definitions reach the particle system under
 * the bare preset name, without the record prefix.
 */
#include "runtime/effects/ParticlePresets.h"

#include <algorithm>

#include "runtime/effects/ParticleTypes.h"

namespace vh {

namespace {

bool isPreset(std::string_view name) {
    const auto& n = presetNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// The record of a preset the game is about to use: nullptr, with a console
// line, when it has none.
const engine::ParticleType* requirePreset(std::string_view name) {
    if (!isPreset(name)) {
        engine::print("particle preset " + std::string(name) + ": no such preset");
        return nullptr;
    }
    return requireParticleType(presetRecordName(name));
}

}  // namespace

const std::vector<std::string>& presetNames() {
    static const std::vector<std::string> n = {presets::kRain,   presets::kRainDistance, presets::kClouds,
                                               presets::kSplats, presets::kScreenDrops,  presets::kDustClose,
                                               presets::kDustFar, presets::kFlame,       presets::kSmoke};
    return n;
}

std::string presetRecordName(std::string_view name) { return "presets/" + std::string(name); }

const engine::ParticleType* findPreset(std::string_view name) {
    return isPreset(name) ? particleTypes().find(presetRecordName(name)) : nullptr;
}

engine::ParticleType preset(std::string_view name) {
    if (!isPreset(name)) throw engine::Error("no particle preset " + std::string(name));
    const engine::ParticleType* p = requirePreset(name);
    // An unknown name has already thrown, so null here means only that the record could not be
    // had.
    return p ? *p : engine::ParticleType{};
}

engine::Ms presetDuration(std::string_view name) { return weather::defaultRun(name); }

bool definePreset(std::string_view name) {
    const engine::ParticleType* p = requirePreset(name);
    return p && engine::particles().defineType(std::string(name), *p);
}

bool definePreset(std::string_view name, const engine::ParticleType& changed) {
    // Tests the shared record, not the values in the changed copy. A copy that began as the
    // default record from preset() is therefore refused here.
    if (!findPreset(name)) {
        engine::print("particle preset " + std::string(name) + ": not defined, it has no record");
        return false;
    }
    return engine::particles().defineType(std::string(name), changed);
}

}  // namespace vh
