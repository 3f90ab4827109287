// The four flashbacks that close the acts of the story, each on its host
// frame (300100 to 300400): a room scene with no pictures of its own that
// builds its cinematic at create and plays it from its enter step.
//
//   flash1 (300100): roses, the house, a torch passing; ends in 60000.
//   flash2 (300200): a rose whirling away in flames, a figure, a goat's head;
//                    plays only when entered from 100000, ends in 110000.
//   flash3 (300300): a pyre, a bear, a crowd with a torch; ends in 230000.
//   flash4 (300400): a rite, a ring of fire, a spinning eye; ends in 260200.
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "runtime/cinematic/Cinematic.h"
#include "runtime/core/SceneChange.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using engine::BlendMode;
using namespace engine::easing;

// The display root: emitters that lie above every layer of the frame.
std::shared_ptr<engine::Group> displayRoot() {
    // Gives null when no display exists, for example when the frame is built without a screen.
    return engine::Display::exists() ? engine::Display::current().stagePtr() : nullptr;
}

// The pointer may be null, so callers test it before writing. A change reaches every emitter that
// uses the type, not just one of them.
engine::ParticleType* typeNamed(const char* name) { return engine::particles().type(name); }

// ---- the first flashback ------------------------------------------------------------------

class Flash1 : public Cinematic {
public:
    // The fields are named and must keep the order in which the setup struct declares them; those
    // left out keep their defaults.
    Flash1()
        : Cinematic({.tag = "flash1", .track = "sys_flashback_1", .loopTrack = true, .grainRate = 0.8,
                     .grainScale = 5, .backdropFades = true, .swayHalf = 10000, .flashTime = 600,
                     .achievement = "atto1", .nextFrame = "60000"}) {}

protected:
    void drawOwn() override {
        auto red = engine::Rect::create(0, 0, 1300, 850);
        red->fill = {1, 0, 0, 1};
        red->blendMode = BlendMode::Multiply;
        dietro->insert(red);
        // The rect is not made by picture(), so it is entered by hand under the name that the step
        // at 10000 looks up.
        elements["redBg"] = red;
        picture("rose1", "flashback/f1_rose1.png", 628, 798, centro);
        picture("rose2", "flashback/f1_rose2.png", 730, 750, centro);
        picture("casa", "flashback/f1_casa.png", 1280, 537, centro);
        picture("rose3", "flashback/f1_rose3.png", 521, 788, centro);
        // The torch picture and its flame emitter both hang on this group, so moving the group's x
        // carries them across together.
        centro->insert(fiaccolaGrp);
        picture("fiaccola", "flashback/f1_fiaccola.png", 66, 352, fiaccolaGrp);
        picture("darkness", "flashback/f1_darkness.png", 1280, 800, davanti);
    }

    void ownParticles() override {
        defineType("flash1/Flame", "Flame", fiaccolaGrp);
        defineType("flash1/Smoke", "Smoke", centro);
        // The emitter is only created here. It sits 80 px above the group's origin and gives off
        // nothing until the step at 5000 starts it by the same name.
        emitter("fiaccola", 0, -80, fiaccolaGrp, 1, {{"Flame", 3}, {"Smoke", 3}});
    }

