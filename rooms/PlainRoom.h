#pragma once
// The plain room scene: the room scene base with no hooks of its own. It
// shows every frame that has a row in tab_frame and no room scene of its own
// (RoomList.h, registerRoom).
#include <memory>

#include "engine/scene/Scene.h"

namespace vh::rooms {

std::unique_ptr<engine::Scene> makePlainRoom();

}  // namespace vh::rooms
