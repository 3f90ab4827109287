/*
 * Serves one frame's strikes from a single shared object. start() ties clean() to the visit,
 * builds the flash picture and arms a timer; accendiLampo() then plays a sound, arms its own
 * successor, tweens the picture and calls the callback with the same flash time. A strike without
 * a picture still sounds and still calls the callback.
 */
#include "runtime/effects/Tuono.h"

#include "engine/files/Files.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"

namespace vh {

std::optional<engine::BlendMode> blendModeByName(std::string_view name) {
    if (name == "add") return engine::BlendMode::Add;
    if (name == "screen") return engine::BlendMode::Screen;
    if (name == "multiply") return engine::BlendMode::Multiply;
    if (name == "normal") return engine::BlendMode::Normal;
    return std::nullopt;
}

const std::vector<std::string>& Tuono::defaultSounds() {
    static const std::vector<std::string> s = {"rnd_tuono_interno_1", "rnd_tuono_interno_2"};
    return s;
}

Tuono::Tuono(engine::Loop&) {}

Tuono::~Tuono() = default;

void Tuono::start(const std::shared_ptr<engine::Group>& layer, RoomScene& scene, FlashCallback flash,
                  std::vector<std::string> sounds, std::optional<std::string> picture) {
    start(layer, scene.sheetInfo, scene.imageSheet, std::move(flash), std::move(sounds), std::move(picture));
}

void Tuono::start(const std::shared_ptr<engine::Group>& layer, const SheetInfo& sheetInfo,
                  const std::shared_ptr<engine::ImageSheet>& imageSheet, FlashCallback flash,
                  std::vector<std::string> sounds, std::optional<std::string> picture) {
    // The frame that starts the strikes ends them at its exit.
    cleanOnExit_.tie([ref = token_.ref()] {
        // The reference gives null once the object is gone, so an exit that comes later does
        // nothing.
        if (Tuono* t = ref.get()) t->clean();
    });
    // The group of the flash, centred on the canvas.
    auto group = engine::Group::create();
    group->x = 640;
    group->y = 400;
    if (layer) layer->insert(group);

    // Settings of every start.
    lampoSpeedMin = 400;
    // The flash and delay bounds are written over here, so a value set before start() is lost,
    // while the volume bounds and blendMode keep theirs.
    lampoSpeedMax = 800;
    minDelay = 3000;
    maxDelay = 30000;
    firstDelayMin = 5000;
    firstDelayMax = 10000;
    callback = std::move(flash);
    customGraph = std::move(picture);
    audioArr = sounds.empty() ? defaultSounds() : std::move(sounds);

    // The flash picture. A descriptor reached after its release raises the
    // released-descriptor error, as any late reach of it does.
    const SheetDescriptor* descriptor = nullptr;
    if (sheetInfo.released() || sheetInfo) descriptor = &sheetInfo.get();
    std::shared_ptr<engine::Image> picture1;
    // The sheet's own frame wins over a picture file, even when the caller names one.
    if (descriptor && descriptor->getFrameIndex("lampo") && imageSheet) {
        picture1 = newImageFromSheet(*descriptor, imageSheet, "lampo");
        // The position counts from the group, so 0, 0 lands at 640, 400 on the canvas.
        if (picture1) picture1->x = picture1->y = 0;
    } else if (customGraph) {
        auto path = engine::files().path(engine::Folder::Resource, *customGraph);
        if (path) picture1 = engine::Image::create(*path, 1280, 800);
    } else {
        engine::print(std::string(36, '@') + "NO GRAFICA LAMPO");
    }
    lampo = picture1;

    // Hidden until a strike.
    if (lampo) {
        group->insert(lampo);
        lampo->alpha = 0;
        if (blendMode) lampo->blendMode = *blendMode;
    }

    // The first strike.
    std::weak_ptr<Tuono*> w = token_;
    timerLampo = engine::timers().performWithDelay(engine::loop().random().range(firstDelayMin, firstDelayMax), [w] {
        if (auto t = w.lock()) (*t)->accendiLampo();
    });
}

void Tuono::accendiLampo() {
    auto& rnd = engine::loop().random();
    // The thunder.
    if (!audioArr.empty()) {
        const std::string& name = audioArr[static_cast<size_t>(rnd.range(1, static_cast<int>(audioArr.size())) - 1)];
        // A draw of 73 gives volume 0.73.
        const double volume = rnd.range(minAudio, maxAudio) * 0.01;
        gameUI().playAudio(name, volume);
    }
    // The flash time.
    const int d = rnd.range(lampoSpeedMin, lampoSpeedMax);
    lampoSpeed = d;
    // The next strike: never two timers at once.
    if (timerLampo) engine::timers().cancel(timerLampo);
    std::weak_ptr<Tuono*> w = token_;
    // The pause counts from the strike's beginning. With the bounds of start(), a flash lasts 800
    // ms at most and the pause 3000 ms at least, so one flash is over before the next.
    timerLampo = engine::timers().performWithDelay(rnd.range(minDelay, maxDelay), [w] {
        if (auto t = w.lock()) (*t)->accendiLampo();
    });
    // The picture jumps to 0.8 and bounces out.
    if (lampo) {
        // The tween runs from 0.8 to the alpha the picture has now, so that must be 0 first; a
        // strike during a flash would otherwise end half lit.
        lampo->alpha = 0;
        engine::TweenOptions o;
        o.time = d;
        o.easing = engine::Easing("inOutBounce");
        o.tag = Darkness::kFlashTag;
        engine::tweens().from(lampo, {{"alpha", 0.8}}, o);
    }
    // The frame's flash.
    if (callback) callback(static_cast<engine::Ms>(d));
}

// The id alone is not enough, since a timer that has fired leaves it non-zero.
bool Tuono::running() const { return timerLampo != 0 && engine::timers().exists(timerLampo); }

// Puts back the settings that start() leaves alone, so the next frame does not inherit them.
// callback and audioArr stay until the next start() replaces them.
void Tuono::clean() {
    customGraph.reset();
    blendMode.reset();
    minAudio = 50;
    maxAudio = 100;
    if (lampo) {
        engine::print("t.lampo CLEANED");
        lampo->removeSelf();
        lampo.reset();
    }
    if (timerLampo) {
        engine::timers().cancel(timerLampo);
        timerLampo = 0;
    }
    // The tag is the darkness flash's own, so other tweens that carry it are cancelled along with
    // the picture's.
    engine::tweens().cancelTag(Darkness::kFlashTag);
}

Tuono& tuono() { return engine::loop().service<Tuono>(); }

}  // namespace vh
