/*
 * Builds the expected ParticleType values as plain functions: each starts from a default type,
 * assigns what differs and returns a fresh copy the caller may change. The fireplace's types take
 * their sizes from a row of fireplaceViews(), so one function serves all its views. all() runs
 * every builder and pairs each result with its record name, and the tests look up the shipped
 * records by that name. Delays and lifetimes are in milliseconds, while alpha changes and speeds
 * count per second. A particle ends when its alpha has faded out or its lifeTime is over,
 * whichever comes first.
 */
#pragma once
// The values every particle type of the game must carry, written out once:
// the nine weather presets, the fireplace's types of each view that shows
// the fire, the opening cinematic's drops and the menu's low fog. A value not
// written is the particle system's default. The shipped records and the
// presets' lookups are compared with this table.
#include <string>
#include <utility>
#include <vector>

#include "engine/particles/Particles.h"
#include "runtime_effects/FinaleParticleValues.h"

namespace particlevalues {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticleType;

inline ParticleType rain() {
    ParticleType t;
    t.pictures = {"Grafica/pioggia_01.png"};
    t.width = t.height = 256;
    t.pivotY = 96;
    t.speed = 1100, t.speedVariation = 200;
    t.directionVariation = 10;
    t.facesMotion = true;
    t.followEmitterRotation = true;
    t.alpha = 0.7;
    // Alpha holds at 0.7 for 500 ms, then falls by 0.75 a second. 0.7 / 0.75 is about 933 ms, so a
    // streak is gone near 1433 ms, just inside its lifeTime of 1500.
    t.fadeIn = 0, t.fadeOutDelay = 500, t.fadeOut = -0.75;
    t.scale = 0.4, t.scaleVariation = 0.1, t.grow = 0.8;
    t.shape = EmissionShape::Line, t.radius = 700;
    t.killOutside = false;
    t.lifeTime = 1500;
    t.blendMode = BlendMode::Screen;
    t.color = {100, 100, 125};
    return t;
}

inline ParticleType rainDistance() {
    // Starting from rain() means that a change there to the picture, line, lifeTime, colour or
    // blend mode reaches the distant rain too.
    ParticleType t = rain();
    t.speed = 800, t.speedVariation = 150;
    t.alpha = 0;
    // From 0, alpha gains 3 a second and stops at 1 after about 333 ms. From 550 ms it loses 5 a
    // second, so the drop is gone at about 750 ms, half the lifeTime it takes from rain().
    t.fadeIn = 3, t.fadeOutDelay = 550, t.fadeOut = -5;
    t.scale = 0.2, t.scaleVariation = 0.1, t.grow = 0.6;
    return t;
}

inline ParticleType clouds() {
    ParticleType t;
    t.pictures = {"Grafica/smoke3.png"};
    t.width = t.height = 256;
    t.speed = 10, t.speedVariation = 5;
    t.alpha = 0;
    // The delay also sets the peak brightness: 0.05 a second for 7 s gives 0.35. Losing 0.1 a
    // second then takes 3.5 s, so a cloud ends at 10500 ms, well before its lifeTime. Raising
    // fadeIn or the delay makes the clouds brighter and breaks the test's 0.35 limit.
    t.fadeIn = 0.05, t.fadeOutDelay = 7000, t.fadeOut = -0.1;
    t.scale = 1.5, t.scaleVariation = 1.5;
    t.rotationVariation = 360, t.spin = 3;
    t.shape = EmissionShape::Disc, t.radius = 500;
    t.killOutside = false;
    t.lifeTime = 15000;
    t.blendMode = BlendMode::Screen;
    return t;
}

// No speed is assigned, so a splash stays where it is born; the tests expect it to travel exactly
// 0.
inline ParticleType splats() {
    ParticleType t;
    t.pictures = {"Grafica/water_splat1.png"};
    t.width = 64, t.height = 16;
    t.alpha = 0.25, t.alphaVariation = 0.25;
    t.fadeIn = 1.5, t.fadeOutDelay = 250, t.fadeOut = -3;
    t.scale = 0.05, t.scaleVariation = 0.05, t.grow = 1, t.maxScale = 1;
    t.shape = EmissionShape::Disc, t.radius = 160;
    t.lifeTime = 1000;
    return t;
}

inline ParticleType screenDrops() {
    ParticleType t;
    t.pictures = {"Grafica/drops1.png", "Grafica/drops2.png", "Grafica/drops3.png"};
    t.width = t.height = 128;
    t.speed = 5, t.speedVariation = 45;
    t.alpha = 0.3, t.alphaVariation = 0.2;
    // Even a drop that starts at 0.5, the base alpha plus the whole variation, needs only 500 ms
    // to fade, which ends right at the lifeTime of 3000.
    t.fadeIn = 0, t.fadeOutDelay = 2500, t.fadeOut = -1;
    t.scale = 0.01, t.scaleVariation = 0.01, t.grow = 0.1, t.maxScale = 0.2;
    t.rotationVariation = 360;
    t.shape = EmissionShape::Disc, t.radius = 100;
    t.lifeTime = 3000;
    return t;
}

// Near and far dust differ only in these two arguments: all() passes 20 and 0.3 for dust_close, 10
// and 0.2 for dust_far.
inline ParticleType dust(double speed, double scale) {
    ParticleType t;
    t.pictures = {"Grafica/polvereAmbiente.png"};
    t.width = t.height = 16;
    t.speed = speed;
    t.directionVariation = 360;
    t.alpha = 0;
    // Alpha climbs to 0.2 in 2 s and needs 2 s more to fall back, which is exactly the lifeTime of
    // 4000. A shorter lifeTime would cut the fade off visibly.
    t.fadeIn = 0.1, t.fadeOutDelay = 2000, t.fadeOut = -0.1;
    t.scale = scale, t.scaleVariation = 0.1;
    t.shape = EmissionShape::Disc, t.radius = 640;
    t.lifeTime = 4000;
    t.blendMode = BlendMode::Screen;
    // A turn every 200 ms within plus or minus 45 degrees.
    t.randomMotionMode = 1, t.randomMotionInterval = 200, t.randomMotionAmount = 90;
    return t;
}

inline ParticleType flame() {
    ParticleType t;
    t.pictures = {"Grafica/flame11.png", "Grafica/flame9.png", "Grafica/flame10.png"};
    t.width = 64, t.height = 128;
    t.pivotY = -64;
    t.speed = 10;
    t.alpha = 0;
    // Full alpha comes after 400 ms and the fade starts at 500, so a flame is gone near 833 ms;
    // its lifeTime of 6000 is not what ends it.
    t.fadeIn = 2.5, t.fadeOutDelay = 500, t.fadeOut = -3;
    t.lifeTime = 6000;
    t.blendMode = BlendMode::Add;
    // Blue drops fastest and red slowest, so the flame turns redder with age.
    t.colorChange = {-0.19, -0.39, -0.49};
    return t;
}

inline ParticleType smoke() {
    ParticleType t;
    t.pictures = {"Grafica/smoke5.png"};
    t.width = t.height = 128;
    t.speed = 110;
    t.alpha = 0;
    // The peak is 0.05 x 2.4 = 0.12. The fade would need 1200 ms, but lifeTime leaves 600, so a
    // puff ends with about 0.06 alpha left.
    t.fadeIn = 0.05, t.fadeOutDelay = 2400, t.fadeOut = -0.1;
    t.grow = 0.05;
    t.rotationVariation = 360, t.spin = 15;
    t.killOutside = false;
    t.lifeTime = 3000;
    t.blendMode = BlendMode::Screen;
    return t;
}

// The fireplace: what its types share, then the sizes of each view.
struct FireplaceView {
    // The rows of fireplaceViews() fill these fields by position. Swapping two double fields here
    // still compiles but silently gives each the other's values, so change the order in both
    // places together.
    int view;
    double fireSize, fireAlpha, fireScale, fireScaleVariation, fireGrow;
    // nullopt leaves maxScale without a value, as for the fire of view 180000.
    std::optional<double> fireMax;
    double fireWeight, fireRadius;
    engine::ParticleColor fireColorChange;
    double smokeScale, smokeScaleVariation, smokeGrow;
    std::optional<double> smokeMax;
    double smokeRadius;
    double sparksScale, sparksScaleVariation, sparksGrow;
    std::optional<double> sparksMax;
    double sparksRadius;
};

inline const std::vector<FireplaceView>& fireplaceViews() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<FireplaceView> v = {
        {180000, 128, 0, 0.05, 0.5, 5, std::nullopt, -0.05, 300, {-0.07, -0.29, -0.29},
         0.1, 0.75, 0.64, std::nullopt, 300, 0.5, 0.25, 1, 1, 300},
        {180100, 256, 1, 0.05, 0.5, 2, 2, -0.1, 300, {0, 0, 0}, 0.1, 0.75, 0.64, std::nullopt, 300, 0.5, 0.25, 1, 1, 300},
        {180200, 256, 1, 0.05, 0.05, 2, 0.5, -0.1, 70, {0, 0, 0}, 0.1, 0.25, 0.2, 0.5, 70, 0.5, 0.25, 0.2, 0.5, 70},
        {180500, 256, 1, 2, 0.05, 2, 3, -0.1, 600, {0, 0, 0}, 2, 0.25, 0.2, 3, 600, 2, 0.25, 0.2, 3, 600},
    };
    return v;
}

