/*
 * Runs a sliding puzzle on a board of 4 columns and 3 rows, kept as a JSON array of twelve cells
 * in which null marks the hole. The board is validated first, then one Tile is built per numbered
 * cell, and touch listeners go only to tiles beside the hole. A drag slides a tile along its one
 * free axis, and the release tweens it into the hole or back. The board changes only when that
 * tween ends, and is then saved and compared with the solution. Callbacks find tiles by their
 * index in mattonelleArr, so the vector must keep its order while listeners or tweens exist.
 */
#include "minigame/10400_tessere_cancello/TessereCancello.h"

#include <algorithm>
#include <string>

#include "runtime/online/gn.h"

namespace vh::minigame {

namespace {
// A 0 in the list becomes null, which is what emptyCell and the neighbour search look for.
nlohmann::json board(std::initializer_list<int> cells) {
    nlohmann::json b = nlohmann::json::array();
    for (int c : cells) b.push_back(c == 0 ? nlohmann::json(nullptr) : nlohmann::json(c));
    return b;
}
// Cells count from 1 along the rows: cell 7 gives column 6 % 4 + 1 = 3 and row 6 / 4 + 1 = 2. The
// 4 here must agree with tileX.
int columnOf(int cell) { return (cell - 1) % 4 + 1; }
int rowOf(int cell) { return (cell - 1) / 4 + 1; }
}  // namespace

nlohmann::json TessereCancello::activeStart() { return board({10, 3, 6, 4, 2, 9, 0, 12, 5, 8, 1, 11}); }
nlohmann::json TessereCancello::solvedOrder() { return board({1, 2, 3, 4, 5, 6, 0, 8, 9, 10, 11, 12}); }

TessereCancello::TessereCancello() { solution = solvedOrder(); }

void TessereCancello::readParams() {
    isMinigameActive = flag("isMinigameActive") != 0;
    // A board that is not eleven distinct tiles 1..12 without 7 and one
    // empty cell is not this puzzle's: take the solved order.
    bool ok = actualSolution.is_array() && actualSolution.size() == kCells;
    // Thirteen slots let a tile number from 1 to 12 serve directly as the index.
    std::vector<bool> seen(13, false);
    int empty = 0;
    // The loop stops at the first bad cell. The range test stands before the lookup in seen, so an
    // out-of-range number is rejected before it can be used as an index.
    for (size_t i = 0; ok && i < kCells; ++i) {
        const auto& v = actualSolution[i];
        if (v.is_null()) ++empty;
        else if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 12 || v.get<int>() == 7 || seen[v.get<int>()])
            ok = false;
        else seen[v.get<int>()] = true;
    }
    // Only eleven numbers are allowed in twelve cells, so a board that passes the loop has at
    // least one null; this test turns away boards with more.
    if (!ok || empty != 1) actualSolution = solvedOrder();
}

// createGroups has to come before drawInit, because createTile inserts its pictures into
// tilesGroup.
void TessereCancello::init(const MinigameParams& params) {
    initCommon(params);
    loop = takeLoop("trg_loop_drag", 0.2);
    createGroups();
    drawInit();
}

void TessereCancello::createGroups() {
    mainContainer = engine::Group::create();
    mainContainer->x = kContainerX;
    mainContainer->y = kContainerY;
    tilesGroup = engine::Group::create();
    mainContainer->insert(tilesGroup);
    if (mainGrp) mainGrp->insert(mainContainer);
}

void TessereCancello::drawInit() {
    loadSheet("minigame.10400_tessere_cancello.10400");
    for (int row = 1; row <= tileY; ++row)
        for (int column = 1; column <= tileX; ++column) {
            // Row 2, column 3 gives 1 * 4 + 3 = 7, the inverse of rowOf and columnOf.
            const int cell = (row - 1) * tileX + column;
            const auto& v = actualSolution[cell - 1];
            if (v.is_number_integer()) createTile(column, row, v.get<int>(), cell);
        }
    start();
}

