/*
 * Runs a row of nine on/off pictures over a cyclic board of 2 steps, so turning a place flips it
 * between 0 and 1. Pictures and touch squares live in two separate groups at the same origin: the
 * pictures show the board's values as alpha, while the invisible squares take the touches. A touch
 * flips the board, copies it to actualSolution, updates one picture, tests for the win and saves.
 */
#include "minigame/90100_fregi_tavolo/FregiTavolo.h"

#include "runtime/online/gn.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"

namespace vh {

namespace {
// All nine start shown, so the shortest solution is four touches, on friezes 1, 4, 5 and 8.
const std::vector<int> kStart(FregiTavolo::kFriezes, 1);
const std::vector<int> kSolution = {0, 1, 1, 0, 0, 1, 1, 0, 1};
}  // namespace

nlohmann::json FregiTavolo::startConfiguration() { return nlohmann::json(kStart); }

minigame::CyclicBoard FregiTavolo::freshBoard() { return minigame::CyclicBoard(2, kStart, kSolution); }

void FregiTavolo::readParams() {
    solution = nlohmann::json(kSolution);
    board_ = freshBoard();
    if (auto saved = board_.read(actualSolution)) board_.set(*saved);
    actualSolution = board_.write();
}

void FregiTavolo::createGroups() {
    Minigame::createGroups();
    fregiGrp = engine::Group::create();
    fregiListenerGrp = engine::Group::create();
    for (auto& g : {fregiGrp, fregiListenerGrp}) {
        g->x = 640;
        g->y = 400;
        mainContainer->insert(g);
    }
}

void FregiTavolo::drawInit() {
    const SheetDescriptor* d = requireSheet(kSheet);
    if (d) atlas_ = buildAtlas(*d);
    for (int n = 1; n <= kFriezes; ++n) {
        engine::ObjectPtr pic;
        if (d && atlas_) pic = newImageFromSheet(*d, atlas_, "but" + std::to_string(n));
        // The empty group keeps fregi aligned with the board, so index n - 1 stays valid for the
        // later friezes.
        if (!pic) pic = engine::Group::create();   // a missing picture still plays
        // Drawn at the group's origin, the canvas centre: the trimmed frame
        // lands where it sits on the canvas.
        pic->x = 0;
        pic->y = 0;
        pic->alpha = board_.value(n - 1);
        pic->name = "fregioImmagine" + std::to_string(n);
        fregiGrp->insert(pic);
        fregi.push_back(pic);
        // A solved puzzle gets its pictures but no squares, so nothing can change it.
        if (isSolved != 0) continue;
        // The squares start at x -398 for n = 1 and end at 418 for n = 9, 102 apart and 65 wide,
        // which leaves gaps of 37.
        auto square = engine::Rect::create(-500 + 102 * n, -70, 65, 65);
        square->name = "fregio" + std::to_string(n);
        square->alpha = 0;
        // The square has alpha 0, so it must be marked as hit-testable to receive touches.
        square->isHitTestable = true;
        square->addTouchListener([this, n](const engine::TouchEvent& e) { return pushBut(e, n); });
        fregiListenerGrp->insert(square);
        fregiListener.push_back(square);
    }
}

bool FregiTavolo::pushBut(const engine::TouchEvent& e, int frieze) {
    if (e.phase != engine::TouchPhase::Began || isSolved == 1) return false;
    playSound("trg_click_legno", 0.6);
    board_.turn(static_cast<size_t>(frieze - 1));
    actualSolution = board_.write();
    fregi[frieze - 1]->alpha = board_.value(frieze - 1);
    checkSolution();
    // After a win this writes the solved record once more: solve() has already set isSolved and
    // let the world effects add their keys to the same frameparams.
    savePosition();
    return false;
}

void FregiTavolo::checkSolution() {
    if (isSolved == 1) return;
    if (board_.solved()) solve();
}

void FregiTavolo::presentSolve() {
    playSound("trg_cassetto_piccolo_apertura", 0.6);
    solvedShown();
}

void FregiTavolo::endPlay() {
    // The touch squares carry the handler: the play ends with them.
    for (auto& s : fregiListener) s->removeSelf();
    fregiListener.clear();
}

}  // namespace vh
