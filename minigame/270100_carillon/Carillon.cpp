/*
 * Lets the player move pins on a sliding drum strip, then plays the drum and judges it. board_ is
 * the working state: readParams fills it, setPin changes it together with the pin pictures, and
 * writeRecord copies it out. A touch passes from slot to strip to layer, and isDragging tells them
 * whether it carries a pin or moves the strip. The lever starts a chain of slides whose
 * completions queue the notes, judge the board and give the strip back if the tune is wrong.
 */
#include "minigame/270100_carillon/Carillon.h"

#include <cmath>
#include <string>

#include "runtime/online/gn.h"
#include "engine/input/Input.h"

namespace vh::minigame {

namespace {

// The goal: the columns holding a pin, per row.
const std::array<std::vector<int>, Carillon::kRows> kGoal{{
    {8, 19, 30, 40}, {7, 18, 29, 40}, {35}, {17, 28, 40}, {23, 35}, {40}, {1, 13, 24, 35}}};
// Added to the goal columns of a row to make the start board, so a row's pins are all off by the
// same step: row 1 has its goal at 8, 19, 30, 40 and starts at 7, 18, 29, 39. Row 7 starts in its
// goal places. An offset must keep every column within 1 to kCols, since the sum is used as an
// index unchecked.
constexpr std::array<int, Carillon::kRows> kErrorNote{-1, 1, 1, -1, 1, 1, 0};

}  // namespace

Carillon::Carillon() {
    solution = nlohmann::json(goal());
}

std::vector<std::vector<int>> Carillon::goal() {
    std::vector<std::vector<int>> g(kRows, std::vector<int>(kCols, 0));
    for (int r = 0; r < kRows; ++r)
        for (int c : kGoal[r]) g[r][c - 1] = 1;
    return g;
}

std::vector<std::vector<int>> Carillon::setupInitialActualSolution() {
    std::vector<std::vector<int>> g(kRows, std::vector<int>(kCols, 0));
    for (int r = 0; r < kRows; ++r)
        for (int c : kGoal[r]) g[r][c + kErrorNote[r] - 1] = 1;
    return g;
}

// Between the two ends the floor goes to the more negative multiple of 60, so a strip let go at
// -800 rests at -840, not at -780.
double Carillon::restX(double x) {
    if (x > -780) return -780;
    if (x < -2830) return -2830;
    return std::floor(x / 60) * 60;
}

// Adds the layer centre (640, 400) and the strip's own offset to the slot position used in
// drawInit; the two formulas must change together. Slot (1, 1) with the strip at -780 lies at
// (250, 189).
std::pair<double, double> Carillon::slotPoint(int row, int col, double stripX) {
    return {640 + stripX + 60.0 * col + 330, 400 - 20 + 64.0 * row - 255};
}

void Carillon::readParams() {
    canStart = flag("canStart");
    // The board: the record's when it has the seven rows, else the start.
    board_ = setupInitialActualSolution();
    if (actualSolution.is_array() && actualSolution.size() >= kRows) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const auto& row = actualSolution[r];
                // Short rows are filled up with 0 and any value but 1 becomes 0. pinCount adds the
                // cells up and checkSolution compares whole boards, so both rely on cells being
                // just 0 or 1.
                board_[r][c] = row.is_array() && c < static_cast<int>(row.size()) && row[c] == 1 ? 1 : 0;
            }
    }
    const auto x = frameparams.find("stecchePositionX");
    savedX_ = x != frameparams.end() && x->is_number() ? x->get<double>() : kStartX;
}

void Carillon::writeRecord(nlohmann::json& record) {
    // Play changes only board_, so actualSolution is brought up to date here, before the base
    // class writes.
    actualSolution = nlohmann::json(board_);
    Minigame::writeRecord(record);
    record["stecchePositionX"] = stripX();
}

// Until drawInit has made the strip the saved place stands in, so a record written early keeps it.
double Carillon::stripX() const { return steccheNoteGrp ? steccheNoteGrp->x.value() : savedX_; }

int Carillon::pinCount() const {
    int n = 0;
    for (const auto& row : board_)
        for (int v : row) n += v;
    return n;
}

