/*
 * Runs the darkness overlay of the frame on show. getLight places the picture at alpha 0, pulse
 * starts a cycle in which pulseOut and pulseIn start each other when their tweens complete, and
 * clear ends it. The pulse changes the picture's alpha and a flash the group's, so neither
 * overwrites the other. visit_ grows in getLight and clear; completions and flash callbacks
 * compare it with the value they captured, which stops work left over from an earlier frame.
 */
#include "runtime/scene/Darkness.h"

#include "engine/files/Files.h"
#include "runtime/scene/VHScene.h"

namespace vh {

Darkness::Darkness(engine::Loop&) {}

Darkness& darknessModule() { return engine::loop().service<Darkness>(); }

void Darkness::getLight(RoomScene& scene) {
    ++visit_;
    serving_ = true;
    std::shared_ptr<engine::Group> g = scene.customDarknessLevel ? scene.customDarknessLevel : scene.darkness;
    gruppo_ = g;

    pulseInTime = 3000;
    pulseOutTime = 2000;
    alphaMax = 1;
    alphaMin = 0.8;

    // Removes a picture left by an earlier call, so two overlays never lie on each other when
    // getLight runs again without a clear.
    if (auto old = luce_.lock()) old->removeSelf();
    luce_.reset();

    // A grafica of "cantina" gives "darkness/cantina.png"; a scene without a frame gives just
    // ".png".
    const std::string fileName = (scene.frame ? scene.frame->grafica : std::string()) + ".png";
    const std::string name = "darkness/" + fileName;
    auto& files = engine::files();
    std::shared_ptr<engine::Image> overlay;
    if (g && files.exists(engine::Folder::Resource, name))
        if (auto path = files.path(engine::Folder::Resource, name)) overlay = engine::Image::create(*path, 1280, 800);
    if (!overlay) {
        engine::print("no luce per tp" + fileName);
        // Ends any breathing still running from an earlier frame, as this one has no picture to
        // move.
        engine::tweens().cancelTag(kPulseTag);
        return;
    }
    overlay->name = "darkness:" + fileName;
    overlay->x = 640;
    overlay->y = 400;
    overlay->alpha = 0;
    g->insert(overlay);
    luce_ = overlay;
}

void Darkness::pulse() {
    if (luce_.lock()) pulseOut();
}

void Darkness::pulseOut() {
    auto overlay = luce_.lock();
    if (!overlay) return;
    // Only one pulse tween may drive the alpha; a second call to pulse would otherwise leave two
    // running.
    if (pulseTween_) engine::tweens().cancel(pulseTween_);
    const uint64_t visit = visit_;
    // The settings are read anew at each half of the cycle. With the defaults, a fall of 2000 ms
    // and a rise of 3000 ms make a cycle of 5 seconds.
    pulseTween_ = engine::tweens().to(overlay, {{"alpha", alphaMin}},
                                      {.time = pulseOutTime, .tag = kPulseTag, .onComplete = [this, visit] {
                                           if (visit == visit_) pulseIn();
                                       }});
}

void Darkness::pulseIn() {
    auto overlay = luce_.lock();
    if (!overlay) return;
    if (pulseTween_) engine::tweens().cancel(pulseTween_);
    const uint64_t visit = visit_;
    pulseTween_ = engine::tweens().to(overlay, {{"alpha", alphaMax}},
                                      {.time = pulseInTime, .tag = kPulseTag, .onComplete = [this, visit] {
                                           // A completion from an earlier visit must not start a
                                           // fall on the next frame's picture.
                                           if (visit == visit_) pulseOut();
                                       }});
}

void Darkness::lampoIn(std::optional<engine::Ms> durationMs) {
    auto g = gruppo_.lock();
    if (!g) return;   // no frame served: a late flash touches nothing
    // The drop is immediate; only the way back is a tween.
    g->alpha = 0.1;
    lampoOut(durationMs);
}

void Darkness::lampoOut(std::optional<engine::Ms> durationMs) {
    auto g = gruppo_.lock();
    if (!g) return;
    engine::tweens().to(g, {{"alpha", 1}}, {.time = durationMs, .easing = engine::easing::inOutBounce, .tag = kFlashTag});
}

void Darkness::clear() {
    if (auto overlay = luce_.lock()) overlay->removeSelf();
    luce_.reset();
    auto& tw = engine::tweens();
    tw.cancelTag(kPulseTag);
    tw.cancelTag(kFlashTag);
    pulseTween_ = 0;
    gruppo_.reset();
    serving_ = false;
    // Raised here as well as in getLight, so callbacks bound to this frame go stale at its exit
    // and not only when the next one begins.
    ++visit_;
}

FlashCallback Darkness::lampoCallback() {
    const uint64_t visit = visit_;
    // The callback may be kept by a module that outlives this loop: it
    // reaches the module only while the module exists.
    std::weak_ptr<Darkness*> token = token_;
    return [token, visit](std::optional<engine::Ms> durationMs) {
        auto t = token.lock();
        if (!t) return;
        Darkness& d = **t;
        // Both tests are needed: a callback taken between clear and the next getLight has the
        // current visit number, yet no frame is being served.
        if (visit == d.visit_ && d.serving_) d.lampoIn(durationMs);
    };
}

}  // namespace vh