    // The delays given to at() count from the call, so all steps below share one zero and their
    // order in the source does not matter: the one at 18000 stands before the one at 10000. In
    // tween() the first number is the duration and the second the delay.
    void timeline() override {
        auto e = [this](const char* n) { return element(n); };
        // A picture that is missing is skipped, so the rest of the flashback still plays.
        auto set = [](const engine::ObjectPtr& o, double x, double y) {
            if (o) {
                o->x = x;
                o->y = y;
            }
        };
        set(e("rose1"), 358, -2);
        set(e("rose2"), -297, 36);
        set(e("casa"), -79, 115);
        set(e("rose3"), -27, 236);
        // The rose waits at a tenth of its size; it shrinks further from 11000 and grows to full
        // size only at 16500.
        if (auto r3 = e("rose3")) r3->xScale = r3->yScale = 0.1;
        if (auto f = e("fiaccola")) f->alpha = 1;
        fiaccolaGrp->x = -900;
        fiaccolaGrp->y = 243;
        pulse(e("darkness"), 3000, true);

        at(2000, [this, e] {
            // The first rose drifts from 2000 to 9000, appears between 2450 and 2500 and fades out
            // between 4000 and 6000. The second fades in from 3000 to 6000 and out from 6500 to
            // 7500, so the two overlap.
            tween(e("rose1"), {{"x", 308}}, 7000);
            tween(e("rose1"), {{"alpha", 0.8}}, 50, 450);
            tween(e("rose1"), {{"alpha", 0}}, 2000, 2000);
            tween(e("rose2"), {{"alpha", 0.8}}, 3000, 1000);
            tween(e("rose2"), {{"alpha", 0}}, 1000, 4500, inQuad);
            tween(e("rose2"), {{"x", -247}}, 15000, 500);
        });
        at(5000, [this, e] {
            tween(e("casa"), {{"alpha", 0.8}}, 5000);
            tween(e("casa"), {{"x", -69}}, 13000);
            engine::particles().start("fiaccola");
            // The group was parked at -900 and jumps to the other side first, then crosses 1800 px
            // in 8000 ms, from 5000 to 13000.
            fiaccolaGrp->x = 900;
            tween(fiaccolaGrp, {{"x", -900}}, 8000, 0, inQuad);
            if (auto f = e("fiaccola")) {
                f->y = 10;
                // The sway of the torch needs iterations, which the tween() calls here do not
                // take, so it goes to the engine directly. The cinematic's tag must then be set by
                // hand, to keep this tween grouped with the others.
                engine::TweenOptions o;
                o.time = 2500;
                o.iterations = 0;
                o.easing = continuousLoop;
                o.tag = setup_.tag;
                engine::tweens().to(f, {{"y", 0}}, o);
            }
        });
        at(18000, [] { engine::particles().stop("fiaccola"); });
        at(10000, [this, e] {
            if (auto* t = typeNamed("noiseGfx")) t->colorChange = {1, 0, 0};
            // Twice the grainRate of 0.8 given in the constructor.
            engine::particles().setRate("noise", "noiseGfx", 1.6);
            tween(e("redBg"), {{"alpha", 1}}, 3000, 3000, {}, false);
            // With its delay of 6500 this runs from 16500 to 17300 and ends just as the closing
            // flash begins. The shrinking started at 11000 is over at 16000, so the two tweens
            // never pull at the scale together.
            tween(e("rose3"), {{"y", 210}, {"alpha", 0.8}, {"xScale", 1}, {"yScale", 1}}, 800, 6500, inCubic);
        });
        at(11000, [this, e] {
            if (auto c = e("casa")) {
                c->blendMode = BlendMode::Add;
                // The house's own fade to 0.8 ended at 10000. Were this step moved before that
                // moment, the running fade would overwrite the 0.5.
                c->alpha = 0.5;
                tween(c, {{"xScale", 0.8}, {"yScale", 0.8}, {"y", 130}}, 5000, 0, {}, false);
            }
            tween(e("rose3"), {{"y", 225}, {"xScale", 0.05}, {"yScale", 0.05}}, 5000);
            flashPulse();
            if (auto r3 = e("rose3")) r3->alpha = 1;
        });
        at(17300, [this] {
            // endRect is read only after endFlash() has run, so this order must stay.
            endFlash();
            tween(endRect, {{"alpha", 1}}, 50);
        });
        // 1500 ms after the closing flash, and 800 ms after the torch emitter was stopped.
        at(18800, [this] { clear(); });
    }
};

// ---- the second flashback ---------------------------------------------------------------

class Flash2 : public Cinematic {
public:
    static constexpr int64_t kFromFrame = 100000;
    // The same frame as nextFrame in the constructor; the two are written separately and must be
    // changed together.
    static constexpr const char* kRedirect = "110000";

    Flash2()
        : Cinematic({.tag = "flash2", .track = "sys_flashback_2", .loopTrack = false, .grainRate = 2,
                     .grainScale = 5, .swayHalf = 3500, .flashTime = 600, .achievement = "atto2",
                     .nextFrame = "110000", .directChange = false}) {}

