// The frames' weather lines on the shipped content as the game reads them:
// every line decodes with its values in range and names what exists, and
// every frame of the house (each frame with lines among them), visited in
// every state its lines name, makes what its holding lines say and nothing
// else: the emitters in their layers with their rates, the types as their
// records and overrides make them, the thunder with its sounds, range and
// flash, the rain level, the sky and its moon, the darkness, the dust, the
// stacking. A frame without lines and without a room scene of its own adds
// nothing to the base. New lines and new frames are covered as they come.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/files/Files.h"
#include "engine/particles/ParticleRecord.h"
#include "engine/particles/Particles.h"
#include "rooms/RoomList.h"
#include "runtime/core/Sheets.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/effects/Tuono.h"
#include "runtime/effects/Weather.h"
#include "support/ShippedFrames.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using vh::weather::Kind;
using vh::weather::Layer;

// The frames with a room scene of their own (rooms/RoomList.h).
const std::set<int64_t>& ownRooms() {
#define VH_TEST_FRAME(id) int64_t{id},
    static const std::set<int64_t> s = {VH_OWN_ROOMS(VH_TEST_FRAME)};
#undef VH_TEST_FRAME
    return s;
}

// The lines of the resource folder's weather file, read as the game reads
// them (without a game).
const std::map<int64_t, std::vector<vh::weather::Line>>& shippedLines() {
    static const auto lines = [] {
        std::ifstream in(std::string(VH_BUILD_DIR) + "/resources/" + vh::kWeatherFile);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> problems;
        return vh::weather::parseText(text.str(), problems);
    }();
    return lines;
}

// Every frame a player walks through, and every other frame with lines.
std::vector<int64_t> framesToVisit() {
    auto out = vhtest::explorationFrames();
    for (const auto& [f, l] : shippedLines())
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    std::sort(out.begin(), out.end());
    return out;
}

constexpr double kSentinel = 0.33;   // a rain level no line sets
constexpr int64_t kFrontDoor = 120013;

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
    static int indexIn(const engine::Group* layer, const engine::DisplayObject* o) {
        const auto& kids = layer->children();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == o) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(WeatherContent, EveryLineDecodesWithItsValuesInRangeAndNamesWhatExists) {
    const size_t frames = vh::weatherTable().load();
    EXPECT_GT(frames, 40u);
    EXPECT_FALSE(console(std::string(vh::kWeatherFile) + ":"));
    EXPECT_EQ(vh::weatherTable().frames().size(), shippedLines().size());
    for (int64_t f : vh::weatherTable().frames()) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(vh::vhdb().getFrame(f)) << "no frame row";
        for (const auto& l : vh::weatherTable().linesOf(f)) {
            SCOPED_TRACE(l.lineNo);
            if (l.when) { EXPECT_TRUE(vh::vhdb().getOggettoStato(l.when->first)) << "no object " << l.when->first; }
            switch (l.kind) {
                case Kind::Particle: {
                    const engine::ParticleType* base =
                        l.preset.empty() ? vh::particleTypes().find(l.record) : vh::findPreset(l.preset);
                    EXPECT_TRUE(base) << l.preset << l.record;
                    std::vector<std::string> problems;
                    if (base) { EXPECT_TRUE(vh::weather::applyOverrides(*base, l, problems)) << l.name; }
                    break;
                }
                case Kind::Emitter:
                    EXPECT_FALSE(l.types.empty()) << l.name;
                    for (const auto& a : l.types) { EXPECT_GT(a.rate, 0) << a.type; }
                    if (l.scale) { EXPECT_GT(*l.scale, 0) << l.name; }
                    break;
                case Kind::Thunder:
                    EXPECT_LE(0, l.minAudio);
                    EXPECT_LE(l.minAudio, l.maxAudio);
                    EXPECT_LE(l.maxAudio, 100);
                    if (l.maxDelay) { EXPECT_GT(*l.maxDelay, 0); }
                    if (l.picture) {
                        EXPECT_TRUE(engine::files().path(engine::Folder::Resource, *l.picture)) << *l.picture;
                    }
                    break;
                case Kind::Darkness:
                    for (auto a : {l.alphaMin, l.alphaMax})
                        if (a) {
                            EXPECT_GE(*a, 0);
                            EXPECT_LE(*a, 1);
                        }
                    if (l.alphaMin && l.alphaMax) { EXPECT_LE(*l.alphaMin, *l.alphaMax); }
                    if (l.pulse) { EXPECT_GT(*l.pulse, 0); }
                    break;
                case Kind::Rain:
                    for (auto v : {l.level, l.doorShut, l.doorOpen})
                        if (v) {
                            EXPECT_GE(*v, 0);
                            EXPECT_LE(*v, 1);
                        }
                    break;
                case Kind::Stack:
                    for (const auto& name : l.order) {
                        const auto& lines = vh::weatherTable().linesOf(f);
                        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const vh::weather::Line& e) {
                            return e.kind == Kind::Emitter && e.name == name;
                        })) << "no emitter " << name;
                    }
                    break;
                default: break;
            }
        }
    }
    // A frame without lines gets none, never another frame's.
    EXPECT_TRUE(vh::weatherTable().linesOf(30200).empty());
    EXPECT_TRUE(vh::weatherTable().linesOf(999999).empty());
}

