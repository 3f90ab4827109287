#pragma once
// The credits roll `creditsPage`: a logo, role headings with the names under
// them, a list of thanks and the closing lines, rolling upward over black.
// Reached from the menu's credits button and, at the end of the game, from
// the ending frame. Its back button returns to the menu; once the game has
// been finished any touch leads instead to the end screen `endmail`.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/widget/Widget.h"
#include "runtime/scene/ScreenScene.h"

namespace vh {

// One line of the roll: its text, the gap before it and its size.
struct CreditLine {
    std::string text;
    double gap = 60;
    double size = 40;
};

// The roll's 94 lines, top to bottom.
const std::vector<CreditLine>& creditLines();
// The running y of each line's centre (the first line's gap from 0 on).
std::vector<double> creditLineYs();
// The height of the roll's content, from the top of the logo to the bottom
// of the last line's box.
double creditsContentHeight();

class CreditsScene : public ScreenScene {
public:
    static constexpr engine::Ms kRollDelay = 3000, kRollTime = 40000;
    static constexpr double kLogoY = 280, kLogoW = 240, kLogoH = 377;
    // Where the roll's group ends up: the last line comes to rest near y 490.
    static double rollEndY();

    CreditsScene();
    ~CreditsScene() override;

    bool finished = false;   // settings.gameFinished when the screen was made
    std::optional<engine::Ms> enteredAt;   // the clock at the enter step
    std::shared_ptr<engine::Rect> backdrop, touchCatcher;
    std::shared_ptr<engine::Group> roll;
    std::shared_ptr<engine::ImageButton> back;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onEnter(const engine::SceneEvent& e) override;

private:
    bool leaving_ = false;
    engine::Liveness<CreditsScene> live_{this};
};

}  // namespace vh
