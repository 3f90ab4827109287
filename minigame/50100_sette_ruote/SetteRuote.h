#pragma once
// Frame 50100's side of the seven wheels: the ring component minigame_ruote
// (minigame/minigame_ruote/MinigameRuote.h) run as the frame's minigame
// module, so that its record and its solve follow the one rule of every
// puzzle (minigame/Minigame.h).
//
// - init builds the ring from the record: `initialRotation` (seven angles,
//   else the start configuration 0, 60, 120, 180, 240, 0, 60; a list of
//   another length or with an angle that is not a whole sixth in 0..300 is
//   refused) and `centroPresente` (true only when it is true). The ring is
//   placed at (360, 105) in the layer.
// - Every ended turn saves the record: initialRotation, centroPresente and,
//   once solved, minigameSolved true. The record holds no isSolved or
//   actualSolution.
// - The solve: minigameSolved with the host's world effects and the
//   achievement "sette" in one step, then the host's presentation. A board saved
//   solved whose solve did not land (the app killed between the two writes
//   of the winning turn) gets its world effects at the next init.
// - posizionaRuotaCentrale: the centre wheel fitted, shown and saved.
#include "minigame/Minigame.h"
#include "minigame/minigame_ruote/MinigameRuote.h"

namespace vh {

class SetteRuote : public Minigame {
public:
    static constexpr int64_t kFrame = 50100;
    static nlohmann::json startConfiguration() { return nlohmann::json::array({0, 60, 120, 180, 240, 0, 60}); }
    // The angles of a record's initialRotation when they make a ring.
    static std::optional<std::vector<int>> savedRotation(const nlohmann::json& saved);

    // The host scene (params.scene) is kept while init runs: its sheet
    // gives the pictures.
    void init(const MinigameParams& params) override;
    void drawInit() override;
    void checkSolution() override;
    void posizionaRuotaCentrale();

    MinigameRuote ruote;

protected:
    void writeRecord(nlohmann::json& record) override;
    const char* achievement() const override { return "sette"; }

private:
    RoomScene* scene_ = nullptr;
};

}  // namespace vh
