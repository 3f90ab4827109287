// Rectangles (plain and rounded), circles, lines and custom drawers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/display/Display.h"

namespace engine {

namespace {

// Turns shapes into solid triangles for RenderContext. A shape's draw() multiplies the parent's
// transform and alpha by its own, lays out points in local coordinates, maps them through the
// combined transform and submits them with a null texture. Rectangles and circles share the
// outline builders: a convex outline is filled as a fan, and a stroke is the ring between two
// outlines paired point by point. Lines build their own triangles, and a custom drawer gets the
// combined transform and alpha to draw with itself.
struct Pt {
    double x, y;
};

// Outline of a rectangle with rounded corners, clockwise from the top-left
// corner's arc. Every corner gives seg + 1 points whatever its radius, so
// two outlines of the same seg pair up point by point (for strokes).
std::vector<Pt> roundedOutline(double x0, double y0, double x1, double y1, double r, int seg) {
    // Held to half the shorter side, so that neighbouring arcs don't cross: a 100 x 40 box asked
    // for radius 30 gets 20. An inverted box or a negative radius gives 0, which puts all seg + 1
    // points of an arc on its corner.
    r = std::max(0.0, std::min(r, std::min(x1 - x0, y1 - y0) / 2));
    std::vector<Pt> pts;
    pts.reserve(4 * (seg + 1));
    const Pt centres[4] = {{x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
    for (int c = 0; c < 4; ++c) {
        double start = M_PI + c * (M_PI / 2);  // 180, 270, 0, 90 degrees
        for (int i = 0; i <= seg; ++i) {
            double ang = start + (M_PI / 2) * i / seg;
            // With y pointing down, the first arc runs from the left side up to the top. The
            // straight sides need no points of their own: they join the end of one arc to the
            // start of the next.
            pts.push_back({centres[c].x + r * std::cos(ang), centres[c].y + r * std::sin(ang)});
        }
    }
    return pts;
}

// The first point is not repeated at the end; fillConvex() and fillRing() close the outline
// themselves.
std::vector<Pt> circleOutline(double cx, double cy, double r, int n) {
    std::vector<Pt> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
        double ang = 2 * M_PI * i / n;
        pts.push_back({cx + r * std::cos(ang), cy + r * std::sin(ang)});
    }
    return pts;
}

// Fills a convex polygon (a fan from its first point) in content space.
void fillConvex(RenderContext& rc, const Transform& t, const std::vector<Pt>& pts, const Color& c, BlendMode m) {
    if (pts.size() < 3) return;
    std::vector<float> xy;
    // A fan over k points has k - 2 triangles of six floats: 12 points give 10 triangles and 60
    // floats.
    xy.reserve((pts.size() - 2) * 6);
    double x0, y0;
    t.apply(pts[0].x, pts[0].y, x0, y0);
    double px, py;
    t.apply(pts[1].x, pts[1].y, px, py);
    for (size_t i = 2; i < pts.size(); ++i) {
        double qx, qy;
        t.apply(pts[i].x, pts[i].y, qx, qy);
        xy.insert(xy.end(), {float(x0), float(y0), float(px), float(py), float(qx), float(qy)});
        px = qx;
        py = qy;
    }
    // The count is in vertices, two floats each. No texture coordinates are needed, as triangles()
    // doesn't read them when the texture is null.
    rc.triangles(nullptr, xy.data(), nullptr, static_cast<int>(xy.size() / 2), c, m);
}

// Fills the ring between two closed outlines of the same point count.
void fillRing(RenderContext& rc, const Transform& t, const std::vector<Pt>& outer, const std::vector<Pt>& inner,
              const Color& c, BlendMode m) {
    size_t n = std::min(outer.size(), inner.size());
    if (n < 3) return;
    std::vector<float> xy;
    xy.reserve(n * 12);
    for (size_t i = 0; i < n; ++i) {
        // Wraps to the first point, so the last piece closes the ring.
        size_t j = (i + 1) % n;
        double ax, ay, bx, by, cx, cy, dx, dy;
        t.apply(outer[i].x, outer[i].y, ax, ay);
        t.apply(outer[j].x, outer[j].y, bx, by);
        t.apply(inner[i].x, inner[i].y, cx, cy);
        t.apply(inner[j].x, inner[j].y, dx, dy);
        // Each piece is cut along the diagonal from outer[j] to inner[i]. Where the inner outline
        // shrinks to a point, the second triangle just has no area.
        xy.insert(xy.end(), {float(ax), float(ay), float(bx), float(by), float(cx), float(cy)});
        xy.insert(xy.end(), {float(cx), float(cy), float(bx), float(by), float(dx), float(dy)});
    }
    rc.triangles(nullptr, xy.data(), nullptr, static_cast<int>(xy.size() / 2), c, m);
}

// One segment per 2 units of radius, within 3..24: radius 10 gives 5, radius 60 gives 24. The
// radius is in local units, before any scaling by the transform.
int arcSegments(double r) { return std::clamp(static_cast<int>(std::ceil(r / 2)), 3, 24); }

// About 6 units of circumference a segment, within 16..128: radius 30 gives 32, radius 10 would
// give 11 and is raised to 16.
int circleSegments(double r) { return std::clamp(static_cast<int>(std::ceil(2 * M_PI * r / 6)), 16, 128); }

Color withAlpha(const Color& c, double a) { return Color{c.r, c.g, c.b, static_cast<float>(c.a * a)}; }

}  // namespace

// ---------------------------------------------------------------------------
// Rect

std::shared_ptr<Rect> Rect::create(double x, double y, double w, double h, double cornerRadius) {
    auto r = std::shared_ptr<Rect>(new Rect());
    r->x = x;
    r->y = y;
    r->w_ = w;
    r->h_ = h;
    r->cornerRadius = cornerRadius;
    return r;
}

// Covers the fill only; a stroke reaches strokeWidth / 2 beyond it.
Bounds Rect::localBounds() const { return Bounds{0, 0, w_, h_}; }

void Rect::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    if (!isVisible) return;
    double a = parentAlpha * std::clamp(alpha, 0.0, 1.0);
    if (a <= 0) return;
    Transform t = parentT * localTransform();
    Color fc = withAlpha(fill, a);
    if (fc.a > 0 && w_ > 0 && h_ > 0) {
        if (cornerRadius <= 0) {
            double xs[4], ys[4];
            // The corners go round from the top left, the order in which quad() compares them to
            // tell an upright rectangle from a turned one.
            t.apply(0, 0, xs[0], ys[0]);
            t.apply(w_, 0, xs[1], ys[1]);
            t.apply(w_, h_, xs[2], ys[2]);
            t.apply(0, h_, xs[3], ys[3]);
            const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
            rc.quad(nullptr, 1, 1, u, v, xs, ys, fc, blendMode);
        } else {
            fillConvex(rc, t, roundedOutline(0, 0, w_, h_, cornerRadius, arcSegments(cornerRadius)), fc, blendMode);
        }
    }
    // Drawn after the fill, so the inner half of the stroke lies over it.
    Color sc = withAlpha(stroke, a);
    if (strokeWidth > 0 && sc.a > 0) {
        // The stroke is centred on the outline.
        double hw = strokeWidth / 2;
        double r = std::max(0.0, cornerRadius);
        // One seg for both outlines, taken from the larger radius, since fillRing() needs equal
        // point counts.
        int seg = arcSegments(r + hw);
        // The radius grows outside and shrinks inside by hw, keeping the band's width round the
        // corner: radius 10 and stroke 4 give 12 and 8. A sharp corner stays sharp.
        auto outer = roundedOutline(-hw, -hw, w_ + hw, h_ + hw, r > 0 ? r + hw : 0, seg);
        // A stroke wider than the rectangle would turn the inner box inside out; the limits
        // collapse it instead, and the ring fills the whole shape.
        auto inner = roundedOutline(hw, hw, std::max(hw, w_ - hw), std::max(hw, h_ - hw), std::max(0.0, r - hw), seg);
        fillRing(rc, t, outer, inner, sc, blendMode);
    }
}

// ---------------------------------------------------------------------------
// Circle

std::shared_ptr<Circle> Circle::create(double x, double y, double radius) {
    auto c = std::shared_ptr<Circle>(new Circle());
    c->x = x;
    c->y = y;
    c->r_ = radius;
    return c;
}

// The local origin is the corner of the bounding square, so the centre is (r_, r_), as hitTest()
// and draw() assume.
Bounds Circle::localBounds() const { return Bounds{0, 0, 2 * r_, 2 * r_}; }

bool Circle::hitTest(double cx, double cy) const {
    Transform t = contentTransform();
    double det = t.a * t.d - t.b * t.c;
    // A transform squashed flat has no inverse, so this must come before inverse().
    if (det == 0 || !std::isfinite(det) || r_ <= 0) return false;
    double lx, ly;
    t.inverse().apply(cx, cy, lx, ly);
    double dx = lx - r_, dy = ly - r_;
    return dx * dx + dy * dy <= r_ * r_;
}

void Circle::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    if (!isVisible || r_ <= 0) return;
    double a = parentAlpha * std::clamp(alpha, 0.0, 1.0);
    if (a <= 0) return;
    Transform t = parentT * localTransform();
    double hw = strokeWidth > 0 ? strokeWidth / 2 : 0;
    // Fill and both stroke outlines share n, so their points lie at the same angles.
    int n = circleSegments(r_ + hw);
    Color fc = withAlpha(fill, a);
    if (fc.a > 0) fillConvex(rc, t, circleOutline(r_, r_, r_, n), fc, blendMode);
    Color sc = withAlpha(stroke, a);
    if (hw > 0 && sc.a > 0)
        fillRing(rc, t, circleOutline(r_, r_, r_ + hw, n), circleOutline(r_, r_, std::max(0.0, r_ - hw), n), sc,
                 blendMode);
}

