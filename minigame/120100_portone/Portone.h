#pragma once
// The main door wheels of frame 120100: two wheels in the door panel, each
// with a socket for a lion head. Once its lion is fitted (flags
// "canRotatateSx" / "canRotatateDx", the states of objects 120111 / 120112:
// -1 fitted) a wheel turns 30 degrees clockwise, lion and all, at each touch
// that goes down on it (500 ms, one turn at a time; where the wheels overlap
// the top one, the right wheel, turns). After every turn the host writes
// both key holes (120113 then 120114): 1 when both wheels stand at 0, else 2.
// With both wheels at rest the keys fit (flags "keySx" / "keyDx", 120113 /
// 120114: -1 key in); a key in locks both wheels, and with both keys in the
// door opens (the host's goTo). The puzzle keeps no solved state: every
// start with both keys in opens the door.
//
// A key fitted while a wheel turns stays in: the end of that turn writes no
// key hole. Every visit starts with the wheels free to play (canBePlayed 1)
// unless a key is in.
//
// Record of frame 120100: actualSolution, two pairs [wheel, lion] of angles
// (left first), written at every start of an unsolved visit and after every
// turn; an absent pair or angle is its start value (left wheel 180, right
// wheel 300, lions 0).
//
// Pieces are named for the driver: "ruota_sx", "ruota_dx" (the wheel
// groups), "leone_sx", "leone_dx", "chiave_sx", "chiave_dx".
#include <functional>
#include <memory>

#include "minigame/Minigame.h"

namespace vh::minigame {

class Portone : public Minigame {
public:
    static constexpr double kStep = 30;   // `const`
    static constexpr engine::Ms kTurnTime = 500;
    static constexpr double kStartSx = 180, kStartDx = 300;

    enum class Wheel { Sx, Dx };

    // The host's calls come with the params: canBeSolved (writes both key
    // holes) and goTo (the door opens).
    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;
    void savePosition() override;

    // The touch listener of both wheels: a turn on "began"; not consumed.
    bool rotate(Wheel w, const engine::TouchEvent& e);

    // An angle brought back into 0..359 after a turn.
    static double inRange(double angle);
    static nlohmann::json startConfiguration();

    // ---- state of the visit (for tests) -------------------------------------------
    int canRotatateSx = 0, canRotatateDx = 0, keySx = 0, keyDx = 0;
    int canBePlayed = 1;
    bool turning = false;
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::shared_ptr<engine::Group> ruota_sx, ruota_dx, leone_sx, leone_dx;
    std::shared_ptr<engine::Image> maschera, chiaveSx, chiaveDx;
    bool listening(Wheel w) const;

protected:
    void readParams() override;

private:
    std::shared_ptr<engine::Group>& wheel(Wheel w) { return w == Wheel::Sx ? ruota_sx : ruota_dx; }
    std::shared_ptr<engine::Group>& lion(Wheel w) { return w == Wheel::Sx ? leone_sx : leone_dx; }
    std::shared_ptr<engine::Group> pieceGroup(const std::string& frame, double x, double y, const std::string& name);
    double angle(int pair, int index, double missing) const;
    void turn(Wheel w);
    std::function<void(int state)> canBeSolved_;
    std::function<void()> goTo_;
};

}  // namespace vh::minigame
