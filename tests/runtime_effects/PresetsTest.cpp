// The weather particle presets and the game's other particle records: their
// values, and a few lives of their particles on the particle clock (rain
// streaks, cloud brightness, dust, splashes) as the frames run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/particles/ParticleRecord.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime_effects/ParticleValues.h"

namespace {

// The game's records: those of the built resource folder.
void shippedRecords() { engine::files().setResourceDir(std::string(VH_BUILD_DIR) + "/resources"); }

// Every field of a type, by name, for comparisons that name what differs.
nlohmann::ordered_json fields(const engine::ParticleType& t) { return engine::writeParticleRecord(t); }

TEST(Presets, NinePresetsCarryTheirValues) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    shippedRecords();
    ASSERT_EQ(vh::presetNames().size(), 9u);
    const std::map<std::string, engine::Ms> durations = {
        {"Rain", 99999},    {"RainDistance", 99999}, {"Clouds", 999999}, {"Splats", 99999}, {"ScreenDrops", 999999},
        {"dust_close", 99999}, {"dust_far", 99999}, {"Flame", 999999},   {"Smoke", 999999}};
    std::map<std::string, engine::ParticleType> expected;
    for (auto& [name, type] : particlevalues::all()) expected.emplace(name, type);
    for (const auto& name : vh::presetNames()) {
        SCOPED_TRACE(name);
        const engine::ParticleType* p = vh::findPreset(name);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(expected.count("presets/" + name));
        EXPECT_EQ(fields(*p).dump(1), fields(expected.at("presets/" + name)).dump(1));
        EXPECT_EQ(vh::presetDuration(name), durations.at(name));
    }
    // Colours: the rain's shows as white, the flame's cools as it rises.
    EXPECT_EQ(vh::findPreset("Rain")->color.r, 100);
    EXPECT_EQ(vh::findPreset("Rain")->color.b, 125);
    EXPECT_EQ(vh::findPreset("RainDistance")->color.g, 100);
    EXPECT_EQ(vh::findPreset("Flame")->colorChange.r, -0.19);
    EXPECT_EQ(vh::findPreset("Flame")->colorChange.g, -0.39);
    EXPECT_EQ(vh::findPreset("Flame")->colorChange.b, -0.49);
    EXPECT_EQ(vh::findPreset("Clouds")->color.r, 255);
    EXPECT_EQ(vh::findPreset("Splats")->color.r, 255);
    // Dust turns every 200 ms within plus or minus 45 degrees.
    for (const char* d : {"dust_close", "dust_far"}) {
        EXPECT_EQ(vh::findPreset(d)->randomMotionMode, 1);
        EXPECT_EQ(vh::findPreset(d)->randomMotionInterval, 200);
        EXPECT_EQ(vh::findPreset(d)->randomMotionAmount / 2, 45);
    }
    EXPECT_EQ(vh::findPreset("Snow"), nullptr);
    EXPECT_THROW(vh::preset("Snow"), engine::Error);
}

// The records the game ships are exactly the table's, value for value.
TEST(ParticleRecords, ShippedRecordsCarryTheirValues) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    shippedRecords();
    std::vector<std::string> names;
    for (auto& [name, type] : particlevalues::all()) {
        SCOPED_TRACE(name);
        names.push_back(name);
        const engine::ParticleType* r = vh::particleTypes().find(name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(fields(*r).dump(1), fields(type).dump(1));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(vh::particleTypes().names(), names);
    EXPECT_TRUE(loop.consoleLines().empty()) << loop.consoleLines().front();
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
