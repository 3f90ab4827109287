// Frame 170300: the triangle tiles. The missing tile is fitted by a rule of
// the frame that sets object 170311 to -1. The solve writes objects 170115,
// 170312 and 170313; a second after it the social link popup is offered.
// The popup outlives the frame (afterFrame): when the player leaves within
// that second, it shows over the next frame; a new game meanwhile drops it.
#include "engine/device/Device.h"
#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/core/Testi.h"

namespace vh::rooms {

namespace {

using minigame::TessereTriangoli;

class TriangleTiles : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    TessereTriangoli puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return TessereTriangoli::startConfiguration(); }
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    std::map<std::string, int> itemFlags() override {
        return {{"canStart", vhdb().getOggettoStato(170311).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 170311 || state != -1) return;
        puzzle_.canStart = -1;
        Minigame::playSound("trg_maniglia_in", 0.6);
        gameUI().closeInventory(500);
        puzzle_.start();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(170115, 0);
        w.setState(170312, 1);
        w.setState(170313, 1);
    }
    void onSolve() override { afterFrame(kLinkDelay, [](GameStateWriter& w) { showSocialLink(w); }); }

private:
    static constexpr engine::Ms kLinkDelay = 1000;

    // The social link: text 34 with the buttons 36 (follow: the address of
    // text 51, else that of text 58) and 35 (close).
    static void showSocialLink(GameStateWriter& w) {
        w.showPopup(
            testoLingua(34), testoLingua(36), testoLingua(35),
            [] { openEither(testoLingua(51), testoLingua(58)); },   // the popup hides itself first
            [] { gameUI().hidePopup(); });
    }
    static void openEither(const std::string& first, const std::string& fallback) {
        if (!engine::device().openURL(first)) engine::device().openURL(fallback);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_170300() { return std::make_unique<TriangleTiles>(); }

}  // namespace vh::rooms
