// The window of room 2 (view 1) looks out on the storm: its rain, clouds,
// dust, sky and thunder are the frame's content lines. Its own are a rain
// loop of its own, and the close-up: the frame is shown enlarged while
// object 20007 is not 0.
#include <memory>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/loop/Lifetime.h"
#include "rooms/PlainRoom.h"
#include "runtime/hud/GameUI.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kOwnRainFade = 2000;
constexpr int64_t kZoom = 20007;

class Window20100 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        startOwnRain();
        // The close-up of the window: the middle of the frame, twice as large.
        const auto zoom = vhdb().getOggettoStato(kZoom);
        if (!zoom || *zoom != 0) {
            group->xScale = group->yScale = 2;
            group->x = -640;
            group->y = -400;
        }
    }

    void onExit(const engine::SceneEvent&) override { fadeOwnRain(); }
    void onDestroy(const engine::SceneEvent&) override { fadeOwnRain(); }

    // The frame's own rain loop is its own channel: fading it never touches
    // the sound director's loop of the same sound. It is started outside the
    // visit's lifetime so that its fade-out can go on under the next frame;
    // the exit step always ends it.
    void startOwnRain() {
        if (!hasGameUI()) return;
        engine::Lifetime::Detached outlivesTheVisit;
        if (auto s = gameUI().loopAudio("amb_pioggia_interior", 0.15)) {
            rain_ = *s;
            engine::audio().resume(s->channel);
        }
    }

    void fadeOwnRain() {
        if (!rain_) return;
        engine::Lifetime::Detached outlivesTheVisit;
        auto& audio = engine::audio();
        if (audio.soundOn(rain_->channel) == rain_->sound) audio.fadeOut(rain_->channel, kOwnRainFade);
        rain_.reset();
    }

    std::optional<PlayedSound> rain_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_20100() { return std::make_unique<Window20100>(); }

}  // namespace vh::rooms
