#pragma once
// The minigame module: one puzzle, drawn into a layer its host frame lends it.
//
// A puzzle frame is a room scene (rooms/PuzzleHost.h) that hosts one module.
// The module draws the board, handles the touches, tests for the win, writes
// its progress into the frame's progress record and, once solved, tells the
// host. The host decides the start board, reads the item flags from the
// database, forwards the use of an item to the module's insertion entry
// point, and owns the solve's world effects.
//
// One instance per module for the whole run (minigameInstance<T>()). The host
// scene is rebuilt on every visit, the module is not; but init() resets every
// field it does not take from the params, so nothing of an earlier visit (a
// turn cut short by leaving, a selected piece, a flag) or of an earlier game
// leaks into this one. The few fields that must last across visits are
// declared as vh::RunLong members, in one struct per module.
//
// The skeleton, in the order a visit runs it:
//   init(params)      copies the params (the board as a copy: the host's start
//                     configuration is never changed), resets the per-visit
//                     fields, then createGroups() and drawInit().
//   createGroups()    makes mainContainer with the module's sub-groups and
//                     inserts it into mainGrp.
//   drawInit()        builds the pictures, restores the board from
//                     actualSolution, draws the end state when isSolved, shows
//                     or hides the missing piece by its item flag; most end
//                     with start().
//   start()           solved or locked: returns; else removeListener() then
//                     addListener(). Twice attaches nothing twice.
//   stop()            removeListener().
//   checkSolution()   nothing once solved; on a full match onSolve().
//   onSolve()         the module's solve: achievement, listeners off, sound,
//                     end animation. It MUST call solveNow() first (below).
//   savePosition()    writes actualSolution, isSolved and the puzzle's keys
//                     into frameparams and the record into the database.
//   addListener()     removeListener() first, then attaches the touch handlers.
//   removeListener()  detaches them.
//   clean()           the end of the visit: stops its loops; the base's
//                     endVisit() then drops every display object and callback.
//
// The solve is one step. solveNow() sets isSolved to 1, runs the host's
// world effects (params.worldEffects: object states and record keys,
// written to the database only) and saves the record in the same call,
// before the end animation starts, as one step of the database
// (VHDB::Step): they land together or not at all. So leaving the frame,
// suspending or killing the app during the animation, or even between two
// of those writes, can never leave a solved record without its world
// effects, or the effects without the solved record. solveNow() does its work once per
// visit and never when the record was already solved at init, so a solved
// puzzle re-entered writes nothing. What the player sees of the solve (the
// redraw of the frame's sprites, sounds, texts) is the host's onSolve,
// handed as onSolveCallBack; the module calls it when its end animation
// ends, and it never runs once the frame is gone (its timers and tweens
// belong to the visit, engine/loop/Lifetime.h).
//
// Touches: handlers act on "began" unless the puzzle says otherwise;
// "cancelled" ends a drag or a turn exactly as "ended" would and leaves no
// piece held.
//
// Sounds: playSound() plays a named sound; a name the content lacks is
// skipped with a console line ("minigame: no sound NAME"), and a sound that
// finds no free channel is skipped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/core/Sheets.h"
#include "runtime/hud/GameUI.h"

namespace vh {

// The jingle of a solved puzzle, as shipped ("gioco_risolto" has no file).
inline constexpr const char* kSolvedJingle = "sys_gioco_risolto";

// What the host hands init().
struct MinigameParams {
    // Who hosts this visit (the host scene); only its owner ends a visit.
    const void* owner = nullptr;
    // The frame whose progress record this is.
    int64_t frameId = 0;
    // The progress record as decoded at create (an object; empty when none).
    // The module keeps its own copy for the visit and writes it whole.
    nlohmann::json frameparams = nlohmann::json::object();
    // The layer the module draws into (layer3, or layer0 for some frames).
    std::shared_ptr<engine::Group> mainGrp;
    // 0 unsolved, 1 solved (the record's, else 0).
    int isSolved = 0;
    // The board: the record's, else a copy of the host's start configuration.
    nlohmann::json actualSolution = nlohmann::json::array();
    // Item flags read from object states at create ("fornelloInserito" -> 1).
    std::map<std::string, int> flags;
    // The host's presentation of the solve (redraw, sounds, texts); called
    // by the module at the end of its end animation, never after the frame
    // is gone.
    std::function<void()> onSolveCallBack;
    // The host's world effects of the solve: object states and keys of the
    // progress record, written once, inside solveNow(). The writer reaches
    // the database only. `record` is the record about to be saved.
    std::function<void(GameStateWriter& w, nlohmann::json& record)> worldEffects;
};

class Minigame {
public:
    // A plain picture of the resource folder at w x h; null (and a console
    // line) when it cannot be loaded.
    static std::shared_ptr<engine::Image> resourcePicture(const std::string& name, double w, double h);
    Minigame() = default;
    virtual ~Minigame() = default;
    Minigame(const Minigame&) = delete;
    Minigame& operator=(const Minigame&) = delete;

