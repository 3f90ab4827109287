#pragma once
// The front-end screens with the scene manager: the opening cinematic
// "intro" (and its bare title card "titolo"), the main menu "menu", the
// options "options", the clue book "libro", the credits "creditsPage", the
// end screen "endmail" and the link screen "more".
namespace vh {

// Registers the front-end scenes on the current scene manager.
void registerFrontendScenes();

// Chains registerFrontendScenes() into startupHooks().registerScenes (the
// start-up calls it before its first scene change), keeping what was set
// there before. Also gives the start-up's light flicker its sound player
// when none is set.
void installFrontendScenes();

}  // namespace vh
