/*
 * Runs a strike loop as two timer steps that arm each other. start() makes one check: a miss waits
 * a loop delay and passes through light(), a strike sets the flicker time left, takes the first
 * flicker step, then plays a sound and picks the pictures. light() toggles the group and re-arms
 * itself until the time left falls below zero, then arms start() again. Both steps need an
 * instance made by init(), which holds the time left and the two timer ids they share.
 */
#include "runtime/effects/Thunder.h"

#include "engine/files/Files.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"

namespace vh::thunder {

namespace {

engine::SoundHandle loadCry(const std::string& name) {
    auto& files = engine::files();
    std::string file = "Audio/" + name + (isApple ? ".m4a" : ".ogg");
    // The desktop resources carry Ogg files only.
    if (isApple && !files.exists(engine::Folder::Resource, file)) file = "Audio/" + name + ".ogg";
    return engine::audio().loadSound(file);
}

double uniformIn(double a, double b) { return a + engine::loop().random().uniform() * (b - a); }

// The timer holds the instance weakly, so a waiting step does not keep it alive. Seconds become
// milliseconds here: 4 gives 4000.
void arm(engine::TimerId& slot, double seconds, const std::shared_ptr<Instance>& inst, bool check) {
    std::weak_ptr<Instance> w = inst;
    slot = engine::timers().performWithDelay(seconds * 1000, [w, check] {
        auto i = w.lock();
        if (!i) return;
        if (check) start(i);
        else light(i);
    });
}

}  // namespace

std::shared_ptr<Instance> init(const Params& params) {
    auto inst = std::make_shared<Instance>();
    inst->params = params;
    inst->thunderGroup = engine::Group::create();
    for (const auto& name : inst->params.suoni) inst->suoniArray.push_back(loadCry(name));
    for (const auto& path : inst->params.grafiche) {
        auto full = engine::files().path(engine::Folder::Resource, path);
        auto img = full ? engine::Image::create(*full, inst->params.w, inst->params.h) : nullptr;
        // A picture that cannot be opened is left out, so thunderArray may be shorter than
        // grafiche.
        if (!img) continue;
        img->anchorX = 0;
        img->anchorY = 0;
        img->x = 0;
        img->y = 0;
        img->alpha = 0;
        inst->thunderGroup->insert(img);
        inst->thunderArray.push_back(img);
    }
    if (!inst->params.thunderInverted) inst->thunderGroup->alpha = 0;
    return inst;
}

void start(const std::shared_ptr<Instance>& inst) {
    if (!inst) return;
    auto& rnd = engine::loop().random();
    const Params& p = inst->params;
    // The draws of this check.
    const double r = rnd.uniform();
    // Drawn before the branch, so a miss uses up the same two random values as the start of a
    // strike.
    const double d = uniformIn(p.thunderDurationMin, p.thunderDurationMax);
    if (r < p.thunderChance) {
        // No strike: the flicker step finds no time left and waits again.
        inst->duration = 0;
        // light() then takes the time left from 0 to below zero and waits a second delay: with 4
        // seconds, a miss puts the next check about 8 seconds away.
        arm(inst->lightTimer, p.thunderLoopDelay, inst, false);
        return;
    }
    // A strike.
    inst->duration = d;
    light(inst);
    const double v = uniformIn(0.2, 1.0);
    if (!inst->suoniArray.empty()) {
        const auto& sound =
            inst->suoniArray[static_cast<size_t>(rnd.range(1, static_cast<int>(inst->suoniArray.size())) - 1)];
        auto& audio = engine::audio();
        // With no free channel the strike is silent but still flickers.
        if (auto channel = audio.findFreeChannel()) {
            audio.setVolume(*channel, v * settings.volumeSfx);
            engine::PlayOptions o;
            o.channel = *channel;
            if (audio.play(sound, o)) inst->lastChannel = *channel;
        }
    }
    if (!inst->thunderArray.empty()) {
        // The first k pictures show: of three with k 2, the alphas are 1, 1, 0.
        const int k = rnd.range(1, static_cast<int>(inst->thunderArray.size()));
        for (size_t i = 0; i < inst->thunderArray.size(); ++i)
            inst->thunderArray[i]->alpha = static_cast<int>(i) < k ? 1 : 0;
    }
}

void light(const std::shared_ptr<Instance>& inst) {
    if (!inst) return;
    const Params& p = inst->params;
    auto& g = *inst->thunderGroup;
    // Rest and flash levels.
    const double rest = p.thunderInverted ? 1 : 0;
    const double flash = p.thunderInverted ? uniformIn(0, 0.4) : uniformIn(0.6, 1);
    // The step.
    const double s = uniformIn(0, 0.05);
    // Toggle.
    g.alpha = g.alpha != rest ? rest : flash;
    // Time left.
    inst->duration -= s;
    // The step that uses up the time also returns the group to its rest level, so a strike that
    // runs out does not leave it lit.
    if (inst->duration < 0) {
        inst->duration = 0;
        g.alpha = rest;
        arm(inst->startTimer, p.thunderLoopDelay, inst, true);
    } else {
        arm(inst->lightTimer, s, inst, false);
    }
}

void stop(const std::shared_ptr<Instance>& inst) {
    if (!inst) return;
    auto& timers = engine::timers();
    if (inst->startTimer) timers.cancel(inst->startTimer);
    if (inst->lightTimer) timers.cancel(inst->lightTimer);
    inst->startTimer = inst->lightTimer = 0;
}

}  // namespace vh::thunder
