// The graveyard's gutter view (room 21, view 1) in the storm. The storm is
// the frame's content lines; its own is the gutter's water loop, which fades
// out under the next frame.
#include <memory>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/loop/Lifetime.h"
#include "rooms/PlainRoom.h"
#include "runtime/hud/GameUI.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kGutterFade = 200;
constexpr double kGutterVolume = 0.2;

class Gutter210100 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override { startGutter(); }
    void onExit(const engine::SceneEvent&) override { fadeGutter(); }
    void onDestroy(const engine::SceneEvent&) override { fadeGutter(); }

    // The gutter's loop is started outside the visit's lifetime so that its
    // fade-out can run on under the next frame; the exit always ends it. With
    // no free channel there is no gutter sound.
    void startGutter() {
        if (!hasGameUI()) return;
        engine::Lifetime::Detached outlivesTheVisit;
        if (auto s = gameUI().loopAudio("amb_grondaia", kGutterVolume)) {
            gutter_ = *s;
            engine::audio().resume(s->channel);
        }
    }

    void fadeGutter() {
        if (!gutter_) return;
        engine::Lifetime::Detached outlivesTheVisit;
        auto& audio = engine::audio();
        // The channel keeps the sound until its fade-out has stopped it.
        if (audio.soundOn(gutter_->channel) == gutter_->sound) audio.fadeOut(gutter_->channel, kGutterFade);
        gutter_.reset();
    }

    std::optional<PlayedSound> gutter_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_210100() { return std::make_unique<Gutter210100>(); }

}  // namespace vh::rooms
