#pragma once
// The written form of a particle type: a JSON object whose keys are the field
// names of engine::ParticleType, each with a value of the field's kind. A key
// left out keeps the facility's default; drawParent is not data and has no key.
//
//   {"pictures": ["Grafica/pioggia_01.png"], "width": 256, "height": 256,
//    "shape": "line", "radius": 700, "blendMode": "screen",
//    "color": [100, 100, 125], "maxScale": null}
//
// Kinds: a number (finite), a whole number (randomMotionMode), true or false,
// a list of picture names, a shape ("point", "line", "circle", "disc"), a
// blend mode ("normal", "add", "multiply", "screen"), a colour (three
// numbers r, g, b), and a number or null (maxScale: null for none).
//
// Reading reports every problem of a record (not an object, an unknown key, a
// value of the wrong kind) with the key it concerns, and gives no type when
// there is one: a record is taken whole or not at all.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/particles/Particles.h"

namespace engine {

enum class ParticleFieldKind { Number, Integer, Boolean, Pictures, Shape, Blend, Color, OptionalNumber };

struct ParticleField {
    const char* name;
    ParticleFieldKind kind;
};

// Every key of the record, in the order of ParticleType's fields.
const std::vector<ParticleField>& particleFields();
// The field of a key; nullptr for a key that is not one.
const ParticleField* particleField(const std::string& key);
// What a value of the kind is, in words ("a number", "true or false", ...).
const char* describe(ParticleFieldKind kind);

struct ParticleRecordProblem {
    std::string key;      // empty for the record as a whole
    std::string message;  // "unknown field", "expected a number", ...
};

// The type a record gives; nothing, with the problems added, when the record
// has any problem.
std::optional<ParticleType> readParticleRecord(const nlohmann::json& record,
                                               std::vector<ParticleRecordProblem>& problems);
// The record of a type, with every key.
nlohmann::ordered_json writeParticleRecord(const ParticleType& type);

// The names of shapes and blend modes as records write them.
const char* shapeName(EmissionShape shape);
const char* blendName(BlendMode mode);

}  // namespace engine
