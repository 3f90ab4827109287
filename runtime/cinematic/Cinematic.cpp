/*
 * Drives a flashback from its paused track to the change of frame, as fixed steps around hooks
 * that a subclass fills. init() builds the groups and pictures at alpha 0, play() takes over the
 * HUD and the sound and hands control to timeline(), and clear() undoes that and leaves. Pictures
 * are shared by name through `elements`, which is how play() finds them and clear() removes them.
 * The flags played_, soundTaken_, cleared_ and finished_ keep these steps in order and turn
 * repeated calls into no-ops.
 */
#include "runtime/cinematic/Cinematic.h"

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "engine/files/Files.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/hud/GameUI.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

namespace {
constexpr double kCoverW = 1480, kCoverH = 1000;
constexpr engine::Ms kClearFade = 2000;

// A file that is not found gives null; picture() then registers nothing, and element() answers
// null for that name.
std::shared_ptr<engine::Image> resourcePicture(const std::string& name, double w, double h) {
    auto path = engine::files().path(engine::Folder::Resource, name);
    return path ? engine::Image::create(*path, w, h) : nullptr;
}
}  // namespace

Cinematic::Cinematic(CinematicSetup setup) : setup_(std::move(setup)) {}
Cinematic::~Cinematic() = default;

// ---- set-up --------------------------------------------------------------------------

bool Cinematic::init(std::shared_ptr<engine::Group> group) {
    if (!group) {
        engine::print(setup_.tag + ": init without a group");
        return false;
    }
    gruppo = std::move(group);
    elements.clear();
    played_ = soundTaken_ = cleared_ = finished_ = false;
    loadTrack();
    drawInit();
    return true;
}

// Pausing at once holds the track until play() resumes it in step with the pictures. When no track
// can be had, the channel and handle are left alone and the pictures are still built.
void Cinematic::loadTrack() {
    auto played = setup_.loopTrack ? gameUI().loopAudio(setup_.track, 1) : gameUI().playAudio(setup_.track, 1);
    if (!played) return;
    audioChan = played->channel;
    autoHand = played->sound;
    engine::audio().pause(played->channel);
}

void Cinematic::drawInit() {
    mainGrp = engine::Group::create();
    mainGrp->x = 640;
    mainGrp->y = 400;
    gruppo->insert(mainGrp);
    dietro = engine::Group::create();
    particelle = engine::Group::create();
    centro = engine::Group::create();
    davanti = engine::Group::create();
    mainGrp->insert(dietro);
    if (centroBelowParticles) {
        mainGrp->insert(centro);
        mainGrp->insert(particelle);
    } else {
        mainGrp->insert(particelle);
        mainGrp->insert(centro);
    }
    mainGrp->insert(davanti);

    // The backdrop swallows every tap that reaches it, so no hotspot of the
    // host answers while the cinematic plays.
    auto black = coverRect(dietro, {0, 0, 0, 1});
    black->isHitTestable = true;
    black->addTouchListener([](const engine::TouchEvent&) { return true; });
    elements["blackBg"] = black;
    picture("bg", "flashback/f1_bg1.png", 1280, 800, dietro);
    fiaccolaGrp = engine::Group::create();
    // The subclass draws before the camera is added, so the camera lies over whatever it put into
    // davanti. One that registers its own "camera" keeps it, and the default is skipped.
    drawOwn();
    if (!elements.count("camera")) picture("camera", "flashback/f1_camera.png", 2000, 1500, davanti);
    // Registered elements start invisible whatever alpha drawOwn() gave them; play() or the
    // timeline has to bring them up.
    for (auto& [name, e] : elements) e->alpha = 0;
}

std::shared_ptr<engine::Group> Cinematic::torchParent() const { return torchInFront ? davanti : centro; }

std::shared_ptr<engine::Image> Cinematic::picture(const std::string& name, const std::string& file, double w,
                                                  double h, const std::shared_ptr<engine::Group>& into, double x,
                                                  double y) {
    auto img = resourcePicture(file, w, h);
    if (!img) return nullptr;
    img->name = name;
    img->x = x;
    img->y = y;
    img->alpha = 0;
    if (into) into->insert(img);
    elements[name] = img;
    return img;
}

std::shared_ptr<engine::DisplayObject> Cinematic::element(const std::string& name) const {
    auto it = elements.find(name);
    return it == elements.end() ? nullptr : it->second;
}

