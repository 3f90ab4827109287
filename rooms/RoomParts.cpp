/*
 * Gives room scenes their shared pieces: candle emitters, pictures, a popup and a loop that
 * outlasts its frame. The picture helpers return null when there is nothing to draw, so callers
 * test the result. FadingLoop keeps what it started in playing_, which links start to fadeOut.
 */
#include "rooms/RoomParts.h"

#include "engine/audio/Audio.h"
#include "engine/files/Files.h"
#include "engine/loop/Lifetime.h"
#include "engine/loop/Loop.h"
#include "engine/device/Device.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/hud/GameUI.h"

namespace vh::rooms {

// The presets are defined before the emitters that use them, and each scale is set by name once
// addEmitter has made its emitter. A candle without smoke gets the flame type alone.
void addCandles(const std::vector<Candle>& candles, double flameRate, double smokeRate,
                const std::shared_ptr<engine::Group>& layer) {
    auto& p = engine::particles();
    definePreset(presets::kFlame);
    definePreset(presets::kSmoke);
    for (const Candle& c : candles) {
        std::vector<Attachment> types{{presets::kFlame, flameRate}};
        if (c.smoke) types.push_back({presets::kSmoke, smokeRate});
        addEmitter(c.name, c.x, c.y, 0, types, layer);
        p.setEmitterScale(c.name, c.scale);
    }
    p.startUpdates();
}

std::string resourceFile(const std::string& name) {
    // A missing file gives back the name unchanged, not an empty path.
    return engine::files().path(engine::Folder::Resource, name).value_or(name);
}

std::shared_ptr<engine::Image> resourcePicture(const std::string& name, double w, double h) {
    auto path = engine::files().path(engine::Folder::Resource, name);
    return path ? engine::Image::create(*path, w, h) : nullptr;
}

std::shared_ptr<engine::Image> sheetPicture(RoomScene& scene, std::string_view name) {
    if (!scene.sheetInfo) return nullptr;
    auto img = newImageFromSheet(*scene.sheetInfo, scene.imageSheet, name);
    if (!img) return nullptr;
    // A caller that inserts the picture into a group already placed at (640, 400) must set it back
    // to 0, as Balcony160000 does.
    img->x = 640;
    img->y = 400;
    return img;
}

void showStoreLink() {
    gameUI().showPopup(
        testoLingua(29), testoLingua(31), testoLingua(30),
        [] { engine::device().openURL(testoLingua(isApple ? 56 : 57)); },   // the popup hides itself first
        [] { gameUI().hidePopup(); });
}

bool isFrameName(std::string_view sceneName) {
    // The search finds nothing wrong in an empty name, hence the separate test: "120000" passes,
    // "12a" and "" do not.
    return !sceneName.empty() && sceneName.find_first_not_of("0123456789") == std::string_view::npos;
}

void FadingLoop::start() {
    engine::Lifetime::Detached outlivesTheVisit;
    if (auto s = gameUI().loopAudio(sound_, volume_)) {
        playing_ = *s;
        engine::audio().resume(s->channel);
    }
}

void FadingLoop::fadeOut() {
    // Nothing is remembered when start got no channel or the loop was already faded, so a second
    // call is harmless.
    if (!playing_) return;
    engine::Lifetime::Detached outlivesTheVisit;
    auto& audio = engine::audio();
    // The channel keeps the sound until its fade-out has stopped it.
    if (audio.soundOn(playing_->channel) == playing_->sound) audio.fadeOut(playing_->channel, fade_);
    playing_.reset();
}

}  // namespace vh::rooms
