/*
 * Runs a puzzle of two crossing rings whose real state is one letter per slot; the ring groups
 * move only for the length of a turn. drawInit builds the scene from actualSolution, and
 * checkIfGameCanBePlayed arms the touch areas once both loose balls are fitted. A touch then
 * passes through touchArea and move to a tween, whose end calls resetMove to shift the letters,
 * save and test for the solution. A ball at a crossing is stored twice, once per ring, and both
 * copies must agree between turns. Solving opens the box and shows the key.
 */
#include "minigame/100200_hungarian/Hungarian.h"

#include <cmath>

#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/online/gn.h"
#include "runtime/core/VHDB.h"

namespace vh::minigame {

namespace {

// The position of a letter here is also its index in kPictures and in Slot::pics, so the three
// orders must change together.
constexpr const char* kColours = "rgbn";
constexpr const char* kPictures[4] = {"sfera_rossa", "sfera_gialla", "sfera_bianca", "sfera_nera"};
// This angle makes the crossings meet. Slot 3 lies at 3 * 18 + 9 = 63 degrees, about (68, 134);
// slot 26 lies at 6 * 18 + 9 = 117 degrees on a ring shifted right by 135, about (67, 134).
constexpr double kRest = 9;      // each ring's resting angle in the container
constexpr double kStep = 18;     // one ball
constexpr engine::Ms kTurn = 300;

struct AreaSpec {
    const char* name;
    double x, y, w, h;   // centre on the canvas, size
    Hungarian::Ring ring;
    bool clockwise;
};
// touchArea uses the index of an entry here to find its ring and direction, and areas[] follows
// the same order.
constexpr AreaSpec kAreas[4] = {
    {"usx", 492, 184, 400, 230, Hungarian::Ring::Left, true},
    {"dsx", 482, 424, 400, 210, Hungarian::Ring::Left, false},
    {"ddx", 992, 254, 400, 230, Hungarian::Ring::Right, false},
    {"udx", 962, 504, 400, 230, Hungarian::Ring::Right, true},
};

int colourIndex(char c) {
    for (int i = 0; i < 4; ++i)
        if (kColours[i] == c) return i;
    return 0;
}
int firstOf(Hungarian::Ring r) { return r == Hungarian::Ring::Left ? 1 : 21; }
// Each ring closes on itself: the slot before 1 is 20 and the one before 21 is 40, so a ball never
// passes to the other ring by stepping.
int prevOf(int s) { return s == 1 ? 20 : s == 21 ? 40 : s - 1; }
int nextOf(int s) { return s == 20 ? 1 : s == 40 ? 21 : s + 1; }

}  // namespace

Hungarian::Hungarian() = default;

nlohmann::json Hungarian::startConfiguration() {
    // Red and yellow fill the base, then white and black are written over it. Both slots of a
    // crossing get the same letter (3 and 26, 16 and 33). The eight white slots are therefore six
    // balls, and with six black ones that is exactly what solves() asks for.
    std::string s = "rgrrgrgrgrrgggrgrgrgrrggggrgrrrrgggrrggr";
    for (int k : {3, 16, 33, 26, 1, 5, 14, 36}) s[k - 1] = 'b';
    for (int k : {4, 6, 17, 19, 15, 30}) s[k - 1] = 'n';
    nlohmann::json j = nlohmann::json::array();
    for (char c : s) j.push_back(std::string(1, c));
    return j;
}

std::string Hungarian::turned(std::string b, Ring ring, bool clockwise) {
    // The shift reads from an untouched copy; reading from b itself would carry one letter all the
    // way round. Clockwise, slot 2 takes the letter of slot 1 and slot 1 that of slot 20.
    const std::string before = b;
    const int first = firstOf(ring);
    for (int k = first; k < first + 20; ++k) b[k - 1] = before[(clockwise ? prevOf(k) : nextOf(k)) - 1];
    // The turned ring has brought new balls to the crossings, so its letters overwrite the other
    // ring's copies. After a clockwise left turn, slots 3 and 26 both hold what slot 2 held.
    if (ring == Ring::Left) {
        b[26 - 1] = b[3 - 1];
        b[33 - 1] = b[16 - 1];
    } else {
        b[3 - 1] = b[26 - 1];
        b[16 - 1] = b[33 - 1];
    }
    return b;
}

bool Hungarian::solves(const std::string& b) {
    if (b.size() != kSlots) return false;
    // These are the six slots of the right ring between its crossings 26 and 33, the arc that lies
    // inside the left ring. The next loop checks the matching arc of the left ring. The crossings
    // themselves may hold any colour.
    for (int k = 27; k <= 32; ++k)
        if (b[k - 1] != kRightSolution) return false;
    for (int k : {17, 18, 19, 20, 1, 2})
        if (b[k - 1] != kLeftSolution) return false;
    return true;
}

std::string Hungarian::board() const {
    std::string s;
    for (const auto& slot : index) s += slot.actual;
    return s;
}

void Hungarian::readParams() {
    // The board: 40 known letters, else the start board.
    bool ok = actualSolution.is_array() && actualSolution.size() == kSlots;
    // One bad entry rejects the whole board. The checks run left to right, so get<std::string>()
    // is reached only for strings, and drawInit can later take the first letter without testing.
    for (size_t i = 0; ok && i < kSlots; ++i) {
        const auto& v = actualSolution[i];
        ok = v.is_string() && v.get<std::string>().size() == 1 && std::string("rgbn").find(v.get<std::string>()[0]) != std::string::npos;
    }
    if (!ok) actualSolution = startConfiguration();
}

void Hungarian::init(const MinigameParams& params) {
    initCommon(params);
    createGroups();
    drawInit();
}

void Hungarian::createGroups() {
    mainContainer = engine::Group::create();
    if (mainGrp) mainGrp->insert(mainContainer);
}

void Hungarian::drawInit() {
    loadSheet("minigame.100200_hungarian.hungarian");
    // Insertion order is drawing order here: the base, then the rings, the table with the box and
    // key over them, and the touch areas last.
    if (auto base = sheetImage("MF_10_D2_base")) {
        base->x = 640;
        base->y = 400;
        mainContainer->insert(base);
    }
    ringContainer = engine::Group::create();
    ringContainer->x = 662;
    ringContainer->y = 324;
    ringContainer->rotation = 15;
    leftRing = engine::Group::create();
    rightRing = engine::Group::create();
    rightRing->x = 135;
    for (auto& r : {leftRing, rightRing}) {
        r->rotation = kRest;
        ringContainer->insert(r);
    }
    mainContainer->insert(ringContainer);

    maskGrp = engine::Group::create();
    if (auto table = resourcePicture("Grafica/MF_10_D2_salone_tavolino.png", 1280, 800)) {
        table->anchorX = table->anchorY = 0;
        maskGrp->insert(table);
    }
    box = sheetImage("MF_10_D2_lev_02");
    if (box) {
        box->x = 640;
        box->y = 400;
        box->alpha = isSolved == 1 ? 1 : 0;
        box->name = "scomparto";
        maskGrp->insert(box);
    }
    mainContainer->insert(maskGrp);

    areasGrp = engine::Group::create();
    areasGrp->x = 662;
    areasGrp->y = 324;
    for (int i = 0; i < 4; ++i) {
        const AreaSpec& a = kAreas[i];
        // kAreas holds canvas positions, but the group sits at (662, 324), so that is subtracted:
        // "usx" lands at (-170, -140).
        auto r = engine::Rect::create(a.x - 662, a.y - 324, a.w, a.h);
        r->alpha = hotAreaAlpha;
        r->isHitTestable = true;
        r->name = a.name;
        areasGrp->insert(r);
        areas[i] = r;
    }
    mainContainer->insert(areasGrp);

    // The two rings, 20 balls each, slots numbered in ring order.
    index.resize(kSlots);
    for (int s = 1; s <= kSlots; ++s) {
        Slot& slot = index[s - 1];
        const int k = s <= 20 ? s : s - 20;
        slot.grp = engine::Group::create();
        slot.grp->x = kRadius * std::cos(k * kStep * M_PI / 180);
        slot.grp->y = kRadius * std::sin(k * kStep * M_PI / 180);
        slot.grp->name = "slot" + std::to_string(s);
        // Each slot owns a picture of every colour, so a colour change only switches alphas and
        // creates nothing.
        for (int c = 0; c < 4; ++c) {
            slot.pics[c] = sheetImage(kPictures[c]);
            if (slot.pics[c]) slot.grp->insert(slot.pics[c]);
        }
        (s <= 20 ? leftRing : rightRing)->insert(slot.grp);
    }
    // This needs the slot groups made above; it sets their alpha and the listeners and reads no
    // letters, so it can run before the letters are filled in.
    checkIfGameCanBePlayed();
    for (int s = 1; s <= kSlots; ++s) {
        Slot& slot = index[s - 1];
        slot.actual = actualSolution[s - 1].get<std::string>()[0];
        showColour(s);
        slot.prev = prevOf(s);
        slot.next = nextOf(s);
    }
}

void Hungarian::showColour(int s) {
    Slot& slot = index[s - 1];
    const int c = colourIndex(slot.actual);
    for (int i = 0; i < 4; ++i)
        if (slot.pics[i]) slot.pics[i]->alpha = i == c ? 1 : 0;
}

void Hungarian::checkIfGameCanBePlayed() {
    // Without slots there is nothing to show or arm, so a call before drawInit does nothing.
    if (index.empty()) return;
    // A turn under way keeps its crossings and re-arms the areas itself.
    if (turning) return;
    const int ball1633 = vhdb().getOggettoStato(100202).value_or(0);
    const int ball326 = vhdb().getOggettoStato(100203).value_or(0);
    // Both slots of a crossing show the same ball, so they appear and vanish together. A state
    // other than 0 shows the ball, but play starts only when both states are -1.
    for (int s : {16, 33}) index[s - 1].grp->alpha = ball1633 == 0 ? 0 : 1;
    for (int s : {3, 26}) index[s - 1].grp->alpha = ball326 == 0 ? 0 : 1;
    if (isSolved != 1 && ball1633 == -1 && ball326 == -1) {
        addListener();
        gameUI().closeInventory(500);
    }
    // On a board that is already solved this puts the key back in the open box, unless it has been
    // taken.
    if (isSolved == 1) checkKey();
}

void Hungarian::addListener() {
    // Clearing first keeps one listener per area, however often the host calls the hook.
    removeListener();
    for (int i = 0; i < 4; ++i)
        if (areas[i]) areas[i]->addTouchListener([this, i](const engine::TouchEvent& e) { return touchArea(i, e); });
    listening = true;
}

void Hungarian::removeListener() {
    for (auto& a : areas)
        if (a) a->clearTouchListeners();
    listening = false;
}

bool Hungarian::touchArea(int area, const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        // Starts are kept per touch id, because the end may arrive at a different area from the
        // one where the touch began.
        began_[e.id] = Began{area, e.x, e.y};
        return true;
    }
    if (!endsTouch(e.phase)) return true;
    auto it = began_.find(e.id);
    // Only the end of the touch that began on an area turns.
    if (it == began_.end() || it->second.x != e.xStart || it->second.y != e.yStart) return true;
    // The area is copied out first, as erase invalidates the iterator.
    const int from = it->second.area;
    began_.erase(it);
    move(kAreas[from].ring, kAreas[from].clockwise);
    return true;
}

