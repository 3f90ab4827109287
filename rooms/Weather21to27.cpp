/*
 * Keeps one weather row per frame and plays it on a room scene. A row holds flags, a function that
 * registers its particle types, its emitters and their drawing order. Storm works from its row in
 * a fixed order: configure prepares the darkness group, begin places it and starts thunder and
 * sky, weather builds the emitters, and end stops thunder and sky. The particle system, the
 * thunder and the sky are shared objects reached by accessor. Rows reuse names such as E1 and
 * Clouds2 with different values, so a row's types must be registered before its emitters are made.
 */
#include "rooms/Weather21to27.h"

#include "engine/particles/Particles.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms::weather2127 {

namespace {

using namespace presets;
using engine::ParticleType;

// A type of its own name made from a preset's values (Clouds2, Clouds3).
void defineVariant(const char* name, const ParticleType& t) { engine::particles().defineType(name, t); }

// Replaces both values, so nothing of the preset's speed remains. Views that assign only speed,
// such as 210100 and 220200, keep the preset's speedVariation instead.
void clouds(ParticleType& t, double speed, double spread) {
    t.speed = speed;
    t.speedVariation = spread;
}

// ---- the particle types of each frame -------------------------------------------

void types210000() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto splats = preset(kSplats);
    splats.radius = 150;
    definePreset(kSplats, splats);
    // These clouds drift against their emitter's direction.
    auto c = preset(kClouds);
    // E2 and E3 of this row both point to -90. The negative speed turns E2's clouds the other way,
    // while Clouds2 on E3 keeps the preset's speed.
    clouds(c, -10, -5);
    c.lifeTime = 10000;
    definePreset(kClouds, c);
    auto c2 = preset(kClouds);
    c2.lifeTime = 10000;
    defineVariant("Clouds2", c2);
}

// The gutter's water jet.
ParticleType fountain() {
    // Starts from a default ParticleType, not from a preset, so a field left unset below has the
    // engine's default rather than a rain or cloud value.
    ParticleType t;
    t.pictures = {"Grafica/water6.png"};
    t.width = 64;
    t.height = 196;
    t.speed = 250;
    t.speedVariation = 25;
    t.weight = 0.75;
    t.alpha = 0.3;
    // Each variation here is smaller than its base, so even subtracting it in full leaves
    // something visible: 0.3 - 0.25 = 0.05 for alpha, 0.4 - 0.3 = 0.1 for scale.
    t.alphaVariation = 0.25;
    t.fadeIn = 3.5;
    t.fadeOutDelay = 1000;
    t.fadeOut = -1;
    t.scale = 0.4;
    t.scaleVariation = 0.3;
    t.grow = 0.39;
    t.lifeTime = 2500;
    t.facesMotion = true;
    // Screen can only brighten what lies behind, so the dark parts of the picture leave no trace.
    t.blendMode = engine::BlendMode::Screen;
    t.killOutside = true;
    t.color = {0.78, 0.78, 1};
    return t;
}

void types210100() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    c.speed = 20;
    c.fadeOut = -0.03;
    c.scaleVariation = 0.5;
    c.lifeTime = 25000;
    definePreset(kClouds, c);
    // The name must match the string in this row's E3 emitter exactly; nothing checks it at
    // compile time.
    engine::particles().defineType("Fountain", fountain());
}

