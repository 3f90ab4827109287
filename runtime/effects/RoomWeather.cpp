/*
 * Builds the particle emitters, thunder settings and lightning pictures that a room scene shows.
 * Emitters are created, given their types, started and then placed in a layer, with dust adding a
 * frame listener that turns them. Thunder and bolts share the darkness flash, which is looked up
 * when it is needed and may be empty.
 */
#include "runtime/effects/RoomWeather.h"

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/tween/Tween.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"

namespace vh {

namespace {

std::shared_ptr<engine::Image> boltPicture(const std::string& name) {
    auto path = engine::files().path(engine::Folder::Resource, name);
    return path ? engine::Image::create(*path, 285, 690) : nullptr;
}

}  // namespace

void addEmitter(const std::string& name, double x, double y, double rotation, const std::vector<Attachment>& types,
                const std::shared_ptr<engine::Group>& layer) {
    auto& p = engine::particles();
    p.createEmitter(name, x, y, rotation, true);
    for (const auto& a : types) p.attach(name, a.type, a.rate, presetDuration(a.type));
    p.start(name);
    if (auto g = p.emitterGroup(name); g && layer) layer->insert(g);
}

void addDustMotes(RoomScene& scene, const DustSpec& row) {
    auto& p = engine::particles();
    // A type already defined is kept, so a frame can define its own changed dust beforehand.
    for (const char* type : {presets::kDustClose, presets::kDustFar})
        if (!p.hasType(type)) definePreset(type);
    addEmitter("close", row.closeX, row.closeY, 0, {{presets::kDustClose, row.closeRate}}, scene.layer3);
    addEmitter("far", row.farX, row.farY, 0, {{presets::kDustFar, row.farRate}}, scene.layer3);
    // Copied into a plain flag because the listener runs after this call, when the row may be
    // gone.
    const bool third = row.far2.has_value();
    if (third) addEmitter("far2", row.far2->first, row.far2->second, 0, {{presets::kDustFar, row.far2Rate}}, scene.layer3);
    p.startUpdates();
    // The turning emitters send the motes off in every direction in turn.
    engine::loop().addFrameListener([third](engine::Ms) {
        auto& parts = engine::particles();
        auto close = parts.emitterGroup("close");
        // Once the close emitter has no group there is no angle to follow, so the others are left
        // alone too.
        if (!close) return;
        close->rotation += 3;
        for (const char* name : {"far", "far2"}) {
            if (!third && std::string_view(name) == "far2") continue;
            // The far emitters take their angle from the close one and stay 3 ahead: when close
            // goes from 0 to 3, they are set to 6.
            if (auto g = parts.emitterGroup(name)) g->rotation = close->rotation + 3;
        }
    });
}

thunder::Params animalCries(double loopDelay) {
    thunder::Params p;
    p.thunderChance = 0.3;
    p.thunderDurationMin = 0.2;
    p.thunderDurationMax = 0.8;
    p.thunderLoopDelay = loopDelay;
    p.suoni = {"rnd_02_animal1", "rnd_02_animal2", "rnd_02_animal3"};
    // Without pictures and with a zero size, the thunder timing serves for sounds alone.
    p.grafiche.clear();
    p.w = p.h = 0;
    return p;
}

FlashCallback darknessFlash() {
    if (!VHScene::darkness) return {};
    return VHScene::darkness->lampoCallback();
}

void startThunder(RoomScene& scene, const std::shared_ptr<engine::Group>& layer, const ThunderSettings& row,
                  FlashCallback flash) {
    auto& t = tuono();
    t.minAudio = row.minAudio;
    t.maxAudio = row.maxAudio;
    // A flash passed in wins over the one of the darkness.
    t.start(layer, scene, flash ? std::move(flash) : darknessFlash(), row.sounds, row.picture);
    if (row.maxDelay) t.maxDelay = *row.maxDelay;
}

// Each strike replaces the pair before it. Both pictures are placed at their own random x, but
// just one is lit and fades out.
void StormBolts::strike(RoomScene& scene) {
    if (auto flash = darknessFlash()) flash(std::nullopt);
    clear();
    auto& rnd = engine::loop().random();
    for (const char* path : {"Grafica/fulm_02_01.png", "Grafica/fulm_02_02.png"}) {
        auto bolt = boltPicture(path);
        if (!bolt) continue;
        bolt->alpha = 0;
        bolt->x = rnd.range(xMin_, xMax_);
        bolt->y = centreY_;
        scene.backgroundGroup->insert(bolt);
        pair_.push_back(bolt);
    }
    if (pair_.empty()) return;
    // With two pictures the index is 0 or 1; if one file was missing it can only be 0.
    const auto& lit = pair_[static_cast<size_t>(rnd.range(0, static_cast<int>(pair_.size()) - 1))];
    lit->alpha = 1;
    engine::tweens().to(lit, {{"alpha", 0}}, {.time = 500, .tag = kTag});
}

void StormBolts::clear() {
    if (pair_.empty()) return;
    // The fade is cancelled first, so that no tween goes on working on a removed picture.
    engine::tweens().cancelTag(kTag);
    for (auto& bolt : pair_) bolt->removeSelf();
    pair_.clear();
}

}  // namespace vh
