/*
 * Runs the bulb cell, the lever and the opened cabinet from two arrays of six bits, cella and
 * riserva, plus the current stage. A touch passes from pickObj through dragObj and dropObj to
 * checkMove, which moves one bit between places and saves. A lever pull goes through animaLeva to
 * checkSolution, which compares cella with the row for the stage and then advances, falls back to
 * the first letter or calls termina. Pictures are set from the arrays. drawInit has to build
 * everything before it calls start, because start opens a solved cabinet at once.
 */
#include "minigame/260200_braille/Braille.h"

#include <string>

#include "runtime/online/gn.h"
#include "engine/particles/Particles.h"
#include "runtime/core/Funzioni.h"
#include "runtime/effects/ParticlePresets.h"

namespace vh::minigame {

namespace {

// Each row lists the left column from top to bottom, then the right one, matching kSocketX and
// kSocketY. The row {0, 1, 0, 1, 0, 0} thus wants bulbs at (-75, -20) and (75, -110). The fullest
// rows need four bulbs, exactly what the two start arrays hand out: one in a socket and three in
// holders.
constexpr std::array<std::array<int, 6>, Braille::kStages> kStagePattern{{
    {0, 1, 0, 1, 0, 0},   // i
    {1, 1, 0, 1, 1, 0},   // g
    {1, 0, 1, 1, 1, 0},   // n
    {0, 1, 0, 1, 0, 0},   // i
    {0, 1, 1, 1, 0, 0},   // s
}};
constexpr std::array<double, 6> kSocketX{-75, -75, -75, 75, 75, 75};
constexpr std::array<double, 6> kSocketY{-110, -20, 70, -110, -20, 70};
constexpr std::array<double, 6> kHolderX{-189, -143, -97, 99, 145, 191};
constexpr double kHolderY = 270;
constexpr std::array<double, 4> kCylinderY{-130, -67, 20, 82};

// A list that is not an array of exactly six entries is replaced whole by the fallback. Inside an
// accepted list each entry is judged alone: 0.7 becomes 1, 0.4 becomes 0, and anything that is not
// a number becomes 0.
void readBits(const nlohmann::json& list, std::array<int, 6>& out, const nlohmann::json& fallback) {
    const nlohmann::json& src = list.is_array() && list.size() == 6 ? list : fallback;
    for (size_t i = 0; i < 6; ++i) out[i] = src[i].is_number() && src[i].get<double>() >= 0.5 ? 1 : 0;
}

// The wheel tweens in termina pass kTag so that silence can cancel them together. The cylinder
// tweens pass no tag and are cancelled through the ids kept in Cylinder.
engine::TweenOptions timed(engine::Ms time, engine::Easing easing = {}, std::string tag = {}) {
    engine::TweenOptions o;
    o.time = time;
    o.easing = easing;
    o.tag = std::move(tag);
    return o;
}

}  // namespace

// Fills the inherited solution with the five rows as json. checkSolution does not read it; it
// compares with kStagePattern directly, so both come from the same table.
Braille::Braille() {
    solution = nlohmann::json::array();
    for (const auto& p : kStagePattern) solution.push_back(p);
}

nlohmann::json Braille::startConfiguration() { return nlohmann::json::array({1, 0, 0, 0, 0, 0}); }
nlohmann::json Braille::startHolders() { return nlohmann::json::array({1, 1, 0, 1, 0, 0}); }

void Braille::init(const MinigameParams& params) {
    // Stored before the base init, so that an override running inside it, such as createGroups
    // with its test of backGrp, already finds the values of this visit.
    backGrp = params.backGrp;
    onStartCallBack = params.onStartCallBack;
    Minigame::init(params);
}

void Braille::readParams() {
    readBits(actualSolution, cella, startConfiguration());
    readBits(frameparams.value("actualSolution2", nlohmann::json()), riserva, startHolders());
    const auto st = frameparams.find("stage");
    stage = st != frameparams.end() && st->is_number_integer() ? st->get<int>() : 1;
    // Keeps stage - 1 a valid row of kStagePattern for checkSolution. A saved 0 or 6 starts again
    // at the first letter.
    if (stage < 1 || stage > kStages) stage = 1;
    lampadinaInserita = flag("lampadinaInserita");
    // Values below 1 mean that the heart is still in the tank, which is how termina, startLoops
    // and startParticles test it.
    cuorePreso = flag("cuorePreso", -1);
}

void Braille::writeRecord(nlohmann::json& record) {
    // Refreshed before the base writes, because actualSolution still holds the json read at entry
    // while play changes cella alone.
    actualSolution = nlohmann::json(cella);
    Minigame::writeRecord(record);
    record["actualSolution2"] = riserva;
    record["stage"] = stage;
}

void Braille::createGroups() {
    mainContainer = engine::Group::create();
    // Positions inside the container are relative to the centre (640, 400). draggableGrp goes
    // straight into mainGrp instead, so it can take touch coordinates unchanged.
    mainContainer->x = 640;
    mainContainer->y = 400;
    for (auto* g : {&sportelloGrp, &cuoreGrp, &blocchiGrp, &slotGrp, &lampadineGrp, &hotArea})
        *g = engine::Group::create(mainContainer.get());
    cuoreGrp->y = -5;
    cuoreGrp->alpha = 0;
    if (mainGrp) mainGrp->insert(mainContainer);
    particleGrp = engine::Group::create();
    cuoreBackGrp = engine::Group::create();
    cuoreBackGrp->alpha = 0;
    if (backGrp) {
        // The fluid's group goes in first, so that the heart's group lies in front of it. The
        // heart's group stays transparent until termina, while the fluid's group is visible from
        // the start.
        backGrp->insert(particleGrp);
        backGrp->insert(cuoreBackGrp);
    }
}

void Braille::drawInit() {
    loadSheet("minigame.260200_braille.braille");
    // Returns null when the sheet has no such picture. Members filled from it can therefore be
    // null, and the later code tests them before use.
    auto put = [this](const std::shared_ptr<engine::Group>& g, const std::string& name, double alpha = 1) {
        auto img = sheetImage(name);
        if (img) {
            img->alpha = alpha;
            g->insert(img);
        }
        return img;
    };
    // The door, the slot, the lever and the bulbs.
    sportelloChiuso = put(sportelloGrp, "sportello_chiuso");
    sportelloAperto = put(sportelloGrp, "sportello_aperto", 0);
    put(slotGrp, "slot");
    levaSu = put(lampadineGrp, "leva_su");
    levaGiu = put(lampadineGrp, "leva_giu", 0);
    for (int i = 0; i < kPlaces; ++i) {
        // Both socket pictures start hidden: until the missing bulb is fitted the sockets look
        // empty whatever cella holds. The holder pictures below follow riserva at once.
        lampOn[i] = put(lampadineGrp, "lamp_on" + std::to_string(i + 1), 0);
        lampOff[i] = put(lampadineGrp, "lamp_off" + std::to_string(i + 1), 0);
    }
    for (int i = 0; i < kPlaces; ++i) lampSotto[i] = put(lampadineGrp, "lamp_giu" + std::to_string(i + 1), riserva[i]);
    // The places.
    for (int i = 0; i < kPlaces; ++i) {
        // Neighbouring places do not overlap: sockets 85 high stand 90 apart and holders 40 wide
        // stand 46 apart within each side. A release therefore falls on one place at most.
        auto s = engine::Rect::create(kSocketX[i], kSocketY[i], 85, 85);
        auto h = engine::Rect::create(kHolderX[i], kHolderY, 40, 100);
        s->name = "socket" + std::to_string(i + 1);
        h->name = "holder" + std::to_string(i + 1);
        for (auto* r : {&s, &h}) {
            (*r)->alpha = hotAreaAlpha;
            (*r)->isHitTestable = true;
            hotArea->insert(*r);
        }
        dropArea[i] = s;
        pickArea[i] = h;
    }
    levaHotArea = engine::Rect::create(0, 250, 130, 270);
    levaHotArea->alpha = hotAreaAlpha;
    levaHotArea->isHitTestable = true;
    levaHotArea->name = "leva";
    hotArea->insert(levaHotArea);
    // The cylinders, slid out for every letter already passed.
    for (int n = 1; n <= kCylinders; ++n) {
        Cylinder& c = cilindri[n - 1];
        c.grp = engine::Group::create(blocchiGrp.get());
        c.grp->y = kCylinderY[n - 1];
        if (auto img = sheetImage("cilindro")) c.grp->insert(img);
        c.ruota = sheetImage("ingranaggio");
        if (c.ruota) {
            const bool odd = n % 2 == 1;
            c.ruota->x = odd ? -68 : 68;
            c.ruota->y = odd ? 30 : -30;
            c.grp->insert(c.ruota);
        }
        // Cylinder n is out exactly when stage is above n. With stage 3, cylinder 1 starts at x
        // -100, cylinder 2 at 100, and the other two at 0. stato must agree with this position, or
        // animaCilindro would skip a needed slide or make one twice.
        if (stage > n) {
            c.stato = true;
            c.grp->x = n % 2 == 1 ? -100 : 100;
        }
    }
    // The bulb being carried, above everything of the module.
    draggableGrp = engine::Group::create();
    // The transparent square makes the carried group large enough to keep receiving the touch,
    // although the bulb is drawn 90 units above the finger.
    auto sq = engine::Rect::create(0, 0, 500, 500);
    sq->alpha = 0;
    sq->isHitTestable = true;
    draggableGrp->insert(sq);
    if (auto lamp = sheetImage("lamp_drag")) {
        lamp->xScale = lamp->yScale = 0.5;
        draggableGrp->insert(lamp);
    }
    draggableGrp->alpha = 0;
    draggableGrp->isVisible = false;
    if (mainGrp) mainGrp->insert(draggableGrp);
    // The fluid and the heart, behind the frame picture.
    if (auto fluido = sheetImage("fluido")) {
        fluido->x = 640;
        fluido->y = 400;
        particleGrp->insert(fluido);
    }
    // Called after the fluid and before the heart sprite are inserted, so the E2 bubbles lie over
    // the fluid and the heart lies over the E1 particles.
    startParticles();
    if (atlas && sheet) {
        std::vector<int> frames;
        for (const char* n : {"cuore0", "cuore1", "cuore2"})
            if (auto it = sheet->frameIndex.find(n); it != sheet->frameIndex.end()) frames.push_back(it->second);
        // Frames missing from the sheet are skipped. If none is found there is no sprite, and
        // cuorePulsante stays null.
        if (!frames.empty()) {
            cuorePulsante = engine::Sprite::create(atlas, {{"batti", frames, 600, 0}});
            cuorePulsante->x = 640;
            cuorePulsante->y = 400;
            cuorePulsante->setSequence("batti");
            cuorePulsante->play();
            if (cuorePreso == 1) cuorePulsante->alpha = 0;
            cuoreBackGrp->insert(cuorePulsante);
        }
    }
    // The heart mechanism.
    cerchioPiccolo = put(cuoreGrp, "cerchio2");
    cerchioGrande = put(cuoreGrp, "cerchio1");
    denti = put(cuoreGrp, "denti");
    for (int i = 0; i < kPlaces; ++i) {
        // One broken bulb per holder, shown by termina for the holders that are still filled. The
        // first three use the left picture, the rest the right one.
        lampRotte[i] = put(cuoreGrp, i < 3 ? "lamp_rotta_sx" : "lamp_rotta_dx", 0);
        if (lampRotte[i]) {
            lampRotte[i]->x = kHolderX[i];
            lampRotte[i]->y = kHolderY + 15;
        }
    }
    pictureRule();
    start();
}

// Brings the pictures back in line with the arrays. It does nothing during a carry, because the
// place the bulb was lifted from still holds 1 and its picture would reappear beneath the carried
// bulb.
void Braille::pictureRule() {
    if (!bulbFitted() || (draggableGrp && draggableGrp->isVisible)) return;
    for (int i = 0; i < kPlaces; ++i) {
        if (lampOff[i]) lampOff[i]->alpha = cella[i];
        if (lampSotto[i]) lampSotto[i]->alpha = riserva[i];
    }
}

// The solved test comes first, so a solved cabinet opens whatever the bulb flag says. With the
// bulb still missing, no listener is attached and the host is not called; inserisciLampadina calls
// start again later.
void Braille::start() {
    if (isSolved == 1) {
        termina();
        return;
    }
    if (!bulbFitted()) return;
    if (onStartCallBack) onStartCallBack();
    addListener();
}

void Braille::addListener() {
    // Clearing first keeps one set of listeners however often this runs. When several cylinders
    // return together, each finished turn calls it.
    removeListener();
    for (int i = 0; i < kPlaces; ++i)
        for (bool socket : {true, false}) {
            auto& r = socket ? dropArea[i] : pickArea[i];
            // Both handlers can share a place because each declines the other's phase: pickObj
            // returns false for everything but Began, dropObj for everything but Ended.
            r->addTouchListener([this, socket, i](const engine::TouchEvent& e) { return pickObj(socket, i + 1, e); });
            r->addTouchListener([this, socket, i](const engine::TouchEvent& e) { return dropObj(socket, i + 1, e); });
        }
    draggableGrp->addTouchListener([this](const engine::TouchEvent& e) { return dragObj(e); });
    levaHotArea->addTouchListener([this](const engine::TouchEvent& e) { return animaLeva(e); });
    listening = true;
}

void Braille::removeListener() {
    for (auto& r : dropArea)
        if (r) r->clearTouchListeners();
    for (auto& r : pickArea)
        if (r) r->clearTouchListeners();
    if (draggableGrp) draggableGrp->clearTouchListeners();
    if (levaHotArea) levaHotArea->clearTouchListeners();
    listening = false;
}

// Place.index runs from 1 to 6, the arrays from 0 to 5. The result is a reference, so checkMove
// moves a bulb by assigning through it.
int& Braille::value(const Place& p) { return p.socket ? cella[p.index - 1] : riserva[p.index - 1]; }
std::shared_ptr<engine::Image>& Braille::picture(const Place& p) {
    return p.socket ? lampOff[p.index - 1] : lampSotto[p.index - 1];
}

// Shows the first socket's picture right away, then lets start attach the listeners it had held
// back.
void Braille::inserisciLampadina() {
    lampadinaInserita = -1;
    if (lampOff[0]) lampOff[0]->alpha = cella[0];
    start();
}

// Lifting a bulb hides its picture but leaves its bit at 1 until the drop succeeds, so a record
// written during the carry loses no bulb. Both ends of the previous move are cleared first, since
// a release after touching an empty place can leave dropTo set.
bool Braille::pickObj(bool socket, int index, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return false;
    pickFrom.reset();
    dropTo.reset();
    Place p{socket, index};
    if (value(p) == 1) {
        pickFrom = p;
        if (auto& img = picture(p)) img->alpha = 0;
        draggableGrp->x = e.x;
        draggableGrp->y = e.y - 90;
        draggableGrp->alpha = 1;
        draggableGrp->isVisible = true;
    }
    return true;
}

bool Braille::dragObj(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Moved) {
        draggableGrp->x = e.x;
        draggableGrp->y = e.y - 90;
        return true;
    }
    if (endsTouch(e.phase)) {
        draggableGrp->alpha = 0;
        draggableGrp->isVisible = false;
        // Covers a release over no place. If dropObj gets the release, its checkMove cancels this
        // timer; otherwise the timer runs checkMove after 50 ms with dropTo empty, and the bulb
        // goes back where it came from.
        engine::timers().cancel(fixTimer);
        fixTimer = engine::timers().performWithDelay(50, [this] {
            fixTimer = 0;
            checkMove();
        });
        // The release goes on to the place beneath.
        return false;
    }
    return true;
}