void Carillon::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void Carillon::drawInit() {
    // Both loops are taken once here; afterwards they are only resumed and paused.
    dragLoop.take("trg_meccanismo_gira_loop_01", 0.3);
    drumLoop.take("trg_meccanismo_gira_loop_02", 0.3);
    loadSheet("minigame.270100_carillon.270100_carillon");
    if (auto m = sheetImage("maschera_carillon")) centro->insert(m);
    // The screws, scrolling only while the drum runs.
    for (auto [x, name] : {std::pair{-505.0, "vite_sx"}, std::pair{505.0, "vite_dx"}}) {
        auto g = engine::Group::create(davanti.get());
        g->x = x;
        // The copies stand 768 apart and the tween moves the group by the same 768, so the copies
        // at -768 and -1536 end where those at 0 and -768 began and the repeat shows no jump.
        for (double y : {0.0, -768.0, -1536.0})
            if (auto v = sheetImage(name)) {
                v->y = y;
                g->insert(v);
            }
        engine::TweenOptions o;
        o.time = 2000;
        o.iterations = 0;
        o.tag = kScrewTag;
        engine::tweens().to(g, {{"y", 768}}, o);
    }
    // The tweens are created running and paused by their tag right after; startPlay resumes them
    // by the same tag.
    engine::timers().performWithDelay(1, [] { engine::tweens().pauseTag(kScrewTag); });
    if (auto m = sheetImage("maschera_viti")) davanti->insert(m);
    // The strip.
    steccheNoteGrp = engine::Group::create(dietro.get());
    steccheNoteGrp->y = -20;
    steccheNoteGrp->x = savedX_;
    auto strip = [this](const char* name, double left, double w) {
        if (auto img = sheetImage(name)) {
            img->x = left + w / 2;
            steccheNoteGrp->insert(img);
        }
    };
    // The pieces are given by their left edges and join without gaps: 360 + 4 * 720 + 3 * 360 =
    // 4320, which is kStripLength.
    strip("inizio_corsa", 0, 360);
    for (double left : {360.0, 1080.0, 1800.0, 2520.0}) strip("stecche", left, 720);
    for (double left : {3240.0, 3600.0, 3960.0}) strip("fine_corsa", left, 360);
    // The slots, each listening from the start.
    hotAreaArr.assign(kRows, {});
    pinArr.assign(kRows, {});
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            auto slot = engine::Rect::create(60.0 * c + 330, 64.0 * r - 255, 30, 45);
            slot->alpha = hotAreaAlpha;
            slot->isHitTestable = true;
            slot->addTouchListener([this, r, c](const engine::TouchEvent& e) { return pickControl(r, c, e); });
            steccheNoteGrp->insert(slot);
            hotAreaArr[r - 1].push_back(slot);
        }
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            auto p = sheetImage("pin");
            if (p) {
                p->x = 60.0 * c + 330;
                p->y = 64.0 * r - 255;
                p->alpha = pin(r, c);
                steccheNoteGrp->insert(p);
            }
            // A missing picture is stored as null so that the index still matches the column.
            // setPin relies on this, and checkTotalPins below may call it for any slot.
            pinArr[r - 1].push_back(p);
        }
    checkTotalPins();
    for (int i = 0; i <= 8; ++i)
        if (auto line = sheetImage(i == 0 || i == 8 ? "rosso" : "giallo")) {
            // Lines stand 360 apart, which is six columns. The one at 720 falls between column 6
            // at 690 and column 7 at 750, and the red ones lie just outside columns 1 and 48.
            line->x = 360.0 * i + 360 + (i == 0 ? 4 : 0);
            steccheNoteGrp->insert(line);
        }
    // The carried pin, the lever.
    draggable = sheetImage("pin");
    if (draggable) {
        draggable->xScale = draggable->yScale = 1.1;
        // The parking place of the carried pin; moveDraggable sends it back here when a carry
        // ends.
        draggable->x = draggable->y = -500;
        davanti->insert(draggable);
    }
    levaButton = engine::Rect::create(0, 280, 480, 100);
    levaButton->alpha = hotAreaAlpha;
    levaButton->isHitTestable = true;
    levaButton->name = "leva";
    davanti->insert(levaButton);
    levaListenerHandler(true);
    levaOn = sheetImage("leva_on");
    levaOff = sheetImage("leva_off");
    if (levaOn) {
        levaOn->alpha = 0;
        davanti->insert(levaOn);
    }
    if (levaOff) davanti->insert(levaOff);
    // The carried pin follows the finger: the layer hears a touch after the
    // slots and the strip under it.
    if (mainGrp) mainGrp->addTouchListener([this](const engine::TouchEvent& e) { return moveDraggable(e); });
    start();
}

void Carillon::setPin(int row, int col, int v) {
    board_[row - 1][col - 1] = v;
    if (auto& p = pinArr[row - 1][col - 1]) p->alpha = v;
}

void Carillon::start() {
    if (canStart > -1) {
        // Only the picture is hidden. board_ keeps its value for row 7, column 1, and pinFitted
        // shows the pin again from there.
        if (auto& p = pinArr[6][0]) p->alpha = 0;
        return;
    }
    if (isSolved == 1) return;
    addListener();
}

