/*
 * Lets a finger turn a wheel to an angle and plays the long animation that follows the solve. A
 * drag goes through rotate, whose release picks a target with snapTarget, saves it and starts a
 * tween; finishSnap then settles the angle, puts the listener back and has checkSolution report
 * the result through setStato. Reaching angle 0 does not solve the puzzle by itself:
 * inserisciSpilla calls solve. While the picture is still moving, actualSolution already holds the
 * target, and the snapping flag lets a snap be settled once, by the tween's end or by onLeave.
 */
#include "minigame/280100_tombino/Tombino.h"

#include <array>
#include <cmath>

#include "runtime/online/gn.h"
#include "engine/input/Input.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"

namespace vh::minigame {

namespace {

// Where thread i and blade i stand in the blade group.
constexpr std::array<std::pair<double, double>, 5> kBladeAt{{{-92, -145}, {122, -129}, {168, 81}, {-11, 189}, {-174, 54}}};

// Starts very slowly and rushes at the end: half the time gives 0.0625 of the way.
double inQuart(double p) { return p * p * p * p; }

engine::TweenOptions tagged(engine::Ms time, engine::Ms delay = 0, engine::Easing easing = {}) {
    engine::TweenOptions o;
    o.time = time;
    o.delay = delay;
    o.easing = easing;
    o.tag = Tombino::kTag;
    return o;
}

}  // namespace

// Both params are stored before the base init, so that backGroup is already there when
// createGroups needs it.
void Tombino::init(const MinigameParams& params) {
    backGroup = params.backGrp;
    setStato = params.setStato;
    Minigame::init(params);
}

void Tombino::readParams() {
    // get<double>() throws on a json value that is not a number, so the later reads rely on this
    // default.
    if (!actualSolution.is_number()) actualSolution = kStartAngle;
}

// During a drag or a snap the picture's rotation and the stored angle differ; the picture wins
// when there is one.
double Tombino::angle() const { return ruota_segni ? ruota_segni->rotation.value() : actualSolution.get<double>(); }

void Tombino::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
    backGrp = engine::Group::create();
    backGrp->x = 640;
    backGrp->y = 400;
    if (backGroup) backGroup->insert(backGrp);
}

void Tombino::drawInit() {
    canaleAudio.take("trg_ingranaggio_metallo_02", 0.5);
    loadSheet("minigame.280100_tombino.280100_tombino");
    // A missing picture comes back null and its member stays null, which is why later code tests
    // the pictures before using them.
    auto put = [](const std::shared_ptr<engine::Group>& g, std::shared_ptr<engine::Image> img, double x = 0,
                  double y = 0) {
        if (!img) return img;
        img->x = x;
        img->y = y;
        g->insert(img);
        return img;
    };
    lava = put(backGrp, sheetImage("lava"));
    pozzo = put(backGrp, sheetImage("pozzo"));
    occhio = put(backGrp, sheetImage("occhio"));
    tentacoli = put(backGrp, sheetImage("tentacoli"));
    lameGrp = engine::Group::create(backGrp.get());
    for (int i = 1; i <= 5; ++i)
        put(lameGrp, sheetImage("filo" + std::to_string(i)), kBladeAt[i - 1].first, kBladeAt[i - 1].second);
    disco = engine::Circle::create(0, 0, 10);
    disco->fill = {1, 0, 0, 1};
    disco->blendMode = engine::BlendMode::Add;
    lameGrp->insert(disco);
    for (int i = 1; i <= 5; ++i)
        put(lameGrp, sheetImage("lame" + std::to_string(i)), kBladeAt[i - 1].first, kBladeAt[i - 1].second);

    const double a = actualSolution.get<double>();
    ruota_segni = put(centro, sheetImage("ruota_segni"), 4, 6);
    if (ruota_segni) {
        ruota_segni->name = "ruota_segni";
        ruota_segni->rotation = a;
    }
    // A second copy of the wheel picture, red and unseen until the closing sequence. It must
    // follow each change of the wheel's angle, or the glow would appear turned against the signs.
    ruotaGlow = put(centro, sheetImage("ruota_segni"), 4, 6);
    if (ruotaGlow) {
        ruotaGlow->fill = {1, 0, 0, 1};
        ruotaGlow->blendMode = engine::BlendMode::Add;
        ruotaGlow->alpha = 0;
        ruotaGlow->rotation = a;
    }
    lettereGlow = put(centro, resourcePicture("minigame/280100_tombino/lettere_glow.png", 468, 466), 3, 3);
    if (lettereGlow) {
        lettereGlow->blendMode = engine::BlendMode::Add;
        lettereGlow->alpha = 0;
    }
    zampe = put(centro, sheetImage("zampe"));
    zampe_su = put(centro, sheetImage("zampe_su"));
    if (zampe_su) zampe_su->alpha = 0;
    spilla = put(centro, sheetImage("spilla"));
    if (spilla) spilla->alpha = 0;
    start();
}

