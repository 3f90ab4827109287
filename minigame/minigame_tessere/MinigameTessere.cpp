/*
 * Runs a grid of square tiles that turn a quarter per release. init() converts the host's angles
 * into quarters in board_ and makes one button per tile whose picture is found; tileTouch() moves
 * board_ first and then copies the angle to the picture. No tween is involved, so a turn is
 * complete before tileTouch() returns.
 */
#include "minigame/minigame_tessere/MinigameTessere.h"

#include "engine/loop/Loop.h"
#include "minigame/board/SheetButton.h"
#include "runtime/scene/VHScene.h"

namespace vh {

namespace {
constexpr int kQuarter = 90;
}

void MinigameTessere::init(RoomScene& scene, TessereParams p) {
    params = std::move(p);
    params.solved = false;
    tileArray.clear();
    tileGroup = engine::Group::create();

    const int n = std::max(params.rows, 0) * std::max(params.cols, 0);
    // An angle of -90 becomes 270 and so position 3; 135 is cut down to position 1, shown as 90.
    std::vector<int> start(n, 0);
    for (int i = 0; i < n && i < static_cast<int>(params.rotation.size()); ++i)
        start[i] = (((params.rotation[i] % 360) + 360) % 360) / kQuarter;
    board_ = minigame::CyclicBoard(4, start, std::vector<int>(n, 0));

    for (int r = 1; r <= params.rows; ++r)
        for (int c = 1; c <= params.cols; ++c) {
            // Tiles are numbered row by row from 1: with 4 columns, row 2 column 3 is 4 + 3 = 7,
            // held at board index 6.
            const int t = (r - 1) * params.cols + c;
            engine::ImageButtonOptions o;
            o.id = std::to_string(t);
            o.width = params.lato;
            o.height = params.lato;
            auto b = minigame::sheetButton(scene, params.baseFileName + std::to_string(t), o, "minigame_tessere");
            if (!b) continue;
            b->name = "tessera" + std::to_string(t);
            b->x = (c - 1) * params.lato + params.lato / 2;
            b->y = (r - 1) * params.lato + params.lato / 2;
            b->rotation = board_.value(t - 1) * kQuarter;
            b->setOnRelease([live = live_.ref()](engine::ImageButton& tile, const engine::TouchEvent&) {
                if (auto* self = live.get()) self->tileTouch(tile);
            });
            tileArray.push_back(b);
            tileGroup->insert(b);
        }
    // winTest() does not look at the game type, so the type is checked here; other types stay
    // unsolved even with every tile at 0.
    if (params.gameType == 2 && winTest()) params.solved = true;
}

void MinigameTessere::tileTouch(engine::ImageButton& tile) {
    // Comes before the checks, so the host also hears releases on a solved board.
    if (params.onTileTouch) params.onTileTouch();
    if (params.gameType != 2 || params.solved) return;
    const int t = std::atoi(tile.id().c_str());
    if (t < 1 || t > static_cast<int>(board_.size())) return;
    if (params.onChangeStart) params.onChangeStart();
    board_.turn(static_cast<size_t>(t - 1));
    // Position 3 wraps to 0, so the picture goes from 270 straight to 0.
    tile.rotation = board_.value(t - 1) * kQuarter;
    if (params.onChangeEnd) params.onChangeEnd();
    if (winTest() && !params.solved) {
        if (params.onSolve) params.onSolve();
        params.solved = true;
    }
}

void MinigameTessere::release() {
    tileArray.clear();
    if (tileGroup) tileGroup->removeSelf();
    tileGroup.reset();
    params.onSolve = params.onChangeStart = params.onChangeEnd = params.onTileTouch = nullptr;
}

std::vector<int> MinigameTessere::rotations() const {
    std::vector<int> out;
    for (int v : board_.values()) out.push_back(v * kQuarter);
    return out;
}

bool MinigameTessere::winTest() const { return board_.solved(); }

}  // namespace vh
