/*
 * Runs a puzzle of four wheels that turn by eighths, with a cyclic board of 8 steps holding the
 * truth and the pictures following it. Setup checks the saved board first, then draws from it, and
 * listens for touches only while the puzzle is unsolved and the missing wheel is fitted. Each
 * touch moves the board, copies it to actualSolution, redraws one wheel, saves and tests for the
 * win. Fitting the wheel during a visit goes through start() again, the same gate as drawing.
 */
#include "minigame/80100_ruote_serra/RuoteSerra.h"

#include "runtime/online/gn.h"
#include "engine/tween/Tween.h"

namespace vh {

namespace {
const std::vector<int> kStart = {1, 3, 2, 1};
// Steps of 45 degrees, compared position by position with the board. From kStart the wheels need
// 5, 2, 5 and 7 touches; the last goes 1 + 7 = 8, which wraps to 0.
const std::vector<int> kSolution = {6, 5, 7, 0};
constexpr double kWheelX[] = {-325, -109, 109, 325};
constexpr double kDoorUp = 90, kDoorDown = 210;

// A picture of the puzzle's folder in the resource folder (wherever the game
// is started from), or a plain rectangle of its size when the file is
// missing (the puzzle still plays).
engine::ObjectPtr picture(const std::string& file, double w, double h) {
    if (auto img = Minigame::resourcePicture(std::string(RuoteSerra::kFolder) + file, w, h)) return img;
    return engine::Rect::create(0, 0, w, h);
}
}  // namespace

nlohmann::json RuoteSerra::startConfiguration() { return nlohmann::json(kStart); }

minigame::CyclicBoard RuoteSerra::freshBoard() { return minigame::CyclicBoard(8, kStart, kSolution); }

void RuoteSerra::readParams() {
    solution = nlohmann::json(kSolution);
    board_ = freshBoard();
    // A saved board of another length or with a value outside 0..7 is refused, which leaves the
    // fresh start board. Writing the board back then makes actualSolution match what is drawn.
    if (auto saved = board_.read(actualSolution)) board_.set(*saved);
    actualSolution = board_.write();
    ruotaInserita = flag("ruotaInserita") != 0 ? 1 : 0;
}

void RuoteSerra::createGroups() {
    Minigame::createGroups();
    mainContainer->x = 640;
    mainContainer->y = 400;
    maskGrp = engine::Group::create();
    ruoteGrp = engine::Group::create();
    mainContainer->insert(maskGrp);
    mainContainer->insert(ruoteGrp);
}

void RuoteSerra::drawInit() {
    sportello = picture("sportello.jpg", 466, 124);
    sportello->name = "sportello";
    // A puzzle already solved shows its door down at once, where the presentation's tween would
    // have left it.
    sportello->y = isSolved == 1 ? kDoorDown : kDoorUp;
    maskGrp->insert(sportello);
    maskGrp->insert(picture("mask.png", 1280, 800));
    glow = picture("glow.png", 1280, 800);
    glow->alpha = isSolved;
    maskGrp->insert(glow);
    for (int w = 1; w <= kWheels; ++w) {
        auto g = engine::Group::create();
        g->x = kWheelX[w - 1];
        g->y = -155;
        if (w == kMissingWheel) {
            auto shadow = picture("ombra.png", 153, 153);
            shadow->x = -6;
            shadow->y = 6;
            g->insert(shadow);
        }
        auto wheel = picture("ruota.png", 148, 148);
        wheel->name = "ruotaSerra" + std::to_string(w);
        wheel->rotation = board_.value(w - 1) * 45;
        g->insert(wheel);
        // The notches lie over the wheel and are not kept in ruoteArr, so they stay still while
        // the wheel beneath turns.
        g->insert(picture("incavi.png", 148, 148));
        ruoteGrp->insert(g);
        ruoteArr.push_back(wheel);
        ruoteGrpArr.push_back(g);
    }
    // The missing wheel is built even when absent and hidden through its group, which hides its
    // shadow too. Its slot in both arrays is therefore filled, and index w - 1 holds for each
    // wheel.
    ruoteGrpArr[kMissingWheel - 1]->alpha = ruotaInserita;
    start();
}

void RuoteSerra::start() {
    if (isSolved == 1 || ruotaInserita == 0) return;
    addListener();
}

void RuoteSerra::addListener() {
    // Clearing first keeps one handler per wheel when start() runs twice; two would turn a wheel
    // 90 degrees per touch.
    removeListener();
    for (size_t i = 0; i < ruoteArr.size(); ++i)
        ruoteArr[i]->addTouchListener(
            [this, n = static_cast<int>(i) + 1](const engine::TouchEvent& e) { return rotate(e, n); });
    listening_ = true;
}

void RuoteSerra::removeListener() {
    for (auto& w : ruoteArr) w->clearTouchListeners();
    listening_ = false;
}

bool RuoteSerra::rotate(const engine::TouchEvent& e, int wheel) {
    if (e.phase != engine::TouchPhase::Began || !listening_) return true;
    playSound("trg_manopola_gira", 0.7);
    board_.turn(static_cast<size_t>(wheel - 1));
    actualSolution = board_.write();
    ruoteArr[wheel - 1]->rotation = board_.value(wheel - 1) * 45;
    // Saved before the test, so an ordinary move is stored as unsolved; a winning move is then
    // stored again by solve() with isSolved at 1.
    savePosition();
    checkSolution();
    return true;
}

void RuoteSerra::checkSolution() {
    if (isSolved == 1) return;
    if (board_.solved()) solve();
}

void RuoteSerra::presentSolve() {
    engine::TweenOptions drop;
    drop.delay = 170;
    drop.time = 500;
    engine::tweens().to(sportello, {{"y", kDoorDown}}, drop);
    playSound("trg_sportellino_metallo_slide", 0.5);
    // The second solve sound: the shipped jingle (there is no other file).
    playSound(kSolvedJingle, 0.5);
    solvedShown();
}

void RuoteSerra::inserisciRuota() {
    ruotaInserita = 1;
    // The size check guards the index when the groups have not been drawn yet.
    if (ruoteGrpArr.size() >= kMissingWheel) ruoteGrpArr[kMissingWheel - 1]->alpha = 1;
    start();
}

}  // namespace vh