bool Braille::dropObj(bool socket, int index, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Ended) return false;
    dropTo = Place{socket, index};
    checkMove();
    return true;
}

// Finishes a carry, called by dropObj or by the timer of dragObj. Clearing pickFrom at the end
// makes a second call for the same release do nothing.
void Braille::checkMove() {
    if (!pickFrom) return;
    playSound("trg_fusibile_in", 0.7);
    engine::timers().cancel(fixTimer);
    fixTimer = 0;
    const Place from = *pickFrom;
    // A drop on the place of origin also counts as occupied, since its bit is still 1, and just
    // shows the bulb again. From the start position, socket 1 to socket 2 and then holder 1 to
    // socket 4 gives {0, 1, 0, 1, 0, 0}, the first letter.
    if (!dropTo || value(*dropTo) == 1) {
        if (auto& img = picture(from)) img->alpha = 1;
    } else {
        value(from) = 0;
        if (auto& img = picture(from)) img->alpha = 0;
        value(*dropTo) = 1;
        if (auto& img = picture(*dropTo)) img->alpha = 1;
        pictureRule();
        savePosition();
    }
    pickFrom.reset();
    dropTo.reset();
}

// The lever goes down here, and animaCilindro brings it up after 600 ms. After the last letter it
// stays down, hidden together with lampadineGrp by termina.
bool Braille::animaLeva(const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return true;
    if (levaGiu) levaGiu->alpha = 1;
    if (levaSu) levaSu->alpha = 0;
    playSound("trg_leva_insert", 1);
    checkSolution();
    return true;
}

