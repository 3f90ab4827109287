#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <random>

namespace content {

namespace {

struct Palette {
    Rgba top, bottom, accent, line, text;
};

Palette paletteFor(const std::string& mood, bool lit) {
    Palette p;
    if (mood == "exterior") p = {{0.03f, 0.04f, 0.09f}, {0.05f, 0.07f, 0.06f}, {0.10f, 0.12f, 0.16f}, {0.55f, 0.62f, 0.75f}, {0.80f, 0.84f, 0.92f}};
    else if (mood == "cellar") p = {{0.07f, 0.06f, 0.05f}, {0.03f, 0.03f, 0.03f}, {0.13f, 0.11f, 0.09f}, {0.70f, 0.60f, 0.45f}, {0.88f, 0.80f, 0.66f}};
    else if (mood == "crypt") p = {{0.05f, 0.07f, 0.06f}, {0.02f, 0.03f, 0.03f}, {0.10f, 0.13f, 0.11f}, {0.55f, 0.72f, 0.60f}, {0.78f, 0.88f, 0.80f}};
    else if (mood == "puzzle") p = {{0.09f, 0.07f, 0.05f}, {0.05f, 0.04f, 0.03f}, {0.16f, 0.12f, 0.08f}, {0.80f, 0.66f, 0.40f}, {0.93f, 0.85f, 0.65f}};
    else if (mood == "cinematic") p = {{0.02f, 0.02f, 0.03f}, {0.00f, 0.00f, 0.00f}, {0.06f, 0.05f, 0.07f}, {0.60f, 0.55f, 0.65f}, {0.82f, 0.78f, 0.86f}};
    else p = {{0.11f, 0.07f, 0.05f}, {0.05f, 0.03f, 0.03f}, {0.17f, 0.11f, 0.07f}, {0.75f, 0.58f, 0.40f}, {0.90f, 0.80f, 0.66f}};
    if (lit) {
        auto up = [](Rgba c) { return mix(c, {0.75f, 0.80f, 0.95f, 1}, 0.55f); };
        p = {up(p.top), up(p.bottom), up(p.accent), {0.15f, 0.18f, 0.30f}, {0.08f, 0.10f, 0.20f}};
    }
    return p;
}

// The readable part of a sheet frame name: "OB_01_D3_esterno_cancello_aperto" -> "esterno cancello aperto".
std::string shortName(const std::string& name) {
    std::string s = name;
    if (s.rfind("OB_", 0) == 0 && s.size() > 6) {
        s = s.substr(6);
        if (s.size() > 3 && s[0] == 'D' && std::isdigit(static_cast<unsigned char>(s[1])) && s[2] == '_') s = s.substr(3);
    }
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// Light for open, lit, up, with; dark for closed, unlit, down, without.
float stateShade(const std::string& name) {
    static const std::vector<std::string> bright = {"aperto", "aperta", "aperti", "acceso", "accesa", "su", "si", "on", "open", "ok", "inserita", "inserito", "girata", "risolto"};
    static const std::vector<std::string> dark = {"chiuso", "chiusa", "chiusi", "spento", "spenta", "giu", "no", "off", "buio", "ko", "vuoto", "vuota", "rotta", "rotto"};
    size_t u = name.rfind('_');
    std::string last = u == std::string::npos ? name : name.substr(u + 1);
    if (std::find(bright.begin(), bright.end(), last) != bright.end()) return 0.85f;
    if (std::find(dark.begin(), dark.end(), last) != dark.end()) return 0.45f;
    return 0.65f;
}

std::string objectKey(const std::string& name) {
    size_t u = name.rfind('_');
    return u == std::string::npos ? name : name.substr(0, u);
}

// A labelled piece: fill, double border and the name, readable at any size.
void piece(Canvas& c, int x, int y, int w, int h, const std::string& name, const std::string& label, const Rgba& fill) {
    c.fillRect(x, y, w, h, fill);
    Rgba edge = mix(fill, {1, 1, 1, 1}, 0.6f);
    edge.a = 1;
    int t = std::max(1, std::min(3, std::min(w, h) / 16));
    c.strokeRect(x, y, w, h, t, edge);
    if (w > 8 && h > 8) c.strokeRect(x + t + 1, y + t + 1, w - 2 * t - 2, h - 2 * t - 2, 1, {0, 0, 0, 0.6f});
    if (w >= 16 && h >= 10) {
        int size = std::clamp(std::min(h / 4, w / 6), 8, 28);
        c.text(label, x + 3, y + std::max(2, h / 2 - size), w - 6, size, {0.05f, 0.04f, 0.03f, 1});
        if (h > 3 * size + 10 && label != name)
            c.text(name, x + 3, y + h / 2 + 2, w - 6, std::max(8, size / 2), {0.08f, 0.06f, 0.05f, 0.9f});
    }
}

void scatterStars(Canvas& c, int count, uint32_t seed, int maxY) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        double x = rng() % c.w(), y = rng() % std::max(1, maxY);
        c.blob(x, y, 1.6, 1.6, {0.9f, 0.9f, 1.0f, 0.35f + (rng() % 50) / 100.0f}, 0.7);
    }
}

}  // namespace

