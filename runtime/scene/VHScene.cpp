// The room scene base: layers, background, sheet, darkness, the objects drawn
// from the database, and the lifecycle steps every frame shares.
#include "runtime/scene/VHScene.h"

#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/particles/Particles.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

// ---- Hotspot ------------------------------------------------------------------

std::shared_ptr<Hotspot> Hotspot::create(int64_t objectId, double x, double y, double w, double h) {
    auto r = std::shared_ptr<Hotspot>(new Hotspot());
    r->id = objectId;
    r->name = "hotspot:" + std::to_string(objectId);
    r->anchorX = 0;
    r->anchorY = 0;
    r->x = x;
    r->y = y;
    r->setWidth(w);
    r->setHeight(h);
    r->alpha = 0;
    r->isHitTestable = true;
    return r;
}

// ---- RoomScene ------------------------------------------------------------------

RoomScene::RoomScene() = default;
RoomScene::~RoomScene() = default;

void RoomScene::create(const engine::SceneEvent& e) {
    configure();
    VHScene::_createScene(*this);
    onCreate(e);
}

void RoomScene::willEnter(const engine::SceneEvent& e) {
    VHScene::_willEnterScene(*this);
    onWillEnter(e);
}

void RoomScene::enter(const engine::SceneEvent& e) {
    VHScene::_enterScene(*this);
    onEnter(e);
}

void RoomScene::exit(const engine::SceneEvent& e) {
    onExit(e);
    VHScene::_exitScene(*this);
}

void RoomScene::destroy(const engine::SceneEvent& e) {
    onDestroy(e);
    VHScene::_destroyScene(*this);
}

std::optional<int64_t> RoomScene::frameId() const { return toInteger(id); }

std::shared_ptr<Hotspot> RoomScene::hotspotOf(int64_t objectId) const {
    if (!pulsantiOggettiContent) return nullptr;
    const auto& children = pulsantiOggettiContent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto h = std::dynamic_pointer_cast<Hotspot>(*it); h && h->id == objectId) return h;
    return nullptr;
}

std::vector<std::shared_ptr<engine::Image>> RoomScene::spritesNamed(std::string_view sheetFrame) const {
    std::vector<std::shared_ptr<engine::Image>> out;
    if (!graficaOggettiContent) return out;
    for (const auto& c : graficaOggettiContent->children())
        if (c->name == sheetFrame)
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) out.push_back(img);
    return out;
}

// ---- helpers ----------------------------------------------------------------------

namespace {

std::shared_ptr<engine::Group> layer(const char* name) {
    auto g = engine::Group::create();
    g->name = name;
    return g;
}

// The path of a resource; nothing for a name the files service refuses.
std::optional<std::string> resourcePath(const std::string& name) {
    return engine::files().path(engine::Folder::Resource, name);
}

// The progress record of a frame row: the decoded params when they are a JSON
// object, else an empty record (a record that does not decode is reported
// and dropped, never a failure of the frame).
nlohmann::json decodeParams(const std::optional<FrameRow>& frame, const std::string& id) {
    if (!frame || !frame->params) return nlohmann::json::object();
    auto parsed = engine::parseJson(*frame->params);
    nlohmann::json j = parsed ? std::move(*parsed) : nlohmann::json();
    if (!j.is_object()) {
        engine::print("VHScene: the progress record of frame " + id + " does not decode; an empty one is used");
        return nlohmann::json::object();
    }
    return j;
}

// The batch of state writes open now (RoomScene::writeStates): how deep,
// the frame it draws, and whether anything was written in it.
struct StateBatch {
    int depth = 0;
    std::string frame;
    bool written = false;
};
StateBatch g_batch;

// The room scene shown now when its objects are drawn (a frame being built
// is drawn by its will-enter step), else null.
RoomScene* drawnFrame() {
    RoomScene* shown = VHScene::current();
    return shown && shown->redraws > 0 ? shown : nullptr;
}

// The name of the scene shown now; while a scene leaves (its exit step),
// still its name.
std::string frameShownNow() {
    auto* m = engine::loop().findService<engine::SceneManager>();
    return m ? m->currentName() : std::string();
}

}  // namespace

RoomScene* VHScene::current() {
    auto* m = engine::loop().findService<engine::SceneManager>();
    return m ? dynamic_cast<RoomScene*>(m->currentScene()) : nullptr;
}

// ---- lifecycle ------------------------------------------------------------------

