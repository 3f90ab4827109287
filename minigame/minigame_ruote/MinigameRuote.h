#pragma once
// The wheel ring component `minigame_ruote`: a ring of wheels around a centre
// wheel, each tap turning one wheel by one step (360 / (nRuote - 1) degrees)
// over 200 ms.
//
// Contract with its host (a puzzle host scene):
// - The host fills a RuoteParams and calls init(scene, params). init builds
//   ruoteGroup and ruoteArray anew from the params and the scene's own sheet
//   (frames baseFileName + 1 .. nRuote), resets every field of the component
//   that the params do not give (a turn cut short by leaving the frame never
//   blocks later taps), and sets params.solved when the built board is solved.
// - The host places ruoteGroup (its origin is the top-left corner of the
//   diametroTotale square) and inserts it into its layer 3.
// - The component never writes the progress record: the host saves the
//   angles from onChangeEnd (rotations() gives them), the centre from its own
//   item handling, and its solved flag from onSolve.
// - onChangeStart runs when a turn starts, onChangeEnd when it has ended
//   (the angle already wrapped into 0 .. 359), onSolve once when a turn ends
//   on a solved board; params.solved is set right after onSolve.
// - A tap is refused while a turn runs or once solved; the hidden centre
//   wheel takes no taps. A turn's tween belongs to the frame's visit: when
//   the visit ends it is cancelled, the angle stays where the last completed
//   turn left it, and nothing is saved for it.
// Wheels are image buttons of diametroRuota x diametroRuota, named "ruota1"
// .. "ruota<n>" (for the driver).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Lifetime.h"
#include "engine/tween/Tween.h"
#include "engine/widget/Widget.h"
#include "minigame/board/CyclicBoard.h"

namespace vh {

class RoomScene;

struct RuoteParams {
    bool centroPresente = false;
    std::string baseFileName;
    double diametroTotale = 594;
    double diametroRuota = 198;
    int nRuote = 7;
    std::vector<int> rotation;   // start angle of each wheel in degrees, wheel 1 first
    std::function<void()> onSolve, onChangeStart, onChangeEnd;
    bool solved = false;         // set by the component
};

class MinigameRuote {
public:
    MinigameRuote() = default;
    MinigameRuote(const MinigameRuote&) = delete;
    MinigameRuote& operator=(const MinigameRuote&) = delete;

    // Builds the ring for this visit (see the top of the file). An angle is
    // taken modulo 360 and rounded down to a whole step; a missing entry is 0.
    void init(RoomScene& scene, RuoteParams p);
    // Shows the centre wheel and marks it present; no win test.
    void posizionaRuotaCentrale();
    // The release handler of every wheel button.
    void ruotaTouch(engine::ImageButton& wheel);

    // The end of the visit: the turn handle, the pictures and the callbacks
    // dropped (nothing of the visit's scene is held any more). Touches no
    // engine service, so it is safe while the game is torn down.
    void release();

    // The wheel angles in degrees, wheel 1 first.
    std::vector<int> rotations() const;
    // The centre wheel is present and every wheel stands at 0.
    bool winTest() const;
    int stepDegrees() const { return params.nRuote > 1 ? 360 / (params.nRuote - 1) : 360; }

    std::shared_ptr<engine::Group> ruoteGroup;
    std::vector<std::shared_ptr<engine::ImageButton>> ruoteArray;
    RuoteParams params;
    // The running turn's tween, 0 when none.
    engine::TweenId ruotaTransition = 0;

private:
    void endTurn(int wheel);
    // The positions (in steps) of the wheels: the board the taps change.
    minigame::CyclicBoard board_{1, {}, {}};
    engine::Liveness<MinigameRuote> live_{this};
};

}  // namespace vh
