// Physics worlds on the hand-driven loop clock: fixed steps, bodies bound to
// display objects, a settled scene against its known resting places,
// collision forces, removals inside callbacks and the touch joint.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Physics.h"

using engine::Body;
using engine::BodyOptions;
using engine::BodyType;
using engine::CollisionEvent;
using engine::Loop;
using engine::PhysicsShape;
using engine::Rect;
using engine::World;

namespace {

constexpr double kH = 1.0 / 60.0;  // one step, in seconds
constexpr double kPi = 3.14159265358979323846;

class PhysicsTest : public ::testing::Test {
protected:
    Loop loop;
    std::shared_ptr<engine::Group> group = engine::Group::create();

    std::shared_ptr<Rect> object(double x, double y, double w, double h, double rotation = 0) {
        auto r = Rect::create(x, y, w, h);
        r->rotation = rotation;
        group->insert(r);
        return r;
    }
    std::shared_ptr<Body> wall(World& w, double x, double y, double width, double height, double rotation) {
        BodyOptions o;
        o.type = BodyType::Static;
        o.friction = 0.8;
        o.bounce = 0.1;
        return w.addBody(object(x, y, width, height, rotation), o);
    }
    // A piece of the mortar: a circle with the puzzle's settings.
    std::shared_ptr<Body> piece(World& w, double x, double y, double radius) {
        BodyOptions o;
        o.shapes = {PhysicsShape::circle(radius)};
        o.friction = 0.8;
        o.bounce = 0;
        o.angularVelocity = 10;
        o.bullet = true;
        o.gravityScale = 5;
        o.linearDamping = 5;
        o.angularDamping = 5;
        return w.addBody(object(x, y, 2 * radius, 2 * radius), o);
    }
    // The six invisible walls of the mortar.
    void mortarWalls(World& w) {
        wall(w, 345, 400, 200, 800, 3);
        wall(w, 715, 400, 200, 800, -3);
        wall(w, 500, 760, 500, 200, 0);
        wall(w, 500, 0, 500, 200, 0);
        wall(w, 350, 680, 200, 200, 45);
        wall(w, 700, 680, 200, 200, 45);
    }
};

// y after n steps of the fixed-step integrator (velocity first, damped, then
// position), in pixels, from rest.
double fallAfter(int n, double gravityScale, double damping, double ppm = 30) {
    double v = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        v = (v + kH * 9.8 * gravityScale) / (1 + kH * damping);
        y += kH * v;
    }
    return y * ppm;
}

}  // namespace

TEST_F(PhysicsTest, StartsPausedAndStepsAtAFixedSixtiethWhileRunning) {
    auto w = World::create();
    auto box = w->addBody(object(100, 100, 30, 30));
    ASSERT_TRUE(box);
    EXPECT_FALSE(w->running());
    loop.step(500);
    EXPECT_EQ(w->steps(), 0u);
    EXPECT_EQ(group->children()[0]->y, 100);
    w->start();
    loop.step(1000);
    EXPECT_EQ(w->steps(), 60u);
    w->pause();
    loop.step(1000);  // paused time is not made up
    EXPECT_EQ(w->steps(), 60u);
    w->start();
    loop.step(100, 25);  // frames of 25 ms still make one step per 1/60 s
    EXPECT_EQ(w->steps(), 66u);
}

