/*
 * Turns finger movement around a dial into wheel rotation, and the rotation at release into a
 * digit. ruotaGhiera follows the one touch held in turningTouch and adds up its movement. release
 * reads the digit and starts the run back, during which the wheel takes no touches. Only when the
 * wheel is home does the digit go to checkSolution, which collects three and compares them with
 * the solution. Two looping sounds accompany winding and return, resumed on demand and paused by
 * timers.
 */
#include "minigame/100400_telefono/Telefono.h"

#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/tween/Tween.h"
#include "runtime/online/gn.h"

namespace vh::minigame {

Telefono::Telefono() { solution = nlohmann::json::array({9, 1, 2}); }

void Telefono::readParams() {
    ghieraInserita = flag("ghieraInserita");
    // A partial code never survives leaving the frame.
    actualSolution = nlohmann::json::array();
}

void Telefono::init(const MinigameParams& params) {
    initCommon(params);
    createGroups();
    drawInit();
    andata = takeLoop("trg_telefono_andata_loop", 0.5);
    ritorno = takeLoop("trg_telefono_ritorno_loop", 0.5);
}

void Telefono::createGroups() {
    mainContainer = engine::Group::create();
    codeGrp = engine::Group::create();
    ghieraGrp = engine::Group::create();
    ghieraGrp->x = kPivotX;
    ghieraGrp->y = kPivotY;
    finecorsaGrp = engine::Group::create();
    // Later groups are drawn over earlier ones, so the finger stop lies above the wheel and the
    // code text below the dial.
    mainContainer->insert(codeGrp);
    mainContainer->insert(ghieraGrp);
    mainContainer->insert(finecorsaGrp);
    if (mainGrp) mainGrp->insert(mainContainer);
}

void Telefono::drawInit() {
    engine::TextOptions o;
    o.bold = true;
    o.size = 35;
    o.align = engine::TextAlign::Center;
    shownCode = engine::Text::create(o);
    shownCode->x = 700;
    shownCode->y = 350;
    shownCode->name = "codice";
    codeGrp->insert(shownCode);
    finecorsa = resourcePicture("minigame/100400_telefono/finecorsa.png", 1280, 800);
    if (finecorsa) {
        finecorsa->anchorX = finecorsa->anchorY = 0;
        finecorsaGrp->insert(finecorsa);
    }
    // The pivot of the assembly lies at 10 % of its width: the dial's centre
    // is 0.4 of a side to the right of it.
    const double centre = kSide * 0.4;
    // The offset is 372 * 0.4 = 148.8, and 303 + 148.8 = 451.8 is kCentreX, the point touch angles
    // are measured around. If the pivot or the side changes, kCentreX must follow.
    numeri = resourcePicture("minigame/100400_telefono/numeri.png", kSide, kSide);
    ghiera = resourcePicture("minigame/100400_telefono/ghiera.png", kSide, kSide);
    for (auto* p : {&numeri, &ghiera})
        if (*p) {
            (*p)->x = centre;
            ghieraGrp->insert(*p);
        }
    if (ghiera) {
        ghiera->alpha = 0;
        ghiera->name = "ghiera";
    }
    if (ghieraInserita == 1 || ghieraInserita == 2) inserisciGhiera();
    // A solved telephone starts in the pose where the swing of presentSolve ends.
    if (isSolved == 1) ghieraGrp->rotation = -180;
}

void Telefono::inserisciGhiera() {
    // A state of 0 becomes 1, while 2 is kept.
    ghieraInserita = std::max(ghieraInserita, 1);
    playSound("trg_fusibile_in", 0.8);
    if (ghiera) ghiera->alpha = 1;
    start();
}

void Telefono::start() {
    // Removing first leaves a single listener even when start is called again; two would count
    // every movement twice.
    removeListener();
    addListener();
}

void Telefono::addListener() {
    if (!ghiera || !(ghieraInserita == 1 || ghieraInserita == 2)) return;
    ghiera->addTouchListener([this](const engine::TouchEvent& e) { return ruotaGhiera(e); });
    listening = true;
}

void Telefono::removeListener() {
    if (ghiera) ghiera->clearTouchListeners();
    listening = false;
}

std::optional<int> Telefono::calcolaAngolo(double cx, double cy, double px, double py) {
    const double dx = px - cx, dy = py - cy;
    if (dx == 0 && dy == 0) return std::nullopt;
    double a = std::atan2(dy, dx) * 57.2957795;   // -180..180, clockwise on screen
    // The shift moves the break in the angles to the top of the dial: a raw -120.5, up and to the
    // left, becomes 239.5 and is rounded up to 240.
    if (a < -90) a += 360;                        // -90..270
    return static_cast<int>(std::ceil(a));
}

std::optional<int> Telefono::angleToNumber(double r) {
    // Each digit has an open window of 25 degrees followed by a gap of 5: 1 is read between 35 and
    // 60, 2 between 65 and 90, 9 between 275 and 300. A release in a gap, or at 35 or less, gives
    // no digit.
    for (int d = 1; d <= 9; ++d) {
        const double low = 35 + 30 * (d - 1), high = low + 25;
        if (r > low && r < high) return d;
    }
    if ((r > 305 && r < 330) || r > 330) return 0;
    return std::nullopt;
}

double Telefono::returnTime(std::optional<int> digit) {
    // A release without a digit returns in 200 ms. Digit 1 also takes 200 ms, 9 takes 1800, and 0
    // takes 2000 because it lies furthest round.
    if (!digit) return 200;
    return *digit == 0 ? 2000 : *digit * 200.0;
}

bool Telefono::ruotaGhiera(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        // While one finger winds, a second one is ignored and cannot replace the start angle.
        if (turningTouch) return true;
        auto a = calcolaAngolo(kCentreX, kCentreY, e.x, e.y);
        if (!a) return true;   // the exact centre: nothing to turn
        turningTouch = e.id;
        engine::input().setFocus(ghiera.get());
        startAngle = *a;
        return true;
    }
    if (!turningTouch || *turningTouch != e.id) return true;
    if (e.phase == engine::TouchPhase::Moved) {
        auto a = calcolaAngolo(kCentreX, kCentreY, e.x, e.y);
        if (!a) return true;
        soundHandler(true, 50);
        // The wrap takes the short way round: from 268 to -88 the raw difference is -356, which
        // becomes 4 degrees.
        double diff = std::fmod(*a - startAngle, 360.0);
        if (diff > 180) diff -= 360;
        if (diff < -180) diff += 360;
        ghiera->rotation += std::abs(diff);
        // The next move is measured from here, so the steps add up along the finger's path. Whole
        // turns are then dropped, which keeps the rotation within the range angleToNumber reads.
        startAngle = *a;
        while (ghiera->rotation > 360) ghiera->rotation -= 360;
        return true;
    }
    if (endsTouch(e.phase)) release();
    return true;
}

