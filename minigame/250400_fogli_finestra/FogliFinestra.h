#pragma once
// The window sheets of frame 250400. Four paper sheets are brought to the
// window by the frame's rules (objects 250417, 250419, 250421, 250423, one
// per sheet); each then waits as a thumbnail at the side of the view, and a
// tap on a thumbnail hangs that sheet full size against the pane, at most two
// at a time. A tap on the take-down area (500 x 600 over the pane) takes every
// sheet back to its thumbnail and retires those whose every pair has been
// read. The module runs its own lightning: at every strike (2 to 7 s apart,
// 400 to 800 ms long) the papers turn clear, and each readable pair of sheets
// hanging together gives its clue page once:
//   flag 1: sheets 1 and 2, page 30     flag 4: sheets 2 and 4, page 31
//   flag 2: sheets 1 and 3, page 26     flag 5: sheets 3 and 4, page 19
//   flag 3: sheets 1 and 4, page 33     (sheets 2 and 3 make nothing)
// Once all five pages are given the puzzle is complete: object 250413 goes
// to 5, the four sheet items leave the bag, and no touch is taken any more,
// on this visit and every later one.
//
// Touches: from the start of a strike until 310 ms after its end the sheets
// take none. The take-down area never consumes a touch, so the frame's
// hotspots beneath it (where the sheets are brought) stay reachable.
//
// Completion is final: once complete, strikes write nothing to the database,
// later rule changes of the frame no longer set 250413 back to -1, and the
// pages are never given twice.
//
// Record of frame 250400: actualSolution (4 entries, index = sheet - 1: null
// until brought, else {visibile: 1 thumbnail / 0 hanging, esiste: 1 in the
// puzzle / 0 retired}), actualSolution2 (the 5 flags), isSolved (0/1).
// Names for the driver: "miniatura<N>" the thumbnails, "recuperaFogli" the
// take-down area, "foglio<N>" the writings.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/timer/Timer.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class FogliFinestra : public Minigame {
public:
    static constexpr int kSheets = 4, kPairs = 5;
    static constexpr const char* kTag = "lampo";
    static constexpr int kMinDelay = 2000, kMaxDelay = 7000;
    static constexpr double kThumbScale = 0.37;
    struct Pair {
        int a, b;
        const char* page;
    };
    static const std::array<Pair, kPairs>& pairs();
    // The flags (1-based) a sheet's retirement waits for.
    static std::vector<int> retirementFlags(int sheet);

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override {}
    void addListener() override;
    void removeListener() override;

    void gestisciOggetti(int64_t id, int state);
    void checkAllFogli();
    void verificaIndizi();
    void checkFogliInutili();
    void accendiLampo();
    void spegniLampo();

    // The host's callbacks, from the params.
    std::function<void(const std::string& page)> daiIndizio;
    std::function<void()> rimuoviTuttiFogli, levaArea;
    // The frame's sheet is the module's (params.frameSheet, frameAtlas).
    void init(const MinigameParams& params) override;

    // ---- the visit (tests read it) -------------------------------------------------
    nlohmann::json indizi = nlohmann::json::array({0, 0, 0, 0, 0});
    int numFogli = 0;
    int lampoSpeed = 0;
    engine::TimerId timer = 0, timer2 = 0;
    bool listening = false;
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::shared_ptr<engine::Image> lampo, baseLuce, mollettaSx, mollettaDx;
    std::shared_ptr<engine::Rect> recuperaArea, luceLampo;
    std::array<std::shared_ptr<engine::Image>, kSheets> base{}, foglio{};
    std::array<std::shared_ptr<engine::Group>, kSheets> miniature{};
    // The entry of sheet n (1..4), or null.
    const nlohmann::json& entry(int n) const { return actualSolution[n - 1]; }
    bool writingShown(int n) const { return foglio[n - 1] && foglio[n - 1]->alpha > 0; }

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    bool appendiFoglio(int n, const engine::TouchEvent& e);
    bool recuperaFogli(const engine::TouchEvent& e);
    void showSheet(int n, bool shown);
    void placeThumbnail(int n, double thumbWidth);
    std::shared_ptr<engine::Image> frameImage(const std::string& name) const;
    std::array<double, kSheets> paperAlphaAtStrike_{};
    bool struck_ = false;   // a strike began in this visit
};

}  // namespace vh::minigame
