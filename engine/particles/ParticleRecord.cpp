/*
 * Converts particle types to and from JSON through one table that ties each key to a value kind
 * and a member of ParticleType. Reading looks up each key of the record, and assign() checks the
 * value against the kind before storing it; writing walks the table and value() does the reverse.
 * Both switch on the kind and then take the matching pointer type out of the variant, so a table
 * row whose kind and member disagree throws std::bad_variant_access when it is used.
 */
#include "engine/particles/ParticleRecord.h"

#include <cmath>
#include <utility>
#include <variant>

namespace engine {

namespace {

using Json = nlohmann::json;
using K = ParticleFieldKind;

// Where a key's value lives in the type.
using Member = std::variant<double ParticleType::*, int ParticleType::*, bool ParticleType::*,
                            std::vector<std::string> ParticleType::*, EmissionShape ParticleType::*,
                            BlendMode ParticleType::*, ParticleColor ParticleType::*,
                            std::optional<double> ParticleType::*>;

// One row of the table. The kind inside field decides which alternative of member is read, so the
// two must agree: K::Number goes with a double member, K::OptionalNumber with an optional one.
struct Entry {
    ParticleField field;
    Member member;
};

// Built on first use and unchanged afterwards, so pointers to its rows stay valid. The row order
// is also the order of keys in a written record, because ordered_json keeps insertion order.
const std::vector<Entry>& entries() {
    using T = ParticleType;
    static const std::vector<Entry> e = {
        {{"pictures", K::Pictures}, &T::pictures},
        {{"width", K::Number}, &T::width},
        {{"height", K::Number}, &T::height},
        {{"pivotX", K::Number}, &T::pivotX},
        {{"pivotY", K::Number}, &T::pivotY},
        {{"speed", K::Number}, &T::speed},
        {{"speedVariation", K::Number}, &T::speedVariation},
        {{"speedChange", K::Number}, &T::speedChange},
        {{"directionVariation", K::Number}, &T::directionVariation},
        {{"weight", K::Number}, &T::weight},
        {{"towardEmitter", K::Boolean}, &T::towardEmitter},
        {{"rotation", K::Number}, &T::rotation},
        {{"rotationVariation", K::Number}, &T::rotationVariation},
        {{"followEmitterRotation", K::Boolean}, &T::followEmitterRotation},
        {{"spin", K::Number}, &T::spin},
        {{"facesMotion", K::Boolean}, &T::facesMotion},
        {{"alpha", K::Number}, &T::alpha},
        {{"alphaVariation", K::Number}, &T::alphaVariation},
        {{"fadeIn", K::Number}, &T::fadeIn},
        {{"fadeOutDelay", K::Number}, &T::fadeOutDelay},
        {{"fadeOut", K::Number}, &T::fadeOut},
        {{"scale", K::Number}, &T::scale},
        {{"scaleVariation", K::Number}, &T::scaleVariation},
        {{"grow", K::Number}, &T::grow},
        {{"shrinkDelay", K::Number}, &T::shrinkDelay},
        {{"shrink", K::Number}, &T::shrink},
        {{"maxScale", K::OptionalNumber}, &T::maxScale},
        {{"shape", K::Shape}, &T::shape},
        {{"radius", K::Number}, &T::radius},
        {{"lifeTime", K::Number}, &T::lifeTime},
        {{"killOutside", K::Boolean}, &T::killOutside},
        {{"blendMode", K::Blend}, &T::blendMode},
        {{"color", K::Color}, &T::color},
        {{"colorChange", K::Color}, &T::colorChange},
        {{"randomMotionMode", K::Integer}, &T::randomMotionMode},
        {{"randomMotionInterval", K::Number}, &T::randomMotionInterval},
        {{"randomMotionAmount", K::Number}, &T::randomMotionAmount},
    };
    return e;
}

// Matches the exact spelling, case included, and gives null for an unknown key.
const Entry* entry(const std::string& key) {
    for (const auto& e : entries())
        if (key == e.field.name) return &e;
    return nullptr;
}

// Serves both directions: named() turns a text into a value and shapeName() a value into its text.
// describe() repeats these names by hand and must be changed along with them.
constexpr std::pair<EmissionShape, const char*> kShapes[] = {
    {EmissionShape::Point, "point"},
    {EmissionShape::Line, "line"},
    {EmissionShape::Circle, "circle"},
    {EmissionShape::Disc, "disc"},
};
constexpr std::pair<BlendMode, const char*> kBlends[] = {
    {BlendMode::Normal, "normal"},
    {BlendMode::Add, "add"},
    {BlendMode::Multiply, "multiply"},
    {BlendMode::Screen, "screen"},
};

// Whole numbers pass too. Infinities and NaN are refused; JSON text has no form for them, and the
// library prints them as null.
bool isNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

template <class E, size_t N>
std::optional<E> named(const Json& v, const std::pair<E, const char*> (&names)[N]) {
    // A value that is not a string counts as no match, like an unknown name, so the caller has one
    // failure to handle.
    if (!v.is_string()) return std::nullopt;
    for (const auto& [value, name] : names)
        if (v.get<std::string>() == name) return value;
    return std::nullopt;
}

// Sets the field from the value; false when the value is not of its kind.
bool assign(ParticleType& t, const Entry& e, const Json& v) {
    switch (e.field.kind) {
        case K::Number:
            if (!isNumber(v)) return false;
            t.*std::get<double ParticleType::*>(e.member) = v.get<double>();
            return true;
        case K::Integer:
            // Tests how the number is stored, not its value: 2 is accepted, but 2.0 is held as a
            // floating-point number and refused.
            if (!v.is_number_integer()) return false;
            t.*std::get<int ParticleType::*>(e.member) = v.get<int>();
            return true;
        case K::Boolean:
            if (!v.is_boolean()) return false;
            t.*std::get<bool ParticleType::*>(e.member) = v.get<bool>();
            return true;
        case K::Pictures: {
            if (!v.is_array()) return false;
            // Collected in a local list first, so a bad item halfway leaves the field as it was.
            // An empty array is accepted, an empty name is not.
            std::vector<std::string> pictures;
            for (const auto& p : v) {
                if (!p.is_string() || p.get<std::string>().empty()) return false;
                pictures.push_back(p.get<std::string>());
            }
            t.*std::get<std::vector<std::string> ParticleType::*>(e.member) = std::move(pictures);
            return true;
        }
        case K::Shape: {
            auto s = named(v, kShapes);
            if (!s) return false;
            t.*std::get<EmissionShape ParticleType::*>(e.member) = *s;
            return true;
        }
        case K::Blend: {
            auto b = named(v, kBlends);
            if (!b) return false;
            t.*std::get<BlendMode ParticleType::*>(e.member) = *b;
            return true;
        }
        case K::Color:
            // The size is tested before the items because indexing a const array past its end is
            // undefined. [1, 0.5] is refused; the numbers have no range limit here.
            if (!v.is_array() || v.size() != 3 || !isNumber(v[0]) || !isNumber(v[1]) || !isNumber(v[2])) return false;
            t.*std::get<ParticleColor ParticleType::*>(e.member) = {v[0].get<double>(), v[1].get<double>(),
                                                                    v[2].get<double>()};
            return true;
        case K::OptionalNumber:
            // Null is a real value for this kind and clears the field, so it must be handled
            // before isNumber() would refuse it.
            if (v.is_null()) {
                t.*std::get<std::optional<double> ParticleType::*>(e.member) = std::nullopt;
                return true;
            }
            if (!isNumber(v)) return false;
            t.*std::get<std::optional<double> ParticleType::*>(e.member) = v.get<double>();
            return true;
    }
    return false;
}

// The reverse of assign(): each kind is written in the form that assign() accepts, with names for
// shapes and blend modes and an array of three for colours.
nlohmann::ordered_json value(const ParticleType& t, const Entry& e) {
    switch (e.field.kind) {
        case K::Number: return t.*std::get<double ParticleType::*>(e.member);
        case K::Integer: return t.*std::get<int ParticleType::*>(e.member);
        case K::Boolean: return t.*std::get<bool ParticleType::*>(e.member);
        case K::Pictures: return t.*std::get<std::vector<std::string> ParticleType::*>(e.member);
        case K::Shape: return shapeName(t.*std::get<EmissionShape ParticleType::*>(e.member));
        case K::Blend: return blendName(t.*std::get<BlendMode ParticleType::*>(e.member));
        case K::Color: {
            const ParticleColor& c = t.*std::get<ParticleColor ParticleType::*>(e.member);
            return nlohmann::ordered_json::array({c.r, c.g, c.b});
        }
        case K::OptionalNumber: {
            const auto& o = t.*std::get<std::optional<double> ParticleType::*>(e.member);
            // Both branches are made ordered_json explicitly because the conditional needs one
            // common type. An empty optional becomes null, which reads back as empty.
            return o ? nlohmann::ordered_json(*o) : nlohmann::ordered_json(nullptr);
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<ParticleField>& particleFields() {
    static const std::vector<ParticleField> f = [] {
        std::vector<ParticleField> out;
        for (const auto& e : entries()) out.push_back(e.field);
        return out;
    }();
    return f;
}

// Points into the table behind entries(), not into the list from particleFields(), which holds
// copies. Compare fields by name, not by address.
const ParticleField* particleField(const std::string& key) {
    const Entry* e = entry(key);
    return e ? &e->field : nullptr;
}

// Completes the "expected ..." message of readParticleRecord(), so each text must fit after that
// word.
const char* describe(ParticleFieldKind kind) {
    switch (kind) {
        case K::Number: return "a number";
        case K::Integer: return "a whole number";
        case K::Boolean: return "true or false";
        case K::Pictures: return "a list of picture names";
        case K::Shape: return "one of \"point\", \"line\", \"circle\", \"disc\"";
        case K::Blend: return "one of \"normal\", \"add\", \"multiply\", \"screen\"";
        case K::Color: return "a colour of three numbers [r, g, b]";
        case K::OptionalNumber: return "a number or null";
    }
    return "a value";
}

// Returns a type only when every field is good, but checks them all first so that one call reports
// every problem. New problems are appended to what the caller's list already holds. {"width": "8",
// "hue": 1} adds "unknown field" for hue and "expected a number" for width, and returns nothing.
// Fields that are absent keep ParticleType's defaults, so an empty object is valid.
std::optional<ParticleType> readParticleRecord(const nlohmann::json& record,
                                               std::vector<ParticleRecordProblem>& problems) {
    if (!record.is_object()) {
        // The key is left empty because the problem concerns the whole record.
        problems.push_back({"", "a particle type is an object of fields"});
        return std::nullopt;
    }
    ParticleType t;
    bool ok = true;
    for (const auto& [key, v] : record.items()) {
        const Entry* e = entry(key);
        if (!e) {
            problems.push_back({key, "unknown field"});
            ok = false;
        } else if (!assign(t, *e, v)) {
            problems.push_back({key, std::string("expected ") + describe(e->field.kind)});
            ok = false;
        }
    }
    if (!ok) return std::nullopt;
    return t;
}

// Writes every row of the table, including fields still at their defaults, so the record does not
// depend on those defaults when read again.
nlohmann::ordered_json writeParticleRecord(const ParticleType& type) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& e : entries()) out[e.field.name] = value(type, e);
    return out;
}

// The result is a string literal and needs no freeing. A value missing from the table falls back
// to "point", a name that named() accepts.
const char* shapeName(EmissionShape shape) {
    for (const auto& [value, name] : kShapes)
        if (value == shape) return name;
    return "point";
}

// Works like shapeName(), with "normal" as the fallback.
const char* blendName(BlendMode mode) {
    for (const auto& [value, name] : kBlends)
        if (value == mode) return name;
    return "normal";
}

}  // namespace engine
