/*
 * Couples display objects to Box2D rigid bodies: positions and velocities cross the interface in
 * display units and degrees, while Box2D works in metres and radians, with ppm_ as the scale. A
 * frame listener gathers elapsed time and spends it in fixed steps. A step copies objects moved
 * from outside into their bodies, simulates, writes the results back, then delivers the recorded
 * collisions; body removals asked for during delivery wait until it ends. The world's list keeps
 * bodies alive, while a touch joint lasts only as long as the caller's handle to it.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
inline double rad(double d) { return d * (kPi / 180.0); }
inline double deg(double r) { return r * (180.0 / kPi); }

// Dynamic leaves the switch and shares the final return, so a value outside the enum would also
// become a dynamic body.
b2BodyType toB2(BodyType t) {
    switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

// Whether a polygon's points span an area (Box2D replaces a degenerate one
// by a unit box, which would be a silent wrong shape).
bool polygonUsable(const std::vector<b2Vec2>& pts) {
    // The upper bound also keeps the triple loop below small: 8 points make 56 triples.
    if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    double best = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j)
            for (size_t k = j + 1; k < pts.size(); ++k) {
                // The cross product of two edges from one point is twice the area of their
                // triangle. Points (0,0), (1,0), (0,1) give 1; points on one line give 0 for every
                // triple, so the largest value tells whether there is any area.
                const b2Vec2 a = pts[j] - pts[i], b = pts[k] - pts[i];
                best = std::max(best, std::fabs(static_cast<double>(b2Cross(a, b))));
            }
    return best > 1e-4;  // m^2, well above Box2D's welding tolerance
}

}  // namespace

// ---------------------------------------------------------------------------
// Shapes

PhysicsShape PhysicsShape::box(double w, double h, double ox, double oy, double angle) {
    // Sizes and offsets stay in display units here and the angle in degrees; addBody converts them
    // and refuses sizes that are not positive.
    PhysicsShape s;
    s.kind = Kind::Box;
    s.width = w;
    s.height = h;
    s.offsetX = ox;
    s.offsetY = oy;
    s.angle = angle;
    return s;
}

PhysicsShape PhysicsShape::circle(double r, double ox, double oy) {
    PhysicsShape s;
    s.kind = Kind::Circle;
    s.radius = r;
    s.offsetX = ox;
    s.offsetY = oy;
    return s;
}

// The numbers are x, y pairs relative to the body's origin. They are not checked here: addBody
// refuses an odd count or a polygon without area.
PhysicsShape PhysicsShape::polygon(std::vector<double> flatXY) {
    PhysicsShape s;
    s.kind = Kind::Polygon;
    s.points = std::move(flatXY);
    return s;
}

// ---------------------------------------------------------------------------
// World internals

struct World::Impl : public b2ContactListener {
    // One solved contact. The raw pointers hold until delivery because removeBody only queues
    // while busy_ is set, so no body listed here is destroyed in between.
    struct Event {
        Body* a;
        Body* b;
        double force;
        double friction;
    };

    b2World world;
    // A default body definition makes a static body at the origin. It gets no fixtures, so nothing
    // can collide with it, and its user pointer stays null.
    b2Body* ground = nullptr;  // the fixed end of touch joints
    std::vector<Event> events;

    explicit Impl(const WorldOptions& o) : world(b2Vec2(static_cast<float>(o.gravityX), static_cast<float>(o.gravityY))) {
        world.SetContactListener(this);
        world.SetContinuousPhysics(o.continuous);
        b2BodyDef gd;
        ground = world.CreateBody(&gd);
    }

    // Called by Box2D inside Step(): only record; the world is locked.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        // addBody stores the owning Body in the user pointer; it stays good because a Body is kept
        // in bodies_ for as long as its b2Body exists.
        auto* a = reinterpret_cast<Body*>(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
        auto* b = reinterpret_cast<Body*>(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
        if (!a || !b) return;
        // Sums over the contact points. These are impulses, not forces: normal impulses 1.5 and
        // 0.5 give 2. Tangent impulses are signed, so 0.3 and -0.3 give 0.6 instead of cancelling
        // out.
        double f = 0, fr = 0;
        for (int i = 0; i < impulse->count; ++i) {
            f += impulse->normalImpulses[i];
            fr += std::fabs(impulse->tangentImpulses[i]);
        }
        events.push_back({a, b, f, fr});
    }
};

// A scale of zero or less falls back to 30 units per metre, since every conversion to metres
// divides by it. At 30, an object at x = 60 has its body at 2 m.
World::World(Loop& loop, const WorldOptions& o)
    : loop_(loop),
      impl_(std::make_unique<Impl>(o)),
      ppm_(o.pixelsPerMetre > 0 ? o.pixelsPerMetre : 30),
      velocityIterations_(o.velocityIterations),
      positionIterations_(o.positionIterations) {}

std::shared_ptr<World> World::create(const WorldOptions& o) {
    Loop& loop = Loop::current();
    std::shared_ptr<World> w(new World(loop, o));
    std::weak_ptr<World> weak = w;
    // The listener holds the world only while it runs, so a world dropped by
    // one of its own callbacks lives until its frame is over.
    w->listener_ = loop.addFrameListener(
        [weak](Ms now) {
            if (auto self = weak.lock()) self->frame(now);
        },
        Loop::Phase::Pre);
    // Time is counted from creation on, so the first frame does not take the loop's whole past as
    // elapsed time.
    w->last_ = loop.now();
    return w;
}

// Callers may still hold joints and bodies. Clearing their pointers first makes their later calls
// do nothing, and keeps a joint handle released afterwards from reaching into a world that is
// gone.
World::~World() {
    loop_.removeFrameListener(listener_);
    for (auto& jw : joints_) {
        if (auto j = jw.lock()) {
            j->joint_ = nullptr;
            j->world_ = nullptr;
        }
    }
    for (auto& b : bodies_) {
        b->body_ = nullptr;
        b->world_ = nullptr;
        b->removing_ = false;
    }
    // impl_ (and the b2World with every body and joint) goes last.
}

// Resetting both the time mark and the accumulator means a pause is never simulated afterwards. On
// a running world this changes nothing, so the partial step already gathered is kept.
void World::start() {
    if (running_) return;
    running_ = true;
    last_ = loop_.now();
    acc_ = 0;
}

void World::pause() { running_ = false; }

void World::frame(Ms now) {
    if (!running_) {
        // The mark follows the clock while paused, so the idle time is not added later.
        last_ = now;
        return;
    }
    acc_ += now - last_;
    last_ = now;
    int n = 0;
    // The small tolerance lets a step run when rounding leaves the sum just short of it; the
    // accumulator may then end a hair below zero. Testing running_ each time lets a collision
    // listener pause the world between two steps of one frame.
    while (acc_ >= kStepMs - 1e-6 && n < kMaxStepsPerFrame && running_) {
        step();
        acc_ -= kStepMs;
        ++n;
    }
    // What is left below one step carries over to the next frame; only a backlog that hit the step
    // limit is dropped.
    if (acc_ >= kStepMs) acc_ = 0;  // a long frame is not made up
}

void World::step() {
    if (busy_ > 0) return;  // a step asked for from inside a step's delivery
    // A collision listener may release the last outside reference to the world; this one keeps it
    // alive to the end of the step.
    auto keep = shared_from_this();
    // Runs before busy_ is raised and before Step(), so the simulation starts from where the game
    // put its objects and bodies of removed objects take no part.
    pullMovedObjects();
    ++busy_;
    impl_->events.clear();
    impl_->world.Step(static_cast<float>(kStepMs / 1000.0), velocityIterations_, positionIterations_);
    ++steps_;
    // Comes before delivery, so listeners see the objects where this step left them.
    pushPositions();

    auto events = std::move(impl_->events);
    impl_->events.clear();
    auto deliver = [this](Body* self, Body* other, const Impl::Event& ev) {
        // Checked for each delivery, not once per event: an earlier listener may have asked to
        // remove either body, and neither side then hears of the contact.
        if (!self->valid() || self->removing_ || !other->valid() || other->removing_) return;
        if (!self->postCollision_) return;
        CollisionEvent ce;
        ce.self = self->shared_from_this();
        ce.other = other->shared_from_this();
        ce.force = ev.force;
        ce.friction = ev.friction;
        auto fn = self->postCollision_;  // the listener may replace itself
        loop_.guard([&] { fn(ce); });
    };
    // Both bodies are told, each seeing itself as self. Contacts are not merged, so a pair with
    // several contacts gets several calls, and bodies resting on each other are reported in each
    // step while awake.
    for (const auto& ev : events) {
        deliver(ev.a, ev.b, ev);
        deliver(ev.b, ev.a, ev);
    }
    --busy_;

    // The list is moved out before the loop, so it is empty again for the next step's requests.
    auto removals = std::move(pendingRemovals_);
    pendingRemovals_.clear();
    for (auto& b : removals)
        if (b->valid()) destroyBody(*b);
}

void World::pullMovedObjects() {
    // destroyBody erases from bodies_, which would break the loop over it, so the bodies to drop
    // are collected first.
    std::vector<std::shared_ptr<Body>> gone;
    for (auto& b : bodies_) {
        auto obj = b->object_.lock();
        if (!obj || obj->removed()) {
            gone.push_back(b);
            continue;
        }
        // The synced values are what the world last wrote or read, so a difference means something
        // else moved the object. Exact comparison works because pushPositions reads them back from
        // the object itself. Static bodies are included: moving their object moves them.
        if (obj->x != b->syncedX_ || obj->y != b->syncedY_ || obj->rotation != b->syncedRot_) {
            b->body_->SetTransform(b2Vec2(static_cast<float>(obj->x / ppm_), static_cast<float>(obj->y / ppm_)),
                                   static_cast<float>(rad(obj->rotation)));
            // SetTransform does not wake a sleeping body, which would otherwise hang at its new
            // place. The velocity is kept.
            b->body_->SetAwake(true);
            b->syncedX_ = obj->x;
            b->syncedY_ = obj->y;
            b->syncedRot_ = obj->rotation;
        }
    }
    for (auto& b : gone) destroyBody(*b);
}

void World::pushPositions() {
    for (auto& b : bodies_) {
        // Box2D never moves a static body, and skipping it spares its object's values a round trip
        // through float.
        if (b->type_ == BodyType::Static || !b->body_) continue;
        auto obj = b->object_.lock();
        if (!obj) continue;
        const b2Vec2 p = b->body_->GetPosition();
        obj->x = p.x * ppm_;
        obj->y = p.y * ppm_;
        obj->rotation = deg(b->body_->GetAngle());
        b->syncedX_ = obj->x;
        b->syncedY_ = obj->y;
        b->syncedRot_ = obj->rotation;
    }
}

void World::setContinuous(bool on) { impl_->world.SetContinuousPhysics(on); }
bool World::continuous() const { return impl_->world.GetContinuousPhysics(); }
// Gravity is in metres per second squared and is not scaled by ppm_, unlike velocities.
void World::setGravity(double gx, double gy) {
    impl_->world.SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}
double World::gravityX() const { return impl_->world.GetGravity().x; }
double World::gravityY() const { return impl_->world.GetGravity().y; }

std::shared_ptr<Body> World::addBody(const std::shared_ptr<DisplayObject>& object, const BodyOptions& o) {
    if (!object) {
        print("physics: addBody without a display object");
        return nullptr;
    }
    if (bodyOf(object.get())) {
        print("physics: the display object already has a body");
        return nullptr;
    }
    std::vector<PhysicsShape> shapes = o.shapes;
    // Without shapes the body gets a box of the object's current size, centred on its position;
    // later size changes do not reach it.
    if (shapes.empty()) shapes.push_back(PhysicsShape::box(object->width(), object->height()));

    const float ppm = static_cast<float>(ppm_);
    // Check every shape before anything is made.
    for (const auto& s : shapes) {
        bool ok = true;
        switch (s.kind) {
        case PhysicsShape::Kind::Box: ok = s.width > 0 && s.height > 0; break;
        case PhysicsShape::Kind::Circle: ok = s.radius > 0; break;
        case PhysicsShape::Kind::Polygon: {
            std::vector<b2Vec2> pts;
            for (size_t i = 0; i + 1 < s.points.size(); i += 2)
                pts.emplace_back(static_cast<float>(s.points[i]) / ppm, static_cast<float>(s.points[i + 1]) / ppm);
            // The loop ignores a lone last number, so 7 numbers would pass as 3 points; the parity
            // test refuses them.
            ok = s.points.size() % 2 == 0 && polygonUsable(pts);
            break;
        }
        }
        if (!ok) {
            print("physics: addBody: a shape without area, or a polygon of other than 3 to 8 points");
            return nullptr;
        }
    }

    std::shared_ptr<Body> body(new Body());
    body->world_ = this;
    body->type_ = o.type;
    body->object_ = object;

    b2BodyDef bd;
    bd.type = toB2(o.type);
    bd.position.Set(static_cast<float>(object->x / ppm_), static_cast<float>(object->y / ppm_));
    bd.angle = static_cast<float>(rad(object->rotation));
    bd.gravityScale = static_cast<float>(o.gravityScale);
    bd.linearDamping = static_cast<float>(o.linearDamping);
    bd.angularDamping = static_cast<float>(o.angularDamping);
    bd.bullet = o.bullet;
    bd.fixedRotation = o.fixedRotation;
    bd.allowSleep = o.sleepingAllowed;
    if (o.type != BodyType::Static) {
        bd.angularVelocity = static_cast<float>(rad(o.angularVelocity));
        bd.linearVelocity.Set(static_cast<float>(o.velocityX / ppm_), static_cast<float>(o.velocityY / ppm_));
    }
    // Must be set before any fixture is made, as contacts find their Body through it. The address
    // is stable because the Body is a heap object of its own.
    bd.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
    b2Body* b = impl_->world.CreateBody(&bd);

    for (const auto& s : shapes) {
        b2FixtureDef fd;
        fd.density = static_cast<float>(o.density);
        fd.friction = static_cast<float>(o.friction);
        fd.restitution = static_cast<float>(o.bounce);
        fd.isSensor = o.isSensor;
        const b2Vec2 offset(static_cast<float>(s.offsetX) / ppm, static_cast<float>(s.offsetY) / ppm);
        switch (s.kind) {
        case PhysicsShape::Kind::Box: {
            b2PolygonShape poly;
            // SetAsBox takes half extents: a width of 60 at 30 units per metre becomes 1.
            poly.SetAsBox(static_cast<float>(s.width / 2) / ppm, static_cast<float>(s.height / 2) / ppm, offset,
                          static_cast<float>(rad(s.angle)));
            fd.shape = &poly;
            // CreateFixture copies the shape, so the local one may go out of scope right after.
            b->CreateFixture(&fd);
            break;
        }
        case PhysicsShape::Kind::Circle: {
            b2CircleShape circle;
            circle.m_radius = static_cast<float>(s.radius) / ppm;
            circle.m_p = offset;
            fd.shape = &circle;
            b->CreateFixture(&fd);
            break;
        }
        case PhysicsShape::Kind::Polygon: {
            std::vector<b2Vec2> pts;
            for (size_t i = 0; i + 1 < s.points.size(); i += 2)
                pts.emplace_back(static_cast<float>(s.points[i]) / ppm, static_cast<float>(s.points[i + 1]) / ppm);
            b2PolygonShape poly;
            poly.Set(pts.data(), static_cast<int32>(pts.size()));
            fd.shape = &poly;
            b->CreateFixture(&fd);
            break;
        }
        }
    }
    body->body_ = b;
    // Recording the starting position keeps the first step from taking it for an outside move.
    body->syncedX_ = object->x;
    body->syncedY_ = object->y;
    body->syncedRot_ = object->rotation;
    bodies_.push_back(body);
    return body;
}

// True means removed or queued. During delivery the body stays in the world until the step ends,
// but removing_ already silences its collisions, bars new touch joints and makes a second request
// return false.
bool World::removeBody(const std::shared_ptr<Body>& body) {
    if (!body || body->world_ != this || !body->valid() || body->removing_) return false;
    if (busy_ > 0) {
        body->removing_ = true;
        pendingRemovals_.push_back(body);
        return true;
    }
    destroyBody(*body);
    return true;
}

void World::destroyBody(Body& b) {
    // The erase below may drop the last other reference to b, which is still used until then.
    auto keep = b.shared_from_this();
    // Box2D destroys a body's joints along with it, so the handles must be detached first or they
    // would point at freed joints.
    for (auto& jw : joints_) {
        auto j = jw.lock();
        if (j && j->joint_ && j->body_.lock().get() == &b) destroyJoint(*j);
    }
    if (b.body_) impl_->world.DestroyBody(b.body_);
    b.body_ = nullptr;
    b.removing_ = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), keep), bodies_.end());
}

std::shared_ptr<Body> World::bodyOf(const DisplayObject* object) const {
    for (auto& b : bodies_)
        if (b->object_.lock().get() == object) return b;
    return nullptr;
}

// The point given becomes the grabbed spot on the body, which the joint then pulls toward its
// target; later setTarget calls drag it by that spot.
std::shared_ptr<TouchJoint> World::addTouchJoint(const std::shared_ptr<Body>& body, double x, double y,
                                                 const TouchJointOptions& o) {
    if (!body || body->world_ != this || !body->valid() || body->removing_ || body->type_ != BodyType::Dynamic) {
        print("physics: a touch joint needs a dynamic body of this world");
        return nullptr;
    }
    b2Body* b = body->body_;
    b2MouseJointDef jd;
    jd.bodyA = impl_->ground;
    jd.bodyB = b;
    jd.target.Set(static_cast<float>(x / ppm_), static_cast<float>(y / ppm_));
    double g = std::hypot(impl_->world.GetGravity().x, impl_->world.GetGravity().y);
    // Without gravity the force limit would be zero and the joint could not pull, so ordinary
    // gravity stands in.
    if (g <= 0) g = 9.8;
    // The limit scales with weight, so heavy and light bodies drag alike: factor 100, mass 2 and
    // gravity 9.8 allow 1960 N. It is fixed here and does not follow later gravity changes.
    jd.maxForce = static_cast<float>(o.maxForceFactor * b->GetMass() * g);
    // Turns frequency and damping ratio into spring constants for this mass; the ground is static,
    // so only the dragged body's mass counts.
    b2LinearStiffness(jd.stiffness, jd.damping, static_cast<float>(o.frequency), static_cast<float>(o.dampingRatio),
                      jd.bodyA, jd.bodyB);
    b->SetAwake(true);
    std::shared_ptr<TouchJoint> j(new TouchJoint());
    j->world_ = this;
    j->joint_ = static_cast<b2MouseJoint*>(impl_->world.CreateJoint(&jd));
    j->body_ = body;
    // The list holds weak references and nothing takes an entry out when a joint ends, so dead
    // ones are swept here at each new joint.
    joints_.erase(std::remove_if(joints_.begin(), joints_.end(), [](const std::weak_ptr<TouchJoint>& w) {
                      auto s = w.lock();
                      return !s || !s->joint_;
                  }),
                  joints_.end());
    joints_.push_back(j);
    return j;
}

// Leaves the entry in joints_, so destroyBody can call this while looping over that list.
void World::destroyJoint(TouchJoint& j) {
    if (j.joint_) impl_->world.DestroyJoint(j.joint_);
    j.joint_ = nullptr;
}

// ---------------------------------------------------------------------------
// Body

Body::~Body() = default;

// A handle whose body has been destroyed reads as 0, here and in the other getters.
double Body::x() const { return body_ ? body_->GetPosition().x * world_->ppm_ : 0; }
double Body::y() const { return body_ ? body_->GetPosition().y * world_->ppm_ : 0; }
double Body::rotation() const { return body_ ? deg(body_->GetAngle()) : 0; }

void Body::setPosition(double x, double y, double rotation) {
    if (!body_) return;
    const double ppm = world_->ppm_;
    body_->SetTransform(b2Vec2(static_cast<float>(x / ppm), static_cast<float>(y / ppm)),
                        static_cast<float>(rad(rotation)));
    body_->SetAwake(true);
    // Object, body and synced values are set together, so the next step does not see an outside
    // move and apply it again.
    if (auto obj = object_.lock()) {
        obj->x = x;
        obj->y = y;
        obj->rotation = rotation;
    }
    syncedX_ = x;
    syncedY_ = y;
    syncedRot_ = rotation;
}

double Body::linearVelocityX() const { return body_ ? body_->GetLinearVelocity().x * world_->ppm_ : 0; }
double Body::linearVelocityY() const { return body_ ? body_->GetLinearVelocity().y * world_->ppm_ : 0; }
void Body::setLinearVelocity(double vx, double vy) {
    if (!body_) return;
    body_->SetLinearVelocity(
        b2Vec2(static_cast<float>(vx / world_->ppm_), static_cast<float>(vy / world_->ppm_)));
}
double Body::angularVelocity() const { return body_ ? deg(body_->GetAngularVelocity()) : 0; }
void Body::setAngularVelocity(double d) {
    if (body_) body_->SetAngularVelocity(static_cast<float>(rad(d)));
}
// Impulses are in newton seconds and not scaled by ppm_: 2 on a body of mass 4 adds 0.5 m/s, which
// linearVelocityX reports as 15 at 30 units per metre. Acts at the centre of mass, so it adds no
// spin, and wakes the body.
void Body::applyLinearImpulse(double ix, double iy) {
    if (body_) body_->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), true);
}
// In newtons. Box2D clears forces after a step, so a lasting push must be applied anew for each
// one.
void Body::applyForce(double fx, double fy) {
    if (body_) body_->ApplyForceToCenter(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), true);
}
double Body::mass() const { return body_ ? body_->GetMass() : 0; }
bool Body::awake() const { return body_ && body_->IsAwake(); }

double Body::gravityScale() const { return body_ ? body_->GetGravityScale() : 0; }
void Body::setGravityScale(double s) {
    if (body_) body_->SetGravityScale(static_cast<float>(s));
}
double Body::linearDamping() const { return body_ ? body_->GetLinearDamping() : 0; }
void Body::setLinearDamping(double d) {
    if (body_) body_->SetLinearDamping(static_cast<float>(d));
}
double Body::angularDamping() const { return body_ ? body_->GetAngularDamping() : 0; }
void Body::setAngularDamping(double d) {
    if (body_) body_->SetAngularDamping(static_cast<float>(d));
}
// A bullet is also kept from tunnelling through other moving bodies, at extra cost, while
// continuous physics is on.
bool Body::bullet() const { return body_ && body_->IsBullet(); }
void Body::setBullet(bool b) {
    if (body_) body_->SetBullet(b);
}

// ---------------------------------------------------------------------------
// Touch joint

TouchJoint::~TouchJoint() { remove(); }

void TouchJoint::setTarget(double x, double y) {
    if (!joint_) return;
    const double ppm = world_->ppm_;
    joint_->SetTarget(b2Vec2(static_cast<float>(x / ppm), static_cast<float>(y / ppm)));
}

double TouchJoint::targetX() const { return joint_ ? joint_->GetTarget().x * world_->ppm_ : 0; }
double TouchJoint::targetY() const { return joint_ ? joint_->GetTarget().y * world_->ppm_ : 0; }

// May be called repeatedly, and runs again from the destructor: the joint pointer is cleared at
// the first call, or earlier if the body or world went first.
void TouchJoint::remove() {
    if (joint_ && world_) world_->destroyJoint(*this);
    joint_ = nullptr;
}

}  // namespace engine
