// The weather particle presets and the game's other particle records: every
// record decodes, its pictures are made, its values lie in their ranges, and
// the few values the frames' behaviour rests on hold; then a few lives of
// their particles on the particle clock (rain streaks, cloud brightness,
// dust, splashes) as the frames run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/particles/ParticleRecord.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"

namespace {

// The game's records: those of the built resource folder.
void shippedRecords() { engine::files().setResourceDir(std::string(VH_BUILD_DIR) + "/resources"); }

TEST(Presets, NineNamesEachWithItsRecordAndItsRun) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    shippedRecords();
    ASSERT_EQ(vh::presetNames().size(), 9u);
    // Clouds, drops on glass and flames run for as long as a frame is shown
    // without starting over; the others start over every 99999 ms.
    const std::set<std::string> longRuns = {"Clouds", "ScreenDrops", "Flame", "Smoke"};
    for (const auto& name : vh::presetNames()) {
        SCOPED_TRACE(name);
        EXPECT_NE(vh::findPreset(name), nullptr);
        EXPECT_EQ(vh::presetDuration(name), longRuns.count(name) ? vh::presets::kLongRun : vh::presets::kShortRun);
    }
    // The rain shows as white (a colour past 1 shows as 1); the flame cools
    // as it rises.
    const auto& rain = vh::findPreset("Rain")->color;
    EXPECT_GE(std::min({rain.r, rain.g, rain.b}), 1);
    const auto& cooling = vh::findPreset("Flame")->colorChange;
    EXPECT_LT(std::max({cooling.r, cooling.g, cooling.b}), 0);
    // Dust turns every 200 ms within plus or minus 45 degrees.
    for (const char* d : {"dust_close", "dust_far"}) {
        EXPECT_EQ(vh::findPreset(d)->randomMotionMode, 1);
        EXPECT_EQ(vh::findPreset(d)->randomMotionInterval, 200);
        EXPECT_EQ(vh::findPreset(d)->randomMotionAmount / 2, 45);
    }
    EXPECT_EQ(vh::findPreset("Snow"), nullptr);
    EXPECT_THROW(vh::preset("Snow"), engine::Error);
}

// Every record the game ships decodes, shows pictures the build made, and
// keeps its values in their ranges.
TEST(ParticleRecords, EveryShippedRecordDecodesWithItsPicturesAndValuesInRange) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    shippedRecords();
    const auto names = vh::particleTypes().names();
    EXPECT_TRUE(loop.consoleLines().empty()) << loop.consoleLines().front();
    for (const auto& preset : vh::presetNames())
        EXPECT_NE(std::find(names.begin(), names.end(), vh::presetRecordName(preset)), names.end()) << preset;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const engine::ParticleType* t = vh::particleTypes().find(name);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->pictures.empty());
        for (const auto& picture : t->pictures)
            EXPECT_TRUE(engine::files().path(engine::Folder::Resource, picture)) << picture;
        EXPECT_GT(t->width, 0);
        EXPECT_GT(t->height, 0);
        EXPECT_GT(t->lifeTime, 0);
        EXPECT_GE(t->alpha, 0);
        EXPECT_LE(t->alpha, 1);
        for (double variation : {t->alphaVariation, t->scaleVariation, t->speedVariation, t->directionVariation,
                                 t->rotationVariation})
            EXPECT_GE(variation, 0);
        EXPECT_GE(t->scale, 0);
        EXPECT_GE(t->radius, 0);
        EXPECT_LE(t->fadeOut, 0);   // a fade-out fades out
        EXPECT_LE(t->shrink, 0);
        if (t->maxScale) { EXPECT_GT(*t->maxScale, 0); }
        for (double c : {t->color.r, t->color.g, t->color.b}) { EXPECT_GE(c, 0); }
    }
}

TEST(Presets, FramesCopyAndChangeTheirOwn) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    shippedRecords();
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
    shippedRecords();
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
