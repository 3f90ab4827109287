// The music box of room 20 (view 2). Each crank position a rule reports
// (200211 at 1, 2, 3 or 0) plays its theme, and the box's ribbon shows
// for 1500 ms (200215 at 1, its pictures from the database rows).
//
// The ribbon's return to 0 is a state write that lands whether the player
// stays or not; when it lands in this frame, the frame is redrawn. Each
// crank starts the 1500 ms afresh, so the ribbon goes back 1500 ms after
// the last crank: on purpose, so that the return of an earlier crank never
// cuts short the ribbon of a theme that has just started.
#include <algorithm>
#include <memory>

#include "engine/timer/Timer.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/GameGeneration.h"

namespace vh::rooms {
namespace {

constexpr int64_t kCrank = 200211, kRibbon = 200215;
constexpr engine::Ms kRibbonTime = 1500;
constexpr double kThemeVolume = 0.7;

// The theme of a crank position; nothing for the others.
const char* themeOf(int64_t position) {
    switch (position) {
        case 1: return "carillon_theme_1";
        case 2: return "carillon_theme_2";
        case 3: return "carillon_theme_3";
        case 0: return "carillon_theme_4";
        default: return nullptr;
    }
}

class MusicBox : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id != kCrank) return;
        const char* theme = themeOf(state);
        if (!theme) return;
        gameUI().playAudio(theme, kThemeVolume);
        setState(kRibbon, 1);
        // The visit's timer redraws this frame; if the frame is gone by
        // then, the write still lands.
        if (ribbonTimer_) engine::timers().cancel(ribbonTimer_);
        ribbonTimer_ = engine::timers().performWithDelay(kRibbonTime, [this] {
            ribbonTimer_ = 0;
            setState(kRibbon, 0);
        });
        ribbonDue_ = engine::loop().now() + kRibbonTime;
    }

    void onExit(const engine::SceneEvent&) override {
        if (ribbonTimer_) {
            const engine::Ms left = std::max<engine::Ms>(0, ribbonDue_ - engine::loop().now());
            afterFrame(left, [](GameStateWriter& w) { w.setState(kRibbon, 0); });
            ribbonTimer_ = 0;
        }
    }

    engine::TimerId ribbonTimer_ = 0;
    engine::Ms ribbonDue_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_200200() { return std::make_unique<MusicBox>(); }

}  // namespace vh::rooms
