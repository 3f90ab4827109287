#pragma once
// The rotary telephone of frame 100400. Once the finger wheel is fitted (flag
// "ghieraInserita", the state of object 100402: 1 or 2), it is wound
// clockwise with the finger; on release the digit is read from how far it
// turned and the wheel runs back for a time that grows with the digit.
// Dialling 9, 1, 2 solves: the dial assembly swings to -180 in 1350 ms.
//
// Winding: every move adds the absolute angle between the last and the new
// touch angle around the dial centre, the difference wrapped to -180..180,
// so a finger crossing the top of the dial winds by what it really turned
// (never a jump of a whole turn). A touch at the exact centre has no angle
// and moves nothing. "cancelled" releases as "ended" does.
//
// The digits dialled are not saved; the record is written only at the solve,
// as {isSolved: 1}. After the solve the wheel still turns, nothing counts.
// The finger wheel is named "ghiera" for the driver, the code text "codice".
#include <optional>
#include <vector>

#include "engine/timer/Timer.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

class Telefono : public Minigame {
public:
    static constexpr double kCentreX = 451.8, kCentreY = 368;
    static constexpr double kPivotX = 303, kPivotY = 368;
    static constexpr double kSide = 372;
    static constexpr const char* kTag = "telefono";

    Telefono();

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override {}
    void addListener() override;
    void removeListener() override;

    void inserisciGhiera();
    // A digit dialled (the end of a return).
    void checkSolution(int digit);

    // The angle of a point around a centre, -89..270, 0 to the right, 90
    // below; nothing at the centre itself.
    static std::optional<int> calcolaAngolo(double cx, double cy, double px, double py);
    // The digit of a release rotation, or nothing.
    static std::optional<int> angleToNumber(double rotation);
    // The return time of a release (ms).
    static double returnTime(std::optional<int> digit);

    // ---- state of the visit (tests read it) -----------------------------------
    int ghieraInserita = 0;
    double startAngle = 0;
    std::optional<int> turningTouch;
    bool listening = false;
    std::optional<PlayedSound> andata, ritorno;
    engine::TimerId suonoTimerAndata = 0, suonoTimerRitorno = 0;
    std::shared_ptr<engine::Text> shownCode;
    std::shared_ptr<engine::Group> codeGrp, ghieraGrp, finecorsaGrp;
    std::shared_ptr<engine::Image> numeri, ghiera, finecorsa;
    std::vector<int> dialled() const;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    bool ruotaGhiera(const engine::TouchEvent& e);
    void release();
    void soundHandler(bool winding, engine::Ms time);
    void drawActualCode();

protected:
    const char* achievement() const override { return "telefono"; }
    void presentSolve() override;
    // The dial still turns once the number is dialled: nothing ends.
    void endPlay() override {}
};

}  // namespace vh::minigame