void Telefono::release() {
    engine::input().setFocus(nullptr);
    turningTouch.reset();
    startAngle = 0;
    // No new touch can wind the wheel while the tween below is driving its rotation back.
    removeListener();
    // The digit must be read before the tween starts to change the rotation.
    const auto digit = angleToNumber(ghiera->rotation);
    const double time = returnTime(digit);
    soundHandler(false, time);
    engine::tweens().to(ghiera, {{"rotation", 0}}, {.time = time, .tag = kTag, .onComplete = [this, digit] {
        playSound("trg_telefono_ritorno_fine", 1);
        // The wheel is armed again whether or not the telephone is solved; only the check of the
        // digit depends on that.
        addListener();
        if (isSolved != 1 && digit) checkSolution(*digit);
    }});
}

void Telefono::soundHandler(bool winding, engine::Ms time) {
    auto& loop = winding ? andata : ritorno;
    auto& timer = winding ? suonoTimerAndata : suonoTimerRitorno;
    if (!loop) return;
    engine::audio().resume(loop->channel);
    // Each call replaces the pending pause, so moves less than 50 ms apart keep the winding loop
    // sounding, and it stops soon after the finger does.
    if (timer) engine::timers().cancel(timer);
    timer = engine::timers().performWithDelay(time, [this, winding] {
        auto& l = winding ? andata : ritorno;
        (winding ? suonoTimerAndata : suonoTimerRitorno) = 0;
        if (l) engine::audio().pause(l->channel);
    });
}

std::vector<int> Telefono::dialled() const {
    std::vector<int> out;
    for (const auto& d : actualSolution) out.push_back(d.get<int>());
    return out;
}

void Telefono::drawActualCode() {
    std::string code;
    for (int d : dialled()) code += std::to_string(d);
    shownCode->setText(code);
    // A wrong code may still be fading for 500 ms when the next digit arrives, as digit 1 returns
    // in 200. Without the cancel, that fade would hide the new digit.
    engine::tweens().cancelTarget(shownCode);
    shownCode->alpha = 1;
}

void Telefono::checkSolution(int digit) {
    if (isSolved == 1) return;
    actualSolution.push_back(digit);
    drawActualCode();
    if (actualSolution.size() < 3) return;
    // Compared before the list is emptied below. The arrays must match digit for digit and in
    // order.
    const bool right = actualSolution == solution;
    engine::tweens().to(shownCode, {{"alpha", 0}}, {.time = 500, .tag = kTag});
    if (right) solve();
    else actualSolution = nlohmann::json::array();
}

// The whole record is replaced, so the dialled digits do not reach it.
void Telefono::writeRecord(nlohmann::json& record) { record = nlohmann::json{{"isSolved", isSolved}}; }

void Telefono::presentSolve() {
    playSound("trg_telefono_sportello", 1);
    // solvedShown waits for the end of the swing.
    engine::tweens().to(ghieraGrp, {{"rotation", -180}},
                        {.time = 1350, .easing = "inOutSine", .tag = kTag, .onComplete = [this] { solvedShown(); }});
}

}  // namespace vh::minigame
