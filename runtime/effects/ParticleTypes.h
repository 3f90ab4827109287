#pragma once
// The game's particle types as records: the resource folder's
// "particles.json", which the content build makes from content/particles/
// (one record per type, named by its path there: "presets/Rain",
// "fireplace/180000/Fire", "intro/gocce", "menu/nebbiaLow"; the record's
// fields are those of engine/particles/ParticleRecord.h).
//
// The start-up reads the file once, at its particle step
// (loadParticleTypes); a lookup in a loop where nothing was read yet reads it
// then, so a lookup never depends on the start-up having run.
//
// Failing soft: a missing file, a file that is not JSON, or a record with a
// problem (an unknown field, a value of the wrong kind) prints a console line
// and leaves what it concerns undefined; the other records are taken.
//
//   const engine::ParticleType* t = vh::requireParticleType("intro/gocce");
//   if (t) engine::particles().defineType("gocce", *t);
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"

namespace vh {

inline constexpr const char* kParticleTypesFile = "particles.json";

// The records of one loop (a service of the loop: a fresh loop reads its own
// resource folder).
class ParticleTypes {
public:
    explicit ParticleTypes(engine::Loop&) {}

    // Reads kParticleTypesFile of the resource folder, replacing what was read
    // before (records given out before are gone). Returns the number of
    // records taken.
    size_t load();
    bool loaded() const { return loaded_; }

    // The record of a name; nullptr when there is none (quietly).
    const engine::ParticleType* find(std::string_view name);
    // The names of the records taken, in name order.
    std::vector<std::string> names();

private:
    void ensureLoaded();
    bool loaded_ = false;
    std::map<std::string, engine::ParticleType, std::less<>> records_;
};

// The records of the current loop.
ParticleTypes& particleTypes();

// The start-up's particle step: reads the records.
void loadParticleTypes();

// A record the game needs: nullptr, with the console line
// "particle type NAME: no record", when there is none.
const engine::ParticleType* requireParticleType(std::string_view name);

}  // namespace vh
