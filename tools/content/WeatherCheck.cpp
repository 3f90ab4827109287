/*
 * Checks the parsed weather lines against the rest of the content, and joins their texts into the
 * game's file. checkWeather goes through the lines once, in order, and remembers per frame which
 * names have been defined so far, so a name counts only for lines after the one that makes it.
 * Problems are collected rather than stopping the pass, so one run reports them all. weatherFile
 * does no checking and writes whatever lines it is given.
 */
#include "WeatherCheck.h"

#include <map>
#include <set>

#include "ParticleRecords.h"

namespace content {

using vh::weather::Kind;

std::vector<Problem> checkWeather(const Content& c) {
    std::vector<Problem> out;
    std::set<std::string> records;
    // Presets share this set with the other records and are told apart by the "presets/" prefix of
    // their names.
    for (const auto& s : readParticleSources(c.root)) records.insert(s.name);
    // What the lines read so far have defined in one frame. Lines of different frames may be
    // interleaved, because each frame keeps its own state; the same emitter name in two frames is
    // no clash.
    struct FrameState {
        std::set<std::string> types, emitters, groups;
        bool script = false;
        bool darknessGroup = false;
    };
    std::map<int64_t, FrameState> frames;
    for (const auto& w : c.weather) {
        const auto& l = w.line;
        auto add = [&](const std::string& m) { out.push_back({w.pos, m}); };
        auto& f = frames[l.frame];
        // A sheet belongs to a frame when its id is the frame number as text. A frame without such
        // a sheet has no pictures, so any picture named there is reported.
        auto inSheet = [&](const std::string& picture) {
            if (const auto* sheet = c.sheet(std::to_string(l.frame)))
                for (const auto& fr : sheet->frames)
                    if (fr.name == picture) return true;
            return false;
        };
        if (!c.frame(static_cast<int>(l.frame))) add("frame " + std::to_string(l.frame) + " has no frame row");
        if (l.when && !c.object(static_cast<int>(l.when->first)))
            add("when= names object " + std::to_string(l.when->first) + ", which no frame has");
        switch (l.kind) {
            case Kind::Particle:
                if (!l.preset.empty() && !records.count("presets/" + l.preset))
                    add("unknown preset '" + l.preset + "' (no content/particles/presets/" + l.preset + ".json)");
                if (!l.record.empty() && !records.count(l.record)) add("unknown particle record '" + l.record + "'");
                // The insert does both jobs: it records the name for later emitter lines and fails
                // if the name is already there.
                if (!f.types.insert(l.name).second) add("particle type " + l.name + " defined twice in this frame");
                break;
            case Kind::Picture:
                if (!inSheet(l.name)) add("picture " + l.name + " is not in frame " + std::to_string(l.frame) + "'s sheet");
                break;
            case Kind::Group:
                if (!f.groups.insert(l.name).second) add("group " + l.name + " made twice in this frame");
                if (l.picture && !inSheet(*l.picture))
                    add("group " + l.name + ": picture " + *l.picture + " is not in frame " + std::to_string(l.frame) +
                        "'s sheet");
                break;
            case Kind::Ghost:
                if (!l.inGroup.empty() && !f.groups.count(l.inGroup))
                    add("ghost: group " + l.inGroup + " is made by no group line of frame " + std::to_string(l.frame) +
                        " before it");
                break;
            case Kind::Emitter:
                if (!l.inGroup.empty() && !f.groups.count(l.inGroup))
                    add("emitter " + l.name + ": group " + l.inGroup + " is made by no group line of frame " +
                        std::to_string(l.frame) + " before it");
                // An emitter may use several types, and each missing one gets its own message. A
                // particle line further down does not help, as it has not been recorded yet.
                for (const auto& a : l.types)
                    if (!f.types.count(a.type))
                        add("emitter " + l.name + ": type " + a.type + " is defined by no particle line of frame " +
                            std::to_string(l.frame) + " before it");
                if (!f.emitters.insert(l.name).second) add("emitter " + l.name + " made twice in this frame");
                break;
            case Kind::Stack:
                for (const auto& e : l.order)
                    if (!f.emitters.count(e)) add("stack names " + e + ", no emitter of this frame before it");
                break;
            // A dust line defines these two types itself, so later emitters may name them without
            // a particle line. A particle line that reuses either name after it is reported as a
            // second definition.
            case Kind::Dust: f.types.insert({"dust_close", "dust_far"}); break;
            case Kind::Thunder:
                for (const auto& s : l.sounds)
                    if (!c.sound(s)) add("thunder sound " + s + " is not in the asset list");
                break;
            case Kind::Darkness:
                // Only darkness lines with a layer count towards the limit of one per frame; lines
                // with Layer::None may repeat.
                if (l.group != vh::weather::Layer::None) {
                    if (f.darknessGroup) add("a second darkness group for this frame");
                    f.darknessGroup = true;
                }
                break;
            case Kind::Script:
                if (f.script) add("a second script line for this frame");
                f.script = true;
                break;
            // Other kinds name nothing that needs looking up beyond the frame and when= checks
            // above.
            default: break;
        }
    }
    return out;
}

std::string weatherFile(const Content& c) {
    std::string out = "# The frames' weather, from content/rooms/ (made by the content build).\n";
    std::string file;
    for (const auto& w : c.weather) {
        // Starts a new heading whenever the source file changes from one line to the next, and
        // remembers it in the same expression. Lines are not regrouped, so a file whose lines were
        // split by another's would be headed twice.
        if (w.pos.file != file) out += "# " + (file = w.pos.file) + "\n";
        out += w.text + "\n";
    }
    return out;
}

}  // namespace content
