#pragma once
// The particle type records: content/particles/<name>.json, one type per file
// (the name is the path under content/particles without ".json", such as
// "presets/Rain" or "fireplace/180000/Fire"), each an object of the fields of
// engine::ParticleType (engine/particles/ParticleRecord.h). The build joins
// them into the game's "particles.json"; the check reads them field by field.
#include <string>
#include <vector>

#include "Content.h"

namespace content {

struct ParticleSource {
    std::string name;  // "presets/Rain"
    std::string file;  // "content/particles/presets/Rain.json"
    std::string text;
};

// Where the records are, and where the build puts the game's file.
inline const char* kParticleDir = "content/particles";
inline const char* kParticleBundlePath = "particles.json";

// Every record under content/particles, in name order.
std::vector<ParticleSource> readParticleSources(const std::string& root);

// The problems of the records, each with its file and line: JSON that does
// not parse, a record that is not an object, an unknown field, a field of
// the wrong kind or written twice, a name other than letters, digits and
// "_" between the slashes, and a picture the build does not make.
std::vector<Problem> checkParticleRecords(const Content& c, const std::vector<ParticleSource>& sources);

// The game's file: one object of every record by name, in name order. A
// record with a problem is left out and its problem added to `errors`.
std::string particleBundle(const std::vector<ParticleSource>& sources, std::vector<std::string>& errors);

}  // namespace content
