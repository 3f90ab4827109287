/*
 * Turns a tapped tile's whole row and column by a quarter and reads the new state back from the
 * angles on screen. rotate shuts out taps, starts a chain of three tweens per tile and sets a
 * single timer; that timer stores the angles, updates the lights, takes taps again and tests the
 * board. The stored entries count quarter turns, and only whether they are even or odd matters for
 * the solve.
 */
#include "minigame/270300_riga_colonna/RigaColonna.h"

#include <cmath>
#include <string>

#include "runtime/online/gn.h"

namespace vh::minigame {

// There is no single target board: checkSolution accepts any in which every entry is even, so the
// list stays empty.
RigaColonna::RigaColonna() { solution = nlohmann::json::array(); }

nlohmann::json RigaColonna::startConfiguration() { return nlohmann::json::array({0, 1, 0, 0, 2, 1, 3, 0, 2}); }

// Each tile is tested once against both conditions, so the tapped one is listed once although it
// lies in both lines. Tile 5 gives 2, 4, 5, 6, 8.
std::vector<int> RigaColonna::rowAndColumn(int tile) {
    const int row = (tile - 1) / 3, col = (tile - 1) % 3;
    std::vector<int> ids;
    for (int n = 1; n <= kTiles; ++n)
        if ((n - 1) / 3 == row || (n - 1) % 3 == col) ids.push_back(n);
    return ids;
}

void RigaColonna::readParams() {
    mattonellaInserita = flag("mattonellaInserita");
    bool ok = actualSolution.is_array() && actualSolution.size() == kTiles;
    // The && chain stops at the first bad entry, before get<int> can meet a value that is not an
    // integer.
    if (ok)
        for (const auto& v : actualSolution) ok = ok && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 4;
    if (!ok) actualSolution = startConfiguration();
}

void RigaColonna::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void RigaColonna::drawInit() {
    loadSheet("minigame.270300_riga_colonna.270300_riga_colonna");
    for (const char* name : {"porta_chiusa", "paletto_giu", "paletto_su", "quadro"}) {
        auto img = sheetImage(name);
        if (!img) continue;
        dietro->insert(img);
        if (std::string(name) == "paletto_giu") paletto_giu = img;
        if (std::string(name) == "paletto_su") paletto_su = img;
    }
    tessereGrp = engine::Group::create(centro.get());
    tessereGrp->x = -137;
    tessereGrp->y = -79;
    for (int n = 1; n <= kTiles; ++n) {
        Tile t;
        t.id = n;
        t.yPos = (n - 1) / 3 + 1;
        t.xPos = (n - 1) % 3 + 1;
        t.grp = engine::Group::create(tessereGrp.get());
        t.grp->x = (t.xPos - 1) * 140;
        t.grp->y = (t.yPos - 1) * 140;
        t.grp->rotation = actualSolution[static_cast<size_t>(n - 1)].get<int>() * 90.0;
        t.tessera = sheetImage("t" + std::to_string(t.yPos) + "_" + std::to_string(t.xPos));
        t.verde = sheetImage("verde");
        t.rosso = sheetImage("rosso");
        if (t.rosso) t.rosso->rotation = 270;
        for (auto* img : {&t.tessera, &t.verde, &t.rosso})
            if (*img) t.grp->insert(*img);
        if (t.tessera) t.tessera->name = "tessera" + std::to_string(n);
        tessere.push_back(t);
    }
    if (auto muro = sheetImage("buchi_muro")) davanti->insert(muro);
    checkColor();
    start();
}

void RigaColonna::start() {
    if (isSolved == 1) {
        for (auto* g : {&dietro, &centro, &davanti})
            if (*g) (*g)->alpha = 0;
        return;
    }
    if (mattonellaInserita == -1) {
        // Index 4 is tile 5, the centre. Its group holds the picture and both lights, so one alpha
        // shows or hides them together.
        tessere[4].grp->alpha = 1;
        addListener();
        return;
    }
    tessere[4].grp->alpha = 0;
}

void RigaColonna::addListener() {
    removeListener();
    for (auto& t : tessere)
        t.grp->addTouchListener([this, n = t.id](const engine::TouchEvent& e) { return touched(n, e); });
    listening = true;
}

void RigaColonna::removeListener() {
    for (auto& t : tessere) t.grp->clearTouchListeners();
    listening = false;
}

bool RigaColonna::touched(int tile, const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) rotate(rowAndColumn(tile));
    return true;
}

// Each step starts the next from its completion, 350 + 550 + 150 = 1050 ms in all. That must stay
// below kSettleMs, or the timer in rotate would read angles in mid-turn.
void RigaColonna::turnStep(int tile, int step) {
    Tile& t = tessere[static_cast<size_t>(tile - 1)];
    engine::TweenOptions o;
    std::vector<engine::TweenProp> props;
    if (step == 0) {
        o.time = 350;
        props = {{"xScale", 0.9}, {"yScale", 0.9}};
    } else if (step == 1) {
        o.time = 550;
        props = {{"rotation", t.grp->rotation + 90}};
    } else {
        o.time = 150;
        props = {{"xScale", 1}, {"yScale", 1}};
    }
    if (step < 2) o.onComplete = [this, tile, step] { turnStep(tile, step + 1); };
    else o.onComplete = [this, tile] { tessere[static_cast<size_t>(tile - 1)].trans = 0; };
    t.trans = engine::tweens().to(t.grp, props, o);
}

void RigaColonna::rotate(const std::vector<int>& tileIds) {
    removeListener();
    playSound("trg_riga_colonna_rotazione", 0.5);
    for (int id : tileIds) turnStep(id, 0);
    // One timer serves all the turned tiles, so the board is read and judged once per tap.
    engine::timers().cancel(checkTimer);
    checkTimer = engine::timers().performWithDelay(kSettleMs, [this] {
        checkTimer = 0;
        for (size_t i = 0; i < tessere.size(); ++i) {
            auto& g = *tessere[i].grp;
            // A tile going from 270 to 360 wraps to 0 before it is stored. Without this its entry
            // would be 4, outside the range readParams accepts, and checkColor would light it red.
            if (g.rotation >= 360) g.rotation -= 360;
            actualSolution[i] = static_cast<int>(std::floor(g.rotation / 90));
        }
        checkColor();
        addListener();
        checkSolution();
    });
}

void RigaColonna::checkColor() {
    for (auto& t : tessere) {
        // The comparison is exact, so this may run only on settled angles, as it does from
        // drawInit and from the timer in rotate.
        const bool green = t.grp->rotation == 0 || t.grp->rotation == 180;
        if (t.verde) t.verde->alpha = green ? 1 : 0;
        if (t.rosso) t.rosso->alpha = green ? 0 : 1;
    }
}

void RigaColonna::checkSolution() {
    if (isSolved == 1) return;
    bool allGreen = true;
    // Even entries are 0 or 180 degrees, the green ones. The start board 0 1 0 0 2 1 3 0 2 fails
    // on tiles 2, 6 and 7.
    for (const auto& v : actualSolution) allGreen = allGreen && v.get<int>() % 2 == 0;
    if (allGreen) solve();
    savePosition();
}

void RigaColonna::presentSolve() {
    playSound("trg_sportellino_metallo_slide", 0.5);
    engine::TweenOptions o;
    o.time = 500;
    if (paletto_giu) engine::tweens().to(paletto_giu, {{"x", -800}}, o);
    if (paletto_su) engine::tweens().to(paletto_su, {{"x", 800}}, o);
    // Called as soon as the bolts start to move, not after their 500 ms.
    solvedShown();
}

}  // namespace vh::minigame
