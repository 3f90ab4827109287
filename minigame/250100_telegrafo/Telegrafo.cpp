/*
 * Times presses on a single key and collects them as dots and dashes until there are enough to
 * compare with the answer. pressMorse notes the finger and the start time, release measures the
 * press and passes a 0 or 1 to sendMorse, and the last symbol needed triggers checkSolution, which
 * either clears the entry or solves. The code text is redrawn from actualSolution after each
 * change.
 */
#include "minigame/250100_telegrafo/Telegrafo.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "runtime/online/gn.h"

namespace vh::minigame {

Telegrafo::Telegrafo() { solution = nlohmann::json::array({0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}); }

void Telegrafo::readParams() {
    canStart = flag("canStart") == 1 ? 1 : 0;
    actualSolution = nlohmann::json::array();
}

void Telegrafo::init(const MinigameParams& params) {
    initCommon(params);
    createGroups();
    // Needs the groups made just before, and ends by calling start itself, so init does not call
    // it.
    drawInit();
    keySound.take("trg_telegrafo_loop", 0.2);
}

void Telegrafo::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void Telegrafo::drawInit() {
    premuto = resourcePicture("minigame/250100_telegrafo/telegrafo_premuto.png", 1280, 800);
    if (premuto) {
        premuto->alpha = 0;
        davanti->insert(premuto);
    }
    tasto = engine::Rect::create(kKeyX, kKeyY, kKeySide, kKeySide);
    tasto->alpha = hotAreaAlpha;
    tasto->isHitTestable = true;
    tasto->name = "tasto";
    davanti->insert(tasto);
    engine::TextOptions o;
    o.bold = true;
    o.size = 55;
    o.align = engine::TextAlign::Center;
    codice = engine::Text::create(o);
    codice->x = 0;
    codice->y = -200;
    codice->name = "codice";
    davanti->insert(codice);
    start();
}

void Telegrafo::start() {
    // Without canStart no listener is added, so the key is drawn but does not react.
    if (isSolved == 1 || canStart != 1) return;
    actualSolution = nlohmann::json::array();
    addListener();
}

void Telegrafo::addListener() {
    // Clearing first keeps repeated calls from stacking listeners on the key.
    removeListener();
    if (!tasto) return;
    tasto->addTouchListener([this](const engine::TouchEvent& e) { return pressMorse(e); });
    listening = true;
}

void Telegrafo::removeListener() {
    if (tasto) tasto->clearTouchListeners();
    listening = false;
}

bool Telegrafo::onKey(double x, double y) const {
    // Touches come in canvas coordinates and the key's centre is relative to the container at 640,
    // 400. The area therefore runs from 190 to 590 across and 280 to 680 down, edges included.
    const double cx = 640 + kKeyX, cy = 400 + kKeyY;
    return std::abs(x - cx) <= kKeySide / 2 && std::abs(y - cy) <= kKeySide / 2;
}

bool Telegrafo::pressMorse(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        if (pressTouch) return true;   // a second finger presses nothing
        pressTouch = e.id;
        pressedAt = engine::now();
        engine::input().setFocus(tasto.get());
        playSound("trg_telegrafo_click_in", 1);
        keySound.resume();
        if (premuto) premuto->alpha = 1;
        return true;
    }
    if (!pressTouch || *pressTouch != e.id) return true;   // no press noted: nothing
    if ((e.phase == engine::TouchPhase::Moved && !onKey(e.x, e.y)) || endsTouch(e.phase)) release();
    return true;
}

void Telegrafo::release() {
    // Needs a press in progress: pressMorse checks that first. The id is copied because the focus
    // is given back after the reset.
    const int touch = *pressTouch;
    pressTouch.reset();
    engine::input().setFocus(nullptr, touch);
    if (premuto) premuto->alpha = 0;
    const engine::Ms duration = engine::now() - pressedAt;
    // 249 ms gives a dot, 250 ms already a dash.
    sendMorse(duration < kDashMs ? 0 : 1);
    keySound.pause();
    playSound("trg_telegrafo_click_out", 1);
}

std::string Telegrafo::codeText(const nlohmann::json& symbols) {
    std::string s;
    for (const auto& v : symbols) s += v == 0 ? " ." : " _";
    return s;
}

void Telegrafo::sendMorse(int symbol) {
    if (isSolved == 1) return;
    actualSolution.push_back(symbol);
    drawActualCode();
    // Compared only at full length. A wrong entry is emptied and a solved board takes no more
    // symbols, so the entry does not grow past the answer.
    if (actualSolution.size() == solution.size()) checkSolution();
}

void Telegrafo::drawActualCode() {
    if (codice) codice->setText(codeText(actualSolution));
}

void Telegrafo::checkSolution() {
    if (isSolved == 1) return;
    if (actualSolution != solution) {
        actualSolution = nlohmann::json::array();
        drawActualCode();
        playSound("trg_cassetto_piccolo_chiuso", 0.5);
        return;
    }
    solve();
}

void Telegrafo::writeRecord(nlohmann::json& record) {
    // Written only when set; a record without it reads back as 0.
    if (canStart == 1) record["canStart"] = 1;
    record["isSolved"] = isSolved;
}

void Telegrafo::presentSolve() {
    playSound("trg_cassetto_piccolo_apertura", 0.4);
    if (codice) {
        codice->setText("SIMON");
        // Made opaque first, so that the fade runs from full to nothing over 1.5 seconds.
        codice->alpha = 1;
        engine::tweens().to(codice, {{"alpha", 0}}, {.time = 1500, .tag = kTag});
    }
    solvedShown();
}

}  // namespace vh::minigame