void types210200() {
    auto rain = preset(kRain);
    rain.scale = 0.8;
    definePreset(kRain, rain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    clouds(c, 40, 15);
    c.alphaVariation = 0.1;
    c.fadeOut = -0.02;
    c.scale = 2.5;
    c.scaleVariation = 0.5;
    c.maxScale = 4;
    c.radius = 100;
    c.killOutside = true;
    c.lifeTime = 25000;
    definePreset(kClouds, c);
    // Continues from the c already altered above, so Clouds2 shares speed 40, scale 2.5, radius
    // 100 and the rest with kClouds and differs in fadeIn alone. A change made higher up reaches
    // both types.
    c.fadeIn = 0.1;
    defineVariant("Clouds2", c);
}

void types210400() {
    auto rain = preset(kRain);
    rain.speed = 1500;
    rain.scale = 1.4;
    definePreset(kRain, rain);
    auto distant = preset(kRainDistance);
    distant.speed = 500;
    distant.fadeOutDelay = 850;
    distant.lifeTime = 2500;
    definePreset(kRainDistance, distant);
    definePreset(kClouds);
    auto c2 = preset(kClouds);
    clouds(c2, 50, 5);
    c2.alphaVariation = 0.1;
    c2.fadeIn = 0.02;
    // The fade starts at 10000 of a lifeTime of 25000, which leaves 15000 for it to run. Keep the
    // delay below lifeTime, or the clouds end before they begin to fade.
    c2.fadeOutDelay = 10000;
    c2.fadeOut = -0.02;
    c2.scale = 5;
    c2.scaleVariation = 1.5;
    c2.radius = 100;
    c2.lifeTime = 25000;
    defineVariant("Clouds2", c2);
    auto drops = preset(kScreenDrops);
    drops.scaleVariation = 0.2;
    drops.grow = 0.5;
    drops.maxScale = 0.4;
    drops.radius = 230;
    definePreset(kScreenDrops, drops);
}

void types220000() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    clouds(c, 5, 3);
    c.scale = 1;
    c.scaleVariation = 1;
    definePreset(kClouds, c);
    // These clouds drift against their emitter's direction.
    auto c2 = preset(kClouds);
    clouds(c2, -10, -5);
    c2.scale = 1;
    c2.scaleVariation = 1;
    defineVariant("Clouds2", c2);
    // The third cloud type needs a name of its own because one view runs all three at once, and
    // emitters pick their type by name.
    auto c3 = preset(kClouds);
    clouds(c3, 41, 15);
    c3.fadeIn = 0.02;
    c3.fadeOutDelay = 8000;
    c3.fadeOut = -0.05;
    c3.scale = 5;
    c3.scaleVariation = 1.5;
    c3.lifeTime = 25000;
    defineVariant("Clouds3", c3);
}

// kClouds serves two emitters in this row, E2 in layer3 and E4 in the back group, so editing it
// changes the clouds in both places. Clouds2 belongs to E3 alone.
void types220100() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    c.fadeOutDelay = 10000;
    c.scale = 1;
    c.scaleVariation = 1;
    // Equals the largest start size, scale 1 plus variation 1, so a particle that starts that big
    // has no room left to grow.
    c.maxScale = 2;
    c.lifeTime = 25000;
    definePreset(kClouds, c);
    auto c2 = preset(kClouds);
    c2.speed = 20;
    defineVariant("Clouds2", c2);
}

void types220200() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    c.speed = 20;
    definePreset(kClouds, c);
}

void types220300() {
    auto rain = preset(kRain);
    rain.alpha = 1.4;
    definePreset(kRain, rain);
    definePreset(kRainDistance);
    // E2, E3 and E4 of this row all use this one type; they differ only in place, direction, rate
    // and layer.
    auto c = preset(kClouds);
    clouds(c, 30, 15);
    c.fadeIn = 0.03;
    definePreset(kClouds, c);
    auto drops = preset(kScreenDrops);
    drops.maxScale = 0.3;
    drops.radius = 350;
    definePreset(kScreenDrops, drops);
}

// The weather seen through the windows of rooms 25 and 26.
void windowTypes(double dropsRadius) {
    auto rain = preset(kRain);
    rain.radius = 100;
    definePreset(kRain, rain);
    auto distant = preset(kRainDistance);
    distant.radius = 100;
    definePreset(kRainDistance, distant);
    auto c = preset(kClouds);
    clouds(c, 20, 15);
    c.scale = 0.7;
    c.scaleVariation = 0.3;
    // As in 220100, the limit meets the largest start size: 0.7 + 0.3 = 1.
    c.maxScale = 1;
    c.radius = 200;
    c.lifeTime = 10000;
    definePreset(kClouds, c);
    auto drops = preset(kScreenDrops);
    drops.radius = dropsRadius;
    definePreset(kScreenDrops, drops);
}
// Hands the preset its own radius back, so the assignment in windowTypes changes nothing here;
// 260000 passes 150 instead.
void types250000() { windowTypes(preset(kScreenDrops).radius); }
void types260000() { windowTypes(150); }

constexpr Layer kBack = Layer::Back, kL0 = Layer::Layer0, kL3 = Layer::Layer3;

}  // namespace