    // ---- the common fields ------------------------------------------------------
    int isSolved = 0;
    nlohmann::json actualSolution = nlohmann::json::array();
    nlohmann::json solution = nlohmann::json::array();
    double hotAreaAlpha = 0;
    std::shared_ptr<engine::Group> mainContainer;
    std::shared_ptr<engine::Group> mainGrp;
    int64_t frameId = 0;
    // The visit's copy of the progress record (written whole by savePosition).
    nlohmann::json frameparams = nlohmann::json::object();
    std::map<std::string, int> flags;
    std::function<void()> onSolveCallBack;
    std::function<void(GameStateWriter&, nlohmann::json&)> worldEffects;
    // The module's own sheet for the visit (loadSheet), dropped by endVisit.
    const SheetDescriptor* sheet = nullptr;
    std::shared_ptr<engine::ImageSheet> atlas;

    // ---- the skeleton --------------------------------------------------------------
    // The base copies the params and resets its own per-visit state, then
    // calls resetVisit(), createGroups() and drawInit(). A module that needs
    // another order overrides init and calls initCommon() itself.
    virtual void init(const MinigameParams& params);
    virtual void createGroups();
    virtual void drawInit() = 0;
    virtual void start() {}
    virtual void stop() { removeListener(); }
    virtual void checkSolution() = 0;
    virtual void onSolve() = 0;
    // The base writes actualSolution and isSolved; a module adds its keys
    // by overriding writeRecord.
    virtual void savePosition();
    virtual void addListener() {}
    virtual void removeListener() {}
    virtual void clean() {}

    // The host's exit: clean(), removeListener(), resetVisit(), then every
    // display object, record copy and callback of the visit dropped. Safe to
    // call twice.
    void endVisit();

    // The visit's display objects, record copy and callbacks let go without
    // touching the engine (no sound stopped, no listener detached): for a
    // host destroyed without its exit step (the game torn down while the
    // puzzle is shown). Only when `owner` hosts the visit now.
    void dropVisit(const void* owner);

    // A reference that answers null once the module is gone (the end of
    // the program).
    engine::WeakRef<Minigame> ref() const { return live_.ref(); }

    // True between init and endVisit.
    bool inVisit() const { return inVisit_; }
    // Whether the solve's world effects ran in this visit (for tests).
    bool solvedThisVisit() const { return solvedThisVisit_; }

    // Plays a sound once; a name the content lacks is skipped with a console
    // line. Hosts use it too.
    static std::optional<PlayedSound> playSound(const std::string& name, double volume = 1);
    // Takes a loop (started and paused); a missing one: a console line.
    static std::optional<PlayedSound> takeLoop(const std::string& name, double volume);

protected:
    void initCommon(const MinigameParams& params);
    // The three sub-groups of a centred container, back to front.
    struct CentredLayers {
        std::shared_ptr<engine::Group> dietro, centro, davanti;
    };
    // A module's createGroups() for the common layout: makes mainContainer
    // at the canvas centre (640, 400) holding three new empty groups
    // (dietro, centro, davanti, drawn in that order) and inserts it into
    // mainGrp when there is one. Returns the three groups; the module keeps
    // them in its own fields.
    CentredLayers makeCentredContainer();
    // Per-visit fields of the module back to their values at load: run by
    // init (after the params are copied) and by endVisit (after clean), so
    // no picture, sound or handle of a visit outlives it.
    virtual void resetVisit() {}
    // The record's keys from the module's fields (actualSolution, isSolved).
    virtual void writeRecord(nlohmann::json& record);
    // The solve as one step (see the top of this file). False (and nothing
    // done) when already solved in this visit or at init.
    bool solveNow();
    // Calls onSolveCallBack once.
    void solvedShown();
    // Loads the module's sheet ("minigame.<frame id>_<name>.<sheet>") and
    // builds its atlas for this visit; false (and a console line) when it
    // cannot be loaded.
    bool loadSheet(const std::string& modulePath);
    // A picture of a sheet frame of that sheet, at (0, 0) of its parent when
    // it is trimmed (its painted place when the parent is at the canvas
    // centre); null (and a console line) when there is none.
    std::shared_ptr<engine::Image> sheetImage(const std::string& frameName) const;
    // A flag, or `missing` when the host passed none.
    int flag(const std::string& name, int missing = 0) const;

private:
    void dropVisitFields();
    engine::Liveness<Minigame> live_{this};
    const void* owner_ = nullptr;
    bool inVisit_ = false;
    bool solvedAtInit_ = false;
    bool solvedThisVisit_ = false;
    bool solveShown_ = false;
};

// The one instance of a module for the run.
template <class T>
T& minigameInstance() {
    static T instance;
    return instance;
}

// An object state used as an alpha, clamped to 0..1.
double stateAlpha(std::optional<int> state);

// Whether a touch phase ends a touch ("ended" or "cancelled").
inline bool endsTouch(const std::string& phase) { return phase == "ended" || phase == "cancelled"; }

}  // namespace vh
