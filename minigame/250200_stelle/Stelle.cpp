/*
 * Runs a board of holes where stars are dragged from one to another until the first few match a
 * pattern. A touch on a star goes to touchListener, which hides it and gives the focus to one
 * shared dragged star; placer moves that star and on release passes its position to findCoord,
 * which leads to switchStars or undo. source and sourceType carry the star between these steps.
 * The types in buchi drive the board, and actualSolution is refreshed from them after each
 * completed move.
 */
#include "minigame/250200_stelle/Stelle.h"

#include <cmath>
#include <string>

#include "runtime/online/gn.h"

namespace vh::minigame {

const std::array<Stelle::Point, Stelle::kHoles>& Stelle::holes() {
    static const std::array<Point, kHoles> h{{{-40, -188}, {29, -188},  {43, -99},   {-4, -73},  {-15, -11},
                                              {-28, 37},   {2, 108},    {-148, -224}, {90, -226}, {-137, -174},
                                              {-77, -180}, {172, -140}, {-93, -87},  {-140, -46}, {144, -58},
                                              {-141, 17},  {153, -23},  {153, 31},   {-169, 118}, {145, 117},
                                              {-106, 171}, {-143, 230}, {36, 218},   {164, 211}}};
    return h;
}

// Its length sets how many holes are tested: checkSolution walks this array, not the whole board.
Stelle::Stelle() { solution = nlohmann::json::array({1, 1, 1, 2, 1, 1, 1}); }

nlohmann::json Stelle::startConfiguration() {
    // Eight big and three little stars. The pattern takes six big and one little, so two of each
    // size are left over.
    return nlohmann::json::array({1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 2, 1, 0, 0, 1, 0, 1, 0, 1, 0, 2, 0, 2, 0});
}

void Stelle::readParams() {
    // A board of another shape is not this puzzle's.
    bool ok = actualSolution.is_array() && actualSolution.size() == kHoles;
    // The checks run left to right, so get is reached only for integers. One bad entry, such as a
    // 3 or a 1.5, discards the whole saved board.
    if (ok)
        for (const auto& v : actualSolution) ok = ok && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 2;
    if (!ok) actualSolution = startConfiguration();
}

void Stelle::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void Stelle::drawInit() {
    loadSheet("minigame.250200_stelle.250200_stelle");
    dragged = engine::Group::create();
    dragged->name = "stellaTrascinata";
    draggedBig = sheetImage("stella_big");
    draggedLil = sheetImage("stella_lil");
    for (auto& p : {draggedBig, draggedLil})
        if (p) dragged->insert(p);
    centro->insert(dragged);
    park();
    for (int n = 1; n <= kHoles; ++n) {
        Hole h;
        h.group = engine::Group::create();
        h.group->x = holes()[n - 1].x;
        h.group->y = holes()[n - 1].y;
        h.big = sheetImage("stella_big");
        h.lil = sheetImage("stella_lil");
        for (auto& p : {h.big, h.lil})
            if (p) h.group->insert(p);
        h.square = engine::Rect::create(0, 0, 36, 36);
        h.square->alpha = 0;
        h.square->name = "buco" + std::to_string(n);
        h.group->insert(h.square);
        centro->insert(h.group);
        buchi.push_back(std::move(h));
        // The hole must already be in buchi, because showHole looks it up there.
        showHole(n, actualSolution[n - 1].get<int>());
    }
    // Comes last since addListener indexes all the holes.
    start();
}

// Sets the type and both pictures together, so they agree; type 0 hides both. The saved board is
// not touched here.
void Stelle::showHole(int hole, int t) {
    Hole& h = buchi[hole - 1];
    h.type = t;
    if (h.big) h.big->alpha = t == 1 ? 1 : 0;
    if (h.lil) h.lil->alpha = t == 2 ? 1 : 0;
}

// Can differ from the type: while a star is being dragged, its hole keeps the type but shows
// nothing.
bool Stelle::starShown(int hole) const {
    const Hole& h = buchi[hole - 1];
    return (h.big && h.big->alpha > 0) || (h.lil && h.lil->alpha > 0);
}

void Stelle::park() {
    if (!dragged) return;
    dragged->x = kParkX;
    dragged->y = kParkY;
}

void Stelle::start() {
    if (isSolved == 1) return;
    addListener();
}

void Stelle::addListener() {
    removeListener();
    if (dragged) dragged->addTouchListener([this](const engine::TouchEvent& e) { return placer(e); });
    // Both pictures of a hole listen, whichever is showing. A move changes only types and alphas,
    // so listeners need no update after it.
    for (int n = 1; n <= kHoles; ++n)
        for (auto& p : {buchi[n - 1].big, buchi[n - 1].lil})
            if (p) p->addTouchListener([this, n](const engine::TouchEvent& e) { return touchListener(n, e); });
    listening = true;
}

void Stelle::removeListener() {
    if (dragged) dragged->clearTouchListeners();
    for (auto& h : buchi)
        for (auto& p : {h.big, h.lil})
            if (p) p->clearTouchListeners();
    listening = false;
}

bool Stelle::touchListener(int hole, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return true;
    if (dragTouch) return true;   // one star at a time
    source = hole;
    sourceType = type(hole);
    if (draggedBig) draggedBig->alpha = sourceType == 1 ? 1 : 0;
    if (draggedLil) draggedLil->alpha = sourceType == 2 ? 1 : 0;
    Hole& h = buchi[hole - 1];
    // Only the pictures are hidden. The hole keeps its type during the drag, so it still counts as
    // occupied.
    if (h.big) h.big->alpha = 0;
    if (h.lil) h.lil->alpha = 0;
    dragTouch = e.id;
    engine::input().setFocus(dragged.get());
    return true;
}

bool Stelle::placer(const engine::TouchEvent& e) {
    if (!dragTouch || *dragTouch != e.id) return true;
    if (e.phase == engine::TouchPhase::Moved) {
        // From canvas to container coordinates: a touch at 700, 300 puts the star at 60, -100.
        dragged->x = e.x - 640;
        dragged->y = e.y - 400;
        return true;
    }
    if (endsTouch(e.phase)) {
        // Read before park moves the star away; otherwise each drop would be judged at the parking
        // place.
        const double x = dragged->x, y = dragged->y;
        dragTouch.reset();
        park();
        engine::input().setFocus(nullptr, e.id);
        findCoord(x, y);
    }
    return true;
}

int Stelle::holeAt(double x, double y) {
    for (int n = 1; n <= kHoles; ++n) {
        const Point& p = holes()[n - 1];
        // Boxes can overlap, and the lowest number wins. The point -58, -184 is 18 across from
        // hole 1 and 19 from hole 11, both under 22.5, so it counts as hole 1.
        if (std::abs(x - p.x) < kBoxW / 2 && std::abs(y - p.y) < kBoxH / 2) return n;
    }
    return 0;
}

void Stelle::findCoord(double x, double y) {
    const int target = holeAt(x, y);
    if (target) switchStars(source, target);
    else undo();
}

void Stelle::switchStars(int from, int to) {
    if (from < 1 || from > kHoles || sourceType == 0) return;
    // The source hole still has its type, so dropping a star on its own hole ends here too. Past
    // this test the two holes differ, and emptying one cannot wipe the other.
    if (type(to) != 0 || to == from) {
        undo();
        return;
    }
    showHole(to, sourceType);
    showHole(from, 0);
    playSound("trg_fusibile_in", 0.7);
    // Copied before the save and the test, since checkSolution reads actualSolution and not the
    // holes.
    for (int n = 1; n <= kHoles; ++n) actualSolution[n - 1] = type(n);
    savePosition();
    checkSolution();
}

void Stelle::undo() {
    // The guard covers a drop with no source hole noted. Otherwise the same type is shown again,
    // which brings the hidden picture back.
    if (source >= 1 && source <= kHoles) showHole(source, sourceType);
}

void Stelle::checkSolution() {
    if (isSolved == 1) return;
    for (size_t i = 0; i < solution.size(); ++i)
        if (actualSolution[i] != solution[i]) return;
    solve();
}

}  // namespace vh::minigame
