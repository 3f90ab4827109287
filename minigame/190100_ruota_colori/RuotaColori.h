#pragma once
// The colour wheels of frame 190100: four coloured rings on one centre
// (yellow, red, blue, white) and four knobs at the corners of the panel, one
// per ring. A touch on the left half of a knob's area turns its ring 15
// degrees anticlockwise, on the right half 15 degrees clockwise, in 300 ms;
// the knob turns with the ring and its top piece the other way. Every event
// of a touch turns (whatever its phase): while a turn runs no area listens,
// so a quick tap turns one step and a finger held on an area turns again
// with its next event after the turn. Solved when every ring stands at 0:
// the panel shrinks to 0.9 in 500 ms, then slides 500 units left in
// 1900 ms.
//
// Knob 1 lacks its top piece and colour dot until it is fitted (flag
// "canStart", the state of object 190115: 1 fitted); until then no area
// listens, and the frame's hotspots (above the panel, which lies in layer0)
// keep their taps.
//
// Record of frame 190100: actualSolution (the four ring angles),
// actualSolution2 (the knob angles), actualSolution3 (the top pieces'
// angles), each a multiple of 15 from 0 to 345, and isSolved (0/1). The
// solve writes the record and the world effects at the start of the slide
// (Minigame::solve), so leaving during it loses nothing; the host's
// presentation runs at the end of the slide.
//
// Pieces are named for the driver: "ruota<i>Sx" and "ruota<i>Dx" are the
// left and right areas of wheel i, "ruota<i>" its ring.
#include <array>
#include <memory>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class RuotaColori : public Minigame {
public:
    static constexpr int64_t kFrame = 190100;
    static constexpr int kWheels = 4;
    // The degrees of one step.
    static constexpr int constant = 15;
    static inline const char* kFolder = "minigame/190100_ruota_colori/";
    static constexpr const char* kTag = "ruotaColori";
    static constexpr double kTurnTime = 300, kShrinkTime = 500, kSlideTime = 1900;

    RuotaColori();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The touch handler of an area: turns wheel `wheel` (1-based) one step
    // in `dir` (-1 anticlockwise, +1 clockwise) on every phase.
    bool rotate(int wheel, int dir, const engine::TouchEvent& e);
    // Every ring, knob and top piece back into 0..345; stored in the lists.
    void fixRotation();
    // An angle brought into 0..345 the way the puzzle does it: above 360
    // loses 360, below 0 gains 360, exactly 360 becomes 0.
    static double normalised(double angle);

    // The start boards, new lists each call.
    static nlohmann::json startConfiguration();
    static nlohmann::json startKnobs();

    // ---- per visit --------------------------------------------------------------------
    int canStart = 0;
    nlohmann::json actualSolution2, actualSolution3;
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::vector<engine::ObjectPtr> ruoteArr;                  // ring of wheel i at i - 1
    std::vector<std::shared_ptr<engine::Rect>> hotArea;       // wheel 1 left, wheel 1 right, ...
    struct Knob {
        std::shared_ptr<engine::Group> group;
        engine::ObjectPtr knob, top, dot;
    };
    std::vector<Knob> manopoleArr;
    bool listening = false;
    bool turning = false;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    static engine::ObjectPtr picture(const std::string& file, double w, double h);
    static nlohmann::json angles(const nlohmann::json& saved, const nlohmann::json& fallback);
    void finishTurn();
    void showKnobOne(double alpha);

protected:
    const char* achievement() const override { return "cerchiColore"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
