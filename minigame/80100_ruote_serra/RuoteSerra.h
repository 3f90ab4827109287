#pragma once
// The greenhouse wheels of frame 80100: four notched wheels in a row above a
// slide door. A touch turns a wheel an eighth clockwise at once; the wheels
// at 270, 225, 315 and 0 degrees solve the puzzle and the door drops. Wheel 2
// is missing until it is fitted (object 80101); until then no wheel listens.
//
// The board is a list of four eighth-turn counts (0..7), wheel 1 first. The
// solve writes the record and the world effects in one step
// (Minigame::solve) and shows itself at once; the glow is lit only from
// the next visit on, when the board is drawn solved with the door down.
//
// Wheel pictures are named "ruotaSerra1" .. "ruotaSerra4" (for the driver).
#include <memory>
#include <vector>

#include "minigame/Minigame.h"
#include "minigame/board/CyclicBoard.h"

namespace vh {

class RuoteSerra : public Minigame {
public:
    static constexpr int64_t kFrame = 80100;
    static constexpr int kWheels = 4;
    static constexpr int kMissingWheel = 2;
    static nlohmann::json startConfiguration();
    static inline const char* kFolder = "minigame/80100_ruote_serra/";

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void addListener() override;
    void removeListener() override;
    void checkSolution() override;

    // Wheel 2 fitted: flag set, shown, then start().
    void inserisciRuota();
    // The touch handler of wheel `wheel` (1-based): acts on "began",
    // consumes every phase.
    bool rotate(const engine::TouchEvent& e, int wheel);

    // ---- per visit ----------------------------------------------------------------
    int ruotaInserita = 0;
    std::shared_ptr<engine::Group> maskGrp, ruoteGrp;
    engine::ObjectPtr sportello, glow;
    std::vector<engine::ObjectPtr> ruoteArr;
    std::vector<std::shared_ptr<engine::Group>> ruoteGrpArr;
    const minigame::CyclicBoard& board() const { return board_; }
    bool listening() const { return listening_; }

protected:
    void readParams() override;

private:
    static minigame::CyclicBoard freshBoard();
    minigame::CyclicBoard board_ = freshBoard();
    bool listening_ = false;

protected:
    const char* achievement() const override { return "ruoteSerra"; }
    void presentSolve() override;
};

}  // namespace vh
