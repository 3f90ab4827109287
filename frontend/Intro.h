#pragma once
// The opening cinematic `intro`: the first scene of every run. An 80672 ms
// sequence: the logo gives way to the moon over drifting clouds and rising
// mountains, the camera comes down through a forest to a rainy road at
// night, a car drives in, brakes and swerves before a figure on the road and
// crashes, its hazard lights blink, and last the title card; credit lines
// show over the first 43 s. A full-screen skip button ends it early, except
// on the very first run on Apple devices in release builds.
//
// On the run's first scene it also sends a crash log left by an earlier run,
// and its exit step records the visible area again and builds the HUD's
// controls (gameUI().draw()), on which every later screen relies.
//
// Most times are a base value times the time scale 1.2; the timeline is a
// chain (each step starts the next from a tween completion or a timer). Its
// timers, tweens and the light flicker belong to the timeline's own
// lifetime, which the end step ends and the visit's end ends with it; what
// plays on under the menu (the drops already falling, the rain loop's fade)
// belongs to the visit or to the run.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/loop/Loop.h"
#include "engine/net/Net.h"
#include "runtime/scene/ScreenScene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "engine/widget/Widget.h"

namespace vh {

// What the cinematic keeps for the whole run: the sounds it loaded, whether
// this run has entered it already.
class IntroModule {
public:
    explicit IntroModule(engine::Loop&) {}
    IntroModule(const IntroModule&) = delete;
    IntroModule& operator=(const IntroModule&) = delete;

    // Loaded sounds by name (they stay loaded once the scene is left).
    std::map<std::string, engine::SoundHandle> sounds;
    // The font of the credit lines ("Trinigan FG", "TriniganFG" on Android).
    std::string creditFont;
    bool fontRegistered = false;

    // The connection probe of the first entry; the online services' probe
    // when they have one (the driver's `server` points it at a test
    // server), else checkInternetConnection().
    static void probeConnection(engine::ProbeAnswer answer);
};
IntroModule& introModule();

class IntroScene : public ScreenScene {
public:
    static constexpr double kTimeScale = 1.2;
    static constexpr const char* kRainEmitter = "pioggia";
    static constexpr const char* kDropType = "gocce";
    static constexpr engine::Ms kLength = 80672;   // the first step to the end step, when not skipped
    // The crash log and where it goes on the product server.
    static constexpr const char* kCrashLog = "crashReport.log";
    static constexpr const char* kCrashPath = "/product/DI2/crashReport.php";

    IntroScene();
    ~IntroScene() override;
    IntroScene(const IntroScene&) = delete;
    IntroScene& operator=(const IntroScene&) = delete;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onEnter(const engine::SceneEvent& e) override;
    void onExit(const engine::SceneEvent& e) override;

public:

    // The end step: the skip button's release or the title's timer. It acts
    // only while "intro" is the scene shown.
    void endStep();

    // Whether the skip button is offered: not on the very first run on an
    // Apple device in a release build.
    static bool offersSkip();

    // ---- layers, bottom to top --------------------------------------------------
    std::shared_ptr<engine::Group> logoLayer, roadLayer, carLayer, roadTreeLayer, litTreeLayer, skyLayer,
        mountainLayer, forestLayer, smallTreeLayer, largeTreeLayer;

    // ---- pictures -------------------------------------------------------------------
    std::shared_ptr<engine::Image> logo, moon, clouds, mountains, car, hazard, brake, figure, shadow, title;
    std::shared_ptr<engine::Group> figureGroup;
    std::vector<std::shared_ptr<engine::Image>> forest;        // trees, canyon, trees
    std::vector<std::shared_ptr<engine::Image>> road, roadTrees, litTrees;   // 15 copies each
    std::vector<std::shared_ptr<engine::Image>> trees;         // the 30 random trees
    std::shared_ptr<engine::ImageButton> skipButton;           // null when not offered

    // ---- timeline -------------------------------------------------------------------
    // The owner of the timeline (made at the enter step, ended by the end
    // step and with the visit).
    engine::Lifetime::Ptr timeline;
    // The loop time of the first step (nothing before the enter step).
    std::optional<engine::Ms> startTime;
    // The three road scroll tweens (road, roadside trees, lit trees).
    engine::TweenId scrollTweens[3] = {0, 0, 0};
    // The rain loop's channel once it plays, and its sound.
    std::optional<int> rainChannel;
    engine::SoundHandle rainSound;
    int hazardTicks = 0;
    bool ended = false;   // the end step has run

    // Credit lines shown now (for the tests and the driver).
    std::vector<std::shared_ptr<engine::Text>> creditLines;

private:
    // A timer of the timeline.
    engine::TimerId after(engine::Ms ms, std::function<void()> fn, int iterations = 1);
    // A tween of the timeline, through the game's tween helper.
    engine::TweenId tween(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props, engine::Ms time,
                          engine::Easing easing = {}, std::function<void()> onComplete = {}, engine::Ms delay = 0);

    void buildLayers();
    void buildTrees();
    void loadSounds();
    // Plays one of the cinematic's sounds on a free channel set to the music
    // volume; its channel, or nothing.
    std::optional<int> playSound(const std::string& name, int loops = 0, engine::Ms fadeIn = 0);
    void uploadCrashLog();
    void scheduleCredits();

    // The timeline's steps, in their order (times on the loop clock from the
    // first one, when nothing is skipped).
    void logoGivesWayToTheSky();      //     0
    void moonAndMountainsRise();      //  2400
    void descendThroughTheForest();   //  2412
    void skyFades();                  // 19200
    void downOnTheRoad();             // 50412
    void carDrivesIn();               // 51612
    void carCrashes();                // 61212
    void titleCard();                 // 75672
    void startFlicker();
    void startRain();
    void hazardTick();
};

// A bare title card: the title picture, then the menu 5 s later. No scene
// goes to it.
class TitoloScene : public ScreenScene {
public:
    static constexpr engine::Ms kShownMs = 5000;
    std::shared_ptr<engine::Image> title;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onEnter(const engine::SceneEvent& e) override;
};

}  // namespace vh
