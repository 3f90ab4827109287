// The storm exteriors of rooms 21 and 22: the graveyard views 210000,
// 210100, 210200 and 210400 and the garden views 220000 and 220200. Each
// adds only atmosphere to the room scene base: thunder strikes, the night
// sky behind the frame picture and the storm in front of it
// (rooms/Weather21to27.h). 210100 also has the gutter: its water loop and
// its jet; 220000 the ghost that shows once, the first time the player
// stands there while object 220014 is 0.
#include <memory>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "rooms/RoomParts.h"
#include "rooms/Weather21to27.h"
#include "runtime/effects/Paura.h"

namespace vh::rooms {
namespace {

using weather2127::Storm;
using weather2127::weatherFrame;

constexpr engine::Ms kGhostDelay = 200;
constexpr engine::Ms kGutterFade = 200;
constexpr double kGutterVolume = 0.2;

class StormExterior : public RoomScene {
public:
    explicit StormExterior(int64_t frame) : storm_(*weatherFrame(frame)), frame_(frame) {}

private:
    void configure() override { storm_.configure(*this); }

    void onCreate(const engine::SceneEvent&) override {
        storm_.begin(*this);
        if (frame_ == 220000) {
            // Above the sky, behind the frame picture: the ghost and its flash
            // show through the picture's clear parts only.
            ghostGroup_ = engine::Group::create();
            ghostGroup_->name = "ghost";
            backGroup->insert(ghostGroup_);
            paura().init(ghostGroup_, darknessFlash());
        }
        if (frame_ == 210100) startGutter();
        storm_.weather(*this);
    }

    void onEnter(const engine::SceneEvent&) override {
        // The ghost comes a moment after the view is shown; leaving sooner
        // takes the request with the visit, and the flag stays as it was.
        if (ghostGroup_) engine::timers().performWithDelay(kGhostDelay, [] { paura().showGhost(); });
    }

    void onExit(const engine::SceneEvent&) override {
        fadeGutter();
        storm_.end();
        if (ghostGroup_) paura().clean();
    }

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

public:
    Storm storm_;
    int64_t frame_;
    std::shared_ptr<engine::Group> ghostGroup_;
    std::optional<PlayedSound> gutter_;
};

}  // namespace

#define VH_STORM_EXTERIOR(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<StormExterior>(id); }
VH_STORM_EXTERIOR(210000)
VH_STORM_EXTERIOR(210100)
VH_STORM_EXTERIOR(210200)
VH_STORM_EXTERIOR(210400)
VH_STORM_EXTERIOR(220000)
VH_STORM_EXTERIOR(220200)
#undef VH_STORM_EXTERIOR

}  // namespace vh::rooms
