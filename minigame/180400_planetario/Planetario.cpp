/*
 * Runs a date puzzle in which three counters set a day count and the planets turn to the angles
 * that follow from it. Setup reads the saved date, builds the pictures, places the bodies with a 1
 * ms turn and then decides whether the fields may listen. A touch on a field passes the focus to
 * an unseen handle, whose sideways travel changes the counters; the release starts one turn
 * through movePlanets. That method saves, recomputes the shared day count, starts the tweens and
 * tests for the goal at once, so a solve is recorded while the planets are still moving and the
 * eclipse opens later on a timer.
 */
#include "minigame/180400_planetario/Planetario.h"

#include <algorithm>
#include <cmath>

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"

namespace vh::minigame {

namespace {

// The order is shared with targets(): index 0 to 2 drive the three arms, index 3 the moon and its
// phase disc, and index 2 also the eclipse disc.
constexpr double kPeriod[4] = {116, 225, 365, 29};   // Mercury, Venus, Earth, Moon
constexpr double kPlanetsAngle = 43;
// In container units, so the parked handle lies at 640 - 800 = -160 and 400 - 800 = -400 on the
// canvas. At 100 units wide it stays wholly outside and catches no touch there.
constexpr double kParkX = -800, kParkY = -800;

struct Field {
    const char* name;
    double x, y, w, h;   // centre and size on the canvas
};
// drawInit picks the member for each area from the first letter of the name, so the three names
// must keep different initials. The same names are compared in setElementFocus and
// calendarHandler.
constexpr Field kFields[3] = {{"anno", 640, 310, 300, 100}, {"mese", 703, 488, 120, 130}, {"giorno", 577, 488, 120, 130}};

// A channel that still carries the sound we started on it.
bool carries(const std::optional<PlayedSound>& s) {
    // The channel may have passed to another sound since, and pausing or resuming it by number
    // alone would then hit that sound.
    return s && s->sound && engine::audio().soundOn(s->channel) == s->sound;
}

// A missing or non-numeric value gives the fallback; a number is rounded and then clamped, so a
// month of 12.6 becomes 13 and then 12.
int readDate(const nlohmann::json& record, const char* key, int fallback, int lo, int hi) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return fallback;
    return std::clamp(static_cast<int>(std::lround(it->get<double>())), lo, hi);
}

}  // namespace

// For 1 May 1914 this is 698610 + 155 + 1 - 698766 = 0. Months count 31 days but years 365, so
// some neighbouring dates share a count: 25 December 1914 and 1 January 1915 both give 241. The
// goal value itself has a single date.
int Planetario::dayCount(int a, int m, int g) { return a * 365 + m * 31 + g - kSolution; }

// Results lie from 0 to 360 with both ends possible, because the comparisons are strict: 29 days
// put the Moon at 360, while -29 days put it at 0. The start date counts 15940 days, which is
// 137.41 Mercury periods and leaves about 149 degrees.
std::array<double, 4> Planetario::targets(int d) {
    std::array<double, 4> t{};
    for (int i = 0; i < 4; ++i) {
        double a = d / kPeriod[i] * 360;
        while (a > 360) a -= 360;
        while (a < 0) a += 360;
        t[i] = a;
    }
    return t;
}

std::string Planetario::counterText(int number) {
    std::string s = std::to_string(number);
    return s.size() == 1 ? "0" + s : s;
}

// The order matters: createGroups reads backGrp, and drawInit already resumes the two loops
// through movePlanets and InserisciSole, so they have to be taken before it.
void Planetario::init(const MinigameParams& params) {
    initCommon(params);
    backGrp = params.backGrp;
    createGroups();
    luce = takeLoop("trg_luce_planetario_loop", 0.6);
    meccanismo = takeLoop("trg_meccanismo_gira_loop_01", 0.4);
    drawInit();
}

void Planetario::readParams() {
    actualSolution = nlohmann::json::array();
    soleMesso = flag("soleMesso");
    terraMessa = flag("terraMessa");
    manopolaPresa = flag("manopolaPresa");
    annoNum = readDate(frameparams, "annoNum", kStartYear, 1900, 2099);
    meseNum = readDate(frameparams, "meseNum", kStartMonth, 1, 12);
    giornoNum = readDate(frameparams, "giornoNum", kStartDay, 1, 31);
    days = dayCount(annoNum, meseNum, giornoNum);
}

