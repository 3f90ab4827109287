#include "runtime/effects/Paura.h"

#include "engine/files/Files.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"

namespace vh {

namespace {

const Paura::View kViews[] = {
    {110100, 110119, "ghost_redman"},
    {150000, 150032, "ghost_girl"},
    {190000, 190015, "ghost_simon"},
    {220000, 220014, "ghost_simon2"},
};

}  // namespace

Paura::Paura(engine::Loop&) {}

const Paura::View* Paura::viewOf(int64_t view) {
    for (const auto& v : kViews)
        if (v.view == view) return &v;
    return nullptr;
}

void Paura::init(const std::shared_ptr<engine::Group>& layer, FlashCallback onFlash) {
    // The frame that can show a ghost cleans it at its exit.
    cleanOnExit_.tie([ref = live_.ref()] {
        if (Paura* p = ref.get()) p->clean();
    });
    callback = std::move(onFlash);
    scena = toInteger(currentSceneName());
    // The ghost pictures come from their own sheet.
    sheetInfo = requireSheet("TP.ghost");
    imageSheet = sheetInfo ? buildAtlas(*sheetInfo) : nullptr;
    // The flash picture over the whole canvas.
    auto path = engine::files().path(engine::Folder::Resource, "darkness/00_flash.png");
    flash = path ? engine::Image::create(*path, 1280, 800) : nullptr;
    if (flash) {
        flash->x = 640;
        flash->y = 400;
        flash->blendMode = engine::BlendMode::Add;
        flash->alpha = 0;
        if (layer) layer->insert(flash);
    }
    // No ghost chosen yet for this frame.
    statoId.reset();
    stato.reset();
    ghost.reset();
    const View* v = scena ? viewOf(*scena) : nullptr;
    if (!v) return;
    statoId = v->flag;
    stato = vhdb().getOggettoStato(v->flag);
    if (sheetInfo && imageSheet) ghost = newImageFromSheet(*sheetInfo, imageSheet, v->ghostFrame);
    if (ghost) {
        ghost->alpha = 0;
        if (layer) layer->insert(ghost);
    }
}

void Paura::showGhost() {
    // Only an unseen ghost of a frame that has one shows.
    if (!ghost || !statoId || stato != 0) return;
    // Seen: the ghost does not come back (no state hook is called).
    RoomScene::setState(*statoId, -1);
    // The ghost's cry.
    gameUI().playAudio("trg_flash", 1);
    // The ghost at the centre of the canvas.
    ghost->alpha = 1;
    ghost->x = 640;
    ghost->y = 400;
    engine::TweenOptions g;
    g.time = kGhostTime;
    engine::tweens().to(ghost, {{"alpha", 0}}, g);
    // The flash fades out over the scene.
    if (flash) {
        engine::TweenOptions f;
        f.time = kFlashTime;
        engine::tweens().from(flash, {{"alpha", 0.7}}, f);
    }
    // The frame is told of the flash, for its darkness.
    if (callback) callback(std::nullopt);
}

void Paura::clean() {
    if (ghost) ghost->removeSelf();
    ghost.reset();
    if (flash) flash->removeSelf();
    flash.reset();
    statoId.reset();
    sheetInfo = nullptr;
    imageSheet.reset();
}

Paura& paura() { return engine::loop().service<Paura>(); }

}  // namespace vh
