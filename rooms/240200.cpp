// Frame 240200: the hexagon door, and the blackboard that hangs in front of
// it on a rope. The blackboard is the host's own: it is dragged up and down
// (from y -300, raised, to 360, lowered), its height kept in the frame's
// record (altezzaLavagna) and passed on to the views 240000 and 240300
// through objects 240010 and 240312 (0 lowered, 1 raised; a release at
// exactly 0 changes neither). The door's solve opens 240006 and the flask
// 240211.
#include <algorithm>
#include <optional>

#include "minigame/240200_esagoni/Esagoni.h"
#include "minigame/board/PuzzleLoop.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Settings.h"

namespace vh::rooms {

namespace {

constexpr double kRaised = -300, kLowered = 360;

class HexagonDoor : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Esagoni puzzle_;
    Minigame& module() override { return puzzle_; }

    // ---- the blackboard of the visit (tests read it) ------------------------------
    std::shared_ptr<engine::Group> lavagnaGrp;
    std::shared_ptr<engine::Image> corda, lavagna;
    std::optional<int> dragTouch;
    double lastY = 0;
    minigame::PuzzleLoop boardSound;

protected:
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    nlohmann::json startConfiguration() override { return minigame::Esagoni::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"ampollaVisibile", vhdb().getOggettoStato(240211).value_or(0)}};
    }
    void afterInit() override { drawBlackboard(); }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 240211 && state == 1) puzzle_.hideFlask();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(240006, 0);
        w.setState(240211, 0);
    }

private:
    static double height(const nlohmann::json& record) {
        const auto it = record.find("altezzaLavagna");
        if (it == record.end() || !it->is_number()) return kLowered;
        return std::clamp(it->get<double>(), kRaised, kLowered);
    }

    void drawBlackboard() {
        boardSound.take("trg_lavagna_movimento", 0.1);
        lavagnaGrp = engine::Group::create();
        lavagnaGrp->x = 640;
        lavagnaGrp->y = height(frameParams);
        lavagnaGrp->name = "lavagnaGrp";
        layer3->insert(lavagnaGrp);
        if (!sheetInfo) return;
        corda = newImageFromSheet(*sheetInfo, imageSheet, "corda_lavagna");
        lavagna = newImageFromSheet(*sheetInfo, imageSheet, "lavagna");
        if (corda) {
            corda->x = 500;
            corda->y = 400;
            corda->name = "corda";
        }
        if (lavagna) {
            lavagna->x = lavagna->y = 0;
            lavagna->name = "lavagna";
        }
        for (auto& p : {corda, lavagna})
            if (p) {
                lavagnaGrp->insert(p);
                p->addTouchListener([this, pic = p.get()](const engine::TouchEvent& e) { return drag(pic, e); });
            }
    }

    bool drag(engine::DisplayObject* pic, const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began) {
            if (dragTouch) return true;
            dragTouch = e.id;
            engine::input().setFocus(pic);
            lastY = e.y;
            return true;
        }
        if (!dragTouch || *dragTouch != e.id) return true;
        if (e.phase == engine::TouchPhase::Moved) {
            boardSound.setVolume(0.1 * settings.volumeSfx);
            boardSound.resume();
            boardSound.fadeAfter(100, 100);
            lavagnaGrp->y = std::clamp(lavagnaGrp->y + (e.y - lastY), kRaised, kLowered);
            lastY = e.y;
            return true;
        }
        if (endsTouch(e.phase)) {
            dragTouch.reset();
            engine::input().setFocus(nullptr, e.id);
            released();
        }
        return true;
    }

    // The height kept in the one record of the frame (the module's copy,
    // which its own saves write whole), the two views told.
    void released() {
        const double y = lavagnaGrp->y;
        auto& record = module().frameparams;
        record["altezzaLavagna"] = y;
        if (y != 0) {
            const int st = y > 0 ? 0 : 1;
            writeStates(id, [st] {
                setState(240010, st);
                setState(240312, st);
            });
        }
        vhdb().setFrameParams(240200, record);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_240200() { return std::make_unique<HexagonDoor>(); }

}  // namespace vh::rooms
