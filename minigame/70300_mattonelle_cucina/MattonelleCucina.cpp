/*
 * Runs a grid of picture tiles that turn by quarters until each stands at 0. board_ is the working
 * state: rotate turns it, copies it to actualSolution, sets the picture's angle from it, saves and
 * then checks. The solve lifts two tiles and slides them apart, and drawSolvedLook puts them
 * straight into that end position when a solved board is opened.
 */
#include "minigame/70300_mattonelle_cucina/MattonelleCucina.h"

#include "runtime/online/gn.h"
#include "engine/tween/Tween.h"

namespace vh {

namespace {
// Smaller than the tile side, so neighbouring tiles overlap by 2 units.
constexpr double kPitch = 164;
constexpr double kTileSide = 166;
const std::vector<int> kStart = {1, 2, 3, 3, 2, 1, 2, 3, 1, 2, 0, 0};
}  // namespace

nlohmann::json MattonelleCucina::startConfiguration() { return nlohmann::json(kStart); }

// Four positions per tile, the start counts, and 0 as the goal for each tile.
minigame::CyclicBoard MattonelleCucina::freshBoard() {
    return minigame::CyclicBoard(4, kStart, std::vector<int>(kTiles, 0));
}

void MattonelleCucina::readParams() {
    solution = nlohmann::json(std::vector<int>(kTiles, 0));
    board_ = freshBoard();
    // A saved list that cannot be read leaves the fresh board in place; writing the board back
    // then gives actualSolution a proper list in both cases.
    if (auto saved = board_.read(actualSolution)) board_.set(*saved);
    actualSolution = board_.write();
    // Brought to 0 or 1 because drawInit uses it directly as the alpha of the missing tile.
    mattonellaInserita = flag("mattonellaInserita") != 0 ? 1 : 0;
}

void MattonelleCucina::createGroups() {
    Minigame::createGroups();
    mattonelleGrp = engine::Group::create();
    mattonelleGrp->x = 733;
    mattonelleGrp->y = 503;
    mainContainer->insert(mattonelleGrp);
    maskGrp = engine::Group::create();
    maskGrp->x = 640;
    maskGrp->y = 400;
    mainContainer->insert(maskGrp);
}

void MattonelleCucina::drawInit() {
    if (auto mask = resourcePicture(std::string(kFolder) + "mask.png", 1280, 800)) maskGrp->insert(mask);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
            const int n = (r - 1) * 4 + c;
            auto g = engine::Group::create();
            // Columns stand at -328, -164, 0 and 164. Row 2, column 3 is tile 7, at x 0 and y
            // -164.
            g->x = -328 + kPitch * (c - 1);
            g->y = -328 + kPitch * (r - 1);
            engine::ObjectPtr tile = resourcePicture(
                std::string(kFolder) + "mattonella" + std::to_string(n) + ".jpg", kTileSide, kTileSide);
            if (!tile) tile = engine::Rect::create(0, 0, kTileSide, kTileSide);   // a missing picture still plays
            tile->name = "mattonella" + std::to_string(n);
            // Only the picture turns. The emboss sits beside it in the group, so its relief keeps
            // its direction.
            tile->rotation = board_.value(n - 1) * 90;
            g->insert(tile);
            if (auto emboss = resourcePicture(std::string(kFolder) + "emboss.png", kTileSide, kTileSide)) {
                emboss->alpha = 0.8;
                g->insert(emboss);
            }
            mattonelleGrp->insert(g);
            mattonelleArr.push_back(tile);
            mattonellaGrpArr.push_back(g);
        }
    mattonellaGrpArr[kMissingTile - 1]->alpha = mattonellaInserita;
    if (isSolved == 1)
        drawSolvedLook();
    else
        start();
}

// Must match the end of slideApart in scale and distance. Tile 7 goes from x 0 to 164 and tile 6
// from -164 to -328, over their outer neighbours, which uncovers the two middle places of the row.
void MattonelleCucina::drawSolvedLook() {
    for (auto [tile, dx] : {std::pair{7, kPitch}, std::pair{6, -kPitch}}) {
        auto& g = mattonellaGrpArr[tile - 1];
        g->toFront();
        g->xScale = g->yScale = 1.1;
        g->x += dx;
    }
}

void MattonelleCucina::start() {
    if (isSolved == 1 || mattonellaInserita == 0) return;
    removeListener();
    addListener();
}

void MattonelleCucina::addListener() {
    removeListener();
    for (size_t i = 0; i < mattonelleArr.size(); ++i)
        mattonelleArr[i]->addTouchListener(
            [this, n = static_cast<int>(i) + 1](const engine::TouchEvent& e) { return rotate(e, n); });
    listening_ = true;
}

void MattonelleCucina::removeListener() {
    for (auto& t : mattonelleArr) t->clearTouchListeners();
    listening_ = false;
}

bool MattonelleCucina::rotate(const engine::TouchEvent& e, int tile) {
    // The listening_ test also stops direct calls to this handler while the tiles are not
    // listening.
    if (e.phase != engine::TouchPhase::Began || !listening_) return true;
    playSound("trg_05_mattonella_muovere", 1);
    board_.turn(static_cast<size_t>(tile - 1));
    actualSolution = board_.write();
    mattonelleArr[tile - 1]->rotation = board_.value(tile - 1) * 90;
    // Saved before the check, so the winning turn is already stored when solve runs.
    savePosition();
    checkSolution();
    return true;
}

void MattonelleCucina::checkSolution() {
    if (isSolved == 1) return;
    if (board_.solved()) solve();
}

// Both tiles take 200 + 800 ms; the sound hangs on tile 7's lift alone, so it plays once.
void MattonelleCucina::presentSolve() {
    playSound("trg_05_mattonella_posizione", 1);
    slideApart(7, kPitch, [] { playSound("trg_mattone_sposta_01", 0.4); });
    slideApart(6, -kPitch, nullptr);
}

// Brings the tile to the front, lifts it to 1.1 over 200 ms, then slides it
// by dx over 800 ms. `lifted` runs when the lift ends; tile 6's slide end
// shows the solve.
void MattonelleCucina::slideApart(int tile, double dx, std::function<void()> lifted) {
    auto g = mattonellaGrpArr[tile - 1];
    g->toFront();
    engine::TweenOptions lift;
    lift.time = 200;
    const bool last = tile == 6;
    lift.onComplete = [this, g, dx, lifted, last] {
        if (lifted) lifted();
        engine::TweenOptions slide;
        slide.time = 800;
        // Makes dx a distance from where the tile stands instead of a target x.
        slide.delta = true;
        if (last) slide.onComplete = [this] { solvedShown(); };
        engine::tweens().to(g, {{"x", dx}}, slide);
    };
    engine::tweens().to(g, {{"xScale", 1.1}, {"yScale", 1.1}}, lift);
}

void MattonelleCucina::inserisciMattonella() {
    // Before the tiles are drawn the list is empty, and the picture step is skipped.
    if (mattonellaGrpArr.size() >= kMissingTile) mattonellaGrpArr[kMissingTile - 1]->alpha = 1;
    // Set before start, which returns at once while it is 0.
    mattonellaInserita = 1;
    start();
}

}  // namespace vh
