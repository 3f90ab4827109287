/*
 * Turns weather text into checked lines grouped by frame id. parseText() cuts the text into lines
 * and hands them to parseLine(), which reads the kind, the frame id, a name for some kinds, and
 * then key=value words through a table of setters for that kind. Problems are collected instead of
 * ending the work, so one pass reports several; a line with a problem is refused and the others go
 * on. applyOverrides() lays a particle line's fields over a base type, and parseLine() also uses
 * it as a trial to find bad fields early.
 */
#include "runtime/effects/WeatherLines.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "engine/particles/ParticleRecord.h"

namespace vh::weather {

namespace {

struct KindName {
    const char* word;
    Kind kind;
};
// Both isWeatherWord() and parseLine() read this table. A new kind needs a word here and a row in
// keysOf(), where at() throws for a kind without one.
constexpr KindName kKinds[] = {
    {"darkness", Kind::Darkness}, {"sky", Kind::Sky},         {"thunder", Kind::Thunder}, {"rain", Kind::Rain},
    {"gramophone", Kind::Gramophone}, {"particle", Kind::Particle}, {"picture", Kind::Picture}, {"group", Kind::Group}, {"emitter", Kind::Emitter},
    {"stack", Kind::Stack},       {"dust", Kind::Dust},       {"animals", Kind::Animals}, {"fireplace", Kind::Fireplace}, {"ghost", Kind::Ghost},
    {"script", Kind::Script},
};

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// The result therefore has at least one entry, and callers that want no gaps must test the pieces.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        // After a separator at the very end, start equals the size, which substr() still accepts;
        // it yields the last empty piece.
        start = at + 1;
    }
    return out;
}

