// The graveyard's gutter view (room 21, view 1) in the storm. The storm is
// the frame's content lines; its own is the gutter's water loop, which fades
// out under the next frame.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kGutterFade = 200;
constexpr double kGutterVolume = 0.2;

class Gutter210100 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override { gutter_.start(); }
    void onExit(const engine::SceneEvent&) override { gutter_.fadeOut(); }
    void onDestroy(const engine::SceneEvent&) override { gutter_.fadeOut(); }

    FadingLoop gutter_{"amb_grondaia", kGutterVolume, kGutterFade};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_210100() { return std::make_unique<Gutter210100>(); }

}  // namespace vh::rooms
