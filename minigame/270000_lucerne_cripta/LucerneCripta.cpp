/*
 * Turns one lamp per tap, storing and judging the new state while the turn is still being drawn.
 * drawInit sets the angles from the entries readParams has checked, so the entries must be checked
 * before drawing. rotate takes the touch handlers off the lamps and its tween's completion puts
 * them back, which keeps two turns from overlapping. The halo fades are a separate loop in which a
 * finished fade starts the opposite one.
 */
#include "minigame/270000_lucerne_cripta/LucerneCripta.h"

#include <array>
#include <cmath>
#include <string>

#include "runtime/online/gn.h"
#include "engine/loop/Loop.h"

namespace vh::minigame {

namespace {

constexpr std::array<std::array<std::pair<double, double>, 6>, 3> kAt{{
    {{{-315, -35}, {-175, -32}, {-93, -32}, {45, -32}, {127, -30}, {262, -23}}},
    {{{-348, 126}, {-195, 129}, {-107, 131}, {51, 133}, {138, 133}, {290, 133}}},
    {{{-380, 312}, {-215, 321}, {-119, 323}, {56, 325}, {157, 322}, {318, 314}}},
}};

}  // namespace

LucerneCripta::LucerneCripta() { solution = nlohmann::json::array({1, 0, 2, 6, 0, 4, 3, 7, 1, 7, 0, 7}); }

nlohmann::json LucerneCripta::startConfiguration() {
    nlohmann::json j = nlohmann::json::array();
    for (int i = 0; i < kLamps; ++i) j.push_back(0);
    return j;
}

// Lamps count from 1, row by row: lamp 8 gives row index 7 / 6 = 1 and column index 7 % 6 = 1, so
// (-195, 129). A number outside 1 to 18 would index past the table.
std::pair<double, double> LucerneCripta::lampPosition(int lamp) {
    return kAt[static_cast<size_t>((lamp - 1) / 6)][static_cast<size_t>((lamp - 1) % 6)];
}

void LucerneCripta::readParams() {
    bool ok = actualSolution.is_array() && actualSolution.size() == kLamps;
    // Once ok is false the && chain stops before get<int>, so an entry that is not an integer is
    // never converted. One bad entry drops the whole record for the start configuration.
    if (ok)
        for (const auto& v : actualSolution) ok = ok && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 8;
    if (!ok) actualSolution = startConfiguration();
}

int LucerneCripta::entry(int lamp) const { return actualSolution[static_cast<size_t>(lamp - 1)].get<int>(); }

void LucerneCripta::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void LucerneCripta::drawInit() {
    loadSheet("minigame.270000_lucerne_cripta.270000_lucerne_cripta");
    for (int n = 1; n <= kLamps; ++n) {
        const int row = (n - 1) / 6 + 1;
        const bool mirrored = (n - 1) % 6 >= 3;
        Lamp l;
        l.grp = engine::Group::create(centro.get());
        auto [x, y] = lampPosition(n);
        l.grp->x = x;
        l.grp->y = y;
        l.hot = engine::Rect::create(0, 0, 60, 60);
        l.hot->alpha = hotAreaAlpha;
        l.hot->isHitTestable = true;
        l.hot->name = "lucerna" + std::to_string(n);
        l.grp->insert(l.hot);
        l.luce = sheetImage("luce" + std::to_string(row));
        l.alone = sheetImage("luce" + std::to_string(row) + "_alone");
        for (auto* img : {&l.luce, &l.alone})
            if (*img) {
                if (mirrored) (*img)->xScale = -1;
                l.grp->insert(*img);
            }
        if (l.alone) l.alone->blendMode = engine::BlendMode::Add;
        // Entries of the bottom row are ignored here, so those lamps stand upright whatever the
        // record holds.
        if (row < 3) l.grp->rotation = entry(n) * 45.0;
        lucerneGrpArr.push_back(l);
    }
    // pulseTo looks its lamp up in lucerneGrpArr, so the fades start once the array is filled.
    for (int n = 1; n <= kLamps; ++n) pulseIn(n);
    start();
}

void LucerneCripta::start() {
    if (isSolved == 1) return;
    addListener();
}

void LucerneCripta::addListener() {
    // Clearing first leaves one handler per lamp however often this is called.
    removeListener();
    for (int n = 1; n <= kTurning; ++n)
        lucerneGrpArr[n - 1].hot->addTouchListener([this, n](const engine::TouchEvent& e) { return rotate(n, e); });
    listening = true;
}

void LucerneCripta::removeListener() {
    for (auto& l : lucerneGrpArr) l.hot->clearTouchListeners();
    listening = false;
}

bool LucerneCripta::rotate(int lamp, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return true;
    Lamp& l = lucerneGrpArr[lamp - 1];
    playSound("trg_ingranaggio_gira", 0.3);
    removeListener();
    double target = l.grp->rotation + 45;
    engine::TweenOptions o;
    o.time = kTurnMs;
    o.onComplete = [this, lamp] {
        Lamp& done = lucerneGrpArr[lamp - 1];
        done.trans = 0;
        // The last step from 315 runs to 360, so the tween turns onward instead of back; the angle
        // then wraps to 0, keeping the next target at 45.
        if (done.grp->rotation >= 360) done.grp->rotation = 0;
        if (isSolved != 1) addListener();
    };
    l.trans = engine::tweens().to(l.grp, {{"rotation", target}}, o);
    if (target >= 360) target = 0;
    // The entry comes from the target, not from the angle on screen: a lamp at 45 stores 90 / 45 =
    // 2 at once, and one at 315 stores 0.
    actualSolution[static_cast<size_t>(lamp - 1)] = static_cast<int>(std::floor(target / 45));
    savePosition();
    checkSolution();
    return true;
}

void LucerneCripta::checkSolution() {
    if (isSolved == 1) return;
    bool match = true;
    // solution has twelve entries, so the six lamps of the bottom row take no part in the test.
    for (size_t i = 0; i < solution.size(); ++i) match = match && actualSolution[i] == solution[i];
    if (match) solve();
    savePosition();
}

void LucerneCripta::presentSolve() {
    playSound("trg_cassetto_metallo_grande_aperto", 0.4);
    solvedShown();
}

// Each fade draws its own length between 1000 and 2000 ms, so the halos drift out of step. thenIn
// names the fade that follows this one, not the present one.
void LucerneCripta::pulseTo(int lamp, double alpha, bool thenIn) {
    Lamp& l = lucerneGrpArr[static_cast<size_t>(lamp - 1)];
    if (!l.alone) return;
    engine::tweens().cancel(l.pulse);
    engine::TweenOptions o;
    o.time = engine::loop().random().range(1000, 2000);
    o.onComplete = [this, lamp, thenIn] {
        if (thenIn) pulseIn(lamp);
        else pulseOut(lamp);
    };
    l.pulse = engine::tweens().to(l.alone, {{"alpha", alpha}}, o);
}

void LucerneCripta::pulseIn(int lamp) { pulseTo(lamp, 0.8, false); }
void LucerneCripta::pulseOut(int lamp) { pulseTo(lamp, 0.3, true); }

void LucerneCripta::clear(int lamp) {
    Lamp& l = lucerneGrpArr[static_cast<size_t>(lamp - 1)];
    engine::tweens().cancel(l.pulse);
    l.pulse = 0;
}

}  // namespace vh::minigame
