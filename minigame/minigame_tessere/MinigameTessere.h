#pragma once
// The tile board component `minigame_tessere`: a board of rows x cols square
// tiles. Game type 2 (turning tiles) is the one the game uses: each release
// on a tile turns it 90 degrees clockwise at once; the board is solved when
// every tile stands at 0. Game type 1 builds the board and does nothing.
// Game type 0 (sliding tiles) is used by no frame and is not built: a board
// asked for with it behaves as type 1.
//
// Contract with its host (a puzzle host scene):
// - The host fills a TessereParams and calls init(scene, params). init builds
//   tileGroup and tileArray anew from the params and the scene's own sheet
//   (frames baseFileName + tile number, found by name), resets every field the
//   params do not give, and sets params.solved when the built board is solved.
// - The host places tileGroup (origin: the board's top-left corner) and
//   inserts it into its layer 3.
// - The component never writes the progress record: the host saves the
//   angles from onChangeEnd (rotations() gives them) and its solved flag from
//   onSolve.
// - A release: onTileTouch (if set); then, unless solved, onChangeStart, the
//   turn, onChangeEnd, and when the board is now solved onSolve, after which
//   params.solved is set. Releases are not limited in rate.
// Tiles are image buttons named "tessera1" .. "tessera<rows x cols>".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Lifetime.h"
#include "engine/widget/Widget.h"
#include "minigame/board/CyclicBoard.h"

namespace vh {

class RoomScene;

struct TessereParams {
    int gameType = 2;
    int rows = 3, cols = 4;
    std::string baseFileName;
    double lato = 190;
    std::vector<int> rotation;   // start angle of each tile in degrees, tile 1 first
    std::function<void()> onSolve, onChangeStart, onChangeEnd, onTileTouch;
    bool solved = false;         // set by the component
};

class MinigameTessere {
public:
    MinigameTessere() = default;
    MinigameTessere(const MinigameTessere&) = delete;
    MinigameTessere& operator=(const MinigameTessere&) = delete;

    // Builds the board for this visit. An angle is taken modulo 360 and
    // rounded down to a quarter turn; a missing entry is 0.
    void init(RoomScene& scene, TessereParams p);
    // The release handler of every tile button.
    void tileTouch(engine::ImageButton& tile);

    // The end of the visit: the pictures and the callbacks dropped.
    void release();

    // The tile angles in degrees, tile 1 first.
    std::vector<int> rotations() const;
    bool winTest() const;

    std::shared_ptr<engine::Group> tileGroup;
    std::vector<std::shared_ptr<engine::ImageButton>> tileArray;
    TessereParams params;

private:
    minigame::CyclicBoard board_{1, {}, {}};
    engine::Liveness<MinigameTessere> live_{this};
};

}  // namespace vh