// The list is emptied before the base class writes its part. The three date keys must match those
// that readParams looks up, or the date falls back to the start date on the next visit.
void Planetario::writeRecord(nlohmann::json& record) {
    actualSolution = nlohmann::json::array();
    Minigame::writeRecord(record);
    record["annoNum"] = annoNum;
    record["meseNum"] = meseNum;
    record["giornoNum"] = giornoNum;
}

// The container sits on the canvas centre, so its children use canvas coordinates minus 640 and
// 400. The rear group and the planet group hang outside the container and need the same offset set
// on themselves.
void Planetario::createGroups() {
    Minigame::createGroups();
    mainContainer->x = 640;
    mainContainer->y = 400;
    centro = engine::Group::create();
    davanti = engine::Group::create();
    mainContainer->insert(centro);
    mainContainer->insert(davanti);
    dietro = engine::Group::create();
    dietro->x = 640;
    dietro->y = 400;
    if (backGrp) backGrp->insert(dietro);
    gruppoPianeti = engine::Group::create();
    gruppoPianeti->x = 640;
    gruppoPianeti->y = 400;
    // The whole group is turned by a fixed angle so that the arms can carry the plain angles from
    // targets(); an arm at 0 is seen at 43 degrees.
    gruppoPianeti->rotation = kPlanetsAngle;
    if (mainGrp) mainGrp->insert(gruppoPianeti);
}

// The result is never null, so callers set alpha, insert and tween the pieces without a check.
engine::ObjectPtr Planetario::piece(const std::string& name, double x, double y) {
    engine::ObjectPtr p = sheetImage(name);
    if (!p) {   // a piece the sheet lacks: a clear stand-in
        p = engine::Rect::create(0, 0, 10, 10);
        p->fill = {1, 1, 1, 0};
    }
    p->name = name;
    p->x = x;
    p->y = y;
    return p;
}