    void play() override {
        // A second call changes nothing, whichever of the two ways the first one took.
        if (played()) return;
        const std::string before = engine::scenes().previousName();
        // The scene manager gives names as text, so the frame number is turned into text for the
        // comparison.
        if (before == std::to_string(kFromFrame)) {
            Cinematic::play();
            return;
        }
        // Entered from anywhere else: straight on to 110000, the HUD and the
        // sound left as they are. The track loaded at create goes. The change
        // follows once this frame's own curtain has opened.
        played_ = true;
        // Both flags are set by hand because this way skips Cinematic::play(), and with it the
        // timeline and its clear().
        finished_ = true;
        releaseTrack();
        changeWhenOpen(kRedirect);
    }

protected:
    void drawOwn() override {
        picture("bg2", "flashback/f2_bg2.png", 1280, 800, dietro);
        // The same picture as bg2, used as a second layer: the timeline gives it a red fill and
        // additive blending, so it glows over the plain one.
        picture("bg3", "flashback/f2_bg2.png", 1280, 800, dietro);
        rose_ = engine::Group::create();
        figure_ = engine::Group::create();
        centro->insert(rose_);
        centro->insert(figure_);
        picture("rose1", "flashback/f2_rose1.png", 1280, 800, rose_);
        picture("rose2", "flashback/f2_rose2.png", 1280, 800, rose_);
        picture("simon", "flashback/f2_simon.png", 1280, 800, figure_);
        picture("simon_ol", "flashback/f2_simon_overlay.png", 1280, 800, figure_);
        picture("zagan", "flashback/f2_caprone.png", 1280, 800, centro);
        centro->insert(fiaccolaGrp);
    }

    void ownParticles() override {
        auto root = displayRoot();
        defineType("flash2/Smoke", "Smoke", root);
        defineType("flash2/Flame", "Flame", particelle);
        auto& p = engine::particles();
        // The two eyes differ only in x. The step at 5300 starts them and the one at 8000 stops
        // them, by these exact names.
        for (auto [name, x] : {std::pair{"occhiosx", 290.0}, std::pair{"occhiodx", 450.0}}) {
            emitter(name, x, 330, root, 0.5, {{"Smoke", 5}});
            (void)p;
        }
        // Created idle; roseBurns() starts it when the rose catches fire.
        emitter("Fiamme", 0, 0, particelle, 1, {{"Flame", 50}});
    }