// ---------------------------------------------------------------------------
// Line

std::shared_ptr<Line> Line::create(double x1, double y1, double x2, double y2) {
    auto l = std::shared_ptr<Line>(new Line());
    l->x = x1;
    l->y = y1;
    // Keeps the starting point apart from x and y, so append() still measures from it after the
    // line is moved. With a start of (100, 50), appending (130, 70) stores (30, 20).
    l->x0_ = x1;
    l->y0_ = y1;
    l->pts_.push_back({0, 0});
    l->pts_.push_back({x2 - x1, y2 - y1});
    return l;
}

void Line::append(double px, double py) { pts_.push_back({px - x0_, py - y0_}); }

Bounds Line::localBounds() const {
    if (pts_.empty()) return {};
    Bounds b{pts_[0][0], pts_[0][1], pts_[0][0], pts_[0][1]};
    for (auto& p : pts_) {
        b.xMin = std::min(b.xMin, p[0]);
        b.yMin = std::min(b.yMin, p[1]);
        b.xMax = std::max(b.xMax, p[0]);
        b.yMax = std::max(b.yMax, p[1]);
    }
    // Half the width on every side gives even a level line some height: (0, 0) to (100, 0) at
    // width 4 spans -2..102 by -2..2.
    double hw = strokeWidth / 2;
    return Bounds{b.xMin - hw, b.yMin - hw, b.xMax + hw, b.yMax + hw};
}