inline ParticleType fire(const FireplaceView& v) {
    ParticleType t;
    t.pictures = {"Grafica/flame1.png", "Grafica/flame2.png", "Grafica/flame3.png", "Grafica/flame4.png"};
    t.width = t.height = v.fireSize;
    t.pivotY = 75;
    t.speed = 10, t.speedVariation = 45, t.speedChange = 1;
    t.followEmitterRotation = false;
    t.alpha = v.fireAlpha;
    // A view with fireAlpha 0 fades in over about 333 ms, while one with 1 is at full alpha from
    // birth. Both start to fade at 500 ms and are gone near 833.
    t.fadeIn = 3, t.fadeOutDelay = 500, t.fadeOut = -3;
    t.scale = v.fireScale, t.scaleVariation = v.fireScaleVariation, t.grow = v.fireGrow, t.maxScale = v.fireMax;
    t.weight = v.fireWeight;
    t.shape = EmissionShape::Line, t.radius = v.fireRadius;
    t.lifeTime = 2000;
    t.blendMode = BlendMode::Add;
    t.colorChange = v.fireColorChange;
    return t;
}

inline ParticleType fireSmoke(const FireplaceView& v) {
    ParticleType t;
    t.pictures = {"Grafica/smoke4.png"};
    t.width = t.height = 256;
    t.speed = 50, t.speedVariation = 25, t.speedChange = -0.5;
    t.followEmitterRotation = false;
    t.alpha = 0.25;
    // Alpha goes from 0.25 to exactly 1 at 1500 ms, then takes 2 s to vanish. The smoke is gone at
    // 3500 ms, so the shrinking that starts at 3000 acts only on its last half second.
    t.fadeIn = 0.5, t.fadeOutDelay = 1500, t.fadeOut = -0.5;
    t.shrinkDelay = 3000, t.shrink = -0.01;
    t.weight = -0.1;
    t.rotationVariation = 360, t.spin = 30;
    t.shape = EmissionShape::Line, t.radius = v.smokeRadius;
    t.scale = v.smokeScale, t.scaleVariation = v.smokeScaleVariation, t.grow = v.smokeGrow, t.maxScale = v.smokeMax;
    t.lifeTime = 6000;
    t.blendMode = BlendMode::Screen;
    t.color = {1, 0.78, 0.39};
    t.colorChange = {-0.07, -0.29, -0.29};
    return t;
}