// The tile at column 3, row 2 starts at (380, 190). A tile whose picture is missing is still
// added, with a null img, so that the list matches the board; such a tile gets no listener.
void TessereCancello::createTile(int column, int row, int number, int cell) {
    Tile t;
    t.number = number;
    t.id = cell;
    t.startX = kTile * (column - 1);
    t.startY = kTile * (row - 1);
    t.img = sheetImage("OB_01_D4_matt" + std::to_string(number));
    if (t.img) {
        t.img->anchorX = t.img->anchorY = 0;
        t.img->x = t.startX;
        t.img->y = t.startY;
        t.img->name = "tessera" + std::to_string(number);
        tilesGroup->insert(t.img);
    }
    mattonelleArr.push_back(std::move(t));
}

void TessereCancello::start() {
    removeListener();
    addListener();
}

// Returns a cell counted from 1, or 0 when no cell is null, the same "none" value that switchCell
// uses.
int TessereCancello::emptyCell() const {
    for (int i = 0; i < kCells; ++i)
        if (actualSolution[i].is_null()) return i + 1;
    return 0;
}

// The row and column tests stop a neighbour from wrapping round the edge: cell 4 plus 1 is cell 5,
// which lies at the start of the next row. With a single hole at most one direction matches, so
// the order of the four entries does not matter.
void TessereCancello::findAdiacentTile(Tile& t) {
    t.switchCell = 0;
    t.dir = Dir::None;
    const int c = t.id;
    const std::pair<int, Dir> around[] = {
        {rowOf(c) > 1 ? c - 4 : 0, Dir::Up},
        {columnOf(c) < tileX ? c + 1 : 0, Dir::Right},
        {rowOf(c) < tileY ? c + 4 : 0, Dir::Down},
        {columnOf(c) > 1 ? c - 1 : 0, Dir::Left},
    };
    for (auto [n, d] : around)
        if (n > 0 && actualSolution[n - 1].is_null()) {
            t.switchCell = n;
            t.dir = d;
            break;
        }
    if (t.dir == Dir::None || !t.img) return;
    // The index comes from the address, so t must be an element of mattonelleArr and not a copy.
    const int index = static_cast<int>(&t - mattonelleArr.data());
    t.img->addTouchListener([this, index](const engine::TouchEvent& e) { return drag(index, e); });
}

// Clearing first keeps listeners from piling up. This matters after a completed move, when both
// updteActualSolution and the end of the tween call it.
void TessereCancello::addListener() {
    removeListener();
    if (isSolved == 1 || !isMinigameActive) return;
    for (auto& t : mattonelleArr) findAdiacentTile(t);
}

// Also wipes dir and switchCell, so a caller that still needs them must read them beforehand, as
// release does.
void TessereCancello::removeListener() {
    for (auto& t : mattonelleArr) {
        if (t.img) t.img->clearTouchListeners();
        t.dir = Dir::None;
        t.switchCell = 0;
    }
}

std::vector<std::pair<int, TessereCancello::Dir>> TessereCancello::listening() const {
    std::vector<std::pair<int, Dir>> out;
    for (const auto& t : mattonelleArr)
        if (t.img && t.img->hasTouchListeners()) out.emplace_back(t.number, t.dir);
    return out;
}

TessereCancello::Tile* TessereCancello::tileNumbered(int number) {
    for (auto& t : mattonelleArr)
        if (t.number == number) return &t;
    return nullptr;
}

// Each movement resumes the loop and restarts a 100 ms timer, so the sound pauses once the finger
// has stood still that long.
void TessereCancello::dragSound() {
    if (!loop) return;
    engine::audio().resume(loop->channel);
    if (pauseTimer) engine::timers().cancel(pauseTimer);
    pauseTimer = engine::timers().performWithDelay(100, [this] {
        pauseTimer = 0;
        if (loop) engine::audio().pause(loop->channel);
    });
}