// Builds all pieces first, because movePlanets and start at the end touch the arms, the discs and
// the counters without testing that they exist.
void Planetario::drawInit() {
    loadSheet("minigame.180400_planetario.180400_planetario");
    // The touch areas: the drag handle first, the fields above it.
    dragObject = engine::Rect::create(0, 0, 100, 100);
    dragObject->name = "dragObject";
    dragObject->alpha = hotAreaAlpha;
    dragObject->isHitTestable = true;
    davanti->insert(dragObject);
    for (const Field& f : kFields) {
        auto r = engine::Rect::create(f.x - 640, f.y - 400, f.w, f.h);
        r->name = f.name;
        r->alpha = hotAreaAlpha;
        r->isHitTestable = true;
        davanti->insert(r);
        (f.name[0] == 'a' ? anno : f.name[0] == 'm' ? mese : giorno) = r;
    }
    // The back pieces, behind the painting.
    baseEclissi = piece("base_eclissi");
    faseLunare = piece("fase_lunare");
    manopola = piece("manopola");
    manopola->alpha = manopolaPresa == 1 ? 0 : 1;
    soleBianco = piece("sole_eclissi_bianco");
    eclissi = piece("eclissi_solare", 49, -4);
    for (const auto& p : {baseEclissi, faseLunare, manopola, soleBianco, eclissi}) dietro->insert(p);
    // The sun, the lit planetarium and the glow, shown with the sun.
    soleInserito = piece("sole_inserito");
    mask = piece("planetario_acceso");
    bagliore = piece("bagliore");
    for (const auto& p : {soleInserito, mask, bagliore}) {
        p->alpha = 0;
        centro->insert(p);
    }
    // The planets.
    mercurioGrp = engine::Group::create();
    mercurioGrp->name = "mercurioGrp";
    for (const char* n : {"mercurio_stecca", "mercurio", "mercurio_luce", "mercurio_ombra"}) mercurioGrp->insert(piece(n));
    terraGrp = engine::Group::create();
    terraGrp->name = "terraGrp";
    terraGrp->insert(piece("terra_stecca"));
    // The moon's group rides on the Earth arm, 290 units from the arm's origin. The angle given to
    // luna therefore adds to the turn of the arm instead of being measured from the canvas.
    lunaGrp = engine::Group::create();
    lunaGrp->y = 290;
    lunaGrp->rotation = -90;
    luna = piece("luna");
    lunaGrp->insert(luna);
    terraGrp->insert(lunaGrp);
    for (const char* n : {"terra", "terra_luce", "terra_ombra"}) {
        auto p = piece(n);
        p->alpha = 0;
        terraGrp->insert(p);
        terraPics.push_back(p);
    }
    venereGrp = engine::Group::create();
    venereGrp->name = "venereGrp";
    for (const char* n : {"venere_stecca", "venere", "venere_luce", "venere_ombra"}) venereGrp->insert(piece(n));
    for (const auto& g : {mercurioGrp, terraGrp, venereGrp}) gruppoPianeti->insert(g);
    // The counters.
    auto digits = [this](std::vector<std::shared_ptr<engine::Text>>& counter, const std::string& name,
                         std::initializer_list<double> xs, double y) {
        // The positions run from left to right, so the text at index i shows character i of the
        // number in updateNum, while the piece names count from 1.
        int i = 1;
        for (double x : xs) {
            engine::TextOptions o;
            o.bold = true;
            o.size = 28;
            o.align = engine::TextAlign::Center;
            auto t = engine::Text::create(o);
            t->fill = {0, 0, 0, 1};
            t->x = x - 640;
            t->y = y - 400;
            t->name = name + std::to_string(i++);
            davanti->insert(t);
            counter.push_back(t);
        }
    };
    digits(annoCounter, "annoCounter", {595, 627, 659, 691}, 311);
    digits(giornoCounter, "giornoCounter", {562, 594}, 489);
    digits(meseCounter, "meseCounter", {690, 722}, 489);
    updateNum(annoCounter, annoNum);
    updateNum(meseCounter, meseNum);
    updateNum(giornoCounter, giornoNum);
    // A turn of 1 ms puts the bodies on the saved date practically at once; being under the 100 ms
    // limit in movePlanets, it ends without the landing sound.
    movePlanets(1);
    start();
}

// Spreads the number over one text per digit. Texts beyond the end of the number are blanked, and
// the padding in counterText keeps a one-digit day or month in the right-hand place.
void Planetario::updateNum(const std::vector<std::shared_ptr<engine::Text>>& counter, int number) {
    const std::string s = counterText(number);
    for (size_t i = 0; i < counter.size(); ++i) counter[i]->setText(i < s.size() ? s.substr(i, 1) : "");
}

void Planetario::start() {
    if (!mainContainer) return;
    if (soleMesso == -1) InserisciSole();
    if (terraMessa == -1)
        for (auto& p : terraPics) p->alpha = 1;
    // A solved puzzle is shown with both discs hidden instead of replaying the opening, and it
    // gets no listeners.
    if (isSolved == 1) {
        soleBianco->alpha = 0;
        eclissi->alpha = 0;
        return;
    }
    if (soleMesso == -1 && terraMessa == -1) addListener();
}

// Clearing first means that a second call does not leave two listeners on an area, which would
// count each touch twice.
void Planetario::addListener() {
    removeListener();
    dragObject->addTouchListener([this](const engine::TouchEvent& e) { return placer(e); });
    // Each listener owns a copy of its field name, since the loop's own bindings are gone by the
    // time a touch arrives.
    for (const auto& [area, name] : {std::pair{anno, "anno"}, std::pair{mese, "mese"}, std::pair{giorno, "giorno"}})
        area->addTouchListener([this, n = std::string(name)](const engine::TouchEvent& e) { return setElementFocus(n, e); });
    listening = true;
}

void Planetario::removeListener() {
    // The null test lets this run before drawInit has created the areas.
    for (const auto& r : {dragObject, anno, mese, giorno})
        if (r) r->clearTouchListeners();
    listening = false;
}

