#pragma once
// The room scene base `VHScene`: what every frame of the game has in common.
//
// A frame is a scene named by its frame id. Its scene object, a RoomScene,
// carries eight layers, bottom to top:
//   backGroup        what shows through the background's clear parts
//   backgroundGroup  the background picture "Grafica/" + grafica + ".png"
//   layer0           frame content below the object sprites
//   graficaOggetti   the object sprites (rebuilt by every redraw)
//   pulsantiOggetti  the hotspots (rebuilt by every redraw)
//   layer3           frame content above the hotspots
//   darkness         the darkness overlay (unless customDarknessLevel)
//   infoLayer        the developer label "Frame " + id
// The objects, their sprites and hotspots and the tap rules come from the
// game database (VHDB).
//
// The base runs itself: its lifecycle steps are final and always run the
// base's part; a frame of its own overrides only the hooks, which run
//   configure()    before the base's create (set customDarknessLevel,
//                  customObjOrder and the other hooks read at create here);
//   onCreate       after the base's create (layers, sheet and darkness exist);
//   onWillEnter    after the base's will-enter (objects drawn);
//   onEnter        after the base's enter (the curtain is opening);
//   onExit         before the base's exit (everything still there);
//   onDestroy      before the base's destroy.
// Everything the frame starts in them (timers, tweens, listeners, emitters,
// loop sounds, effects) belongs to the visit and ends right after the exit
// step, without the frame listing it (engine/loop/Lifetime.h). Object states
// are written with RoomScene::setState; a state write that must land after
// the frame is gone goes through afterFrame() (runtime/core/GameGeneration.h). The plain room scene (rooms/PlainRoom.h)
// is a RoomScene without hooks of its own.
//
// The hooks a room scene may set on itself are read by the base and never
// written by it: actionCallback, allowButtonPropagation, customObjOrder,
// customDarknessLevel; the state hook onState() is a virtual of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Sheets.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/Darkness.h"

namespace vh {

// A hotspot: an invisible, hit-testable rectangle carrying its object's id.
class Hotspot : public engine::Rect {
public:
    static std::shared_ptr<Hotspot> create(int64_t objectId, double x, double y, double w, double h);
    int64_t id = 0;   // the object id

protected:
    Hotspot() = default;
};

class RoomScene : public engine::Scene, public AttenuatedScene {
public:
    RoomScene();
    ~RoomScene() override;
    RoomScene(const RoomScene&) = delete;
    RoomScene& operator=(const RoomScene&) = delete;

    // The base's steps, each with the frame's hook.
    void create(const engine::SceneEvent& e) final;
    void willEnter(const engine::SceneEvent& e) final;
    void enter(const engine::SceneEvent& e) final;
    void exit(const engine::SceneEvent& e) final;
    void destroy(const engine::SceneEvent& e) final;

    // ---- filled in by the base ---------------------------------------------
    std::string id;   // the frame id as text (the scene's name)
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Group> backGroup, backgroundGroup, layer0, graficaOggetti, pulsantiOggetti, layer3,
        darkness, infoLayer;
    std::shared_ptr<engine::Text> infoLabel;
    std::shared_ptr<engine::Image> background;   // null when the picture is missing
    // The frame row as read at create (last_visit 0 on the first visit).
    std::optional<FrameRow> frame;
    // The progress record, decoded from frame.params: always an object
    // (empty when params is NULL or does not decode).
    nlohmann::json frameParams = nlohmann::json::object();
    // The touch handler of every hotspot.
    engine::DisplayObject::TouchListener buttonAction;
    // The frame's descriptor TP.<id> and its atlas; released at exit.
    SheetInfo sheetInfo;
    std::shared_ptr<engine::ImageSheet> imageSheet;
    // The frame's object rows and the rules of their current states.
    std::vector<ObjectRow> oggetti;
    std::vector<StateRuleRow> stati;
    // The only children of graficaOggetti and pulsantiOggetti.
    std::shared_ptr<engine::Group> graficaOggettiContent, pulsantiOggettiContent;
    // How many times the sprites and hotspots were rebuilt in this visit.
    uint64_t redraws = 0;

    // ---- hooks (set by the room scene; read only by the base) ---------------
    // The state hook: after each pair of a fired rule's setStato was
    // written, with the pair's object and state ("010411=1" is 10411, 1).
    // The states read from the database are the ones written so far; the
    // frame's sprites and hotspots are rebuilt once, after the last pair
    // and its hook. States that code writes do not reach it.
    virtual void onState(ObjectId /*object*/, int /*state*/) {}
    // Every phase of every hotspot touch, after that event's rules ran.
    std::function<void(const engine::TouchEvent& event)> actionCallback;
    // When true, hotspot touches also reach what lies below the hotspots.
    bool allowButtonPropagation = false;
    // Child position (1 = bottom) -> an object of the room scene, placed
    // among the object sprites after every redraw.
    std::map<int, engine::ObjectPtr> customObjOrder;
    // Set before _createScene: the darkness overlay goes into this group
    // (which the room scene inserts into one of its layers) instead of the
    // darkness layer.
    std::shared_ptr<engine::Group> customDarknessLevel;

