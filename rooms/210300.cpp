// Frame 210300: the grave gear lock, out in the storm. The night sky, the
// thunder with the darkness flash, the rain and clouds before and behind the
// stone, and the darkness overlay in layer 0 (below the object sprites, the
// hotspots and the puzzle) are the frame's content lines.
#include "minigame/210300_tomba/Tomba.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

class GraveLock : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Tomba puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        std::map<std::string, int> f{{"pezzoInserito", db.getOggettoStato(210311).value_or(0)},
                                     {"ruotaInserita", db.getOggettoStato(210313).value_or(0)},
                                     {"tasselloInserito", db.getOggettoStato(210312).value_or(0)}};
        // No drawer row: the drawer stays pushed in.
        f["statoChiave"] = db.getOggettoStato(210314).value_or(-1);
        return f;
    }
    void adjustParams(MinigameParams& p) override {
        const auto it = p.frameparams.find("actualSolution");
        p.actualSolution = it != p.frameparams.end() && it->is_number() ? *it : nlohmann::json(0);
        p.chiaveCallBack = [](int st) { setState(210314, st); };
        p.moveCallback = [](int st) { setState(210312, st); };
    }
    void leaving() override {
        // The record as the exit leaves it, whatever the last move saved.
        puzzle_.savePosition();
    }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        if (objectId == 210311 && state == -1) m.inserisciFrammentoRuota();
        else if (objectId == 210313 && state == -1) m.inserisciRuota();
        else if (objectId == 210312 && state == 2) m.inserisciTassello();
        else if (objectId == 210314 && state == 1) m.prendiChiave();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        // The drawer ends out with the key; its slide only shows it.
        w.setState(210314, 0);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_210300() { return std::make_unique<GraveLock>(); }

}  // namespace vh::rooms