bool Planetario::setElementFocus(const std::string& field, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return false;
    const auto& area = field == "anno" ? anno : field == "mese" ? mese : giorno;
    run.selectedElement = field;
    dragObject->x = area->x;
    dragObject->y = area->y;
    // The anchor starts where the handle was just put, so a slide is measured from the centre of
    // the field and not from the point the finger touched.
    currentPlacerX = area->x;
    engine::input().setFocus(dragObject);
    return true;
}

bool Planetario::placer(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Moved) {
        // The test uses the position left by the previous event. With the anchor at 0, a move to
        // 25 only stores 25; the next move finds 25 > 20, steps once and sets the anchor to 25.
        // One event gives at most one step, however far the finger jumped.
        const double hx = dragObject->x;
        if (hx - currentPlacerX > kStepDistance) {
            currentPlacerX = hx;
            hasPLacerMoved = true;
            calendarHandler(1);
        } else if (hx - currentPlacerX < -kStepDistance) {
            currentPlacerX = hx;
            hasPLacerMoved = true;
            calendarHandler(-1);
        }
        dragObject->x = e.x - 640;
        dragObject->y = e.y - 400;
    } else if (endsTouch(e.phase)) {
        endSlide();
    }
    return true;
}

// A touch that made no step leaves the planets alone. A step held back by a limit still counts as
// one, so sliding on at 2099 starts a turn to the unchanged date.
void Planetario::endSlide() {
    engine::input().setFocus(nullptr);
    dragObject->x = kParkX;
    dragObject->y = kParkY;
    if (!hasPLacerMoved) return;
    hasPLacerMoved = false;
    movePlanets();
}

// Values stop at their limits and do not carry over: a step up from December leaves both month and
// year as they are. With no field selected nothing changes. The digits follow at once, while the
// planets wait for the release.
void Planetario::calendarHandler(int step) {
    if (*run.selectedElement == "anno") {
        annoNum = std::clamp(annoNum + step, 1900, 2099);
        updateNum(annoCounter, annoNum);
    } else if (*run.selectedElement == "mese") {
        meseNum = std::clamp(meseNum + step, 1, 12);
        updateNum(meseCounter, meseNum);
    } else if (*run.selectedElement == "giorno") {
        giornoNum = std::clamp(giornoNum + step, 1, 31);
        updateNum(giornoCounter, giornoNum);
    }
}

void Planetario::movePlanets(engine::Ms time) {
    if (carries(meccanismo)) engine::audio().resume(meccanismo->channel);
    savePosition();
    days = dayCount(annoNum, meseNum, giornoNum);
    const std::array<double, 4> t = targets(days);
    auto& tw = engine::tweens();
    // Turns still running stop where the bodies stand; every body then
    // turns forward from there, by less than a whole revolution.
    for (const auto& o : std::initializer_list<engine::ObjectPtr>{mercurioGrp, venereGrp, terraGrp, luna, faseLunare, eclissi})
        tw.cancelTarget(o);
    // The comparison below needs angles under 360. A body at 350 with target 10 is sent on to 370,
    // and the next normalising brings that back to 10.
    normalizePlanets();
    // Forward only: a body past its target goes round to it.
    auto forward = [](const engine::ObjectPtr& o, double target) { return o->rotation > target ? target + 360 : target; };
    const engine::ObjectPtr arms[3] = {mercurioGrp, venereGrp, terraGrp};
    for (int i = 0; i < 3; ++i) tw.to(arms[i], {{"rotation", forward(arms[i], t[i])}}, {.time = time, .tag = kPlanetsTag});
    // The phase disc takes the Moon's angle and the eclipse disc the Earth's. They are siblings in
    // the rear group, so these angles are not added to an arm's.
    tw.to(faseLunare, {{"rotation", forward(faseLunare, t[3])}}, {.time = time, .tag = kEclipseTag});
    tw.to(eclissi, {{"rotation", forward(eclissi, t[2])}}, {.time = time, .tag = kEclipseTag});
    // All six tweens have the same length, so the moon's completion stands for the end of the
    // turn: it silences the mechanism and folds the angles back.
    tw.to(luna, {{"rotation", forward(luna, t[3])}}, {.time = time, .tag = kPlanetsTag, .onComplete = [this, time] {
                                          if (carries(meccanismo)) engine::audio().pause(meccanismo->channel);
                                          normalizePlanets();
                                          if (time > 100) playSound("trg_leva_insert", 0.5);
                                      }});
    checkSolution(time);
}

