/*
 * Preloads a named sound before playing it, so a failed preload returns nothing without reaching
 * playAudio; a random draw of 73 becomes volume 0.73.
 */
#include "minigame/board/PuzzleSound.h"

#include "engine/loop/Loop.h"

namespace vh::minigame {

std::optional<PlayedSound> playPuzzleSound(const std::string& name, double volume) {
    auto& ui = gameUI();
    if (!ui.preloadAudio("Audio", name)) {
        engine::print("puzzle: no sound " + name);
        return std::nullopt;
    }
    return ui.playAudio(name, volume);
}

double randomMoveVolume() { return engine::Loop::current().random().range(50, 100) / 100.0; }

}  // namespace vh::minigame
