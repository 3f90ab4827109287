// Frame 120100: the main door wheels. The puzzle lies below the frame's
// hotspots (the lion sockets and the key holes are database hotspots). With
// both keys in, the door opens: the achievement, nine object states of rooms
// 1, 11 and 12, and 500 ms later the door sound and frame 120000.
#include "engine/timer/Timer.h"
#include "runtime/online/gn.h"
#include "minigame/120100_portone/Portone.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/SceneChange.h"

namespace vh::rooms {

namespace {

using minigame::Portone;

constexpr engine::Ms kDoorDelay = 500;
constexpr int64_t kDoorOpen = 120013;

class MainDoor : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Portone puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return Portone::startConfiguration(); }
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    std::map<std::string, int> itemFlags() override {
        auto st = [](int64_t o) { return vhdb().getOggettoStato(o).value_or(0); };
        return {{"canRotatateDx", st(120112)}, {"canRotatateSx", st(120111)}, {"keyDx", st(120114)}, {"keySx", st(120113)}};
    }
    void adjustParams(MinigameParams& p) override {
        auto ref = live_.ref();
        p.canBeSolved = [ref](int state) {
            if (MainDoor* self = ref.get()) self->canBeSolved(state);
        };
        p.goTo = [ref] {
            if (MainDoor* self = ref.get()) self->goTo();
        };
    }
    void onState(ObjectId objectId, int state) override {
        if (state != -1) return;
        auto& m = puzzle_;
        if (objectId == 120113 || objectId == 120114) {
            Minigame::playSound("trg_fusibile_in", 0.5);
            (objectId == 120113 ? m.keySx : m.keyDx) = -1;
        } else if (objectId == 120111 || objectId == 120112) {
            Minigame::playSound("trg_chiave_grande_in", 0.25);
            (objectId == 120111 ? m.canRotatateSx : m.canRotatateDx) = -1;
        } else {
            return;
        }
        m.start();
    }

private:
    // The states are drawn once, when this frame is shown (the door may
    // open in the create step, which draws nothing yet).
    void canBeSolved(int state) {
        writeStates(id, [state] {
            setState(120113, state);
            setState(120114, state);
        });
    }

    void goTo() {
        unlockAchievement("portone");
        // Once the door is open, the gate tiles of room 1 have gone on by
        // themselves: a later opening never puts them back.
        const bool firstOpening = vhdb().getOggettoStato(kDoorOpen).value_or(0) != 1;
        writeStates(id, [firstOpening] {
            setState(10002, 1);
            setState(10201, 1);
            setState(10204, -1);
            setState(10205, -1);
            setState(110111, 1);
            if (firstOpening) {
                setState(10303, 0);
                setState(10410, -1);
                setState(10412, 0);
            }
            setState(kDoorOpen, 1);
        });
        // The door sound, then frame 120000 once the curtain is open: the
        // door may have opened as the frame was entered, with the change
        // that brought the player here still under way.
        engine::timers().performWithDelay(kDoorDelay, [] {
            Minigame::playSound("trg_portone", 0.6);
            changeWhenOpen("120000");
        });
    }

    engine::Liveness<MainDoor> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_120100() { return std::make_unique<MainDoor>(); }

}  // namespace vh::rooms
