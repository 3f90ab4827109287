#pragma once
// The stove knobs of frame 70200: seven knobs, each up (1) or down (2); a
// touch on a knob flips it when the finger goes down. Knob 2 is missing until
// it is fitted (flag "fornelloInserito", the state of object 70204: 0 missing,
// anything else fitted); until then no knob reacts and touches reach the
// frame's hotspots beneath. Solved when the knobs stand 1 2 2 2 1 2 1.
//
// Record of frame 70200: actualSolution (the seven values), isSolved (0/1).
// Pieces are named for the driver: "fornello1" .. "fornello7" are the touch
// areas of the knobs.
#include <array>
#include <memory>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class Fornelli : public Minigame {
public:
    static constexpr int kKnobs = 7;
    Fornelli();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The insertion entry point: knob 2 fitted.
    void inserisciFornello();
    // The touch handler of knob n (1..7).
    bool pushBut(int knob, const engine::TouchEvent& e);

    // The start board, a new list each call.
    static nlohmann::json startConfiguration();

    // ---- pictures of the visit (for tests) -----------------------------------
    std::shared_ptr<engine::Group> piastraGrp, fornelliGrp, buttonGroup;
    std::vector<std::shared_ptr<engine::Rect>> fornelli;   // knob n at n - 1
    // statoImg[n - 1] = {up, down}.
    std::vector<std::array<std::shared_ptr<engine::Image>, 2>> statoImg;
    std::shared_ptr<engine::Image> piastra;
    int fornelloInserito = 0;
    bool listening = false;

protected:
    void readParams() override;

private:
    int value(int knob) const;
    void showKnob(int knob);

protected:
    const char* achievement() const override { return "fornelli"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
