#pragma once
// The game generation, the run-long fields of the modules, and the one kind
// of work that may outlive the frame that started it.
//
// A new game and a reset start a new generation. Work deferred by an earlier
// generation does nothing, so an old game's late callback can never write
// into the fresh database.
//
// What a frame starts ends with its visit (engine/loop/Lifetime.h). The one
// exception is work the game wants after the frame is gone: it is started
// with afterFrame(), runs with no scene's lifetime, and is handed a
// GameStateWriter. That reaches the game database and two run-long services
// of the HUD, a new one-shot sound and the message popup, shown over
// whatever frame is shown then; never a display object, a sound or a
// particle of the frame that is gone.
//
// Run-long fields: a module keeps the fields that last across visits in
// RunLong members, each declared with what a new game does to it (back to its
// first value, or kept for the whole run). startNewGameGeneration() resets
// those that ask for it.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"
#include "runtime/core/Globals.h"
#include "runtime/core/VHDB.h"

namespace vh {

// The generation now (1 for the first game of the run).
uint64_t gameGeneration();
// A new game or a reset begins: the generation moves on and every RunLong
// field declared ResetOnNewGame gets its first value back.
void startNewGameGeneration();
// A new run (the start-up): a new generation, and every RunLong field back
// to its first value, those kept across games too.
void startNewRun();

// What deferred work (and a puzzle's solve) may do: change object states and
// progress records, play a sound once and ask the message popup. The sound
// and the popup belong to the run, not to a frame: no visit's end stops them.
class GameStateWriter {
public:
    // The room scene base's one state write (RoomScene::setState), in the
    // batch of the work: for deferred work, the frame that started it is
    // redrawn once after the work when it is the frame shown then, and no
    // other frame is.
    void setState(ObjectId object, int state);
    std::optional<int> getOggettoStato(const NumId& objectId);
    void setFrameParams(const NumId& frameId, const nlohmann::json& record);
    // The HUD plays `name` once (skipped when there is no HUD, no such sound
    // or no free channel).
    void playSound(const std::string& name, double volume = 1);
    // The HUD's message popup with these texts; the actions run on the HUD,
    // so they must not reach into the frame that started the work.
    void showPopup(const std::string& text, const std::string& leftLabel, const std::string& rightLabel,
                   std::function<void()> leftAction, std::function<void()> rightAction);

};

// ---- the HUD's sound and popup, lent to the run -----------------------------------
//
// The run-long HUD lends its one-shot sound and its message popup to the code
// below it (deferred work, the run's helpers) while it exists, so that code
// reaches them without standing on the HUD. Without a HUD both do nothing.
struct HudOutlets {
    std::function<void(const std::string& name, double volume)> playSound;
    std::function<void(const std::string& text, const std::string& leftLabel, const std::string& rightLabel,
                       std::function<void()> leftAction, std::function<void()> rightAction)>
        showPopup;
};
// The HUD lends them when made and takes them back when destroyed.
void lendHudOutlets(const void* hud, HudOutlets outlets);
void withdrawHudOutlets(const void* hud);
// The HUD plays `name` once (nothing when there is no HUD, no such sound or
// no free channel).
void playHudSound(const std::string& name, double volume = 1);

// Runs `write` delayMs from now, whatever scene is shown then, unless a new
// game or a reset began meanwhile. Returns the timer (0 when nothing was
// started). This is the only way work of a frame outlives the frame.
engine::TimerId afterFrame(engine::Ms delayMs, std::function<void(GameStateWriter&)> write);

// ---- the room scene base's state write, lent to the work of this file ---------
//
// The room scene base stands above this file; it lends its one state write
// when it loads a frame. Until then (no frame was ever shown) a
// GameStateWriter only writes the row.
struct StateWrites {
    // RoomScene::setState.
    std::function<void(ObjectId object, int state)> write;
    // The name of the frame shown now (a frame leaving, in its exit step,
    // still counts as shown).
    std::function<std::string()> frameShown;
    // RoomScene::writeStates: runs `writes`, then redraws `frame` once if
    // something was written and it is the frame shown.
    std::function<void(const std::string& frame, const std::function<void()>& writes)> batch;
};
void lendStateWrites(StateWrites writes);

// ---- run-long fields ------------------------------------------------------------

enum class OnNewGame { Reset, Keep };

class RunLongBase {
public:
    explicit RunLongBase(OnNewGame rule);
    virtual ~RunLongBase();
    RunLongBase(const RunLongBase&) = delete;
    RunLongBase& operator=(const RunLongBase&) = delete;
    virtual void reset() = 0;
    OnNewGame rule() const { return rule_; }

private:
    OnNewGame rule_;
};

// A field that lasts across visits: `RunLong<int> visits{0};`.
template <class T>
class RunLong : public RunLongBase {
public:
    explicit RunLong(T first, OnNewGame rule = OnNewGame::Reset)
        : RunLongBase(rule), first_(first), value_(std::move(first)) {}
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    RunLong& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    void reset() override { value_ = first_; }

private:
    T first_;
    T value_;
};

}  // namespace vh
