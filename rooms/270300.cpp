// Frame 270300: the rows and columns tiles that hold a door shut.
#include "minigame/270300_riga_colonna/RigaColonna.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

class RowsAndColumns : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::RigaColonna puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::RigaColonna::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"mattonellaInserita", vhdb().getOggettoStato(270311).value_or(0)}};
    }
    // The lamp lights come from the frame's sheet the base has loaded (not a
    // second copy of it).
    void atmosphere() override {
        auto luci = engine::Group::create(layer0.get());
        luci->x = 640;
        luci->y = 400;
        for (const char* name : {"luce_cen", "luce_dx", "luce_sx"})
            if (auto img = sheetPicture(*this, name)) {
                img->x = img->y = 0;
                luci->insert(img);
            }
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 270311 || state != -1) return;
        auto& m = puzzle_;
        m.mattonellaInserita = -1;
        minigame::playPuzzleSound("trg_leva_insert", 0.6);
        gameUI().closeInventory(500);
        m.start();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(270312, 0);
        w.setState(270211, 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_270300() { return std::make_unique<RowsAndColumns>(); }

}  // namespace vh::rooms
