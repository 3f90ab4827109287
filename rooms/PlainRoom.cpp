/*
 * Builds a room's atmosphere from data: rows picked by the room's numeric name become particles,
 * pictures, groups, thunder, rain levels and other effects. configure() keeps the rows whose
 * condition holds, onCreate() carries them out in order through run(), and onEnter() starts what
 * waits for entry. Row order matters, since a group can only be found by rows that come after it.
 * Derived rooms add their own steps through ownConfigure(), ownCreate() and ownEnter().
 */
#include "rooms/PlainRoom.h"

#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/GestioneCaminetto.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/effects/Paura.h"
#include "runtime/effects/Tuono.h"
#include "runtime/effects/Weather.h"
#include "runtime/core/Globals.h"
#include "runtime/core/VHDB.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {

namespace {

using weather::Kind;
using weather::Line;

constexpr int64_t kFrontDoor = 120013;

// Only the base's steps and the frame's lines.
class PlainRoom final : public WeatherRoom {};

// A particle line's type: its base with the line's fields; the preset's own
// name keeps the preset's checks (a preset without a record is refused).
void defineParticle(const Line& l) {
    const engine::ParticleType* base = nullptr;
    if (!l.preset.empty()) {
        if (!findPreset(l.preset)) {
            engine::print("weather " + std::to_string(l.frame) + ": no particle preset " + l.preset);
            return;
        }
        base = findPreset(l.preset);
    } else {
        base = requireParticleType(l.record);
    }
    if (!base) return;
    // With the preset's own name and no changed fields, the preset is registered as it stands,
    // without going through applyOverrides().
    if (l.overrides.empty() && l.name == l.preset) {
        definePreset(l.name);
        return;
    }
    std::vector<std::string> problems;
    auto type = weather::applyOverrides(*base, l, problems);
    // Problems are printed even when a type still comes back; only a missing type stops the
    // definition.
    for (const auto& p : problems) engine::print("weather " + std::to_string(l.frame) + " " + l.name + ": " + p);
    if (!type) return;
    // The line's own name picks the route here, not its base: a line built from a record but named
    // like a preset still goes through definePreset().
    if (findPreset(l.name)) definePreset(l.name, *type);
    else engine::particles().defineType(l.name, *type);
}

}  // namespace

const std::vector<weather::Line>& WeatherRoom::weatherLines() const { return lines_; }

std::shared_ptr<engine::Group> WeatherRoom::layerOf(weather::Layer layer) {
    switch (layer) {
        case weather::Layer::None: return nullptr;
        case weather::Layer::Back: return backGroup;
        case weather::Layer::Background: return backgroundGroup;
        case weather::Layer::Layer0: return layer0;
        case weather::Layer::Layer3: return layer3;
    }
    return nullptr;
}

// A named group takes precedence over the layer. It is found only if its Group line has already
// run, because run() fills groups_ in line order; otherwise the result is null and the caller
// inserts nothing.
std::shared_ptr<engine::Group> WeatherRoom::placeOf(const Line& line) {
    if (line.inGroup.empty()) return layerOf(line.layer);
    auto it = groups_.find(line.inGroup);
    if (it != groups_.end()) return it->second;
    engine::print("weather " + std::to_string(line.frame) + ": no group " + line.inGroup + " before line " +
                  std::to_string(line.lineNo));
    return nullptr;
}

void WeatherRoom::configure() {
    // A name that is not a number yields no lines. Conditions are tested once, here, so a state
    // that changes later in the visit does not add or drop a line: one asking for state 1 of an
    // object is left out if that object is at 0 now.
    if (auto frameId = toInteger(name))
        for (const auto& l : weatherTable().linesOf(*frameId))
            if (!l.when || vhdb().getOggettoStato(l.when->first) == l.when->second) lines_.push_back(l);
    for (const auto& l : weatherLines()) {
        if (l.kind == Kind::Darkness && l.group != weather::Layer::None) {
            customDarknessLevel = engine::Group::create();
            customDarknessLevel->name = "darkness";
        }
        // Collected before any line runs, so an emitter that comes ahead of its Stack line already
        // knows to leave its placing to that line.
        if (l.kind == Kind::Stack) stacked_.insert(l.order.begin(), l.order.end());
    }
    ownConfigure();
}

// The room's own step runs once: at the first Script line, or after all lines if there is none.
// With Group, Script, Emitter, ownCreate() finds the group made but not yet the emitter.
void WeatherRoom::onCreate(const engine::SceneEvent& e) {
    bool ownRan = false;
    for (const auto& l : weatherLines()) {
        if (l.kind == Kind::Script) {
            if (!ownRan) ownCreate(e);
            ownRan = true;
            continue;
        }
        run(l);
    }
    if (!ownRan) ownCreate(e);
}

void WeatherRoom::onEnter(const engine::SceneEvent& e) {
    for (const auto& l : weatherLines())
        if (l.kind == Kind::Thunder && l.atEnter) startThunderOf(l);
    if (animals_) thunder::start(animals_);
    // The delay counts from entry, not from creation; the Ghost line itself has already prepared
    // the effect in run().
    for (const auto& l : weatherLines())
        if (l.kind == Kind::Ghost) engine::timers().performWithDelay(l.after, [] { paura().showGhost(); });
    ownEnter(e);
}

void WeatherRoom::startThunderOf(const Line& l) {
    if (l.blend) tuono().blendMode = l.blend;
    startThunder(*this, layerOf(l.layer), ThunderSettings{l.sounds, l.minAudio, l.maxAudio, l.maxDelay, l.picture},
                 thunderFlash());
}

