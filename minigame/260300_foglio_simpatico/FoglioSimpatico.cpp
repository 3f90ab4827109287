/*
 * Turns the position of a dragged sheet into five ink lines that appear step by step. placer just
 * moves and scales foglioGrp; a repeating timer calls positionCheck, which reads that position,
 * raises a line through showLine and saves. tenths_ holds the state, and both the pictures and the
 * record are derived from it through opacity.
 */
#include "minigame/260300_foglio_simpatico/FoglioSimpatico.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/online/gn.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"

namespace vh::minigame {

namespace {

struct Band {
    double yMin, yMax;
    int line;
};
// Both limits are excluded, so a sheet at y -90, -89 or between them raises nothing. The same
// holds at -114, the highest point placer allows.
constexpr Band kBands[] = {{-114, -90, 1}, {-89, -59, 2}, {-58, -10, 3}, {-9, 30, 4}, {31, 81, 5}};

}  // namespace

nlohmann::json FoglioSimpatico::startConfiguration() { return nlohmann::json::array({0, 0, 0, 0, 0}); }

int FoglioSimpatico::bandAt(double x, double y) {
    if (!(x > 80 && x < 190)) return 0;
    for (const Band& b : kBands)
        if (y > b.yMin && y < b.yMax) return b.line;
    return 0;
}

void FoglioSimpatico::readParams() {
    canStart = flag("canStart");
    // The saved opacities as whole tenths, 0 to 10.
    for (size_t i = 0; i < kLines; ++i) {
        // Missing or non-numeric entries count as 0. Rounding recovers the whole step from a
        // stored fraction, so 0.3 becomes 3.
        double v = 0;
        if (actualSolution.is_array() && i < actualSolution.size() && actualSolution[i].is_number())
            v = actualSolution[i].get<double>();
        tenths_[i] = std::clamp(static_cast<int>(std::lround(v * 10)), 0, 10);
    }
}

void FoglioSimpatico::writeRecord(nlohmann::json& record) {
    actualSolution = nlohmann::json::array();
    for (int n = 1; n <= kLines; ++n) actualSolution.push_back(opacity(n));
    Minigame::writeRecord(record);
}

void FoglioSimpatico::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void FoglioSimpatico::drawInit() {
    foglioGrp = engine::Group::create(centro.get());
    foglio = resourcePicture("minigame/260300_foglio_simpatico/foglio.png", 913, 680);
    if (foglio) {
        foglio->name = "foglio";
        foglioGrp->insert(foglio);
    }
    for (int n = 1; n <= kLines; ++n) {
        auto img = resourcePicture("minigame/260300_foglio_simpatico/lvl" + std::to_string(n) + ".png", 913, 680);
        if (img) {
            img->alpha = opacity(n);
            foglioGrp->insert(img);
        }
        lines[static_cast<size_t>(n - 1)] = img;
    }
    // A transparent sheet is either not laid yet or already solved. start below runs the tick in
    // the first case too; the sheet then rests at x 0, outside the bands, so no line rises.
    foglioGrp->alpha = canStart == -1 && isSolved != 1 ? 1 : 0;
    // The sheet's handler stays for the visit; a hidden sheet takes no touch.
    foglioGrp->addTouchListener([this](const engine::TouchEvent& e) { return placer(e); });
    start();
}

void FoglioSimpatico::start() {
    if (isSolved == 1) return;
    addListener();
}

// Replaces a running timer, so the second start made by sheetLaid does not double the pace.
// removeListener ends the tick but leaves the sheet's touch handler in place.
void FoglioSimpatico::addListener() {
    removeListener();
    checkTimer = engine::timers().performWithDelay(kTickMs, [this] { positionCheck(); }, 0);
}

void FoglioSimpatico::removeListener() {
    engine::timers().cancel(checkTimer);
    checkTimer = 0;
}

void FoglioSimpatico::sheetLaid() {
    canStart = -1;
    if (foglioGrp && isSolved != 1) foglioGrp->alpha = 1;
    start();
}

bool FoglioSimpatico::placer(const engine::TouchEvent& e) {
    if (!foglioGrp) return true;
    if (e.phase == engine::TouchPhase::Began) {
        // With the focus set, the sheet keeps getting the touch when the finger leaves it; the
        // release gives the focus back.
        engine::input().setFocus(foglioGrp.get());
    } else if (e.phase == engine::TouchPhase::Moved) {
        const double y = std::clamp(e.y - 550, -114.0, 262.0);
        const double x = std::clamp(e.x - 840, -350.0, 350.0);
        foglioGrp->x = x;
        foglioGrp->y = y;
        // The scale runs from 286 / 900, about 0.32, at y -114 to 662 / 900, about 0.74, at y 262.
        // A finger at (970, 500) puts the sheet at (130, -50), in band 3.
        foglioGrp->xScale = foglioGrp->yScale = (y + 400) / 900;
    } else if (endsTouch(e.phase)) {
        engine::TweenOptions o;
        o.time = 200;
        // Size alone is restored. The sheet stays where it was let go, so a line goes on rising
        // after the release if that spot is in a band.
        engine::tweens().to(foglioGrp, {{"xScale", 1}, {"yScale", 1}}, o);
        engine::input().setFocus(nullptr);
    }
    return true;
}

void FoglioSimpatico::positionCheck() {
    checkSolution();
    if (isSolved == 1) return;
    if (foglioGrp)
        if (const int line = bandAt(foglioGrp->x, foglioGrp->y)) showLine(line);
    // Every tick writes the record, also while the sheet is not laid yet.
    savePosition();
}

bool FoglioSimpatico::showLine(int line) {
    int& t = tenths_[static_cast<size_t>(line - 1)];
    if (t >= 10) return false;
    ++t;
    if (auto& img = lines[static_cast<size_t>(line - 1)]) img->alpha = opacity(line);
    return true;
}

void FoglioSimpatico::checkSolution() {
    if (isSolved == 1) return;
    // Whole tenths make the half-way test exact. A line starting at 0 needs five ticks, or 750 ms
    // in its band, so five empty lines take at least 25 raising ticks.
    for (int t : tenths_)
        if (t < 5) return;
    solve();
}

void FoglioSimpatico::presentSolve() {
    // The sheet vanishes with the module's display.
    if (mainContainer) mainContainer->alpha = 0;
    solvedShown();
}

}  // namespace vh::minigame