void Tombino::start() {
    if (isSolved == 1) {
        if (lameGrp) lameGrp->alpha = 0;
        return;
    }
    addListener();
}

void Tombino::addListener() {
    // Clearing first keeps one listener on the wheel however often this runs, so a move is not
    // applied twice.
    removeListener();
    if (!ruota_segni) return;
    ruota_segni->addTouchListener([this](const engine::TouchEvent& e) { return rotate(e); });
    listening = true;
}

void Tombino::removeListener() {
    if (ruota_segni) ruota_segni->clearTouchListeners();
    listening = false;
}

// Takes off or adds one turn at most, so the input must lie between -360 and 720. A remainder of
// exactly 5 goes down: 65 gives 60, 66 gives 70. 357 gives 360, not 0, so the wheel tweens 3
// degrees onward instead of a whole turn back; finishSnap reads that 360 as 0.
double Tombino::snapTarget(double a) {
    if (a >= 360) a -= 360;
    else if (a < 0) a += 360;
    const double r = std::fmod(a, 10.0);
    const double b = std::floor(a / 10) * 10;
    double t = r > 5 ? b + 10 : b;
    if (t > 360) t -= 360;
    if (t < 0) t += 360;
    return t;
}

bool Tombino::rotate(const engine::TouchEvent& e) {
    if (!ruota_segni) return true;
    if (e.phase == engine::TouchPhase::Began) {
        engine::input().setFocus(ruota_segni.get());
        prevX_ = e.x;
        hasPrevX_ = true;
        // Chosen once per drag and kept even if the finger crosses the middle. 50 units to the
        // right add 5 degrees when begun above it and take off 5 when begun below.
        direction_ = e.y < 406 ? 1 : -1;
        return true;
    }
    if (e.phase == engine::TouchPhase::Moved) {
        canaleAudio.resume();
        // Each move replaces the pending pause, so the sound runs on while the finger moves and
        // stops 100 ms after the last move.
        engine::timers().cancel(moveTimer);
        moveTimer = engine::timers().performWithDelay(100, [this] { canaleAudio.pause(); });
        // A move with no start before it counts from its own x, giving a first step of zero
        // instead of a jump.
        if (!hasPrevX_) {
            prevX_ = e.x;
            hasPrevX_ = true;
        }
        ruota_segni->rotation += (e.x - prevX_) * 0.1 * direction_;
        if (ruotaGlow) ruotaGlow->rotation = ruota_segni->rotation;
        prevX_ = e.x;
        return true;
    }
    if (!endsTouch(e.phase)) return true;
    hasPrevX_ = false;
    const double target = snapTarget(ruota_segni->rotation);
    // The wheel cannot be grabbed again until finishSnap puts the listener back.
    removeListener();
    engine::input().setFocus(nullptr);
    // Saved before the tween starts, so the record holds the final angle even if the snap is cut
    // short.
    actualSolution = target;
    savePosition();
    snapping = true;
    engine::TweenOptions o = tagged(200);
    o.onComplete = [this] { finishSnap(false); };
    snapTween_ = engine::tweens().to(ruota_segni, {{"rotation", target}}, o);
    if (ruotaGlow) engine::tweens().to(ruotaGlow, {{"rotation", target}}, tagged(200));
    return true;
}

void Tombino::finishSnap(bool fromExit) {
    if (!snapping) return;
    snapping = false;
    snapTween_ = 0;
    double a = actualSolution.get<double>();
    if (a == 360) a = 0;
    if (fromExit) {
        // The visit ends: the check's writes (a frame that is going is not
        // redrawn).
        if (isSolved == 1) return;
        actualSolution = a;
        if (setStato) setStato(a == 0 ? 1 : 0);
        savePosition();
        return;
    }
    // Must come before checkSolution, which reads the angle from the picture: a wheel left at 360
    // would not equal 0.
    if (ruota_segni) ruota_segni->rotation = a;
    if (ruotaGlow) ruotaGlow->rotation = a;
    addListener();
    checkSolution();
}

void Tombino::checkSolution() {
    if (isSolved == 1) return;
    const double a = angle();
    if (setStato) setStato(a == 0 ? 1 : 0);
    actualSolution = a;
    savePosition();
}

