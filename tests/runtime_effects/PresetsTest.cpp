// The weather particle presets: their values, and a few lives of their
// particles on the particle clock (rain streaks, cloud brightness, dust,
// splashes) as the frames run them.
#include <gtest/gtest.h>

#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/ParticlePresets.h"

namespace {

using engine::BlendMode;
using engine::EmissionShape;

// The values a preset must carry (a value left out is the facility's default).
struct Expected {
    const char* name;
    std::vector<std::string> pictures;
    double width, height;
    double speed, speedVariation, directionVariation;
    double alpha, alphaVariation, fadeIn, fadeOutDelay, fadeOut;
    double scale, scaleVariation, grow;
    std::optional<double> maxScale;
    double rotationVariation, spin;
    EmissionShape shape;
    double radius;
    bool killOutside;
    double lifeTime;
    BlendMode blend;
    double pivotY;
    bool facesMotion;
    double duration;
};

const std::vector<Expected>& table() {
    static const std::vector<Expected> t = {
        {"Rain", {"Grafica/pioggia_01.png"}, 256, 256, 1100, 200, 10, 0.7, 0, 0, 500, -0.75, 0.4, 0.1, 0.8,
         std::nullopt, 0, 0, EmissionShape::Line, 700, false, 1500, BlendMode::Screen, 96, true, 99999},
        {"RainDistance", {"Grafica/pioggia_01.png"}, 256, 256, 800, 150, 10, 0, 0, 3, 550, -5, 0.2, 0.1, 0.6,
         std::nullopt, 0, 0, EmissionShape::Line, 700, false, 1500, BlendMode::Screen, 96, true, 99999},
        {"Clouds", {"Grafica/smoke3.png"}, 256, 256, 10, 5, 0, 0, 0, 0.05, 7000, -0.1, 1.5, 1.5, 0, std::nullopt,
         360, 3, EmissionShape::Disc, 500, false, 15000, BlendMode::Screen, 0, false, 999999},
        {"Splats", {"Grafica/water_splat1.png"}, 64, 16, 0, 0, 0, 0.25, 0.25, 1.5, 250, -3, 0.05, 0.05, 1, 1, 0, 0,
         EmissionShape::Disc, 160, true, 1000, BlendMode::Normal, 0, false, 99999},
        {"ScreenDrops", {"Grafica/drops1.png", "Grafica/drops2.png", "Grafica/drops3.png"}, 128, 128, 5, 45, 0, 0.3,
         0.2, 0, 2500, -1, 0.01, 0.01, 0.1, 0.2, 360, 0, EmissionShape::Disc, 100, true, 3000, BlendMode::Normal, 0,
         false, 999999},
        {"dust_close", {"Grafica/polvereAmbiente.png"}, 16, 16, 20, 0, 360, 0, 0, 0.1, 2000, -0.1, 0.3, 0.1, 0,
         std::nullopt, 0, 0, EmissionShape::Disc, 640, true, 4000, BlendMode::Screen, 0, false, 99999},
        {"dust_far", {"Grafica/polvereAmbiente.png"}, 16, 16, 10, 0, 360, 0, 0, 0.1, 2000, -0.1, 0.2, 0.1, 0,
         std::nullopt, 0, 0, EmissionShape::Disc, 640, true, 4000, BlendMode::Screen, 0, false, 99999},
        {"Flame", {"Grafica/flame11.png", "Grafica/flame9.png", "Grafica/flame10.png"}, 64, 128, 10, 0, 0, 0, 0, 2.5,
         500, -3, 1, 0, 0, std::nullopt, 0, 0, EmissionShape::Point, 0, true, 6000, BlendMode::Add, -64, false,
         999999},
        {"Smoke", {"Grafica/smoke5.png"}, 128, 128, 110, 0, 0, 0, 0, 0.05, 2400, -0.1, 1, 0, 0.05, std::nullopt,
         360, 15, EmissionShape::Point, 0, false, 3000, BlendMode::Screen, 0, false, 999999},
    };
    return t;
}

TEST(Presets, NinePresetsCarryTheirValues) {
    ASSERT_EQ(vh::presetNames().size(), 9u);
    for (const auto& e : table()) {
        SCOPED_TRACE(e.name);
        const engine::ParticleType* p = vh::findPreset(e.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pictures, e.pictures);
        EXPECT_EQ(p->width, e.width);
        EXPECT_EQ(p->height, e.height);
        EXPECT_EQ(p->speed, e.speed);
        EXPECT_EQ(p->speedVariation, e.speedVariation);
        EXPECT_EQ(p->speedChange, 0);
        EXPECT_EQ(p->directionVariation, e.directionVariation);
        EXPECT_EQ(p->weight, 0);
        EXPECT_EQ(p->alpha, e.alpha);
        EXPECT_EQ(p->alphaVariation, e.alphaVariation);
        EXPECT_EQ(p->fadeIn, e.fadeIn);
        EXPECT_EQ(p->fadeOutDelay, e.fadeOutDelay);
        EXPECT_EQ(p->fadeOut, e.fadeOut);
        EXPECT_EQ(p->scale, e.scale);
        EXPECT_EQ(p->scaleVariation, e.scaleVariation);
        EXPECT_EQ(p->grow, e.grow);
        EXPECT_EQ(p->maxScale, e.maxScale);
        EXPECT_EQ(p->rotationVariation, e.rotationVariation);
        EXPECT_EQ(p->spin, e.spin);
        EXPECT_EQ(p->shape, e.shape);
        EXPECT_EQ(p->radius, e.radius);
        EXPECT_EQ(p->killOutside, e.killOutside);
        EXPECT_EQ(p->lifeTime, e.lifeTime);
        EXPECT_EQ(p->blendMode, e.blend);
        EXPECT_EQ(p->pivotY, e.pivotY);
        EXPECT_EQ(p->facesMotion, e.facesMotion);
        EXPECT_TRUE(p->followEmitterRotation);
        EXPECT_EQ(vh::presetDuration(e.name), e.duration);
    }
    // Colours: the rain's shows as white, the flame's cools as it rises.
    EXPECT_EQ(vh::findPreset("Rain")->color.r, 100);
    EXPECT_EQ(vh::findPreset("Rain")->color.b, 125);
    EXPECT_EQ(vh::findPreset("RainDistance")->color.g, 100);
    EXPECT_EQ(vh::findPreset("Flame")->colorChange.r, -0.19);
    EXPECT_EQ(vh::findPreset("Flame")->colorChange.g, -0.39);
    EXPECT_EQ(vh::findPreset("Flame")->colorChange.b, -0.49);
    EXPECT_EQ(vh::findPreset("Clouds")->color.r, 255);
    // Dust turns every 200 ms within plus or minus 45 degrees.
    for (const char* d : {"dust_close", "dust_far"}) {
        EXPECT_EQ(vh::findPreset(d)->randomMotionMode, 1);
        EXPECT_EQ(vh::findPreset(d)->randomMotionInterval, 200);
        EXPECT_EQ(vh::findPreset(d)->randomMotionAmount / 2, 45);
    }
    EXPECT_EQ(vh::findPreset("Snow"), nullptr);
    EXPECT_THROW(vh::preset("Snow"), engine::Error);
}

TEST(Presets, FramesCopyAndChangeTheirOwn) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    auto rain = vh::preset("Rain");
    rain.radius = 100;   // frame 20100
    EXPECT_TRUE(vh::definePreset("Rain", rain));
    EXPECT_EQ(engine::particles().type("Rain")->radius, 100);
    EXPECT_EQ(vh::findPreset("Rain")->radius, 700);   // the shared record is untouched
    EXPECT_TRUE(vh::definePreset("Clouds"));
    EXPECT_FALSE(vh::definePreset("Clouds"));          // a second type of a name is refused
    engine::particles().clear();
    EXPECT_TRUE(vh::definePreset("Clouds"));           // the next frame defines it again
}