void WeatherRoom::run(const Line& l) {
    auto& p = engine::particles();
    switch (l.kind) {
        case Kind::Darkness:
            if (customDarknessLevel && l.group != weather::Layer::None) layerOf(l.group)->insert(customDarknessLevel);
            // Fields the line leaves out keep their present values, and one pulse value sets both
            // directions.
            if (VHScene::darkness) {
                if (l.alphaMax) VHScene::darkness->alphaMax = *l.alphaMax;
                if (l.alphaMin) VHScene::darkness->alphaMin = *l.alphaMin;
                if (l.pulse) VHScene::darkness->pulseInTime = VHScene::darkness->pulseOutTime = *l.pulse;
            }
            break;
        case Kind::Sky: cielo().init(backGroup, std::nullopt, l.moonX, l.moonY); break;
        case Kind::Thunder:
            if (!l.atEnter) startThunderOf(l);
            break;
        // The first source present wins: the view's level, then a fixed level, then the state of
        // the front door.
        case Kind::Rain:
            if (l.viewLevel) sr().checkPioggia();
            else if (l.level) sr().checkPioggia(*l.level);
            else {
                // A shut-door level of its own is set first; the open door's
                // level replaces it.
                const bool open = vhdb().getOggettoStato(kFrontDoor) == 1;
                const double shut = l.doorShut.value_or(0);
                // With doorShut 0.3 and doorOpen 0.8, an open door gives 0.3 and then 0.8, a shut
                // door 0.3 alone. Without doorShut, an open door gives only 0.8 and a shut door a
                // single 0.
                if (shut > 0 || !open) sr().checkPioggia(shut);
                if (open) sr().checkPioggia(l.doorOpen.value_or(0));
            }
            break;
        case Kind::Gramophone: sr().checkGrammVolume(); break;
        case Kind::Particle: defineParticle(l); break;
        case Kind::Picture:
            if (auto picture = sheetPicture(*this, l.name)) {
                picture->name = l.name;
                picture->x = l.x;
                picture->y = l.y;
                if (auto layer = layerOf(l.layer)) layer->insert(picture);
            } else {
                engine::print("weather " + std::to_string(l.frame) + ": no picture " + l.name + " in the frame's sheet");
            }
            break;
        case Kind::Group: {
            auto group = engine::Group::create();
            group->name = l.name;
            group->x = l.x;
            group->y = l.y;
            if (l.picture) {
                if (auto picture = sheetPicture(*this, *l.picture)) {
                    // The group carries the position, so its picture sits at the group's origin.
                    picture->x = picture->y = 0;
                    group->insert(picture);
                } else {
                    engine::print("weather " + std::to_string(l.frame) + ": group " + l.name + " has no picture " +
                                  *l.picture + " in the frame's sheet");
                }
            }
            if (auto layer = layerOf(l.layer)) {
                if (l.atBottom) layer->insert(0, group);
                else layer->insert(group);
            }
            // Registered even when the picture or the layer is absent, so later lines can still
            // name it.
            groups_[l.name] = group;
            break;
        }
        case Kind::Emitter: {
            p.createEmitter(l.name, l.x, l.y, l.direction, true);
            // A type without a run of its own takes the default for that type.
            for (const auto& a : l.types) p.attach(l.name, a.type, a.rate, l.run.value_or(weather::defaultRun(a.type)));
            if (!l.path.empty()) p.setEmissionPath(l.name, l.path, l.pathTurns);
            p.start(l.name);
            if (l.scale) p.setEmitterScale(l.name, *l.scale);
            // Stacked emitters start here like the others but stay uninserted until the Stack
            // line.
            if (!stacked_.count(l.name))
                if (auto place = placeOf(l); place && p.emitterGroup(l.name)) place->insert(p.emitterGroup(l.name));
            p.startUpdates();
            break;
        }
        case Kind::Stack:
            // Insertion follows the listed order, with each place taken from the emitter's own
            // line. An emitter whose group does not exist yet is passed over, so the Stack line
            // belongs after its Emitter lines.
            for (const auto& name : l.order)
                for (const auto& e : weatherLines())
                    if (e.kind == Kind::Emitter && e.name == name)
                        if (auto place = placeOf(e); place && p.emitterGroup(name)) place->insert(p.emitterGroup(name));
            break;
        case Kind::Dust: {
            DustSpec dust;
            dust.closeX = l.close.first;
            dust.closeY = l.close.second;
            dust.farX = l.far.first;
            dust.farY = l.far.second;
            dust.closeRate = l.closeRate;
            dust.farRate = l.farRate;
            dust.far2 = l.far2;
            dust.far2Rate = l.far2Rate;
            addDustMotes(*this, dust);
            break;
        }
        // Only prepared here; onEnter() starts the cries.
        case Kind::Animals: animals_ = thunder::init(animalCries(l.delay)); break;
        case Kind::Fireplace: {
            auto& fire = gestioneCaminetto();
            fire.init(CaminettoOptions::forView(*this));
            fire.start();
            break;
        }
        case Kind::Ghost: paura().init(placeOf(l), darknessFlash()); break;
        // Nothing to do: onCreate() handles Script lines before reaching run().
        case Kind::Script: break;
    }
}

// One factory serves different frames, because the scene's name, read in configure(), selects the
// lines.
std::unique_ptr<engine::Scene> makePlainRoom() { return std::make_unique<PlainRoom>(); }

}  // namespace vh::rooms
