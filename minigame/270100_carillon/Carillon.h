#pragma once
// The music box of frame 270100: a pin drum unrolled as a strip of seven rows
// (one note each) by 48 columns, seen through a window. The strip slides
// under a finger and rests on whole columns; a pin is carried from its slot
// to a free one (elsewhere it goes back where it came from); the lever plays
// the drum: the strip runs past the playing point, every pin sounds its
// row's note in time (130 ms a column), and the tune is judged at the end.
// The pin at row 7, column 1 is missing until it is fitted (flag "canStart",
// the state of object 270111: -1 fitted); until then nothing takes input.
// At most 19 pins stand on the drum: pins past the 19th in row order go.
//
// A touch that ends on a free slot sets a pin there only when it carries
// one. The solve's record (isSolved 1) is written with the solve. A loop that
// found no free channel stays silent and no other channel is touched for it.
//
// Record of frame 270100: actualSolution (7 rows of 48 values 0/1), isSolved
// (0/1), stecchePositionX (the strip's x when written).
//
// Pieces are named for the driver: "leva" is the lever button.
#include <array>
#include <memory>
#include <vector>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/Minigame.h"
#include "minigame/board/LoopSound.h"

namespace vh::minigame {

class Carillon : public Minigame {
public:
    static constexpr int kRows = 7, kCols = 48, kMaxPins = 19;
    static constexpr engine::Ms kStepTimer = 130;
    static constexpr double kStartX = -780, kStripLength = 4320;
    static constexpr const char* kTag = "carillon";
    static constexpr const char* kScrewTag = "viti";
    Carillon();

    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;
    void onLeave() override;

    bool placer(const engine::TouchEvent& e);
    void positionFixer();
    bool pickControl(int row, int col, const engine::TouchEvent& e);
    bool moveDraggable(const engine::TouchEvent& e);
    void undo();
    void checkTotalPins();
    bool levaListener(const engine::TouchEvent& e);
    void levaListenerHandler(bool add);
    void startPlay();
    void delayQueue();
    void playNote(int row);
    // The item: the pin at row 7, column 1 fitted.
    void pinFitted();

    // The goal, and the start configuration built from it.
    static std::vector<std::vector<int>> goal();
    static std::vector<std::vector<int>> setupInitialActualSolution();
    // Where the strip rests after a release at x.
    static double restX(double x);
    // Content point of slot (row, col) with the strip at stripX.
    static std::pair<double, double> slotPoint(int row, int col, double stripX);

    int pin(int row, int col) const { return board_[row - 1][col - 1]; }
    int pinCount() const;
    double stripX() const;

    // ---- the visit -----------------------------------------------------------
    int canStart = 0;
    bool isDragging = false;
    int pickFromNota = 0, pickFromBattuta = 0;
    std::vector<engine::TimerId> timers;
    engine::TimerId dragTimer = 0, undoTimer = 0;
    std::vector<std::vector<std::shared_ptr<engine::Image>>> pinArr;
    std::vector<std::vector<std::shared_ptr<engine::Rect>>> hotAreaArr;
    std::shared_ptr<engine::Group> dietro, centro, davanti, steccheNoteGrp;
    std::shared_ptr<engine::Image> draggable, levaOn, levaOff;
    std::shared_ptr<engine::Rect> levaButton;
    LoopSound dragLoop, drumLoop;
    bool listening = false, leverLive = false;
    // The drum is running (from the lever's pull until the tune is judged):
    // no slot takes a touch meanwhile.
    bool running = false;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    void setPin(int row, int col, int v);
    void slideTo(double x, engine::Ms time, engine::Ms delay, engine::Easing easing, std::function<void()> done);
    std::vector<std::vector<int>> board_;
    double savedX_ = kStartX;
    double prevTouchX_ = 0;
    engine::TweenId stripTween_ = 0;

protected:
    const char* achievement() const override { return "carillon"; }
};

}  // namespace vh::minigame
