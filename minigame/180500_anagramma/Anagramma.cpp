/*
 * Runs a letter puzzle on fifteen slots by swapping pairs of tiles. The saved board gives each
 * slot its tile, and from then on slots and tiles refer to each other by 1-based number. A touch
 * passes through placer to endDrag, which either puts the tile back or swaps it; each accepted
 * drop then rebuilds the board from the slots, saves it and compares it with the solution.
 */
#include "minigame/180500_anagramma/Anagramma.h"

#include "runtime/online/gn.h"
#include "engine/input/Input.h"

namespace vh::minigame {

Anagramma::Anagramma() { solution = solutionBoard(); }

// Swaps only reorder the tiles, so this list and the solution must hold the same letters: three i,
// two e, two r and one each of eight others. Slot 4 must agree in both, as its tile cannot be
// dragged.
nlohmann::json Anagramma::startConfiguration() {
    return nlohmann::json::array({"f", "a", "c", "i", "l", "i", "u", "s", "r", "e", "v", "e", "r", "t", "i"});
}
nlohmann::json Anagramma::solutionBoard() {
    return nlohmann::json::array({"l", "u", "c", "i", "f", "e", "r", "i", "v", "e", "r", "i", "t", "a", "s"});
}

// Slots lie 60 apart, with a wider step of 110 between the words: slot 8 is at -40 and slot 9 at
// 70.
double Anagramma::slotX(int slot) { return slot <= 8 ? -460 + 60 * (slot - 1) : 70 + 60 * (slot - 9); }

void Anagramma::readParams() {
    solution = solutionBoard();
    // A board that is not a list of fifteen strings is replaced as a whole, because drawInit reads
    // each entry as a string and would throw on another type.
    bool ok = actualSolution.is_array() && actualSolution.size() == kSlots;
    for (size_t k = 0; ok && k < actualSolution.size(); ++k) ok = actualSolution[k].is_string();
    if (!ok) actualSolution = startConfiguration();
    letteraInserita = flag("letteraInserita");
}

void Anagramma::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void Anagramma::drawInit() {
    loadSheet("minigame.180500_anagramma.180500_anagramma");
    for (int k = 1; k <= kSlots; ++k) {
        auto r = engine::Rect::create(slotX(k), kSlotY, kSlotW, kSlotH);
        r->alpha = hotAreaAlpha;
        r->name = "slot" + std::to_string(k);
        centro->insert(r);
        // Tile k starts in slot k, so the links on both sides begin equal; a tile's number is its
        // build order and stays the same when it moves.
        dropArea.push_back({r, k});
    }
    for (int k = 1; k <= kSlots; ++k) {
        Letter l;
        l.lettera = actualSolution[k - 1].get<std::string>();
        l.picture = sheetImage(l.lettera);
        if (!l.picture) {   // a letter the sheet lacks: a clear stand-in that still moves
            l.picture = engine::Rect::create(0, 0, kSlotW, kSlotH);
            l.picture->fill = {1, 1, 1, 0};
        }
        l.picture->name = "lettera" + std::to_string(k);
        l.picture->x = slotX(k);
        l.picture->y = kSlotY;
        l.parentPlaceholder = k;
        centro->insert(l.picture);
        lettere.push_back(std::move(l));
    }
    start();
}

void Anagramma::start() {
    if (isSolved == 1 || lettere.size() != kSlots) return;
    auto& fixed = lettere[kFixedSlot - 1].picture;
    // Runs again from inserisciLettera, which is how the board comes alive during a visit.
    if (letteraInserita > -1) {
        fixed->alpha = 0;
        return;
    }
    fixed->alpha = 1;
    addListener();
}

void Anagramma::addListener() {
    removeListener();
    for (int k = 1; k <= static_cast<int>(lettere.size()); ++k) {
        if (k == kFixedSlot) continue;   // the letter of slot 4 never moves
        lettere[k - 1].picture->addTouchListener([this, k](const engine::TouchEvent& e) { return placer(k, e); });
    }
    listening = true;
}

void Anagramma::removeListener() {
    for (auto& l : lettere) l.picture->clearTouchListeners();
    listening = false;
}

bool Anagramma::placer(int letter, const engine::TouchEvent& e) {
    Letter& l = lettere[letter - 1];
    if (e.phase == engine::TouchPhase::Began) {
        // A second finger's touch is swallowed while a tile is held, so there is one drag at a
        // time.
        if (dragging) return true;
        dragging = letter;
        playSound("trg_fusibile_in", 1);
        engine::input().setFocus(l.picture);
        l.picture->toFront();
        // Kept so that endDrag can undo a drop that hits no usable slot.
        l.startX = l.picture->x;
        l.startY = l.picture->y;
        return true;
    }
    // Only the letter whose touch began on it follows the finger.
    if (dragging != letter) return false;
    if (e.phase == engine::TouchPhase::Moved) {
        l.picture->x = e.x - 640;
        l.picture->y = e.y - 400;
        return true;
    }
    if (endsTouch(e.phase)) {
        playSound("trg_fusibile_in", 1);
        endDrag(letter);
        engine::input().setFocus(nullptr);
        return true;
    }
    return false;
}

void Anagramma::endDrag(int letter) {
    // Cleared before the drop is judged, so a rejected drop also leaves the board free for the
    // next drag.
    dragging = 0;
    const int slot = checkPosition(letter);
    if (slot == 0 || slot == kFixedSlot) {
        Letter& l = lettere[letter - 1];
        l.picture->x = l.startX;
        l.picture->y = l.startY;
        return;
    }
    switchLetters(letter, slot);
}

int Anagramma::checkPosition(int letter) const {
    const auto& p = *lettere[letter - 1].picture;
    // Tile and slot positions are both centres, and shifting both by half a size keeps the test
    // centred. A 56-wide tile at -200 gives -172, which lies between -220 and -164, so it hits
    // slot 5. The bounds are exclusive.
    const double x = p.x + p.width() / 2, y = p.y + p.height() / 2;
    for (int k = 1; k <= static_cast<int>(dropArea.size()); ++k) {
        const double sx = dropArea[k - 1].area->x, sy = dropArea[k - 1].area->y;
        if (x > sx && x < sx + kSlotW && y > sy && y < sy + kSlotH) return k;
    }
    return 0;
}

void Anagramma::switchLetters(int letter, int slot) {
    Letter& moved = lettere[letter - 1];
    const int from = moved.parentPlaceholder;
    if (from != slot) {
        // The displaced tile is read before its slot is overwritten. Afterwards slot and tile
        // links must still mirror each other, since fixPosition trusts the slot side and the next
        // swap starts from the tile side.
        const int other = dropArea[slot - 1].childLetter;
        lettere[other - 1].parentPlaceholder = from;
        dropArea[from - 1].childLetter = other;
        moved.parentPlaceholder = slot;
        dropArea[slot - 1].childLetter = letter;
    }
    // Also needed when the tile lands on its own slot, to snap it back into line.
    fixPosition();
}

void Anagramma::fixPosition() {
    nlohmann::json board = nlohmann::json::array();
    for (const auto& s : dropArea) {
        Letter& l = lettere[s.childLetter - 1];
        l.picture->x = s.area->x;
        l.picture->y = s.area->y;
        board.push_back(l.lettera);
    }
    actualSolution = board;
    savePosition();
    checkSolution();
}

void Anagramma::checkSolution() {
    if (isSolved == 1) return;
    if (actualSolution == solution) solve();
    savePosition();
}

void Anagramma::presentSolve() {
    playSound("trg_sportellino_legno", 0.6);
    solvedShown();
}

void Anagramma::inserisciLettera() {
    // Set before start(), which would otherwise hide the tile again and return without listeners.
    letteraInserita = -1;
    if (lettere.size() != kSlots) return;
    lettere[kFixedSlot - 1].picture->alpha = 1;
    start();
}

}  // namespace vh::minigame
