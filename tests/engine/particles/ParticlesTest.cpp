// The particle rules: birth, update, accumulator, emitter scale, freeze,
// names, live changes, and where particles stack in their layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Presets.h"
#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"

using namespace particletest;
using engine::Group;
using engine::Loop;
using engine::ParticleInfo;
using engine::Particles;

namespace {

constexpr double kFrame = 1000.0 / 60.0;
constexpr double kPi = 3.14159265358979323846;

class ParticlesTest : public ::testing::Test {
protected:
    Loop loop;
    Particles& ps = engine::particles();
    std::shared_ptr<Group> layer = Group::create();

    void frames(int n) {
        for (int i = 0; i < n; ++i) loop.runFrame(kFrame);
    }
    // An emitter in the layer, started, with the type attached.
    void emitter(const std::string& name, const std::string& type, double rate, double x, double y, double rot,
                 bool loopIt = true, double duration = 99999) {
        ASSERT_TRUE(ps.createEmitter(name, x, y, rot, loopIt));
        ASSERT_TRUE(ps.attach(name, type, rate, duration));
        layer->insert(ps.emitterGroup(name));
        ASSERT_TRUE(ps.start(name));
    }
    bool printed(const std::string& part) {
        for (auto& l : loop.takeConsole())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Follows the one particle that an emitter gives birth to in its first frame
// (60 per second for one frame, not looping) until it dies.
struct Life {
    std::vector<ParticleInfo> samples;  // one per frame after its birth frame
    double deathAge = -1;               // the age it would have had in the frame it vanished
};

Life followOne(Loop& loop, Particles& ps, Group& layer, const engine::ParticleType& t, double rot = 0,
               double emitterScale = 1) {
    Life life;
    EXPECT_TRUE(ps.defineType("T", t));
    EXPECT_TRUE(ps.createEmitter("one", 640, 400, rot, false));
    EXPECT_TRUE(ps.attach("one", "T", 60, kFrame));
    ps.setEmitterScale("one", emitterScale);
    layer.insert(ps.emitterGroup("one"));
    ps.start("one");
    ps.startUpdates();
    loop.runFrame(kFrame);
    EXPECT_EQ(ps.count(), 1u);
    for (int i = 0; i < 60 * 30 && ps.count() > 0; ++i) {
        life.samples.push_back(ps.particles()[0]);
        loop.runFrame(kFrame);
    }
    EXPECT_EQ(ps.count(), 0u) << "still alive after 30 s";
    if (!life.samples.empty()) life.deathAge = life.samples.back().age + kFrame;
    return life;
}

const ParticleInfo* at(const Life& l, double age) {
    for (auto& s : l.samples)
        if (std::fabs(s.age - age) <= kFrame / 2) return &s;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Alpha and life time of single particles of the presets and of two frame
// deviations: alpha at given ages (tolerance: one frame of fading) and the
// age at which the particle is gone.

TEST_F(ParticlesTest, AlphaAndLifeOfPresetParticles) {
    struct Sample {
        double age, alpha, tol;
    };
    struct Case {
        const char* name;
        std::function<engine::ParticleType()> make;
        std::vector<Sample> samples;
        double deathAge;
    };
    const std::vector<Case> cases = {
        // 0.7 held for 500 ms, then -0.75 per s: gone about 933 ms later.
        {"Rain", rain, {{100, 0.7, 1e-9}, {483.3, 0.7, 1e-9}, {1000, 0.325, 0.014}, {1300, 0.1, 0.014}}, 1433.3},
        // 3 per s to 1 at about 333 ms, held to 550, then -5 per s: gone about 200 ms later.
        {"RainDistance", rainDistance, {{100, 0.3, 0.05}, {350, 1, 1e-9}, {533.3, 1, 1e-9}, {650, 0.5, 0.09}}, 750},
        // Peak 0.35 at 7000 ms, gone at about 10.5 s.
        {"Clouds", clouds, {{3500, 0.175, 0.001}, {7000, 0.35, 0.003}, {9000, 0.15, 0.004}}, 10500},
        // 10500's rain: alpha 1.1 drawn at 1, capped at 1 at its first step, then the life time ends it.
        {"Rain alpha 1.1",
         [] {
             auto t = rain();
             t.alpha = 1.1;
             t.scale = 1;
             return t;
         },
         {{16.7, 1, 1e-9}, {500, 1, 0.014}, {1400, 0.325, 0.02}},
         1500},
        // 10500's distant rain: from 0.2 at 3 per s, held until 1050, then -2 per s.
        {"RainDistance of 10500",
         [] {
             auto t = rainDistance();
             t.alpha = 0.2;
             t.fadeOutDelay = 1050;
             t.fadeOut = -2;
             t.lifeTime = 2500;
             return t;
         },
         {{100, 0.5, 0.05}, {1000, 1, 1e-9}, {1300, 0.5, 0.04}},
         1550},
        // A mote reaches 0.2 at 2000 ms and dies at its life time of 4000 ms as its alpha reaches 0.
        {"dust_close",
         [] {
             auto t = dustClose();
             t.radius = 40;
             return t;
         },
         {{1000, 0.1, 0.002}, {2000, 0.2, 0.004}, {3000, 0.1, 0.004}},
         4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ps.clear();
        Life life = followOne(loop, ps, *layer, c.make());
        ASSERT_FALSE(life.samples.empty());
        for (auto& s : c.samples) {
            const ParticleInfo* p = at(life, s.age);
            ASSERT_NE(p, nullptr) << "age " << s.age;
            EXPECT_NEAR(p->alpha, s.alpha, s.tol) << "age " << s.age;
        }
        for (auto& s : life.samples) {
            ASSERT_LE(s.drawnAlpha, 1.0);
            ASSERT_GE(s.drawnAlpha, 0.0);
        }
        EXPECT_NEAR(life.deathAge, c.deathAge, kFrame * 1.1);
    }
}

TEST_F(ParticlesTest, CloudsAreNeverBrighterThanPointThirtyFive) {
    ps.defineType("Clouds", clouds());
    emitter("E2", "Clouds", 2, 1000, 150, -90, true, 999999);
    ps.startUpdates();
    double brightest = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        loop.runFrame(kFrame);
        for (auto& p : ps.particles()) brightest = std::max(brightest, p.drawnAlpha);
    }
    EXPECT_LE(brightest, 0.35 + 1e-9);
    EXPECT_GT(brightest, 0.345);
    // About 2 per second for 30 s, each living 10.5 s.
    EXPECT_NEAR(static_cast<double>(ps.count()), 21, 1.5);
}

// ---------------------------------------------------------------------------
// Births

TEST_F(ParticlesTest, AccumulatorBirthsPerFrame) {
    struct Case {
        double rate;
        std::vector<int> firstFrames;  // births in each of the first frames
        int after60;                   // births after 60 frames (one second)
    };
    const std::vector<Case> cases = {
        {80, {1, 1, 2, 1, 1, 2}, 80},   // about 1.3 a frame at 60 frames per second
        {60, {1, 1, 1, 1}, 60},
        {200, {3, 3, 4, 3, 3, 4}, 200},
        {2, {0, 0, 0, 0}, 2},           // the first cloud in the 30th frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ps.clear();
        auto t = clouds();  // long-lived, stays off-screen
        ps.defineType("T", t);
        emitter("E", "T", c.rate, 640, 400, 0);
        size_t before = 0;
        for (size_t i = 0; i < c.firstFrames.size(); ++i) {
            ps.advance(kFrame);
            EXPECT_EQ(static_cast<int>(ps.count() - before), c.firstFrames[i]) << "frame " << i + 1;
            before = ps.count();
        }
        for (size_t i = c.firstFrames.size(); i < 60; ++i) ps.advance(kFrame);
        EXPECT_EQ(static_cast<int>(ps.count()), c.after60);
    }
}

TEST_F(ParticlesTest, BirthTakesTheTypeAndEmitterValues) {
    ps.defineType("Rain", rain());
    emitter("E1", "Rain", 600, 540, -200, 170);
    layer->alpha = 1;
    ps.emitterGroup("E1")->alpha = 0.5;  // the emitter's alpha at birth
    ps.advance(kFrame);
    auto born = ps.particles();
    ASSERT_EQ(born.size(), 10u);
    for (auto& p : born) {
        EXPECT_EQ(p.age, 0);
        const double speed = std::hypot(p.vx, p.vy);
        EXPECT_GE(speed, 1100);
        EXPECT_LT(speed, 1300);
        double dir = std::atan2(p.vx, -p.vy) * 180 / kPi;
        if (dir < 0) dir += 360;
        EXPECT_NEAR(dir, 170, 5 + 1e-9);          // within half the spread
        EXPECT_EQ(p.rotation, 170);               // follows the emitter, no rotation spread
        EXPECT_GE(p.scale, 0.4);
        EXPECT_LT(p.scale, 0.5);
        EXPECT_DOUBLE_EQ(p.drawnAlpha, 0.35);
        EXPECT_EQ(p.color.r, 100);
        EXPECT_EQ(p.color.b, 125);
        EXPECT_EQ(p.picture, "Grafica/pioggia_01.png");
        // On the 1400-long line through the emitter, across its direction.
        const double ox = p.x - 540, oy = p.y + 200;
        const double along = ox * std::cos(170 * kPi / 180) + oy * std::sin(170 * kPi / 180);
        const double across = -ox * std::sin(170 * kPi / 180) + oy * std::cos(170 * kPi / 180);
        EXPECT_LE(std::fabs(along), 700);
        EXPECT_NEAR(across, 0, 1e-9);
    }
    // A streak faces its motion as it moves.
    ps.advance(kFrame);
    for (auto& p : ps.particles("E1")) {
        if (p.age == 0) continue;
        EXPECT_NEAR(p.rotation, std::atan2(p.vx, -p.vy) * 180 / kPi + (p.vx < 0 ? 360 : 0), 1e-9);
    }
}

TEST_F(ParticlesTest, WholeDegreeRotationAndAPictureOfTheList) {
    // The picture rotation is a whole number of degrees from 1 to the
    // rotation spread, plus the emitter's rotation for a type that follows
    // it; each particle takes one picture of the list, all of them in use.
    struct Case {
        bool follows;
        double emitterRotation;
    };
    for (Case c : {Case{true, -90}, Case{false, -90}, Case{true, 180}}) {
        SCOPED_TRACE(c.emitterRotation);
        ps.clear();
        engine::ParticleType t;
        t.pictures = {"Grafica/drops1.png", "Grafica/drops2.png", "Grafica/drops3.png"};
        t.rotationVariation = 360;
        t.followEmitterRotation = c.follows;
        t.killOutside = false;
        ps.defineType("ScreenDrops", t);
        emitter("E3", "ScreenDrops", 180000, 640, 400, c.emitterRotation);
        ps.advance(kFrame);
        auto born = ps.particles();
        ASSERT_EQ(born.size(), 3000u);
        const double base = c.follows ? c.emitterRotation : 0;
        double lo = 1e9, hi = -1e9;
        std::vector<int> perPicture(3, 0);
        for (auto& p : born) {
            const double r = p.rotation - base;
            EXPECT_EQ(r, std::round(r));
            lo = std::min(lo, r);
            hi = std::max(hi, r);
            for (size_t k = 0; k < 3; ++k) perPicture[k] += p.picture == t.pictures[k];
        }
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 360);
        for (int n : perPicture) EXPECT_NEAR(n, 1000, 150);
        EXPECT_EQ(perPicture[0] + perPicture[1] + perPicture[2], 3000);
    }
}

TEST_F(ParticlesTest, EmitterScaleHalvesLineSpeedAndSize) {
    ps.defineType("Rain", rain());
    emitter("E", "Rain", 6000, 640, 0, 180);
    ps.advance(kFrame);  // 100 streaks at scale 1
    ASSERT_TRUE(ps.setEmitterScale("E", 0.5));
    auto before = ps.particles();
    ps.advance(kFrame);  // 100 more at scale 0.5; the first ones move at full speed
    auto after = ps.particles();
    ASSERT_EQ(after.size(), 200u);
    double maxHalf = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const ParticleInfo& p = after[i];
        if (i < 100) {
            EXPECT_EQ(p.emitterScale, 1);
            const double moved = std::hypot(p.x - before[i].x, p.y - before[i].y);
            EXPECT_NEAR(moved, std::hypot(before[i].vx, before[i].vy) * kFrame / 1000, 1e-9);
            continue;
        }
        EXPECT_EQ(p.emitterScale, 0.5);
        EXPECT_DOUBLE_EQ(p.drawnScale, p.scale * 0.5);
        EXPECT_LT(p.drawnScale, 0.25);
        maxHalf = std::max(maxHalf, std::fabs(p.x - 640));
    }
    EXPECT_LE(maxHalf, 350);
    EXPECT_GT(maxHalf, 300);  // the line is used, half as long
    // The half-scale streaks move half as far for their speed.
    auto born = ps.particles();
    ps.advance(kFrame);
    auto moved = ps.particles();
    for (size_t i = 100; i < 200; ++i) {
        const double d = std::hypot(moved[i].x - born[i].x, moved[i].y - born[i].y);
        const double v = std::hypot(born[i].vx, born[i].vy);
        EXPECT_NEAR(d, v * kFrame / 1000 * 0.5, 1e-9);
        EXPECT_GE(d, 1100 * kFrame / 1000 * 0.5);
        EXPECT_LT(d, 1300 * kFrame / 1000 * 0.5);
    }
}

TEST_F(ParticlesTest, EmissionShapes) {
    struct Case {
        engine::EmissionShape shape;
        double minDist, maxDist;
    };
    for (Case c : {Case{engine::EmissionShape::Point, 0, 0}, Case{engine::EmissionShape::Circle, 100, 100},
                   Case{engine::EmissionShape::Disc, 0, 100}, Case{engine::EmissionShape::Line, 0, 100}}) {
        ps.clear();
        engine::ParticleType t;
        t.shape = c.shape;
        t.radius = 100;
        t.killOutside = false;
        ps.defineType("T", t);
        emitter("E", "T", 60000, 640, 400, 0);
        ps.advance(kFrame);
        double lo = 1e9, hi = 0, below50 = 0;
        for (auto& p : ps.particles()) {
            const double d = std::hypot(p.x - 640, p.y - 400);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            below50 += d < 50;
            if (c.shape == engine::EmissionShape::Line) {
                EXPECT_NEAR(p.y, 400, 1e-9);  // across "up"
            }
        }
        EXPECT_GE(lo, c.minDist - 1e-6);
        EXPECT_LE(hi, c.maxDist + 1e-6);
        if (c.shape == engine::EmissionShape::Disc) {
            // A random distance, not a random area: half the births lie within half the radius.
            EXPECT_NEAR(below50 / 1000, 0.5, 0.06);
        }
    }
}

TEST_F(ParticlesTest, EmissionPathOfTheSplashes) {
    // 10000: a 190-unit segment at 10 degrees from 8 units right of (890, 535),
    // following the emitter, splashes moved along a horizontal line of +-160.
    auto t = splats();
    t.shape = engine::EmissionShape::Line;
    t.radius = 160;
    ps.defineType("Splats", t);
    emitter("E3", "Splats", 600000, 890, 535, 0);
    ASSERT_TRUE(ps.setEmissionPath("E3", {{190, 10}}));
    ps.advance(kFrame);
    ASSERT_EQ(ps.count(), 10000u);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (auto& p : ps.particles()) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        EXPECT_NEAR(std::hypot(p.vx, p.vy), 0, 1e-12);  // splashes stay where they are born
    }
    EXPECT_GE(x0, 898 - 160 - 1e-6);
    EXPECT_LE(x1, 898 + 190 * std::cos(10 * kPi / 180) + 160 + 1e-6);
    EXPECT_NEAR(x0, 738, 15);
    EXPECT_NEAR(x1, 1245, 15);
    EXPECT_NEAR(y0, 535, 1);
    EXPECT_NEAR(y1, 568, 1);

