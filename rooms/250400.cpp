// Frame 250400: the window of room 25 with the paper sheets hung against
// its pane. The storm (rain, clouds, drops on the glass: the frame's content
// lines, after its script line) lies behind the frame picture, over the view
// behind the window; the puzzle runs its own lightning. Hotspot touches reach what lies below them (the sheets are
// brought by tapping the frame's hotspots under the take-down area).
#include "minigame/250400_fogli_finestra/FogliFinestra.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

class WindowSheets : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::FogliFinestra puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    void ownConfigure() override {
        allowButtonPropagation = true;
    }
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        std::map<std::string, int> f{{"statoMollettaDx", db.getOggettoStato(250415).value_or(-1)},
                                     {"statoMollettaSx", db.getOggettoStato(250414).value_or(-1)}};
        const int64_t shown[] = {250418, 250420, 250422, 250424};
        for (int n = 1; n <= 4; ++n) f["foglioVisibile" + std::to_string(n)] = db.getOggettoStato(shown[n - 1]).value_or(0);
        return f;
    }
    void adjustParams(MinigameParams& p) override {
        p.frameSheet = sheetInfo ? &*sheetInfo : nullptr;
        p.frameAtlas = imageSheet;
        p.daiIndizio = [](const std::string& page) {
            VHScene::addPagine(page);
            gameUI().newClue();
        };
        p.rimuoviTuttiFogli = [] {
            setState(250413, 5);
            for (const char* item : {"foglio1", "foglio2", "foglio3", "foglio4"}) VHScene::setOggettoInventario(item, 0);
        };
        p.levaArea = [] { setState(250413, -1); };
    }
    // The view behind the window, under the storm of the frame's lines.
    void atmosphere() override {
        if (auto view = sheetPicture(*this, "OB_25_D4_retro_finestra")) backGroup->insert(view);
    }
    void onState(ObjectId objectId, int state) override {
        puzzle_.gestisciOggetti(objectId, state);
    }
    void leaving() override {
        auto& m = puzzle_;
        m.savePosition();
        // The room's main view shows the sheets hanging here.
        setState(250019, m.numFogli - 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_250400() { return std::make_unique<WindowSheets>(); }

}  // namespace vh::rooms
