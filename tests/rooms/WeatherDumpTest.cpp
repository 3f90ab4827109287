// The atmosphere a visit of each frame makes, dumped in one canonical form:
// the particle types (every field), the emitters (layer, place among the
// layer's children, position, scale, rates), the thunder's settings and its
// flash group's place, the sky, the darkness group and range, the busy sound
// channels and what the visit's lifetime holds. With VH_WEATHER_DUMP set to
// a folder, each frame's dump is written there as FRAME.txt, so that two
// versions of the rooms can be compared frame by frame.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/particles/ParticleRecord.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/Tuono.h"
#include "ShippedRooms.h"

namespace roomstest {
namespace {

const std::vector<std::string> kTypes = {"Rain",  "RainDistance", "Clouds",   "Clouds2",  "Clouds3",
                                         "Splats", "ScreenDrops", "dust_close", "dust_far", "Flame",
                                         "Smoke", "Fountain",     "nebbiaPrato"};

std::vector<std::string> emitterNames() {
    std::vector<std::string> n = {"E4_b", "splats", "splats2", "close", "far", "far2"};
    for (int i = 1; i <= 60; ++i) n.push_back("E" + std::to_string(i));
    return n;
}

std::string layerName(vh::RoomScene& r, const engine::Group* g) {
    if (!g) return "none";
    if (g == r.backGroup.get()) return "back";
    if (g == r.backgroundGroup.get()) return "background";
    if (g == r.layer0.get()) return "layer0";
    if (g == r.layer3.get()) return "layer3";
    if (g == r.group.get()) return "group";
    return "group:" + g->name;
}

std::string childName(vh::RoomScene& r, const engine::ObjectPtr& child) {
    if (child == r.customDarknessLevel) return "darkness";
    if (vh::tuono().lampo && child.get() == vh::tuono().lampo->parent()) return "flash";
    if (child == vh::cielo().cieloGrp) return "sky";
    return child->name.empty() ? "?" : child->name;
}

std::string dump(vh::RoomScene& r) {
    std::ostringstream o;
    o.precision(10);
    auto& p = engine::particles();
    o << "types " << p.typeCount() << "\n";
    for (const auto& t : kTypes)
        if (auto* def = p.type(t)) o << " type " << t << " " << engine::writeParticleRecord(*def).dump() << "\n";
    o << "emitters " << p.emitterCount() << "\n";
    for (const auto& e : emitterNames()) {
        if (!p.hasEmitter(e)) continue;
        auto g = p.emitterGroup(e);
        o << " emitter " << e << " in " << layerName(r, g->parent()) << " at " << g->x << "," << g->y << " dir "
          << g->rotation << " scale " << p.emitterScale(e).value_or(-1) << " running " << p.isRunning(e);
        for (const auto& t : kTypes)
            if (auto rate = p.rate(e, t)) o << " " << t << "=" << *rate;
        o << "\n";
    }
    for (auto [label, layer] : {std::pair{"back", r.backGroup}, {"background", r.backgroundGroup},
                                {"layer0", r.layer0}, {"layer3", r.layer3}}) {
        o << "stack " << label << ":";
        for (const auto& c : layer->children()) o << " " << childName(r, c);
        o << "\n";
    }
    auto& t = vh::tuono();
    o << "thunder running " << t.running() << " sounds";
    for (const auto& s : t.audioArr) o << " " << s;
    o << " volume " << t.minAudio << "-" << t.maxAudio << " delay " << t.minDelay << "-" << t.maxDelay << " blend "
      << (t.blendMode ? engine::blendName(*t.blendMode) : "-") << " picture " << (t.lampo != nullptr);
    if (t.lampo && t.lampo->parent()) o << " in " << layerName(r, t.lampo->parent()->parent());
    o << "\n";
    auto& sky = vh::cielo();
    o << "sky " << (sky.cieloGrp && sky.cieloGrp->parent() ? layerName(r, sky.cieloGrp->parent()) : "none");
    if (sky.luna) o << " moon " << sky.luna->x << "," << sky.luna->y;
    o << "\n";
    if (r.customDarknessLevel) o << "darkness group in " << layerName(r, r.customDarknessLevel->parent()) << "\n";
    if (vh::VHScene::darkness) {
        auto& d = *vh::VHScene::darkness;
        o << "darkness " << d.alphaMin << "-" << d.alphaMax << " pulse " << d.pulseInTime << "/" << d.pulseOutTime << "\n";
    }
    auto& a = engine::audio();
    for (int ch = 1; ch <= 32; ++ch)
        if (auto s = a.soundOn(ch)) o << "channel " << ch << " " << s->path() << " " << a.getVolume(ch) << "\n";
    if (r.lifetime) {
        o << "lifetime";
        for (const auto& [kind, n] : r.lifetime->counts()) o << " " << kind << "=" << n;
        o << "\n";
    }
    return o.str();
}

class WeatherDump : public ShippedRooms {};

TEST_F(WeatherDump, EveryFrameOfTheListDumps) {
    const char* dir = std::getenv("VH_WEATHER_DUMP");
    if (!dir) GTEST_SKIP() << "VH_WEATHER_DUMP not set";
    const char* list = std::getenv("VH_WEATHER_FRAMES");
    ASSERT_NE(list, nullptr);
    std::istringstream frames(list);
    std::string f;
    while (frames >> f) {
        SCOPED_TRACE(f);
        go(f);
        std::string text = dump(*room());
        // A second and a half later: the particles each emitter gave birth
        // to, where they are (the runs, paths and draws of the weather).
        step(1500, 10);
        std::ostringstream later;
        later.precision(6);
        for (const auto& e : emitterNames()) {
            if (!engine::particles().hasEmitter(e)) continue;
            later << "later " << e << " " << engine::particles().count(e);
            double sx = 0, sy = 0;
            for (const auto& pi : engine::particles().particles(e)) sx += pi.x, sy += pi.y;
            later << " sum " << sx << "," << sy << "\n";
        }
        std::ofstream(std::string(dir) + "/" + f + ".txt") << text << later.str();
        go("10000");
    }
}

}  // namespace
}  // namespace roomstest
