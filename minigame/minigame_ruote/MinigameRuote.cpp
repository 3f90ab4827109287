/*
 * Runs a ring of wheels that turn one step per tap. init() converts the host's angles into whole
 * steps in board_ and makes the buttons; a tap starts a tween, and board_ moves only in endTurn(),
 * when that tween completes. A nonzero ruotaTransition blocks further taps meanwhile. Button and
 * tween callbacks reach the component through live_, so they do nothing once it is gone.
 */
#include "minigame/minigame_ruote/MinigameRuote.h"

#include <cmath>
#include <numbers>

#include "engine/loop/Loop.h"
#include "minigame/board/SheetButton.h"
#include "runtime/scene/VHScene.h"

namespace vh {

namespace {
constexpr engine::Ms kTurnMs = 200;
}

void MinigameRuote::init(RoomScene& scene, RuoteParams p) {
    params = std::move(p);
    params.solved = false;
    // Cancelled before the board is rebuilt, so an old turn cannot complete on a wheel of the new
    // one.
    if (ruotaTransition != 0) engine::tweens().cancel(ruotaTransition);
    ruotaTransition = 0;
    ruoteArray.clear();
    ruoteGroup = engine::Group::create();

    const int n = std::max(params.nRuote, 1);
    const int step = stepDegrees();
    // Adding 360 lifts negative angles: with 7 wheels the step is 60, so -90 becomes 270, then 270
    // / 60 = 4, shown as 240. The last modulo keeps the position in range when the step does not
    // divide 360: with 8 wheels the step is 51, and 359 / 51 = 7 wraps to 0.
    std::vector<int> start(n, 0);
    for (int i = 0; i < n && i < static_cast<int>(params.rotation.size()); ++i)
        start[i] = (((params.rotation[i] % 360) + 360) % 360) / step % (360 / step);
    board_ = minigame::CyclicBoard(360 / step, start, std::vector<int>(n, 0));

    const double centre = params.diametroTotale / 2;
    // With the default sizes this is 297 - 99 - 1 = 197, so a ring wheel ends one unit inside the
    // square.
    const double radius = params.diametroTotale / 2 - params.diametroRuota / 2 - 1;
    for (int i = 1; i <= n; ++i) {
        engine::ImageButtonOptions o;
        o.id = std::to_string(i);
        // Every wheel is a button of the wheel's diameter, face and touch area.
        o.width = params.diametroRuota;
        o.height = params.diametroRuota;
        auto b = minigame::sheetButton(scene, params.baseFileName + std::to_string(i), o, "minigame_ruote");
        // A missing picture leaves ruoteArray shorter than the board, so wheels are matched by id
        // and not by array index.
        if (!b) continue;
        b->name = "ruota" + std::to_string(i);
        b->setOnRelease([live = live_.ref()](engine::ImageButton& w, const engine::TouchEvent&) {
            if (auto* self = live.get()) self->ruotaTouch(w);
        });
        if (i == n) {
            b->x = centre;
            b->y = centre;
            b->alpha = params.centroPresente ? 1 : 0;
        } else {
            const double a = i * step * std::numbers::pi / 180;
            b->x = centre + radius * std::cos(a);
            b->y = centre + radius * std::sin(a);
        }
        b->rotation = board_.value(i - 1) * step;
        ruoteArray.push_back(b);
        ruoteGroup->insert(b);
    }
    if (winTest()) params.solved = true;
}

void MinigameRuote::posizionaRuotaCentrale() {
    params.centroPresente = true;
    if (!ruoteArray.empty() && ruoteArray.back()->id() == std::to_string(params.nRuote)) ruoteArray.back()->alpha = 1;
}

void MinigameRuote::ruotaTouch(engine::ImageButton& wheel) {
    if (ruotaTransition != 0 || params.solved) return;
    const int i = std::atoi(wheel.id().c_str());
    if (i < 1 || i > params.nRuote) return;
    if (i == params.nRuote && !params.centroPresente) return;   // the hidden centre wheel takes no taps
    if (params.onChangeStart) params.onChangeStart();
    // Left unwrapped so the wheel keeps turning forward: 300 + 60 tweens to 360, and endTurn()
    // then sets the picture to 0.
    const double target = wheel.rotation + stepDegrees();
    engine::TweenOptions o;
    o.time = kTurnMs;
    o.onComplete = [live = live_.ref(), i](const engine::ObjectPtr&) {
        if (auto* self = live.get()) self->endTurn(i);
    };
    o.onCancel = [live = live_.ref()](const engine::ObjectPtr&) {
        if (auto* self = live.get()) self->ruotaTransition = 0;
    };
    ruotaTransition = engine::tweens().to(wheel.shared_from_this(), {{"rotation", target}}, o);
}

void MinigameRuote::endTurn(int wheel) {
    board_.turn(static_cast<size_t>(wheel - 1));
    for (size_t k = 0; k < ruoteArray.size(); ++k)
        if (ruoteArray[k]->id() == std::to_string(wheel)) ruoteArray[k]->rotation = board_.value(wheel - 1) * stepDegrees();
    // Runs with the board already moved, so rotations() gives the new angles, and before the
    // handle is cleared, so a tap made from inside it is still refused.
    if (params.onChangeEnd) params.onChangeEnd();
    ruotaTransition = 0;
    if (winTest() && !params.solved) {
        if (params.onSolve) params.onSolve();
        params.solved = true;
    }
}

void MinigameRuote::release() {
    // The running turn's tween belongs to the visit and ends with it; only
    // the handle is dropped here.
    ruotaTransition = 0;
    ruoteArray.clear();
    if (ruoteGroup) ruoteGroup->removeSelf();
    ruoteGroup.reset();
    params.onSolve = params.onChangeStart = params.onChangeEnd = nullptr;
}

std::vector<int> MinigameRuote::rotations() const {
    std::vector<int> out;
    for (int v : board_.values()) out.push_back(v * stepDegrees());
    return out;
}

bool MinigameRuote::winTest() const { return params.centroPresente && board_.solved(); }

}  // namespace vh