void Carillon::pinFitted() {
    canStart = -1;
    if (auto& p = pinArr[6][0]) p->alpha = pin(7, 1);
    start();
}

void Carillon::addListener() {
    removeListener();
    steccheNoteGrp->addTouchListener([this](const engine::TouchEvent& e) { return placer(e); });
    listening = true;
}

void Carillon::removeListener() {
    if (steccheNoteGrp) {
        // The slots listen for the whole visit; only the strip is detached.
        steccheNoteGrp->clearTouchListeners();
    }
    listening = false;
}

bool Carillon::placer(const engine::TouchEvent& e) {
    // While a pin is carried the strip must stay still and let the touch through to the layer,
    // which moves the pin.
    if (isDragging) return false;
    if (e.phase == engine::TouchPhase::Began) {
        // A slide still settling from the last release would pull against the finger.
        engine::tweens().cancel(stripTween_);
        engine::input().setFocus(steccheNoteGrp.get());
        prevTouchX_ = e.x;
    } else if (e.phase == engine::TouchPhase::Moved) {
        double x = steccheNoteGrp->x + (e.x - prevTouchX_);
        prevTouchX_ = e.x;
        // These limits are wider than the resting range of -2830 to -780, so the strip can be
        // pulled past its ends; positionFixer then slides it back.
        if (x < -3140) x = -3110;
        if (x > -423) x = -423;
        steccheNoteGrp->x = x;
        dragLoop.resume();
        // Each move puts the pause off again, so the sound stops 100 ms after the last movement
        // even if the finger stays down.
        engine::timers().cancel(dragTimer);
        dragTimer = engine::timers().performWithDelay(100, [this] {
            dragTimer = 0;
            dragLoop.pause();
        });
    } else if (endsTouch(e.phase)) {
        engine::input().setFocus(nullptr);
        positionFixer();
    }
    return true;
}

void Carillon::slideTo(double x, engine::Ms time, engine::Ms delay, engine::Easing easing, std::function<void()> done) {
    // The strip has one tween at a time; the settling slide and both stages of the drum's run
    // share stripTween_, so a new slide replaces the old one.
    engine::tweens().cancel(stripTween_);
    engine::TweenOptions o;
    o.time = time;
    o.delay = delay;
    o.easing = easing;
    o.tag = kTag;
    if (done) o.onComplete = [done = std::move(done)] { done(); };
    stripTween_ = engine::tweens().to(steccheNoteGrp, {{"x", x}}, o);
}

void Carillon::positionFixer() {
    const double x = steccheNoteGrp->x;
    if (x > -780) slideTo(-780, 400, 0, {}, {});
    else if (x < -2830) slideTo(-2830, 400, 0, {}, {});
    else slideTo(restX(x), 100, 0, {}, {});
}

bool Carillon::pickControl(int row, int col, const engine::TouchEvent& e) {
    // Pins move only once the missing one is fitted, not while the drum
    // runs, and not on a solved drum.
    if (canStart > -1 || isSolved == 1 || running) return false;
    if (e.phase == engine::TouchPhase::Began) {
        if (pin(row, col) != 1 || isDragging) return false;   // an empty slot: the strip's
        setPin(row, col, 0);
        isDragging = true;
        // The lever is dead while a pin is in the hand, so the drum cannot be played with that pin
        // off the board.
        levaListenerHandler(false);
        pickFromNota = row;
        pickFromBattuta = col;
        if (draggable) {
            // Touches come in content coordinates, while the layer counts from its centre at (640,
            // 400).
            draggable->x = e.x - 640;
            draggable->y = e.y - 400;
        }
        playSound("trg_tassello_legno_presa", 0.5);
        return false;   // the layer brings the carried pin to the front
    }
    if (e.phase != engine::TouchPhase::Ended || !isDragging) return false;
    levaListenerHandler(true);
    // The slot a pin came from was emptied when it was picked up, so dropping it there counts as a
    // free slot. On a taken slot the pin goes back instead.
    if (pin(row, col) == 1) {
        undo();
    } else {
        playSound("trg_tassello_legno_lascia", 0.5);
        setPin(row, col, 1);
        // Zero marks the pin as set down, so the undo that moveDraggable schedules for this same
        // release puts nothing back.
        pickFromNota = pickFromBattuta = 0;
        checkTotalPins();
    }
    return false;   // the layer ends the carrying
}

