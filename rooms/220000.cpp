// The garden's main view (room 22) in the storm. The storm is the frame's
// content lines; its own is the ghost that shows once, the first time the
// player stands there while object 220014 is 0 (the ghost module keeps the
// flag).
#include <memory>

#include "engine/timer/Timer.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Paura.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kGhostDelay = 200;

class Ghost220000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        // Above the sky, behind the frame picture: the ghost and its flash
        // show through the picture's clear parts only.
        ghostGroup_ = engine::Group::create();
        ghostGroup_->name = "ghost";
        backGroup->insert(ghostGroup_);
        paura().init(ghostGroup_, darknessFlash());
    }

    void ownEnter(const engine::SceneEvent&) override {
        // The ghost comes a moment after the view is shown; leaving sooner
        // takes the request with the visit, and the flag stays as it was.
        engine::timers().performWithDelay(kGhostDelay, [] { paura().showGhost(); });
    }

    std::shared_ptr<engine::Group> ghostGroup_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_220000() { return std::make_unique<Ghost220000>(); }

}  // namespace vh::rooms
