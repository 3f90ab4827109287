#include "engine/particles/Particles.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "engine/files/Files.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCanvasW = 1280, kCanvasH = 800;
constexpr double kGravity = 980;          // units per second squared, for weight 1
constexpr double kMinScale = 0.001;       // a shrinking particle dies below this
constexpr double kBirthScaleFloor = 0.0001;
constexpr double kPathStart = 8;          // the path starts this far right of the emitter

inline double rad(double deg) { return deg * (kPi / 180.0); }
inline double deg(double r) { return r * (180.0 / kPi); }
inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double clampColor(double v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Unit vector of a direction: 0 up, clockwise (y points down).
inline void direction(double degrees, double& dx, double& dy) {
    const double r = rad(degrees);
    dx = std::sin(r);
    dy = -std::cos(r);
}


struct TypeRec;

struct Attachment {
    TypeRec* type = nullptr;
    double rate = 0;
    Ms duration = 0;
    Ms delay = 0;
    Ms elapsed = 0;     // particle-clock time since the emitter started
    double acc = 0;     // births owed, in particles
    bool done = false;  // a non-looping attachment whose duration has run out
};

struct EmitterRec {
    uint32_t id = 0;
    std::string name;
    std::shared_ptr<Group> group;
    double scale = 1;
    bool loop = true;
    bool running = false;
    std::vector<PathSegment> path;
    bool pathFollowsRotation = true;
    std::vector<Attachment> attachments;
    Tie owner;
};

struct Particle {
    const TypeRec* type = nullptr;
    uint32_t emitter = 0;
    uint32_t picture = 0;     // index into the picture table
    double x = 0, y = 0;      // in the drawing group's coordinates
    double vx = 0, vy = 0;    // units per second
    double speed = 0;         // random motion: speed along the heading
    double heading = 0;       // random motion: degrees
    double fallV = 0;         // random motion: velocity gained from weight
    double nextTurn = 0;      // random motion: age of the next turn
    bool turned = false;      // random motion: the first turn was made
    bool aimed = false;       // faces its motion: the rotation was set from it
    double rotation = 0;
    double alpha = 1;
    double scale = 1;
    double emScale = 1;       // emitter scale at birth
    double emAlpha = 1;       // emitter alpha at birth
    double age = 0;
    double r = 255, g = 255, b = 255;
};

// Pictures by resource name, loaded on the display that draws them. A
// picture is held from the moment a type names it until the last type that
// names it goes: a frame change whose next frame defines its rain again
// finds the picture still in the display's cache and decodes nothing.
struct PictureTable {
    struct Entry {
        std::string name;
        std::shared_ptr<Texture> texture;
        uint32_t users = 0;  // the types that name it
        bool tried = false;  // loaded (or failed to) on the owner display
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string, uint32_t> ids;
    const Display* owner = nullptr;

    uint32_t intern(const std::string& name) {
        auto it = ids.find(name);
        if (it != ids.end()) return it->second;
        const auto id = static_cast<uint32_t>(entries.size());
        entries.push_back(Entry{name, nullptr, 0, false});
        ids.emplace(name, id);
        return id;
    }

    void releaseTextures() {
        for (auto& e : entries) {
            e.texture.reset();
            e.tried = false;
        }
        owner = nullptr;
    }

    // Follows the display that draws; false when there is none.
    bool sync() {
        if (!Display::exists()) return false;
        const Display* d = &Display::current();
        if (d != owner) {
            releaseTextures();
            owner = d;
        }
        return true;
    }

    void load(Entry& e) {
        e.tried = true;
        if (Loop::exists()) {
            if (auto path = files().path(Folder::Resource, e.name)) e.texture = Texture::load(*path);
        }
    }

    // A type names the picture: it is loaded now when a display is there.
    void acquire(uint32_t id) {
        Entry& e = entries[id];
        if (e.users++ == 0 && sync() && !e.tried) load(e);
    }
    // A type no longer names it: the last one lets the texture go.
    void release(uint32_t id) {
        Entry& e = entries[id];
        if (e.users > 0 && --e.users == 0) {
            e.texture.reset();
            e.tried = false;
        }
    }

    // The texture of a picture on the display synced last (see sync()).
    Texture* texture(uint32_t id) {
        if (id >= entries.size()) return nullptr;
        Entry& e = entries[id];
        if (!e.tried) load(e);
        return e.texture.get();
    }
};

struct TypeRec {
    std::string name;
    ParticleType def;
    Tie owner;
    // The pictures the type holds in the table: def.pictures as it was
    // last seen, and their ids.
    std::shared_ptr<PictureTable> table;
    std::vector<std::string> held;
    std::vector<uint32_t> pictureIds;

    // Holds what def.pictures names now (the record is live: a frame may
    // change its pictures after defining it).
    void holdPictures() {
        if (held == def.pictures) return;
        std::vector<uint32_t> ids;
        ids.reserve(def.pictures.size());
        for (const auto& n : def.pictures) {
            ids.push_back(table->intern(n));
            table->acquire(ids.back());
        }
        for (uint32_t id : pictureIds) table->release(id);
        held = def.pictures;
        pictureIds = std::move(ids);
    }
    ~TypeRec() {
        if (table)
            for (uint32_t id : pictureIds) table->release(id);
    }
};

// The particles of a batch in birth order. The oldest die first, so the
// dead at the front are only counted off (first) and dropped in bulk, and the
// living are not shifted at every step.
struct BatchData {
    std::vector<Particle> store;
    size_t first = 0;

    Particle* begin() { return store.data() + first; }
    Particle* end() { return store.data() + store.size(); }
    const Particle* begin() const { return store.data() + first; }
    const Particle* end() const { return store.data() + store.size(); }
    size_t size() const { return store.size() - first; }
    bool empty() const { return size() == 0; }
    void clear() {
        store.clear();
        first = 0;
    }
    void push_back(const Particle& p) { store.push_back(p); }
    // Drops the dead front for good.
    void settle() {
        if (first == 0) return;
        store.erase(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(first));
        first = 0;
    }
};

// Particles drawn by one CustomDraw object in one group, in birth order.
struct Batch {
    std::shared_ptr<BatchData> data = std::make_shared<BatchData>();
    std::shared_ptr<CustomDraw> object;  // nullptr: particles with nowhere to draw
    std::weak_ptr<Group> group;
    const Group* groupRaw = nullptr;
};

// Quads drawn in "add" (and "screen", drawn as "add") sum into what lies
// below whatever their order, so within a run of them the quads of one
// picture go together and reach the renderer as one batch; every other
// blend mode keeps the birth order.
bool commutes(BlendMode m) { return m == BlendMode::Add || m == BlendMode::Screen; }

void drawParticle(RenderContext& rc, const Transform& t, double parentAlpha, const Particle& p, Texture& tex) {
    const ParticleType& def = p.type->def;
    const double a = parentAlpha * clamp01(p.emAlpha) * clamp01(p.alpha);
    const double s = p.emScale * p.scale;
    const double w = def.width * s, h = def.height * s;
    const double px = def.pivotX * s, py = def.pivotY * s;
    const double tw = tex.width() * tex.pixelScale(), th = tex.height() * tex.pixelScale();
    // Only the part of the picture that shows is filled: the quad shrinks
    // to it and keeps every pixel where it was (rain is a thin streak in a
    // large square picture, and the renderer pays for every pixel of a quad).
    const Texture::PixelRect& vis = tex.visibleRect();
    if (vis.w <= 0 || vis.h <= 0 || !(tw > 0) || !(th > 0)) return;
    const double u0 = vis.x, u1 = vis.x + vis.w, v0 = vis.y, v1 = vis.y + vis.h;
    const double left = -w / 2 - px + w * (u0 / tw), right = -w / 2 - px + w * (u1 / tw);
    const double top = -h / 2 - py + h * (v0 / th), bottom = -h / 2 - py + h * (v1 / th);
    const double lx[4] = {left, right, right, left};
    const double ly[4] = {top, top, bottom, bottom};
    const double c = std::cos(rad(p.rotation)), sn = std::sin(rad(p.rotation));
    double xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
        const double x = p.x + lx[k] * c - ly[k] * sn;
        const double y = p.y + lx[k] * sn + ly[k] * c;
        t.apply(x, y, xs[k], ys[k]);
    }
    const double u[4] = {u0, u1, u1, u0};
    const double v[4] = {v0, v0, v1, v1};
    const Color col{static_cast<float>(clamp01(p.r)), static_cast<float>(clamp01(p.g)),
                    static_cast<float>(clamp01(p.b)), static_cast<float>(a)};
    rc.quad(tex.sdlFor(def.blendMode), static_cast<int>(tw), static_cast<int>(th), u, v, xs, ys, col,
            def.blendMode);
}

// The particles of a batch, in birth order except that a run of additive
// quads is drawn picture by picture. `run` is scratch room kept between
// frames.
void drawBatch(RenderContext& rc, const Transform& t, double parentAlpha, const BatchData& data,
               PictureTable& pictures, std::vector<std::pair<uint32_t, uint32_t>>& run) {
    if (!pictures.sync()) return;
    const Particle* first = data.begin();
    auto visible = [&](const Particle& p) -> Texture* {
        if (parentAlpha * clamp01(p.emAlpha) * clamp01(p.alpha) <= 0) return nullptr;
        Texture* tex = pictures.texture(p.picture);
        return tex && tex->sdl() ? tex : nullptr;
    };
    auto drawRun = [&] {
        if (run.empty()) return;
        // (picture, index) pairs: sorted, each picture's quads keep their order.
        bool one = true;
        for (const auto& r : run) one = one && r.first == run.front().first;
        if (!one) std::sort(run.begin(), run.end());
        for (const auto& r : run) {
            const Particle& p = first[r.second];
            drawParticle(rc, t, parentAlpha, p, *pictures.texture(p.picture));
        }
        run.clear();
    };
    run.clear();
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (uint32_t i = 0; i < n; ++i) {
        const Particle& p = first[i];
        Texture* tex = visible(p);
        if (!tex) continue;
        if (commutes(p.type->def.blendMode)) {
            run.emplace_back(p.picture, i);
            continue;
        }
        drawRun();
        drawParticle(rc, t, parentAlpha, p, *tex);
    }
    drawRun();
}

// Active emission time of an attachment between t0 and t1 of its elapsed
// time: the windows [delay, delay + duration), repeated when looping.
double activeUntil(Ms t, Ms delay, Ms duration, bool loop) {
    if (duration <= 0 || t <= 0) return 0;
    if (!loop) return std::clamp(t - delay, 0.0, duration);
    const Ms cycle = delay + duration;
    const double k = std::floor(t / cycle);
    return k * duration + std::clamp(t - k * cycle - delay, 0.0, duration);
}

}  // namespace