    void timeline() override {
        auto e = [this](const char* n) { return element(n); };
        if (auto b3 = e("bg3")) {
            b3->blendMode = BlendMode::Add;
            b3->fill = {1, 0, 0, 1};
        }
        flashPulse();
        at(500, [this, e] {
            // The rose is fully there at 1500, so the nested step runs at about 2200. It hangs on
            // the end of the fade and not on the timeline's zero: a longer fade pushes the burning
            // later, towards the figure's entry at 3800.
            tween(e("rose1"), {{"alpha", 1}}, 1000, 0, {}, true, [this, e] {
                // 700 ms after the rose arrived.
                at(700, [this, e] { roseBurns(); });
            });
            tween(e("bg2"), {{"alpha", 1}}, 2000, 500);
            tween(e("bg3"), {{"alpha", 1}}, 1000, 2000);
        });
        at(1550, [this, e] { tween(e("bg2"), {{"alpha", 1}}, 1000); });
        at(3800, [this, e] {
            // The goat's head shows at once at 0.8 and rises to 1 between 4800 and 5800. Its
            // flight into the distance waits until 6100, so it starts after the rise has ended.
            if (auto z = e("zagan")) {
                z->blendMode = BlendMode::Add;
                z->alpha = 0.8;
            }
            tween(e("simon"), {{"alpha", 1}}, 700, 0, inOutBounce);
            tween(e("zagan"), {{"alpha", 1}}, 1000, 1000, inOutBounce);
        });
        at(5300, [this, e] {
            flashPulse();
            tween(e("simon_ol"), {{"alpha", 1}}, 500, 0, inSine);
            tween(e("zagan"), {{"x", -400}, {"y", -100}, {"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, 500, 800,
                  inSine);
            engine::particles().start("occhiosx");
            engine::particles().start("occhiodx");
        });
        at(8000, [this] {
            engine::particles().stop("occhiosx");
            engine::particles().stop("occhiodx");
            endFlash();
            // endRect is opaque at 9000, and only then does the track begin its fade of 1000 ms.
            // Silence comes at about 10000, ahead of the clear() at 10500.
            tween(endRect, {{"alpha", 1}}, 1000, 0, {}, true, [this] {
                // The channel is optional, so it is read only after trackOnChannel() has confirmed
                // it.
                if (trackOnChannel()) engine::audio().fadeOut(*audioChan, 1000);
            });
        });
        at(10500, [this] { clear(); });
    }

private:
    // Swaps the whole rose for the burning one in a single frame, under cover of the flash. The
    // second rose then makes one full turn while shrinking to a fifth, and at about 3700 it is
    // gone, just before the figure appears at 3800.
    void roseBurns() {
        auto e = [this](const char* n) { return element(n); };
        flashPulse();
        if (auto r1 = e("rose1")) r1->alpha = 0;
        if (auto r2 = e("rose2")) r2->alpha = 1;
        engine::particles().start("Fiamme");
        tween(e("bg2"), {{"alpha", 1}}, 1000);
        tween(e("rose2"), {{"xScale", 0.2}, {"yScale", 0.2}, {"rotation", 360}, {"alpha", 0}}, 1500, 0, inSine);
    }

    std::shared_ptr<engine::Group> rose_, figure_;
};

// ---- the third flashback ----------------------------------------------------------------

class Flash3 : public Cinematic {
public:
    Flash3()
        : Cinematic({.tag = "flash3", .track = "sys_flashback_3", .loopTrack = true, .grainRate = 0.5,
                     .grainScale = 5, .swayHalf = 3500, .flashBlend = BlendMode::Add, .flashTime = 500,
                     .achievement = "atto3", .nextFrame = "230000"}) {}

    // Holds the crowd's picture and the torch's emitter, so both slide and fade as one. It is null
    // until drawOwn() has made it, and both particles() and timeline() use it unchecked, so
    // drawing must come first.
    std::shared_ptr<engine::Group> crowd;

protected:
    void drawOwn() override {
        picture("rogo", "flashback/f3_rogo.png", 1280, 800, centro);
        picture("orso", "flashback/f3_orso.png", 1280, 800, centro);
        centro->insert(fiaccolaGrp);
        crowd = engine::Group::create();
        crowd->alpha = 0;
        davanti->insert(crowd);
        picture("kkk", "flashback/f3_kkk.png", 1280, 800, crowd);
    }

    // The grain of this flashback lies in front, above the eyes' smoke, and a
    // second grain lies above every layer of the frame.
    void particles() override {
        // This replaces the base's particles() without calling it, so the grain's type, its
        // emitter and the start of the updates must all be handled here.
        defineType("flashback/noiseGfx", "noiseGfx");
        defineType("flash3/Smoke2", "Smoke2", davanti);
        defineType("flash3/Flame", "Flame", davanti);
        defineType("flash3/Smoke", "Smoke", davanti);
        // The eyes have a smoke type of their own, Smoke2, so that the step at 6500 can tint them
        // differently from the torch's Smoke.
        emitter("occhiodx", 90, -160, davanti, 0.5, {{"Smoke2", 10}});
        emitter("occhiosx", -20, -160, davanti, 0.5, {{"Smoke2", 10}});
        emitter("fiaccola", 10, 270, crowd, 0.6, {{"Flame", 4}, {"Smoke", 5}});
        // Created after the eyes on purpose: within one layer the later emitter lies above the
        // earlier ones.
        emitter("noise", 0, 0, davanti, setup_.grainScale, {{"noiseGfx", setup_.grainRate}});
        // Placed at the middle of a 1280 by 800 picture, since the display root does not share the
        // centred origin of the layers.
        emitter("noise2", 640, 400, displayRoot(), 5, {{"noiseGfx", 0.2}});
        auto& p = engine::particles();
        // Only the two grains run from the beginning; the torch waits for 1000 and the eyes for
        // 6500.
        p.start("noise");
        p.start("noise2");
        p.startUpdates();
    }

    void timeline() override {
        auto e = [this](const char* n) { return element(n); };
        // The picture can be fully visible from the start because its group is still at alpha 0;
        // from here on only the group's alpha is animated.
        if (auto k = e("kkk")) k->alpha = 1;
        at(1000, [this, e] {
            tween(e("rogo"), {{"alpha", 1}}, 800, 0, inOutBounce);
            // The crowd enters from 150 px to the left between 1300 and 4100, its torch already
            // burning.
            crowd->alpha = 0;
            crowd->x = -150;
            tween(crowd, {{"x", 0}, {"alpha", 1}}, 2800, 300, outSine);
            engine::particles().start("fiaccola");
        });
        at(4500, [this, e] { tween(e("orso"), {{"alpha", 1}}, 700, 300, inOutBounce); });
        at(6500, [this] {
            flashPulse();
            auto& p = engine::particles();
            p.start("occhiodx");
            p.start("occhiosx");
            if (auto* t = typeNamed("Flame")) t->color = {0.8, 0, 0};
            if (auto* t = typeNamed("Smoke")) t->color = {0.8, 0, 0.8};
            if (auto* t = typeNamed("Smoke2")) t->colorChange = {0.5, -0.5, -0.5};
            // Both grains use this type and turn red together, while the rate set below is
            // doubled, from 0.5 to 1, for "noise" alone.
            if (auto* t = typeNamed("noiseGfx")) t->color = {1, 0, 0};
            p.setEmitterScale("fiaccola", 1);
            p.setRate("noise", "noiseGfx", 1);
        });
        // The crowd is gone at 10800, as is the pyre; the bear lasts until 11300. endRect starts
        // rising at 10500 and is full at 11500, so it covers the last of these fades.
        at(10000, [this, e] {
            auto& p = engine::particles();
            for (const char* n : {"fiaccola", "occhiodx", "occhiosx"}) p.stop(n);
            tween(crowd, {{"alpha", 0}}, 800, 0, inOutBounce);
            tween(e("rogo"), {{"alpha", 0}}, 500, 300, inOutBounce);
            tween(e("orso"), {{"alpha", 0}}, 1000, 300, inOutBounce);
        });
        at(10500, [this] {
            endFlash();
            tween(endRect, {{"alpha", 1}}, 1000);
        });
        at(10789, [this] {
            // The track loops and would not end by itself. It is cut while endRect is still
            // rising, well before the clear() at 13000.
            if (trackOnChannel()) engine::audio().stop(*audioChan);
        });
        at(13000, [this] { clear(); });
    }
};

// ---- the fourth flashback -----------------------------------------------------------------

class Flash4 : public Cinematic {
public:
    // Counted from play(). The picture has faded at about 10010, so the track is heard for roughly
    // another second.
    static constexpr engine::Ms kTrackEnd = 11000;

    Flash4()
        : Cinematic({.tag = "flash4", .track = "sys_flashback_4", .loopTrack = true, .grainRate = 0.5,
                     .grainScale = 6, .swayHalf = 3500, .flashBlend = BlendMode::Add, .flashTime = 500,
                     .achievement = "atto4", .nextFrame = "260200", .ownGroupFade = false}) {
        // Set in the constructor so that it is already in place when the host calls init().
        centroBelowParticles = true;
    }

    void play() override {
        Cinematic::play();
        // If the base did not start the cinematic, there is no track whose end needs a timer.
        if (!played()) return;
        // The track plays on about a second into the next frame; its end is
        // the run's, and touches nothing but that channel.
        const std::optional<int> channel = audioChan;
        // Channel and sound are copied and the timer captures only these copies, never this
        // object, which may be gone when the timer fires in the next frame.
        const engine::SoundHandle sound = autoHand;
        // Must be alive while the timer is created, so that the timer is not tied to this visit
        // and does not end with it.
        engine::Lifetime::Detached outlivesTheFrame;
        trackEnd_ = engine::timers().performWithDelay(kTrackEnd, [channel, sound] {
            // By then the channel may carry another sound, and that one must not be stopped. The
            // handle is disposed of in either case, as the track was loaded outside the visit.
            if (SoundDirector::carries(channel, sound)) engine::audio().stop(*channel);
            if (sound) engine::audio().dispose(sound);
        });
    }

    void abandon() override {
        // After a normal end the timer must be left alone, because it still has to stop the track
        // in the next frame. Only an early exit cancels it and leaves the track to the base's
        // abandon().
        if (finished()) return;
        if (trackEnd_) engine::timers().cancel(trackEnd_);
        trackEnd_ = 0;
        Cinematic::abandon();
    }

protected:
    // Loaded outside the frame's visit, so that the end of the visit does
    // not cut it; abandon() stops it when the frame is left early.
    void loadTrack() override {
        // The guard works by its scope, so it has to be declared before the load and last until
        // the load returns.
        engine::Lifetime::Detached outlivesTheFrame;
        Cinematic::loadTrack();
    }

    void drawOwn() override {
        picture("rito", "flashback/f4_rito.png", 1280, 800, centro);
        picture("camera", "flashback/f1_camera.png", 2000, 1500, davanti);
        picture("occhio", "flashback/f4_occhio.png", 1280, 800, davanti);
        // A second, additive layer of the eye. It alone is spun at 5287, while the plain eye
        // beneath stays still.
        if (auto g = picture("occhio_g", "flashback/f4_occhio_g.png", 1280, 800, davanti))
            g->blendMode = BlendMode::Add;
        davanti->insert(fiaccolaGrp);
    }

    void ownParticles() override {
        defineType("flash4/Flame", "Flame");
        defineType("flash4/Smoke", "Smoke");
        defineType("flash4/Sparks", "Sparks");
        // One mixture for two emitters: the first sits in the torch group, the second directly in
        // the front layer.
        const std::vector<std::pair<std::string, double>> ring = {{"Flame", 15}, {"Smoke", 10}, {"Sparks", 10}};
        emitter("fiaccola", 0, 0, fiaccolaGrp, 1, ring);
        emitter("fiaccola2", 0, 0, davanti, 1, ring);
        emitter("noise2", 0, 0, davanti, 6, {{"noiseGfx", 1}});
    }

    // The other flashbacks raise endRect to 1 at the close. This one starts it opaque and lets it
    // fade within 500 ms, from 9500 to 10000, while the picture beneath disappears.
    void endFlash() override {
        endRect = coverRect(davanti, {1, 1, 1, 1});
        // Entered by hand, since coverRect() is called here directly and the rect should be found
        // by name like the pictures.
        elements["endRect"] = endRect;
        endRect->alpha = 1;
        tween(endRect, {{"alpha", 0}}, 500);
    }

    void timeline() override {
        auto e = [this](const char* n) { return element(n); };
        at(500, [this, e] { tween(e("rito"), {{"alpha", 1}}, 2500, 0, outBounce); });
        at(4330, [this, e] {
            engine::particles().start("noise2");
            if (auto o = e("occhio")) o->alpha = 1;
        });
        at(5287, [this, e] {
            flashPulse();
            auto& p = engine::particles();
            p.start("fiaccola");
            p.start("fiaccola2");
            if (auto* t = typeNamed("noiseGfx")) t->color = {0.8, 0, 0};
            p.setRate("noise", "noiseGfx", 0.6);
            p.setRate("noise2", "noiseGfx", 1);
            // The ring of fire has just been started in the same layer, so the second grain is
            // lifted above it again.
            if (auto g = p.emitterGroup("noise2")) g->toFront();
            if (auto g = e("occhio_g")) {
                g->alpha = 1;
                // 2880 degrees are eight full turns, slow at first and then ever faster. They
                // would last until 10287, but the main group has faded by 10010, so the eye is
                // never seen coming to rest.
                tween(g, {{"rotation", 2880}}, 5000, 0, inCubic);
            }
        });
        at(9500, [this] {
            endFlash();
            // The fade runs from 9700 to 10010. clear() hangs on its end and not on a step of its
            // own, so changing the duration cannot cut the picture off early.
            tween(mainGrp, {{"alpha", 0}}, 310, 200, {}, true, [this] { clear(); });
        });
    }

private:
    // Zero means that no timer is pending, which is the case before play() and after an early
    // exit.
    engine::TimerId trackEnd_ = 0;
};

// ---- the host frames -----------------------------------------------------------------------

template <class C>
class FlashbackHost : public RoomScene {
public:
    // Held by value, so the cinematic lives exactly as long as its frame. Anything meant to
    // outlast the frame must not refer to it, as with the track timer of Flash4.
    C cinematic;

protected:
    // Drawing goes into layer3 of the frame, and init() must come before the play() of the enter
    // step, which relies on the groups and the track being ready.
    void onCreate(const engine::SceneEvent&) override { cinematic.init(layer3); }
    void onEnter(const engine::SceneEvent&) override { cinematic.play(); }
    // Called at every exit, also after the cinematic has ended by itself, so abandon() has to cope
    // with a finished run; Flash4 returns at once in that case.
    void onExit(const engine::SceneEvent&) override { cinematic.abandon(); }
};

}  // namespace

// Each call builds a new host with a new cinematic, so a flashback entered again starts with no
// trace of the earlier run.
std::unique_ptr<engine::Scene> makeRoom_300100() { return std::make_unique<FlashbackHost<Flash1>>(); }
std::unique_ptr<engine::Scene> makeRoom_300200() { return std::make_unique<FlashbackHost<Flash2>>(); }
std::unique_ptr<engine::Scene> makeRoom_300300() { return std::make_unique<FlashbackHost<Flash3>>(); }
std::unique_ptr<engine::Scene> makeRoom_300400() { return std::make_unique<FlashbackHost<Flash4>>(); }

}  // namespace vh::rooms