void Line::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    if (!isVisible || pts_.size() < 2 || strokeWidth <= 0) return;
    double a = parentAlpha * std::clamp(alpha, 0.0, 1.0);
    // A line is painted in its fill colour; stroke is not used.
    Color c = withAlpha(fill, a);
    if (c.a <= 0) return;
    Transform t = parentT * localTransform();
    double hw = strokeWidth / 2;
    std::vector<float> xy;
    auto put = [&](double lx, double ly) {
        double cx, cy;
        t.apply(lx, ly, cx, cy);
        xy.push_back(static_cast<float>(cx));
        xy.push_back(static_cast<float>(cy));
    };
    std::vector<Pt> normals;
    for (size_t i = 0; i + 1 < pts_.size(); ++i) {
        double dx = pts_[i + 1][0] - pts_[i][0], dy = pts_[i + 1][1] - pts_[i][1];
        double len = std::hypot(dx, dy);
        // The direction turned by a quarter, hw long: from (0, 0) to (30, 40) at width 10 it is
        // (-4, 3). A repeated point gets a zero normal, avoiding a division by zero.
        Pt n = len > 0 ? Pt{-dy / len * hw, dx / len * hw} : Pt{0, 0};
        // Must stay ahead of the skip below: the joins look up normals by segment number.
        normals.push_back(n);
        if (len <= 0) continue;
        const auto& p = pts_[i];
        const auto& q = pts_[i + 1];
        put(p[0] + n.x, p[1] + n.y);
        put(q[0] + n.x, q[1] + n.y);
        put(q[0] - n.x, q[1] - n.y);
        put(p[0] + n.x, p[1] + n.y);
        put(q[0] - n.x, q[1] - n.y);
        put(p[0] - n.x, p[1] - n.y);
    }
    // Bevel joins close the gaps where segments meet.
    for (size_t i = 1; i + 1 < pts_.size(); ++i) {
        const auto& p = pts_[i];
        Pt n1 = normals[i - 1], n2 = normals[i];
        // A triangle on either side of the joint, so there is no need to work out which way the
        // line turns.
        put(p[0], p[1]);
        put(p[0] + n1.x, p[1] + n1.y);
        put(p[0] + n2.x, p[1] + n2.y);
        put(p[0], p[1]);
        put(p[0] - n1.x, p[1] - n1.y);
        put(p[0] - n2.x, p[1] - n2.y);
    }
    rc.triangles(nullptr, xy.data(), nullptr, static_cast<int>(xy.size() / 2), c, blendMode);
}

// ---------------------------------------------------------------------------
// CustomDraw

std::shared_ptr<CustomDraw> CustomDraw::create(DrawFn fn) {
    auto c = std::shared_ptr<CustomDraw>(new CustomDraw());
    c->fn_ = std::move(fn);
    return c;
}

void CustomDraw::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    if (!isVisible || !fn_) return;
    double a = parentAlpha * std::clamp(alpha, 0.0, 1.0);
    if (a <= 0) return;
    // The blend mode is not passed on; the callback chooses its own for what it draws.
    fn_(rc, parentT * localTransform(), a);
}

}  // namespace engine
