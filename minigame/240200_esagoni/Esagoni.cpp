/*
 * Runs a door of turning tiles. drawInit places the tiles from the board in actualSolution and
 * ends in start, which opens the halves or attaches the listeners. A tap goes through rotate,
 * whose chained tweens end in turned; that writes the new value to the board and calls
 * checkSolution, which tests and saves it. Tile n has index n - 1 both in tiles and in the board,
 * and the two must stay in step.
 */
#include "minigame/240200_esagoni/Esagoni.h"

#include <string>

#include "engine/tween/Tween.h"
#include "runtime/online/gn.h"

namespace vh::minigame {

Esagoni::Esagoni() = default;

nlohmann::json Esagoni::startConfiguration() {
    return nlohmann::json::array({2, 3, 4, 5, 0, 1, 0, 3, 0, 2, 2, 1, 0, 4, 0, 5, 0, 0, 2, 1, 1, 2});
}

// One bad entry rejects the whole board, not just that tile. The type test comes before get, and
// the rest of the code then relies on 22 integers from 0 to 5.
void Esagoni::readParams() {
    ampollaVisibile = flag("ampollaVisibile");
    bool ok = actualSolution.is_array() && actualSolution.size() == kTiles;
    if (ok)
        for (const auto& v : actualSolution) ok = ok && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 5;
    if (!ok) actualSolution = startConfiguration();
}

void Esagoni::createGroups() {
    mainContainer = engine::Group::create();
    mainContainer->x = 640;
    mainContainer->y = 400;
    dietro = engine::Group::create();
    centro = engine::Group::create();
    davanti = engine::Group::create();
    leftHalf = engine::Group::create();
    rightHalf = engine::Group::create();
    leftHalf->name = "metaSinistra";
    rightHalf->name = "metaDestra";
    centro->insert(leftHalf);
    centro->insert(rightHalf);
    mainContainer->insert(dietro);
    mainContainer->insert(centro);
    mainContainer->insert(davanti);
    if (mainGrp) mainGrp->insert(mainContainer);
}

void Esagoni::drawInit() {
    loadSheet("minigame.240200_esagoni.240200_esagoni");
    esternoDx = sheetImage("esterno_dx");
    if (esternoDx) rightHalf->insert(esternoDx);
    esternoSx = sheetImage("esterno_sx");
    if (esternoSx) leftHalf->insert(esternoSx);
    ampolla = sheetImage("ampolla");
    if (ampolla) {
        ampolla->name = "ampolla";
        // The value 1 means the flask is hidden, as hideFlask sets it.
        ampolla->isVisible = ampollaVisibile != 1;
        dietro->insert(ampolla);
    }
    muro = sheetImage("muro");
    if (muro) davanti->insert(muro);
    // n runs on across the rows, which begin at tiles 1, 6, 12 and 17. Tile 9 is row 2, column 4:
    // x = -331 + 3 * 134 = 71, y = -208 + 116 = -92.
    int n = 0;
    for (int r = 1; r <= 4; ++r) {
        const int count = r % 2 == 1 ? 5 : 6;
        const double startX = r % 2 == 1 ? -263 : -331;
        for (int c = 1; c <= count; ++c) {
            ++n;
            engine::ObjectPtr tile = sheetImage(std::to_string(r) + "_" + std::to_string(c));
            if (!tile) tile = engine::Rect::create(0, 0, 135, 156);
            tile->x = startX + (c - 1) * 134;
            tile->y = -208 + (r - 1) * 116;
            tile->rotation = actualSolution[n - 1].get<int>() * 60;
            tile->name = "esagono" + std::to_string(n);
            (c <= 2 ? leftHalf : rightHalf)->insert(tile);
            tiles.push_back(tile);
        }
    }
    start();
}

void Esagoni::start() {
    if (isSolved == 1) {
        rightHalf->x = 1000;
        leftHalf->x = -1000;
        return;
    }
    addListener();
}

// Needs tiles filled, so drawInit calls start last.
void Esagoni::addListener() {
    removeListener();
    for (int n = 1; n <= kTiles; ++n)
        tiles[n - 1]->addTouchListener([this, n](const engine::TouchEvent& e) { return rotate(n, e); });
    listening = true;
}

void Esagoni::removeListener() {
    for (auto& t : tiles) t->clearTouchListeners();
    listening = false;
}

bool Esagoni::rotate(int n, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return true;
    removeListener();   // one turn at a time
    playSound("trg_esagoni_rotazione", 0.5);
    auto tile = tiles[n - 1];
    // Brought forward within its half, so the grown tile is not covered by its neighbours there.
    tile->toFront();
    const double target = tile->rotation + 60;
    auto& tw = engine::tweens();
    tw.to(tile, {{"xScale", 1.05}, {"yScale", 1.05}}, {.time = 100, .tag = kTag, .onComplete = [this, n, target] {
        engine::tweens().to(tiles[n - 1], {{"rotation", target}}, {.time = 400, .tag = kTag, .onComplete = [this, n] {
            engine::tweens().to(tiles[n - 1], {{"xScale", 1}, {"yScale", 1}},
                                {.time = 100, .tag = kTag, .onComplete = [this, n] { turned(n); }});
        }});
    }});
    return true;
}

// Takes off or adds one turn at most, which is enough here: a tile at 300 turns to 360 and becomes
// 0.
double Esagoni::normalised(double a) {
    if (a > 360) a -= 360;
    if (a < 0) a += 360;
    if (a == 360) a = 0;
    return a;
}

void Esagoni::turned(int n) {
    if (isSolved != 1) addListener();
    auto tile = tiles[n - 1];
    tile->rotation = normalised(tile->rotation);
    // Adding 0.5 rounds to the nearest step, so 179.99 gives 3; the remainder turns a 359.99 that
    // rounds to 6 into 0.
    actualSolution[n - 1] = static_cast<int>(tile->rotation / 60 + 0.5) % 6;
    checkSolution();
}

// Expects a full board as readParams leaves it. Even values are turns of 0, 120 or 240 degrees;
// the start board fails at tile 6, which is 1.
bool Esagoni::solves(const nlohmann::json& b) {
    auto v = [&](int tile) { return b[tile - 1].get<int>(); };
    for (int t : {6, 7, 9, 10, 13, 14, 15, 16, 19})
        if (v(t) != 0) return false;
    for (int t : {4, 8, 18, 20})
        if (v(t) % 2 != 0) return false;
    if (v(1) == 1 || v(1) == 5) return false;
    if (v(2) == 1 || v(2) == 3) return false;
    return true;
}

void Esagoni::checkSolution() {
    if (isSolved == 1) return;
    if (solves(actualSolution)) solve();
    // Saved after every turn, solved or not, so a half-done board survives leaving.
    savePosition();
}

// The tiles are children of the halves and slide along with them. solvedShown is called at once
// and does not wait for the slide; only the right half's tween carries the closing sound, so it
// plays once.
void Esagoni::presentSolve() {
    auto& tw = engine::tweens();
    tw.to(rightHalf, {{"x", 600}}, {.time = 3700, .tag = kTag, .onComplete = [] { playSound("trg_leva_insert", 0.3); }});
    tw.to(leftHalf, {{"x", -400}}, {.time = 3700, .tag = kTag});
    playSound("trg_ingranaggio_metallo_02", 0.5);
    solvedShown();
}

void Esagoni::hideFlask() {
    ampollaVisibile = 1;
    if (ampolla) ampolla->isVisible = false;
}

}  // namespace vh::minigame