// The table is built on the first call and is const afterwards, so references and pointers into it
// stay valid for the rest of the run.
const std::vector<WeatherFrame>& weatherFrames() {
    // In each row the last list gives the drawing order, back to front, by emitter name. It must
    // repeat every emitter of the row, because weather puts only the names it finds there into a
    // layer. Order counts within one layer: in 210100, E1 and E3 share layer0, so the fountain
    // draws over that rain, while E2 and E4 go to other groups.
    static const std::vector<WeatherFrame> t = {
        {210000, true, true, false, std::nullopt, std::nullopt, {}, types210000,
         {{"E1", 540, -200, 170, {{kRain, 40, kShort}, {kRainDistance, 80, kShort}}, kL3},
          {"E2", 0, 400, -90, {{kClouds, 2, kLong}}, kL3},
          {"E3", 1000, 400, -90, {{"Clouds2", 2, kLong}}, kL3},
          {"splats", 340, 650, 0, {{kSplats, 30, kShort}}, kL3},
          {"splats2", 540, 650, 0, {{kSplats, 20, kShort}}, kL3}},
         {"splats", "splats2", "E2", "E3", "E1"}},
        {210100, false, true, false, -180.0, -100.0, {}, types210100,
         {{"E1", 540, -200, 170, {{kRain, 80, kShort}, {kRainDistance, 80, kShort}}, kL0},
          {"E4", 540, -200, 170, {{kRain, 40, kShort}}, kL3},
          {"E2", 700, 150, -90, {{kClouds, 2, kLong}}, kBack},
          {"E3", 1120, 450, -160, {{"Fountain", 8, kShort}}, kL0}},
         {"E2", "E1", "E3", "E4"}},
        {210200, true, true, false, std::nullopt, std::nullopt, {}, types210200,
         {{"E1", 540, -200, 170, {{kRain, 20, kShort}}, kL3},
          {"E2", 540, -200, 170, {{kRainDistance, 80, kShort}}, kL3},
          {"E3", 1300, 350, -90, {{kClouds, 2, kLong}}, kL3},
          {"E4", 256, 100, 90, {{"Clouds2", 0.3, kLong}}, kBack}},
         {"E4", "E3", "E1", "E2"}},
        {210400, true, true, true, -100.0, std::nullopt, {"rnd_01_tuono1", "rnd_01_tuono2"}, types210400,
         {{"E1", 540, -200, 170, {{kRainDistance, 20, kShort}}, kL3},
          {"E4", 540, -200, 170, {{kRain, 10, kShort}}, kL3},
          {"E2", 1000, 150, -90, {{kClouds, 0.5, kLong}}, kL3},
          {"E3", 1300, 150, -90, {{"Clouds2", 0.2, kLong}}, kL3},
          {"E5", 780, 360, 180, {{kScreenDrops, 15, kShort}}, kL3}},
         {"E2", "E3", "E1", "E4", "E5"}},
        {220000, true, true, false, std::nullopt, std::nullopt, {}, types220000,
         {{"E1", 540, -200, 170, {{kRain, 20, kShort}, {kRainDistance, 35, kShort}}, kL3},
          {"E2", 1200, 550, -90, {{kClouds, 2, kLong}}, kL3},
          {"E3", 100, 550, -90, {{"Clouds2", 2, kLong}}, kL3},
          {"E4", 0, 150, 70, {{"Clouds3", 2, kLong}}, kBack}},
         {"E4", "E2", "E3", "E1"}},
        {220100, true, true, false, std::nullopt, std::nullopt, {}, types220100,
         {{"E1", 540, -200, 170, {{kRain, 30, kShort}, {kRainDistance, 30, kShort}}, kL3},
          {"E2", 1000, 650, -90, {{kClouds, 2, kLong}}, kL3},
          {"E3", 1300, 100, -90, {{"Clouds2", 1, kLong}}, kBack},
          {"E4", 0, 100, 90, {{kClouds, 1, kLong}}, kBack}},
         {"E4", "E3", "E2", "E1"}},
        {220200, true, true, false, std::nullopt, std::nullopt, {}, types220200,
         {{"E1", 540, -200, 170, {{kRain, 80, kShort}, {kRainDistance, 80, kShort}}, kL3},
          {"E2", 1000, 550, -90, {{kClouds, 2, kLong}}, kL3}},
         {"E2", "E1"}},
        {220300, true, true, false, std::nullopt, std::nullopt, {}, types220300,
         {{"E1", 540, -200, 170, {{kRain, 30, kShort}, {kRainDistance, 30, kShort}}, kL3},
          {"E2", 1000, 150, -90, {{kClouds, 1, kLong}}, kBack},
          {"E3", 0, 450, 90, {{kClouds, 3, kLong}}, kL3},
          {"E4", 1280, 450, -90, {{kClouds, 3, kLong}}, kL3},
          {"E5", 650, 380, 180, {{kScreenDrops, 15, kLong}}, kL3}},
         {"E2", "E3", "E4", "E1", "E5"}},
        {250000, false, false, false, std::nullopt, std::nullopt, {}, types250000,
         {{"E1", 950, 20, 185, {{kRain, 10, kShort}, {kRainDistance, 10, kShort}}, kBack},
          {"E2", 1000, 300, -90, {{kClouds, 2, kLong}}, kBack},
          {"E3", 900, 230, 183, {{kScreenDrops, 15, kLong}}, kBack}},
         {"E2", "E1", "E3"}},
        {260000, false, false, false, std::nullopt, std::nullopt, {}, types260000,
         {{"E1", 980, 20, 185, {{kRain, 10, kShort}, {kRainDistance, 10, kShort}}, kBack},
          {"E2", 1080, 400, -90, {{kClouds, 2, kLong}}, kBack},
          {"E3", 950, 330, 183, {{kScreenDrops, 15, kLong}}, kBack}},
         {"E2", "E1", "E3"}},
    };
    return t;
}

