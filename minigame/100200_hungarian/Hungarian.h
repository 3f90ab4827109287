#pragma once
// The Hungarian rings of frame 100200: two rings of 20 balls that cross at
// two places (slots 3/26 and 16/33, one ball each). A tap on one of four
// areas turns one ring by one ball in 300 ms; solved when slots 17-20, 1, 2
// are all white ("b") and slots 27-32 all black ("n").
//
// The rings variant of the contract: the board lives under the record key
// initialConfiguration (40 colour letters, slot 1 first), isSolved is true
// or false, and the module reads the two missing balls itself
// (checkIfGameCanBePlayed: objects 100202 and 100203, -1 when fitted, 0 when
// missing), which the host calls at every state change of the frame.
//
// One turn at a time: the areas are detached for the 300 ms of a turn and
// nothing re-arms them before it ends (the host's hook neither). A touch
// turns only when it began on an area and ends (or is cancelled) on one; it
// makes the move of the area where it began.
//
// The areas are named for the driver: "usx" (upper left: left ring
// clockwise), "dsx" (lower left: left ring counter-clockwise), "ddx" (upper
// right: right ring counter-clockwise), "udx" (lower right: right ring
// clockwise). Slot k's group is named "slot<k>".
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class Hungarian : public Minigame {
public:
    static constexpr int kSlots = 40;
    static constexpr double kRadius = 150;   // containerRadius
    static constexpr char kLeftSolution = 'b', kRightSolution = 'n';
    enum class Ring { Left, Right };

    struct Slot {
        char actual = 'r';
        int prev = 0, next = 0;
        std::shared_ptr<engine::Group> grp;
        std::array<std::shared_ptr<engine::Image>, 4> pics;   // r g b n
    };

    Hungarian();

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The item gate (see the top of this file).
    void checkIfGameCanBePlayed();
    // The key taken: its picture goes.
    void getKey();
    void checkKey();
    void move(Ring ring, bool clockwise);

    // The start board, a new list each call.
    static nlohmann::json startConfiguration();
    // The colour shift of a turn applied to a board (40 letters).
    static std::string turned(std::string board, Ring ring, bool clockwise);
    static bool solves(const std::string& board);

    // ---- state of the visit (tests read it) -----------------------------------
    std::vector<Slot> index;   // slot k at k - 1
    std::shared_ptr<engine::Group> ringContainer, leftRing, rightRing, maskGrp, areasGrp;
    std::shared_ptr<engine::Image> box, key;
    std::array<std::shared_ptr<engine::Rect>, 4> areas;
    bool turning = false;
    bool listening = false;
    std::string board() const;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    struct Began {
        int area = 0;
        double x = 0, y = 0;
    };
    bool touchArea(int area, const engine::TouchEvent& e);
    void resetMove(Ring ring, bool clockwise);
    void showColour(int slot);
    void openBox();
    std::map<int, Began> began_;

protected:
    const char* achievement() const override { return "hungarian"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