void paintBackground(Canvas& c, const Frame& f, const std::vector<const Object*>& objects, bool lit) {
    Palette p = paletteFor(f.mood, lit);
    int W = c.w(), H = c.h();
    c.gradient(0, 0, W, H, p.top, p.bottom);
    uint32_t seed = static_cast<uint32_t>(f.id);
    if (f.mood == "exterior") {
        if (!lit) scatterStars(c, 90, seed, H / 2);
        c.fillRect(0, H * 2 / 3, W, H / 3, mix(p.bottom, p.accent, 0.4f));  // ground
        int hx = W / 2 - 180, hy = H / 3;  // the house far off
        c.fillRect(hx, hy, 360, H * 2 / 3 - hy, p.accent);
        for (int i = 0; i < 120; ++i) c.fillRect(hx - 20 + i * 3, hy - i * 3 / 4 + 10, 400 - i * 6, 3, p.accent);
        for (int i = 0; i < 4; ++i) c.fillRect(hx + 40 + i * 80, hy + 60, 30, 44, mix(p.accent, {0.9f, 0.7f, 0.3f, 1}, lit ? 0.2f : 0.35f));
    } else if (f.mood == "cellar" || f.mood == "crypt") {
        Rgba brick = mix(p.top, p.accent, 0.5f);
        for (int y = 0, row = 0; y < H; y += 40, ++row)
            for (int x = (row % 2) * -60; x < W; x += 120) c.strokeRect(x, y, 120, 40, 2, brick);
        c.fillRect(0, H * 3 / 4, W, H / 4, mix(p.bottom, p.accent, 0.3f));
    } else if (f.mood == "puzzle") {
        Rgba grid = mix(p.top, p.accent, 0.6f);
        for (int x = 0; x < W; x += 64) c.fillRect(x, 0, 1, H, grid);
        for (int y = 0; y < H; y += 64) c.fillRect(0, y, W, 1, grid);
    } else if (f.mood != "cinematic") {
        c.fillRect(0, H * 7 / 10, W, H * 3 / 10, mix(p.bottom, p.accent, 0.5f));  // floor
        for (int x = 0; x < W; x += 90) c.fillRect(x, H * 7 / 10, 2, H * 3 / 10, p.top);
        c.fillRect(0, H * 7 / 10 - 90, W, 6, p.accent);  // wainscot rail
        for (int x = 60; x < W; x += 160) c.strokeRect(x, H * 7 / 10 - 80, 120, 70, 2, p.accent);
    }
    // Hotspots: every place an object can take, outlined and named.
    for (const Object* o : objects) {
        Rgba col = hueColor(std::to_string(o->id), 0.35f, lit ? 0.35f : 0.85f, 0.95f);
        for (const auto& l : o->looks) {
            if (l.w <= 0 || l.h <= 0) continue;
            bool dup = false;
            for (const auto& m : o->looks) {
                if (&m == &l) break;
                if (m.x == l.x && m.y == l.y && m.w == l.w && m.h == l.h) dup = true;
            }
            if (dup) continue;
            Rgba fill = col;
            fill.a = 0.10f;
            c.fillRect(l.x, l.y, l.w, l.h, fill);
            c.strokeRect(l.x, l.y, l.w, l.h, 2, col);
            std::string label = std::to_string(o->id % 100) + " " + (o->name.empty() ? std::to_string(o->id) : o->name);
            c.text(label, l.x + 4, l.y + 4, std::max(20, l.w - 8), 18, col);
        }
    }
    // Frame id and title, away from the HUD corners.
    if (f.id != 0) c.text(std::to_string(f.id), W / 2 - 300, H - 150, 600, 54, p.text, Font::Decorative);
    c.text(f.title, W / 2 - 450, H - 90, 900, 30, p.text, Font::Decorative);
}

