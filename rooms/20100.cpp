// The window of room 2 (view 1) looks out on the storm: its rain, clouds,
// dust, sky and thunder are the frame's content lines. Its own are a rain
// loop of its own, and the close-up: the frame is shown enlarged while
// object 20007 is not 0.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kOwnRainFade = 2000;
constexpr int64_t kZoom = 20007;

class Window20100 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        ownRain_.start();
        // The close-up of the window: the middle of the frame, twice as large.
        const auto zoom = vhdb().getOggettoStato(kZoom);
        if (!zoom || *zoom != 0) {
            group->xScale = group->yScale = 2;
            group->x = -640;
            group->y = -400;
        }
    }

    void onExit(const engine::SceneEvent&) override { ownRain_.fadeOut(); }
    void onDestroy(const engine::SceneEvent&) override { ownRain_.fadeOut(); }

    // The frame's own rain loop, fading under the next frame.
    FadingLoop ownRain_{"amb_pioggia_interior", 0.15, kOwnRainFade};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_20100() { return std::make_unique<Window20100>(); }

}  // namespace vh::rooms