struct Particles::Impl {
    Loop& loop;
    std::unordered_map<std::string, std::unique_ptr<TypeRec>> types;
    std::vector<std::unique_ptr<EmitterRec>> emitters;  // creation order
    std::unordered_map<std::string, EmitterRec*> emitterByName;
    uint32_t nextEmitterId = 1;
    std::vector<std::unique_ptr<Batch>> batches;        // creation order
    std::unordered_map<const Group*, Batch*> lastBatch;  // the newest batch of each group
    std::shared_ptr<PictureTable> pictures = std::make_shared<PictureTable>();
    std::unordered_set<const DisplayObject*> emitterGroups;

    explicit Impl(Loop& l) : loop(l) {}

    EmitterRec* emitter(const std::string& name, const char* what) {
        auto it = emitterByName.find(name);
        if (it == emitterByName.end()) {
            print(std::string("particles: ") + what + ": no emitter named \"" + name + "\"");
            return nullptr;
        }
        return it->second;
    }
    const EmitterRec* findEmitter(const std::string& name) const {
        auto it = emitterByName.find(name);
        return it == emitterByName.end() ? nullptr : it->second;
    }

    // Takes a batch's object out of its group, if it is still there.
    static void detach(Batch& b) {
        b.data->clear();
        if (!b.object) return;
        if (auto g = b.group.lock()) {
            if (b.object->parent() == g.get()) b.object->removeSelf();
        }
    }

