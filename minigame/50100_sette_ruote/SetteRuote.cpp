/*
 * Connects a ring component to the base minigame's saving and solving. drawInit turns the saved
 * angles into the component's params and hands it callbacks: the end of a turn saves, a win
 * solves. From then on the angles live in the component, and writeRecord reads them back from it.
 */
#include "minigame/50100_sette_ruote/SetteRuote.h"

#include <utility>

#include "runtime/online/gn.h"
#include "minigame/board/PuzzleSound.h"
#include "runtime/scene/VHScene.h"

namespace vh {

// The board works in sixths of a turn, so an angle of 120 is read as 2 and multiplied back to 120.
std::optional<std::vector<int>> SetteRuote::savedRotation(const nlohmann::json& saved) {
    const minigame::CyclicBoard ring(6, std::vector<int>(7, 0), std::vector<int>(7, 0));
    auto steps = ring.read(saved, 60);
    if (!steps) return std::nullopt;
    for (int& s : *steps) s *= 60;
    return steps;
}

void SetteRuote::init(const MinigameParams& params) {
    scene_ = params.scene;
    Minigame::init(params);
    // The pointer is dropped once init is over, so it cannot outlive the scene.
    scene_ = nullptr;
}

void SetteRuote::drawInit() {
    RuoteParams p;
    const auto c = frameparams.find("centroPresente");
    p.centroPresente = c != frameparams.end() && *c == true;
    p.baseFileName = "OB_05_D1_ruota";
    p.diametroTotale = 594;
    p.diametroRuota = 198;
    p.nRuote = 7;
    // The start configuration is read even when the saved one is good, so it must itself be
    // readable or value() throws.
    p.rotation = savedRotation(actualSolution).value_or(savedRotation(startConfiguration()).value());
    p.onChangeStart = [] { minigame::playPuzzleSound("trg_05_mattonella_muovere", minigame::randomMoveVolume()); };
    p.onChangeEnd = [this] { savePosition(); };
    p.onSolve = [this] { solve(); };
    // The scene is needed while the component builds its pictures only.
    RoomScene* scene = scene_;
    if (!scene) return;
    ruote.init(*scene, std::move(p));
    ruote.ruoteGroup->x = 360;
    ruote.ruoteGroup->y = 105;
    mainContainer->insert(ruote.ruoteGroup);
    // Saved solved, but the solve itself never landed: land it now.
    if (ruote.params.solved && isSolved == 0) solve();
    // Comes after the test above, which needs isSolved as the record gave it.
    if (ruote.params.solved) isSolved = 1;
}

void SetteRuote::checkSolution() {
    if (isSolved == 1) return;
    if (ruote.winTest()) solve();
}

void SetteRuote::posizionaRuotaCentrale() {
    ruote.posizionaRuotaCentrale();
    savePosition();
}

void SetteRuote::writeRecord(nlohmann::json& record) {
    record["initialRotation"] = ruote.rotations();
    if (ruote.params.centroPresente) record["centroPresente"] = true;
    if (isSolved == 1) record["minigameSolved"] = true;
}

}  // namespace vh