void VHScene::_createScene(RoomScene& scene) {
    // The darkness module serves this frame from now on.
    darkness = &darknessModule();
    lendStateWrites({.write = RoomScene::setState, .frameShown = frameShownNow, .batch = RoomScene::writeStates});

    // Layers, id and the frame label.
    scene.backGroup = layer("backGroup");
    scene.backgroundGroup = layer("backgroundGroup");
    scene.layer0 = layer("layer0");
    scene.graficaOggetti = layer("graficaOggetti");
    scene.pulsantiOggetti = layer("pulsantiOggetti");
    scene.layer3 = layer("layer3");
    scene.darkness = layer("darkness");
    scene.infoLayer = layer("infoLayer");
    scene.id = scene.name;
    {
        engine::TextOptions t;
        t.text = "Frame " + scene.id;
        t.size = 24;
        t.width = 1280;
        t.height = 30;
        t.align = engine::TextAlign::Center;
        scene.infoLabel = engine::Text::create(t);
        scene.infoLabel->name = "infoLabel";
        scene.infoLabel->x = 640;
        scene.infoLabel->y = _viewOriginY + 50;
        scene.infoLabel->alpha = devMode ? 1 : 0;
        scene.infoLayer->insert(scene.infoLabel);
        scene.infoLayer->alpha = 1;
    }

    // The frame row and its progress record.
    scene.frame = vhdb().getFrame(scene.id);
    scene.frameParams = decodeParams(scene.frame, scene.id);

    // The background picture, top-left corner at (0, 0).
    if (scene.frame) {
        const std::string name = "Grafica/" + scene.frame->grafica + ".png";
        auto path = resourcePath(name);
        if (path) scene.background = engine::Image::create(*path, 1280, 800);
        if (scene.background) {
            scene.background->name = "background";
            scene.background->anchorX = 0;
            scene.background->anchorY = 0;
            scene.backgroundGroup->insert(scene.background);
        } else {
            engine::print("VHScene: no background picture " + name + " for frame " + scene.id);
        }
    } else {
        engine::print("VHScene: frame " + scene.id + " has no row in tab_frame");
    }

    // The eight layers in order, in the scene's view.
    scene.group = layer("roomGroup");
    for (const auto& l : {scene.backGroup, scene.backgroundGroup, scene.layer0, scene.graficaOggetti,
                          scene.pulsantiOggetti, scene.layer3, scene.darkness, scene.infoLayer})
        scene.group->insert(l);
    if (scene.view) scene.view->insert(scene.group);

    // The touch handler of the hotspots.
    std::weak_ptr<RoomScene*> token = scene.token_;
    scene.buttonAction = [token](const engine::TouchEvent& e) {
        auto t = token.lock();
        return t ? buttonAction(**t, e) : false;
    };

    // The frame's sheet.
    if (const SheetDescriptor* d = requireFrameSheet(scene.id)) {
        scene.sheetInfo = SheetInfo(d);
        scene.imageSheet = buildAtlas(*d);
    }

    // The developer read-out of the memory after the build.
    memoryDump();

    // The darkness overlay.
    darknessModule().getLight(scene);
}

void VHScene::_willEnterScene(RoomScene& scene) {
    if (!scene.frame) scene.frame = vhdb().getFrame(scene.id);
    scene.attenuazioneBackgroundAudio = scene.frame ? scene.frame->volume : 1;
    GameUI& ui = gameUI();
    if (!scene.frame || scene.frame->back == 0) ui.hideBackButton();
    else ui.showBackButton();
    ui.soundtrackTable = scene.frame ? split(scene.frame->soundtrack, ',') : std::vector<std::string>{};
    ui.playSoundtrack(scene.attenuazioneBackgroundAudio);
    reloadObjects(scene);
    memoryDump();
}

void VHScene::_enterScene(RoomScene& scene) {
    if (isAndroid) engine::device().setImmersive(true);
    gameUI().zizaDispose();
    if (hasSoundDirector()) sr().musicaHandler(scene.frameId());
    if (trackEvent) trackEvent(scene.id);
    vhdb().setLastVisit(scene.id);
    if (scene.frame && scene.frame->last_visit == 0) gameUI().showText(scene.frame->testo);
    memoryDump();
    darknessModule().pulse();
    gameUI().sceneFadeOut();
}

void VHScene::_exitScene(RoomScene& scene) {
    darknessModule().clear();
    darkness = nullptr;
    sceneCleaner(scene);
    // The text box goes at once, without a fade.
    if (auto& box = gameUI().boxTesto) {
        engine::tweens().cancelTarget(box);
        box->alpha = 0;
    }
    memoryDump();
}

void VHScene::_destroyScene(RoomScene& scene) {
    scene.frame.reset();
    scene.oggetti.clear();
    scene.stati.clear();
    memoryDump();
}

void VHScene::sceneCleaner(RoomScene& scene) {
    auto& p = engine::particles();
    p.stopUpdates();
    p.clear();
    scene.sheetInfo.release();
    scene.imageSheet.reset();
}

