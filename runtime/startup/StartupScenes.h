#pragma once
// Registers the start-up's launch picture "syncDB" (then `intro`) with the
// scene manager. The start-up calls it before the caller's scenes.
namespace vh {
void registerStartupScenes();
}