bool Carillon::moveDraggable(const engine::TouchEvent& e) {
    if (!isDragging) return false;
    if (draggable) {
        if (e.phase == engine::TouchPhase::Began) draggable->toFront();
        draggable->x = e.x - 640;
        draggable->y = e.y - 400;
    }
    if (endsTouch(e.phase)) {
        isDragging = false;
        if (draggable) draggable->x = draggable->y = -500;
        engine::timers().cancel(undoTimer);
        // Runs after every carry, also one that ended away from the slots or was cancelled, where
        // pickControl set nothing down. undo then returns the pin to its origin and makes the
        // lever live again.
        undoTimer = engine::timers().performWithDelay(10, [this] {
            undoTimer = 0;
            undo();
        });
    }
    return true;
}

void Carillon::undo() {
    levaListenerHandler(false);
    levaListenerHandler(true);
    // undo can run twice for one release, from pickControl on a taken slot and again from the
    // timer; the second call stops here.
    if (pickFromNota == 0) return;
    playSound("trg_tassello_legno_lascia", 0.5);
    setPin(pickFromNota, pickFromBattuta, 1);
    pickFromNota = pickFromBattuta = 0;
}

// The goal itself has exactly 19 pins, so a correct board passes through unchanged.
void Carillon::checkTotalPins() {
    int n = 0;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            if (pin(r, c) == 1 && ++n > kMaxPins) setPin(r, c, 0);
}

void Carillon::levaListenerHandler(bool add) {
    if (!levaButton) return;
    // Cleared in both cases, so repeated calls with true leave a single handler.
    levaButton->clearTouchListeners();
    leverLive = add;
    if (add) {
        gameUI().show(0);
        levaButton->addTouchListener([this](const engine::TouchEvent& e) { return levaListener(e); });
    } else {
        gameUI().hideAllButBoxTesto(0);
    }
}

bool Carillon::levaListener(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) startPlay();
    return true;
}

void Carillon::startPlay() {
    if (canStart > -1) return;
    // Saved before the strip moves, so the record holds the place the player left it in and not
    // one from the run.
    savePosition();
    removeListener();
    running = true;
    engine::tweens().resumeTag(kScrewTag);
    if (levaOn) levaOn->alpha = 1;
    if (levaOff) levaOff->alpha = 0;
    dragLoop.resume();
    drumLoop.resume();
    const double x = steccheNoteGrp->x;
    // Strip positions are negative, so the division gives a positive time that grows with the way
    // back: -2100 takes 1000 ms, -780 about 371 ms.
    slideTo(-780, x / -2.1, 400, engine::easing::outCubic, [this] {
        // The notes are queued only when the strip has reached -780, so their delays count from
        // the same moment as the run that starts below.
        delayQueue();
        dragLoop.pause();
        // From -780 to -3670 is 2890 in 48 * 130 = 6240 ms, about 60 per step. That is one column
        // per note step, so kStepTimer, the column width and the end point depend on one another.
        slideTo(-kStripLength + 650, kCols * kStepTimer, 0, {}, [this] {
            engine::tweens().pauseTag(kScrewTag);
            running = false;
            checkSolution();
            // -2820 is a whole column, 47 * 60. After a wrong tune the strip already takes touches
            // during this delay, and placer then cancels the slide.
            slideTo(-2820, 800, 300, engine::easing::outCubic, {});
            if (levaOn) levaOn->alpha = 0;
            if (levaOff) levaOff->alpha = 1;
            drumLoop.pause();
        });
    });
}

// Sets one timer per pin, timed by its column: column 8 sounds after 1040 ms, and pins sharing a
// column sound together.
void Carillon::delayQueue() {
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            if (pin(r, c) == 1) timers.push_back(engine::timers().performWithDelay(c * kStepTimer, [this, r] { playNote(r); }));
}

void Carillon::playNote(int row) { playSound("carillon" + std::to_string(row), 0.5); }

void Carillon::checkSolution() {
    checkTotalPins();
    // A solved drum can still be played by the lever, but it is not judged again and the strip
    // stays detached.
    if (isSolved == 1) return;
    // Every cell counts, so one pin too many is as wrong as one missing.
    if (board_ == goal()) {
        playSound("organ_sequence", 0.8);
        // isSolved 1 reaches the record with the solve, in one step with its
        // world effects, rather than only when the frame is left. The player
        // cannot tell the two apart: the record is read only when the frame is
        // built, and by then it holds 1 either way; the module's own isSolved is
        // 1 from the judgement on in both. What the one step changes is a kill
        // before the frame is left: the solve is kept, never lost.
        solve();
    } else {
        playSound("organ_wrong", 0.8);
        addListener();
    }
}

void Carillon::onLeave() {
    // The strip's place is kept for the next visit.
    savePosition();
}

}  // namespace vh::minigame
