#pragma once
// Particle effects: named emitters give birth to particles of named types;
// one update step per frame moves, fades, scales and kills them on the
// particle clock; they are drawn in batches inside the display tree.
//
// Units: angles in degrees, 0 pointing up and growing clockwise; times in ms;
// distances in canvas units; speeds in units per second.
//
// Emitters. An emitter is a display group (emitterGroup()) whose x, y and
// rotation are the emitter's position and emission direction; the game puts
// that group into a layer and may move or turn it (tweens included). The
// group itself draws nothing. Its alpha is the emitter's alpha.
//
// Stacking. A particle is born on top of the group that holds its emitter
// (or of its type's draw parent), so it draws above everything already in
// that group, and whatever is inserted there later draws above it. Within a
// group, the particles of all emitters stack by birth. The particles are not
// display objects: consecutive births into a group share one CustomDraw batch
// at the top of that group, and a new batch starts as soon as something else
// has been put on top of the last one.
//
// The particle clock is the loop clock less the time spent frozen; clear()
// restarts it. Randomness comes from the loop's seeded generator, so a run
// with the same seed and the same steps gives the same particles.
//
// Names are unique: a second emitter or type of a name that exists is
// refused with a console line, as are operations on unknown names.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace engine {

class Texture;

enum class EmissionShape {
    Point,   // at the emitter
    Line,    // a random point of a line 2r long through the emitter, across the emission direction
    Circle,  // a random point on the circle of radius r
    Disc,    // a random angle and a random distance in [0, r): births crowd toward the centre
};

// Colour components on the display's scale: 1 is full intensity and larger
// values show as 1. While a particle ages each component stays in [0, 255].
struct ParticleColor {
    double r = 255, g = 255, b = 255;
};

// The parameter record of a particle type. The defaults are the facility's
// defaults: a 16 x 16 picture, no speed, no spread, no weight, alpha 1, no
// fades, scale 1, no growth, no rotation, point shape, killed off-screen,
// life 1000 ms, normal blending, white, no random motion, drawn in the
// emitter's layer.
struct ParticleType {
    // Resource names of the pictures; each particle takes one at random.
    std::vector<std::string> pictures;
    double width = 16, height = 16;       // drawn size at scale 1
    // The particle's reference point (where it is, what it turns and scales
    // around), as an offset from the picture's centre, y pointing down:
    // pivotY = 96 puts the point 96 units below the centre.
    double pivotX = 0, pivotY = 0;

    // Motion.
    double speed = 0, speedVariation = 0;  // speed + uniform [0, variation)
    double speedChange = 0;                // relative change of the velocity per second
    double directionVariation = 0;         // spread around the emitter's direction
    double weight = 0;                     // gravity factor: weight x 980 units/s^2 down
    // Born turned toward the emitter and moving toward it (circle births
    // that close in on the emitter).
    bool towardEmitter = false;

    // Picture rotation.
    double rotation = 0;                   // start rotation
    double rotationVariation = 0;          // plus a whole number from 1 to this (0: none)
    bool followEmitterRotation = true;     // the start rotation adds the emitter's rotation
    double spin = 0;                       // degrees per second
    bool facesMotion = false;              // points along its last movement instead of spinning

    // Alpha: rises by fadeIn per second until fadeOutDelay ms of age (for
    // ever when fadeOut is 0), then changes by fadeOut per second; capped at
    // 1; the particle dies below 0.
    double alpha = 1, alphaVariation = 0;
    double fadeIn = 0, fadeOutDelay = 0, fadeOut = 0;

    // Scale: grows by grow per second (with a shrink speed, only until
    // shrinkDelay ms of age; then it changes by shrink per second and the
    // particle dies below 0.001), capped at maxScale when given.
    double scale = 1, scaleVariation = 0;
    double grow = 0;
    double shrinkDelay = 0, shrink = 0;
    std::optional<double> maxScale;

    // Birth shape, radius multiplied by the emitter's scale.
    EmissionShape shape = EmissionShape::Point;
    double radius = 0;

    double lifeTime = 1000;                // ms
    bool killOutside = true;               // dies once it leaves the 1280 x 800 canvas

    BlendMode blendMode = BlendMode::Normal;
    ParticleColor color{};                 // start colour
    ParticleColor colorChange{0, 0, 0};    // per second

    // Random motion: mode 0 none; mode 1 keeps a heading that starts at the
    // picture rotation at birth and, every interval ms (the first time at the
    // first step), turns by a uniform angle within +-amount/2; the particle
    // moves along it at its speed.
    int randomMotionMode = 0;
    double randomMotionInterval = 0;
    double randomMotionAmount = 0;

    // The group the particles are drawn in; the group holding the emitter
    // when empty (or when the group is gone).
    std::weak_ptr<Group> drawParent;
};

// One segment of an emission path: a length and an angle in degrees measured
// clockwise from the emitter's x axis.
struct PathSegment {
    double length = 0;
    double angle = 0;
};

