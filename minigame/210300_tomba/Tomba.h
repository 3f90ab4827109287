#pragma once
// The grave gear lock of frame 210300. A ring of signs, driven by a centre
// wheel that meshes with an upper and a lower gear. The ring's fragment
// (pezzoInserito, object 210311) and the centre wheel (ruotaInserita, object
// 210313) are fitted by items (-1 fitted); with both in, a sideways drag over
// the mechanism turns it: a drag of d px to the left turns the centre wheel
// by +d degrees, the upper gear by -d, the ring by +0.1 d, and the lower gear
// takes the angle the upper gear had before the step. On release the ring
// snaps to the nearer of its 35 steps (a tie takes the lower; step 35 stays
// 360, not 0) in 300 ms, the gears corrected by ten times the ring's
// correction. With the ring at step 5 (51.43 degrees) the tile slot opens
// (object 210312 = 1); a snap elsewhere closes it (0). Fitting the tile
// (210312 = 2) solves: the wheel grows and turns to 180, and the drawer with
// the key slides out of the stone (210314 = 0, then 1 once the key is taken).
//
// The drag area (1000 x 400 over the mechanism) lies above the frame's
// hotspots, the tile slot among them. The area takes the touch's focus when
// the touch begins, so a drag whose moves leave the area still turns the
// mechanism and its release still snaps it. A touch that only taps (no move)
// is passed on to the hotspot below and turns nothing. A cancelled touch
// ends the drag as a release does: the ring snaps.
//
// The drawer's state 0 is a world effect of the solve, written with the
// record in the solve's one step; the end of the opening sequence then only
// redraws the frame, so leaving during the sequence still leaves the key
// obtainable and writes nothing twice.
//
// Record of frame 210300: isSolved, actualSolution (always 0), and the four
// angles ruotaGrandeAngle, ruotaSopra, ruotaCentro, ruotaSotto (absent: 0).
// Names for the driver: "meccanismo" is the drag area, "ruotaCentro",
// "ingranaggioSu", "ingranaggioGiu", "segni" the turning parts.
#include <functional>
#include <memory>
#include <optional>

#include "minigame/Minigame.h"
#include "minigame/board/PuzzleLoop.h"

namespace vh::minigame {

class Tomba : public Minigame {
public:
    static constexpr const char* kTag = "tomba";
    static constexpr int kSteps = 35;
    static constexpr double kStep = 360.0 / kSteps;
    static constexpr int kOpenSign = 51;   // floor of the ring at step 5

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override {}
    void checkSolution(double angle);
    void addListener() override;
    void removeListener() override;

    void inserisciFrammentoRuota();
    void inserisciRuota();
    void inserisciTassello();
    void prendiChiave();

    // The step a ring angle snaps to.
    static double calcNewAngle(double a);
    // An angle brought into 0..360 (360 stays).
    static double wrapped(double a);

    // The host's state callbacks (object 210314 and 210312, written and
    // redrawn), from the params.
    std::function<void(int)> chiaveCallBack, moveCallback;

    // ---- the visit (tests read it) -----------------------------------------------
    int pezzoInserito = 0, ruotaInserita = 0, tasselloInserito = 0, statoChiave = 0;
    bool listening = false;
    std::optional<int> dragTouch;   // the finger turning the mechanism
    bool dragged = false;           // it has moved
    double storedX = 0;
    std::shared_ptr<engine::Group> dietro, meccanismo, davanti;
    std::shared_ptr<engine::Image> segniCompleto, segniIncompleto, cassettino, cassettinoChiave, su, giu, ruota,
        lapide, tassello, anello;
    std::shared_ptr<engine::Rect> area;
    PuzzleLoop gearSound;
    double ringAngle() const;
    double upperAngle() const { return su ? su->rotation.value() : 0; }
    double wheelAngle() const { return ruota ? ruota->rotation.value() : 0; }
    double lowerAngle() const { return giu ? giu->rotation.value() : 0; }

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    bool dragRotate(const engine::TouchEvent& e);
    // Hands a tap's end on to what lies under the drag area.
    void passOnTap(const engine::TouchEvent& e);
    void ruotaMeccanismo(double d);
    void fixRotation();
    void termina();
    void setRing(double a);
    std::shared_ptr<engine::Image> picture(const char* file, double w, double h, double x, double y);

protected:
    const char* achievement() const override { return "tomba"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
