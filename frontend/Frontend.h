#pragma once
// The front-end screens with the scene manager: the opening cinematic
// "intro" (and its bare title card "titolo"), the main menu "menu" and the
// language chooser "language".
namespace vh {

// Registers the front-end scenes on the current scene manager. The game's
// start-up calls it (its registerScenes step, app/GameStartup.h) before the
// first scene change.
void registerFrontendScenes();

}  // namespace vh