// Returns null for a frame without a row, so the caller has to test the result before use. The
// search is linear and the first match wins, which would hide a second row with the same frame.
const WeatherFrame* weatherFrame(int64_t frame) {
    for (const auto& r : weatherFrames())
        if (r.frame == frame) return &r;
    return nullptr;
}

std::shared_ptr<engine::Group> Storm::layerOf(RoomScene& scene, Layer layer) {
    switch (layer) {
        case Layer::Back: return scene.backGroup;
        case Layer::Layer0: return scene.layer0;
        case Layer::Layer3: return scene.layer3;
    }
    // Reached only by a value outside the three cases, which then lands in layer3 rather than
    // leaving the function without a result.
    return scene.layer3;
}

// Must run before begin, which places the group made here. Without the flag darknessGroup_ stays
// null, begin skips it and the scene's customDarknessLevel is left as it was.
void Storm::configure(RoomScene& scene) {
    if (!row_.darknessGroup) return;
    darknessGroup_ = engine::Group::create();
    darknessGroup_->name = "darkness";
    scene.customDarknessLevel = darknessGroup_;
}

void Storm::begin(RoomScene& scene) {
    // The darkness first, so that everything the frame puts into layer3
    // later draws over it.
    if (darknessGroup_) scene.layer3->insert(darknessGroup_);
    // A lambda, so that the same call can run on either side of the thunder start; the flag lets
    // exactly one of the two calls below happen. 210400 is the row that asks for the sky first.
    auto sky = [&] {
        if (row_.sky) cielo().init(scene.backGroup, std::nullopt, row_.moonX, row_.moonY);
    };
    if (row_.skyBeforeThunder) sky();
    ThunderSpec thunder;
    thunder.sounds = row_.thunderSounds;
    // No flag guards the thunder: begin starts it even for rows such as 250000 whose flags are all
    // false. A view that wants only rain and clouds should call weather without begin.
    startThunder(scene, scene.layer3, thunder);
    if (!row_.skyBeforeThunder) sky();
}

void Storm::weather(RoomScene& scene) {
    auto& p = engine::particles();
    // Comes first because attach below refers to the types by name. A row without a function
    // relies on types that are already registered.
    if (row_.defineTypes) row_.defineTypes();
    for (const auto& e : row_.emitters) {
        // An emitter must exist before types are attached to it. One emitter can carry several: E1
        // of 210000 gets kRain at rate 40 and kRainDistance at rate 80.
        p.createEmitter(e.name, e.x, e.y, e.direction, true);
        for (const auto& a : e.types) p.attach(e.name, a.type, a.rate, a.runFor);
    }
    for (const auto& e : row_.emitters) p.start(e.name);
    // Walks the names, not the emitters, so insertion follows the stacking list. For 210000 that
    // puts both splashes at the back, then the clouds, with the rain of E1 in front, although E1
    // is listed first among the emitters.
    for (const char* name : row_.stacking) {
        for (const auto& e : row_.emitters) {
            // string_view compares the characters; comparing two plain char pointers would compare
            // addresses.
            if (std::string_view(e.name) != name) continue;
            // An emitter without a group is passed over, and the others are still placed.
            if (auto g = p.emitterGroup(e.name)) layerOf(scene, e.layer)->insert(g);
        }
    }
    p.startUpdates();
}

// Undoes begin, not weather: the emitters are not touched here. The sky is cleared under the same
// flag that created it, so a row without one leaves cielo() alone.
void Storm::end() {
    tuono().clean();
    if (row_.sky) cielo().clear();
}

}  // namespace vh::rooms::weather2127