// Runs one emitter of a preset on the particle clock and follows its first
// particle from birth to death.
struct Life {
    std::vector<std::pair<double, double>> alphaByAge;   // (age, alpha)
    double diedAt = -1;
    double maxAlpha = 0;
    double travelled = 0;
};

Life follow(const std::string& preset, double totalMs, double emitterScale = 1) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    loop.random().seed(7);
    auto& p = engine::particles();
    EXPECT_TRUE(vh::definePreset(preset));
    EXPECT_TRUE(p.createEmitter("E1", 640, 400, 0, true));
    p.setEmitterScale("E1", emitterScale);
    // One birth: a rate that makes exactly one particle in the first step.
    EXPECT_TRUE(p.attach("E1", preset, 60, vh::presetDuration(preset)));
    p.start("E1");
    p.advance(1000.0 / 60);
    p.stop("E1");
    Life life;
    auto first = p.particles("E1");
    EXPECT_EQ(first.size(), 1u);
    const double x0 = first.empty() ? 0 : first[0].x, y0 = first.empty() ? 0 : first[0].y;
    for (double t = 0; t < totalMs; t += 10) {
        p.advance(10);
        auto ps = p.particles("E1");
        if (ps.empty()) {
            life.diedAt = t + 10;
            break;
        }
        life.alphaByAge.emplace_back(ps[0].age, ps[0].alpha);
        life.maxAlpha = std::max(life.maxAlpha, ps[0].alpha);
        life.travelled = std::hypot(ps[0].x - x0, ps[0].y - y0);
    }
    return life;
}

TEST(Presets, RainStreakKeepsItsAlphaThenFadesOut) {
    Life rain = follow("Rain", 3000);
    for (auto& [age, alpha] : rain.alphaByAge) {
        if (age <= 500) {
            EXPECT_NEAR(alpha, 0.7, 1e-9);
        }
    }
    // Gone about 933 ms after its 500 ms delay.
    EXPECT_NEAR(rain.diedAt, 500 + 933, 25);
    Life far = follow("RainDistance", 3000);
    // Full alpha after about 333 ms, gone about 200 ms after its 550 ms delay.
    for (auto& [age, alpha] : far.alphaByAge) {
        if (age > 340 && age < 550) {
            EXPECT_NEAR(alpha, 1, 1e-9);
        }
    }
    EXPECT_NEAR(far.diedAt, 550 + 200, 25);
}

TEST(Presets, CloudsNeverBrighterThanPointThreeFive) {
    Life cloud = follow("Clouds", 16000);
    EXPECT_LE(cloud.maxAlpha, 0.35 + 1e-9);
    EXPECT_GT(cloud.maxAlpha, 0.34);
    EXPECT_NEAR(cloud.diedAt, 10500, 30);
}

TEST(Presets, DustAndSplashesStayNearAndEndWithTheirLives) {
    // A small emitter scale keeps the mote on the canvas (a disc of 640
    // around the centre reaches past its edges).
    Life dust = follow("dust_close", 5000, 0.1);
    EXPECT_NEAR(dust.maxAlpha, 0.2, 0.01);
    EXPECT_NEAR(dust.diedAt, 4000, 25);
    EXPECT_LT(dust.travelled, 20 * 0.1 * 4 + 0.5);
    Life splat = follow("Splats", 2000);
    EXPECT_EQ(splat.travelled, 0);
    EXPECT_LE(splat.diedAt, 1000 + 20);
}

}  // namespace