// Inside mainGrp at (640, 400) the rectangle spans x from -840 to 640 and y from -600 to 400,
// which is -200 to 1280 and -200 to 800 on the canvas: the 1280 x 800 picture is covered, with the
// surplus at the left and top.
std::shared_ptr<engine::Rect> Cinematic::coverRect(const std::shared_ptr<engine::Group>& into, engine::Color fill) {
    auto r = engine::Rect::create(-100, -100, kCoverW, kCoverH);
    r->fill = fill;
    if (into) into->insert(r);
    return r;
}

bool Cinematic::defineType(const std::string& record, const std::string& name,
                           const std::shared_ptr<engine::Group>& drawIn) {
    const engine::ParticleType* t = requireParticleType(record);
    if (!t) return false;
    // Works on a copy, so setting drawParent leaves the shared record as it was for its other
    // users.
    engine::ParticleType def = *t;
    if (drawIn) def.drawParent = drawIn;
    return engine::particles().defineType(name, def);
}

void Cinematic::emitter(const std::string& name, double x, double y, const std::shared_ptr<engine::Group>& into,
                        double scale, const std::vector<std::pair<std::string, double>>& types) {
    auto& p = engine::particles();
    p.createEmitter(name, x, y, 0, true);
    for (const auto& [type, rate] : types) p.attach(name, type, rate, 9999, 0);
    p.setEmitterScale(name, scale);
    if (auto g = p.emitterGroup(name); g && into) into->insert(g);
}

void Cinematic::particles() {
    defineType("flashback/noiseGfx", "noiseGfx");
    emitter("noise", 0, 0, particelle, setup_.grainScale, {{"noiseGfx", setup_.grainRate}});
    // The subclass's types and emitters exist before timeline() runs, so its steps can start them
    // by name; only the grain is started here.
    ownParticles();
    auto& p = engine::particles();
    p.start("noise");
    p.startUpdates();
}

// ---- helpers of the timeline ---------------------------------------------------------------

engine::TimerId Cinematic::at(engine::Ms ms, std::function<void()> fn) {
    // The reference answers null once the cinematic is destroyed, so a timer that outlasts it
    // drops fn instead of running it on a dead object.
    auto ref = live_.ref();
    return engine::timers().performWithDelay(ms, [ref, fn = std::move(fn)] {
        if (ref.get()) fn();
    });
}

// Tagged tweens stop when clear() cancels the tag; an untagged one survives that. The completion
// is guarded by liveness in the same way as in at().
engine::TweenId Cinematic::tween(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props,
                                 engine::Ms time, engine::Ms delay, engine::Easing easing, bool tagged,
                                 std::function<void()> onComplete) {
    std::function<void()> done;
    if (onComplete) {
        done = [ref = live_.ref(), onComplete = std::move(onComplete)] {
            if (ref.get()) onComplete();
        };
    }
    return tweenTo(target, std::move(props), time, delay, easing, tagged ? setup_.tag : std::string(), std::move(done));
}

void Cinematic::pulse(const engine::ObjectPtr& object, engine::Ms time, bool up) {
    if (!object) return;
    // Each leg starts the next from its completion, so the chain holds the object weakly: once the
    // picture is released, the pulse ends by itself.
    std::weak_ptr<engine::DisplayObject> w = object;
    tween(object, {{"alpha", up ? 1.0 : 0.0}}, time, 0, {}, true, [this, w, time, up] {
        if (auto o = w.lock()) pulse(o, time, !up);
    });
}

void Cinematic::rotate(const engine::ObjectPtr& object, engine::Ms time, std::optional<double> angle) {
    if (!angle) {
        engine::print(setup_.tag + ": rotate without an angle");
        return;
    }
    if (!object) return;
    std::weak_ptr<engine::DisplayObject> w = object;
    // With play()'s values, 4 degrees and 3500 ms, the first leg goes from the present rotation to
    // 4, and each later one swings 8 degrees, to -4 and back.
    const double a = *angle;
    tween(object, {{"rotation", a}}, time, 0, engine::easing::inQuad, true, [this, w, time, a] {
        if (auto o = w.lock()) rotate(o, time, -a);
    });
}

