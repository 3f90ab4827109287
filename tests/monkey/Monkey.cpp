/*
 * Plays the game with one random generator, rng_. The constructor shuffles the frame list, may run
 * part of a walkthrough on an engine of its own, then builds the engine for the random play.
 * play() repeats act(), which draws one kind of action, carries it out with injected input and
 * hand-stepped time, and ends in finish(), which counts it and rebuilds the engine if the game
 * quit. The draws come from one sequence, so adding, removing or reordering one changes the run a
 * seed gives.
 */
#include "monkey/Monkey.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include <filesystem>

#include "app/Driver.h"
#include "app/GameStartup.h"
#include "app/Options.h"
#include "app/Script.h"
#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "frontend/Menu.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "support/ShippedFrames.h"

namespace vhtest {

namespace {

// A tap at the centre of a display object, as a finger gives it.
void tapOn(engine::DisplayObject& o, const std::function<void(double)>& step) {
    // The centre is worked out before the press, and o is not read after it, so an object that
    // moves or goes away during the first step does no harm here.
    const auto b = o.contentBounds();
    const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    engine::input().injectTouch("began", cx, cy);
    step(16);
    engine::input().injectTouch("ended", cx, cy);
    step(16);
}

// Both folders hang from root, the same two the walkthrough part uses; that is how the game
// started here finds what was saved before it.
vh::StartupOptions gameOptions(const std::string& resources, const std::string& root) {
    vh::StartupOptions so;
    so.resourcesDir = resources;
    so.documentsDir = root + "/documents";
    so.tempDir = root + "/temp";
    so.isApple = false;
    so.isGoogle = true;
    so.isAndroid = true;
    so.is_iPad = false;
    so.deviceLang = "en";
    return so;
}

// Keys a player has: the back key and a few others.
const char* const kKeys[] = {"back", "back", "back", "return", "space", "a", "x"};

}  // namespace

MonkeyTotals& MonkeyTotals::operator+=(const MonkeyTotals& o) {
    actions += o.actions;
    taps += o.taps;
    drags += o.drags;
    keys += o.keys;
    frameJumps += o.frameJumps;
    waits += o.waits;
    restarts += o.restarts;
    menuStarts += o.menuStarts;
    walkthroughLines += o.walkthroughLines;
    // The first failure is kept, not the worst or the last: adding runs with statuses 0, 2 and 1
    // leaves 2.
    if (walkthroughStatus == 0) walkthroughStatus = o.walkthroughStatus;
    gameSeconds += o.gameSeconds;
    noScene += o.noScene;
    scenesShown.insert(o.scenesShown.begin(), o.scenesShown.end());
    return *this;
}

std::string MonkeyTotals::summary() const {
    std::ostringstream s;
    s << "actions " << actions << " taps " << taps << " drags " << drags << " keys " << keys << " frame-jumps "
      << frameJumps << " waits " << waits << " restarts " << restarts << " menu-starts " << menuStarts
      << " walkthrough-lines " << walkthroughLines << " walkthrough-status " << walkthroughStatus << " game-seconds "
      << static_cast<uint64_t>(gameSeconds) << " scenes " << scenesShown.size() << " no-scene " << noScene;
    return s.str();
}

// The walkthrough part must be over before start(): both work on the same folders, and its engine
// is gone when it returns.
Monkey::Monkey(uint32_t seed, std::string resources, std::string root, int jumpsPerThousand,
               const std::string& walkthrough)
    : rng_(seed), resources_(std::move(resources)), root_(std::move(root)), jumpsPerThousand_(jumpsPerThousand) {
    frames_ = frameIds(resources_ + "/Corvellan.sqlite");
    std::shuffle(frames_.begin(), frames_.end(), rng_);
    if (!walkthrough.empty()) playWalkthroughPart(walkthrough);
    start();
}

void Monkey::playWalkthroughPart(const std::string& path) {
    vh::app::ScriptError err;
    auto script = vh::app::loadScript(path, &err);
    if (!script) {
        // Status 2 means the script could not be loaded, 1 below that the game did not start;
        // otherwise it is what the driver returned.
        totals_.walkthroughStatus = 2;
        return;
    }
    // Up to the first quit: the cut falls before it, after at least one line.
    size_t playable = 0;
    while (playable < script->lines.size() && !(script->lines[playable].words.size() == 1 &&
                                                script->lines[playable].words[0] == "quit"))
        ++playable;
    // The draw below needs a range of at least one line. With a quit as the fifth line playable is
    // 4, and cut falls between 1 and 4.
    if (playable == 0) return;
    const size_t cut = std::uniform_int_distribution<size_t>(1, playable)(rng_);
    script->lines.resize(cut);
    totals_.walkthroughLines = cut;

    // The engine as a headless scripted run of the game builds it, seed 1.
    vh::app::Options o;
    o.headless = true;
    o.resourcesDir = resources_;
    o.documentsDir = root_ + "/documents";
    o.tempDir = root_ + "/temp";
    o.screenshotDir = root_ + "/screenshots";
    std::filesystem::create_directories(o.screenshotDir);
    engine::Loop loop;
    loop.setConsoleEcho(false);
    loop.setHeadless(true);
    loop.random().seed(1);
    // The folders go straight to the file service, since the startup options of this part keep
    // their defaults.
    auto& files = loop.service<engine::Files>();
    files.setResourceDir(o.resourcesDir);
    files.setDocumentsDir(o.documentsDir);
    files.setTempDir(o.tempDir);
    engine::DisplayOptions dopt;
    dopt.headless = true;
    auto display = std::make_unique<engine::Display>(dopt);
    loop.service<engine::Device>().setProfile("desktop");
    vh::StartupOptions so;
    std::unique_ptr<vh::Runtime> runtime = vh::startup(so, vh::gameStartupSteps());
    if (!runtime) {
        totals_.walkthroughStatus = 1;
        return;
    }
    {
        // The block ends the driver, which was given the loop and the display, before either is
        // torn down; messages is declared first so that it outlives the driver.
        std::ostringstream messages;
        vh::app::Driver driver(loop, *display, o);
        driver.setMessageStream(messages);
        totals_.walkthroughStatus = driver.run(*script);
        if (totals_.walkthroughStatus != 0) walkthroughMessages_ = messages.str();
    }
    totals_.gameSeconds += loop.now() / 1000;
    runtime.reset();
    display.reset();
}

Monkey::~Monkey() { stop(); }

void Monkey::start() {
    loop_ = std::make_unique<engine::Loop>();
    loop_->setConsoleEcho(false);
    // Sound and network follow the hand-driven clock, as in a headless run:
    // the same seed plays the same run whatever the machine's load.
    loop_->setHeadless(true);
    engine::DisplayOptions o;
    o.headless = true;
    display_ = std::make_unique<engine::Display>(o);
    // The game as the player starts it.
    runtime_ = vh::startup(gameOptions(resources_, root_), vh::gameStartupSteps());
    loop_->dispatchSystemEvent("applicationStart");
    step(500);
}

// Takes down in the reverse order of start(). Resetting an empty pointer does nothing, so a second
// call is harmless.
void Monkey::stop() {
    runtime_.reset();
    display_.reset();
    loop_.reset();
}

void Monkey::step(double ms) {
    loop_->step(ms, 100);
    totals_.gameSeconds += ms / 1000;
}

// Each call takes a draw. Callers fetch x before y in separate declarators or statements; as two
// arguments of one call their order would be unspecified, and the same seed could play differently
// between builds.
double Monkey::x() { return std::uniform_real_distribution<double>(-20, 1300)(rng_); }
double Monkey::y() { return std::uniform_real_distribution<double>(-20, 820)(rng_); }

// To the menu, then its play button: Continue goes back to the last frame
// played; Begin asks the difficulty, answered at random.
void Monkey::startFromMenu() {
    auto run = [this](double ms) { step(ms); };
    // Waits at most 20 x 100 ms, 2 seconds of game time, for a change under way.
    for (int i = 0; i < 20 && vh::isChangingScene(); ++i) step(100);
    auto* menu = dynamic_cast<vh::MenuScene*>(engine::scenes().currentScene());
    if (!menu) {
        vh::gotoScene("menu");
        step(1500);
        menu = dynamic_cast<vh::MenuScene*>(engine::scenes().currentScene());
    }
    // Without a menu or its button no start is counted, though act() still counts the action.
    if (!menu || !menu->playButton) return;
    tapOn(*menu->playButton, run);
    if (vh::hasGameUI() && vh::gameUI().popupShown()) {
        // Drawn only when the popup is up, so Continue takes one draw fewer than Begin.
        const bool left = std::uniform_int_distribution<int>(0, 1)(rng_) == 0;
        auto& ui = vh::gameUI();
        auto area = left ? ui.msgPopupSxHotArea : ui.msgPopupDxHotArea;
        if (area) tapOn(*area, run);
        else ui.pressPopupButton(left);
    }
    step(1500);
    ++totals_.menuStarts;
}

// finish() may destroy the engine, so it is the last call of every branch and input is not used
// after it.
void Monkey::act() {
    auto& input = engine::input();
    if (std::uniform_int_distribution<int>(0, 999)(rng_) < 8) {
        startFromMenu();
        finish();
        return;
    }
    // This draw comes after the menu's 8 in 1000, so a setting of 30 gives 992 x 0.03, about 29.8
    // jumps per thousand actions.
    if (!frames_.empty() && std::uniform_int_distribution<int>(0, 999)(rng_) < jumpsPerThousand_) {
        // Straight to the next frame, as the driver's goto does, on a
        // player's copy.
        if (!vh::vhdb().onPlayerCopy()) vh::vhdb().createUserDataIfNeeded();
        // A change under way would drop the request: let it end first.
        for (int i = 0; i < 20 && vh::isChangingScene(); ++i) step(100);
        // The index wraps round: with 3 frames the jumps take places 0, 1, 2, 0 of the shuffled
        // list.
        vh::gotoScene(std::to_string(frames_[nextFrame_++ % frames_.size()]));
        step(600);
        ++totals_.frameJumps;
        finish();
        return;
    }
    // One draw settles the kind and its variant: 0-54 tap (0-4 held for 400 ms), 55-69 drag (67-69
    // cancelled), 70-75 key, 76-99 wait (98 and 99 up to 3 seconds).
    const int kind = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (kind < 55) {
        // A tap, sometimes with a pause between press and release.
        double px = x(), py = y();
        input.injectTouch("began", px, py);
        step(kind < 5 ? 400 : 16);
        input.injectTouch("ended", px, py);
        step(16);
        ++totals_.taps;
    } else if (kind < 70) {
        // A drag of a few moves.
        double px = x(), py = y();
        input.injectTouch("began", px, py);
        const int moves = std::uniform_int_distribution<int>(1, 6)(rng_);
        for (int i = 0; i < moves; ++i) {
            // px and py are overwritten, so the release lands where the last move ended.
            px = x();
            py = y();
            step(16);
            input.injectTouch("moved", px, py);
        }
        step(16);
        input.injectTouch(kind < 67 ? "ended" : "cancelled", px, py);
        step(16);
        ++totals_.drags;
    } else if (kind < 76) {
        const char* key = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng_)];
        input.injectKey(key, "down");
        step(16);
        input.injectKey(key, "up");
        step(16);
        ++totals_.keys;
    } else {
        step(std::uniform_real_distribution<double>(16, kind < 98 ? 250 : 3000)(rng_));
        ++totals_.waits;
    }
    finish();
}

void Monkey::finish() {
    ++totals_.actions;
    if (loop_->quitting()) {
        // The player left the game: it starts again on the same folders.
        stop();
        start();
        ++totals_.restarts;
    }
    // Read after a possible restart, so the scene recorded is then one of the new game.
    if (auto* scene = engine::scenes().currentScene()) totals_.scenesShown.insert(scene->name);
    else ++totals_.noScene;
}

// The reference is to the live totals: a later call changes them, and a caller that outlives the
// monkey must copy.
const MonkeyTotals& Monkey::play(uint64_t actions) {
    for (uint64_t i = 0; i < actions; ++i) act();
    return totals_;
}

}  // namespace vhtest
