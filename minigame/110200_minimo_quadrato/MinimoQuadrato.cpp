/*
 * Runs a puzzle in which movable squares, together with three painted ones, must cover each board
 * cell exactly once. actualPosition holds the top-left corners relative to the screen centre,
 * while the lattice arithmetic uses screen coordinates; corner and placeAt convert between the
 * two. A drag moves one square under one finger. The drop snaps that square, then the check aligns
 * the whole set, counts the cover of each cell, solves if every count is 1, and saves.
 * actualSolution arrives holding the corners and from readParams on holds the cover counts.
 */
#include "minigame/110200_minimo_quadrato/MinimoQuadrato.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/online/gn.h"

namespace vh::minigame {

namespace {

constexpr const char* kFolder = "minigame/110200_minimo_quadrato/";
// The picture of each square (one file serves the 136 and the 170 squares).
constexpr std::array<int, MinimoQuadrato::kSquares> kPicture{1, 2, 3, 3, 4, 4, 4, 5, 6};

// column and row name the top-left cell, counted from 1; the square extends right and down from
// it.
struct Painted {
    int side, column, row;
};
// The squares painted on the board.
constexpr std::array<Painted, 3> kPainted{{{2, 18, 1}, {3, 10, 1}, {5, 6, 10}}};

// Stored corners are offsets from this point: (17, -312) stands for the screen corner (657, 88).
constexpr double kCentreX = 640, kCentreY = 400;
// Where a square dropped off the drop rectangle is held.
constexpr double kHoldMinX = 40, kHoldMaxX = 1140, kHoldMinY = 50, kHoldMaxY = 650;

// Cells beyond the board are skipped, so a square hanging over the edge counts only with its inner
// part, and one lying wholly outside adds nothing.
void addCounts(std::vector<int>& counts, int column, int row, int side) {
    for (int r = row; r < row + side; ++r)
        for (int c = column; c < column + side; ++c)
            if (c >= 1 && c <= MinimoQuadrato::kColumns && r >= 1 && r <= MinimoQuadrato::kRows)
                ++counts[(r - 1) * MinimoQuadrato::kColumns + c - 1];
}

}  // namespace

// One means covered exactly once, the same condition checkSolution tests.
MinimoQuadrato::MinimoQuadrato() { solution = nlohmann::json(std::vector<int>(kCells, 1)); }

nlohmann::json MinimoQuadrato::startConfiguration() {
    return nlohmann::json::array({{17, -312},
                                  {-221, -312},
                                  {-85, -176},
                                  {-221, -176},
                                  {-119, -312},
                                  {-459, -244},
                                  {-459, -74},
                                  {-289, -41},
                                  {119, -142}});
}

// Inside the drop rectangle the corner goes back to the lattice line on its left and above: an
// offset of 2.4 cells gives ceil 3, minus 1, so 2. Any other corner is left off the lattice and
// only kept within the hold limits.
MinimoQuadrato::Corner MinimoQuadrato::dropped(Corner c) {
    if (c.x > kOriginX && c.x < kOriginX + kColumns * tesseraHalfSize && c.y > kOriginY &&
        c.y < kOriginY + kRows * tesseraHalfSize) {
        c.x = kOriginX + tesseraHalfSize * (std::ceil((c.x - kOriginX) / tesseraHalfSize) - 1);
        c.y = kOriginY + tesseraHalfSize * (std::ceil((c.y - kOriginY) / tesseraHalfSize) - 1);
        return c;
    }
    c.x = std::clamp(c.x, kHoldMinX, kHoldMaxX);
    c.y = std::clamp(c.y, kHoldMinY, kHoldMaxY);
    return c;
}

// Rounds up, unlike dropped: an offset of 2.4 cells becomes 3, while an offset of exactly 2 stays
// at 2.
MinimoQuadrato::Corner MinimoQuadrato::onLattice(Corner c) {
    c.x = kOriginX + tesseraHalfSize * std::ceil((c.x - kOriginX) / tesseraHalfSize);
    c.y = kOriginY + tesseraHalfSize * std::ceil((c.y - kOriginY) / tesseraHalfSize);
    return c;
}

std::vector<int> MinimoQuadrato::counts(const std::vector<Corner>& corners) {
    std::vector<int> out(kCells, 0);
    for (size_t i = 0; i < corners.size() && i < kSquares; ++i) {
        const Corner c = onLattice(corners[i]);
        // An offset of 3 cells is column 3, and a corner at the origin itself is column 0, which
        // addCounts skips. lround removes any floating-point residue that a plain cast would cut
        // down to the cell before.
        const int column = static_cast<int>(std::lround((c.x - kOriginX) / tesseraHalfSize));
        const int row = static_cast<int>(std::lround((c.y - kOriginY) / tesseraHalfSize));
        addCounts(out, column, row, kSides[i]);
    }
    // Painted squares count like the movable ones, so laying a square over one gives 2 and blocks
    // the solution.
    for (const auto& p : kPainted) addCounts(out, p.column, p.row, p.side);
    return out;
}

void MinimoQuadrato::readParams() {
    // The host hands the saved corners as the board.
    actualPosition = actualSolution;
    // Later code reads both numbers of a pair unchecked, so a single malformed entry sends the
    // whole set back to the start.
    bool ok = actualPosition.is_array() && actualPosition.size() == kSquares;
    for (size_t i = 0; ok && i < kSquares; ++i) {
        const auto& p = actualPosition[i];
        ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number();
    }
    if (!ok) actualPosition = startConfiguration();
    // From here the field holds cover counts; they stay at zero until the first checkSolution.
    actualSolution = nlohmann::json(std::vector<int>(kCells, 0));
    tessere = flag("tessere");
}

// The corners are saved next to the counts because the counts alone cannot tell which square lies
// where.
void MinimoQuadrato::writeRecord(nlohmann::json& record) {
    record["actualPosition"] = actualPosition;
    record["actualSolution"] = actualSolution;
    record["isSolved"] = isSolved;
}

void MinimoQuadrato::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

// Without a picture the stored position answers instead, so the cover count still works when an
// image failed to load.
MinimoQuadrato::Corner MinimoQuadrato::corner(int square) const {
    if (square < 1 || square > static_cast<int>(mattonelle.size()) || !mattonelle[square - 1]) {
        const auto& p = actualPosition[square - 1];
        return {p[0].get<double>() + kCentreX, p[1].get<double>() + kCentreY};
    }
    const auto& img = mattonelle[square - 1];
    return {img->x + kCentreX, img->y + kCentreY};
}

// Writes the stored position and the picture together to keep them in step. The square's entry in
// mattonelle must already exist, even if it is null.
void MinimoQuadrato::placeAt(int square, Corner c) {
    actualPosition[square - 1] = {c.x - kCentreX, c.y - kCentreY};
    if (auto& img = mattonelle[square - 1]) {
        img->x = c.x - kCentreX;
        img->y = c.y - kCentreY;
    }
}

void MinimoQuadrato::drawInit() {
    sportelloAperto = resourcePicture(std::string(kFolder) + "scomparto_aperto.png", 1280, 800);
    if (sportelloAperto) {
        sportelloAperto->alpha = 0;
        davanti->insert(sportelloAperto);
    }
    sportello = resourcePicture(std::string(kFolder) + "scomparto_chiuso.png", 1280, 800);
    if (sportello) dietro->insert(sportello);
    for (int n = 1; n <= kSquares; ++n) {
        const double size = kSides[n - 1] * tesseraHalfSize;
        auto img = resourcePicture(std::string(kFolder) + "quad_" + std::to_string(kPicture[n - 1]) + ".png", size, size);
        if (img) {
            // With a top-left anchor the picture's x and y are the very corner the lattice
            // arithmetic works on.
            img->anchorX = img->anchorY = 0;
            img->name = "quadrato" + std::to_string(n);
            centro->insert(img);
        }
        // Pushed even when null, so that square n stays at index n - 1, and pushed before placeAt,
        // which indexes this list.
        mattonelle.push_back(img);
        const auto& p = actualPosition[n - 1];
        placeAt(n, {p[0].get<double>() + kCentreX, p[1].get<double>() + kCentreY});
    }
    checkTessere(tessere);
    start();
}

void MinimoQuadrato::showSquares() {
    for (int n = 6; n <= 7; ++n) {
        auto& img = mattonelle[n - 1];
        if (!img) continue;
        // A state of -1 shows squares 6 and 7, 1 shows only square 6, and any other value hides
        // both.
        const bool shown = tessere == -1 || (tessere == 1 && n == 6);
        img->alpha = shown ? 1 : 0;
        // A hidden square takes no touches.
        img->isVisible = shown;
    }
}

void MinimoQuadrato::checkTessere(int state) {
    tessere = state;
    // Before the pictures exist only the state is kept; drawInit passes it in again once they do.
    if (mattonelle.size() != kSquares) return;
    // A square taken away while dragged is let go where it is.
    if (dragging_ && (dragging_->first == 6 || dragging_->first == 7)) {
        const bool shown = tessere == -1 || (tessere == 1 && dragging_->first == 6);
        if (!shown) dragging_.reset();
    }
    showSquares();
}

void MinimoQuadrato::start() {
    // A solved board gets the open door at once and no listeners, so its squares cannot be moved.
    if (isSolved == 1) {
        if (sportelloAperto) sportelloAperto->alpha = 1;
        if (sportello) sportello->alpha = 0;
        return;
    }
    addListener();
}

void MinimoQuadrato::addListener() {
    removeListener();
    for (int n = 1; n <= kSquares; ++n)
        if (auto& img = mattonelle[n - 1])
            img->addTouchListener([this, n](const engine::TouchEvent& e) { return placer(n, e); });
    listening = true;
}

void MinimoQuadrato::removeListener() {
    for (auto& img : mattonelle)
        if (img) img->clearTouchListeners();
    // Needs the finger's id, so it comes before dragging_ is reset.
    if (dragging_) engine::input().setFocus(nullptr, dragging_->second);
    dragging_.reset();
    listening = false;
}

bool MinimoQuadrato::placer(int square, const engine::TouchEvent& e) {
    auto& img = mattonelle[square - 1];
    if (!img) return true;
    if (e.phase == engine::TouchPhase::Began) {
        if (dragging_) return true;   // one square at a time
        dragging_ = {square, e.id};
        img->toFront();
        engine::input().setFocus(img.get());
        playSound("trg_tassello_legno_presa", 0.2);
        return true;
    }
    // Only the finger that picked up this square may move or drop it.
    if (!dragging_ || dragging_->first != square || dragging_->second != e.id) return true;
    if (e.phase == engine::TouchPhase::Moved) {
        const double size = kSides[square - 1] * tesseraHalfSize;
        // The corner is set one full side up and left of the finger, which puts the finger at the
        // bottom-right corner: for a side of 136, a touch at (500, 400) gives the corner (364,
        // 264).
        placeAt(square, {e.x - size, e.y - size});
        return true;
    }
    // Lifted or cancelled: the drop.
    playSound("trg_tassello_legno_lascia", 0.2);
    engine::input().setFocus(nullptr);
    dragging_.reset();
    // Must come before checkSolution: this rounds an offset of 2.4 cells down to 2, whereas
    // onLattice alone would take it up to 3.
    checkInGrid(square);
    checkSolution();
    return true;
}

void MinimoQuadrato::checkInGrid(int square) { placeAt(square, dropped(corner(square))); }

void MinimoQuadrato::storePositions() {
    for (int n = 1; n <= kSquares; ++n) {
        const Corner c = corner(n);
        actualPosition[n - 1] = {c.x - kCentreX, c.y - kCentreY};
    }
}

void MinimoQuadrato::checkSolution() {
    if (isSolved == 1) return;
    std::vector<Corner> corners;
    for (int n = 1; n <= kSquares; ++n) {
        // The whole set is aligned, not just the square dropped, so a square resting off the
        // lattice may shift right or down here. Squares 6 and 7 take part even while hidden.
        placeAt(n, onLattice(corner(n)));
        corners.push_back(corner(n));
    }
    const std::vector<int> c = counts(corners);
    actualSolution = nlohmann::json(c);
    storePositions();
    // A 0 is a gap and a 2 or more an overlap; either one keeps the puzzle open. The save that
    // follows runs in both cases, so an unsuccessful drop is kept too.
    if (std::all_of(c.begin(), c.end(), [](int v) { return v == 1; })) solve();
    savePosition();
}

void MinimoQuadrato::presentSolve() {
    playSound("trg_sportellino_legno", 0.6);
    // Leaves the doors as start sets them for a board that was already solved.
    if (sportelloAperto) sportelloAperto->alpha = 1;
    if (sportello) sportello->alpha = 0;
    solvedShown();
}

}  // namespace vh::minigame
