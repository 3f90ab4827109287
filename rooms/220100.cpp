// The crypt gate's two stone plates (room 22, view 1), in the storm of the
// garden. A tap rule of the frame puts a plate down (220113 or 220112 to
// -1); the plate springs back to 1 a second later. When both are down at
// once the gate opens: 220011 and 220111 to 1, the gate's sound, and both
// plates stay down. Three lights over the gate pulse while the view is shown.
//
// A plate is down for the both-down test while its return is pending. The
// return is a state write that lands even when the player has left (through
// afterFrame, which redraws the view when it is shown then). The pending
// returns are the module's, kept across visits and dropped by a new game, so
// a new game always needs both plates again. A second press of a plate whose
// return is pending replaces that return.
#include <array>
#include <memory>

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/GameGeneration.h"

namespace vh::rooms {
namespace {

constexpr std::array<int64_t, 2> kPlates = {220113, 220112};
constexpr int64_t kGate = 220011, kGateOpen = 220111;
constexpr engine::Ms kSpringBack = 1000;
constexpr double kLightsLow = 0.3;

// The module's run-long state: the pending return of each plate (the
// afterFrame write; 0 when none).
struct PlateReturns {
    RunLong<std::array<engine::TimerId, 2>> write{{0, 0}};
};
PlateReturns& plateReturns() {
    static PlateReturns r;
    return r;
}

bool returnPending(size_t plate) {
    const engine::TimerId id = (*plateReturns().write)[plate];
    return id != 0 && engine::timers().exists(id);
}

class Plates220100 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (state != -1) return;
        for (size_t i = 0; i < kPlates.size(); ++i)
            if (id == kPlates[i]) plateDown(i);
    }

    // The storm of the garden is the frame's content lines; the lights go
    // in at its script line, over the thunder's flash.
    void ownCreate(const engine::SceneEvent&) override { addLights(); }

    // ---- the plates --------------------------------------------------------------

    void plateDown(size_t i) {
        gameUI().playAudio("trg_scrape_pietre", 0.3);
        cancelReturn(i);
        const int64_t plate = kPlates[i];
        (*plateReturns().write)[i] = afterFrame(kSpringBack, [plate](GameStateWriter& w) { w.setState(plate, 1); });
        if (returnPending(0) && returnPending(1)) openGate();
    }

    void cancelReturn(size_t i) {
        auto& write = (*plateReturns().write)[i];
        if (write) engine::timers().cancel(write);
        write = 0;
    }

    void openGate() {
        cancelReturn(0);
        cancelReturn(1);
        writeStates(id, [] {
            setState(kGate, 1);
            setState(kGateOpen, 1);
        });
        gameUI().playAudio("trg_01_cancello", 0.7);
    }

    // ---- the lights ----------------------------------------------------------------

    void addLights() {
        lights_ = engine::Group::create();
        lights_->name = "lights";
        lights_->x = 640;
        lights_->y = 400;
        layer3->insert(lights_);
        for (const char* name : {"OB_22_D1_luce_dx", "OB_22_D1_luce_sx", "OB_22_D1_luce_up"}) {
            auto light = sheetPicture(*this, name);
            if (!light) continue;
            light->name = name;
            light->x = light->y = 0;
            light->blendMode = engine::BlendMode::Add;
            lights_->insert(light);
        }
        pulseLights(kLightsLow);
    }

    // Down to 0.3 and up to 1 again, each way over its own 500 to 1000 ms.
    void pulseLights(double to) {
        if (lightsTween_) engine::tweens().cancel(lightsTween_);
        const engine::Ms time = engine::loop().random().range(500, 1000);
        const double next = to == 1 ? kLightsLow : 1;
        lightsTween_ = engine::tweens().to(lights_, {{"alpha", to}},
                                           {.time = time, .onComplete = [ref = live_.ref(), next] {
                                                if (auto* self = ref.get()) {
                                                    self->lightsTween_ = 0;
                                                    self->pulseLights(next);
                                                }
                                            }});
    }

public:
    std::shared_ptr<engine::Group> lights_;
    engine::TweenId lightsTween_ = 0;
    engine::Liveness<Plates220100> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_220100() { return std::make_unique<Plates220100>(); }

}  // namespace vh::rooms