void Hungarian::move(Ring ring, bool clockwise) {
    if (turning || isSolved == 1) return;
    turning = true;
    removeListener();
    // Fingers still down are forgotten, so lifting one after this turn does not start another.
    began_.clear();
    auto& rnd = engine::loop().random();
    const int which = rnd.range(1, 2);
    playSound("trg_palline_scorrono_" + std::to_string(which), rnd.range(30, 70) / 100.0);
    auto turningRing = ring == Ring::Left ? leftRing : rightRing;
    turningRing->toFront();
    // At each crossing only the turning ring's copy stays visible; otherwise a still ball would
    // show where the moving one leaves. The hidden copies have the same colour, so the swap cannot
    // be seen.
    const bool left = ring == Ring::Left;
    for (int s : {26, 33}) index[s - 1].grp->alpha = left ? 0 : 1;
    for (int s : {3, 16}) index[s - 1].grp->alpha = left ? 1 : 0;
    const double step = clockwise ? kStep : -kStep;
    const int first = firstOf(ring);
    // Each ball turns back by the angle its ring turns forward, which keeps its picture upright.
    for (int s = first; s < first + 20; ++s)
        engine::tweens().to(index[s - 1].grp, {{"rotation", -step}}, {.time = kTurn});
    engine::tweens().to(turningRing, {{"rotation", kRest + step}}, {.time = kTurn, .onComplete = [this, ring, clockwise] {
        // The ring jumps back to its resting angle and the letters move on by one slot instead.
        // After a clockwise turn from 9 to 27 degrees, ball 1 stands where slot 2 rests, and
        // resetMove gives slot 2 that colour, so nothing appears to jump.
        auto r = ring == Ring::Left ? leftRing : rightRing;
        r->rotation = kRest;
        const int f = firstOf(ring);
        for (int s = f; s < f + 20; ++s) index[s - 1].grp->rotation = 0;
        turning = false;
        // This may solve the board, so isSolved is tested only afterwards and a solved board is
        // not armed again.
        resetMove(ring, clockwise);
        if (isSolved != 1) addListener();
    }});
}

