#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"

#include <cmath>
#include <string>

#include "runtime/online/gn.h"
#include "engine/tween/Tween.h"

namespace vh::minigame {

namespace {

// Tiles per column, and the rule that places them: tile i of a column at
// y = 400 + (i - 1) x 90 + the column's offset + its nudge, x = 560 + the
// column's base, 55 further left on the indented rows. These are the
// panel's own places; the whole panel is then shifted 80 units to the left,
// which puts the missing tile on the frame's hotspot where it is fitted
// (its centre at 480, 585).
constexpr int kColumnTiles[3] = {5, 5, 3};
constexpr double kColumnOffset[3] = {-175, -177, -85};
constexpr double kColumnBase[3] = {0, 160, 320};
constexpr double kRadius = 50;

// Column (0-based) and row (1-based) of tile k.
std::pair<int, int> place(int tile) {
    int c = 0;
    while (c < 2 && tile > kColumnTiles[c]) tile -= kColumnTiles[c++];
    return {c, tile};
}

std::string frameName(int tile) {
    auto [c, i] = place(tile);
    return std::to_string(c + 1) + "_" + std::to_string(i);
}

}  // namespace

nlohmann::json TessereTriangoli::startConfiguration() {
    return nlohmann::json::array({0, 2, 1, 0, 2, 1, 1, 0, 0, 2, 2, 1, 2});
}

std::array<double, 2> TessereTriangoli::tileCentre(int tile) {
    auto [c, i] = place(tile);
    const bool even = i % 2 == 0;
    const double nudge = c == 0 ? (even ? 2 : 0) : c == 1 ? (even ? 0 : 1) : 0;
    const bool indented = c == 0 ? even : !even;
    return {560 + kColumnBase[c] - (indented ? 55 : 0), 400 + (i - 1) * 90 + kColumnOffset[c] + nudge};
}

double TessereTriangoli::normalised(double angle) {
    if (angle > 360) angle -= 360;
    if (angle < 0) angle += 360;
    if (angle == 360) angle = 0;
    return angle;
}

void TessereTriangoli::readParams() {
    // A board of another shape is not this puzzle's: start afresh.
    bool ok = actualSolution.is_array() && actualSolution.size() == kTiles;
    for (size_t k = 0; ok && k < actualSolution.size(); ++k)
        ok = actualSolution[k].is_number_integer() && actualSolution[k].get<int>() >= 0 && actualSolution[k].get<int>() <= 2;
    if (!ok) actualSolution = startConfiguration();
    canStart = flag("canStart");
}

int TessereTriangoli::count(int tile) const { return actualSolution[tile - 1].get<int>(); }

void TessereTriangoli::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void TessereTriangoli::drawInit() {
    loadSheet("minigame.170300_tessere_triangoli.170300_triangoli");
    for (int k = 1; k <= kTiles; ++k) {
        const auto [cx, cy] = tileCentre(k);
        const double angle = count(k) * 120;
        engine::ObjectPtr tile = sheetImage(frameName(k));
        if (!tile) {   // a tile the sheet lacks: a clear stand-in that still turns
            tile = engine::Rect::create(0, 0, 150, 170);
            tile->fill = {1, 1, 1, 0};
        }
        tile->name = "tessera" + std::to_string(k);
        tile->x = cx - 640;
        tile->y = cy - 400;
        tile->rotation = angle;
        centro->insert(tile);
        tessere.push_back(tile);
        auto circle = engine::Circle::create(cx - 640, cy - 400, kRadius);
        circle->alpha = hotAreaAlpha;
        circle->isHitTestable = true;
        circle->rotation = angle;
        circle->name = "triangolo" + std::to_string(k);
        centro->insert(circle);
        hotArea.push_back(circle);
    }
    centro->x -= kShift;
    start();
}

void TessereTriangoli::start() {
    if (tessere.size() != kTiles) return;
    tessere[kMissingTile - 1]->alpha = 0;
    if (canStart > -1) return;
    tessere[kMissingTile - 1]->alpha = 1;
    if (isSolved == 1) return;
    addListener();
}

void TessereTriangoli::addListener() {
    removeListener();
    for (int k = 1; k <= static_cast<int>(hotArea.size()); ++k)
        hotArea[k - 1]->addTouchListener([this, k](const engine::TouchEvent& e) { return rotate(k, e); });
    listening = true;
}

void TessereTriangoli::removeListener() {
    for (auto& c : hotArea) c->clearTouchListeners();
    listening = false;
}

bool TessereTriangoli::rotate(int tile, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began || !listening) return false;
    removeListener();
    turningTile = tile;
    const auto& pic = tessere[tile - 1];
    const double target = hotArea[tile - 1]->rotation + 120;
    pic->toFront();
    playSound("trg_triangoli_rotazione", 0.4);
    // Swell, turn, settle: one tween after the other, 650 ms in all.
    engine::tweens().to(pic, {{"xScale", 1.05}, {"yScale", 1.05}},
                        {.time = kSwellTime, .tag = kTag, .onComplete = [this, tile, target] {
                             const auto& p = tessere[tile - 1];
                             engine::tweens().to(p, {{"rotation", target}},
                                                 {.time = kTurnTime, .tag = kTag, .onComplete = [this, tile] {
                                                      engine::tweens().to(tessere[tile - 1], {{"xScale", 1}, {"yScale", 1}},
                                                                          {.time = kSwellTime, .tag = kTag,
                                                                           .onComplete = [this, tile] { finishTurn(tile); }});
                                                  }});
                         }});
    return false;
}

void TessereTriangoli::finishTurn(int tile) {
    turningTile = 0;
    addListener();
    const auto& pic = tessere[tile - 1];
    pic->rotation = normalised(pic->rotation);
    actualSolution[tile - 1] = static_cast<int>(std::lround(pic->rotation / 120)) % 3;
    hotArea[tile - 1]->rotation = pic->rotation;
    checkSolution();
}

void TessereTriangoli::checkSolution() {
    if (isSolved == 1) return;
    bool solved = true;
    for (int k = 1; k <= kTiles; ++k) solved = solved && count(k) == 0;
    if (solved) solve();
    savePosition();
}

void TessereTriangoli::presentSolve() {
    playSound("trg_libro_apertura", 0.6);
    solvedShown();
}

}  // namespace vh::minigame
