#pragma once
// 2D physics on display objects (rigid bodies, contacts, a touch joint).
//
// A World belongs to the scene that creates it and goes with it. While it
// runs, a Pre-phase frame listener of the loop steps it at a fixed 1/60 s
// (as many steps as the loop time allows, at most kMaxStepsPerFrame a
// frame); a world starts paused and paused time is never made up.
//
// Units: the game's pixels (canvas units) and degrees; the world converts
// to metres with pixelsPerMetre (30 by default). Gravity is in metres per
// second squared, y pointing down (the default is 9.8 down).
//
// Bodies are bound to display objects: after every step a moving body's
// position and angle are written into its object's x, y and rotation (the
// object's parent is assumed to sit at the world's origin, and its anchor at
// the body's origin). An object moved by the game (x, y or rotation changed
// since the last step) carries its body with it. A body whose object is gone
// or removed from the tree is removed at the next step.
//
// Post-collision events are collected during a step and delivered after it,
// through the loop's error boundary: each body's listener receives the other
// body and the force (the normal impulse of the contact, in newton-seconds).
// Bodies may be added at any time; a removal asked for while the world steps
// or delivers its events is carried out once the delivery is over, and the
// events still due that involve that body are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

class b2Body;
class b2MouseJoint;

namespace engine {

class World;
class Body;

enum class BodyType { Static, Dynamic, Kinematic };

// One shape of a body, in pixels around the body's origin.
struct PhysicsShape {
    enum class Kind { Box, Circle, Polygon };
    Kind kind = Kind::Box;
    // Box: full width and height, centre offset, angle (degrees).
    double width = 0, height = 0;
    double offsetX = 0, offsetY = 0;
    double angle = 0;
    // Circle: radius (centre at offsetX, offsetY).
    double radius = 0;
    // Polygon: up to 8 points of a convex outline, flat x, y pairs.
    std::vector<double> points;

    static PhysicsShape box(double w, double h, double offsetX = 0, double offsetY = 0, double angle = 0);
    static PhysicsShape circle(double r, double offsetX = 0, double offsetY = 0);
    static PhysicsShape polygon(std::vector<double> flatXY);
};

struct BodyOptions {
    BodyType type = BodyType::Dynamic;
    // Shapes; none means a box of the display object's width and height.
    std::vector<PhysicsShape> shapes;
    double density = 1;
    double friction = 0.3;
    double bounce = 0.2;            // restitution
    bool isSensor = false;
    double gravityScale = 1;
    double linearDamping = 0;
    double angularDamping = 0;
    bool bullet = false;            // continuous collision against dynamic bodies too
    bool fixedRotation = false;
    bool sleepingAllowed = true;
    double angularVelocity = 0;     // degrees per second, at creation
    double velocityX = 0, velocityY = 0;  // pixels per second, at creation
};

struct CollisionEvent {
    std::shared_ptr<Body> self;     // the body whose listener is called
    std::shared_ptr<Body> other;
    double force = 0;               // sum of the contact points' normal impulses (N s)
    double friction = 0;            // sum of their tangent impulses (N s)
};

class Body : public std::enable_shared_from_this<Body> {
public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // False once the body has been removed or its world is gone; every
    // operation on an invalid body does nothing and reads 0.
    bool valid() const { return body_ != nullptr; }
    // Whether a removal is pending (asked for during a step or a delivery).
    bool removing() const { return removing_; }
    BodyType type() const { return type_; }
    World* world() const { return world_; }
    // The display object, or nullptr once it is gone.
    std::shared_ptr<DisplayObject> object() const { return object_.lock(); }

    double x() const;               // pixels
    double y() const;
    double rotation() const;        // degrees
    void setPosition(double x, double y, double rotation);
    double linearVelocityX() const; // pixels per second
    double linearVelocityY() const;
    void setLinearVelocity(double vx, double vy);
    double angularVelocity() const; // degrees per second
    void setAngularVelocity(double degPerSec);
    void applyLinearImpulse(double ix, double iy);  // N s, at the centre of mass
    void applyForce(double fx, double fy);          // N, at the centre of mass
    double mass() const;            // kg
    bool awake() const;

    double gravityScale() const;
    void setGravityScale(double s);
    double linearDamping() const;
    void setLinearDamping(double d);
    double angularDamping() const;
    void setAngularDamping(double d);
    bool bullet() const;
    void setBullet(bool b);

    // Post-collision listener; an empty function removes it.
    using CollisionListener = std::function<void(const CollisionEvent&)>;
    void setPostCollisionListener(CollisionListener fn) { postCollision_ = std::move(fn); }
    bool hasPostCollisionListener() const { return static_cast<bool>(postCollision_); }