void paintDarkness(Canvas& c, const std::string& mood) {
    // Dark at the edges, nearly clear in the middle, so that the room stays readable while it breathes.
    double inner = mood == "puzzle" || mood == "cinematic" ? 0.05 : 0.12;
    double outer = mood == "puzzle" || mood == "cinematic" ? 0.45 : 0.85;
    int W = c.w(), H = c.h();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double dx = (x - W / 2.0) / (W / 2.0), dy = (y - H / 2.0) / (H / 2.0);
            double d = std::min(1.0, std::sqrt(dx * dx * 0.8 + dy * dy * 0.8));
            double a = inner + (outer - inner) * d * d;
            c.blend(x, y, {0.0f, 0.0f, 0.02f, static_cast<float>(a)});
        }
}

void paintAtlas(Canvas& c, const Descriptor& d, const std::string& sheetId, const Content& content) {
    int frameId = 0;
    const Frame* fr = parseInt(sheetId, frameId) ? content.frame(frameId) : nullptr;
    std::unique_ptr<Canvas> litBg;
    auto lit = [&]() -> Canvas& {
        if (!litBg) {
            litBg = std::make_unique<Canvas>(1280, 800);
            Frame generic;
            generic.id = frameId;
            paintBackground(*litBg, fr ? *fr : generic, fr ? content.objectsOf(fr->id) : std::vector<const Object*>{}, true);
        }
        return *litBg;
    };
    std::vector<std::tuple<int, int, int, int>> done;
    for (const auto& f : d.frames) {
        auto key = std::make_tuple(f.x, f.y, f.w, f.h);
        if (std::find(done.begin(), done.end(), key) != done.end()) continue;  // shared rectangle
        done.push_back(key);
        bool isLampo = f.name.rfind("lampo", 0) == 0 || f.name.find("_lampo") != std::string::npos;
        int cw = f.trimmed ? f.sw : f.w, ch = f.trimmed ? f.sh : f.h;
        if (isLampo && cw == 1280 && ch == 800) {
            // The view lit by lightning: the matching part of the lit background.
            c.copyFrom(lit(), f.trimmed ? f.sx : 0, f.trimmed ? f.sy : 0, f.w, f.h, f.x, f.y);
            c.strokeRect(f.x, f.y, f.w, f.h, 2, {0.9f, 0.95f, 1.0f, 1});
            c.text(f.name, f.x + 8, f.y + 8, std::min(f.w - 16, 400), 24, {0.1f, 0.1f, 0.2f, 1});
            continue;
        }
        if (f.w >= 1000 && f.h >= 600 && !isLampo) {
            // A whole view of its own (a lit room, a curtain over the view): a tint over the
            // view with the name in a band, so that the picture under it stays visible.
            bool light = stateShade(f.name) > 0.7f || f.name.find("luce") != std::string::npos;
            Rgba tint = light ? Rgba{1.0f, 0.85f, 0.5f, 0.22f} : Rgba{0.0f, 0.0f, 0.05f, 0.45f};
            c.fillRect(f.x, f.y, f.w, f.h, tint);
            c.strokeRect(f.x, f.y, f.w, f.h, 3, hueColor(objectKey(f.name), 0.5f, 0.9f));
            int bw = std::min(f.w - 40, 700);
            int bx = f.x + (f.w - bw) / 2, by = f.y + f.h / 2 - 40;
            piece(c, bx, by, bw, 80, f.name, shortName(f.name), hueColor(objectKey(f.name), 0.45f, stateShade(f.name), 0.9f));
            continue;
        }
        if (isLampo) {
            piece(c, f.x, f.y, f.w, f.h, f.name, shortName(f.name), {0.85f, 0.9f, 1.0f, 0.8f});
            continue;
        }
        bool glowing = false;
        for (const char* w : {"glow", "bagliore", "alone", "luce", "incandescenza", "pulsazione", "sfarfallio", "fuoco"})
            if (f.name.find(w) != std::string::npos) glowing = true;
        if (glowing) {
            // Light: a soft warm glow with its name, so that what it lights stays visible.
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 2.0, {1.0f, 0.82f, 0.45f, 0.7f}, 1.0);
            c.strokeRect(f.x, f.y, f.w, f.h, 1, {1.0f, 0.9f, 0.6f, 0.8f});
            c.text(shortName(f.name), f.x + 2, f.y + f.h / 2 - 10, f.w - 4, std::clamp(f.h / 5, 8, 24), {0.3f, 0.15f, 0.0f, 1});
            continue;
        }
        // Big pieces are see-through, so that the view and smaller pieces stay visible under them.
        long area = static_cast<long>(f.w) * f.h;
        float alpha = area > 250000 ? 0.35f : area > 60000 ? 0.6f : 0.88f;
        Rgba fill = hueColor(objectKey(f.name), 0.45f, stateShade(f.name), alpha);
        piece(c, f.x, f.y, f.w, f.h, f.name, shortName(f.name), fill);
    }
}

