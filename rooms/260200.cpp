// Frame 260200: the Braille bulb cell; the heart taken from the open cabinet
// leads to the fourth flashback.
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "minigame/260200_braille/Braille.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

constexpr const char* kFlashback = "300400";

class BrailleCell : public PuzzleHost {
public:
    Minigame& module() override { return minigame::braille(); }

protected:
    nlohmann::json startConfiguration() override { return minigame::Braille::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        return {{"lampadinaInserita", db.getOggettoStato(260211).value_or(0)},
                {"cuorePreso", db.getOggettoStato(260212).value_or(-1)}};
    }
    void adjustParams(MinigameParams&) override {
        auto& m = minigame::braille();
        m.backGrp = backGroup;
        m.onStartCallBack = [ref = live_.ref()] {
            if (BrailleCell* self = ref.get()) self->onStart();
        };
    }
    void onItemHook(const std::string& objectId, const std::string& state) override {
        auto& m = minigame::braille();
        if (objectId == "260211" && state == "-1") {
            m.inserisciLampadina();
            minigame::playPuzzleSound("trg_fusibile_in", 0.7);
            gameUI().closeInventory(500);
        } else if (objectId == "260212" && state == "1") {
            gameUI().hide();
            m.prendiCuore();
            m.clean();
            flashbackTimer_ = engine::timers().performWithDelay(2000, [this] { toFlashback(); });
        }
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setOggettoStato(260015, -1);
        w.setOggettoStato(260113, -1);
        if (minigame::braille().cuorePreso == -1) {
            // The heart is offered.
            w.setOggettoStato(260212, 0);
            w.setOggettoStato(260012, 2);
            w.setOggettoStato(260111, 2);
        }
    }
    void leaving() override { engine::timers().cancel(flashbackTimer_); }

private:
    // 260015 and 260113 to 1: redrawn when this frame is shown, written only
    // while it is still being built.
    void onStart() {
        const bool shown = VHScene::current() == this;
        for (int64_t o : {260015, 260113}) {
            if (shown) VHScene::setOggettoStato(o, 1);
            else vhdb().setOggettoStato(o, 1);
        }
    }
    // The flashback begins straight from the scene manager (no curtain), and
    // only while this frame is the one shown and no change is under way.
    void toFlashback() {
        flashbackTimer_ = 0;
        if (VHScene::current() != this || gameUI().isChangingScene || engine::scenes().isChanging()) return;
        engine::scenes().gotoScene(kFlashback);
    }
    engine::TimerId flashbackTimer_ = 0;
    engine::Liveness<BrailleCell> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_260200() { return std::make_unique<BrailleCell>(); }

}  // namespace vh::rooms