bool TessereCancello::drag(int index, const engine::TouchEvent& e) {
    if (index < 0 || index >= static_cast<int>(mattonelleArr.size())) return true;
    Tile& t = mattonelleArr[index];
    if (e.phase == engine::TouchPhase::Began) {
        engine::input().setFocus(t.img.get());
        t.focused = true;
        t.lastX = e.x;
        t.lastY = e.y;
        return true;
    }
    if (!t.focused) return true;
    if (e.phase == engine::TouchPhase::Moved) {
        dragSound();
        // The last point follows the finger even while the clamp holds the tile, so a finger that
        // overshoots and turns back moves the tile at once.
        const double dx = e.x - t.lastX, dy = e.y - t.lastY;
        t.lastX = e.x;
        t.lastY = e.y;
        switch (t.dir) {
        // The tile stays between its own cell and the hole: with startX 380, a tile moving left
        // ranges from 190 to 380.
        case Dir::Left: t.img->x = std::clamp(t.img->x + dx, t.startX - kTile, t.startX); break;
        case Dir::Right: t.img->x = std::clamp(t.img->x + dx, t.startX, t.startX + kTile); break;
        case Dir::Up: t.img->y = std::clamp(t.img->y + dy, t.startY - kTile, t.startY); break;
        case Dir::Down: t.img->y = std::clamp(t.img->y + dy, t.startY, t.startY + kTile); break;
        case Dir::None: break;
        }
        return true;
    }
    if (endsTouch(e.phase)) release(t);
    return true;
}

void TessereCancello::release(Tile& t) {
    engine::input().setFocus(nullptr);
    t.focused = false;
    // Half a tile is 95, so a tile moving right from startX 190 commits at x 285 or beyond.
    const double half = kTile / 2;
    bool commit = false;
    double tx = t.startX, ty = t.startY;
    switch (t.dir) {
    case Dir::Left: commit = t.img->x <= t.startX - half; tx = t.startX - kTile; break;
    case Dir::Right: commit = t.img->x >= t.startX + half; tx = t.startX + kTile; break;
    case Dir::Up: commit = t.img->y <= t.startY - half; ty = t.startY - kTile; break;
    case Dir::Down: commit = t.img->y >= t.startY + half; ty = t.startY + kTile; break;
    case Dir::None: break;
    }
    if (!commit) {
        tx = t.startX;
        ty = t.startY;
    }
    const int index = static_cast<int>(&t - mattonelleArr.data());
    // The commit test and the target point are worked out before this call, which resets dir.
    // switchCell is then set again, because updteActualSolution reads it when the tween ends.
    removeListener();
    // The tile's direction is needed at the snap's end to know where it went.
    t.switchCell = commit ? emptyCell() : 0;
    if (t.snap) engine::tweens().cancel(t.snap);
    if (loop) engine::audio().resume(loop->channel);
    // The board is updated only on arrival, since updteActualSolution takes the picture's position
    // as the tile's new start.
    t.snap = engine::tweens().to(t.img, {{"x", tx}, {"y", ty}}, {.time = 200, .onComplete = [this, index, commit] {
        Tile& s = mattonelleArr[index];
        s.snap = 0;
        if (commit) updteActualSolution(index);
        if (isSolved != 1) addListener();
        if (loop) engine::audio().pause(loop->channel);
    }});
}

// Moving a tile from cell 6 into cell 7 writes its number to index 6, null to index 5, sets id to
// 7 and takes startX from 190 to 380.
void TessereCancello::updteActualSolution(int index) {
    Tile& t = mattonelleArr[index];
    const int target = t.switchCell;
    // A target of 0 would index before the array, and a filled target would overwrite another
    // tile.
    if (target < 1 || !actualSolution[target - 1].is_null()) return;
    actualSolution[target - 1] = t.number;
    actualSolution[t.id - 1] = nullptr;
    t.id = target;
    t.startX = t.img->x;
    t.startY = t.img->y;
    // Neighbours are found from id and the nulls on the board, so both must be up to date before
    // this.
    addListener();
    savePosition();
    checkSolution();
}

// The hole is compared as well, null against null, so cell 7 must be the empty one.
void TessereCancello::checkSolution() {
    if (isSolved == 1) return;
    for (size_t i = 0; i < solution.size(); ++i)
        if (actualSolution[i] != solution[i]) return;
    solve();
}

}  // namespace vh::minigame
