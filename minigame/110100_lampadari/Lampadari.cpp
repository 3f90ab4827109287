/*
 * Steps four chandeliers through three heights from two buttons that share one touch handler. The
 * handler records which finger holds a button, and a valid release is turned into a chandelier
 * number according to the state of the other button. The move then changes the height in
 * actualSolution, swaps the picture, checks for the solution and saves. Heights belong to the
 * board, while step directions sit in a static record that outlives the object. Listeners go on
 * only when the ball is fitted and the puzzle is unsolved.
 */
#include "minigame/110100_lampadari/Lampadari.h"

#include <cmath>

#include "runtime/online/gn.h"

namespace vh::minigame {

// From the start heights 1, 1, 1, 1 with directions at +1, this takes one step of chandelier 2 and
// two of chandelier 3.
Lampadari::Lampadari() { solution = nlohmann::json::array({1, 2, 3, 1}); }

nlohmann::json Lampadari::startConfiguration() { return nlohmann::json::array({1, 1, 1, 1}); }

void Lampadari::readParams() {
    pallaInserita = flag("pallaInserita");
    // A board that is not four heights 1..3 is not this puzzle's.
    bool ok = actualSolution.is_array() && actualSolution.size() == kChandeliers;
    for (size_t i = 0; ok && i < kChandeliers; ++i) {
        const auto& v = actualSolution[i];
        ok = v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 3;
    }
    // height reads its entry without checking it, so one bad value replaces the whole board.
    if (!ok) actualSolution = startConfiguration();
}

int Lampadari::height(int chandelier) const { return actualSolution[chandelier - 1].get<int>(); }

void Lampadari::createGroups() {
    mainContainer = engine::Group::create();
    lampadariGrp = engine::Group::create();
    lampadariGrp->x = 640;
    lampadariGrp->y = 400;
    mainContainer->insert(lampadariGrp);
    if (mainGrp) mainGrp->insert(mainContainer);
}

// The three pictures of a chandelier lie in the same group, and alpha alone picks the one that
// shows.
void Lampadari::showHeight(int chandelier) {
    const int h = height(chandelier);
    auto& pics = pictures[chandelier - 1];
    for (int k = 1; k <= 3; ++k)
        if (pics[k - 1]) pics[k - 1]->alpha = k == h ? 1 : 0;
}

void Lampadari::drawInit() {
    loadSheet("minigame.110100_lampadari.110100_candelabri");
    for (int n = 1; n <= kChandeliers; ++n) {
        std::array<std::shared_ptr<engine::Image>, 3> pics;
        for (int h = 1; h <= 3; ++h) {
            const std::string frame = std::to_string(n) + "_" + std::to_string(h);
            pics[h - 1] = sheetImage(frame);
            if (!pics[h - 1]) continue;
            pics[h - 1]->name = "lampadario" + frame;
            pics[h - 1]->alpha = 0;
            lampadariGrp->insert(pics[h - 1]);
        }
        // The pictures must be in the list before showHeight, which looks them up there.
        pictures.push_back(pics);
        showHeight(n);
    }
    // Positions are relative to lampadariGrp at (640, 400): the left button lands at (-270, 100)
    // and the right one at (330, 100).
    bottone1 = engine::Rect::create(kSxX - 640, kButtonY - 400, kButtonSize, kButtonSize);
    bottone2 = engine::Rect::create(kDxX - 640, kButtonY - 400, kButtonSize, kButtonSize);
    bottone1->name = "bottone_sx";
    bottone2->name = "bottone_dx";
    for (auto* b : {bottone1.get(), bottone2.get()}) b->alpha = hotAreaAlpha;
    lampadariGrp->insert(bottone1);
    lampadariGrp->insert(bottone2);
    start();
}

void Lampadari::start() {
    // Being called again is harmless, as the old listeners are removed before new ones are added.
    if (pallaInserita != 1 || isSolved != 0) return;
    removeListener();
    addListener();
}

void Lampadari::inserisciPalla() {
    pallaInserita = 1;
    start();
}

void Lampadari::addListener() {
    if (!bottone1 || !bottone2) return;
    bottone1->addTouchListener([this](const engine::TouchEvent& e) { return setMove(Button::Sx, e); });
    bottone2->addTouchListener([this](const engine::TouchEvent& e) { return setMove(Button::Dx, e); });
    bottone1->isHitTestable = bottone2->isHitTestable = true;
    listening = true;
}

void Lampadari::removeListener() {
    for (auto* b : {bottone1.get(), bottone2.get()})
        if (b) b->clearTouchListeners();
    // A button held when the listeners go is let go: no finger holds it now.
    isSxActive = isDxActive = Released;
    sxTouch_.reset();
    dxTouch_.reset();
    listening = false;
}

// Uses the content bounds because the rect's own x and y are relative to its group. The edges
// count as on the button.
bool Lampadari::onButton(Button b, double x, double y) const {
    const engine::Rect* r = rect(b);
    if (!r) return false;
    const auto bounds = r->contentBounds();
    return x >= bounds.xMin && x <= bounds.xMax && y >= bounds.yMin && y <= bounds.yMax;
}

void Lampadari::letGo(Button b) {
    memory(b) = Released;
    holder(b).reset();
}

bool Lampadari::setMove(Button b, const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        // The first finger keeps the button until it lets go; a second one is consumed without
        // effect.
        if (holder(b) && *holder(b) != e.id) return true;   // another finger holds it
        memory(b) = Held;
        holder(b) = e.id;
        // The button follows its finger, so that it knows when it slides off.
        engine::input().setFocus(rect(b));
        return true;
    }
    if (!holder(b) || *holder(b) != e.id) return true;   // a touch that did not press it
    if (e.phase == engine::TouchPhase::Moved) {
        if (!onButton(b, e.x, e.y)) {
            // This empties the holder, so the later "ended" of the same finger fails the holder
            // test and moves nothing.
            letGo(b);
            engine::input().setFocus(nullptr);
        }
        return true;
    }
    if (e.phase == engine::TouchPhase::Ended && onButton(b, e.x, e.y)) {
        pressed(b);
        return true;
    }
    // Cancelled, or lifted off the button: let go, nothing moves.
    letGo(b);
    return true;
}