void Tombino::inserisciSpilla() {
    if (isSolved == 1) return;
    // Shown at full alpha first, because the closing sequence fades it out from there.
    if (spilla) spilla->alpha = 1;
    solve();
}

void Tombino::presentSolve() {
    // With the flag down, a snap still under way can no longer put the listener back or run its
    // check.
    snapping = false;
    closingSequence();
}

// The delays count from this call, in milliseconds, so the steps overlap by their numbers and not
// by their order in the code.
void Tombino::closingSequence() {
    auto& tw = engine::tweens();
    gameUI().closeInventory(500);
    gameUI().hide();
    if (zampe_su) zampe_su->alpha = 1;
    if (zampe) zampe->alpha = 0;
    if (tentacoli) tentacoli->alpha = 0;
    if (occhio) occhio->xScale = occhio->yScale = 0.1;
    if (spilla) tw.to(spilla, {{"alpha", 0}}, tagged(1000));
    if (lava) tw.to(lava, {{"rotation", -3600}, {"xScale", 1.5}, {"yScale", 1.5}}, tagged(18000));
    if (ruotaGlow) tw.to(ruotaGlow, {{"alpha", 1}}, tagged(3000));
    if (lettereGlow) tw.to(lettereGlow, {{"alpha", 1}}, tagged(3000));
    playSound("trg_clank_metal", 1);
    playSound("trg_liquid_moving", 1);
    // The circle of radius 10 grows to 300 in 4000 ms; the fade waits for that and ends at 7000.
    tw.to(disco, {{"xScale", 30}, {"yScale", 30}}, tagged(4000));
    tw.to(disco, {{"alpha", 0}}, tagged(3000, 4000));
    solvedShown();   // the objects of 280000 were written by the solve

    // 3000: the wheel spins up.
    auto spin = tagged(15000, 3000, engine::easing::inCubic);
    spin.onStart = [] { playSound("trg_inferno", 1); };
    if (ruota_segni) tw.to(ruota_segni, {{"rotation", 5000}}, spin);
    // The three spins share these options; clearing the hook makes the sound play once.
    spin.onStart = nullptr;
    if (ruotaGlow) tw.to(ruotaGlow, {{"rotation", 5000}}, spin);
    if (lettereGlow) tw.to(lettereGlow, {{"rotation", 5000}}, spin);
    // 5300: the blades open.
    if (lameGrp) {
        tw.to(lameGrp, {{"rotation", -85}}, tagged(5900, 5300));
        // Each thread and blade turns about itself while the group turns too. The disc has its own
        // tweens and is left out.
        for (const auto& child : lameGrp->children())
            if (child != disco) tw.to(child, {{"rotation", -80}}, tagged(5900, 5300));
    }
    // 7000: the eye grows; 13000: in front, the tentacles come; 14000: closer.
    if (occhio) {
        tw.to(occhio, {{"xScale", 1}, {"yScale", 1}}, tagged(6000, 7000));
        // Works as a timer that carries the tag: at 13000 the eye has just reached scale 1 (7000 +
        // 6000), so the tween changes nothing and only its onStart matters.
        auto front = tagged(1, 13000);
        front.onStart = [this] {
            if (occhio) occhio->toFront();
            if (tentacoli) {
                tentacoli->xScale = tentacoli->yScale = 0.5;
                engine::tweens().to(tentacoli, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, tagged(3000));
            }
        };
        tw.to(occhio, {{"xScale", 1}, {"yScale", 1}}, front);
        // Would end at 15800, but the scene change is asked for at 15500, when 0.83 of the time
        // gives about 0.48 of the growth, a scale near 1.39.
        tw.to(occhio, {{"xScale", 1.8}, {"yScale", 1.8}}, tagged(1800, 14000, inQuart));
    }
    // 8000: the letters glow grows.
    if (lettereGlow) tw.to(lettereGlow, {{"xScale", 2}, {"yScale", 2}}, tagged(3000, 8000));

    auto& tm = engine::timers();
    // Undoes the hide at the start of the sequence, 500 ms before the scene change. Neither timer
    // callback captures this object.
    mostraHudTimer = tm.performWithDelay(kHudBackAt, [] {
        gameUI().show();
    });
    cambiaScenaTimer = tm.performWithDelay(kSceneChangeAt, [] { gotoScene("280000"); });
}

void Tombino::onLeave() {
    // A snap under way lands its angle and its check.
    finishSnap(true);
}

}  // namespace vh::minigame