// Runs of blanks count as one gap and give no empty words. The carriage return is a blank too, so
// text with Windows line ends reads the same.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r') ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole text must be a number: "1.5x" fails because the reading stops at the x. The finite
// test refuses "inf", "nan" and values too large for a double. out may be changed even on failure.
bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// Takes a minus sign but no plus sign, blanks or fraction: "-3" passes, "+3" and "3.0" fail. An
// empty text and a value beyond 64 bits fail as well.
bool whole(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Needs exactly one comma: "640,400" gives 640 and 400, while "640" and "640,400,1" are refused.
bool pair(const std::string& s, std::pair<double, double>& out) {
    auto p = split(s, ',');
    return p.size() == 2 && number(p[0], out.first) && number(p[1], out.second);
}

// The comma expression sets out and then returns true; with an unknown word out keeps its value.
bool yesNo(const std::string& s, bool& out) {
    if (s == "yes" || s == "true") return out = true, true;
    if (s == "no" || s == "false") return out = false, true;
    return false;
}

std::optional<Layer> layerNamed(const std::string& s) {
    if (s == "back") return Layer::Back;
    if (s == "background") return Layer::Background;
    if (s == "layer0") return Layer::Layer0;
    if (s == "layer3") return Layer::Layer3;
    return std::nullopt;
}

std::optional<engine::BlendMode> blendNamed(const std::string& s) {
    for (auto m : {engine::BlendMode::Normal, engine::BlendMode::Add, engine::BlendMode::Multiply,
                   engine::BlendMode::Screen})
        if (s == engine::blendName(m)) return m;
    return std::nullopt;
}

// A particle field's value as its record writes it.
std::optional<nlohmann::json> fieldValue(engine::ParticleFieldKind kind, const std::string& v) {
    using K = engine::ParticleFieldKind;
    double d = 0;
    int64_t i = 0;
    bool b = false;
    switch (kind) {
        case K::Number: if (number(v, d)) return d; break;
        case K::OptionalNumber:
            // A JSON null is a valid value here and differs from the empty optional, which means
            // that the text was bad.
            if (v == "none") return nullptr;
            if (number(v, d)) return d;
            break;
        case K::Integer: if (whole(v, i)) return i; break;
        case K::Boolean: if (yesNo(v, b)) return b; break;
        case K::Shape:
        // Passed on as plain text; the trial in parseLine() hands it to the record reader.
        case K::Blend: return v;
        case K::Color: {
            auto p = split(v, ',');
            double r = 0, g = 0, bl = 0;
            // "1,0.5,0" becomes the array [1, 0.5, 0]. Only the count and the number form are
            // tested here, not a range.
            if (p.size() == 3 && number(p[0], r) && number(p[1], g) && number(p[2], bl)) return nlohmann::json{r, g, bl};
            break;
        }
        case K::Pictures: {
            auto p = split(v, ',');
            for (const auto& s : p)
                if (s.empty()) return std::nullopt;
            // An array even for a single picture.
            return nlohmann::json(p);
        }
    }
    return std::nullopt;
}

// The cast to unsigned char is needed because isalnum() is undefined for negative values, which
// bytes above 127 have where char is signed.
bool validName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

using Setter = std::function<bool(Line&, const std::string&)>;

// The keys each kind of line takes, and how each reads its value.
const std::map<std::string, Setter>& keysOf(Kind kind) {
    // The three helpers turn a pointer to a member into a setter. The value is read into a local
    // first, so a bad one leaves the line's field as it was. The auto parameter lets one helper
    // serve members of different types.
    auto num = [](auto member) {
        return Setter([member](Line& l, const std::string& v) {
            double d = 0;
            if (!number(v, d)) return false;
            l.*member = d;
            return true;
        });
    };
    auto layer = [](Layer Line::*member) {
        return Setter([member](Line& l, const std::string& v) {
            auto m = layerNamed(v);
            if (!m) return false;
            l.*member = *m;
            return true;
        });
    };
    auto point = [](auto member) {
        return Setter([member](Line& l, const std::string& v) {
            std::pair<double, double> p;
            if (!pair(v, p)) return false;
            l.*member = p;
            return true;
        });
    };
    // Built at the first call and kept, so the reference returned stays valid. The setters capture
    // their member pointers by value and do not depend on the helpers after that.
    static const std::map<Kind, std::map<std::string, Setter>> t = {
        {Kind::Darkness,
         {{"group", layer(&Line::group)},
          {"alphaMin", num(&Line::alphaMin)},
          {"alphaMax", num(&Line::alphaMax)},
          {"pulse", Setter([](Line& l, const std::string& v) {
               double d = 0;
               if (!number(v, d) || d <= 0) return false;
               l.pulse = d;
               return true;
           })}}},
        {Kind::Sky, {{"moonX", num(&Line::moonX)}, {"moonY", num(&Line::moonY)}}},
        {Kind::Thunder,
         {{"layer", layer(&Line::layer)},
          {"sounds", Setter([](Line& l, const std::string& v) {
               l.sounds = split(v, ',');
               for (const auto& s : l.sounds)
                   if (s.empty()) return false;
               return true;
           })},
          {"volume", Setter([](Line& l, const std::string& v) {
               auto p = split(v, ',');
               int64_t a = 0, b = 0;
               // Three comparisons bound both ends: a from 0, b up to 100 and a no more than b
               // keep the two within 0 to 100. Equal ends are allowed and give a fixed volume.
               if (p.size() != 2 || !whole(p[0], a) || !whole(p[1], b) || a < 0 || b > 100 || a > b) return false;
               l.minAudio = static_cast<int>(a);
               l.maxAudio = static_cast<int>(b);
               return true;
           })},
          {"maxDelay", Setter([](Line& l, const std::string& v) {
               int64_t d = 0;
               // 3000 is also the shortest pause that Tuono::start() sets, so a longest pause
               // taken from here cannot fall below it.
               if (!whole(v, d) || d < 3000 || d > 600000) return false;
               l.maxDelay = static_cast<int>(d);
               return true;
           })},
          {"picture", Setter([](Line& l, const std::string& v) { return !v.empty() && (l.picture = v, true); })},
          {"blend", Setter([](Line& l, const std::string& v) { return (l.blend = blendNamed(v)).has_value(); })},
          {"at", Setter([](Line& l, const std::string& v) {
               if (v != "create" && v != "enter") return false;
               l.atEnter = v == "enter";
               return true;
           })}}},
        {Kind::Rain,
         {{"level", Setter([](Line& l, const std::string& v) {
               double d = 0;
               // The word sets a flag in place of a number; the check after the key loop accepts
               // either.
               if (v == "view") return l.viewLevel = true, true;
               if (!number(v, d) || d < 0 || d > 1) return false;
               l.level = d;
               return true;
           })},
          {"doorShut", Setter([](Line& l, const std::string& v) {
               double d = 0;
               // The assignment comes last in the chain, so it happens only for a number from 0 to
               // 1, and its comma expression makes the setter return true.
               return number(v, d) && d >= 0 && d <= 1 && (l.doorShut = d, true);
           })},
          {"doorOpen", Setter([](Line& l, const std::string& v) {
               double d = 0;
               return number(v, d) && d >= 0 && d <= 1 && (l.doorOpen = d, true);
           })}}},
        {Kind::Gramophone, {}},
        {Kind::Particle,
         {{"preset", Setter([](Line& l, const std::string& v) { return !v.empty() && (l.preset = v, true); })},
          {"record", Setter([](Line& l, const std::string& v) { return !v.empty() && (l.record = v, true); })}}},
        {Kind::Picture, {{"x", num(&Line::x)}, {"y", num(&Line::y)}, {"layer", layer(&Line::layer)}}},
        {Kind::Group,
         {{"x", num(&Line::x)},
          {"y", num(&Line::y)},
          {"layer", layer(&Line::layer)},
          {"picture", Setter([](Line& l, const std::string& v) { return !v.empty() && (l.picture = v, true); })},
          {"at", Setter([](Line& l, const std::string& v) {
               if (v != "top" && v != "bottom") return false;
               l.atBottom = v == "bottom";
               return true;
           })}}},
        {Kind::Emitter,
         {{"x", num(&Line::x)},
          {"y", num(&Line::y)},
          {"direction", num(&Line::direction)},
          {"layer", layer(&Line::layer)},
          {"group", Setter([](Line& l, const std::string& v) { return validName(v) && (l.inGroup = v, true); })},
          {"types", Setter([](Line& l, const std::string& v) {
               l.types.clear();
               for (const auto& t : split(v, ',')) {
                   // The last colon parts name and rate, so a name may hold colons itself: "a:b:2"
                   // is type "a:b" at rate 2. A colon in first place would leave no name and is
                   // refused.
                   auto c = t.rfind(':');
                   Attach a;
                   if (c == std::string::npos || c == 0) return false;
                   a.type = t.substr(0, c);
                   // Rate 0 is allowed, a negative one is not.
                   if (!number(t.substr(c + 1), a.rate) || a.rate < 0) return false;
                   l.types.push_back(a);
               }
               return true;
           })},
          {"run", Setter([](Line& l, const std::string& v) {
               double d = 0;
               if (v == "short") l.run = kShortRun;
               else if (v == "long") l.run = kLongRun;
               else if (number(v, d) && d > 0) l.run = d;
               else return false;
               return true;
           })},
          {"scale", Setter([](Line& l, const std::string& v) {
               double d = 0;
               return number(v, d) && d > 0 && (l.scale = d, true);
           })},
          {"path", Setter([](Line& l, const std::string& v) {
               l.path.clear();
               for (const auto& seg : split(v, ';')) {
                   auto at = seg.find('@');
                   engine::PathSegment s;
                   // "100@90;50@0" gives a segment of length 100 at angle 90, then one of length
                   // 50 at angle 0. The length must be above 0, the angle may be negative. A
                   // semicolon at the end leaves an empty piece, which refuses the whole value.
                   if (at == std::string::npos || !number(seg.substr(0, at), s.length) ||
                       !number(seg.substr(at + 1), s.angle) || s.length <= 0)
                       return false;
                   l.path.push_back(s);
               }
               return true;
           })},
          {"pathTurns", Setter([](Line& l, const std::string& v) { return yesNo(v, l.pathTurns); })}}},
        {Kind::Stack, {{"order", Setter([](Line& l, const std::string& v) {
                            l.order = split(v, ',');
                            for (const auto& s : l.order)
                                if (s.empty()) return false;
                            return true;
                        })}}},
        {Kind::Dust,
         {{"close", point(&Line::close)},
          {"far", point(&Line::far)},
          {"far2", point(&Line::far2)},
          {"closeRate", num(&Line::closeRate)},
          {"farRate", num(&Line::farRate)},
          {"far2Rate", num(&Line::far2Rate)}}},
        {Kind::Animals, {{"delay", Setter([](Line& l, const std::string& v) {
                              double d = 0;
                              return number(v, d) && d > 0 && (l.delay = d, true);
                          })}}},
        {Kind::Fireplace, {}},
        {Kind::Ghost, {{"layer", layer(&Line::layer)},
                       {"group", Setter([](Line& l, const std::string& v) { return validName(v) && (l.inGroup = v, true); })},
                       {"after", Setter([](Line& l, const std::string& v) {
                                                              double d = 0;
                                                              // Unlike the animals' delay, 0 is accepted here.
                                                              return number(v, d) && d >= 0 && (l.after = d, true);
                                                          })}}},
        {Kind::Script, {}},
    };
    return t.at(kind);
}

// The kinds whose third word is a name; for the others key=value words begin right after the frame
// id.
bool named(Kind k) { return k == Kind::Particle || k == Kind::Picture || k == Kind::Group || k == Kind::Emitter; }

}  // namespace

