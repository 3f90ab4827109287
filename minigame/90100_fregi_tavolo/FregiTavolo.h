#pragma once
// The table friezes of frame 90100: nine friezes in a row, each shown or
// hidden; a touch switches one. Friezes 2, 3, 6, 7 and 9 shown and 1, 4, 5
// and 8 hidden solve the puzzle. Playable from the first visit.
//
// The board is a list of nine values, 1 shown and 0 hidden (each the alpha
// of its frieze). The touch squares carry their handler from the moment they
// are made and are removed by the solve, so start, addListener and
// removeListener have nothing to do. A touch counts when the finger goes
// down and is not consumed: a hotspot beneath gets it too. The solve writes
// the record and the world effects in one step (Minigame::solve).
//
// The touch squares are named "fregio1" .. "fregio9", the pictures
// "fregioImmagine1" .. "fregioImmagine9" (for the driver).
#include <memory>
#include <vector>

#include "minigame/Minigame.h"
#include "minigame/board/CyclicBoard.h"

namespace vh {

class FregiTavolo : public Minigame {
public:
    static constexpr int64_t kFrame = 90100;
    static constexpr int kFriezes = 9;
    static nlohmann::json startConfiguration();
    static inline const char* kSheet = "minigame.90100_fregi_tavolo.testbottoni";

    void createGroups() override;
    void drawInit() override;
    void checkSolution() override;

    // The touch handler of square `frieze` (1-based).
    bool pushBut(const engine::TouchEvent& e, int frieze);

    // ---- per visit ----------------------------------------------------------------
    std::shared_ptr<engine::Group> fregiGrp, fregiListenerGrp;
    std::vector<engine::ObjectPtr> fregi;
    std::vector<std::shared_ptr<engine::Rect>> fregiListener;
    const minigame::CyclicBoard& board() const { return board_; }

protected:
    void readParams() override;

private:
    static minigame::CyclicBoard freshBoard();
    minigame::CyclicBoard board_ = freshBoard();
    std::shared_ptr<engine::ImageSheet> atlas_;

protected:
    const char* achievement() const override { return "fregiTavolo"; }
    void presentSolve() override;
    void endPlay() override;
};

}  // namespace vh
