#pragma once
// Sounds of the puzzle hosts: a named sound played once; a name the content
// lacks is skipped with a console line ("puzzle: no sound NAME"), a sound that
// finds no free channel is skipped. The move sound of the wheel and tile
// hosts plays at a volume drawn from 0.50 to 1.00 in hundredths.
#include <optional>
#include <string>

#include "runtime/hud/GameUI.h"

namespace vh::minigame {

std::optional<PlayedSound> playPuzzleSound(const std::string& name, double volume = 1);
// A whole number from 50 to 100 inclusive, divided by 100.
double randomMoveVolume();

}  // namespace vh::minigame