void Lampadari::pressed(Button b) {
    const Button other = b == Button::Sx ? Button::Dx : Button::Sx;
    // Must be read before letGo, which resets it.
    const bool wasHeld = memory(b) == Held;
    letGo(b);
    if (!wasHeld) return;
    // With "sx" held, a tap on "dx" marks "sx" as HeldAndUsed and moves chandelier 2. Further taps
    // on "dx" do the same, since HeldAndUsed is also above Released. When "sx" is lifted, wasHeld
    // is false and nothing moves.
    if (memory(other) > Released) {
        memory(other) = HeldAndUsed;
        doMove(b == Button::Sx ? 4 : 2);
    } else {
        doMove(b == Button::Sx ? 3 : 1);
    }
}

void Lampadari::doMove(int chandelier) {
    if (chandelier < 1 || chandelier > kChandeliers || isSolved == 1) return;
    const int i = chandelier - 1;
    // A reference into the run-long record, so a turn made here is still in force on the next
    // visit.
    int& dir = (*run.actualDir)[i];
    int h = height(chandelier) + dir;
    // At either end the step turns back instead of stopping: from 3 going up the sum is 4, so the
    // height becomes 2 and dir -1; from 1 going down the sum is 0, so it becomes 2 and dir 1.
    if (h > 3) {
        h = 2;
        dir = -1;
    } else if (h < 1) {
        h = 2;
        dir = 1;
    }
    actualSolution[i] = h;
    showHeight(chandelier);
    playSound("trg_catena_scorre_04", 0.3);
    checkSolution();
    savePosition();
}

void Lampadari::checkSolution() {
    if (isSolved == 1) return;
    for (size_t i = 0; i < solution.size(); ++i)
        if (actualSolution[i] != solution[i]) return;
    solve();
}

void Lampadari::presentSolve() {
    playSound("trg_sportellino_legno", 0.5);
    solvedShown();
}

Lampadari::RunLong& Lampadari::RunLong::record() {
    // Built on the first call and shared by every Lampadari object, which is how directions pass
    // from one visit to the next.
    static RunLong record;
    return record;
}

}  // namespace vh::minigame