    // ---- the one state write -------------------------------------------------------
    // How game code changes an object's state: writes it (the database's
    // VHDB::setOggettoStato), then redraws the frame shown now once, its
    // objects and rules read again. Inside writeStates() the redraw waits for
    // the batch's end. With no room scene shown, or one still being built
    // (before its will-enter step draws it), the state is only written. No
    // state hook is called.
    static void setState(ObjectId object, int state);
    // Runs `writes` as one batch: the states written inside it (setState, a
    // tap rule's pairs and what its hook writes, deferred work) are drawn
    // once, at its end: the frame named `frame` is redrawn then if something
    // was written and it is the frame shown. A batch opened inside another
    // is drawn with the outer one. An empty `frame` draws nothing: the caller
    // draws (a puzzle host shows a solve's world effects in its presentation).
    static void writeStates(const std::string& frame, const std::function<void()>& writes);

    // The frame id as a number (nothing for a name that is not one).
    std::optional<int64_t> frameId() const;
    // The hotspot of an object (the top-most when it has several), or null.
    std::shared_ptr<Hotspot> hotspotOf(int64_t objectId) const;
    // The object sprites showing the sheet frame of that name.
    std::vector<std::shared_ptr<engine::Image>> spritesNamed(std::string_view sheetFrame) const;

protected:
    // The frame's own steps (see the top of this file); the plain room scene
    // has none.
    virtual void configure() {}
    virtual void onCreate(const engine::SceneEvent&) {}
    virtual void onWillEnter(const engine::SceneEvent&) {}
    virtual void onEnter(const engine::SceneEvent&) {}
    virtual void onExit(const engine::SceneEvent&) {}
    virtual void onDestroy(const engine::SceneEvent&) {}

private:
    friend struct VHScene;
    // Hotspot contents released while a hotspot's touch is being handled:
    // kept until the handling has ended, so the touched hotspot stays valid.
    int dispatchDepth_ = 0;
    std::vector<engine::ObjectPtr> releasedDuringDispatch_;
    // Reaches the scene from its hotspots' listeners only while it exists.
    engine::Liveness<RoomScene> token_{this};
};

// The base's operations. A module without instances: each works on the scene
// it is given or on the scene shown now.
struct VHScene {
    // The darkness module, from a frame's create step to its exit step
    // (null otherwise). Room scenes reach the flash through it.
    static inline Darkness* darkness = nullptr;

    // ---- lifecycle -------------------------------------------------------------
    static void _createScene(RoomScene& scene);
    static void _willEnterScene(RoomScene& scene);
    static void _enterScene(RoomScene& scene);
    static void _exitScene(RoomScene& scene);
    static void _destroyScene(RoomScene& scene);
    // Particles stopped and cleared, the sheet released (called by _exitScene).
    static void sceneCleaner(RoomScene& scene);

    // ---- objects ---------------------------------------------------------------
    // oggetti and stati read again, then redrawObjects.
    static void reloadObjects(RoomScene& scene);
    // Rebuilds the sprites and hotspots from oggetti.
    static void redrawObjects(RoomScene& scene);

    // 3: into the bag without its pick-up text; 2: with it, then selected;
    // 1: with it; any other code (or none): out of the bag.
    static void setOggettoInventario(const std::string& itemKey, std::optional<int64_t> code);
    // Adds every page of a list joined by ";" to the clue book, in order.
    static void addPagine(std::string_view pageList);

    // ---- tap rules ---------------------------------------------------------------
    // The touch handler of every hotspot: runs the rules on "ended", then the
    // scene's actionCallback; consumes the touch unless allowButtonPropagation.
    static bool buttonAction(RoomScene& scene, const engine::TouchEvent& event);
    // Runs one fired rule's effects in their order; its writes (states,
    // bag, pages, its hook's) are one step of the database.
    static void performRule(RoomScene& scene, const StateRuleRow& rule);
    // Applies a setStato list ("010411=1;010412=-1") to the scene shown now:
    // the pairs in order, each followed by the scene's state hook, as one
    // step of the database, then one rebuild of the frame's objects.
    static void applySetStato(std::string_view list);
    // Applies a setItem list ("key=1;other=0").
    static void applySetItem(std::string_view list);
    // Whether every pair of a richiedeStato list holds now.
    static bool statesHold(std::string_view richiedeStato);
    // The texts shown for an item that has no effect.
    static constexpr const char* kNoEffectTexts = "6;7;8;9;10;11";

    // ---- the scene shown now -----------------------------------------------------
    // The room scene the scene manager shows now, or null.
    static RoomScene* current();

    // ---- analytics ---------------------------------------------------------------------
    // The screen-view hit of a frame entry. The online services set it when
    // they load; while it is empty no hit is sent.
    static inline std::function<void(const std::string& screenName)> trackEvent;
};

}  // namespace vh