// ---- objects --------------------------------------------------------------------

void VHScene::reloadObjects(RoomScene& scene) {
    VHDB& db = vhdb();
    scene.oggetti = db.getOggetti(scene.id);
    scene.stati = db.getStati(scene.id);
    redrawObjects(scene);
}

void VHScene::redrawObjects(RoomScene& scene) {
    if (!scene.graficaOggetti || !scene.pulsantiOggetti) return;   // not created yet
    ++scene.redraws;

    // The time a redraw takes must not move the particles.
    auto& particles = engine::particles();
    const bool wasFrozen = particles.frozen();
    if (!wasFrozen) particles.freeze();

    auto sprites = engine::Group::create();
    sprites->name = "graficaOggettiContent";
    auto hotspots = engine::Group::create();
    hotspots->name = "pulsantiOggettiContent";

    const SheetDescriptor* desc = scene.sheetInfo ? &scene.sheetInfo.get() : nullptr;
    const double scale = desc && desc->scale && *desc->scale > 0 ? *desc->scale : 1;
    for (const ObjectRow& o : scene.oggetti) {
        if (o.id_stato == -1) continue;
        if (!o.grafica.empty()) {
            std::optional<int> index = desc ? desc->getFrameIndex(o.grafica) : std::nullopt;
            const engine::SheetFrame* f = index ? desc->frame(*index) : nullptr;
            std::shared_ptr<engine::Image> img;
            if (f && scene.imageSheet) img = engine::Image::create(scene.imageSheet, *index, f->width / scale, f->height / scale);
            if (img) {
                img->name = o.grafica;
                img->x = 640;
                img->y = 400;
                sprites->insert(img);
            } else {
                engine::print("VHScene: no sheet frame " + o.grafica + " in TP." + scene.id + " for object " +
                              std::to_string(o.id_oggetto));
            }
        }
        auto h = Hotspot::create(o.id_oggetto, o.X, o.Y, o.W, o.H);
        if (scene.buttonAction) h->addTouchListener(scene.buttonAction);
        hotspots->insert(h);
    }

    // The room scene's own objects among the sprites; this takes them out of
    // the old content before that one goes.
    for (const auto& [position, object] : scene.customObjOrder)
        if (object && !object->removed()) sprites->insert(std::max(0, position - 1), object);

    // The previous contents go. A redraw made while a hotspot's touch is being
    // handled keeps them alive until that handling ends.
    for (auto* old : {&scene.graficaOggettiContent, &scene.pulsantiOggettiContent}) {
        if (!*old) continue;
        (*old)->removeSelf();
        if (scene.dispatchDepth_ > 0) scene.releasedDuringDispatch_.push_back(*old);
    }
    scene.graficaOggettiContent = sprites;
    scene.pulsantiOggettiContent = hotspots;

    if (!wasFrozen) particles.wake();

    scene.graficaOggetti->insert(sprites);
    scene.pulsantiOggetti->insert(hotspots);
}

void RoomScene::setState(ObjectId object, int state) {
    vhdb().setOggettoStato(object, state);
    if (g_batch.depth > 0) {
        g_batch.written = true;
        return;
    }
    if (RoomScene* shown = drawnFrame()) VHScene::reloadObjects(*shown);
}

void RoomScene::writeStates(const std::string& frame, const std::function<void()>& writes) {
    // A batch inside another is drawn with the outer one.
    if (g_batch.depth == 0) g_batch = {0, frame, false};
    ++g_batch.depth;
    struct Leave {
        ~Leave() { --g_batch.depth; }
    } leave;   // also when `writes` throws
    if (writes) writes();
    if (g_batch.depth > 1 || !g_batch.written || g_batch.frame.empty()) return;
    if (RoomScene* shown = drawnFrame(); shown && shown->id == g_batch.frame) VHScene::reloadObjects(*shown);
}

void VHScene::setOggettoInventario(const std::string& itemKey, std::optional<int64_t> code) {
    GameUI& ui = gameUI();
    if (code == 3) {
        ui.addInventoryItem(itemKey, false);
    } else if (code == 2) {
        ui.addInventoryItem(itemKey, true);
        ui.inventoryItemSelected = itemKey;
        ui.inventorySelectionDraw();
    } else if (code == 1) {
        ui.addInventoryItem(itemKey, true);
    } else {
        ui.removeInventoryItem(itemKey);
    }
}

void VHScene::addPagine(std::string_view pageList) {
    VHDB& db = vhdb();
    for (const auto& page : split(pageList, ';')) db.addBookPage(NumId(page));
}

}  // namespace vh