void Hungarian::resetMove(Ring ring, bool clockwise) {
    // The new board is worked out in full from the old one before any slot changes.
    const std::string after = turned(board(), ring, clockwise);
    for (int s = 1; s <= kSlots; ++s) {
        if (index[s - 1].actual == after[s - 1]) continue;
        index[s - 1].actual = after[s - 1];
        showColour(s);
    }
    savePosition();
    checkSolution();
}

void Hungarian::writeRecord(nlohmann::json& record) {
    nlohmann::json b = nlohmann::json::array();
    for (const auto& slot : index) b.push_back(std::string(1, slot.actual));
    // The board in memory is brought level with the saved one, so both hold the latest letters.
    actualSolution = b;
    record["initialConfiguration"] = b;
    record["isSolved"] = isSolved == 1;
}

void Hungarian::checkSolution() {
    if (isSolved == 1) return;
    if (solves(board())) solve();
}

void Hungarian::presentSolve() {
    playSound(kSolvedJingle, 1);
    engine::timers().performWithDelay(800, [this] { openBox(); });
}

void Hungarian::openBox() {
    if (box) box->alpha = 1;
    checkKey();
    solvedShown();
}

void Hungarian::checkKey() {
    // Both the opening of the box and the state hook come here; the test on key keeps a second
    // picture from being added.
    if (key || !maskGrp) return;
    const bool inBag = gameUI().getItemForKey("chiave_orologio").has_value();
    // The key stays away when the bag holds it or when its object state is 1 or more.
    if (inBag || vhdb().getOggettoStato(100209).value_or(0) >= 1) return;
    key = sheetImage("MF_10_D2_lev_03");
    if (!key) return;
    key->x = 640;
    key->y = 400;
    key->name = "chiave";
    maskGrp->insert(key);
}

void Hungarian::getKey() {
    if (key) key->removeSelf();
    // With key empty, checkKey could draw it again; only the bag and the object state prevent
    // that.
    key.reset();
}

}  // namespace vh::minigame