void paintItemIcon(Canvas& c, const Item& item) {
    Rgba fill = hueColor(item.key, 0.5f, 0.75f, 0.95f);
    c.blob(c.w() / 2.0, c.h() / 2.0, c.w() / 2.0, c.h() / 2.0, {1.0f, 0.9f, 0.6f, 0.25f}, 1.0);
    int m = std::max(4, c.w() / 10);
    piece(c, m, m, c.w() - 2 * m, c.h() - 2 * m, item.key, item.label.empty() ? item.key : item.label, fill);
}

void paintSplash(Canvas& c) {
    c.gradient(0, 0, c.w(), c.h(), {0.05f, 0.04f, 0.08f, 1}, {0.0f, 0.0f, 0.0f, 1});
    scatterStars(c, 120, 42, c.h() / 2);
    c.blob(960, 180, 70, 70, {0.9f, 0.9f, 0.8f, 0.9f}, 0.2);
    c.text("Vesper Hall", 140, 300, 1000, 120, {0.85f, 0.80f, 0.70f, 1}, Font::Decorative);
}

namespace {

const std::vector<std::string> kPictureRecipes = {"button", "panel", "backdrop", "icon", "clear", "black", "mask",
                                                  "rain", "smoke", "cloud", "splash", "drop", "dust", "flame",
                                                  "sparks", "glow", "moon", "sky", "bolt", "flag", "noise", "fall", "frame"};

std::string labelOf(const Asset& a) {
    std::string s;
    for (const auto& w : a.args) s += (s.empty() ? "" : " ") + w;
    if (s.empty()) {
        size_t slash = a.path.rfind('/');
        s = a.path.substr(slash == std::string::npos ? 0 : slash + 1);
        s = s.substr(0, s.rfind('.'));
        std::replace(s.begin(), s.end(), '_', ' ');
    }
    return s;
}

}  // namespace

bool knownPictureRecipe(const std::string& r) {
    return std::find(kPictureRecipes.begin(), kPictureRecipes.end(), r) != kPictureRecipes.end();
}

