// The frames' weather lines on the shipped content, frame by frame as the
// game reads them: every line decodes, every preset and record it names
// exists, and a visit of each frame makes what its lines say (the emitters
// in their layers with their rates, the types, the thunder, the sky, the
// darkness group, the dust). A frame without lines has no weather of its
// own. New lines are covered as they are written.
#include <algorithm>
#include <map>

#include "engine/particles/Particles.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/effects/Tuono.h"
#include "runtime/effects/Weather.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using vh::weather::Kind;
using vh::weather::Layer;

class WeatherContent : public ShippedRooms {
protected:
    const engine::Group* layer(Layer l) {
        auto* r = room();
        switch (l) {
            case Layer::Back: return r->backGroup.get();
            case Layer::Background: return r->backgroundGroup.get();
            case Layer::Layer0: return r->layer0.get();
            case Layer::Layer3: return r->layer3.get();
            case Layer::None: break;
        }
        return nullptr;
    }
    // Whether a line runs in a visit begun now (its when= condition holds).
    static bool holds(const vh::weather::Line& l) {
        return !l.when || vh::vhdb().getOggettoStato(l.when->first) == l.when->second;
    }
};

TEST_F(WeatherContent, EveryLineDecodesAndNamesWhatExists) {
    const size_t frames = vh::weatherTable().load();
    EXPECT_GT(frames, 40u);
    EXPECT_FALSE(console(std::string(vh::kWeatherFile) + ":"));
    for (int64_t f : vh::weatherTable().frames()) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(vh::vhdb().getFrame(f)) << "no frame row";
        for (const auto& l : vh::weatherTable().linesOf(f)) {
            if (l.kind != Kind::Particle) continue;
            if (!l.preset.empty()) { EXPECT_TRUE(vh::findPreset(l.preset)) << l.preset; }
            else { EXPECT_TRUE(vh::particleTypes().find(l.record)) << l.record; }
            std::vector<std::string> problems;
            const engine::ParticleType* base =
                l.preset.empty() ? vh::particleTypes().find(l.record) : vh::findPreset(l.preset);
            if (base) { EXPECT_TRUE(vh::weather::applyOverrides(*base, l, problems)) << l.name; }
        }
    }
    // A frame without lines gets none, never another frame's.
    EXPECT_TRUE(vh::weatherTable().linesOf(30200).empty());
    EXPECT_TRUE(vh::weatherTable().linesOf(999999).empty());
}

TEST_F(WeatherContent, EveryFrameMakesWhatItsLinesSay) {
    for (int64_t f : vh::weatherTable().frames()) {
        SCOPED_TRACE(f);
        go(std::to_string(f));
        auto& p = engine::particles();
        bool thunder = false;
        for (const auto& l : vh::weatherTable().linesOf(f)) {
            SCOPED_TRACE(l.lineNo);
            if (!holds(l)) continue;
            switch (l.kind) {
                case Kind::Particle: EXPECT_TRUE(p.hasType(l.name)) << l.name; break;
                case Kind::Emitter: {
                    ASSERT_TRUE(p.hasEmitter(l.name)) << l.name;
                    auto g = p.emitterGroup(l.name);
                    EXPECT_DOUBLE_EQ(g->x, l.x);
                    EXPECT_DOUBLE_EQ(g->y, l.y);
                    EXPECT_DOUBLE_EQ(g->rotation, l.direction);
                    if (l.layer != Layer::None) { EXPECT_EQ(g->parent(), layer(l.layer)) << l.name; }
                    EXPECT_TRUE(p.isRunning(l.name));
                    for (const auto& a : l.types) { EXPECT_EQ(p.rate(l.name, a.type), a.rate) << a.type; }
                    if (l.scale) { EXPECT_EQ(p.emitterScale(l.name), *l.scale); }
                    break;
                }
                case Kind::Dust:
                    for (const char* e : {"close", "far"}) { EXPECT_TRUE(p.hasEmitter(e)) << e; }
                    EXPECT_EQ(p.hasEmitter("far2"), l.far2.has_value());
                    break;
                case Kind::Thunder: {
                    thunder = true;
                    auto& t = vh::tuono();
                    EXPECT_TRUE(t.running());
                    EXPECT_EQ(t.audioArr, l.sounds.empty() ? vh::Tuono::defaultSounds() : l.sounds);
                    EXPECT_EQ(t.minAudio, l.minAudio);
                    EXPECT_EQ(t.maxAudio, l.maxAudio);
                    if (l.maxDelay) { EXPECT_EQ(t.maxDelay, *l.maxDelay); }
                    if (t.lampo && t.lampo->parent()) { EXPECT_EQ(t.lampo->parent()->parent(), layer(l.layer)); }
                    break;
                }
                case Kind::Sky:
                    ASSERT_TRUE(vh::cielo().cieloGrp);
                    EXPECT_EQ(vh::cielo().cieloGrp->parent(), room()->backGroup.get());
                    break;
                case Kind::Darkness:
                    if (l.group != Layer::None) {
                        ASSERT_TRUE(room()->customDarknessLevel);
                        EXPECT_EQ(room()->customDarknessLevel->parent(), layer(l.group));
                    }
                    if (l.alphaMin) { EXPECT_EQ(vh::VHScene::darkness->alphaMin, *l.alphaMin); }
                    if (l.pulse) { EXPECT_EQ(vh::VHScene::darkness->pulseInTime, *l.pulse); }
                    break;
                default: break;
            }
        }
        if (!thunder) { EXPECT_FALSE(vh::tuono().running()); }
    }
}

