/*
 * Runs a gear lock turned by a sideways drag. dragRotate feeds the finger's movement to
 * ruotaMeccanismo, and the release goes to fixRotation, which snaps the ring and lets
 * checkSolution(double) open or close the tile slot through moveCallback. drawInit builds the
 * pictures from the flags and saved angles and ends in start, which decides whether the drag area
 * listens. The angles live in the pictures themselves, so writeRecord reads them back from there.
 * Fitting the tile solves, and termina then plays the opening sequence.
 */
#include "minigame/210300_tomba/Tomba.h"

#include <cmath>
#include <string>

#include "engine/tween/Tween.h"
#include "runtime/online/gn.h"

namespace vh::minigame {

namespace {

// A missing key or a value that is not a number counts as 0, so get is not called on a type it
// would throw on.
double recordAngle(const nlohmann::json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

// The two fitted flags are folded to -1 or 0, while tasselloInserito and statoChiave keep their
// values because later code tells more of them apart.
void Tomba::readParams() {
    pezzoInserito = flag("pezzoInserito") == -1 ? -1 : 0;
    ruotaInserita = flag("ruotaInserita") == -1 ? -1 : 0;
    tasselloInserito = flag("tasselloInserito");
    statoChiave = flag("statoChiave");
    actualSolution = 0;
}

// The order matters: drawInit inserts into the groups of createGroups and ends in start, which can
// already attach the drag handler that uses gearSound.
void Tomba::init(const MinigameParams& params) {
    chiaveCallBack = params.chiaveCallBack;
    moveCallback = params.moveCallback;
    initCommon(params);
    gearSound.take("trg_ingranaggio_loop", 0.5);
    createGroups();
    drawInit();
}

// Offsets add up through the groups: the upper gear at (0, -130) in meccanismo stands at 640 + 39
// = 679, 400 + 28 - 130 = 298 in mainGrp. Insertion order is drawing order, so davanti covers the
// mechanism.
void Tomba::createGroups() {
    mainContainer = engine::Group::create();
    mainContainer->x = 640;
    mainContainer->y = 400;
    dietro = engine::Group::create();
    meccanismo = engine::Group::create();
    meccanismo->x = 39;
    meccanismo->y = 28;
    davanti = engine::Group::create();
    mainContainer->insert(dietro);
    mainContainer->insert(meccanismo);
    mainContainer->insert(davanti);
    if (mainGrp) mainGrp->insert(mainContainer);
}

std::shared_ptr<engine::Image> Tomba::picture(const char* file, double w, double h, double x, double y) {
    auto p = resourcePicture(std::string("minigame/210300_tomba/") + file, w, h);
    if (p) {
        p->x = x;
        p->y = y;
    }
    return p;
}

void Tomba::drawInit() {
    anello = picture("anello_lapide.png", 1280, 800, 0, 0);
    if (anello) dietro->insert(anello);

    const bool fragment = pezzoInserito == -1;
    segniCompleto = picture("segni_completo.png", 597, 597, 0, 0);
    cassettino = picture("cassettino.png", 105, 135, -455, -2);
    // In state 0 the drawer with the key already stands out at -455, where the empty one lies;
    // otherwise it starts at -300, from where termina slides it out.
    cassettinoChiave = picture("cassettino_chiave.png", 105, 135, statoChiave == 0 ? -455 : -300, -2);
    segniIncompleto = picture("segni_incompleto.png", 597, 597, 0, 0);
    su = picture("ingranaggio_su.png", 153, 153, 0, -130);
    giu = picture("ingranaggio_giu.png", 153, 153, 0, 130);
    ruota = picture("ruota.png", 181, 181, 0, 0);
    area = engine::Rect::create(0, 0, 1000, 400);
    area->alpha = hotAreaAlpha;
    area->isHitTestable = true;
    area->name = "meccanismo";
    for (auto& p : {segniCompleto, cassettino, cassettinoChiave, segniIncompleto, su, giu, ruota})
        if (p) meccanismo->insert(p);
    // Inserted after the gears, so the area lies above them and they do not take its touches.
    meccanismo->insert(area);
    if (segniCompleto) segniCompleto->name = "segni";
    if (su) su->name = "ingranaggioSu";
    if (giu) giu->name = "ingranaggioGiu";
    if (ruota) ruota->name = "ruotaCentro";
    if (cassettinoChiave) cassettinoChiave->name = "cassettinoChiave";

    const auto& rec = frameparams;
    setRing(recordAngle(rec, "ruotaGrandeAngle"));
    if (su) su->rotation = recordAngle(rec, "ruotaSopra");
    if (ruota) ruota->rotation = recordAngle(rec, "ruotaCentro");
    if (giu) giu->rotation = recordAngle(rec, "ruotaSotto");
    if (segniCompleto) segniCompleto->isVisible = fragment;
    if (segniIncompleto) segniIncompleto->isVisible = !fragment;
    if (cassettino) cassettino->isVisible = statoChiave == 1;
    if (cassettinoChiave) cassettinoChiave->isVisible = statoChiave != 1;
    if (ruota) ruota->isVisible = ruotaInserita == -1;

    lapide = picture("lapide.png", 1280, 800, 0, 0);
    tassello = picture("tassello.png", 1280, 800, 0, 0);
    for (auto& p : {lapide, tassello})
        if (p) davanti->insert(p);
    if (tassello) tassello->isVisible = tasselloInserito == 2;
    start();
}

double Tomba::ringAngle() const {
    if (segniCompleto) return segniCompleto->rotation;
    return segniIncompleto ? segniIncompleto->rotation.value() : 0;
}

// Both ring pictures get the same angle, so fitting the fragment swaps one for the other without a
// jump, and ringAngle can read whichever exists.
void Tomba::setRing(double a) {
    for (auto& p : {segniCompleto, segniIncompleto})
        if (p) p->rotation = a;
}

// Called again after each fitting, so fragment and wheel can come in either order: the first call
// returns without a listener, the second adds it. A solved lock gets the wheel's end pose from
// termina and stays deaf.
void Tomba::start() {
    if (isSolved == 1) {
        if (ruota) {
            ruota->rotation = 180;
            ruota->xScale = ruota->yScale = 1.4;
        }
        return;
    }
    if (pezzoInserito != -1 || ruotaInserita != -1) return;
    addListener();
}

void Tomba::addListener() {
    // Clearing first keeps a repeated call from stacking handlers, each of which would turn the
    // gears for the same move.
    removeListener();
    if (!area) return;
    area->addTouchListener([this](const engine::TouchEvent& e) { return dragRotate(e); });
    listening = true;
}

void Tomba::removeListener() {
    if (area) area->clearTouchListeners();
    // A detached handler hears no more of the touch it was following.
    dragTouch.reset();
    dragged = false;
    listening = false;
}

bool Tomba::dragRotate(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        // A second finger is swallowed while the first one holds the mechanism; it must not
        // replace storedX.
        if (dragTouch) return true;
        dragTouch = e.id;
        dragged = false;
        storedX = e.x;
        // The whole touch is the area's from here on, wherever it goes.
        engine::input().setFocus(area.get(), e.id);
        return false;   // the hotspot below sees the start of a tap too
    }
    if (!dragTouch || *dragTouch != e.id) return false;
    if (e.phase == engine::TouchPhase::Moved) {
        dragged = true;
        gearSound.resume();
        gearSound.pauseAfter(100);
        // Measured from the last event, not from the start of the touch: from x 300 to 290 gives d
        // = 10, a move to the left.
        const double d = storedX - e.x;
        storedX = e.x;
        ruotaMeccanismo(d);
        return true;
    }
    if (!endsTouch(e.phase)) return true;
    // Kept before the reset, since it decides below between a tap and a snap.
    const bool wasDrag = dragged;
    dragTouch.reset();
    dragged = false;
    engine::input().setFocus(nullptr, e.id);
    if (!wasDrag) {
        passOnTap(e);   // a tap: the hotspot below (the tile slot) takes its end
        return true;
    }
    fixRotation();
    return true;
}

void Tomba::passOnTap(const engine::TouchEvent& e) {
    // As the touch would have gone had the area not held it: to what lies
    // under the area at the point, top-most first, until one keeps it.
    const std::vector<engine::ObjectPtr> hits = engine::input().hitList(e.x, e.y);
    bool below = false;
    for (const engine::ObjectPtr& o : hits) {
        if (o.get() == area.get()) {
            below = true;
            continue;
        }
        // The list runs top-most first, so objects before the area are skipped. A handler run
        // earlier in this loop may have taken a later object off the stage, though the list still
        // holds it.
        if (!below || !o->inStage()) continue;
        engine::TouchEvent passed = e;
        passed.target = o.get();
        if (o->dispatchTouch(passed)) return;
    }
}

// With d = 10 and the upper gear at 40, the wheel gains 10, the upper gear goes to 30, the lower
// gear takes 40 and the ring gains 1. The upper angle must be read before it changes.
void Tomba::ruotaMeccanismo(double d) {
    if (ruota) ruota->rotation += d;
    const double upperBefore = upperAngle();
    if (su) su->rotation -= d;
    if (giu) giu->rotation = upperBefore;
    setRing(ringAngle() + 0.1 * d);
}

// Whole turns are removed one by one: 725 gives 5, -30 gives 330, and 720 gives 360, not 0.
double Tomba::wrapped(double a) {
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
    return a;
}

// For 50 degrees, k is about 4.86, so the candidates are 41.14 and 51.43; the upper is 1.43 away,
// the lower 8.86, and 51.43 wins.
double Tomba::calcNewAngle(double a) {
    const double k = a / kStep;
    const double nearest = std::round(k);
    // An angle on a step (within rounding) is that step.
    if (std::abs(k - nearest) < 1e-9) return nearest * 360.0 / kSteps;
    const double lower = std::floor(k), upper = std::ceil(k);
    const double lowA = lower * 360.0 / kSteps, upA = upper * 360.0 / kSteps;
    return upA - a < a - lowA ? upA : lowA;
}

void Tomba::fixRotation() {
    setRing(wrapped(ringAngle()));
    if (su) su->rotation = wrapped(su->rotation);
    if (ruota) ruota->rotation = wrapped(ruota->rotation);
    if (giu) giu->rotation = wrapped(giu->rotation);
    gearSound.resume();
    gearSound.pauseAfter(300);
    // No drag may start while the gears run to their step; done attaches the listener again.
    removeListener();
    const double a = ringAngle();
    const double target = calcNewAngle(a);
    // The factor ten matches the ring's 0.1 share of a drag: from 50 to 51.43 the ring gains 1.43,
    // so the wheel gains about 14.3.
    const double c = (target - a) * 10;
    auto& tw = engine::tweens();
    if (su) tw.to(su, {{"rotation", su->rotation - c}}, {.time = 300, .tag = kTag});
    if (ruota) tw.to(ruota, {{"rotation", ruota->rotation + c}}, {.time = 300, .tag = kTag});
    if (giu) tw.to(giu, {{"rotation", giu->rotation - c}}, {.time = 300, .tag = kTag});
    auto done = [this, target] {
        setRing(target);
        addListener();
        checkSolution(target);
    };
    auto ring = segniCompleto ? segniCompleto : segniIncompleto;
    if (ring) {
        // The other ring picture is not tweened and takes the target at once; done then sets both
        // to exactly the same angle.
        if (segniIncompleto && ring != segniIncompleto) segniIncompleto->rotation = target;
        tw.to(ring, {{"rotation", target}}, {.time = 300, .tag = kTag, .onComplete = done});
    } else {
        done();
    }
}

// Whole degrees are enough to tell the steps apart: step 4 floors to 41, step 5 to 51, step 6 to
// 61. moveCallback runs only when the slot's state changes, not after every snap.
void Tomba::checkSolution(double angle) {
    if (isSolved == 1) return;
    const int s = static_cast<int>(std::floor(angle));
    if (s == kOpenSign) {
        if (tasselloInserito != 1) {
            tasselloInserito = 1;
            if (moveCallback) moveCallback(1);
        }
    } else if (tasselloInserito != 0) {
        tasselloInserito = 0;
        if (moveCallback) moveCallback(0);
    }
}

void Tomba::inserisciFrammentoRuota() {
    pezzoInserito = -1;
    if (segniCompleto) segniCompleto->isVisible = true;
    if (segniIncompleto) segniIncompleto->isVisible = false;
    start();
}

void Tomba::inserisciRuota() {
    ruotaInserita = -1;
    if (ruota) ruota->isVisible = true;
    start();
}

void Tomba::inserisciTassello() {
    tasselloInserito = 2;
    if (tassello) tassello->isVisible = true;
    solve();
}

// Both drawer pictures stand at -455 by now, so hiding one and showing the other looks like the
// key leaving the drawer.
void Tomba::prendiChiave() {
    if (cassettinoChiave) cassettinoChiave->isVisible = false;
    if (cassettino) cassettino->isVisible = true;
    statoChiave = 1;
    if (chiaveCallBack) chiaveCallBack(1);
}

// The angle keys must stay the same as those drawInit reads.
void Tomba::writeRecord(nlohmann::json& record) {
    record["actualSolution"] = 0;
    record["isSolved"] = isSolved;
    record["ruotaGrandeAngle"] = ringAngle();
    record["ruotaSopra"] = upperAngle();
    record["ruotaCentro"] = wheelAngle();
    record["ruotaSotto"] = lowerAngle();
}

void Tomba::presentSolve() {
    gameUI().closeInventory(300);
    // Further moves of a finger still held down are then ignored by dragRotate.
    dragTouch.reset();
    termina();
}

// The wheel grows for 800 ms and turns for 1000 ms, which the 1800 ms of gear sound cover; then
// the drawer slides. Each path ends in solvedShown, also when a picture is missing.
void Tomba::termina() {
    gearSound.resume();
    gearSound.pauseAfter(1800);
    if (!ruota) {
        solvedShown();
        return;
    }
    // A snap still turning the wheel would work against the opening turn.
    engine::tweens().cancelTarget(ruota);
    engine::tweens().to(ruota, {{"xScale", 1.4}, {"yScale", 1.4}}, {.time = 800, .tag = kTag, .onComplete = [this] {
        engine::tweens().to(ruota, {{"rotation", 180}}, {.time = 1000, .tag = kTag, .onComplete = [this] {
            playSound("trg_mattonella_slide", 0.5);
            // Saved only now, when the wheel stands at 180, so the record holds its final angle.
            savePosition();
            if (!cassettinoChiave) {
                solvedShown();
                return;
            }
            engine::tweens().to(cassettinoChiave, {{"x", -455}},
                                {.time = 800, .tag = kTag, .onComplete = [this] { solvedShown(); }});
        }});
    }});
}

}  // namespace vh::minigame
