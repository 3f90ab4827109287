/*
 * Runs a puzzle of four coloured rings, each turned one step left or right by a touch beside its
 * knob. The saved angles place the rings and knobs, and start adds the listeners when the puzzle
 * may be played. A touch runs rotate, whose ring tween ends in finishTurn; that folds and rounds
 * the angles, saves them, listens again and tests the rings. When all four rings read 0, the
 * container shrinks and slides aside.
 */
#include "minigame/190100_ruota_colori/RuotaColori.h"

#include <cmath>
#include <string>
#include <utility>

#include "runtime/online/gn.h"
#include "engine/tween/Tween.h"

namespace vh::minigame {

namespace {

// The index ties everything together: colour, knob place, ring and saved angle of a wheel share
// it, and the colour also forms the picture file names.
const char* const kColour[RuotaColori::kWheels] = {"giallo", "rosso", "blu", "bianco"};
// Knob places in the container (at the canvas centre).
constexpr double kKnob[RuotaColori::kWheels][2] = {{-170, -174}, {188, -174}, {-170, 185}, {188, 185}};
// The offset of `centro` in the container.
constexpr double kCentroX = 9, kCentroY = 8;
// The touch areas: 100 x 140, vertically centred on the knob; on the canvas
// the left one ends 2 units left of the knob's centre, the right one begins
// 1 unit left of it.
constexpr double kAreaW = 100, kAreaH = 140;

}  // namespace

// A picture of the puzzle's folder, or a clear rectangle of its size when
// the file is missing (the puzzle still plays, and shows nothing there).
engine::ObjectPtr RuotaColori::picture(const std::string& file, double w, double h) {
    if (auto img = resourcePicture(std::string(kFolder) + file, w, h)) return img;
    auto r = engine::Rect::create(0, 0, w, h);
    r->fill = {1, 1, 1, 0};
    return r;
}

RuotaColori::RuotaColori() { solution = nlohmann::json::array({0, 0, 0, 0}); }

// The angles are counted in turn steps, so each ring stands a whole number of turns from its goal
// of 0: wheel 2 is ten steps away, and wheel 1 is already there.
nlohmann::json RuotaColori::startConfiguration() {
    return nlohmann::json::array({0 * constant, 10 * constant, 5 * constant, 20 * constant});
}
nlohmann::json RuotaColori::startKnobs() { return nlohmann::json::array({0, 0, 0, 0}); }

// Corrects by one revolution at most, which is enough after a single step from a folded angle: 375
// becomes 15 and -15 becomes 345.
double RuotaColori::normalised(double angle) {
    if (angle > 360) angle -= 360;
    if (angle < 0) angle += 360;
    // Comes last so that a completed revolution counts as 0, the value the solution holds; 360
    // itself passes both tests above.
    if (angle == 360) angle = 0;
    return angle;
}

// A list of the wrong length or with one non-number is dropped whole, because drawInit reads
// exactly one number per wheel.
nlohmann::json RuotaColori::angles(const nlohmann::json& saved, const nlohmann::json& fallback) {
    if (!saved.is_array() || saved.size() != kWheels) return fallback;
    for (const auto& a : saved)
        if (!a.is_number()) return fallback;
    return saved;
}

void RuotaColori::readParams() {
    solution = nlohmann::json::array({0, 0, 0, 0});
    actualSolution = angles(actualSolution, startConfiguration());
    // A record without this key yields null, which angles() turns into the zero list.
    actualSolution2 = angles(frameparams.value("actualSolution2", nlohmann::json()), startKnobs());
    actualSolution3 = angles(frameparams.value("actualSolution3", nlohmann::json()), startKnobs());
    canStart = flag("canStart");
}

void RuotaColori::writeRecord(nlohmann::json& record) {
    Minigame::writeRecord(record);
    // These two lists hold the angles of the knob and of its top. They restore the look of the
    // knobs and play no part in the goal test.
    record["actualSolution2"] = actualSolution2;
    record["actualSolution3"] = actualSolution3;
}

// Insertion order sets the layers: the panel at the back, the rings in the middle, the cover and
// knobs in front.
void RuotaColori::createGroups() {
    Minigame::createGroups();
    mainContainer->x = 640;
    mainContainer->y = 400;
    dietro = engine::Group::create();
    centro = engine::Group::create();
    centro->x = kCentroX;
    centro->y = kCentroY;
    davanti = engine::Group::create();
    mainContainer->insert(dietro);
    mainContainer->insert(centro);
    mainContainer->insert(davanti);
}

void RuotaColori::drawInit() {
    dietro->insert(picture("pannello.png", 1280, 800));
    davanti->insert(picture("copertura.png", 1280, 800));
    for (int i = 1; i <= kWheels; ++i) {
        const double kx = kKnob[i - 1][0], ky = kKnob[i - 1][1];
        // The two areas, in centro's units.
        for (int dir : {-1, 1}) {
            // For the knob at -170 the left area runs from -272 to -172 and the right one from
            // -171 to -71, so they do not overlap. The next line takes off the offset of centro,
            // since the areas live there while the knobs do not.
            const double left = dir < 0 ? kx - 2 - kAreaW : kx - 1;
            auto r = engine::Rect::create(left + kAreaW / 2 - kCentroX, ky - kCentroY, kAreaW, kAreaH);
            r->alpha = hotAreaAlpha;
            r->isHitTestable = true;
            r->name = "ruota" + std::to_string(i) + (dir < 0 ? "Sx" : "Dx");
            centro->insert(r);
            // Left before right for each wheel; addListener works out wheel and direction from
            // this order.
            hotArea.push_back(r);
        }
        Knob k;
        k.group = engine::Group::create();
        k.group->x = kx;
        k.group->y = ky;
        k.knob = picture("manopola.png", 86, 86);
        k.knob->rotation = actualSolution2[i - 1].get<double>();
        k.top = picture("manopola_superiore.png", 52, 51);
        k.top->rotation = actualSolution3[i - 1].get<double>();
        k.dot = picture(std::string("manopola_") + kColour[i - 1] + ".png", 11, 11);
        k.group->insert(k.knob);
        k.group->insert(k.top);
        k.group->insert(k.dot);
        davanti->insert(k.group);
        manopoleArr.push_back(k);
        auto ring = picture(std::string("ruota_") + kColour[i - 1] + ".png", 357, 357);
        ring->name = "ruota" + std::to_string(i);
        ring->rotation = actualSolution[i - 1].get<double>();
        centro->insert(ring);
        ruoteArr.push_back(ring);
    }
    // The top and dot of knob 1 begin hidden, and start shows them once canStart is 1.
    showKnobOne(0);
    start();
}

void RuotaColori::showKnobOne(double alpha) {
    if (manopoleArr.empty()) return;
    manopoleArr[0].knob->alpha = 1;
    manopoleArr[0].top->alpha = alpha;
    manopoleArr[0].dot->alpha = alpha;
}

void RuotaColori::start() {
    if (!mainContainer) return;
    if (isSolved == 1) {
        // The same end state that presentSolve animates to: scale 0.9 and x at 640 - 500 = 140.
        mainContainer->xScale = mainContainer->yScale = 0.9;
        mainContainer->x = 640 - 500;
        return;
    }
    if (canStart != 1) return;
    showKnobOne(1);
    addListener();
}

void RuotaColori::addListener() {
    removeListener();
    for (size_t a = 0; a < hotArea.size(); ++a) {
        // Areas come in pairs, so index 5 means wheel 3 turned right.
        const int wheel = static_cast<int>(a / 2) + 1, dir = a % 2 == 0 ? -1 : 1;
        hotArea[a]->addTouchListener(
            [this, wheel, dir](const engine::TouchEvent& e) { return rotate(wheel, dir, e); });
    }
    listening = true;
}

void RuotaColori::removeListener() {
    for (auto& r : hotArea) r->clearTouchListeners();
    listening = false;
}

bool RuotaColori::rotate(int wheel, int dir, const engine::TouchEvent&) {
    // The touch phase is not looked at, so the first event to arrive starts the turn. Removing the
    // listeners and setting the flag keep further events from starting another before this one
    // ends.
    if (!listening || turning) return true;
    playSound("trg_manopola_gira", 0.4);
    removeListener();
    turning = true;
    const Knob& k = manopoleArr[wheel - 1];
    const auto& ring = ruoteArr[wheel - 1];
    const double step = constant * dir;
    auto& tw = engine::tweens();
    tw.to(k.knob, {{"rotation", k.knob->rotation + step}}, {.time = kTurnTime, .tag = kTag});
    // The top turns against the knob, so its angle cannot be derived from the knob's sign and is
    // saved in a list of its own.
    tw.to(k.top, {{"rotation", k.top->rotation - step}}, {.time = kTurnTime, .tag = kTag});
    tw.to(ring, {{"rotation", ring->rotation + step}},
          {.time = kTurnTime, .tag = kTag, .onComplete = [this] { finishTurn(); }});
    return true;
}

void RuotaColori::finishTurn() {
    turning = false;
    // Has to run before the save, so that the record holds folded whole degrees and not the raw
    // end of the tween.
    fixRotation();
    savePosition();
    addListener();
    checkSolution();
}

// Goes over all wheels, though one has turned; the others are already folded and keep their
// angles. The pictures keep any fraction while the lists get whole numbers, so a ring at 0.2 is
// stored as 0 and matches the solution.
void RuotaColori::fixRotation() {
    for (int i = 0; i < kWheels; ++i) {
        for (auto [pic, list] : {std::pair{ruoteArr[i], &actualSolution}, std::pair{manopoleArr[i].knob, &actualSolution2},
                                 std::pair{manopoleArr[i].top, &actualSolution3}}) {
            pic->rotation = normalised(pic->rotation);
            (*list)[i] = static_cast<int>(std::lround(pic->rotation));
        }
    }
}

void RuotaColori::checkSolution() {
    if (isSolved == 1) return;
    // Stops at the first ring that is off, so the log shows the rings up to that one.
    for (size_t i = 0; i < solution.size(); ++i) {
        engine::print("ruota " + std::to_string(i + 1) + ": " + actualSolution[i].dump() + " / " + solution[i].dump());
        if (actualSolution[i] != solution[i]) return;
    }
    solve();
}

void RuotaColori::presentSolve() {
    playSound("trg_porta_scorrevole_automatica", 0.7);
    auto& tw = engine::tweens();
    tw.to(mainContainer, {{"xScale", 0.9}, {"yScale", 0.9}},
          {.time = kShrinkTime, .tag = kTag, .onComplete = [this] {
               // The slide is relative, taking x from 640 to 140. It is chained to the end of the
               // shrink, and solvedShown waits for both; changing either distance or scale means
               // changing start() as well, or a later visit would show another place.
               engine::tweens().to(mainContainer, {{"x", -500}},
                                   {.time = kSlideTime, .delta = true, .tag = kTag, .onComplete = [this] {
                                        savePosition();
                                        solvedShown();
                                    }});
           }});
}

}  // namespace vh::minigame