TEST_F(PhysicsTest, FreeFallFollowsTheBodySettings) {
    struct Case {
        double gravityScale, damping;
    };
    for (Case c : {Case{1, 0}, Case{5, 0}, Case{5, 5}, Case{0, 0}, Case{-0.5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.gravityScale << " / " << c.damping);
        auto w = World::create();
        auto obj = object(200, 100, 30, 30, 20);
        BodyOptions o;
        o.gravityScale = c.gravityScale;
        o.linearDamping = c.damping;
        auto b = w->addBody(obj, o);
        w->start();
        loop.step(1000);
        ASSERT_EQ(w->steps(), 60u);
        EXPECT_NEAR(obj->y, 100 + fallAfter(60, c.gravityScale, c.damping), 0.05);
        EXPECT_NEAR(obj->x, 200, 1e-3);
        EXPECT_NEAR(obj->rotation, 20, 1e-3);  // the object's rotation became the body's angle
        EXPECT_NEAR(b->y(), obj->y, 1e-9);
        EXPECT_NEAR(b->gravityScale(), c.gravityScale, 1e-6);
        obj->removeSelf();
    }
}

TEST_F(PhysicsTest, MortarSceneSettlesAtItsRestingPlaces) {
    auto w = World::create();
    w->setVelocityIterations(1);
    w->setContinuous(false);
    EXPECT_EQ(w->velocityIterations(), 1);
    EXPECT_FALSE(w->continuous());
    mortarWalls(*w);
    // A whole peyote dropped over the flat floor, and a fine piece dropped
    // onto the left slope, which rolls down into the corner.
    auto big = piece(*w, 545, 450, 36);
    auto small = piece(*w, 470, 450, 10);
    ASSERT_TRUE(big && small);
    w->start();
    loop.step(6000);
    // The floor's top is y 660. The whole piece lands on the flat floor and
    // stays above where it fell. The fine piece lands on the left corner's
    // slope (a square turned 45 degrees, its upper-right edge meeting the
    // floor at x 471.42), rolls down it and out onto the floor, where the
    // damping stops it: its x is this scene's recorded golden value.
    const double floorTop = 660;
    struct Golden {
        std::shared_ptr<Body> body;
        double x, y, xTol;
    };
    for (const Golden& g : {Golden{big, 545, floorTop - 36, 0.6}, Golden{small, 496.79, floorTop - 10, 1.0}}) {
        auto obj = g.body->object();
        EXPECT_NEAR(obj->x, g.x, g.xTol) << "now " << obj->x << ", " << obj->y;
        EXPECT_NEAR(obj->y, g.y, 0.6);
        EXPECT_NEAR(g.body->linearVelocityX(), 0, 0.5);
        EXPECT_NEAR(g.body->linearVelocityY(), 0, 0.5);
        EXPECT_FALSE(g.body->awake());  // at rest, asleep
    }
    EXPECT_GT(small->x(), 471.42 + 10);     // off the slope
    EXPECT_LT(small->x(), 545 - 36 - 10);   // short of the whole piece
    EXPECT_EQ(w->bodyCount(), 8u);
}

TEST_F(PhysicsTest, SameSceneSameEndState) {
    auto run = [&] {
        auto w = World::create();
        mortarWalls(*w);
        std::vector<std::shared_ptr<Body>> ps;
        for (int i = 0; i < 6; ++i) ps.push_back(piece(*w, 480 + i * 15, 300 - i * 40, 8 + i));
        w->start();
        loop.step(3000);
        std::vector<double> v;
        for (auto& p : ps) v.insert(v.end(), {p->x(), p->y(), p->rotation()});
        group->removeAll();
        return v;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(PhysicsTest, PostCollisionGivesTheOtherBodyAndTheImpulseAfterTheStep) {
    auto w = World::create();
    auto floor = wall(*w, 640, 700, 1000, 100, 0);
    BodyOptions o;
    o.shapes = {PhysicsShape::circle(30)};  // 1 m: mass pi kg
    o.bounce = 0;
    auto ball = w->addBody(object(640, 300, 60, 60), o);
    ASSERT_NEAR(ball->mass(), kPi, 1e-3);

    struct Hit {
        double force;
        uint64_t step;
        bool synced;
    };
    std::vector<Hit> onBall, onFloor;
    double lastVy = 0;  // the ball's speed before the step, m/s
    ball->setPostCollisionListener([&](const CollisionEvent& e) {
        EXPECT_EQ(e.self, ball);
        EXPECT_EQ(e.other, floor);
        onBall.push_back({e.force, w->steps(), e.self->object()->y == e.self->y()});
    });
    floor->setPostCollisionListener([&](const CollisionEvent& e) {
        EXPECT_EQ(e.self, floor);
        EXPECT_EQ(e.other, ball);
        onFloor.push_back({e.force, w->steps(), true});
    });
    w->start();
    double impactSpeed = 0;
    for (int i = 0; i < 120; ++i) {
        lastVy = ball->linearVelocityY() / 30;
        const size_t before = onBall.size();
        loop.runFrame(1000.0 / 60);
        if (before == 0 && !onBall.empty()) impactSpeed = lastVy + kH * 9.8;
    }
    ASSERT_FALSE(onBall.empty());
    ASSERT_EQ(onBall.size(), onFloor.size());
    EXPECT_TRUE(onBall.front().synced);  // the display object already shows the step
    // The hit stops a ball of pi kg falling at impactSpeed: its impulse is about m v.
    EXPECT_NEAR(onBall.front().force, kPi * impactSpeed, 0.15 * kPi * impactSpeed);
    EXPECT_GT(onBall.front().force, 5);
    // Resting: each step's impulse holds the weight, m g h, far below 5.
    EXPECT_NEAR(onBall.back().force, kPi * 9.8 * kH, 0.1 * kPi * 9.8 * kH);
    EXPECT_EQ(onFloor.back().force, onBall.back().force);
    EXPECT_NEAR(ball->y(), 650 - 30, 0.6);
}

TEST_F(PhysicsTest, RemovalAskedInsideACallbackHappensAfterTheStep) {
    auto w = World::create();
    auto floor = wall(*w, 640, 700, 1000, 100, 0);
    BodyOptions o;
    o.shapes = {PhysicsShape::circle(20)};
    auto a = w->addBody(object(500, 600, 40, 40), o);
    auto b = w->addBody(object(800, 600, 40, 40), o);
    int aCalls = 0, floorCallsWithA = 0, added = 0;
    std::shared_ptr<Body> extra;
    a->setPostCollisionListener([&](const CollisionEvent& e) {
        ++aCalls;
        EXPECT_TRUE(w->removeBody(e.self));
        EXPECT_TRUE(e.self->valid());     // still there until the delivery is over
        EXPECT_TRUE(e.self->removing());
        EXPECT_FALSE(w->removeBody(e.self));  // asked once
    });
    floor->setPostCollisionListener([&](const CollisionEvent& e) {
        if (e.other == a) ++floorCallsWithA;
        if (!extra) {  // a body added from inside the delivery
            extra = w->addBody(object(640, 500, 20, 20), {});
            ++added;
        }
    });
    w->start();
    loop.step(1000);
    EXPECT_EQ(aCalls, 1);
    EXPECT_LE(floorCallsWithA, 1);  // at most the one delivered before a's own listener ran
    EXPECT_FALSE(a->valid());
    EXPECT_FALSE(a->removing());
    EXPECT_EQ(w->bodyOf(a->object().get()), nullptr);
    ASSERT_TRUE(a->object());  // the display object stays where the body left it
    EXPECT_GT(a->object()->y, 600);
    EXPECT_TRUE(b->valid());
    EXPECT_EQ(added, 1);
    ASSERT_TRUE(extra && extra->valid());
    EXPECT_GT(extra->y(), 500);  // it fell after it was added
    EXPECT_EQ(w->bodyCount(), 3u);  // floor, b, extra
    // The listener may detach itself while it runs.
    int bCalls = 0;
    b->setPostCollisionListener([&](const CollisionEvent& e) {
        ++bCalls;
        e.self->setPostCollisionListener({});
    });
    loop.step(500);
    EXPECT_EQ(bCalls, 1);
}

TEST_F(PhysicsTest, DisplayObjectsCarryTheirBodies) {
    auto w = World::create();
    w->setGravity(0, 0);
    auto obj = object(100, 100, 20, 20);
    auto b = w->addBody(obj, {});
    w->start();
    loop.step(100);
    obj->x = 300;  // moved by the game: the body goes with it
    obj->rotation = 30;
    loop.step(100);
    EXPECT_NEAR(b->x(), 300, 1e-3);
    EXPECT_NEAR(b->rotation(), 30, 1e-3);
    b->setLinearVelocity(60, 0);
    loop.step(1000);
    EXPECT_NEAR(obj->x, 360, 0.01);
    obj->removeSelf();  // an object gone from the tree takes its body with it
    loop.step(100);
    EXPECT_FALSE(b->valid());
    EXPECT_EQ(w->bodyCount(), 0u);
}

TEST_F(PhysicsTest, TouchJointPullsTheBodyToTheFinger) {
    auto w = World::create();
    mortarWalls(*w);
    BodyOptions o;
    o.shapes = {PhysicsShape::polygon({-45, 150, -30, -150, 10, -150, 30, 150, 10, 170, -10, 180})};
    o.density = 0.1;
    o.friction = 0.5;
    o.bounce = 0.5;
    auto pestle = w->addBody(object(540, 400, 81, 366), o);
    ASSERT_TRUE(pestle);
    // Mass: density times the outline's area (shoelace), in square metres.
    const double pts[] = {-45, 150, -30, -150, 10, -150, 30, 150, 10, 170, -10, 180};
    double area = 0;
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        area += pts[2 * i] * pts[2 * j + 1] - pts[2 * j] * pts[2 * i + 1];
    }
    area = std::fabs(area) / 2 / (30.0 * 30.0);
    EXPECT_NEAR(pestle->mass(), 0.1 * area, 0.01 * 0.1 * area);

    w->start();
    loop.step(2000);  // it falls and rests on the floor
    auto joint = w->addTouchJoint(pestle, pestle->x(), pestle->y());
    ASSERT_TRUE(joint && joint->valid());
    // The finger moves up and to the right in steps, as touch moves do.
    for (int i = 1; i <= 20; ++i) {
        joint->setTarget(pestle->x() + 2, 300 - i);
        loop.runFrame(1000.0 / 60);
    }
    joint->setTarget(560, 280);
    loop.step(1500);
    EXPECT_NEAR(pestle->x(), 560, 3);
    EXPECT_NEAR(pestle->y(), 280, 3);
    EXPECT_NEAR(joint->targetX(), 560, 1e-3);
    joint->remove();
    EXPECT_FALSE(joint->valid());
    loop.step(2000);
    EXPECT_GT(pestle->y(), 400);  // released, it falls back into the mortar

    auto again = w->addTouchJoint(pestle, pestle->x(), pestle->y());
    ASSERT_TRUE(again);
    w->removeBody(pestle);  // the joint goes with its body
    EXPECT_FALSE(again->valid());
    again->setTarget(0, 0);  // harmless
}

TEST_F(PhysicsTest, ShapesTheEngineCannotTakeAreRefused) {
    auto w = World::create();
    loop.takeConsole();
    BodyOptions o;
    o.shapes = {PhysicsShape::polygon({0, 0, 10, 10})};
    EXPECT_EQ(w->addBody(object(0, 0, 1, 1), o), nullptr);
    o.shapes = {PhysicsShape::polygon({0, 0, 10, 10, 20, 20})};  // on one line
    EXPECT_EQ(w->addBody(object(0, 0, 1, 1), o), nullptr);
    o.shapes = {PhysicsShape::circle(0)};
    EXPECT_EQ(w->addBody(object(0, 0, 1, 1), o), nullptr);
    EXPECT_EQ(w->addBody(nullptr, {}), nullptr);
    EXPECT_EQ(loop.takeConsole().size(), 4u);
    EXPECT_EQ(w->bodyCount(), 0u);
    auto obj = object(0, 0, 10, 10);
    EXPECT_TRUE(w->addBody(obj, {}));
    EXPECT_EQ(w->addBody(obj, {}), nullptr);  // one body per object
    EXPECT_EQ(w->addTouchJoint(w->bodyOf(obj.get()), 0, 0) != nullptr, true);
    auto wallBody = wall(*w, 0, 0, 10, 10, 0);
    EXPECT_EQ(w->addTouchJoint(wallBody, 0, 0), nullptr);  // static bodies cannot be dragged
}

TEST_F(PhysicsTest, HandlesOutliveTheirWorld) {
    auto w = World::create();
    auto b = w->addBody(object(100, 100, 20, 20), {});
    auto j = w->addTouchJoint(b, 100, 100);
    w->start();
    loop.step(100);
    w.reset();  // the scene left: the world goes
    EXPECT_FALSE(b->valid());
    EXPECT_FALSE(j->valid());
    EXPECT_EQ(b->x(), 0);
    b->setLinearVelocity(1, 1);
    j->setTarget(5, 5);
    j->remove();
    loop.step(100);  // no listener of the gone world runs
}
