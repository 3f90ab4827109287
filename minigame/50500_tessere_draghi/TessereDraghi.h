#pragma once
// Frame 50500's side of the dragon tiles: the tile component minigame_tessere
// (minigame/minigame_tessere/MinigameTessere.h, game type 2, 3 x 4 tiles of
// 190) run as the frame's minigame module, so that its record and its solve
// follow the one rule of every puzzle (minigame/Minigame.h).
//
// - init builds the board from the record's `tileRotation` (twelve angles in
//   quarter turns, else the start configuration; a damaged list is refused)
//   and places it at (261, 55) in the layer.
// - Every turn saves the record: tileRotation and, once solved,
//   minigameSolved true.
// - The solve: minigameSolved with the host's world effects and the
//   achievement "draghi" in one step, then the host's presentation. A board saved
//   solved whose solve did not land gets its world effects at the next init.
#include "minigame/Minigame.h"
#include "minigame/minigame_tessere/MinigameTessere.h"

namespace vh {

class TessereDraghi : public Minigame {
public:
    static constexpr int64_t kFrame = 50500;
    static nlohmann::json startConfiguration() {
        return nlohmann::json::array({180, 270, 90, 90, 270, 180, 0, 270, 90, 90, 90, 270});
    }
    static std::optional<std::vector<int>> savedRotation(const nlohmann::json& saved);

    // The host scene (params.scene) is kept while init runs: its sheet
    // gives the pictures.
    void init(const MinigameParams& params) override;
    void drawInit() override;
    void checkSolution() override;

    MinigameTessere tessere;

protected:
    void writeRecord(nlohmann::json& record) override;
    const char* achievement() const override { return "draghi"; }

private:
    RoomScene* scene_ = nullptr;
};

}  // namespace vh
