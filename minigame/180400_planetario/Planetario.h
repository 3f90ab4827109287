#pragma once
// The planetarium of frame 180400: Mercury, Venus and the Earth with its
// Moon on arms around a central sun, a date counter (day, month, year) and,
// behind the painting, an eclipse mechanism that hides a knob.
//
// The date: annoNum 1900..2099, meseNum 1..12, giornoNum 1..31 (every month
// has 31 days). Its day count against the goal is
//     days = annoNum x 365 + meseNum x 31 + giornoNum - 698766
// which is 0 only for 1 May 1914; the start date is 5 January 1958. The
// bodies stand at days / period x 360 degrees (Mercury 116, Venus 225, the
// Earth 365, the Moon 29), always reached by turning forward (clockwise).
//
// Setting the date: a touch going down on a field (year, month, day) selects
// it and hands the touch to the drag handle; each move event of more than 20
// units from the step anchor (measured where the previous move left the
// handle) steps the field by one, clamped. The release parks the handle off
// the screen and, when a step was made, turns the planets to the date in
// 3000 ms. At the start of every visit the handle rests on the canvas
// centre; a slide on its part not covered by the fields steps the field
// selected last (none when the game is launched): the field touched last is
// kept for the whole run, from visit to visit. "cancelled" ends a slide as
// "ended" does.
//
// The sun and the Earth are missing until fitted (flags "soleMesso" and
// "terraMessa", the states of objects 180411 and 180412: -1 fitted); the
// fitted sun lights the planetarium (a 3000 ms fade-in, then the glow
// pulses); only with both fitted do the fields listen. Object 180413 is the
// knob behind the eclipse ("manopolaPresa": 1 taken).
//
// The solve (days 0 after a turn): the record and the world effects in one
// step (Minigame::solve); when the planets come to rest the eclipse
// swings open. Every tween, the eclipse timer and the two loops (light and
// mechanism) belong to the visit; the loops are stopped on their own
// channels only, and the sounds stay in the HUD's cache for others.
//
// Record of frame 180400: annoNum, meseNum, giornoNum, isSolved (0/1) and
// actualSolution (always an empty list), written at every turn of the
// planets, also the instant one at the start of every visit.
//
// Pieces are named for the driver: the field areas "anno", "mese",
// "giorno", the drag handle "dragObject", the digits "annoCounter1" ..
// "annoCounter4", "meseCounter1", "meseCounter2", "giornoCounter1",
// "giornoCounter2", the arms "mercurioGrp", "venereGrp", "terraGrp", the
// moon arm "luna", the discs "sole_eclissi_bianco" and "eclissi_solare".
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class Planetario : public Minigame {
public:
    static constexpr int64_t kFrame = 180400;
    static constexpr int kSolution = 698766;
    static constexpr int kStartYear = 1958, kStartMonth = 1, kStartDay = 5;
    static constexpr double kTurnTime = 3000;
    static constexpr double kStepDistance = 20;
    static constexpr const char* kPulseTag = "solePulse";
    static constexpr const char* kEclipseTag = "eclissi";
    static constexpr const char* kPlanetsTag = "pianeti";

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override { checkSolution(kTurnTime); }
    void checkSolution(engine::Ms time);
    void addListener() override;
    void removeListener() override;

    // The field areas' listener: selects the field, hands the touch to the handle.
    bool setElementFocus(const std::string& field, const engine::TouchEvent& e);
    // The drag handle's listener (consumes every phase).
    bool placer(const engine::TouchEvent& e);
    // Adds a step to the selected field, clamped, and shows it.
    void calendarHandler(int step);
    // Turns the bodies to the date in `time` ms (saves first, then the goal test).
    void movePlanets(engine::Ms time = kTurnTime);
    // The arms, the moon arm and the two discs to their angles modulo 360.
    void normalizePlanets();
    // The insertion entry points.
    void InserisciSole();
    void InserisciTerra();
    // The glow's pulse, up and down (each cancels the glow's own tween only).
    void pulseIn(std::optional<engine::Ms> time = std::nullopt);
    void pulseOut(std::optional<engine::Ms> time = std::nullopt);

    // The day count of a date against the goal.
    static int dayCount(int anno, int mese, int giorno);
    // The target angles of a day count: Mercury, Venus, Earth, Moon.
    static std::array<double, 4> targets(int days);
    // The digits a field shows ("5" -> "05").
    static std::string counterText(int number);

    // ---- run-long (kept across visits and games) ------------------------------------
    struct RunLong {
        // The name of the field touched last ("anno", "mese", "giorno"; "" none).
        vh::RunLong<std::string> selectedElement{"", OnNewGame::Keep};
        // The one record of the run.
        static RunLong& record();
    };
    RunLong& run = RunLong::record();
    const std::string& selectedElement() const { return *run.selectedElement; }

    // ---- per visit --------------------------------------------------------------------
    int soleMesso = 0, terraMessa = 0, manopolaPresa = 0;
    int annoNum = kStartYear, meseNum = kStartMonth, giornoNum = kStartDay;
    int days = 0;
    double currentPlacerX = 0;
    bool hasPLacerMoved = false;
    std::optional<PlayedSound> luce, meccanismo;   // the light loop, the mechanism loop
    engine::TimerId timerSolve = 0;
    engine::Ms solveTurn_ = kTurnTime;   // the turn that solved it, which the eclipse waits for
    std::shared_ptr<engine::Group> backGrp;
    std::shared_ptr<engine::Group> dietro, centro, davanti, gruppoPianeti;
    std::shared_ptr<engine::Group> mercurioGrp, venereGrp, terraGrp, lunaGrp;
    engine::ObjectPtr baseEclissi, faseLunare, manopola, soleBianco, eclissi;
    engine::ObjectPtr soleInserito, mask, bagliore, luna;
    std::vector<engine::ObjectPtr> terraPics;   // terra, terra_luce, terra_ombra
    std::shared_ptr<engine::Rect> dragObject, anno, mese, giorno;
    std::vector<std::shared_ptr<engine::Text>> annoCounter, meseCounter, giornoCounter;
    bool listening = false;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    engine::ObjectPtr piece(const std::string& name, double x = 0, double y = 0);
    void updateNum(const std::vector<std::shared_ptr<engine::Text>>& counter, int number);
    void endSlide();
    void openEclipse();
    engine::TweenId glowTween_ = 0, maskTween_ = 0;

protected:
    const char* achievement() const override { return "planetario"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
