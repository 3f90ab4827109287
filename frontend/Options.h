#pragma once
// The options screen `options`, reached from the menu's options button and
// left only to the menu (its back button, or after a reset). On one painted
// screen: the language (a flag that opens a full-screen list of the
// installed languages), the music and effects volumes (two sliders), the
// difficulty (easy or brainy, through a confirmation popup), the game reset
// (through a confirmation popup) and the game's version. Every change is
// saved to "settings.json" at once; the screen is rebuilt on every visit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/widget/Widget.h"
#include "frontend/ScreenKit.h"
#include "runtime/scene/ScreenScene.h"

namespace vh {

class OptionsScene : public ScreenScene {
public:
    // The sliders' track: the knob's x runs from kTrackLeft to kTrackLeft + kTrackWidth.
    static constexpr double kTrackLeft = 1280 - 146 - 250, kTrackWidth = 250;
    static constexpr double kMusicY = 221, kEffectsY = 286;
    // The popups' texts: the reset question, confirm, cancel, and the
    // difficulty questions while easy is on and while it is off.
    static constexpr int kResetText = 2, kYesText = 3, kNoText = 4, kEasyOnText = 13, kBrainyOnText = 14;
    // The words of the screen's plates, and the difficulty in force.
    static constexpr int kLanguageWord = 65, kMusicWord = 66, kEffectsWord = 67, kDifficultyWord = 68,
                         kResetWord = 69, kEasyWord = 41, kBrainyWord = 42;
    // A row touch that moves farther than this (x or y) scrolls the list.
    static constexpr double kRowSlop = 10;
    static constexpr double kRowHeight = 100;
    // The test sound of the effects slider.
    static constexpr const char* kTestSound = "trg_05_porta";

    OptionsScene();
    ~OptionsScene() override;

    // The volume a knob at x stands for, in 0 to 1.
    static double volumeAt(double knobX);
    // A knob x clamped to the track.
    static double clampKnob(double x);
    // "v" + version + "." + the last update applied ("v1.8.1.0").
    static std::string versionText();

    // The controls' actions, as the touches run them.
    void openLanguageList();
    void chooseLanguage(const std::string& code);
    void askDifficulty();
    void askReset();
    // The reset's confirmed step: a fresh database, an empty book position,
    // the bag rebuilt, the book glow out, back to the menu.
    void resetGame();

    enum class Slider { Music, Effects };
    // Moves a knob to x (clamped) and applies its volume; `save` as on release.
    void setKnob(Slider which, double x, bool save);

    // ---- display (named for the driver) --------------------------------------
    std::shared_ptr<engine::Image> background, difficultyGlow, resetGlow, resetGlowJp, flag, brainGlow;
    // The words on the plates, texts in the player's language, drawn again
    // when the language changes; difficultyLabel names the difficulty in
    // force.
    std::shared_ptr<engine::Text> languageWord, musicWord, effectsWord, difficultyWord, resetWord, difficultyLabel;
    std::shared_ptr<engine::ImageButton> difficultyButton, resetButton, languageButton, back;
    struct SliderParts {
        std::shared_ptr<engine::Rect> track;
        std::shared_ptr<engine::Image> knob;
        double dragStartX = 0;
    };
    SliderParts music, effects;
    std::shared_ptr<engine::Text> versionLabel;
    std::shared_ptr<engine::Group> difficultyLayer, flagLayer, wordLayer;
    // The language list: a window over the visible area, its black
    // background and the scrolled rows.
    std::shared_ptr<engine::Group> languageList, languageRows;
    std::shared_ptr<engine::Rect> languageBackdrop;
    std::vector<std::shared_ptr<engine::Group>> rows;
    // True while a row touch has been handed to the list.
    bool listDragging = false;
    double listDragStartY = 0, listDragStartRowsY = 0;
    // How often the test sound was played during this visit.
    int testSoundsPlayed = 0;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onEnter(const engine::SceneEvent& e) override;
    void onDestroy(const engine::SceneEvent& e) override;

private:
    void buildSlider(SliderParts& parts, Slider which, double y, double volume);
    void drawDifficultyLabel();
    void drawFlag();
    void drawWords();
    std::shared_ptr<engine::Text> word(const char* name, int textId, double x, double y, double size,
                                       double maxWidth);
    void pulseBrain(bool down);
    std::shared_ptr<engine::Group> makeRow(const std::string& code, size_t index);
    void scrollRowsTo(double y);
    void closeLanguageList();
    void applyVolume(Slider which, double x, bool save);
    void place(const std::shared_ptr<engine::DisplayObject>& obj);
    std::shared_ptr<engine::Group> layer(const char* name);

    screen::LoadedSheet opzioni_, glows_;
    engine::SoundHandle testSound_;
    bool leaving_ = false;
    engine::Liveness<OptionsScene> live_{this};
};

}  // namespace vh