    // 10100: 550 at angle 0, not following the emitter: the direction takes the segment's angle.
    ps.clear();
    engine::ParticleType d;
    d.speed = 100;
    ps.defineType("D", d);
    emitter("E2", "D", 600, 360, 660, 30);
    ASSERT_TRUE(ps.setEmissionPath("E2", {{550, 60}}, false));
    ps.advance(kFrame);
    for (auto& p : ps.particles()) EXPECT_NEAR(std::atan2(p.vx, -p.vy) * 180 / kPi, 90, 1e-9);

    // The path turns with the emitter: turned 90 degrees, it starts 8 units
    // below the emitter and its segments turn by the same amount.
    ps.clear();
    ps.defineType("P", engine::ParticleType{});
    emitter("E1", "P", 60000, 400, 300, 90);
    ASSERT_TRUE(ps.setEmissionPath("E1", {{100, 0}, {50, -90}}));
    ps.advance(kFrame);
    int first = 0, second = 0;
    for (auto& p : ps.particles()) {
        if (std::fabs(p.x - 400) < 1e-9 && p.y >= 308 - 1e-9 && p.y <= 408 + 1e-9) ++first;
        else if (std::fabs(p.y - 408) < 1e-9 && p.x >= 400 - 1e-9 && p.x <= 450 + 1e-9) ++second;
        else ADD_FAILURE() << "off the path at " << p.x << ", " << p.y;
    }
    EXPECT_NEAR(first, 500, 80);  // both segments equally likely
    EXPECT_NEAR(second, 500, 80);
}

TEST_F(ParticlesTest, FireplaceLineAndScaleOfView180000) {
    // The emitter at (575, 425), scale 0.1: fire born on a 60-unit line across "up", drawn a tenth of its size.
    ps.defineType("Fire", fire180000());
    emitter("fuocoEmitter", "Fire", 6000, 575, 425, 0);
    ps.setEmitterScale("fuocoEmitter", 0.1);
    ps.advance(kFrame);
    double lo = 1e9, hi = -1e9;
    for (auto& p : ps.particles()) {
        EXPECT_NEAR(p.y, 425, 1e-9);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        EXPECT_DOUBLE_EQ(p.drawnScale, p.scale * 0.1);
        EXPECT_EQ(p.rotation, 0);
    }
    EXPECT_GE(lo, 545);
    EXPECT_LE(hi, 605);
    EXPECT_GT(hi - lo, 55);
}

TEST_F(ParticlesTest, RelativeSpeedChangeShrinkAndColour) {
    struct Case {
        const char* name;
        double speedChange;
    };
    for (Case c : {Case{"Fire", 1}, Case{"Smoke", -0.5}}) {
        SCOPED_TRACE(c.name);
        ps.clear();
        engine::ParticleType t;
        t.speed = 100;
        t.speedChange = c.speedChange;
        t.killOutside = false;
        t.lifeTime = 5000;
        Life life = followOne(loop, ps, *layer, t);
        const ParticleInfo* s = at(life, 1000);
        ASSERT_NE(s, nullptr);
        const int steps = static_cast<int>(std::round(s->age / kFrame));
        EXPECT_NEAR(std::hypot(s->vx, s->vy), 100 * std::pow(1 + c.speedChange * kFrame / 1000, steps), 1e-6);
    }
    // The fireplace smoke grows by 0.64 per s for 3000 ms, then shrinks by 0.01 per s;
    // its colour (1, 0.78, 0.39) changes by (-0.07, -0.29, -0.29) per s, never below 0.
    ps.clear();
    auto smoke = smoke180000();
    smoke.killOutside = false;
    smoke.scaleVariation = 0;
    smoke.fadeOut = 0;  // keep it alive past its shrink delay
    Life life = followOne(loop, ps, *layer, smoke);
    ASSERT_NE(at(life, 4000), nullptr);
    EXPECT_NEAR(at(life, 1000)->scale, 0.1 + 0.64, 1e-9);
    EXPECT_NEAR(at(life, 3000)->scale, 0.1 + 0.64 * 3, 0.64 / 60 * 1.1);
    EXPECT_NEAR(at(life, 4000)->scale, 0.1 + 0.64 * 3 - 0.01, 0.64 / 60 * 1.1);
    EXPECT_NEAR(at(life, 1000)->color.g, 0.78 - 0.29, 0.005);
    EXPECT_EQ(at(life, 3000)->color.g, 0);
    EXPECT_NEAR(at(life, 3000)->color.r, 1 - 0.21, 0.005);

    // A shrinking particle dies below 0.001: the intro's drops (scale 2, -0.4 per s after 1 ms).
    ps.clear();
    auto drops = gocce();
    drops.lifeTime = 10000;
    drops.fadeOut = 0;  // keep it visible, to see the shrink end it
    Life shrink = followOne(loop, ps, *layer, drops);
    EXPECT_NEAR(shrink.deathAge, 5000, kFrame + 1e-6);
}

TEST_F(ParticlesTest, DropsAreBornOnTheCircleAndMoveTowardTheEmitter) {
    ps.defineType("gocce", gocce());
    emitter("pioggia", "gocce", 600, 640, 400, 90);
    ps.advance(kFrame);
    for (auto& p : ps.particles()) {
        EXPECT_NEAR(std::hypot(p.x - 640, p.y - 400), 1400, 1e-6);
        const double toEmitter = std::atan2(640 - p.x, -(400 - p.y));
        EXPECT_NEAR(std::atan2(p.vx, -p.vy), toEmitter, 1e-9);
        EXPECT_NEAR(std::hypot(p.vx, p.vy), 700, 1e-9);
        EXPECT_NEAR(std::remainder(p.rotation - toEmitter * 180 / kPi, 360), 0, 1e-9);
    }
}

TEST_F(ParticlesTest, DustWandersWithinPlusOrMinusFortyFiveDegrees) {
    auto t = dustClose();
    t.radius = 0;
    ps.defineType("dust_close", t);
    emitter("close", "dust_close", 600, 640, 400, 30);
    ps.advance(kFrame);
    auto born = ps.particles();
    ps.advance(kFrame);  // the first turn comes at the first step
    auto moved = ps.particles("close");
    for (size_t i = 0; i < born.size(); ++i) {
        const double heading = std::atan2(moved[i].x - born[i].x, -(moved[i].y - born[i].y)) * 180 / kPi;
        EXPECT_LE(std::fabs(std::remainder(heading - 30, 360)), 45 + 1e-9);
        EXPECT_NEAR(std::hypot(moved[i].x - born[i].x, moved[i].y - born[i].y), 20 * kFrame / 1000, 1e-9);
    }
}

TEST_F(ParticlesTest, OffScreenParticlesDieOnlyForTypesThatSaySo) {
    for (bool kill : {true, false}) {
        ps.clear();
        engine::ParticleType t;
        t.speed = 600;
        t.killOutside = kill;
        t.lifeTime = 5000;
        ps.defineType("T", t);
        emitter("E", "T", 60, 640, 50, 0, false, kFrame);  // one particle, moving up from y 50
        for (int i = 0; i < 12; ++i) ps.advance(kFrame);
        EXPECT_EQ(ps.count(), kill ? 0u : 1u);
    }
}

// ---------------------------------------------------------------------------
// Emitters and attachments over time

TEST_F(ParticlesTest, LoopingEmitterStartsOverAndOneShotEnds) {
    for (bool looping : {true, false}) {
        ps.clear();
        auto t = clouds();
        ps.defineType("T", t);
        emitter("E", "T", 60, 640, 400, 0, looping, 500);
        for (int i = 0; i < 60; ++i) ps.advance(kFrame);
        EXPECT_EQ(ps.count(), looping ? 60u : 30u);
        EXPECT_EQ(ps.isRunning("E"), looping);
    }
}

TEST_F(ParticlesTest, StartDelayWaits) {
    ps.defineType("T", clouds());
    ps.createEmitter("E", 640, 400, 0, true);
    ps.attach("E", "T", 60, 99999, 250);
    ps.start("E");
    for (int i = 0; i < 15; ++i) ps.advance(kFrame);
    EXPECT_EQ(ps.count(), 0u);
    for (int i = 0; i < 15; ++i) ps.advance(kFrame);
    EXPECT_EQ(ps.count(), 15u);
}

TEST_F(ParticlesTest, RateAndTypeChangesWhileRunning) {
    auto t = clouds();
    t.color = {1, 1, 1};
    ps.defineType("T", t);
    emitter("E", "T", 60, 640, 400, 0);
    ps.startUpdates();
    frames(30);
    EXPECT_EQ(ps.count(), 30u);
    ASSERT_TRUE(ps.setRate("E", "T", 120));
    EXPECT_EQ(ps.rate("E", "T"), 120);
    frames(30);
    EXPECT_EQ(ps.count(), 90u);
    // From now on particles start red; living ones change colour per second.
    ps.type("T")->color = {0.8, 0, 0};
    ps.type("T")->colorChange = {0, 0.6, 0};
    frames(1);
    auto all = ps.particles();
    EXPECT_EQ(all.back().color.r, 0.8);
    EXPECT_EQ(all.back().color.g, 0);
    EXPECT_NEAR(all.front().color.g, 1 + 0.01, 1e-9);
    EXPECT_FALSE(ps.setRate("E", "nothing", 1));
    EXPECT_FALSE(ps.setRate("nowhere", "T", 1));
}

TEST_F(ParticlesTest, StoppedEmitterLetsItsParticlesLiveOut) {
    ps.defineType("Rain", rain());
    emitter("E1", "Rain", 80, 540, -200, 170);
    ps.startUpdates();
    frames(30);
    const size_t alive = ps.count();
    ASSERT_GT(alive, 0u);
    ps.stop("E1");
    frames(1);
    EXPECT_EQ(ps.count(), alive);  // none born, none old enough to die
    frames(120);
    EXPECT_EQ(ps.count(), 0u);
    EXPECT_FALSE(ps.stop("pioggia"));  // stopping an emitter that is not there does nothing
}

TEST_F(ParticlesTest, FreezeStopsTheClockAndTheFrozenTimeIsNotCounted) {
    ps.defineType("Clouds", clouds());
    emitter("E2", "Clouds", 60, 1000, 150, -90);
    ps.startUpdates();
    frames(10);
    auto before = ps.particles();
    const double clockBefore = ps.clock();
    ps.freeze();
    loop.step(5000);
    EXPECT_NEAR(ps.clock(), clockBefore, 1e-9);
    auto during = ps.particles();
    ASSERT_EQ(during.size(), before.size());
    for (size_t i = 0; i < during.size(); ++i) {
        EXPECT_EQ(during[i].age, before[i].age);
        EXPECT_EQ(during[i].x, before[i].x);
        EXPECT_EQ(during[i].alpha, before[i].alpha);
    }
    ps.advance(100);  // a manual step while frozen does nothing either
    EXPECT_EQ(ps.count(), before.size());
    ps.wake();
    frames(1);
    auto after = ps.particles();
    ASSERT_EQ(after.size(), before.size() + 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i].age, before[i].age + kFrame, 1e-6);
    EXPECT_NEAR(ps.clock(), clockBefore + kFrame, 1e-6);
}