// Stages 1 to 4 each release the cylinder of the same number; the fifth has none and opens the
// cabinet. After a wrong letter the bulbs stay where they are, and just stage and the cylinders go
// back.
void Braille::checkSolution() {
    if (isSolved == 1) return;
    const auto& want = kStagePattern[static_cast<size_t>(stage - 1)];
    bool match = true;
    for (int i = 0; i < kPlaces; ++i) match = match && cella[i] == want[i];
    if (match && stage == kStages) {
        termina();
        accendi();
    } else if (match) {
        const int s = stage;
        // The bulbs glow until the wheel has made its turn. spegni reads cella again at that
        // point, which matches what accendi lit because the place listeners are off meanwhile.
        animaCilindro(s, true, [this] { spegni(); });
        stage = s + 1;
        accendi();
    } else {
        stage = 1;
        // Called for cylinders that are already in as well: they do not move, but the call still
        // arms the timer that lifts the lever, even when the very first letter is wrong.
        for (int n = 1; n <= kCylinders; ++n) animaCilindro(n, false);
    }
    savePosition();
}

void Braille::animaCilindro(int n, bool correct, std::function<void()> after) {
    // One timer serves all cylinders, so each call replaces the previous one and the lever rises
    // 600 ms after the last.
    engine::timers().cancel(levaTimer);
    levaTimer = engine::timers().performWithDelay(600, [this] {
        levaTimer = 0;
        if (levaGiu) levaGiu->alpha = 0;
        if (levaSu) levaSu->alpha = 1;
    });
    Cylinder& c = cilindri[n - 1];
    if (c.stato == correct) return;
    c.stato = correct;
    // No place or lever reacts while a cylinder moves. The slide's target is relative to the
    // current x, so it has to begin from a resting position.
    removeListener();
    playSound("trg_ingranaggio_gira", 0.7);
    const bool left = n % 2 == 1;
    // Odd cylinders leave to the left and even ones to the right. Cylinder 1 goes out by -100 and
    // back by 100; cylinder 2 goes out by 100 and back by -100.
    const double dx = (correct == left) ? -100 : 100;
    c.slide = engine::tweens().to(c.grp, {{"x", c.grp->x + dx}}, timed(600, engine::easing::inSine));
    if (!c.ruota) {
        addListener();
        if (after) after();
        return;
    }
    auto o = timed(600);
    o.onComplete = [this, n, after = std::move(after)] {
        Cylinder& done = cilindri[n - 1];
        // After a full turn, 0 looks the same as 360 or -360. Resetting it gives the next turn its
        // whole way to go.
        if (done.ruota) done.ruota->rotation = 0;
        done.turn = 0;
        addListener();
        if (after) after();
    };
    c.turn = engine::tweens().to(c.ruota, {{"rotation", correct ? -360.0 : 360.0}}, o);
}

