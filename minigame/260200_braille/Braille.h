#pragma once
// The Braille bulb cell of frame 260200: a six-dot cell of bulb sockets, six
// spare holders, four locking cylinders and a lever. Once the missing bulb is
// fitted (flag "lampadinaInserita", the state of object 260211: -1 fitted) the
// four bulbs can be dragged between sockets and holders; each pull of the
// lever checks the cell against the letter of the stage (i g n i s): a right
// letter slides a cylinder out and asks for the next, a wrong one brings all
// cylinders back and asks for the first again. The fifth letter opens the
// cabinet: a beating heart in a tank of fluid behind turning wheels. Taking
// the heart (the database sets 260212 to 1) is the host's: the HUD fades out
// and 2000 ms later the flashback 300400 begins.
//
// A solved cabinet entered again replays the open cabinet without the wheel
// animation and its sounds, and starts the heartbeat (while the heart is
// there) and liquid loops again.
//
// Record of frame 260200: actualSolution (the six sockets, 0/1),
// actualSolution2 (the six holders, 0/1), stage (1 to 5), isSolved (0/1).
//
// Pieces are named for the driver: "socket1" .. "socket6", "holder1" ..
// "holder6" (the places), "leva" (the lever's place).
#include <array>
#include <functional>
#include <memory>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"
#include "minigame/board/LoopSound.h"

namespace vh::minigame {

class Braille : public Minigame {
public:
    static constexpr int kPlaces = 6, kStages = 5, kCylinders = 4;
    static constexpr const char* kTag = "denti";
    Braille();

    // From the params (backGrp, onStartCallBack), for the visit.
    std::shared_ptr<engine::Group> backGrp;
    std::function<void()> onStartCallBack;

    void createGroups() override;
    // The back layer and the host's onStart come with the params.
    void init(const MinigameParams& params) override;
    void drawInit() override;
    void start() override;
    void stop() override {}
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;
    // The heart taken: every loop, timer and tween of the cabinet stops.
    void silence();

    void inserisciLampadina();
    void prendiCuore();
    bool pickObj(bool socket, int index, const engine::TouchEvent& e);
    bool dropObj(bool socket, int index, const engine::TouchEvent& e);
    bool dragObj(const engine::TouchEvent& e);
    void checkMove();
    bool animaLeva(const engine::TouchEvent& e);
    void animaCilindro(int n, bool correct, std::function<void()> after = {});
    void accendi();
    void spegni();
    void termina();
    void startParticles();

    static nlohmann::json startConfiguration();
    static nlohmann::json startHolders();

    // ---- the visit -----------------------------------------------------------
    std::array<int, kPlaces> cella{}, riserva{};   // the sockets, the holders (0/1)
    int stage = 1;
    int lampadinaInserita = 0, cuorePreso = -1;
    struct Place {
        bool socket = false;
        int index = 0;   // 1..6
    };
    std::optional<Place> pickFrom, dropTo;
    struct Cylinder {
        std::shared_ptr<engine::Group> grp;
        std::shared_ptr<engine::Image> ruota;
        bool stato = false;
        engine::TweenId slide = 0, turn = 0;
    };
    std::array<Cylinder, kCylinders> cilindri{};
    engine::TimerId fixTimer = 0, timerIngranaggi = 0, timerIngranaggi2 = 0, levaTimer = 0;
    LoopSound cuoreLoop, liquidoLoop, ingranaggiLoop, ingranaggiLoop2;
    std::shared_ptr<engine::Group> sportelloGrp, cuoreGrp, blocchiGrp, slotGrp, lampadineGrp, hotArea, draggableGrp,
        particleGrp, cuoreBackGrp;
    std::shared_ptr<engine::Image> sportelloChiuso, sportelloAperto, levaSu, levaGiu, cerchioPiccolo, cerchioGrande,
        denti;
    std::shared_ptr<engine::Sprite> cuorePulsante;
    std::array<std::shared_ptr<engine::Image>, kPlaces> lampOn{}, lampOff{}, lampSotto{}, lampRotte{};
    std::array<std::shared_ptr<engine::Rect>, kPlaces> dropArea{}, pickArea{};
    std::shared_ptr<engine::Rect> levaHotArea;
    bool listening = false;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    int& value(const Place& p);
    std::shared_ptr<engine::Image>& picture(const Place& p);
    void pictureRule();
    bool bulbFitted() const { return lampadinaInserita == -1; }

protected:
    const char* achievement() const override { return "braille"; }
    void presentSolve() override;
    void startLoops();
};

}  // namespace vh::minigame