inline ParticleType sparks(const FireplaceView& v) {
    ParticleType t;
    t.pictures = {"Grafica/flame_sparks.png"};
    t.width = t.height = 128;
    t.speed = 250, t.speedVariation = 150;
    t.followEmitterRotation = false;
    t.alpha = 0;
    t.fadeIn = 4, t.fadeOutDelay = 500, t.fadeOut = -5;
    t.weight = -0.6;
    t.shape = EmissionShape::Line, t.radius = v.sparksRadius;
    t.scale = v.sparksScale, t.scaleVariation = v.sparksScaleVariation, t.grow = v.sparksGrow, t.maxScale = v.sparksMax;
    t.lifeTime = 2000;
    t.blendMode = BlendMode::Add;
    return t;
}

// The cinematic's drops: born on a wide circle, closing in on the emitter.
inline ParticleType gocce() {
    ParticleType t;
    t.pictures = {"Grafica/pioggia.png"};
    t.width = 5, t.height = 14;
    t.speed = 700;
    t.alpha = 0.1;
    // The peak is 0.1 + 0.2 x 1.3 = 0.36, gone about 655 ms later, near 1955 ms. At 700 a second a
    // drop has then covered about 1370 of the 1400 to the emitter, so it vanishes just before the
    // centre.
    t.fadeIn = 0.2, t.fadeOutDelay = 1300, t.fadeOut = -0.55;
    t.scale = 2, t.shrinkDelay = 1, t.shrink = -0.4;
    t.shape = EmissionShape::Circle, t.radius = 1400;
    t.towardEmitter = true;
    // With the emitter at the centre of the canvas, a radius of 1400 puts every birth point
    // outside it, so drops must be allowed to live there.
    t.killOutside = false;
    t.lifeTime = 3000;
    return t;
}

