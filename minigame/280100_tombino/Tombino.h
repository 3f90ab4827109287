#pragma once
// The manhole sign wheel of frame 280100, the game's last puzzle. A finger
// turns the wheel (a tenth of a degree per unit of horizontal travel, one way
// above the wheel's centre, the other way below it); on release the angle
// snaps to a multiple of 10 in 200 ms and is checked: at 0 the brooch slot
// (object 280110) is set to 1, elsewhere to 0. The brooch fitted on the slot
// (the database sets 280110 to 2; the host calls inserisciSpilla) solves the
// puzzle and plays the closing sequence: the blades open like an iris, the
// eye grows out of the well, and 15500 ms after the brooch went in the game
// goes to the ritual frame 280000. Every tween of it carries the tag
// "tombino".
//
// Record of frame 280100: actualSolution (the wheel angle, a number, a
// multiple of 10 from 0 to 360), isSolved (0/1).
//
// A visit left during the 200 ms snap still finishes it at exit (the angle
// written, 360 read as 0, the slot object written from it), so the next
// visit's wheel and object 280110 agree.
//
// Pieces are named for the driver: "ruota_segni" is the wheel.
#include <functional>
#include <memory>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"
#include "minigame/board/LoopSound.h"

namespace vh::minigame {

class Tombino : public Minigame {
public:
    static constexpr const char* kTag = "tombino";
    static constexpr double kStartAngle = 60;
    // The closing sequence: the HUD comes back, then the change of frame.
    static constexpr engine::Ms kHudBackAt = 15000, kSceneChangeAt = 15500;

    // From the params, for the visit: the scene's back layer (backGrp) and
    // the write of object 280110 (setStato).
    std::shared_ptr<engine::Group> backGroup;
    std::function<void(int)> setStato;

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;
    void onLeave() override;

    // The brooch fitted.
    void inserisciSpilla();
    bool rotate(const engine::TouchEvent& e);

    // The angle a release at `angle` snaps to (0 to 360; 360 can stand).
    static double snapTarget(double angle);
    double angle() const;

    // ---- pictures of the visit (for tests) ------------------------------------
    std::shared_ptr<engine::Group> dietro, centro, davanti, backGrp, lameGrp;
    std::shared_ptr<engine::Image> ruota_segni, ruotaGlow, lettereGlow, zampe, zampe_su, spilla, lava, pozzo, occhio,
        tentacoli;
    std::shared_ptr<engine::Circle> disco;
    LoopSound canaleAudio;
    engine::TimerId moveTimer = 0, mostraHudTimer = 0, cambiaScenaTimer = 0;
    bool listening = false;
    bool snapping = false;

protected:
    void readParams() override;

private:
    void finishSnap(bool fromExit);
    void closingSequence();
    double prevX_ = 0;
    bool hasPrevX_ = false;
    double direction_ = 1;
    engine::TweenId snapTween_ = 0;

protected:
    const char* achievement() const override { return "tombinoFine"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