void Cinematic::flashPulse() {
    if (!flash) return;
    const double was = flash->alpha;
    flash->alpha = 1;
    tween(flash, {{"alpha", was}}, setup_.flashTime);
}

// Checked before the channel is resumed or stopped, because a channel number alone does not tell
// whose sound is on it.
bool Cinematic::trackOnChannel() const { return SoundDirector::carries(audioChan, autoHand); }

// ---- play -------------------------------------------------------------------------------------

void Cinematic::play() {
    // Without a successful init() nothing is hidden or silenced, and a second call cannot double
    // the timeline.
    if (!mainGrp || played_) return;
    played_ = true;
    gameUI().closeInventory(500);
    gameUI().hide();
    auto& director = sr();
    director.musicPause();
    director.stopSuoniRandom();
    director.checkPioggia();
    soundTaken_ = true;
    if (trackOnChannel()) engine::audio().resume(*audioChan);

    auto bg = element("bg"), camera = element("camera"), black = element("blackBg");
    if (setup_.backdropFades) {
        tween(black, {{"alpha", 1}}, 1000);
        tween(bg, {{"alpha", 1}}, 2000);
        tween(camera, {{"alpha", 1}}, 2000);
    } else {
        for (auto& o : {black, bg, camera})
            if (o) o->alpha = 1;
    }
    rotate(camera, setup_.swayHalf, 4);
    // Made last, the flash covers the camera and the other pictures of davanti. Being in
    // `elements`, it is removed by clear() with them.
    flash = coverRect(davanti, {1, 1, 1, 1});
    flash->alpha = 0;
    flash->blendMode = setup_.flashBlend;
    elements["flash"] = flash;
    particles();
    timeline();
}

void Cinematic::endFlash() {
    if (!davanti) return;
    // Kept out of `elements`, so clear() does not remove it with the pictures: it stays to fade
    // out with mainGrp. The caller raises its alpha.
    endRect = coverRect(davanti, {0, 0, 0, 1});
    endRect->alpha = 0;
}

// Resetting both members makes a second call harmless, as when abandon() follows a finished fade.
void Cinematic::releaseTrack() {
    if (trackOnChannel()) engine::audio().stop(*audioChan);
    if (autoHand) engine::audio().dispose(autoHand);
    autoHand.reset();
    audioChan.reset();
}

void Cinematic::giveSoundBack() {
    if (!soundTaken_) return;
    soundTaken_ = false;
    auto& director = sr();
    director.musicResume();
    director.startSuoniRandom();
    director.checkPioggia();
}

void Cinematic::goNext() {
    // Set before the scene change, because leaving the host leads to abandon(), which must then do
    // nothing. Where clear() did not release the track, this lets it play on.
    finished_ = true;
    if (setup_.directChange) engine::scenes().gotoScene(setup_.nextFrame);
    else gotoScene(setup_.nextFrame);
}

void Cinematic::clear() {
    if (cleared_) return;
    cleared_ = true;
    unlockAchievement(setup_.achievement);
    for (auto& [name, e] : elements)
        if (e) e->removeSelf();
    elements.clear();
    flash.reset();
    if (setup_.ownGroupFade) {
        // The HUD, the track's release and the scene change wait for the fade's end. The tag is
        // cancelled only there, since the fade carries it too and would be stopped with the rest.
        tween(mainGrp, {{"alpha", 0}}, kClearFade, 0, {}, true, [this] {
            gameUI().show();
            if (endRect) endRect->removeSelf();
            endRect.reset();
            engine::tweens().cancelTag(setup_.tag);
            releaseTrack();
            goNext();
        });
        // The room's sound returns while the fade still runs. If the host is left during those
        // 2000 ms, finished_ is still false, so abandon() releases the track but finds no sound
        // left to give back.
        giveSoundBack();
        auto& p = engine::particles();
        p.stopUpdates();
        p.clear();
        return;
    }
    // Without a fade everything happens in this one call, and the track is not released.
    engine::tweens().cancelTag(setup_.tag);
    auto& p = engine::particles();
    p.stopUpdates();
    p.clear();
    gameUI().show();
    giveSoundBack();
    goNext();
}

void Cinematic::abandon() {
    if (finished_) return;
    // A track that plays once is not the visit's: it is stopped by hand.
    releaseTrack();
    giveSoundBack();
}

}  // namespace vh