// The menu's low fog: a tall picture laid on its side by the emitter's turn.
inline ParticleType nebbiaLow() {
    ParticleType t;
    t.pictures = {"Grafica/smoke3.png"};
    t.width = 256, t.height = 768;
    t.speed = 20, t.speedVariation = 5;
    t.alpha = 0;
    // Alpha peaks at 0.04 x 3 = 0.12 and is gone 1200 ms later, at 4200 of the 7000 ms.
    t.fadeIn = 0.04, t.fadeOutDelay = 3000, t.fadeOut = -0.1;
    t.scale = 0.5, t.scaleVariation = 1;
    t.followEmitterRotation = true;
    t.killOutside = false;
    t.lifeTime = 7000;
    t.blendMode = BlendMode::Screen;
    return t;
}

// Every record of the game by name, with its values.
inline std::vector<std::pair<std::string, ParticleType>> all() {
    // Names must be unique and match the shipped records exactly: the tests compare the sorted
    // list with the names found, so a record added on one side only fails.
    std::vector<std::pair<std::string, ParticleType>> out = {
        {"presets/Rain", rain()},
        {"presets/RainDistance", rainDistance()},
        {"presets/Clouds", clouds()},
        {"presets/Splats", splats()},
        {"presets/ScreenDrops", screenDrops()},
        {"presets/dust_close", dust(20, 0.3)},
        {"presets/dust_far", dust(10, 0.2)},
        {"presets/Flame", flame()},
        {"presets/Smoke", smoke()},
        {"intro/gocce", gocce()},
        {"menu/nebbiaLow", nebbiaLow()},
    };
    for (const auto& v : fireplaceViews()) {
        // View 180100, for example, gives fireplace/180100/Fire, and likewise Smoke and Sparks.
        const std::string base = "fireplace/" + std::to_string(v.view) + "/";
        out.emplace_back(base + "Fire", fire(v));
        out.emplace_back(base + "Smoke", fireSmoke(v));
        out.emplace_back(base + "Sparks", sparks(v));
    }
    for (auto& r : finale()) out.push_back(std::move(r));
    return out;
}

}  // namespace particlevalues
