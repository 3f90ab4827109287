#pragma once
// The crypt lamps of frame 270000: eighteen lamps in three rows of six; a tap
// turns a lamp of the upper two rows by 45 degrees (320 ms, no lamp takes
// touches meanwhile), the lower row never turns. Solved when lamps 1 to 12
// stand at 1 0 2 6 0 4 3 7 1 7 0 7 (times 45 degrees); the test runs on the
// tap, before the turn has ended. Every halo pulses between 0.8 and 0.3 for
// as long as the frame is shown.
//
// Record of frame 270000: actualSolution (18 whole numbers 0 to 7, lamp
// order), isSolved (0/1).
//
// Pieces are named for the driver: "lucerna1" .. "lucerna18" are the touch
// squares of the lamps.
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class LucerneCripta : public Minigame {
public:
    static constexpr int kLamps = 18, kTurning = 12;
    static constexpr engine::Ms kTurnMs = 320;
    LucerneCripta();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    bool rotate(int lamp, const engine::TouchEvent& e);
    // The halo pulse of lamp n (1..18).
    void pulseIn(int lamp);
    void pulseOut(int lamp);
    void clear(int lamp);

    static nlohmann::json startConfiguration();
    // Where lamp n (1..18) stands in the container.
    static std::pair<double, double> lampPosition(int lamp);

    struct Lamp {
        std::shared_ptr<engine::Group> grp;
        std::shared_ptr<engine::Rect> hot;
        std::shared_ptr<engine::Image> luce, alone;
        engine::TweenId trans = 0;       // the running turn
        engine::TweenId pulse = 0;       // the halo's running pulse
    };
    std::vector<Lamp> lucerneGrpArr;   // lamp n at n - 1
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    bool listening = false;

protected:
    void readParams() override;

private:
    int entry(int lamp) const;
    void pulseTo(int lamp, double alpha, bool thenIn);

protected:
    const char* achievement() const override { return "lucerneCripta"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