void Planetario::normalizePlanets() {
    for (const auto& o : {engine::ObjectPtr(mercurioGrp), engine::ObjectPtr(venereGrp), engine::ObjectPtr(terraGrp), luna})
        o->rotation = std::fmod(o->rotation, 360);
    // The phase disc copies the moon's angle instead of folding its own, which keeps the two from
    // drifting apart.
    faseLunare->rotation = std::fmod(luna->rotation, 360);
    eclissi->rotation = std::fmod(eclissi->rotation, 360);
}

void Planetario::checkSolution(engine::Ms time) {
    if (isSolved == 1) return;
    if (days == 0) {
        // Stored before solve() because presentSolve takes its timer delay from it; a solve during
        // the 1 ms opening turn then does not wait the full 3000 ms.
        solveTurn_ = time;
        solve();
    }
    savePosition();
}

void Planetario::presentSolve() {
    // The eclipse opens as the planets come to rest.
    timerSolve = engine::timers().performWithDelay(solveTurn_, [this] {
        timerSolve = 0;
        openEclipse();
    });
    // Called at once, not from the timer, so it does not wait for the eclipse to open.
    solvedShown();
}

void Planetario::openEclipse() {
    playSound("trg_sportellino_metallo_slide", 0.5);
    auto& tw = engine::tweens();
    // A leftover turn of the disc would pull against the opening. At the goal date the Earth's
    // angle is 0, so the disc swings from 0 to 90 in 1000 ms, while the white sun starts 600 ms
    // late and arrives at 2600 ms.
    tw.cancelTarget(eclissi);
    eclissi->rotation = std::fmod(eclissi->rotation, 360);
    tw.to(soleBianco, {{"rotation", -90}}, {.time = 2000, .delay = 600, .tag = kEclipseTag});
    tw.to(eclissi, {{"rotation", 90}}, {.time = 1000, .tag = kEclipseTag});
}

void Planetario::InserisciSole() {
    if (!soleInserito) return;
    soleInserito->alpha = 1;
    if (carries(luce)) engine::audio().resume(luce->channel);
    auto& tw = engine::tweens();
    // A second run over a lit planetarium starts no second pulse: the glow
    // and the lit picture each have one tween of their own at a time.
    if (glowTween_) tw.cancel(glowTween_);
    // The first pulseIn finds the glow already at 1, so its default 800 ms act as a pause before
    // the first fade.
    glowTween_ = tw.to(bagliore, {{"alpha", 1}}, {.time = 3000, .tag = kPulseTag, .onComplete = [this] { pulseIn(); }});
    if (maskTween_) tw.cancel(maskTween_);
    maskTween_ = tw.to(mask, {{"alpha", 1}}, {.time = 3000, .tag = kPulseTag});
}

// With no pictures built yet only the state changes.
void Planetario::InserisciTerra() {
    terraMessa = -1;
    if (terraPics.empty()) return;
    terraPics[0]->alpha = 1;
}

void Planetario::pulseIn(std::optional<engine::Ms> time) {
    auto& tw = engine::tweens();
    if (glowTween_) tw.cancel(glowTween_);
    glowTween_ = tw.to(bagliore, {{"alpha", 1}},
                       {.time = time.value_or(800), .tag = kPulseTag, .onComplete = [this] { pulseOut(1500); }});
}

// The two halves call each other with 1500 ms, giving a 3000 ms cycle between 0.2 and 1 that goes
// on until the glow's tween is cancelled.
void Planetario::pulseOut(std::optional<engine::Ms> time) {
    auto& tw = engine::tweens();
    if (glowTween_) tw.cancel(glowTween_);
    glowTween_ = tw.to(bagliore, {{"alpha", 0.2}},
                       {.time = time.value_or(800), .tag = kPulseTag, .onComplete = [this] { pulseIn(1500); }});
}

// The function-local static is created on first use and lives as long as the program, so each game
// object's run reference reaches the same selection.
Planetario::RunLong& Planetario::RunLong::record() {
    static RunLong record;
    return record;
}

}  // namespace vh::minigame