// The order things lie in their layers: a stack line's emitters in its
// order; the darkness group under the thunder's flash, and both under the
// weather in front, so that the rain stays bright while the darkness pulses.
TEST_F(WeatherContent, EveryFrameStacksItsWeatherAsItsLinesSay) {
    auto indexIn = [](const engine::Group* layer, const engine::DisplayObject* o) {
        const auto& kids = layer->children();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == o) return static_cast<int>(i);
        return -1;
    };
    for (int64_t f : vh::weatherTable().frames()) {
        SCOPED_TRACE(f);
        go(std::to_string(f));
        auto& p = engine::particles();
        const auto& lines = vh::weatherTable().linesOf(f);
        for (const auto& l : lines) {
            if (l.kind != Kind::Stack) continue;
            std::map<const engine::Group*, int> last;
            for (const auto& name : l.order) {
                auto g = p.emitterGroup(name);
                ASSERT_TRUE(g && g->parent()) << name;
                const int at = indexIn(g->parent(), g.get());
                auto it = last.find(g->parent());
                if (it != last.end()) { EXPECT_GT(at, it->second) << name; }
                last[g->parent()] = at;
            }
        }
        auto* layer3 = room()->layer3.get();
        const auto* flash = vh::tuono().lampo ? vh::tuono().lampo->parent() : nullptr;
        const int darkness = room()->customDarknessLevel ? indexIn(layer3, room()->customDarknessLevel.get()) : -1;
        const int flashAt = flash ? indexIn(layer3, flash) : -1;
        if (darkness >= 0 && flashAt >= 0) { EXPECT_LT(darkness, flashAt); }
        for (const auto& l : lines)
            if (l.kind == Kind::Emitter && l.layer == Layer::Layer3) {
                const int at = indexIn(layer3, p.emitterGroup(l.name).get());
                EXPECT_GT(at, std::max(darkness, flashAt)) << l.name;
            }
    }
}

TEST_F(WeatherContent, AFrameWithoutLinesHasNoWeatherOfItsOwn) {
    // The plain rooms of the cellar and the ground floor.
    for (const char* f : {"30200", "30300", "40100", "50200", "50300", "70400"}) {
        SCOPED_TRACE(f);
        go(f);
        EXPECT_EQ(engine::particles().emitterCount(), 0u);
        EXPECT_EQ(engine::particles().typeCount(), 0u);
        EXPECT_FALSE(vh::tuono().running());
        EXPECT_EQ(room()->customDarknessLevel, nullptr);
    }
}

// A line with a when= condition runs only in a visit begun with its object
// at its state: the front door's thunder and louder rain while it stands
// open, the children's room's thunder once the music box was wound.
TEST_F(WeatherContent, AConditionalLineRunsOnlyWhileItsStateHolds) {
    struct Case {
        const char* frame;
        int64_t object;
        int maxAudio;   // of the frame's thunder with the state held
    };
    for (const Case& c : {Case{"120000", 120013, 100}, Case{"200000", 200011, 90}}) {
        SCOPED_TRACE(c.frame);
        setState(c.object, 0);
        go(c.frame);
        EXPECT_FALSE(vh::tuono().running());
        go("30200");
        setState(c.object, 1);
        go(c.frame);
        EXPECT_TRUE(vh::tuono().running());
        EXPECT_EQ(vh::tuono().maxAudio, c.maxAudio);
        go("30200");
        setState(c.object, 0);
    }
}

}  // namespace
}  // namespace roomstest