// What a particle looks like now (tests, the driver).
struct ParticleInfo {
    std::string emitter, type;
    double x = 0, y = 0;          // in the coordinates of the group it is drawn in
    double vx = 0, vy = 0;        // units per second, before the emitter scale
    double age = 0;               // ms on the particle clock
    double alpha = 0;             // its own alpha (at most 1 after its first step)
    double drawnAlpha = 0;        // emitter alpha at birth x alpha, within [0, 1]
    double scale = 0;             // its own scale
    double drawnScale = 0;        // emitter scale at birth x scale
    double rotation = 0;          // picture rotation
    double emitterScale = 1;      // the emitter's scale when it was born
    ParticleColor color{};
    std::string picture;          // resource name of its picture
    const Group* drawGroup = nullptr;
};

class Particles {
public:
    explicit Particles(Loop& loop);
    ~Particles();
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    // Emitters and types made while a Lifetime is current belong to it and
    // are removed at its end (nothing is made for an ended one).

    // ---- particle types ---------------------------------------------------
    bool defineType(const std::string& name, const ParticleType& def);
    // Removes a type, its attachments and its living particles.
    bool removeType(const std::string& name);
    bool hasType(const std::string& name) const;
    size_t typeCount() const;
    // The live record: a change applies to the births after it and to the
    // update of living particles of the type. nullptr when unknown.
    ParticleType* type(const std::string& name);

    // ---- emitters -----------------------------------------------------------
    // A stopped emitter at (x, y) of the group that will hold it, turned to
    // rotation. A looping emitter starts its attachments over whenever their
    // duration runs out, so its emission never stops while it runs.
    bool createEmitter(const std::string& name, double x, double y, double rotation, bool loop = true);
    bool hasEmitter(const std::string& name) const;
    size_t emitterCount() const;
    // The emitter's display group (its x, y, rotation and alpha are the
    // emitter's); nullptr when unknown.
    std::shared_ptr<Group> emitterGroup(const std::string& name) const;
    // Multiplies the emission radius, the speed and the drawn size of the
    // particles born after it is set.
    bool setEmitterScale(const std::string& name, double scale);
    std::optional<double> emitterScale(const std::string& name) const;
    // A chain of segments; the first starts 8 units to the right of the
    // emitter, each further one where the one before it ends; the path turns
    // with the emitter. A particle is born at a random point of a segment
    // chosen at random, then moved by its type's shape. With followRotation
    // false its direction is the emitter's rotation plus the segment's angle.
    // An empty chain removes the path.
    bool setEmissionPath(const std::string& name, std::vector<PathSegment> segments, bool followRotation = true);

    // Attaches a type with a rate (particles per second), a duration and a
    // start delay (ms, both counted from the emitter's start).
    bool attach(const std::string& emitter, const std::string& type, double rate, Ms durationMs, Ms delayMs = 0);
    // Changes the rate of every attachment of the type, from the next step.
    bool setRate(const std::string& emitter, const std::string& type, double rate);
    std::optional<double> rate(const std::string& emitter, const std::string& type) const;

    // Starts emitting (its attachments from their beginning), or stops
    // (particles already born live out). Starting a running emitter changes
    // nothing; stopping an unknown one is a quiet no-op (false).
    bool start(const std::string& name);
    bool stop(const std::string& name);
    bool isRunning(const std::string& name) const;

    // Kills the emitter's living particles (the emitter stays).
    bool clearParticles(const std::string& name);
    // Removes the emitter, its group and its living particles.
    bool removeEmitter(const std::string& name);
    // Every particle, type and emitter goes; the clock restarts and the
    // system is awake. The per-frame update stays as it was.
    void clear();

    // ---- clock --------------------------------------------------------------
    // The per-frame update: a Pre-phase frame listener of the loop that runs
    // update() every frame. Starting it twice changes nothing.
    void startUpdates();
    void stopUpdates();
    bool updating() const { return listener_ != 0; }
    // One step of the time since the last step on the particle clock
    // (nothing while frozen).
    void update();
    // One step of dtMs (a step of 0 counts as 1); nothing while frozen.
    void advance(Ms dtMs);
    // Frozen: no step advances the particles and the frozen time is never
    // counted by the next step.
    void freeze();
    void wake();
    bool frozen() const { return frozen_; }
    Ms clock() const;

    // ---- inspection -----------------------------------------------------
    size_t count() const;
    size_t count(const std::string& emitter) const;
    // Living particles of one emitter (or of all when empty), batch by
    // batch: in birth order within each group.
    std::vector<ParticleInfo> particles(const std::string& emitter = {}) const;
    // Number of batches drawing in a group.
    size_t batchCount(const Group* group) const;

    struct Impl;

private:
    bool removeTypeRecord(const std::string& name, const void* record);
    bool removeEmitterRecord(const std::string& name, uint32_t id);

    Loop& loop_;
    std::unique_ptr<Impl> impl_;
    ListenerId listener_ = 0;
    bool frozen_ = false;
    Ms frozenAt_ = 0;
    Ms frozenTotal_ = 0;
    Ms clockBase_ = 0;
    Ms lastStep_ = 0;
    Liveness<Particles> live_{this};
};

// The particle system of the current loop.
inline Particles& particles() { return Loop::current().service<Particles>(); }

}  // namespace engine
