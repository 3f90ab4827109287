#pragma once
// The main menu `menu`: a painted house at night in the rain, with fog, a
// moon and clouds and a blinking hazard light, and four invisible buttons
// over the words of the signposts (texts of the text table in the player's
// language): play (a new game with the difficulty question
// while no frame has ever been entered, else continue at the frame entered
// last), more, options and credits, plus the achievements icon.
//
// It is reached when the opening cinematic ends, from the HUD's menu button
// and the Android back key in any frame, and from the back buttons of the
// other front-end screens. Entering it silences the interior rain, fades out
// the room music and the closing music of the ending, and hides the HUD; the
// Android back key in it opens the HUD's quit popup.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "runtime/scene/ScreenScene.h"
#include "engine/timer/Timer.h"
#include "engine/widget/Widget.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Sheets.h"

namespace vh {

// What the menu keeps across its visits: the hazard blink timer (at most one
// runs) and the light it blinks.
class MenuModule {
public:
    explicit MenuModule(engine::Loop&) {}
    MenuModule(const MenuModule&) = delete;
    MenuModule& operator=(const MenuModule&) = delete;

    engine::TimerId blinkTimer = 0;
    std::weak_ptr<engine::Image> light;
};
MenuModule& menuModule();

class MenuScene : public ScreenScene {
public:
    static constexpr engine::Ms kBlinkMs = 660;
    static constexpr int64_t kFirstFrame = 10000;
    static constexpr int64_t kHelpPage = 36;
    // The texts of the difficulty question: question, easy, brainy.
    static constexpr int kQuestionText = 40, kEasyText = 41, kBrainyText = 42;
    // The words on the signposts: begin, continue, more, options, credits.
    static constexpr int kBeginText = 60, kContinueText = 61, kMoreText = 62, kOptionsText = 63, kCreditsText = 64;

    MenuScene();
    ~MenuScene() override;
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onEnter(const engine::SceneEvent& e) override;
    void onExit(const engine::SceneEvent& e) override;

public:

    // The frame play leads to: 0 for a new game; 300200 is given as 110000.
    static int64_t nextFrameFrom(int64_t lastFrame);

    // The buttons' actions (the buttons call them on release).
    void play();
    void more();
    void options();
    void credits();
    // Plays the footsteps, changes to the frame and shows the HUD. False when
    // the change was not accepted (another one is under way): then nothing
    // else of the start may happen.
    bool startGame(int64_t frame);
    // A new game's answer: the difficulty, then frame 10000, the player's
    // copy of the database and the help page.
    void newGame(bool easy);

    int64_t nextFrame = 0;
    // True from the accepted start of a game on: a second press of play,
    // or a second answer, does nothing.
    bool starting = false;

    // ---- display ----------------------------------------------------------------
    std::shared_ptr<engine::Group> menuGroup;
    std::shared_ptr<engine::Group> houseLayer, backTreeLayer, backFogLayer, middleLayer, glowLayer, labelLayer,
        frontLayer;
    std::shared_ptr<engine::ImageButton> playButton, moreButton, creditsButton, optionsButton;
    std::shared_ptr<engine::Image> beginGlow, creditsGlow, moreGlow, optionsGlow;
    std::shared_ptr<engine::Image> light;                  // OB_00_menu_luce, the hazard light
    // The words on the signposts, in the player's language: begin or
    // continue on the right board, more, options and credits on the left.
    std::shared_ptr<engine::Text> label, moreLabel, optionsLabel, creditsLabel;
    std::vector<std::shared_ptr<engine::Image>> art;       // every art picture
    std::shared_ptr<engine::Image> achievementsIcon, achievementsGlow;
    // The menu's own rain loop.
    std::optional<int> rainChannel;
    engine::SoundHandle rainSound;

    // The three sheets and their atlases.
    struct LoadedSheet {
        const SheetDescriptor* descriptor = nullptr;
        std::shared_ptr<engine::ImageSheet> atlas;
    };
    LoadedSheet menuSheet, menu2Sheet, glowSheet;

    // The emitters, in order.
    static const std::vector<std::string>& emitterNames();

private:
    void buildArt();
    void buildButtons();
    void buildAchievements();
    void startParticles();
    void startBlink();
    // A screen of the front end that may not be built yet: the change when
    // it is, else a console line and nothing visible.
    void toScreen(const std::string& name, const std::shared_ptr<engine::Image>& glow);
    std::shared_ptr<engine::Image> sheetImage(const LoadedSheet& sheet, const std::string& frame);
    std::shared_ptr<engine::Text> signWord(const char* name, int textId, double x, double y, double size);

    engine::Liveness<MenuScene> token_{this};
};

}  // namespace vh