void Braille::accendi() {
    for (int i = 0; i < kPlaces; ++i)
        if (cella[i] == 1) {
            if (lampOn[i]) lampOn[i]->alpha = 1;
            if (lampOff[i]) lampOff[i]->alpha = 0;
        }
}

void Braille::spegni() {
    for (int i = 0; i < kPlaces; ++i)
        if (cella[i] == 1) {
            if (lampOn[i]) lampOn[i]->alpha = 0;
            if (lampOff[i]) lampOff[i]->alpha = 1;
        }
}

// Swaps the closed cabinet for the open one, both on the winning pull and when start finds the
// frame solved. isSolved tells the two apart, so it is read before solve is called.
void Braille::termina() {
    cuoreGrp->alpha = 1;
    cuoreBackGrp->alpha = 1;
    if (sportelloChiuso) sportelloChiuso->alpha = 0;
    if (sportelloAperto) sportelloAperto->alpha = 1;
    blocchiGrp->alpha = 0;
    slotGrp->alpha = 0;
    lampadineGrp->alpha = 0;
    // The wheels turn into their drawn position from an offset, over 3 to 5 seconds, and the two
    // gear sounds are paused at 4000 and 4500 ms.
    if (cuorePreso < 1 && isSolved == 0) {
        ingranaggiLoop.take("trg_ingranaggio_metallo_02", 0.5);
        ingranaggiLoop2.take("trg_ingranaggio_loop", 1);
        ingranaggiLoop.resume();
        ingranaggiLoop2.resume();
        timerIngranaggi = engine::timers().performWithDelay(4000, [this] { ingranaggiLoop.pause(); });
        timerIngranaggi2 = engine::timers().performWithDelay(4500, [this] { ingranaggiLoop2.pause(); });
        auto& tw = engine::tweens();
        if (cerchioPiccolo) tw.from(cerchioPiccolo, {{"rotation", -260}}, timed(4000, engine::easing::outSine, kTag));
        if (denti) tw.from(denti, {{"rotation", 260}}, timed(3000, engine::easing::outSine, kTag));
        if (cerchioGrande) tw.from(cerchioGrande, {{"rotation", -260}}, timed(5000, engine::easing::outSine, kTag));
        playSound("trg_lampadina_rotta", 0.5);
    }
    for (int i = 0; i < kPlaces; ++i)
        if (lampRotte[i]) lampRotte[i]->alpha = riserva[i];
    if (isSolved == 1) {
        // A solved cabinet entered again: only its loops start.
        removeListener();
        savePosition();
        startLoops();
    } else {
        solve();
    }
}

