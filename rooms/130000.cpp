// Room 13's main view: the rain is not heard here; while object 130017 is
// 0 the light flickers at random gaps of 1 to 7 s, each flash with a
// crackle; while 130019 is 0 the ladder stands above the darkness.
//
// Both are started at most once a visit, whether the state was there at
// create or a rule reports it later (again and again).
#include <memory>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr int64_t kFlicker = 130017, kLadder = 130019;
constexpr const char* kFlickerTag = "sfarfallio";
constexpr int kGapMin = 1000, kGapMax = 7000;
constexpr engine::Ms kFlashIn = 200, kFlashOut = 50;
constexpr double kFlashAlpha = 0.4;
constexpr const char* kCrackle = "rnd_01_lucicasa3";
constexpr double kCrackleVolume = 0.08;

class Room13 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (state != 0) return;
        if (id == kFlicker) startFlicker();
        if (id == kLadder) addLadder();
    }

    void ownCreate(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(kFlicker) == 0) startFlicker();
        if (vhdb().getOggettoStato(kLadder) == 0) addLadder();
    }

    void startFlicker() {
        if (light_) return;
        light_ = sheetPicture(*this, "OB_13_sfarfallio");
        if (!light_) return;
        light_->alpha = 0;
        layer3->insert(light_);
        pulseIn();
    }

    // After a random gap the light flashes up with its crackle, then goes
    // out again and the next gap begins.
    void pulseIn() {
        const engine::Ms gap = engine::loop().random().range(kGapMin, kGapMax);
        if (soundTimer_) engine::timers().cancel(soundTimer_);
        soundTimer_ = engine::timers().performWithDelay(gap, [this] {
            soundTimer_ = 0;
            gameUI().playAudio(kCrackle, kCrackleVolume);
        });
        engine::tweens().to(light_, {{"alpha", kFlashAlpha}},
                            {.time = kFlashIn, .delay = gap, .easing = "inOutBounce", .tag = kFlickerTag,
                             .onComplete = [this] { pulseOut(); }});
    }

    void pulseOut() {
        engine::tweens().to(light_, {{"alpha", 0}},
                            {.time = kFlashOut, .easing = "inOutBounce", .tag = kFlickerTag,
                             .onComplete = [this] { pulseIn(); }});
    }

    // The ladder above the darkness overlay, so that the overlay does not
    // darken it.
    void addLadder() {
        if (ladder_) return;
        ladder_ = sheetPicture(*this, "OB_13_scala");
        if (ladder_) darkness->insert(ladder_);
    }

    std::shared_ptr<engine::Image> light_, ladder_;
    engine::TimerId soundTimer_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_130000() { return std::make_unique<Room13>(); }

}  // namespace vh::rooms