    // Free for the game: a number that says what the body is.
    int64_t tag = 0;

private:
    friend class World;
    Body() = default;
    World* world_ = nullptr;
    b2Body* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    std::weak_ptr<DisplayObject> object_;
    double syncedX_ = 0, syncedY_ = 0, syncedRot_ = 0;  // what the last step wrote into the object
    bool removing_ = false;
    CollisionListener postCollision_;
};

struct TouchJointOptions {
    // Maximum force, in multiples of the body's weight under the world's
    // gravity (Box2D's usual choice); the default pulls hard.
    double maxForceFactor = 1000;
    double frequency = 5;           // Hz
    double dampingRatio = 0.7;
};

// Pulls a body's anchor point toward a target (a finger).
class TouchJoint {
public:
    ~TouchJoint();
    TouchJoint(const TouchJoint&) = delete;
    TouchJoint& operator=(const TouchJoint&) = delete;
    bool valid() const { return joint_ != nullptr; }
    void setTarget(double x, double y);  // pixels
    double targetX() const;
    double targetY() const;
    std::shared_ptr<Body> body() const { return body_.lock(); }
    // Removes the joint (also done when its body or world goes).
    void remove();

private:
    friend class World;
    TouchJoint() = default;
    World* world_ = nullptr;
    b2MouseJoint* joint_ = nullptr;
    std::weak_ptr<Body> body_;
};

struct WorldOptions {
    double gravityX = 0, gravityY = 9.8;  // m/s^2, y down
    double pixelsPerMetre = 30;
    int velocityIterations = 8;
    int positionIterations = 3;
    bool continuous = true;
};

class World : public std::enable_shared_from_this<World> {
public:
    static constexpr double kStepMs = 1000.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 6;

    // A paused world on the current loop.
    static std::shared_ptr<World> create(const WorldOptions& o = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- running ----------------------------------------------------------
    void start();
    void pause();
    bool running() const { return running_; }
    // One fixed step of 1/60 s now, running or not (tests, the driver).
    void step();
    uint64_t steps() const { return steps_; }

    // ---- settings ---------------------------------------------------------
    void setVelocityIterations(int n) { velocityIterations_ = n; }
    void setPositionIterations(int n) { positionIterations_ = n; }
    int velocityIterations() const { return velocityIterations_; }
    int positionIterations() const { return positionIterations_; }
    void setContinuous(bool on);
    bool continuous() const;
    void setGravity(double gx, double gy);  // m/s^2
    double gravityX() const;
    double gravityY() const;
    double pixelsPerMetre() const { return ppm_; }

    // ---- bodies -------------------------------------------------------------
    // A body at the object's x, y and rotation. nullptr (and a console line)
    // without an object or with a shape the engine cannot take.
    std::shared_ptr<Body> addBody(const std::shared_ptr<DisplayObject>& object, const BodyOptions& o = {});
    // Removes a body (at once, or after the current step and delivery). The
    // display object stays where it is. False for a body of another world or
    // one already removed.
    bool removeBody(const std::shared_ptr<Body>& body);
    size_t bodyCount() const { return bodies_.size(); }
    std::vector<std::shared_ptr<Body>> bodies() const { return bodies_; }
    // The body of a display object, or nullptr.
    std::shared_ptr<Body> bodyOf(const DisplayObject* object) const;

    // ---- touch joint --------------------------------------------------------
    // Anchored at (x, y) on the body (pixels, world coordinates), target
    // starting there. nullptr for a body that is not dynamic and valid.
    std::shared_ptr<TouchJoint> addTouchJoint(const std::shared_ptr<Body>& body, double x, double y,
                                              const TouchJointOptions& o = {});

private:
    struct Impl;
    friend class Body;
    friend class TouchJoint;
    World(Loop& loop, const WorldOptions& o);
    void frame(Ms now);
    void destroyBody(Body& b);
    void destroyJoint(TouchJoint& j);
    void pullMovedObjects();
    void pushPositions();

    Loop& loop_;
    std::unique_ptr<Impl> impl_;
    ListenerId listener_ = 0;
    double ppm_ = 30;
    int velocityIterations_ = 8;
    int positionIterations_ = 3;
    bool running_ = false;
    Ms last_ = 0;
    Ms acc_ = 0;
    uint64_t steps_ = 0;
    int busy_ = 0;  // > 0 while stepping or delivering
    std::vector<std::shared_ptr<Body>> bodies_;
    std::vector<std::shared_ptr<Body>> pendingRemovals_;
    std::vector<std::weak_ptr<TouchJoint>> joints_;
};

}  // namespace engine
