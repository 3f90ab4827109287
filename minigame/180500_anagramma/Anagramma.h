#pragma once
// The anagram of frame 180500: fifteen letter tiles in one line of slots, a
// word of eight on the left and one of seven on the right. A letter dragged
// onto another slot changes places with the letter there; a drop anywhere
// else (between slots, off the line, on slot 4) sends it back to where it
// was picked up and writes nothing. Letters compare as text, so equal
// letters are interchangeable. Solved when the slots read the solution.
//
// The letter of slot 4 is the same in the start and the solution and never
// moves; it is missing until fitted (flag "letteraInserita", the state of
// object 180513: -1 fitted); until then it is hidden and no letter moves.
//
// A drag belongs to the letter its touch began on: that letter keeps the
// touch focus to the end, and a finger that began elsewhere and slides over
// a letter moves nothing. "cancelled" ends a drag as "ended" does.
//
// Record of frame 180500: actualSolution (the fifteen letters, slot 1
// first) and isSolved (0/1), written after every drop on a slot; the solve
// writes the record and the world effects in one step (Minigame::solve).
//
// Pieces are named for the driver: "slot1" .. "slot15" are the slots.
#include <memory>
#include <string>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class Anagramma : public Minigame {
public:
    static constexpr int64_t kFrame = 180500;
    static constexpr int kSlots = 15;
    static constexpr int kFixedSlot = 4;
    static constexpr double kSlotW = 56, kSlotH = 70;

    Anagramma();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The drag handler of letter `letter` (its build index, 1-based).
    bool placer(int letter, const engine::TouchEvent& e);
    // The slot (1-based) a letter at its position is dropped on, or 0.
    int checkPosition(int letter) const;
    // The letter and the letter held by slot `slot` change slots.
    void switchLetters(int letter, int slot);
    // Every letter on its slot's centre; the board read off the slots, saved
    // and tested.
    void fixPosition();
    // The insertion entry point: the letter of slot 4 fitted.
    void inserisciLettera();

    // The start board and the solution, new lists each call.
    static nlohmann::json startConfiguration();
    static nlohmann::json solutionBoard();
    // The centre of slot k in the container's units (its origin is the canvas centre).
    static double slotX(int slot);
    static constexpr double kSlotY = -150;

    // ---- per visit --------------------------------------------------------------------
    int letteraInserita = 0;
    struct Slot {
        std::shared_ptr<engine::Rect> area;
        int childLetter = 0;
    };
    struct Letter {
        engine::ObjectPtr picture;
        std::string lettera;
        int parentPlaceholder = 0;
        double startX = 0, startY = 0;
    };
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::vector<Slot> dropArea;     // slot k at k - 1
    std::vector<Letter> lettere;    // letter k at k - 1
    bool listening = false;
    int dragging = 0;               // the letter held by a finger (0: none)

protected:
    void readParams() override;

private:
    void endDrag(int letter);

protected:
    const char* achievement() const override { return "anagramma"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