TEST_F(ParticlesTest, UpdateListenerRunsEveryFrameUntilStopped) {
    ps.defineType("T", clouds());
    emitter("E", "T", 60, 640, 400, 0);
    ps.startUpdates();
    ps.startUpdates();  // twice is once
    frames(6);
    EXPECT_EQ(ps.count(), 6u);
    ps.stopUpdates();
    frames(6);
    EXPECT_EQ(ps.count(), 6u);
    ps.startUpdates();  // the time without updates is not made up
    frames(1);
    EXPECT_EQ(ps.count(), 7u);
}

// ---------------------------------------------------------------------------
// Names and clean-up

TEST_F(ParticlesTest, SecondEmitterOrTypeOfANameIsRefused) {
    loop.takeConsole();
    ASSERT_TRUE(ps.defineType("Rain", rain()));
    auto other = rain();
    other.alpha = 0.1;
    EXPECT_FALSE(ps.defineType("Rain", other));
    EXPECT_TRUE(printed("Rain"));
    EXPECT_EQ(ps.type("Rain")->alpha, 0.7);  // the first definition stands

    ASSERT_TRUE(ps.createEmitter("E1", 540, -200, 170));
    EXPECT_FALSE(ps.createEmitter("E1", 0, 0, 0));
    EXPECT_TRUE(printed("E1"));
    EXPECT_EQ(ps.emitterGroup("E1")->x, 540);

    EXPECT_FALSE(ps.attach("E1", "Nothing", 10, 99999));
    EXPECT_TRUE(printed("Nothing"));
    EXPECT_FALSE(ps.attach("E9", "Rain", 10, 99999));
    EXPECT_TRUE(printed("E9"));
}

