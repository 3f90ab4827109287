#include "rooms/PlainRoom.h"

#include "runtime/scene/VHScene.h"

namespace vh::rooms {

namespace {

// Only the base's steps: the frame's layers, objects, rules and darkness.
class PlainRoom final : public RoomScene {};

}  // namespace

std::unique_ptr<engine::Scene> makePlainRoom() { return std::make_unique<PlainRoom>(); }

}  // namespace vh::rooms
