#pragma once
// The star board of frame 250200: 24 holes, each empty (0), with a big star
// (1) or a little star (2). A star is dragged from its hole into an empty
// hole; solved when holes 1 to 7 (the Big Dipper) hold big, big, big,
// little, big, big, big (holes 8 to 24 do not count).
//
// A touch that begins on a shown star picks it up: the hole's star is
// hidden and the dragged star, which takes the touch's focus, follows the
// finger. Its release (or a cancelled touch, handled the same) drops it into
// the first hole (1 to 24) whose 45 x 43 box strictly contains the dragged
// star's centre; an empty target takes the star, the move is saved and the
// board tested. Any other drop (between holes, on a star, on its own hole,
// or a tap without a move: the parked star lies in no hole) puts the star
// back and saves nothing.
//
// One star at a time: while a star is held, a touch on another star (a
// second finger with multitouch on) picks nothing up, and only the finger
// that holds the star moves or drops it, so no star is ever left hidden.
// Leaving the frame mid-drag changes nothing of the board.
//
// Record of frame 250200: actualSolution (the 24 types), isSolved (0/1).
// Names for the driver: "buco<N>" are the holes' invisible squares,
// "stellaTrascinata" the dragged star.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "minigame/Minigame.h"

namespace vh::minigame {

class Stelle : public Minigame {
public:
    static constexpr int kHoles = 24;
    static constexpr double kParkX = -500, kParkY = -500;
    // The hole's drop box: the big star picture's size.
    static constexpr double kBoxW = 45, kBoxH = 43;
    struct Point {
        double x, y;
    };
    // Hole positions in container coordinates (origin at the canvas centre).
    static const std::array<Point, kHoles>& holes();

    Stelle();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    // The drop: the target hole of a point (container coordinates), or 0.
    static int holeAt(double x, double y);
    void findCoord(double x, double y);
    void switchStars(int from, int to);
    void undo();

    static nlohmann::json startConfiguration();

    // ---- the visit (tests read it) ----------------------------------------------
    struct Hole {
        std::shared_ptr<engine::Group> group;
        std::shared_ptr<engine::Image> big, lil;
        std::shared_ptr<engine::Rect> square;
        int type = 0;
    };
    std::vector<Hole> buchi;               // hole n at n - 1
    std::shared_ptr<engine::Group> dietro, centro, davanti, dragged;
    std::shared_ptr<engine::Image> draggedBig, draggedLil;
    int source = 0, sourceType = 0;        // the drag record
    std::optional<int> dragTouch;          // the finger holding the star
    bool listening = false;
    int type(int hole) const { return buchi[hole - 1].type; }
    bool starShown(int hole) const;

protected:
    void readParams() override;

private:
    bool touchListener(int hole, const engine::TouchEvent& e);
    bool placer(const engine::TouchEvent& e);
    void showHole(int hole, int type);
    void park();

protected:
    const char* achievement() const override { return "orsoStelle"; }
};

}  // namespace vh::minigame
