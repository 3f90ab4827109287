#pragma once
// The Morse telegraph of frame 250100. Once its spring is fitted (canStart
// 1, from the record at every create: 0 when the record has none, whatever
// an earlier visit or game left), the key works: a press shorter than
// 250 ms enters a dot (0), a longer one a dash (1). The symbols entered show
// as a line of " ." and " _" at the top; at the twelfth the sequence is
// compared with SIMON in Morse without gaps (0 0 0 0 0 1 1 1 1 1 1 0): a
// wrong one is cleared (the next symbol starts afresh), the right one opens
// the small drawer and shows "SIMON" fading away.
//
// The key holds the touch's focus from the press to the release. A finger
// sliding off the key ends the press there, as a release on its edge would
// (the symbol is timed up to that moment); a cancelled touch ends it as a
// release does. A release, or a slide-off, with no press noted enters
// nothing, and a second finger neither presses nor releases the key.
//
// Record of frame 250100: canStart (1 once the spring is in), isSolved
// (0/1); the entered symbols are not saved: every visit starts empty.
// Names for the driver: "tasto" is the key area, "codice" the code text.
#include <optional>
#include <string>
#include <vector>

#include "minigame/Minigame.h"
#include "minigame/board/PuzzleLoop.h"

namespace vh::minigame {

class Telegrafo : public Minigame {
public:
    static constexpr const char* kTag = "telegrafo";
    static constexpr engine::Ms kDashMs = 250;
    // The key area: 400 x 400 centred at (-250, 80) of the container.
    static constexpr double kKeyX = -250, kKeyY = 80, kKeySide = 400;

    Telegrafo();

    void init(const MinigameParams& params) override;
    void createGroups() override;
    void drawInit() override;
    void start() override;
    void checkSolution() override;
    void addListener() override;
    void removeListener() override;

    void sendMorse(int symbol);
    void drawActualCode();
    // The text of a sequence (" ." per dot, " _" per dash).
    static std::string codeText(const nlohmann::json& symbols);

    // ---- the visit (tests read it) -------------------------------------------
    int canStart = 0;
    std::optional<int> pressTouch;     // the finger pressing the key
    engine::Ms pressedAt = 0;
    bool listening = false;
    std::shared_ptr<engine::Group> dietro, centro, davanti;
    std::shared_ptr<engine::Image> premuto;
    std::shared_ptr<engine::Rect> tasto;
    std::shared_ptr<engine::Text> codice;
    PuzzleLoop keySound;

protected:
    void readParams() override;
    void writeRecord(nlohmann::json& record) override;

private:
    bool pressMorse(const engine::TouchEvent& e);
    void release();
    bool onKey(double x, double y) const;

protected:
    const char* achievement() const override { return "morse"; }
    void presentSolve() override;
};

}  // namespace vh::minigame
