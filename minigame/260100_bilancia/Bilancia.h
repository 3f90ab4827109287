#pragma once
// The balance scale of frame 260100: dust on the left pan (seven levels, a
// tap changes the level once the dust is in), weights dragged from the shelf
// onto the right pan (a tap on the right pan gives them all back). The beam
// tilts toward the heavier side; solved when it comes level with the dust
// on the pan at level 4 (weight 26) against weights 2 and 3 (11 + 15).
// Weight 3 is brought by the player (inserisciPeso). Once the dust is taken
// (object 260115 to 1) the pan is empty and nothing takes touches again.
//
// Run-long state, kept for the whole run (also across new games, by design):
// the dust level and the beam's last pose.
//
// The solve needs the dust on the pan: a level kept from an earlier game of
// the run weighs on the beam of a new game before the dust is in, but never
// solves it. While the dust is not in, its touch area passes every touch on
// to the frame's hotspot beneath it.
//
// Record of frame 260100: actualSolution {livelloPolvere, pesiSotto (five
// 0/1, on the shelf), pesiDestra (five 0/1, on the pan)}, pesoInserito (0/1),
// isSolved (0/1).
//
// Pieces are named for the driver: "pesoHotArea1" .. "pesoHotArea5" (the
// shelf places), "dropPesoArea" (the right pan), "polvereHotArea" (the dust).
#include <array>
#include <memory>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"
#include "runtime/core/GameGeneration.h"

namespace vh::minigame {

class Bilancia : public Minigame {
public:
    static constexpr int kWeights = 5;
    static constexpr std::array<int, kWeights> kPeso{2, 11, 15, 20, 30};
    static constexpr std::array<int, 8> kLivelliPesoPolvere{0, 1, 12, 20, 26, 30, 35, 50};

    // The run-long record: kept across visits and games.
    struct RunLong {
        vh::RunLong<int> polvereLvl{1, OnNewGame::Keep};
        vh::RunLong<int> latestPos{2, OnNewGame::Keep};
    };
    static RunLong& run();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    void changePos(int pose, engine::Ms time = 1000);
    void checkPos(engine::Ms time = 1000);
    void mostraPolvere(int n, bool hideAll = false);
    bool cambiaPolvere(const engine::TouchEvent& e);
    bool dragPeso(int weight, const engine::TouchEvent& e);
    bool dragObj(int weight, const engine::TouchEvent& e);
    bool dropArea(const engine::TouchEvent& e);
    void checkMove();
    void ridaiPesi();
    void inserisciPeso();
    // The host's hooks.
    void polvereMessa();
    void polvereTolta();

    static nlohmann::json startConfiguration();

    // ---- the visit ---------------------------------------------------------------
    int pesoPolvere = 0, pesoPesi = 0, pesoDragged = 0, pesoDraggedId = 0;
    int polvereInserita = 0, polverePresa = 0, pesoInserito = 0;
    engine::TimerId fixTimer = 0;
    std::shared_ptr<engine::Group> dietro, centro, davanti, piattoSxGrp, piattoDxGrp;
    std::shared_ptr<engine::Image> asta;
    std::array<std::shared_ptr<engine::Image>, kWeights> pesi{}, pesiDx{};
    std::array<std::shared_ptr<engine::Rect>, kWeights> pesiHotArea{};
    std::array<std::shared_ptr<engine::Group>, kWeights> draggableGrp{};
    std::array<std::shared_ptr<engine::Image>, 8> polvere{};
    std::shared_ptr<engine::Rect> dropPesoArea, polvereHotArea;
    bool listening = false;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    void park(int weight);
    std::shared_ptr<engine::ImageSheet> polvereAtlas_;
    const SheetDescriptor* polvereSheet_ = nullptr;
    std::array<engine::TweenId, 3> poseTweens_{};

protected:
    const char* achievement() const override { return "bilancia"; }
};

}  // namespace vh::minigame