class FrameChecks : public WeatherContent {
protected:
    // The visits a frame is checked in: as a new game finds it, and with
    // each object its lines name at each state they name and at one they
    // do not.
    std::vector<States> settings(const std::vector<vh::weather::Line>& lines) {
        std::map<int64_t, std::set<int>> named;
        for (const auto& l : lines) {
            if (l.when) named[l.when->first].insert(static_cast<int>(l.when->second));
            if (l.kind == Kind::Rain && (l.doorShut || l.doorOpen)) named[kFrontDoor].insert({0, 1});
        }
        std::vector<States> out = {{}};
        for (const auto& [id, values] : named) {
            int other = 0;
            while (values.count(other)) ++other;
            for (int v : values) out.push_back({{id, v}});
            out.push_back({{id, other}});
        }
        return out;
    }

    // Checks what the frame shown makes of its lines (the rain level too
    // when the visit began at the sentinel level); whether it strikes.
    bool check(int64_t f, const std::vector<vh::weather::Line>& lines, bool fromSentinel = true) {
        auto& p = engine::particles();
        bool thunder = false, sky = false, rain = false, blend = false;
        double level = kSentinel;
        for (const auto& l : lines) {
            SCOPED_TRACE("line " + std::to_string(l.lineNo));
            if (!holds(l)) continue;
            switch (l.kind) {
                case Kind::Particle: {
                    auto* live = p.type(l.name);
                    EXPECT_TRUE(live) << l.name;
                    const engine::ParticleType* base =
                        l.preset.empty() ? vh::particleTypes().find(l.record) : vh::findPreset(l.preset);
                    std::vector<std::string> problems;
                    auto made = base ? vh::weather::applyOverrides(*base, l, problems) : std::nullopt;
                    if (live && made) {
                        EXPECT_EQ(engine::writeParticleRecord(*live), engine::writeParticleRecord(*made)) << l.name;
                    }
                    break;
                }
                case Kind::Emitter: {
                    EXPECT_TRUE(p.hasEmitter(l.name)) << l.name;
                    auto g = p.emitterGroup(l.name);
                    if (!g) break;
                    EXPECT_DOUBLE_EQ(g->x, l.x);
                    EXPECT_DOUBLE_EQ(g->y, l.y);
                    EXPECT_DOUBLE_EQ(g->rotation, l.direction);
                    if (l.layer != Layer::None) { EXPECT_EQ(g->parent(), layer(l.layer)) << l.name; }
                    EXPECT_TRUE(p.isRunning(l.name));
                    for (const auto& a : l.types) { EXPECT_EQ(p.rate(l.name, a.type), a.rate) << a.type; }
                    if (l.scale) { EXPECT_EQ(p.emitterScale(l.name), *l.scale); }
                    break;
                }
                case Kind::Dust: checkDust(l); break;
                case Kind::Thunder: {
                    thunder = true;
                    blend = blend || l.blend;
                    auto& t = vh::tuono();
                    EXPECT_TRUE(t.running());
                    EXPECT_EQ(t.audioArr, l.sounds.empty() ? vh::Tuono::defaultSounds() : l.sounds);
                    EXPECT_EQ(t.minAudio, l.minAudio);
                    EXPECT_EQ(t.maxAudio, l.maxAudio);
                    EXPECT_EQ(t.maxDelay, l.maxDelay.value_or(30000));
                    if (l.blend) { EXPECT_EQ(t.blendMode, l.blend); }
                    // The flash picture: the sheet's lit picture, else the
                    // line's own picture.
                    const auto* sheet = vh::requireFrameSheet(std::to_string(f));
                    const bool lit = (sheet && sheet->getFrameIndex("lampo")) ||
                                     (l.picture && engine::files().path(engine::Folder::Resource, *l.picture));
                    EXPECT_EQ(static_cast<bool>(t.lampo), lit);
                    if (t.lampo && t.lampo->parent()) { EXPECT_EQ(t.lampo->parent()->parent(), layer(l.layer)); }
                    break;
                }
                case Kind::Sky:
                    sky = true;
                    if (!vh::cielo().cieloGrp) {
                        ADD_FAILURE() << "no sky";
                        break;
                    }
                    EXPECT_EQ(vh::cielo().cieloGrp->parent(), room()->backGroup.get());
                    if (vh::cielo().luna) {
                        if (l.moonX) { EXPECT_DOUBLE_EQ(vh::cielo().luna->x, *l.moonX); }
                        if (l.moonY) { EXPECT_DOUBLE_EQ(vh::cielo().luna->y, *l.moonY); }
                    } else {
                        EXPECT_FALSE(l.moonX || l.moonY) << "no moon";
                    }
                    break;
                case Kind::Darkness:
                    if (l.group != Layer::None) {
                        EXPECT_TRUE(room()->customDarknessLevel);
                        if (room()->customDarknessLevel) {
                            EXPECT_EQ(room()->customDarknessLevel->parent(), layer(l.group));
                        }
                    }
                    if (!vh::VHScene::darkness) {
                        ADD_FAILURE() << "no darkness";
                        break;
                    }
                    if (l.alphaMin) { EXPECT_EQ(vh::VHScene::darkness->alphaMin, *l.alphaMin); }
                    if (l.alphaMax) { EXPECT_EQ(vh::VHScene::darkness->alphaMax, *l.alphaMax); }
                    if (l.pulse) {
                        EXPECT_EQ(vh::VHScene::darkness->pulseInTime, *l.pulse);
                        EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, *l.pulse);
                    }
                    break;
                case Kind::Rain:
                    if (l.viewLevel) break;
                    rain = true;
                    if (l.level) level = *l.level;
                    else level = vh::vhdb().getOggettoStato(kFrontDoor) == 1 ? l.doorOpen.value_or(0)
                                                                            : l.doorShut.value_or(0);
                    break;
                default: break;
            }
        }
        if (!thunder) { EXPECT_FALSE(vh::tuono().running()) << "a strike no line asks for"; }
        if (!blend) { EXPECT_FALSE(vh::tuono().blendMode) << "another frame's flash blend"; }
        if (!sky) { EXPECT_FALSE(vh::cielo().stelle) << "a sky no line asks for"; }
        const bool viewRain = std::any_of(lines.begin(), lines.end(), [](const vh::weather::Line& l) {
            return l.kind == Kind::Rain && l.viewLevel && holds(l);
        });
        if (fromSentinel && !viewRain && (rain || !ownRooms().count(f))) {
            EXPECT_NEAR(rainLevel(), level, 1e-6) << (rain ? "the level of its line" : "the level the frame before left");
        }
        checkStacking(lines);
        // A weather-only frame shows the emitters of its lines and no other.
        const bool fire = std::any_of(lines.begin(), lines.end(), [](const vh::weather::Line& l) {
            return l.kind == Kind::Fireplace && holds(l);
        });
        if (!ownRooms().count(f) && !fire) {
            size_t emitters = 0;
            for (const auto& l : lines)
                if (holds(l)) emitters += l.kind == Kind::Emitter ? 1 : l.kind == Kind::Dust ? (l.far2 ? 3 : 2) : 0;
            EXPECT_EQ(p.emitterCount(), emitters);
        }
        if (lines.empty() && !ownRooms().count(f)) checkPlain();
        return thunder;
    }

    // The dust motes float from their places at their rates in front, the
    // near ones turning 3 degrees a frame and the far ones 3 degrees ahead.
    void checkDust(const vh::weather::Line& l) {
        auto& p = engine::particles();
        struct E {
            const char* name;
            const char* type;
            std::pair<double, double> at;
            double rate;
        };
        std::vector<E> emitters = {{"close", "dust_close", l.close, l.closeRate}, {"far", "dust_far", l.far, l.farRate}};
        if (l.far2) emitters.push_back({"far2", "dust_far", *l.far2, l.far2Rate});
        EXPECT_EQ(p.hasEmitter("far2"), l.far2.has_value());
        for (const auto& e : emitters) {
            SCOPED_TRACE(e.name);
            auto g = p.emitterGroup(e.name);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->parent(), room()->layer3.get());
            EXPECT_DOUBLE_EQ(g->x, e.at.first);
            EXPECT_DOUBLE_EQ(g->y, e.at.second);
            EXPECT_EQ(p.rate(e.name, e.type), e.rate);
            EXPECT_GT(p.count(e.name), 0u);
        }
        auto close = p.emitterGroup("close");
        EXPECT_LT(room()->layer3->indexOf(close.get()), room()->layer3->indexOf(p.emitterGroup("far").get()));
        for (int i = 0; i < 10; ++i) {
            const double before = close->rotation;
            step(1000.0 / 60.0);
            EXPECT_DOUBLE_EQ(close->rotation, before + 3);
            for (const auto& e : emitters)
                if (std::string(e.name) != "close") { EXPECT_DOUBLE_EQ(p.emitterGroup(e.name)->rotation, close->rotation + 3); }
        }
    }

    // A stack line's emitters lie in its order; the darkness group lies
    // under the thunder's flash, and both under the weather in front, so
    // that the rain stays bright while the darkness pulses.
    void checkStacking(const std::vector<vh::weather::Line>& lines) {
        auto& p = engine::particles();
        for (const auto& l : lines) {
            if (l.kind != Kind::Stack || !holds(l)) continue;
            std::map<const engine::Group*, int> last;
            for (const auto& name : l.order) {
                auto g = p.emitterGroup(name);
                if (!g || !g->parent()) {
                    ADD_FAILURE() << "stacked emitter " << name << " not shown";
                    continue;
                }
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
            if (l.kind == Kind::Emitter && l.layer == Layer::Layer3 && holds(l) && p.emitterGroup(l.name)) {
                const int at = indexIn(layer3, p.emitterGroup(l.name).get());
                EXPECT_GT(at, std::max(darkness, flashAt)) << l.name;
            }
    }

    // A frame without lines and without a room scene of its own adds
    // nothing to the base.
    void checkPlain() {
        SCOPED_TRACE("a frame without weather of its own");
        auto& p = engine::particles();
        EXPECT_EQ(p.emitterCount(), 0u);
        EXPECT_EQ(p.typeCount(), 0u);
        EXPECT_EQ(room()->customDarknessLevel, nullptr);
        EXPECT_EQ(room()->layer3->numChildren(), 0);
        EXPECT_EQ(room()->backGroup->numChildren(), 0);
        ASSERT_TRUE(vh::VHScene::darkness);
        EXPECT_EQ(vh::VHScene::darkness->pulseInTime, 3000);
        EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, 2000);
    }

    // A strike with no flash picture sounds one thunder and lifts the
    // darkness for the strike's time.
    void checkFlashlessStrike() {
        auto& t = vh::tuono();
        auto dark = vh::VHScene::darkness ? vh::VHScene::darkness->gruppo() : nullptr;
        if (!t.running() || t.lampo || !dark) return;
        SCOPED_TRACE("a strike without a flash picture");
        const double rest = vh::VHScene::darkness->alphaMax;
        sounds.clear();
        t.accendiLampo();
        step(1000.0 / 60.0);
        EXPECT_NEAR(dark->alpha, 0.1, 0.05);
        int thunders = 0;
        for (const auto& s : sounds) thunders += std::find(t.audioArr.begin(), t.audioArr.end(), s) != t.audioArr.end();
        EXPECT_EQ(thunders, 1);
        step(t.lampoSpeed + 100);
        EXPECT_NEAR(dark->alpha, rest, 0.25);
    }
};

