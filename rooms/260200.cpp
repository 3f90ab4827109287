// Frame 260200: the Braille bulb cell; the heart taken from the open cabinet
// leads to the fourth flashback.
#include "runtime/core/GameGeneration.h"
#include "runtime/core/SceneChange.h"
#include "minigame/260200_braille/Braille.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

constexpr int64_t kFrame = 260200, kFlashback = 300400;
constexpr engine::Ms kFlashbackDelay = 2000;

class BrailleCell : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Braille puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::Braille::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        return {{"lampadinaInserita", db.getOggettoStato(260211).value_or(0)},
                {"cuorePreso", db.getOggettoStato(260212).value_or(-1)}};
    }
    void adjustParams(MinigameParams& p) override {
        p.backGrp = backGroup;
        p.onStartCallBack = [ref = live_.ref()] {
            if (BrailleCell* self = ref.get()) self->onStart();
        };
    }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        if (objectId == 260211 && state == -1) {
            m.inserisciLampadina();
            minigame::playPuzzleSound("trg_fusibile_in", 0.7);
            gameUI().closeInventory(500);
        } else if (objectId == 260212 && state == 1) {
            gameUI().hide();
            m.prendiCuore();
            m.silence();
            // Written in the rule's step, with the heart's state: a kill
            // before the flashback still leads Continue there.
            recordOwedChange(kFrame, kFlashback);
            afterFrame(kFlashbackDelay, [](GameStateWriter&) { toFlashback(); });
        }
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(260015, -1);
        w.setState(260113, -1);
        if (puzzle_.cuorePreso == -1) {
            // The heart is offered.
            w.setState(260212, 0);
            w.setState(260012, 2);
            w.setState(260111, 2);
        }
    }

private:
    // 260015 and 260113 to 1: redrawn once when this frame is shown, only
    // written while it is still being built.
    void onStart() {
        writeStates(id, [] {
            for (int64_t o : {260015, 260113}) setState(o, 1);
        });
    }
    // The flashback follows the heart whatever the player does in the 2000
    // ms (the back key, the menu): it is not this visit's, and a new game or
    // a reset drops it. It begins straight from the scene manager (no
    // curtain); a change under way then (the back key's curtain closing, the
    // next frame being built) is let finish first, so that the flashback is
    // the scene shown at the end and never lost behind it.
    static void toFlashback() { changeWhenOpen(kFlashback, ChangeVia::SceneManager); }
    engine::Liveness<BrailleCell> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_260200() { return std::make_unique<BrailleCell>(); }

}  // namespace vh::rooms
