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
// A module is a member of its host scene: made with the host at each visit
// and destroyed with it, so nothing of an earlier visit (a turn cut short by
// leaving, a selected piece, a flag) or of an earlier game can leak into
// this one, and no clean-up is owed at the end of a visit: the visit's
// Lifetime (engine/loop/Lifetime.h) ends its timers, tweens, listeners and
// loops, and the host's layers take its pictures with them. The few fields
// that truly last across visits live in the module's declared run-long
// record: a struct RunLong of vh::RunLong fields, one per module that needs
// it, whose one instance is RunLong::record().
//
// The skeleton, in the order a visit runs it:
//   init(params)      copies the params (the board as a copy: the host's start
//                     configuration is never changed), then readParams(),
//                     createGroups() and drawInit().
//   readParams()      the module's own fields from the params and the record:
//                     its item flags, its board checked (a board of another
//                     shape is not this puzzle's: the start board instead).
//   createGroups()    makes mainContainer with the module's sub-groups and
//                     inserts it into mainGrp.
//   drawInit()        builds the pictures, restores the board from
//                     actualSolution, draws the end state when isSolved, shows
//                     or hides the missing piece by its item flag; most end
//                     with start().
//   start()           solved or locked: returns; else removeListener() then
//                     addListener(). Twice attaches nothing twice.
//   stop()            removeListener().
//   checkSolution()   nothing once solved; on a full match solve().
//   savePosition()    writes actualSolution, isSolved and the puzzle's keys
//                     into frameparams and the record into the database.
//   addListener()     removeListener() first, then attaches the touch handlers.
//   removeListener()  detaches them.
//   onLeave()         the player leaves the frame: what must still be kept of
//                     the visit (a last save). Empty in most modules.
//
// The solve is one method, solve(), the same for every module. In this
// order, as one step of the database (VHDB::Step), so that they land
// together or not at all: isSolved becomes 1 and the record is written; the
// host's world effects run (params.worldEffects: object states and record
// keys, written to the database only) and the record is saved; the module's
// achievement is unlocked; the play ends (endPlay(): the listeners are
// removed). Then it calls the
// module's presentation, presentSolve() (the solve sound, the end
// animation), which ends with solvedShown(): the host's onSolve
// (params.onSolveCallBack: the redraw of the frame's sprites, its sounds and
// texts), at once or when the end animation ends. So leaving the frame,
// suspending or killing the app during the animation can never leave a
// solved record without its world effects, or the effects without the solved
// record. solve() does its work once per visit and never when the record was
// already solved at init, so a solved puzzle re-entered writes nothing. The
// presentation never runs once the frame is gone (its timers and tweens
// belong to the visit).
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

namespace engine {
class World;
}

namespace vh {

class RoomScene;

// The jingle of a solved puzzle, as shipped ("gioco_risolto" has no file).
inline constexpr const char* kSolvedJingle = "sys_gioco_risolto";

// What the host hands init().
struct MinigameParams {
    // The frame whose progress record this is.
    int64_t frameId = 0;
    // The progress record as decoded at create (an object; empty when none).
    // The module keeps its own copy for the visit and writes it whole.
    nlohmann::json frameparams = nlohmann::json::object();
    // The layer the module draws into (layer3, or layer0 for some frames).
    std::shared_ptr<engine::Group> mainGrp;
    // A layer behind the board, for the modules that draw there too (null
    // for the others).
    std::shared_ptr<engine::Group> backGrp;
    // The host scene, for the generic components that cut their pictures
    // from the frame's own sheet while init runs (null for the others).
    RoomScene* scene = nullptr;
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
    // progress record, written once, inside solve(). The writer reaches
    // the database only (its states are drawn by the host's presentation).
    // `record` is the record about to be saved.
    std::function<void(GameStateWriter& w, nlohmann::json& record)> worldEffects;
    // The host's optional call once the puzzle starts its play (frame 260200).
    std::function<void()> onStartCallBack;
    // The host's calls of the main door (frame 120100): both key holes
    // written after a turn, and the door opened.
    std::function<void(int state)> canBeSolved;
    std::function<void()> goTo;
    // The frame's own sheet and its atlas, for a module that draws from them
    // (frame 250400's window sheets).
    const SheetDescriptor* frameSheet = nullptr;
    std::shared_ptr<engine::ImageSheet> frameAtlas;
    // The host's physics world of the visit (frame 240400).
    std::weak_ptr<engine::World> world;
    // The host's state writes of the module's objects, each redrawing the
    // frame shown: the slot of the manhole (280100); the key and the lid of
    // the grave (210300).
    std::function<void(int state)> setStato, chiaveCallBack, moveCallback;
    // The host's calls of the window sheets (250400): a clue page given, the
    // puzzle complete (every sheet leaves the bag), the take-down area gone.
    std::function<void(const std::string& page)> daiIndizio;
    std::function<void()> rimuoviTuttiFogli, levaArea;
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
    // The module's own sheet for the visit (loadSheet).
    const SheetDescriptor* sheet = nullptr;
    std::shared_ptr<engine::ImageSheet> atlas;

    // ---- the skeleton --------------------------------------------------------------
    // The base copies the params, then calls readParams(), createGroups()
    // and drawInit(). A module that needs another order overrides init and
    // calls initCommon() (the copy and readParams()) itself.
    virtual void init(const MinigameParams& params);
    virtual void createGroups();
    virtual void drawInit() = 0;
    virtual void start() {}
    virtual void stop() { removeListener(); }
    virtual void checkSolution() = 0;
    // The base writes actualSolution and isSolved; a module adds its keys
    // by overriding writeRecord.
    virtual void savePosition();
    virtual void addListener() {}
    virtual void removeListener() {}
    // The player leaves the frame (the host's exit step).
    virtual void onLeave() {}

    // The solve, in its one order (see the top of this file). Nothing when
    // already solved in this visit or at init.
    void solve();

    // A reference that answers null once the module is gone.
    engine::WeakRef<Minigame> ref() const { return live_.ref(); }

    // Whether the solve ran in this visit (for tests).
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
    // The module's own fields from the params (see the top of this file).
    virtual void readParams() {}
    // The record's keys from the module's fields (actualSolution, isSolved).
    virtual void writeRecord(nlohmann::json& record);
    // The achievement key the solve unlocks (null: none).
    virtual const char* achievement() const { return nullptr; }
    // The solve's end of play: the listeners removed. A puzzle whose piece
    // still moves once solved (the telephone's dial) keeps it.
    virtual void endPlay() { removeListener(); }
    // The module's presentation of its solve, run by solve() once the solve
    // has landed: sounds, the end animation, and at its end solvedShown().
    virtual void presentSolve() { solvedShown(); }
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
    engine::Liveness<Minigame> live_{this};
    bool solvedAtInit_ = false;
    bool solvedThisVisit_ = false;
    bool solveShown_ = false;
};

// An object state used as an alpha, clamped to 0..1.
double stateAlpha(std::optional<int> state);

// Whether a touch phase ends a touch ("ended" or "cancelled").
inline bool endsTouch(engine::TouchPhase phase) {
    return phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled;
}

}  // namespace vh
