/*
 * Connects a component of 3 by 4 turning tiles to the base minigame's saving and solving. drawInit
 * gives it the saved or starting angles and callbacks that save after a turn and solve on a win;
 * writeRecord later takes the angles back from the component.
 */
#include "minigame/50500_tessere_draghi/TessereDraghi.h"

#include <utility>

#include "runtime/online/gn.h"
#include "minigame/board/PuzzleSound.h"
#include "runtime/scene/VHScene.h"

namespace vh {

// Gives twelve angles or nothing: 270 is read as 3 quarter turns and multiplied back to 270.
std::optional<std::vector<int>> TessereDraghi::savedRotation(const nlohmann::json& saved) {
    const minigame::CyclicBoard board(4, std::vector<int>(12, 0), std::vector<int>(12, 0));
    auto steps = board.read(saved, 90);
    if (!steps) return std::nullopt;
    for (int& s : *steps) s *= 90;
    return steps;
}

void TessereDraghi::init(const MinigameParams& params) {
    scene_ = params.scene;
    Minigame::init(params);
    scene_ = nullptr;
}

void TessereDraghi::drawInit() {
    TessereParams p;
    p.gameType = 2;
    p.rows = 3;
    p.cols = 4;
    p.baseFileName = "OB_05_D5_scantinato_scala_puzzle_matt";
    p.lato = 190;
    // value_or has its argument worked out in either case, so the start configuration must be
    // readable too.
    p.rotation = savedRotation(actualSolution).value_or(savedRotation(startConfiguration()).value());
    p.onChangeStart = [] { minigame::playPuzzleSound("trg_05_mattonella_muovere", minigame::randomMoveVolume()); };
    p.onChangeEnd = [this] { savePosition(); };
    p.onSolve = [this] { solve(); };
    // The scene is needed while the component builds its pictures only.
    RoomScene* scene = scene_;
    if (!scene) return;
    tessere.init(*scene, std::move(p));
    tessere.tileGroup->x = 261;
    tessere.tileGroup->y = 55;
    mainContainer->insert(tessere.tileGroup);
    // A board that loads as solved while isSolved is still 0 gets its solve here; the flag is
    // raised only afterwards.
    if (tessere.params.solved && isSolved == 0) solve();
    if (tessere.params.solved) isSolved = 1;
}

void TessereDraghi::checkSolution() {
    if (isSolved == 1) return;
    if (tessere.winTest()) solve();
}

void TessereDraghi::writeRecord(nlohmann::json& record) {
    record["tileRotation"] = tessere.rotations();
    if (isSolved == 1) record["minigameSolved"] = true;
}

}  // namespace vh
