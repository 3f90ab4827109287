// The balcony of room 16 under the night sky. Its sky, thunder, particle
// types and the rain and splashes in front are the frame's content lines;
// its own is the depth behind the picture, back to front: the sky, the
// clouds, the balcony itself and the ground fog, each in a group of its own.
#include <memory>

#include "engine/particles/Particles.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

// An emitter made and given its type, put into a group and started.
void groupEmitter(const std::string& name, double x, double y, double rotation, const std::string& type, double rate,
                  engine::Ms run, const std::shared_ptr<engine::Group>& group) {
    auto& p = engine::particles();
    p.createEmitter(name, x, y, rotation, true);
    p.attach(name, type, rate, run);
    group->insert(p.emitterGroup(name));
    p.start(name);
}

class Balcony160000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        auto clouds = engine::Group::create();
        auto balcony = engine::Group::create();
        auto fog = engine::Group::create();
        balcony->x = 640;
        balcony->y = 400;
        if (auto picture = sheetPicture(*this, "balcone")) {
            picture->x = picture->y = 0;
            balcony->insert(picture);
        }
        for (const auto& g : {clouds, balcony, fog}) backGroup->insert(g);
        groupEmitter("E2", 1000, 150, -90, "Clouds", 2, weather::kLongRun, clouds);
        groupEmitter("E3", 800, 600, 90, "nebbiaPrato", 4, weather::kLongRun, fog);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_160000() { return std::make_unique<Balcony160000>(); }

}  // namespace vh::rooms
