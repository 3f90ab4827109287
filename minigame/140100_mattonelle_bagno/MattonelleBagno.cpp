/*
 * Turns floor tiles by quarters until they all stand upright, then moves the hatch aside. The
 * counts in actualSolution are the only state of the board, and showCount derives each picture's
 * rotation from them. readParams makes sure the board is valid before anything is drawn from it. A
 * touch goes through rotate, which changes the count, redraws, saves and checks; a full match
 * calls solve, and presentSolve plays the hatch's movement.
 */
#include "minigame/140100_mattonelle_bagno/MattonelleBagno.h"

#include <string>
#include <utility>

#include "runtime/online/gn.h"
#include "engine/tween/Tween.h"

namespace vh::minigame {

namespace {
constexpr const char* kFolder = "minigame/140100_pavimento/";
// The picture of each tile, row then number.
constexpr std::array<const char*, MattonelleBagno::kTiles> kNames{"1_1", "1_2", "1_3", "1_4", "1_5", "2_1",
                                                                  "2_2", "2_3", "3_1", "3_2", "3_3"};
// One tile above tile 1: the same x, and y 304 - 152 = 152.
constexpr double kHatchX = 447, kHatchY = 152;
}  // namespace

// checkSolution compares as many entries as this list has, so its length must match the board's.
MattonelleBagno::MattonelleBagno() { solution = nlohmann::json(std::vector<int>(kTiles, 0)); }

// A count of 1 needs three touches, 2 needs two and 3 needs one, so this board takes 17 touches at
// least.
nlohmann::json MattonelleBagno::startConfiguration() { return nlohmann::json::array({1, 2, 1, 3, 1, 0, 0, 1, 0, 2, 0}); }

// The block starts at x 751 = 447 + 2 x 152, under tile 3. Tile 11 gives i = 5, so column 2 and
// row 1 of the block: (1055, 608).
std::pair<double, double> MattonelleBagno::centre(int tile) {
    if (tile <= 5) return {kGroupX + kTile * (tile - 1), kGroupY};
    const int i = tile - 6;
    return {751 + kTile * (i % 3), kGroupY + kTile * (1 + i / 3)};
}

void MattonelleBagno::init(const MinigameParams& params) {
    // Must be set before createGroups runs, which hangs the hole's group in it.
    mainBg = params.backGrp;
    Minigame::init(params);
}

void MattonelleBagno::readParams() {
    // A board that is not eleven counts 0..3 is not this puzzle's.
    bool ok = actualSolution.is_array() && actualSolution.size() == kTiles;
    for (size_t i = 0; ok && i < kTiles; ++i) {
        const auto& v = actualSolution[i];
        // The type is tested first because get<int> throws on a string or a list. One bad entry,
        // such as a 4, drops the whole board.
        ok = v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 3;
    }
    if (!ok) actualSolution = startConfiguration();
}

int MattonelleBagno::count(int tile) const { return actualSolution[tile - 1].get<int>(); }

void MattonelleBagno::createGroups() {
    mainContainer = engine::Group::create();
    mattonelleGrp = engine::Group::create();
    mattonelleGrp->x = kGroupX;
    mattonelleGrp->y = kGroupY;
    maskGrp = engine::Group::create();
    maskGrp->x = 640;
    maskGrp->y = 400;
    mainContainer->insert(mattonelleGrp);
    mainContainer->insert(maskGrp);
    if (mainGrp) mainGrp->insert(mainContainer);
    // It has the same origin as mattonelleGrp, so the hole and the hatch share local coordinates
    // and lie exactly over each other in two different layers.
    mattonelleGrp2 = engine::Group::create();
    mattonelleGrp2->x = kGroupX;
    mattonelleGrp2->y = kGroupY;
    if (mainBg) mainBg->insert(mattonelleGrp2);
}

void MattonelleBagno::showCount(int tile) {
    // The angle is set from the count, not added to, so going from 3 to 0 puts the picture back
    // from 270 to 0.
    if (auto& img = mattonelleArr[tile - 1]) img->rotation = count(tile) * 90;
}

void MattonelleBagno::drawInit() {
    mask = resourcePicture("Grafica/MF_14_D1_bagno_pavimento.png", 1280, 800);
    if (mask) maskGrp->insert(mask);
    tappo = resourcePicture(std::string(kFolder) + "buca.png", kTile, kTile);
    if (tappo) {
        tappo->x = kHatchX - kGroupX;
        tappo->y = kHatchY - kGroupY;
        mattonelleGrp2->insert(tappo);
    }
    botola = resourcePicture(std::string(kFolder) + "botola.png", kTile, kTile);
    if (botola) {
        // Local position (0, -152), since the group's origin is the centre of tile 1.
        botola->x = kHatchX - kGroupX;
        botola->y = kHatchY - kGroupY;
        botola->name = "botola";
        mattonelleGrp->insert(botola);
    }
    for (int n = 1; n <= kTiles; ++n) {
        auto g = engine::Group::create();
        const auto [cx, cy] = centre(n);
        g->x = cx - kGroupX;
        g->y = cy - kGroupY;
        mattonelleGrp->insert(g);
        auto img = resourcePicture(std::string(kFolder) + kNames[n - 1] + ".png", kTile, kTile);
        if (img) {
            img->name = "mattonella" + std::to_string(n);
            g->insert(img);
        }
        mattonellaGrpArr.push_back(g);
        // A missing picture is stored as null too, so tile n stays at n - 1; the users of this
        // list test for null.
        mattonelleArr.push_back(img);
        showCount(n);
    }
    if (isSolved == 1) {
        if (botola) botola->alpha = 0;
        return;
    }
    start();
}

void MattonelleBagno::start() {
    if (isSolved == 1) return;
    // Removing first leaves one listener per tile however often start is called.
    removeListener();
    addListener();
}

void MattonelleBagno::addListener() {
    for (int n = 1; n <= kTiles; ++n)
        if (auto& img = mattonelleArr[n - 1])
            img->addTouchListener([this, n](const engine::TouchEvent& e) { return rotate(n, e); });
    listening = true;
}

void MattonelleBagno::removeListener() {
    for (auto& img : mattonelleArr)
        if (img) img->clearTouchListeners();
    listening = false;
}

bool MattonelleBagno::rotate(int tile, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began || isSolved == 1) return true;
    playSound("trg_05_mattonella_muovere", 1);
    actualSolution[tile - 1] = (count(tile) + 1) % 4;
    showCount(tile);
    // Saved before the check, so the record has the turn whether or not it solves the board.
    savePosition();
    checkSolution();
    return true;
}

void MattonelleBagno::checkSolution() {
    if (isSolved == 1) return;
    for (size_t i = 0; i < solution.size(); ++i)
        if (actualSolution[i] != solution[i]) return;
    solve();
}

void MattonelleBagno::presentSolve() {
    playSound("trg_mattonella_in_02", 0.8);
    if (auto hatch = botola) {
        // The slide is started from the end of the shrink, so the two never overlap; it moves the
        // hatch from local x 0 to -152. The callback holds its own pointer to the hatch, which
        // keeps the picture alive until then.
        engine::tweens().to(hatch, {{"xScale", kShrunk}, {"yScale", kShrunk}},
                            {.time = kShrinkTime, .onComplete = [hatch] {
                                 playSound("trg_mattonella_slide", 0.8);
                                 engine::tweens().to(hatch, {{"x", hatch->x - kTile}}, {.time = kSlideTime});
                             }});
    }
    // Runs at once, while the hatch is still moving, and also when there is no hatch picture.
    solvedShown();
}

}  // namespace vh::minigame