bool isWeatherWord(std::string_view word) {
    for (const auto& k : kKinds)
        if (word == k.word) return true;
    return false;
}

// The match is exact, and a type not listed, an unknown one included, gets the short run.
engine::Ms defaultRun(std::string_view type) {
    for (const char* longRun : {"Clouds", "ScreenDrops", "Flame", "Smoke"})
        if (type == longRun) return kLongRun;
    return kShortRun;
}

std::optional<engine::ParticleType> applyOverrides(const engine::ParticleType& base, const Line& line,
                                                   std::vector<std::string>& problems) {
    // The base goes out as a record, the line's fields replace their entries, and the record
    // reader builds the new type. Fields the line does not mention keep the base's values, and
    // overridden ones pass through the same reader as the rest.
    nlohmann::json record = engine::writeParticleRecord(base);
    for (const auto& [key, value] : line.overrides.items()) record[key] = value;
    std::vector<engine::ParticleRecordProblem> found;
    auto type = engine::readParticleRecord(record, found);
    for (const auto& p : found) problems.push_back((p.key.empty() ? "" : p.key + ": ") + p.message);
    // Taken straight from the base, whatever the record reader left there.
    if (type) type->drawParent = base.drawParent;
    return type;
}

std::optional<Line> parseLine(std::string_view text, std::vector<std::string>& problems) {
    const auto w = words(text);
    // The caller's list may already hold entries, so success is judged by growth: two problems
    // before and two after mean a good line.
    const size_t before = problems.size();
    if (w.empty() || !isWeatherWord(w[0])) {
        problems.push_back("not a weather line");
        return std::nullopt;
    }
    Line l;
    for (const auto& k : kKinds)
        if (w[0] == k.word) l.kind = k.kind;
    size_t i = 1;
    if (w.size() < 2 || !whole(w[1], l.frame) || l.frame <= 0) {
        problems.push_back(w[0] + " needs a frame id");
        return std::nullopt;
    }
    ++i;
    if (named(l.kind)) {
        // A forgotten name is caught here, as "x=5" in its place holds a character that names may
        // not have.
        if (w.size() < 3 || w[2].find('=') != std::string::npos || !validName(w[2])) {
            problems.push_back(w[0] + " needs a name (letters, digits, _) after the frame id");
            return std::nullopt;
        }
        l.name = w[2];
        ++i;
    }
    const auto& keys = keysOf(l.kind);
    std::set<std::string> seen;
    for (; i < w.size(); ++i) {
        const auto eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            problems.push_back("expected key=value, found '" + w[i] + "'");
            continue;
        }
        // Cut at the first equals sign, so the value may contain more of them: "when=12=1" gives
        // the key "when" and the value "12=1".
        const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        // The key is noted before its value is read. One with a bad value thus still counts as
        // given in the tests after the loop and is not reported as missing too.
        if (!seen.insert(key).second) {
            problems.push_back("'" + key + "' written twice");
            continue;
        }
        // Handled ahead of the table, since it applies to every kind but script. "12=1" becomes
        // object 12 in state 1; the object must be above 0, while the state may be 0 or negative.
        if (key == "when") {
            const auto q = value.find('=');
            int64_t object = 0, state = 0;
            if (l.kind == Kind::Script || q == std::string::npos || !whole(value.substr(0, q), object) ||
                object <= 0 || !whole(value.substr(q + 1), state))
                problems.push_back(l.kind == Kind::Script ? std::string("a script line always runs: no when=")
                                                          : "bad value for 'when': '" + value + "', expected OBJECT=STATE");
            else
                l.when = std::make_pair(object, state);
            continue;
        }
        // The kind's own keys go first, so on a particle line "preset" and "record" would win over
        // a particle field of the same name.
        if (auto it = keys.find(key); it != keys.end()) {
            if (!it->second(l, value)) problems.push_back("bad value for '" + key + "': '" + value + "'");
            continue;
        }
        if (l.kind == Kind::Particle) {
            if (const auto* f = engine::particleField(key)) {
                auto v = fieldValue(f->kind, value);
                if (!v) problems.push_back("bad value for '" + key + "': '" + value + "', expected " + describe(f->kind));
                else l.overrides[key] = *v;
                continue;
            }
        }
        problems.push_back("unknown key '" + key + "' for " + w[0]);
    }
    // What each kind cannot do without.
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) problems.push_back(w[0] + " needs " + what);
    };
    switch (l.kind) {
        case Kind::Particle:
            // Comparing the two empty tests asks for exactly one: neither given fails, and so do
            // both.
            need(l.preset.empty() != l.record.empty(), "one of preset= or record=");
            // Left out once the line has a problem, so that a bad field is not reported a second
            // time.
            if (problems.size() == before) {
                // The fields must make a record whatever the base.
                std::vector<std::string> found;
                // The type built is dropped; only the problems found on the way matter.
                applyOverrides(engine::ParticleType{}, l, found);
                for (auto& p : found) problems.push_back(p);
            }
            break;
        case Kind::Emitter:
            // Asked of the set of keys seen, because a coordinate's value cannot show whether it
            // was written.
            need(seen.count("x") && seen.count("y") && seen.count("direction"), "x=, y= and direction=");
            need(!l.types.empty(), "types=TYPE:RATE,...");
            // Giving both is refused, giving neither is accepted; a ghost line needs exactly one.
            need(l.inGroup.empty() || l.layer == Layer::None, "either layer= or group=");
            break;
        case Kind::Group: need(l.layer != Layer::None, "layer="); break;
        case Kind::Picture:
            need(l.layer != Layer::None, "layer=");
            // Without a position of its own the picture goes to 640, 400, the canvas centre.
            if (!seen.count("x")) l.x = 640;
            if (!seen.count("y")) l.y = 400;
            break;
        case Kind::Thunder: need(l.layer != Layer::None, "layer="); break;
        case Kind::Ghost: need((l.layer != Layer::None) != !l.inGroup.empty(), "one of layer= or group="); break;
        case Kind::Stack: need(!l.order.empty(), "order="); break;
        case Kind::Rain:
            // doorShut alone does not pass: "doorShut=0.2" still needs doorOpen, while doorOpen
            // may stand alone.
            need(l.viewLevel || l.level || l.doorOpen, "level= or doorOpen=");
            need(!((l.viewLevel || l.level) && (l.doorOpen || l.doorShut)), "either level= or the door's levels");
            break;
        case Kind::Darkness:
            // Compared only when both are given; the two tests after it let an absent bound pass.
            if (l.alphaMin && l.alphaMax) need(*l.alphaMin <= *l.alphaMax, "alphaMin no more than alphaMax");
            need(!l.alphaMin || (*l.alphaMin >= 0 && *l.alphaMin <= 1), "alphaMin from 0 to 1");
            need(!l.alphaMax || (*l.alphaMax >= 0 && *l.alphaMax <= 1), "alphaMax from 0 to 1");
            break;
        default: break;
    }
    if (problems.size() != before) return std::nullopt;
    return l;
}

std::map<int64_t, std::vector<Line>> parseText(std::string_view text, std::vector<std::string>& problems) {
    std::map<int64_t, std::vector<Line>> out;
    int n = 0;
    for (const auto& raw : split(text, '\n')) {
        // Blank and comment lines count too, so the number matches the line's place in the file,
        // starting from 1.
        ++n;
        const auto w = words(raw);
        // Tested on the words, so an indented # also makes a comment. The empty test must come
        // first, as w[0] needs a word. A # further along is no comment: the line is parsed and
        // refused there for lacking key=value.
        if (w.empty() || w[0][0] == '#') continue;
        std::vector<std::string> found;
        auto line = parseLine(raw, found);
        // WeatherTable::load() puts the file name in front, giving "weather.txt:3: " and the
        // message for the third line.
        for (const auto& p : found) problems.push_back(std::to_string(n) + ": " + p);
        if (!line) continue;
        line->lineNo = n;
        // Lines keep their order within a frame. The entry is made only for an accepted line, so a
        // frame whose lines were all refused is absent from the map and from the count that load()
        // returns.
        out[line->frame].push_back(std::move(*line));
    }
    return out;
}

}  // namespace vh::weather