class FrameWeather : public FrameChecks, public ::testing::WithParamInterface<int64_t> {};

TEST_P(FrameWeather, MakesWhatItsLinesSayInEveryStateTheyName) {
    const int64_t f = GetParam();
    const std::string frame = std::to_string(f);
    const auto& lines = vh::weatherTable().linesOf(f);
    bool struck = false;
    for (const auto& states : settings(lines)) {
        std::string what = "as a new game finds it";
        for (const auto& [id, st] : states) {
            setState(id, st);
            what = std::to_string(id) + " at " + std::to_string(st);
        }
        SCOPED_TRACE(what);
        // The rain at a level of its own, from a scene that sets none.
        leave();
        vh::sr().checkPioggia(kSentinel);
        step(1100);
        ASSERT_TRUE(go(frame));
        step(1100);   // the rain's fade to its level
        struck = check(f, lines) || struck;
        checkFlashlessStrike();
    }
    // A lit picture is drawn by a frame that strikes.
    if (const auto* sheet = vh::requireFrameSheet(frame); sheet && sheet->getFrameIndex("lampo") && !ownRooms().count(f)) {
        EXPECT_TRUE(struck) << "a lit picture no strike shows";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, FrameWeather, ::testing::ValuesIn(framesToVisit()),
                         [](const ::testing::TestParamInfo<int64_t>& i) { return std::to_string(i.param); });

// Walked from frame to frame through the whole house, no frame keeps what
// the one before set: the thunder's range, pause and flash blend, the sky,
// the darkness, the emitters.
class HouseWalk : public FrameChecks {};

TEST_F(HouseWalk, NoFrameKeepsTheWeatherOfTheOneBefore) {
    for (int64_t f : framesToVisit()) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(go(std::to_string(f)));
        check(f, vh::weatherTable().linesOf(f), false);
    }
}

}  // namespace
}  // namespace roomstest
