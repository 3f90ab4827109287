#pragma once
// The registry of room scenes: which scene shows each frame id.
//
// A frame id names a room scene when the game database has its row in
// tab_frame: the frame's own room scene when it has one (RoomList.h, or one
// registered at run time with registerRoom), else the plain room scene
// (PlainRoom.h), which has only the room scene base's steps. A frame id without a row is not
// entered: a console line says so, the game stays where it was and the
// scene change's curtain opens again.
#include <cstdint>
#include <string>

#include "engine/scene/Scene.h"

namespace vh {

// Installs the resolver of frame ids on the current scene manager. The
// game's start-up calls it (its registerScenes step, app/GameStartup.h)
// before the first scene change; calling it again changes nothing.
void registerRoomScenes();

// Gives a frame a room scene of its own for the rest of the run (a room
// scene made at run time; the compiled-in ones are listed in RoomList.h).
// An empty factory takes it back.
void registerRoom(int64_t frameId, engine::SceneFactory factory);
// Forgets every room scene given with registerRoom.
void clearRegisteredRooms();

// The factory of a scene name: a room scene for a frame id, empty for a name
// that is not a frame id.
engine::SceneFactory roomSceneFactory(const std::string& name);

}  // namespace vh