TEST_F(ParticlesTest, ClearRemovesEverythingAndNamesCanBeDefinedAgain) {
    ps.defineType("Rain", rain());
    emitter("E1", "Rain", 80, 540, -200, 170);
    ps.startUpdates();
    frames(10);
    ASSERT_GT(ps.count(), 0u);
    ASSERT_GT(layer->numChildren(), 1);  // the emitter's group and a batch
    ps.freeze();
    ps.clear();
    EXPECT_EQ(ps.count(), 0u);
    EXPECT_FALSE(ps.hasEmitter("E1"));
    EXPECT_FALSE(ps.hasType("Rain"));
    EXPECT_FALSE(ps.frozen());
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_TRUE(ps.updating());
    EXPECT_NEAR(ps.clock(), 0, 1e-9);
    EXPECT_TRUE(ps.defineType("Rain", rainDistance()));
    EXPECT_TRUE(ps.createEmitter("E1", 0, 0, 0));
}

TEST_F(ParticlesTest, ClearingOneEmitter) {
    ps.defineType("T", clouds());
    emitter("A", "T", 60, 300, 400, 0);
    emitter("B", "T", 60, 900, 400, 0);
    for (int i = 0; i < 10; ++i) ps.advance(kFrame);
    ASSERT_TRUE(ps.clearParticles("A"));
    EXPECT_EQ(ps.count("A"), 0u);
    EXPECT_EQ(ps.count("B"), 10u);
    EXPECT_TRUE(ps.isRunning("A"));
    ASSERT_TRUE(ps.removeEmitter("B"));
    EXPECT_EQ(ps.count(), 0u);
    EXPECT_FALSE(ps.hasEmitter("B"));
    ps.advance(kFrame);
    EXPECT_EQ(ps.count("A"), 1u);
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
    auto run = [&](uint64_t seed) {
        ps.clear();
        loop.random().seed(seed);
        ps.defineType("Rain", rain());
        ps.defineType("dust", dustClose());
        emitter("E1", "Rain", 80, 540, -200, 170);
        emitter("close", "dust", 20, 640, 400, 0);
        for (int i = 0; i < 90; ++i) ps.advance(kFrame);
        std::vector<double> v;
        for (auto& p : ps.particles()) v.insert(v.end(), {p.x, p.y, p.alpha, p.scale});
        return v;
    };
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// ---------------------------------------------------------------------------
// Stacking in the layer

TEST_F(ParticlesTest, ParticlesStackByBirthOverWhatIsAlreadyInTheLayer) {
    ps.defineType("T", clouds());
    auto below = engine::Rect::create(0, 0, 10, 10);
    layer->insert(below);
    emitter("E1", "T", 60, 640, 400, 0);
    ps.advance(kFrame);
    // [rect, emitter, batch]
    ASSERT_EQ(layer->numChildren(), 3);
    EXPECT_EQ(ps.batchCount(layer.get()), 1u);
    auto firstBatch = layer->children()[2];
    // A second emitter inserted later in the same layer: its group draws
    // nothing, so its births join the same batch.
    emitter("E2", "T", 60, 640, 400, 0);
    ps.advance(kFrame);
    EXPECT_EQ(ps.batchCount(layer.get()), 1u);
    EXPECT_EQ(layer->numChildren(), 4);
    EXPECT_EQ(ps.count(), 3u);
    // Something put on top: later births draw above it, earlier ones below.
    auto above = engine::Rect::create(0, 0, 10, 10);
    layer->insert(above);
    ps.advance(kFrame);
    EXPECT_EQ(ps.batchCount(layer.get()), 2u);
    const auto& ch = layer->children();
    EXPECT_EQ(ch[ch.size() - 2], above);
    EXPECT_NE(ch.back(), firstBatch);
    EXPECT_LT(layer->indexOf(firstBatch.get()), layer->indexOf(above.get()));
}

TEST_F(ParticlesTest, ParticlesGoWithTheirLayer) {
    // A scene discarded without clearing the particles: its layer's
    // particles go, and its emitter gives birth nowhere else.
    ps.defineType("T", clouds());
    emitter("E", "T", 60, 640, 400, 0);
    ps.advance(kFrame);
    ASSERT_EQ(ps.count(), 1u);
    layer.reset();
    ps.advance(kFrame);
    EXPECT_EQ(ps.count(), 0u);
    ps.advance(kFrame);
    EXPECT_EQ(ps.count(), 0u);
}

TEST_F(ParticlesTest, DrawParentTakesTheParticles) {
    // Flames drawn in the torch group travel with it; smoke drawn in the
    // scene's group stays where it was born.
    auto scene = Group::create();
    auto torch = Group::create();
    scene->insert(torch);
    torch->x = 100;
    torch->y = 50;
    engine::ParticleType flame;
    flame.killOutside = false;
    engine::ParticleType smoke = flame;
    smoke.drawParent = scene;
    ps.defineType("Flame", flame);
    ps.defineType("Smoke", smoke);
    ps.createEmitter("fiaccola", 0, -80, 0);
    ps.attach("fiaccola", "Flame", 60, 9999);
    ps.attach("fiaccola", "Smoke", 60, 9999);
    torch->insert(ps.emitterGroup("fiaccola"));
    ps.start("fiaccola");
    ps.advance(kFrame);
    auto born = ps.particles();
    ASSERT_EQ(born.size(), 2u);
    EXPECT_EQ(born[0].drawGroup, torch.get());
    EXPECT_EQ(born[0].x, 0);
    EXPECT_EQ(born[0].y, -80);
    EXPECT_EQ(born[1].drawGroup, scene.get());
    EXPECT_NEAR(born[1].x, 100, 1e-9);
    EXPECT_NEAR(born[1].y, -30, 1e-9);
    EXPECT_EQ(ps.batchCount(torch.get()), 1u);
    EXPECT_EQ(ps.batchCount(scene.get()), 1u);
}