// The heartbeat depends on the heart still being there; the liquid is heard either way.
void Braille::startLoops() {
    if (cuorePreso < 1) {
        cuoreLoop.take("trg_cuore_loop", 0.8);
        cuoreLoop.resume();
    }
    liquidoLoop.take("trg_liquido_loop", 0.1);
    liquidoLoop.resume();
}

void Braille::presentSolve() {
    startLoops();
    solvedShown();
}

// The two loops are paused here, not stopped; silence is what stops them and clears the timers and
// tweens.
void Braille::prendiCuore() {
    cuorePreso = 1;
    if (cuorePulsante) cuorePulsante->alpha = 0;
    auto& p = engine::particles();
    p.stop("E2");
    p.stop("E1");
    cuoreLoop.pause();
    liquidoLoop.pause();
}

// With the heart taken no emitter is made. Otherwise both types are defined before they are
// attached by name, and the emitters stand at y 550, below the heart's centre at 400.
void Braille::startParticles() {
    if (cuorePreso >= 1) return;
    auto& p = engine::particles();
    auto clouds = preset(presets::kClouds);
    clouds.speed = 10;
    clouds.speedVariation = 25;
    clouds.alpha = 0.4;
    clouds.fadeIn = 0.1;
    clouds.fadeOutDelay = 3000;
    clouds.fadeOut = 0.01;
    clouds.scale = 0.5;
    clouds.scaleVariation = 0.2;
    clouds.weight = -0.01;
    clouds.shape = engine::EmissionShape::Circle;
    clouds.radius = 50;
    clouds.lifeTime = 5000;
    clouds.killOutside = true;
    clouds.blendMode = engine::BlendMode::Add;
    clouds.color = {0, 0, 0.8};
    clouds.drawParent = cuoreBackGrp;
    definePreset(presets::kClouds, clouds);
    engine::ParticleType bubble;
    bubble.pictures = {"Grafica/bubble.png"};
    bubble.width = bubble.height = 128;
    bubble.speed = 10;
    bubble.speedVariation = 25;
    bubble.alpha = 0.5;
    bubble.alphaVariation = 0.2;
    bubble.fadeIn = 0.1;
    bubble.fadeOutDelay = 2000;
    bubble.fadeOut = 0.01;
    bubble.scale = 0.01;
    bubble.scaleVariation = 0.1;
    bubble.rotationVariation = 360;
    bubble.weight = -0.03;
    bubble.shape = engine::EmissionShape::Circle;
    bubble.radius = 50;
    bubble.lifeTime = 5000;
    bubble.killOutside = true;
    bubble.blendMode = engine::BlendMode::Add;
    p.defineType("bubble", bubble);
    p.createEmitter("E1", 640, 550, 0, true);
    p.createEmitter("E2", 640, 550, 0, true);
    // E1 shares the heart's group and so stays unseen until termina. E2 belongs to the fluid,
    // where its bubbles show from the start.
    if (auto g = p.emitterGroup("E1")) cuoreBackGrp->insert(g);
    if (auto g = p.emitterGroup("E2")) particleGrp->insert(g);
    p.attach("E1", presets::kClouds, 4, presets::kLongRun);
    p.attach("E1", "bubble", 3, presets::kLongRun);
    p.attach("E2", "bubble", 3, presets::kLongRun);
    p.start("E1");
    p.start("E2");
    p.startUpdates();
}

void Braille::silence() {
    auto& tm = engine::timers();
    engine::tweens().cancelTag(kTag);
    liquidoLoop.stop();
    cuoreLoop.stop();
    // Ids are set to 0 after cancelling, so no member keeps the id of a dead timer. levaTimer and
    // fixTimer are included because either may still be pending.
    for (auto* t : {&timerIngranaggi, &timerIngranaggi2, &levaTimer, &fixTimer}) {
        tm.cancel(*t);
        *t = 0;
    }
    ingranaggiLoop.stop();
    ingranaggiLoop2.stop();
    for (auto& c : cilindri) {
        engine::tweens().cancel(c.slide);
        engine::tweens().cancel(c.turn);
        c.slide = c.turn = 0;
    }
}

}  // namespace vh::minigame
