#pragma once
// The front-end screens with the scene manager: the opening cinematic
// "intro" (and its bare title card "titolo"), the main menu "menu", the
// options "options", the clue book "libro", the credits "creditsPage", the
// end screen "endmail", the link screen "more" and the language chooser
// "language".
namespace vh {

// Registers the front-end scenes on the current scene manager. The game's
// start-up calls it (its registerScenes step, app/GameStartup.h) before the
// first scene change.
void registerFrontendScenes();

}  // namespace vh