bool paintAsset(Canvas& c, const Asset& a) {
    const std::string& r = a.recipe;
    int W = c.w(), H = c.h();
    double cx = W / 2.0, cy = H / 2.0;
    bool glowing = a.opts.count("glow") && a.opts.at("glow") == "1";
    std::string label = labelOf(a);
    uint32_t seed = 1;
    for (unsigned char ch : a.path) seed = seed * 31 + ch;
    std::mt19937 rng(seed);
    auto rnd = [&]() { return (rng() % 10000) / 10000.0; };
    if (r == "button") {
        Rgba fill = glowing ? Rgba{0.55f, 0.42f, 0.22f, 0.95f} : Rgba{0.22f, 0.16f, 0.11f, 0.9f};
        if (glowing) c.blob(cx, cy, cx, cy, {1.0f, 0.8f, 0.4f, 0.5f}, 1.0);
        int m = std::max(2, std::min(W, H) / 8);
        piece(c, m, m, W - 2 * m, H - 2 * m, label, label, fill);
    } else if (r == "panel" || r == "icon") {
        piece(c, 0, 0, W, H, label, label, hueColor(label, 0.35f, glowing ? 0.9f : 0.55f, r == "icon" ? 0.95f : 0.85f));
    } else if (r == "backdrop") {
        Frame f;
        f.mood = a.opts.count("mood") ? a.opts.at("mood") : "interior";
        Canvas full(1280, 800);
        paintBackground(full, f, {}, false);
        // Scale the painted view onto the picture's own size.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) c.blend(x, y, full.pixel(x * 1280 / W, y * 800 / H));
        c.text(label, 20, H / 2 - 40, W - 40, std::max(12, std::min(64, H / 8)), {0.9f, 0.82f, 0.68f, 1}, Font::Decorative);
    } else if (r == "clear") {
        c.clear({0, 0, 0, 0});
    } else if (r == "black") {
        c.clear({0, 0, 0, 1});
    } else if (r == "mask") {
        c.clear({0, 0, 0, 1});
        int b = std::max(1, std::min(W, H) / 20);
        c.fillRect(b, b, W - 2 * b, H - 2 * b, {1, 1, 1, 1});
    } else if (r == "rain") {
        for (int y = 0; y < H; ++y) {
            float t = H > 1 ? y / float(H - 1) : 1;
            for (int x = 0; x < W; ++x) {
                float edge = 1.0f - std::fabs((x + 0.5f) - W / 2.0f) / (W / 2.0f);
                c.blend(x, y, {0.75f, 0.82f, 0.95f, 0.85f * t * edge});
            }
        }
    } else if (r == "smoke") {
        for (int i = 0; i < 7; ++i)
            c.blob(cx + (rnd() - 0.5) * W * 0.3, cy + (rnd() - 0.5) * H * 0.3, W * (0.25 + 0.2 * rnd()), H * (0.25 + 0.2 * rnd()),
                   {0.8f, 0.8f, 0.82f, 0.18f}, 1.0);
    } else if (r == "cloud") {
        for (int i = 0; i < 18; ++i)
            c.blob(W * (0.1 + 0.8 * rnd()), H * (0.3 + 0.4 * rnd()), W * (0.08 + 0.12 * rnd()), H * (0.15 + 0.2 * rnd()),
                   {0.45f, 0.48f, 0.55f, 0.25f}, 1.0);
    } else if (r == "splash") {
        c.blob(cx, cy + H * 0.2, W * 0.45, H * 0.15, {0.8f, 0.85f, 0.95f, 0.5f}, 0.8);
        for (int i = 0; i < 7; ++i) {
            double ang = 3.14159 * (0.1 + 0.8 * i / 6.0);
            c.blob(cx - std::cos(ang) * W * 0.35, cy - std::sin(ang) * H * 0.35, W * 0.06, H * 0.06, {0.85f, 0.9f, 1.0f, 0.8f}, 0.6);
        }
    } else if (r == "drop") {
        c.blob(cx, cy, W * 0.45, H * 0.45, {0.6f, 0.7f, 0.85f, 0.35f}, 0.6);
        c.blob(cx - W * 0.12, cy - H * 0.12, W * 0.12, H * 0.12, {1, 1, 1, 0.7f}, 0.8);
        c.blob(cx + W * 0.1, cy + H * 0.15, W * 0.25, H * 0.12, {0.2f, 0.25f, 0.35f, 0.3f}, 1.0);
    } else if (r == "dust") {
        c.blob(cx, cy, W / 2.0, H / 2.0, {0.95f, 0.92f, 0.85f, 0.8f}, 1.0);
    } else if (r == "flame") {
        c.blob(cx, cy + H * 0.15, W * 0.42, H * 0.33, {1.0f, 0.45f, 0.08f, 0.7f}, 0.9);
        c.blob(cx, cy, W * 0.28, H * 0.45, {1.0f, 0.65f, 0.15f, 0.7f}, 0.9);
        c.blob(cx, cy + H * 0.12, W * 0.15, H * 0.22, {1.0f, 0.95f, 0.7f, 0.9f}, 0.8);
    } else if (r == "sparks") {
        for (int i = 0; i < 9; ++i) c.blob(W * rnd(), H * rnd(), W * 0.06 + 1, H * 0.06 + 1, {1.0f, 0.75f, 0.3f, 0.95f}, 0.5);
    } else if (r == "glow") {
        Rgba col{1.0f, 0.85f, 0.55f, 0.8f};
        if (a.opts.count("color")) col = hueColor(a.opts.at("color"), 0.5f, 1.0f, 0.8f);
        c.blob(cx, cy, W / 2.0, H / 2.0, col, 1.0);
    } else if (r == "moon") {
        c.blob(cx, cy, W / 2.0, H / 2.0, {0.9f, 0.9f, 0.8f, 0.25f}, 1.0);
        c.blob(cx, cy, W * 0.32, H * 0.32, {0.93f, 0.92f, 0.85f, 1.0f}, 0.08);
        c.blob(cx - W * 0.08, cy + H * 0.05, W * 0.07, H * 0.06, {0.75f, 0.75f, 0.7f, 0.7f}, 0.6);
    } else if (r == "sky") {
        c.gradient(0, 0, W, H, {0.02f, 0.03f, 0.08f, 1}, {0.06f, 0.07f, 0.12f, 1});
        scatterStars(c, W * H / 4000, seed, H);
    } else if (r == "bolt") {
        double x = cx, y = 0;
        while (y < H) {
            double nx = std::clamp(x + (rnd() - 0.5) * W * 0.35, 4.0, W - 4.0), ny = y + H * (0.05 + 0.08 * rnd());
            c.line(x, y, nx, ny, 7, {0.6f, 0.7f, 1.0f, 0.35f});
            c.line(x, y, nx, ny, 3, {0.95f, 0.97f, 1.0f, 1.0f});
            if (rnd() < 0.25) c.line(nx, ny, nx + (rnd() - 0.5) * W * 0.4, ny + H * 0.1, 2, {0.85f, 0.9f, 1.0f, 0.8f});
            x = nx, y = ny;
        }
    } else if (r == "flag") {
        for (int i = 0; i < 3; ++i) c.fillRect(i * W / 3, 0, W / 3 + 1, H, hueColor(label + std::to_string(i), 0.6f, 0.8f));
        c.strokeRect(0, 0, W, H, 2, {1, 1, 1, 1});
        c.text(label, 4, H / 2 - H / 4, W - 8, H / 2, {0.05f, 0.05f, 0.05f, 1});
    } else if (r == "noise") {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float v = 0.3f + 0.4f * static_cast<float>(rnd());
                c.blend(x, y, {v, v, v, 1});
            }
    } else if (r == "frame") {
        // An overlay with a clear middle: a border, dark corners and the name.
        int b = std::max(4, std::min(W, H) / 10);
        Rgba edge{0.12f, 0.09f, 0.07f, 0.85f};
        c.fillRect(0, 0, W, b, edge);
        c.fillRect(0, H - b, W, b, edge);
        c.fillRect(0, b, b, H - 2 * b, edge);
        c.fillRect(W - b, b, b, H - 2 * b, edge);
        c.strokeRect(b, b, W - 2 * b, H - 2 * b, 2, {0.8f, 0.65f, 0.4f, 1});
        c.text(label, b, 2, W - 2 * b, std::max(8, b - 4), {0.9f, 0.8f, 0.6f, 1});
    } else if (r == "fall") {
        c.gradient(0, 0, W, H, {0.05f, 0.05f, 0.06f, 1}, {0.0f, 0.0f, 0.0f, 1});
        for (int y = 0; y < H; y += 60) c.fillRect(0, y, W, 3, {0.15f, 0.13f, 0.12f, 1});
        c.text(label, 40, H / 3, W - 80, 64, {0.8f, 0.75f, 0.7f, 1}, Font::Decorative);
    } else {
        return false;
    }
    return true;
}

}  // namespace content
