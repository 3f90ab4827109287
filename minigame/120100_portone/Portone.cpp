/*
 * Keeps the angles of two wheels and their lions in actualSolution and turns them by touch.
 * readParams takes in the flags and the record, drawInit fills the gaps in the angles and draws
 * them, and start shows what is fitted and begins listening. A touch goes through rotate to turn,
 * which changes the board first and animates afterwards; the end of the wheel's tween lets the
 * wheels listen again and runs checkSolution, which reports to the host and saves. The flag
 * turning, shared by these steps, keeps turns from overlapping.
 */
#include "minigame/120100_portone/Portone.h"

#include <cmath>
#include <string>

#include "engine/tween/Tween.h"
#include "runtime/core/VHDB.h"

namespace vh::minigame {

namespace {
constexpr double kWheelX = 126, kWheelY = -10;
// An angle as the record keeps it: a whole number when it is one.
nlohmann::json stored(double a) {
    // The tolerance absorbs rounding noise: 330.0000000001 is kept as the integer 330, while 12.5
    // stays a fraction.
    const double r = std::round(a);
    if (std::abs(a - r) < 1e-9) return static_cast<int>(r);
    return a;
}
}  // namespace

// Both pairs are empty on purpose: drawInit then fills each angle with its own start value.
nlohmann::json Portone::startConfiguration() { return nlohmann::json::array({nlohmann::json::array(), nlohmann::json::array()}); }

// One correction is enough for a single step from a stored angle below 360: 330 + 30 gives 360,
// which becomes 0, so the test for the rest position can compare with 0 exactly.
double Portone::inRange(double a) {
    if (a > 360) return a - 360;
    if (a < 0) return a + 360;
    if (a == 360) return 0;
    return a;
}

void Portone::readParams() {
    canRotatateSx = flag("canRotatateSx");
    canRotatateDx = flag("canRotatateDx");
    keySx = flag("keySx");
    keyDx = flag("keyDx");
    // Two entries must exist after this, because angle() indexes the pair without checking that it
    // is there.
    if (!actualSolution.is_array()) actualSolution = startConfiguration();
    while (actualSolution.size() < 2) actualSolution.push_back(nlohmann::json::array());
}

void Portone::init(const MinigameParams& params) {
    // The callbacks are stored before the base init, so they are in place for any start or check
    // it leads to.
    canBeSolved_ = params.canBeSolved;
    goTo_ = params.goTo;
    Minigame::init(params);
}

// A pair that is no array, is too short or holds something other than a number gives `missing`, so
// a damaged record falls back angle by angle.
double Portone::angle(int pair, int index, double missing) const {
    const auto& p = actualSolution[pair];
    if (!p.is_array() || p.size() <= static_cast<size_t>(index) || !p[index].is_number()) return missing;
    return p[index].get<double>();
}

void Portone::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

// The group comes back even when the sheet has no such picture, which is why the wheels and lions
// are used without null checks while the keys need them.
std::shared_ptr<engine::Group> Portone::pieceGroup(const std::string& frame, double x, double y, const std::string& name) {
    auto g = engine::Group::create();
    g->x = x;
    g->y = y;
    g->name = name;
    if (auto img = sheetImage(frame)) g->insert(img);
    return g;
}

void Portone::drawInit() {
    loadSheet("minigame.120100_portone.120100_portone");
    ruota_sx = pieceGroup("ruota_sx", -kWheelX, kWheelY, "ruota_sx");
    ruota_dx = pieceGroup("ruota_dx", kWheelX, kWheelY, "ruota_dx");
    centro->insert(ruota_sx);
    centro->insert(ruota_dx);
    maschera = sheetImage("maschera");
    if (maschera) davanti->insert(maschera);
    leone_dx = pieceGroup("leone_dx", kWheelX, kWheelY, "leone_dx");
    leone_sx = pieceGroup("leone_sx", -kWheelX, kWheelY, "leone_sx");
    davanti->insert(leone_dx);
    davanti->insert(leone_sx);
    chiaveDx = sheetImage("chiave_dx");
    chiaveSx = sheetImage("chiave_sx");
    for (auto* k : {chiaveDx.get(), chiaveSx.get()})
        if (k) k->alpha = 0;
    if (chiaveDx) {
        chiaveDx->name = "chiave_dx";
        davanti->insert(chiaveDx);
    }
    if (chiaveSx) {
        chiaveSx->name = "chiave_sx";
        davanti->insert(chiaveSx);
    }
    // The angles of the record, start values where one is missing.
    actualSolution = nlohmann::json::array({nlohmann::json::array({stored(angle(0, 0, kStartSx)), stored(angle(0, 1, 0))}),
                                            nlohmann::json::array({stored(angle(1, 0, kStartDx)), stored(angle(1, 1, 0))})});
    ruota_sx->rotation = angle(0, 0, kStartSx);
    leone_sx->rotation = angle(0, 1, 0);
    ruota_dx->rotation = angle(1, 0, kStartDx);
    leone_dx->rotation = angle(1, 1, 0);
    // Lions start out hidden, and start() shows the fitted ones.
    leone_sx->alpha = leone_dx->alpha = 0;
    start();
}

void Portone::start() {
    if (!ruota_sx) return;
    // The key tests come before addListener, which refuses to listen while canBePlayed is 0.
    if (keyDx == -1) {
        if (chiaveDx) chiaveDx->alpha = 1;
        canBePlayed = 0;
    }
    if (keySx == -1) {
        if (chiaveSx) chiaveSx->alpha = 1;
        canBePlayed = 0;
    }
    if (canRotatateDx == -1) leone_dx->alpha = 1;
    if (canRotatateSx == -1) leone_sx->alpha = 1;
    if (isSolved == 1) return;
    addListener();
    savePosition();
    if (keySx == -1 && keyDx == -1) {
        // The callback is copied first, so the running function stays alive even if the call
        // replaces goTo_.
        if (auto go = goTo_) go();
    }
    if (keySx == 0 && keyDx == 0) canBePlayed = 1;
}

void Portone::addListener() {
    // Clearing first keeps a repeated start from stacking a second listener on a wheel.
    removeListener();
    // One turn at a time: the wheels listen again when it ends.
    if (canBePlayed != 1 || turning || !ruota_sx) return;
    if (canRotatateDx == -1)
        ruota_dx->addTouchListener([this](const engine::TouchEvent& e) { return rotate(Wheel::Dx, e); });
    if (canRotatateSx == -1)
        ruota_sx->addTouchListener([this](const engine::TouchEvent& e) { return rotate(Wheel::Sx, e); });
}

void Portone::removeListener() {
    for (auto* w : {ruota_sx.get(), ruota_dx.get()})
        if (w) w->clearTouchListeners();
}

bool Portone::listening(Wheel w) const {
    const auto& g = w == Wheel::Sx ? ruota_sx : ruota_dx;
    return g && g->hasTouchListeners();
}

bool Portone::rotate(Wheel w, const engine::TouchEvent& e) {
    // The touch is not consumed and may reach the other wheel as well; turning, set by the first
    // one, refuses it there.
    if (e.phase != engine::TouchPhase::Began || turning) return false;
    turn(w);
    return false;
}

void Portone::turn(Wheel w) {
    playSound("trg_ingranaggio_gira", 0.5);
    turning = true;
    removeListener();
    // The board takes the turn at once, so that a save during the turn (a
    // key fitted meanwhile) or leaving before it ends keeps whole steps.
    const int pair = w == Wheel::Sx ? 0 : 1;
    // From their start values the left wheel needs six turns to reach 0 (180 to 360) and the right
    // wheel two (300 to 360).
    const double wheelTo = angle(pair, 0, 0) + kStep, lionTo = angle(pair, 1, 0) + kStep;
    actualSolution[pair] = nlohmann::json::array({stored(inRange(wheelTo)), stored(inRange(lionTo))});
    auto l = lion(w);
    auto g = wheel(w);
    // The tween aims at the angle before wrapping, so 330 runs on to 360 instead of back to 0; the
    // wrap follows when it ends.
    engine::tweens().to(l, {{"rotation", l->rotation + kStep}}, {.time = kTurnTime, .onComplete = [l] {
                            l->rotation = inRange(l->rotation);
                        }});
    engine::tweens().to(g, {{"rotation", g->rotation + kStep}}, {.time = kTurnTime, .onComplete = [this, g] {
                            g->rotation = inRange(g->rotation);
                            // turning must be cleared before addListener, which would otherwise
                            // return without attaching anything.
                            turning = false;
                            addListener();
                            checkSolution();
                        }});
}

void Portone::checkSolution() {
    if (isSolved == 1 || !ruota_sx) return;
    // A key fitted during the turn stays in: its hole is not written back.
    if (keySx != -1 && keyDx != -1) {
        // Both wheels count together: left 0 with right 330 reports 2, and only 0 with 0 reports
        // 1. The lions' angles play no part.
        if (auto report = canBeSolved_) report(angle(0, 0, kStartSx) == 0 && angle(1, 0, kStartDx) == 0 ? 1 : 2);
    }
    savePosition();
}

void Portone::savePosition() {
    frameparams["actualSolution"] = actualSolution;
    if (hasVhdb()) vhdb().setFrameParams(frameId, frameparams);
}

}  // namespace vh::minigame