    void clearBatches() {
        for (auto& b : batches) detach(*b);
        batches.clear();
        lastBatch.clear();
    }

    void dropEmptyBatches() {
        auto keep = batches.begin();
        for (auto it = batches.begin(); it != batches.end(); ++it) {
            Batch& b = **it;
            if (b.data->empty()) {
                auto lb = lastBatch.find(b.groupRaw);
                if (lb != lastBatch.end() && lb->second == &b) lastBatch.erase(lb);
                detach(b);
                continue;
            }
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
        batches.erase(keep, batches.end());
    }

    bool isBareEmitterGroup(const DisplayObject* o) const {
        if (!emitterGroups.count(o)) return false;
        auto* g = static_cast<const Group*>(o);
        return g->numChildren() == 0;
    }

    // The batch that a particle born now into group g joins: the group's
    // newest batch while nothing has been put on top of it, else a new one.
    Batch* batchFor(Group* g) {
        auto it = lastBatch.find(g);
        if (it != lastBatch.end()) {
            Batch* b = it->second;
            if (!g) return b;
            if (b->group.lock().get() == g && b->object && !b->object->removed() && b->object->parent() == g) {
                // Emitter groups draw nothing, so one inserted above the
                // batch does not end it.
                const auto& ch = g->children();
                size_t i = ch.size();
                while (i > 0 && isBareEmitterGroup(ch[i - 1].get())) --i;
                if (i > 0 && ch[i - 1].get() == b->object.get()) return b;
            }
        }
        auto nb = std::make_unique<Batch>();
        nb->groupRaw = g;
        if (g) {
            nb->group = std::static_pointer_cast<Group>(g->shared_from_this());
            auto data = nb->data;
            auto pics = pictures;
            nb->object = CustomDraw::create(
                [data, pics, run = std::vector<std::pair<uint32_t, uint32_t>>()](
                    RenderContext& rc, const Transform& t, double alpha) mutable {
                    drawBatch(rc, t, alpha, *data, *pics, run);
                });
            nb->object->name = "particles";
            g->insert(nb->object);
        }
        Batch* raw = nb.get();
        batches.push_back(std::move(nb));
        lastBatch[g] = raw;
        return raw;
    }

    void birth(EmitterRec& e, TypeRec& tr) {
        const ParticleType& t = tr.def;
        Random& rng = loop.random();
        Group* holder = e.group->parent();
        const double ex = e.group->x, ey = e.group->y, rot = e.group->rotation;

        // Base point and emission direction, in the holder's coordinates.
        double bx = ex, by = ey, dir = rot;
        if (!e.path.empty()) {
            const int n = static_cast<int>(e.path.size());
            const int k = n > 1 ? rng.range(0, n - 1) : 0;
            double sx = ex + kPathStart * std::cos(rad(rot)), sy = ey + kPathStart * std::sin(rad(rot));
            for (int i = 0; i < k; ++i) {
                const double a = rad(e.path[i].angle + rot);
                sx += e.path[i].length * std::cos(a);
                sy += e.path[i].length * std::sin(a);
            }
            const double a = rad(e.path[k].angle + rot);
            const double f = rng.uniform() * e.path[k].length;
            bx = sx + f * std::cos(a);
            by = sy + f * std::sin(a);
            if (!e.pathFollowsRotation) dir = rot + e.path[k].angle;
        }

        // Emission shape.
        const double r = t.radius * e.scale;
        switch (t.shape) {
        case EmissionShape::Point:
            break;
        case EmissionShape::Line: {
            const double u = (rng.uniform() * 2 - 1) * r;  // across the direction
            bx += u * std::cos(rad(dir));
            by += u * std::sin(rad(dir));
            break;
        }
        case EmissionShape::Circle: {
            const double a = rng.uniform() * 2 * kPi;
            bx += r * std::cos(a);
            by += r * std::sin(a);
            break;
        }
        case EmissionShape::Disc: {
            const double a = rng.uniform() * 2 * kPi;
            const double d = rng.uniform() * r;
            bx += d * std::cos(a);
            by += d * std::sin(a);
            break;
        }
        }

        Particle p;
        p.type = &tr;
        p.emitter = e.id;
        double heading = dir + (rng.uniform() - 0.5) * t.directionVariation;
        if (t.towardEmitter) {
            const double dx = ex - bx, dy = ey - by;
            if (dx != 0 || dy != 0) heading = deg(std::atan2(dx, -dy)) + (heading - dir);
        }
        p.speed = t.speed + rng.uniform() * t.speedVariation;
        p.alpha = t.alpha + rng.uniform() * t.alphaVariation;
        p.scale = t.scale + rng.uniform() * t.scaleVariation;
        if (p.scale <= 0) p.scale = kBirthScaleFloor;
        const int rv = static_cast<int>(t.rotationVariation);
        p.rotation = t.rotation + (rv >= 1 ? rng.range(1, rv) : 0);
        if (t.towardEmitter) p.rotation += heading;
        else if (t.followEmitterRotation) p.rotation += rot;
        tr.holdPictures();
        if (!tr.pictureIds.empty()) {
            const int n = static_cast<int>(tr.pictureIds.size());
            p.picture = tr.pictureIds[n > 1 ? rng.range(0, n - 1) : 0];
        } else {
            p.picture = UINT32_MAX;
        }
        p.r = t.color.r;
        p.g = t.color.g;
        p.b = t.color.b;
        p.emScale = e.scale;
        p.emAlpha = e.group->alpha;
        double dx, dy;
        direction(heading, dx, dy);
        p.vx = dx * p.speed;
        p.vy = dy * p.speed;
        p.heading = p.rotation;

        // The group it is drawn in, and the point in that group's units.
        Group* drawIn = holder;
        if (auto dp = t.drawParent.lock()) drawIn = dp.get();
        if (!drawIn && Display::exists()) drawIn = &Display::current().stage();
        if (drawIn != holder) {
            double cx = bx, cy = by;
            if (holder) holder->localToContent(bx, by, cx, cy);
            if (drawIn) drawIn->contentToLocal(cx, cy, bx, by);
            else bx = cx, by = cy;
        }
        p.x = bx;
        p.y = by;
        batchFor(drawIn)->data->push_back(p);
    }

    // One step of a living particle; false when it dies.
    static bool stepParticle(Particle& p, double dt, Random& rng, const Transform* toContent) {
        const ParticleType& t = p.type->def;
        const double age0 = p.age;
        p.age += dt;
        if (p.age >= t.lifeTime) return false;
        const double s = dt / 1000.0;
        // Seconds of this step before and after a delay since birth, so a
        // change of speed at the delay falls where it belongs in the step.
        auto split = [&](double delay, double& before, double& after) {
            before = std::clamp(delay - age0, 0.0, dt) / 1000.0;
            after = s - before;
        };

        if (t.randomMotionMode != 0) {
            if (!p.turned || p.age >= p.nextTurn) {
                p.heading += (rng.uniform() - 0.5) * t.randomMotionAmount;
                const double interval = std::max(0.0, t.randomMotionInterval);
                p.nextTurn = (p.turned ? p.nextTurn : p.age) + interval;
                if (p.nextTurn <= p.age) p.nextTurn = p.age + interval;
                p.turned = true;
            }
            double dx, dy;
            direction(p.heading, dx, dy);
            p.vx = dx * p.speed;
            p.vy = dy * p.speed + p.fallV;
        }

        const double mx = p.vx * s * p.emScale, my = p.vy * s * p.emScale;
        p.x += mx;
        p.y += my;
        if (t.speedChange != 0) {
            const double f = std::max(0.0, 1 + t.speedChange * s);
            p.vx *= f;
            p.vy *= f;
            p.speed *= f;
            p.fallV *= f;
        }
        if (t.weight != 0) {
            const double dv = t.weight * kGravity * s;
            p.vy += dv;
            p.fallV += dv;
        }

        const double before = p.scale;
        if (t.shrink != 0) {
            double growing, shrinking;
            split(t.shrinkDelay, growing, shrinking);
            p.scale += t.grow * growing + t.shrink * shrinking;
        } else {
            p.scale += t.grow * s;
        }
        if (t.maxScale && p.scale > *t.maxScale) p.scale = *t.maxScale;
        if (p.scale < kMinScale && p.scale < before) return false;

        if (t.facesMotion) {
            // The direction of motion changes only under weight or random
            // motion (a speed change keeps it), so it is aimed once otherwise.
            if ((mx != 0 || my != 0) && (!p.aimed || t.weight != 0 || t.randomMotionMode != 0)) {
                p.rotation = deg(std::atan2(mx, -my));
                p.aimed = true;
            }
        } else {
            p.rotation += t.spin * s;
        }

        if (t.fadeOut == 0) {
            p.alpha += t.fadeIn * s;
        } else {
            double in, out;
            split(t.fadeOutDelay, in, out);
            p.alpha += t.fadeIn * in + t.fadeOut * out;
        }
        if (p.alpha > 1) p.alpha = 1;
        if (p.alpha < 0) return false;

        if (t.colorChange.r != 0) p.r = clampColor(p.r + t.colorChange.r * s);
        if (t.colorChange.g != 0) p.g = clampColor(p.g + t.colorChange.g * s);
        if (t.colorChange.b != 0) p.b = clampColor(p.b + t.colorChange.b * s);

        if (t.killOutside) {
            double cx = p.x, cy = p.y;
            if (toContent) toContent->apply(p.x, p.y, cx, cy);
            if (cx < 0 || cx > kCanvasW || cy < 0 || cy > kCanvasH) return false;
        }
        return true;
    }

    void stepParticles(double dt) {
        Random& rng = loop.random();
        for (auto& bp : batches) {
            Batch& b = *bp;
            BatchData& ps = *b.data;
            if (ps.empty()) continue;
            Transform toContent;
            const Transform* tc = nullptr;
            if (b.object) {
                auto g = b.group.lock();
                if (!g || b.object->removed()) {  // the group went away with its particles
                    ps.clear();
                    continue;
                }
                toContent = g->contentTransform();
                tc = &toContent;
            }
            auto& v = ps.store;
            const size_t n = v.size();
            size_t i = ps.first;
            while (i < n && !stepParticle(v[i], dt, rng, tc)) ++i;  // the dead front
            ps.first = i;
            size_t w = i;
            if (i < n) ++w, ++i;  // the first living one, already stepped
            for (; i < n; ++i) {
                if (!stepParticle(v[i], dt, rng, tc)) continue;
                if (w != i) v[w] = v[i];
                ++w;
            }
            v.resize(w);
            if (ps.first >= v.size() / 2) ps.settle();
        }
    }

    void emit(double dt) {
        for (size_t ei = 0; ei < emitters.size(); ++ei) {
            EmitterRec& e = *emitters[ei];
            if (!e.running) continue;
            // An emitter whose group was taken out of the tree (its layer
            // went with its scene) has nowhere to put particles: it would
            // otherwise fall back to the display root.
            const bool placed = !e.group->removed();
            bool any = false;
            for (size_t ai = 0; ai < e.attachments.size(); ++ai) {
                Attachment& a = e.attachments[ai];
                if (a.done) continue;
                const Ms t0 = a.elapsed, t1 = a.elapsed + dt;
                a.elapsed = t1;
                const double active = activeUntil(t1, a.delay, a.duration, e.loop) -
                                      activeUntil(t0, a.delay, a.duration, e.loop);
                a.acc += std::max(0.0, a.rate) * active / 1000.0;
                const double whole = std::floor(a.acc + 1e-9);
                a.acc = std::max(0.0, a.acc - whole);
                if (placed)
                    for (int n = static_cast<int>(whole); n > 0; --n) birth(e, *a.type);
                if (!e.loop && t1 >= a.delay + a.duration) a.done = true;
                if (!a.done) any = true;
            }
            if (!any && !e.attachments.empty()) e.running = false;
        }
    }

    void killTypeParticles(const TypeRec* type) {
        for (auto& b : batches) {
            b->data->settle();
            auto& ps = b->data->store;
            ps.erase(std::remove_if(ps.begin(), ps.end(), [type](const Particle& p) { return p.type == type; }),
                     ps.end());
        }
        dropEmptyBatches();
    }

    void killEmitterParticles(uint32_t id) {
        for (auto& b : batches) {
            b->data->settle();
            auto& ps = b->data->store;
            ps.erase(std::remove_if(ps.begin(), ps.end(), [id](const Particle& p) { return p.emitter == id; }),
                     ps.end());
        }
        dropEmptyBatches();
    }

    ParticleInfo info(const Particle& p, const Batch& b) const {
        ParticleInfo i;
        for (auto& e : emitters)
            if (e->id == p.emitter) i.emitter = e->name;
        i.type = p.type->name;
        i.x = p.x;
        i.y = p.y;
        i.vx = p.vx;
        i.vy = p.vy;
        i.age = p.age;
        i.alpha = p.alpha;
        i.drawnAlpha = clamp01(p.emAlpha) * clamp01(p.alpha);
        i.scale = p.scale;
        i.drawnScale = p.emScale * p.scale;
        i.rotation = p.rotation;
        i.emitterScale = p.emScale;
        i.color = {p.r, p.g, p.b};
        if (p.picture < pictures->entries.size()) i.picture = pictures->entries[p.picture].name;
        i.drawGroup = b.groupRaw;
        return i;
    }
};

// ---------------------------------------------------------------------------

Particles::Particles(Loop& loop) : loop_(loop), impl_(std::make_unique<Impl>(loop)) {
    clockBase_ = loop_.now();
    lastStep_ = 0;
}

Particles::~Particles() {
    stopUpdates();
    impl_->clearBatches();
    for (auto& e : impl_->emitters)
        if (e->group) e->group->removeSelf();
}

bool Particles::defineType(const std::string& name, const ParticleType& def) {
    if (impl_->types.count(name)) {
        print("particles: a particle type named \"" + name + "\" already exists");
        return false;
    }
    auto rec = std::make_unique<TypeRec>();
    rec->name = name;
    rec->def = def;
    rec->table = impl_->pictures;
    rec->holdPictures();
    const TypeRec* key = rec.get();
    // A type defined in a scene's lifetime goes at its end.
    Tie owner = Tie::toCurrent("particle type", [ref = live_.ref(), name, key] {
        if (Particles* p = ref.get()) p->removeTypeRecord(name, key);
    });
    if (owner.broken()) return false;
    rec->owner = std::move(owner);
    impl_->types.emplace(name, std::move(rec));
    return true;
}

bool Particles::removeType(const std::string& name) {
    auto it = impl_->types.find(name);
    if (it == impl_->types.end()) return false;
    return removeTypeRecord(name, it->second.get());
}

bool Particles::removeTypeRecord(const std::string& name, const void* record) {
    auto it = impl_->types.find(name);
    if (it == impl_->types.end() || it->second.get() != record) return false;
    const TypeRec* t = it->second.get();
    for (auto& e : impl_->emitters) {
        auto& a = e->attachments;
        a.erase(std::remove_if(a.begin(), a.end(), [t](const Attachment& x) { return x.type == t; }), a.end());
    }
    impl_->killTypeParticles(t);
    impl_->types.erase(it);
    return true;
}

bool Particles::hasType(const std::string& name) const { return impl_->types.count(name) != 0; }

size_t Particles::typeCount() const { return impl_->types.size(); }

size_t Particles::emitterCount() const { return impl_->emitters.size(); }

ParticleType* Particles::type(const std::string& name) {
    auto it = impl_->types.find(name);
    return it == impl_->types.end() ? nullptr : &it->second->def;
}

bool Particles::createEmitter(const std::string& name, double x, double y, double rotation, bool loop) {
    if (impl_->emitterByName.count(name)) {
        print("particles: an emitter named \"" + name + "\" already exists");
        return false;
    }
    const uint32_t id = impl_->nextEmitterId;
    // An emitter made in a scene's lifetime goes at its end.
    Tie owner = Tie::toCurrent("emitter", [ref = live_.ref(), name, id] {
        if (Particles* p = ref.get()) p->removeEmitterRecord(name, id);
    });
    if (owner.broken()) return false;
    auto e = std::make_unique<EmitterRec>();
    e->id = impl_->nextEmitterId++;
    e->owner = std::move(owner);
    e->name = name;
    e->group = Group::create();
    e->group->name = "emitter " + name;
    e->group->x = x;
    e->group->y = y;
    e->group->rotation = rotation;
    e->loop = loop;
    impl_->emitterByName[name] = e.get();
    impl_->emitterGroups.insert(e->group.get());
    impl_->emitters.push_back(std::move(e));
    return true;
}

bool Particles::hasEmitter(const std::string& name) const { return impl_->findEmitter(name) != nullptr; }

std::shared_ptr<Group> Particles::emitterGroup(const std::string& name) const {
    const EmitterRec* e = impl_->findEmitter(name);
    return e ? e->group : nullptr;
}

bool Particles::setEmitterScale(const std::string& name, double scale) {
    EmitterRec* e = impl_->emitter(name, "scale");
    if (!e) return false;
    e->scale = scale;
    return true;
}

std::optional<double> Particles::emitterScale(const std::string& name) const {
    const EmitterRec* e = impl_->findEmitter(name);
    if (!e) return std::nullopt;
    return e->scale;
}

bool Particles::setEmissionPath(const std::string& name, std::vector<PathSegment> segments, bool followRotation) {
    EmitterRec* e = impl_->emitter(name, "emission path");
    if (!e) return false;
    e->path = std::move(segments);
    e->pathFollowsRotation = followRotation;
    return true;
}

bool Particles::attach(const std::string& emitter, const std::string& type, double rate, Ms durationMs,
                       Ms delayMs) {
    EmitterRec* e = impl_->emitter(emitter, "attach");
    if (!e) return false;
    auto it = impl_->types.find(type);
    if (it == impl_->types.end()) {
        print("particles: attach: no particle type named \"" + type + "\"");
        return false;
    }
    Attachment a;
    a.type = it->second.get();
    a.rate = rate;
    a.duration = durationMs;
    a.delay = delayMs;
    e->attachments.push_back(a);
    return true;
}

bool Particles::setRate(const std::string& emitter, const std::string& type, double rate) {
    EmitterRec* e = impl_->emitter(emitter, "rate");
    if (!e) return false;
    bool found = false;
    for (auto& a : e->attachments) {
        if (a.type->name == type) {
            a.rate = rate;
            found = true;
        }
    }
    if (!found) print("particles: rate: \"" + type + "\" is not attached to \"" + emitter + "\"");
    return found;
}

std::optional<double> Particles::rate(const std::string& emitter, const std::string& type) const {
    const EmitterRec* e = impl_->findEmitter(emitter);
    if (!e) return std::nullopt;
    for (auto& a : e->attachments)
        if (a.type->name == type) return a.rate;
    return std::nullopt;
}

bool Particles::start(const std::string& name) {
    EmitterRec* e = impl_->emitter(name, "start");
    if (!e) return false;
    if (e->running) return true;
    e->running = true;
    for (auto& a : e->attachments) {
        a.elapsed = 0;
        a.acc = 0;
        a.done = false;
    }
    return true;
}

bool Particles::stop(const std::string& name) {
    // Stopping an emitter that is not there is a quiet no-op: frames stop
    // emitters from timers that may outlive them.
    auto it = impl_->emitterByName.find(name);
    if (it == impl_->emitterByName.end()) return false;
    it->second->running = false;
    return true;
}

bool Particles::isRunning(const std::string& name) const {
    const EmitterRec* e = impl_->findEmitter(name);
    return e && e->running;
}

bool Particles::clearParticles(const std::string& name) {
    EmitterRec* e = impl_->emitter(name, "clear");
    if (!e) return false;
    impl_->killEmitterParticles(e->id);
    return true;
}

bool Particles::removeEmitterRecord(const std::string& name, uint32_t id) {
    auto it = impl_->emitterByName.find(name);
    if (it == impl_->emitterByName.end() || it->second->id != id) return false;
    return removeEmitter(name);
}

bool Particles::removeEmitter(const std::string& name) {
    EmitterRec* e = impl_->emitter(name, "remove");
    if (!e) return false;
    impl_->killEmitterParticles(e->id);
    if (e->group) e->group->removeSelf();
    impl_->emitterGroups.erase(e->group.get());
    impl_->emitterByName.erase(name);
    auto& v = impl_->emitters;
    v.erase(std::remove_if(v.begin(), v.end(), [e](const std::unique_ptr<EmitterRec>& x) { return x.get() == e; }),
            v.end());
    return true;
}

void Particles::clear() {
    impl_->clearBatches();
    for (auto& e : impl_->emitters)
        if (e->group) e->group->removeSelf();
    impl_->emitters.clear();
    impl_->emitterByName.clear();
    impl_->emitterGroups.clear();
    impl_->types.clear();
    impl_->pictures->releaseTextures();
    frozen_ = false;
    frozenTotal_ = 0;
    frozenAt_ = 0;
    clockBase_ = loop_.now();
    lastStep_ = 0;
}

void Particles::startUpdates() {
    if (listener_) return;
    // The update belongs to the particle system, not to the scene that asks.
    Lifetime::Detached runLong;
    lastStep_ = clock();
    listener_ = loop_.addFrameListener([this](Ms) { update(); }, Loop::Phase::Pre);
}

void Particles::stopUpdates() {
    if (!listener_) return;
    loop_.removeFrameListener(listener_);
    listener_ = 0;
}

Ms Particles::clock() const {
    Ms t = loop_.now() - clockBase_ - frozenTotal_;
    if (frozen_) t -= loop_.now() - frozenAt_;
    return t;
}

void Particles::update() {
    if (frozen_) return;
    const Ms c = clock();
    const Ms dt = c - lastStep_;
    lastStep_ = c;
    advance(dt);
}

void Particles::advance(Ms dtMs) {
    if (frozen_) return;
    if (!(dtMs > 0)) dtMs = 1;  // a step of 0 counts as 1
    impl_->stepParticles(dtMs);
    impl_->dropEmptyBatches();
    impl_->emit(dtMs);
}

void Particles::freeze() {
    if (frozen_) return;
    frozen_ = true;
    frozenAt_ = loop_.now();
}

void Particles::wake() {
    if (!frozen_) return;
    frozen_ = false;
    frozenTotal_ += loop_.now() - frozenAt_;
}

size_t Particles::count() const {
    size_t n = 0;
    for (auto& b : impl_->batches) n += b->data->size();
    return n;
}

size_t Particles::count(const std::string& emitter) const {
    const EmitterRec* e = impl_->findEmitter(emitter);
    if (!e) return 0;
    size_t n = 0;
    for (auto& b : impl_->batches)
        for (auto& p : *b->data) n += p.emitter == e->id;
    return n;
}

std::vector<ParticleInfo> Particles::particles(const std::string& emitter) const {
    const EmitterRec* e = emitter.empty() ? nullptr : impl_->findEmitter(emitter);
    std::vector<ParticleInfo> out;
    if (!emitter.empty() && !e) return out;
    for (auto& b : impl_->batches)
        for (auto& p : *b->data)
            if (!e || p.emitter == e->id) out.push_back(impl_->info(p, *b));
    return out;
}

size_t Particles::batchCount(const Group* group) const {
    size_t n = 0;
    for (auto& b : impl_->batches) n += b->groupRaw == group && !b->data->empty();
    return n;
}

}  // namespace engine
