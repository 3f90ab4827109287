/*
 * Runs a board of two-state knobs whose values live in actualSolution, one number per knob. A
 * touch goes to pushBut, which flips the value, swaps the picture through showKnob, compares the
 * board with solution and saves. Listeners are attached only through start, which refuses while
 * the second knob is missing or the puzzle is solved; inserisciFornello lifts the first of these
 * bars.
 */
#include "minigame/70200_fornelli/Fornelli.h"

#include <string>

#include "runtime/online/gn.h"

namespace vh::minigame {

namespace {

struct Area {
    double x, y, w, h;
};
// The touch areas of the knobs, on the design canvas.
constexpr std::array<Area, Fornelli::kKnobs> kAreas{{
    {391, 271, 90, 70},
    {366, 367, 100, 80},
    {631, 212, 100, 60},
    {671, 268, 100, 40},
    {703, 316, 100, 50},
    {825, 210, 100, 70},
    {938, 278, 90, 70},
}};

}  // namespace

Fornelli::Fornelli() { solution = nlohmann::json::array({1, 2, 2, 2, 1, 2, 1}); }

nlohmann::json Fornelli::startConfiguration() { return nlohmann::json::array({1, 1, 1, 1, 1, 1, 1}); }

// From here on actualSolution is a list of seven, which value and checkSolution index without
// checking. Entries that are not numbers pass, and value reads them as 1.
void Fornelli::readParams() {
    fornelloInserito = flag("fornelloInserito");
    // A board of another shape is not this puzzle's: start afresh.
    if (!actualSolution.is_array() || actualSolution.size() != kKnobs) actualSolution = startConfiguration();
}

void Fornelli::createGroups() {
    mainContainer = engine::Group::create();
    mainContainer->x = 640;
    mainContainer->y = 400;
    piastraGrp = engine::Group::create();
    fornelliGrp = engine::Group::create();
    buttonGroup = engine::Group::create();
    // Cancels the container's offset, so the touch areas can use canvas coordinates: 640 - 640 +
    // 391 puts the first at x 391.
    buttonGroup->x = -640;
    buttonGroup->y = -400;
    mainContainer->insert(piastraGrp);
    mainContainer->insert(fornelliGrp);
    mainContainer->insert(buttonGroup);
    if (mainGrp) mainGrp->insert(mainContainer);
}

int Fornelli::value(int knob) const {
    const auto& v = actualSolution[knob - 1];
    return v.is_number() ? v.get<int>() : 1;
}

void Fornelli::showKnob(int knob) {
    auto& pics = statoImg[knob - 1];
    const bool down = value(knob) == 2;
    if (pics[0]) pics[0]->alpha = down ? 0 : 1;
    if (pics[1]) pics[1]->alpha = down ? 1 : 0;
}

void Fornelli::drawInit() {
    loadSheet("minigame.70200_fornelli.fornelli");
    for (int n = 1; n <= kKnobs; ++n) {
        const Area& a = kAreas[n - 1];
        auto r = engine::Rect::create(a.x, a.y, a.w, a.h);
        r->alpha = hotAreaAlpha;
        // Lets the area take touches even when its alpha makes it invisible.
        r->isHitTestable = true;
        r->name = "fornello" + std::to_string(n);
        buttonGroup->insert(r);
        fornelli.push_back(r);
    }
    for (int n = 1; n <= kKnobs; ++n) {
        std::array<std::shared_ptr<engine::Image>, 2> pics{sheetImage(std::to_string(n) + "up"),
                                                           sheetImage(std::to_string(n) + "dw")};
        for (auto& p : pics)
            if (p) {
                // Both pictures start hidden; showKnob then brings up the one that fits the value.
                p->alpha = 0;
                fornelliGrp->insert(p);
            }
        statoImg.push_back(pics);
        showKnob(n);
    }
    piastra = sheetImage("piastra");
    if (piastra) piastraGrp->insert(piastra);
    // Index 1 is knob 2: both its pictures are hidden again after showKnob, and start is not
    // reached, so no knob listens.
    if (fornelloInserito == 0) {
        for (auto& p : statoImg[1])
            if (p) p->alpha = 0;
        return;
    }
    start();
}

void Fornelli::start() {
    if (isSolved == 1 || fornelloInserito == 0) return;
    addListener();
}

void Fornelli::addListener() {
    removeListener();
    for (int n = 1; n <= kKnobs; ++n)
        fornelli[n - 1]->addTouchListener([this, n](const engine::TouchEvent& e) { return pushBut(n, e); });
    listening = true;
}

void Fornelli::removeListener() {
    for (auto& r : fornelli) r->clearTouchListeners();
    listening = false;
}

bool Fornelli::pushBut(int knob, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return true;
    playSound("trg_fornello_movement", 0.9);
    // Reads through value, so an entry that is not a number counts as 1 and becomes 2.
    actualSolution[knob - 1] = value(knob) == 1 ? 2 : 1;
    showKnob(knob);
    checkSolution();
    savePosition();
    return true;
}

// The first difference ends the check. The start board differs at knobs 2, 3, 4 and 6, so four
// touches can solve it.
void Fornelli::checkSolution() {
    if (isSolved == 1) return;
    for (size_t i = 0; i < solution.size(); ++i)
        if (actualSolution[i] != solution[i]) return;
    solve();
}

void Fornelli::presentSolve() {
    playSound("trg_cassetto_metallo_aperto", 0.7);
    solvedShown();
}

void Fornelli::inserisciFornello() {
    // Must be set before start, which does nothing while it is 0. Knob 2 appears in the position
    // the board already holds for it.
    fornelloInserito = 1;
    showKnob(2);
    start();
}

}  // namespace vh::minigame
