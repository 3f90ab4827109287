#include "Pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <random>
#include <sstream>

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

void scatterStars(Canvas& c, int count, uint32_t seed, int maxY) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        double x = rng() % c.w(), y = rng() % std::max(1, maxY);
        c.blob(x, y, 1.6, 1.6, {0.9f, 0.9f, 1.0f, 0.35f + (rng() % 50) / 100.0f}, 0.7);
    }
}


// The word of a lettering frame: "OB_00_menu_begin_en" -> "Begin" (a frame
// whose name ends in a language code); "" for any other frame.
std::string wordOfLabel(const std::string& name) {
    static const std::vector<std::string> langs = {"en", "it", "de", "fr", "es", "pt", "ru", "ja", "kr", "nl", "sv", "zh"};
    size_t u = name.rfind('_');
    if (u == std::string::npos || std::find(langs.begin(), langs.end(), name.substr(u + 1)) == langs.end()) return {};
    size_t v = name.rfind('_', u - 1);
    std::string w = name.substr(v == std::string::npos ? 0 : v + 1, u - (v == std::string::npos ? 0 : v + 1));
    if (w.empty()) return {};
    std::replace(w.begin(), w.end(), '-', ' ');
    w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    return w;
}

// The language of a lettering frame's name ("OB_00_menu_opzioni_flag_it" -> "it").
std::string languageOfLabel(const std::string& name) {
    const size_t u = name.rfind('_');
    return u == std::string::npos ? std::string() : name.substr(u + 1);
}

// A language's flag in the rectangle (x, y, w, h): stripes, crosses and
// discs, no lettering (the language's name is a text of the screen that
// shows the flag). A code without a flag of its own gets a plain pennant.
void paintFlag(Canvas& c, int x, int y, int w, int h, const std::string& lang) {
    const Rgba white{0.95f, 0.95f, 0.95f, 1}, red{0.8f, 0.1f, 0.14f, 1}, blue{0.1f, 0.22f, 0.55f, 1},
        gold{0.98f, 0.8f, 0.1f, 1}, black{0.05f, 0.05f, 0.05f, 1}, green{0.0f, 0.55f, 0.3f, 1};
    auto bands = [&](std::initializer_list<std::pair<Rgba, int>> list, bool across) {
        int total = 0;
        for (const auto& b : list) total += b.second;
        int at = 0;
        for (const auto& [col, share] : list) {
            const int from = at * (across ? h : w) / total, to = (at + share) * (across ? h : w) / total;
            if (across) c.fillRect(x, y + from, w, to - from, col);
            else c.fillRect(x + from, y, to - from, h, col);
            at += share;
        }
    };
    // Every pixel of the rectangle for which `inside(u, v)` holds (u, v from
    // 0 to 1 across and down), in `col`.
    auto shape = [&](const Rgba& col, auto inside) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                if (inside((xx + 0.5 - x) / w, (yy + 0.5 - y) / h)) c.blend(xx, yy, col);
    };
    const double aspect = double(w) / std::max(1, h);
    auto disc = [&](double cu, double cv, double r) {   // r in heights
        return [=](double u, double v) { return std::hypot((u - cu) * aspect, v - cv) < r; };
    };
    auto nordic = [&](const Rgba& ground, const Rgba& cross) {
        c.fillRect(x, y, w, h, ground);
        shape(cross, [](double u, double v) { return (u > 0.3 && u < 0.42) || (v > 0.4 && v < 0.6); });
    };
    if (lang == "de") bands({{black, 1}, {red, 1}, {gold, 1}}, true);
    else if (lang == "nl") bands({{red, 1}, {white, 1}, {blue, 1}}, true);
    else if (lang == "ru") bands({{white, 1}, {blue, 1}, {red, 1}}, true);
    else if (lang == "es") bands({{red, 1}, {gold, 2}, {red, 1}}, true);
    else if (lang == "fr") bands({{blue, 1}, {white, 1}, {red, 1}}, false);
    else if (lang == "it") bands({{green, 1}, {white, 1}, {red, 1}}, false);
    else if (lang == "pt") {
        bands({{green, 2}, {red, 3}}, false);
        shape(gold, disc(0.4, 0.5, 0.22));
        shape(red, disc(0.4, 0.5, 0.12));
    } else if (lang == "sv") nordic(blue, gold);
    else if (lang == "ja") {
        c.fillRect(x, y, w, h, white);
        shape(red, disc(0.5, 0.5, 0.3));
    } else if (lang == "kr") {
        c.fillRect(x, y, w, h, white);
        shape(red, [&](double u, double v) { return disc(0.5, 0.5, 0.25)(u, v) && v < 0.5; });
        shape(blue, [&](double u, double v) { return disc(0.5, 0.5, 0.25)(u, v) && v >= 0.5; });
        // The four bars, one at each corner.
        for (auto [cu, cv] : {std::pair{0.16, 0.2}, std::pair{0.84, 0.2}, std::pair{0.16, 0.8}, std::pair{0.84, 0.8}})
            shape(black, [=](double u, double v) { return std::fabs(u - cu) < 0.07 && std::fabs(v - cv) < 0.1; });
    } else if (lang == "zh") {
        c.fillRect(x, y, w, h, red);
        // A five-pointed star near the top left corner.
        shape(gold, [&](double u, double v) {
            const double dx = (u - 0.17) * aspect, dy = v - 0.28;
            const double r = std::hypot(dx, dy), a = std::atan2(dy, dx) + 1.5707963;
            const double k = std::fmod(a + 6.2831853 * 4, 1.2566371) / 1.2566371;   // 0..1 within one point
            return r < 0.2 * (0.45 + 0.55 * std::fabs(1 - 2 * k));
        });
    } else if (lang == "en") {
        c.fillRect(x, y, w, h, blue);
        // The diagonals, then the cross, each white under red.
        auto diagonal = [&](double width) {
            return [=](double u, double v) { return std::fabs(u - v) * aspect < width || std::fabs(u + v - 1) * aspect < width; };
        };
        shape(white, diagonal(0.12));
        shape(red, diagonal(0.05));
        shape(white, [](double u, double v) { return std::fabs(u - 0.5) < 0.1 || std::fabs(v - 0.5) < 0.17; });
        shape(red, [](double u, double v) { return std::fabs(u - 0.5) < 0.05 || std::fabs(v - 0.5) < 0.1; });
    } else {
        c.fillRect(x, y, w, h, hueColor(lang, 0.6f, 0.8f));
        shape(white, [](double u, double v) { return v > 0.5 - 0.4 * (1 - u) && v < 0.5 + 0.4 * (1 - u); });
    }
    c.strokeRect(x, y, w, h, 2, {0.9f, 0.88f, 0.82f, 1});
}

// A colour by its name (Italian or English); any other name, a stable hue.
Rgba namedColour(const std::string& name);
// Whether the name's last word names a colour.
bool endsInColour(const std::string& name) {
    static const std::vector<std::string> words = {"rossa", "rosso", "gialla", "giallo", "bianca", "bianco", "nera",
                                                   "nero",  "blu",   "verde",  "red",    "yellow", "white",  "black", "blue", "green"};
    size_t u = name.rfind('_');
    return std::find(words.begin(), words.end(), u == std::string::npos ? name : name.substr(u + 1)) != words.end();
}

// ---- silhouettes -----------------------------------------------------------------------------
// What a name is a picture of, from the words in it (the content names
// things in Italian and in English).
enum class Kind { Tree, Car, Door, Gate, Hatch, Window, Table, Chair, Bed, Cabinet, Painting, Fireplace, Light,
                  Key, Book, Lever, Chest, Stairs, Bag, Arrow, Bars, Star, Moon, Road, Mountains, House, Grass, Sign, Thing };

Kind kindOf(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    struct Row { Kind k; std::vector<const char*> words; };
    static const std::vector<Row> rows = {
        {Kind::Tree, {"alber", "tree", "bosco", "siepe", "ramo"}},
        {Kind::House, {"casa", "house", "villa", "facciata"}},
        {Kind::Grass, {"erba", "grass", "prato"}},
        {Kind::Car, {"macchina", "auto", "=car"}},
        {Kind::Gate, {"cancell", "gate", "sbarra", "inferriat", "grata"}},
        {Kind::Hatch, {"botola", "trapdoor", "tombino"}},
        {Kind::Door, {"porta", "portone", "door", "uscio"}},
        {Kind::Window, {"finestr", "window", "vetr"}},
        {Kind::Sign, {"tavole", "insegna", "cartell", "sign", "board"}},
        {Kind::Table, {"tavol", "table", "scrivania", "desk", "banco"}},
        {Kind::Chair, {"sedia", "poltron", "chair", "divano", "sofa"}},
        {Kind::Bed, {"letto", "bed"}},
        {Kind::Cabinet, {"armadi", "mobile", "credenz", "cassett", "dispensa", "librer", "scaffal", "shelf", "cabinet",
                         "drawer", "comò", "como"}},
        {Kind::Painting, {"quadr", "ritratt", "painting", "portrait", "specchio", "mirror", "foto"}},
        {Kind::Fireplace, {"camino", "caminetto", "fireplace", "hearth"}},
        {Kind::Light, {"lampad", "candel", "lamp", "candle", "lantern", "torcia", "fiaccol", "lume"}},
        {Kind::Key, {"chiave", "key"}},
        {Kind::Book, {"libro", "book", "diario", "pagin", "page", "lettera", "letter", "biglietto", "note"}},
        {Kind::Lever, {"leva", "lever", "maniglia", "handle"}},
        {Kind::Chest, {"cassa", "scatol", "box", "baule", "chest", "forziere", "carillon"}},
        {Kind::Stairs, {"scala", "scale", "stair", "gradin"}},
        {Kind::Bag, {"bag", "zaino", "inventory"}},
        {Kind::Arrow, {"back", "indietro", "change_page", "change page", "frecc", "dx", "sx"}},
        {Kind::Bars, {"menu"}},
        {Kind::Star, {"achievement", "stella", "star"}},
        {Kind::Moon, {"luna", "moon"}},
        {Kind::Road, {"strada", "road", "sentiero", "path"}},
        {Kind::Mountains, {"montagn", "mountain", "canyon", "colline", "rocc"}},
    };
    // A word starting with "=" is a whole word of the name (between "_",
    // " ", "-", "." or "/"): "car" is not the start of "carillon" or "carta".
    std::vector<std::string> tokens;
    {
        std::string cur;
        for (char ch : n + "_") {
            if (ch == '_' || ch == ' ' || ch == '-' || ch == '.' || ch == '/') {
                if (!cur.empty()) tokens.push_back(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        }
    }
    for (const auto& r : rows)
        for (const char* w : r.words) {
            if (w[0] == '=' ? std::find(tokens.begin(), tokens.end(), w + 1) != tokens.end()
                            : n.find(w) != std::string::npos)
                return r.k;
        }
    return Kind::Thing;
}

Rgba shadeOf(Rgba c, float k) {
    Rgba o{std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
    return o;
}

// A block lit from above: lighter top, darker foot, a thin rim of light.
void litBlock(Canvas& c, int x, int y, int w, int h, const Rgba& col) {
    if (w <= 0 || h <= 0) return;
    c.gradient(x, y, w, h, shadeOf(col, 1.25f), shadeOf(col, 0.7f));
    Rgba rim = shadeOf(col, 1.6f);
    rim.a = col.a * 0.6f;
    c.fillRect(x, y, w, std::max(1, h / 40), rim);
    c.fillRect(x, y, std::max(1, w / 60), h, rim);
}

// The shape of a thing in a box: a soft shadow at its foot, the body lit
// from above. `open` is how open, lit or on the thing is (0.45 closed or
// off, 0.65 neutral, 0.85 open or on).
void silhouette(Canvas& c, Kind k, int x, int y, int w, int h, Rgba col, float open, uint32_t seed) {
    if (w < 2 || h < 2) return;
    std::mt19937 rng(seed);
    auto rnd = [&]() { return (rng() % 10000) / 10000.0; };
    double cx = x + w / 2.0;
    Rgba dark = shadeOf(col, 0.45f), light = shadeOf(col, 1.5f);
    Rgba shadow{0, 0, 0, 0.35f * col.a};
    if (k != Kind::Window && k != Kind::Painting && k != Kind::Moon && k != Kind::Road && k != Kind::Mountains &&
        k != Kind::Arrow && k != Kind::Bars && k != Kind::Star)
        c.blob(cx, y + h * 0.96, w * 0.5, h * 0.07 + 2, shadow, 1.0);
    switch (k) {
        case Kind::Tree: {
            int tw = std::max(2, w / 8);
            litBlock(c, static_cast<int>(cx - tw / 2.0), y + h / 2, tw, h / 2, shadeOf(col, 0.6f));
            for (int i = 0; i < 9; ++i)
                c.blob(x + w * (0.2 + 0.6 * rnd()), y + h * (0.15 + 0.4 * rnd()), w * (0.2 + 0.15 * rnd()),
                       h * (0.14 + 0.1 * rnd()), i < 5 ? shadeOf(col, 0.8f) : col, 0.35);
            break;
        }
        case Kind::Car: {
            // Rounded all over (a car seen close fills the view: no box edges).
            c.blob(cx, y + h * 0.62, w * 0.46, h * 0.2, col, 0.12);                 // the body
            c.blob(cx, y + h * 0.4, w * 0.24, h * 0.17, shadeOf(col, 0.95f), 0.12);  // the cabin
            for (double wx : {-0.1, 0.1})                                            // dark glass
                c.blob(cx + w * wx, y + h * 0.38, w * 0.08, h * 0.1, {0.08f, 0.1f, 0.13f, col.a}, 0.2);
            c.blob(cx - w * 0.1, y + h * 0.34, w * 0.03, h * 0.02, {0.55f, 0.62f, 0.75f, 0.35f * col.a}, 1.0);
            for (double wx : {0.25, 0.75}) {
                c.blob(x + w * wx, y + h * 0.78, w * 0.09, h * 0.16, {0.04f, 0.04f, 0.04f, col.a}, 0.1);
                c.blob(x + w * wx, y + h * 0.78, w * 0.04, h * 0.07, shadeOf(col, 1.3f), 0.2);
            }
            c.blob(x + w * 0.93, y + h * 0.58, w * 0.03, h * 0.05, {1.0f, 0.9f, 0.6f, col.a}, 0.5);  // head light
            break;
        }
        case Kind::Door: {
            litBlock(c, x, y, w, h, shadeOf(col, 0.8f));  // the frame
            int m = std::max(2, w / 12);
            if (open > 0.7f) {
                c.fillRect(x + m, y + m, w - 2 * m, h - m, {0.01f, 0.01f, 0.02f, col.a});
                litBlock(c, x + m, y + m, (w - 2 * m) / 4, h - m, col);  // the leaf swung in
            } else {
                litBlock(c, x + m, y + m, w - 2 * m, h - m, col);
                for (int i = 0; i < 2; ++i)
                    c.strokeRect(x + 2 * m, y + 2 * m + i * (h - 3 * m) / 2, w - 4 * m, (h - 5 * m) / 2, 2, dark);
                c.blob(x + w - 3 * m, y + h * 0.55, m * 0.6 + 1, m * 0.6 + 1, {0.85f, 0.7f, 0.35f, col.a}, 0.3);
            }
            break;
        }
        case Kind::Gate: {
            int bars = std::max(3, w / 14);
            int t = std::max(2, w / (bars * 4));
            for (int i = 0; i <= bars; ++i) {
                int bx = x + i * (w - t) / bars;
                if (open > 0.7f && i > 0 && i < bars) continue;
                litBlock(c, bx, y + h / 10, t, h * 9 / 10, col);
                c.blob(bx + t / 2.0, y + h / 10.0, t * 1.2, t * 1.6, col, 0.2);  // spear heads
            }
            litBlock(c, x, y + h * 3 / 10, w, t, col);
            litBlock(c, x, y + h * 8 / 10, w, t, col);
            break;
        }
        case Kind::Hatch: {
            litBlock(c, x, y + h / 3, w, h * 2 / 3, shadeOf(col, 0.7f));
            int planks = std::max(3, w / 30);
            for (int i = 0; i < planks; ++i)
                c.fillRect(x + i * w / planks, y + h / 3, 2, h * 2 / 3, dark);
            if (open > 0.7f) c.fillRect(x + w / 8, y + h / 2, w * 3 / 4, h / 3, {0.0f, 0.0f, 0.0f, col.a});
            c.fillRect(x + w / 6, y + h / 2, w * 2 / 3, std::max(2, h / 20), shadeOf(col, 0.4f));  // iron band
            break;
        }
        case Kind::Window: {
            Rgba glass = open > 0.7f ? Rgba{0.95f, 0.8f, 0.45f, col.a} : Rgba{0.08f, 0.1f, 0.16f, col.a};
            c.fillRect(x, y, w, h, shadeOf(col, 0.7f));
            int m = std::max(2, w / 12);
            c.gradient(x + m, y + m, w - 2 * m, h - 2 * m, shadeOf(glass, 1.2f), shadeOf(glass, 0.7f));
            c.fillRect(x + w / 2 - m / 2, y + m, m, h - 2 * m, shadeOf(col, 0.7f));
            c.fillRect(x + m, y + h / 2 - m / 2, w - 2 * m, m, shadeOf(col, 0.7f));
            if (open > 0.7f) c.blob(cx, y + h / 2.0, w * 0.8, h * 0.8, {1.0f, 0.8f, 0.4f, 0.25f}, 1.0);
            break;
        }
        case Kind::Table: {
            litBlock(c, x, y + h / 4, w, std::max(3, h / 8), col);
            int leg = std::max(2, w / 14);
            litBlock(c, x + w / 14, y + h / 4, leg, h * 3 / 4, shadeOf(col, 0.8f));
            litBlock(c, x + w - w / 14 - leg, y + h / 4, leg, h * 3 / 4, shadeOf(col, 0.8f));
            break;
        }
        case Kind::Chair: {
            litBlock(c, x + w / 8, y, w / 7, h, shadeOf(col, 0.8f));
            litBlock(c, x + w / 8, y + h / 2, w * 3 / 4, h / 8, col);
            litBlock(c, x + w * 3 / 4, y + h / 2, w / 8, h / 2, shadeOf(col, 0.8f));
            break;
        }
        case Kind::Bed: {
            litBlock(c, x, y + h / 3, w / 12 + 1, h * 2 / 3, shadeOf(col, 0.7f));
            litBlock(c, x, y + h / 2, w, h / 4, col);
            c.blob(x + w * 0.2, y + h * 0.48, w * 0.1, h * 0.08, light, 0.5);
            break;
        }
        case Kind::Cabinet: {
            litBlock(c, x, y, w, h, col);
            int rows = std::max(2, h / std::max(1, w / 2));
            for (int i = 1; i < rows; ++i) c.fillRect(x + 2, y + i * h / rows, w - 4, std::max(1, h / 80 + 1), dark);
            c.fillRect(x + w / 2, y + 2, std::max(1, w / 80 + 1), h - 4, dark);
            break;
        }
        case Kind::Painting: {
            c.fillRect(x, y, w, h, {0.55f, 0.42f, 0.2f, col.a});
            int m = std::max(2, std::min(w, h) / 10);
            c.gradient(x + m, y + m, w - 2 * m, h - 2 * m, shadeOf(col, 0.8f), shadeOf(col, 0.4f));
            c.blob(cx, y + h * 0.45, w * 0.18, h * 0.22, shadeOf(col, 1.3f), 0.6);  // a figure
            break;
        }
        case Kind::Fireplace: {
            litBlock(c, x, y, w, h / 6, shadeOf(col, 1.1f));
            litBlock(c, x + w / 12, y + h / 6, w / 6, h * 5 / 6, col);
            litBlock(c, x + w - w / 12 - w / 6, y + h / 6, w / 6, h * 5 / 6, col);
            c.fillRect(x + w / 4, y + h / 4, w / 2, h * 3 / 4, {0.02f, 0.01f, 0.01f, col.a});
            if (open > 0.7f) c.blob(cx, y + h * 0.8, w * 0.2, h * 0.2, {1.0f, 0.55f, 0.15f, 0.9f}, 0.8);
            break;
        }
        case Kind::Light: {
            c.blob(cx, y + h * 0.3, w * 0.6, h * 0.4, {1.0f, 0.8f, 0.45f, open > 0.5f ? 0.35f : 0.1f}, 1.0);
            litBlock(c, static_cast<int>(cx - w / 10.0), y + h * 4 / 10, std::max(2, w / 5), h * 6 / 10, col);
            c.blob(cx, y + h * 0.32, w * 0.08 + 1, h * 0.1 + 1, {1.0f, 0.9f, 0.6f, open > 0.5f ? 1.0f : 0.3f}, 0.6);
            break;
        }
        case Kind::Key: {
            c.blob(x + w * 0.25, y + h / 2.0, w * 0.2, h * 0.3, col, 0.15);
            c.blob(x + w * 0.25, y + h / 2.0, w * 0.08, h * 0.12, {0, 0, 0, 0.8f}, 0.2);
            litBlock(c, x + w * 4 / 10, y + h * 45 / 100, w / 2, std::max(2, h / 10), col);
            litBlock(c, x + w * 8 / 10, y + h * 45 / 100, std::max(2, w / 14), h / 4, col);
            break;
        }
        case Kind::Book: {
            litBlock(c, x + w / 10, y + h / 8, w * 8 / 10, h * 3 / 4, col);
            c.fillRect(x + w / 10, y + h / 8, std::max(2, w / 12), h * 3 / 4, dark);
            c.fillRect(x + w * 3 / 10, y + h / 3, w / 2, std::max(1, h / 30), light);
            break;
        }
        case Kind::Lever: {
            litBlock(c, x + w / 3, y + h * 2 / 3, w / 3, h / 3, shadeOf(col, 0.7f));
            double tx = open > 0.7f ? x + w * 0.85 : x + w * 0.5;
            c.line(cx, y + h * 0.75, tx, y + h * 0.12, std::max(2, w / 10), col);
            c.blob(tx, y + h * 0.12, w * 0.1 + 1, w * 0.1 + 1, {0.6f, 0.2f, 0.15f, col.a}, 0.2);
            break;
        }
        case Kind::Chest: {
            litBlock(c, x, y + h / 3, w, h * 2 / 3, col);
            c.blob(cx, y + h / 3.0, w / 2.0, h / 4.0, shadeOf(col, 1.1f), 0.05);
            c.fillRect(x + w / 2 - w / 20, y + h / 2, w / 10 + 1, h / 8 + 1, {0.85f, 0.7f, 0.35f, col.a});
            break;
        }
        case Kind::Stairs: {
            int steps = std::max(3, h / 30);
            for (int i = 0; i < steps; ++i)
                litBlock(c, x + i * w / (2 * steps), y + i * h / steps, w - i * w / steps, h / steps, shadeOf(col, 1.0f - 0.05f * i));
            break;
        }
        case Kind::Bag: {
            c.blob(cx, y + h * 0.6, w * 0.42, h * 0.38, col, 0.1);
            c.blob(cx, y + h * 0.25, w * 0.18, h * 0.16, {0, 0, 0, 0}, 0.0);
            c.line(cx - w * 0.2, y + h * 0.3, cx, y + h * 0.1, std::max(2, w / 14), shadeOf(col, 0.8f));
            c.line(cx + w * 0.2, y + h * 0.3, cx, y + h * 0.1, std::max(2, w / 14), shadeOf(col, 0.8f));
            c.fillRect(x + w * 3 / 10, y + h * 55 / 100, w * 4 / 10, std::max(2, h / 16), dark);
            break;
        }
        case Kind::Arrow: {
            bool right = open >= 0.75f;  // open: points right, else left
            double y0 = y + h / 2.0;
            for (int i = 0; i < w; ++i) {
                double t = i / double(std::max(1, w - 1));
                double u = right ? t : 1 - t;
                double half = u > 0.55 ? h * 0.4 * (1 - u) / 0.45 : h * 0.14;
                c.fillRect(x + i, static_cast<int>(y0 - half), 1, static_cast<int>(2 * half), col);
            }
            break;
        }
        case Kind::Bars: {
            for (int i = 0; i < 3; ++i) litBlock(c, x + w / 6, y + h / 4 + i * h / 5, w * 2 / 3, std::max(2, h / 10), col);
            break;
        }
        case Kind::Star: {
            for (int i = 0; i < 5; ++i) {
                double a = -1.5708 + i * 2 * 3.14159265 / 5;
                c.line(cx, y + h / 2.0, cx + std::cos(a) * w * 0.45, y + h / 2.0 + std::sin(a) * h * 0.45, std::max(2, w / 7), col);
            }
            c.blob(cx, y + h / 2.0, w * 0.2, h * 0.2, light, 0.3);
            break;
        }
        case Kind::Moon: {
            c.blob(cx, y + h / 2.0, w / 2.0, h / 2.0, {0.9f, 0.9f, 0.8f, 0.25f}, 1.0);
            c.blob(cx, y + h / 2.0, w * 0.32, h * 0.32, {0.93f, 0.92f, 0.85f, 1.0f}, 0.08);
            break;
        }
        case Kind::Road: {
            for (int yy = y; yy < y + h; ++yy) {
                double t = (yy - y) / double(std::max(1, h - 1));
                double half = w * (0.08 + 0.42 * t);
                c.fillRect(static_cast<int>(cx - half), yy, static_cast<int>(2 * half), 1, shadeOf(col, 0.6f + 0.5f * static_cast<float>(t)));
                if (static_cast<int>(t * 12) % 2 == 0)
                    c.fillRect(static_cast<int>(cx - half * 0.03), yy, static_cast<int>(half * 0.06) + 1, 1, {0.7f, 0.68f, 0.55f, col.a * 0.6f});
            }
            break;
        }
        case Kind::Mountains: {
            double peak = y + h * (0.1 + 0.2 * rnd());
            for (int i = 0; i < w; ++i) {
                double t = i / double(std::max(1, w - 1));
                double top = peak + (h - (peak - y)) * (0.5 * std::fabs(std::sin(t * 7 + rnd() * 0.02)) * 0.6 +
                                                        0.35 * std::fabs(t - 0.5));
                c.fillRect(x + i, static_cast<int>(top), 1, y + h - static_cast<int>(top), shadeOf(col, 0.8f + 0.3f * static_cast<float>(t)));
            }
            break;
        }
        case Kind::Sign: {
            // Weathered planks nailed across: words are painted over them.
            int planks = std::max(1, h / 60);
            for (int i = 0; i < planks; ++i)
                litBlock(c, x + static_cast<int>(rnd() * w / 40), y + i * h / planks + 2, w - w / 40, h / planks - 4,
                         shadeOf(col, 0.8f + 0.3f * static_cast<float>(rnd())));
            break;
        }
        case Kind::House: {
            int top = y + h * 35 / 100;
            litBlock(c, x + w / 5, top, w * 3 / 5, y + h - top, col);
            for (int i = 0; i < h * 3 / 10; ++i) {
                int half = (w * 35 / 100) * i / std::max(1, h * 3 / 10);
                c.fillRect(static_cast<int>(cx) - half, y + h / 20 + i, 2 * half, 1, shadeOf(col, 0.8f));
            }
            for (int i = 0; i < 4; ++i) {
                Rgba win = open > 0.7f ? Rgba{0.95f, 0.75f, 0.35f, col.a * 0.9f} : Rgba{0.03f, 0.03f, 0.05f, col.a};
                c.fillRect(x + w / 5 + (i + 1) * w * 3 / 25 - w / 60, top + h / 8, w / 30 + 1, h / 10 + 1, win);
            }
            break;
        }
        case Kind::Grass: {
            c.gradient(x, y + h / 3, w, h - h / 3, shadeOf(col, 0.9f), shadeOf(col, 0.5f));
            for (int i = 0; i < w / 3; ++i) {
                double bx = x + w * rnd(), len = h * (0.2 + 0.5 * rnd());
                c.line(bx, y + h / 3.0 + len * 0.2, bx + (rnd() - 0.5) * 12, y + h / 3.0 - len * 0.4, 1, shadeOf(col, 0.7f + 0.5f * static_cast<float>(rnd())));
            }
            break;
        }
        case Kind::Thing: {
            c.blob(cx, y + h * 0.55, w * 0.45, h * 0.42, col, 0.12);
            c.blob(cx - w * 0.12, y + h * 0.4, w * 0.15, h * 0.12, light, 0.9);
            break;
        }
    }
}

// A soft shadow at the edges of a view: darkest at the very edge, gone
// 150 px in, smooth all the way (a lit copy of the view shows no bands).
void softEdgeShadow(Canvas& c) {
    const int W = c.w(), H = c.h();
    const double reach = 150;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double d = std::min(std::min(x + 0.5, W - x - 0.5), std::min(y + 0.5, H - y - 0.5));
            if (d >= reach) continue;
            double t = 1 - d / reach;
            c.blend(x, y, {0, 0, 0.02f, static_cast<float>(0.32 * t * t)});
        }
}

}  // namespace

bool parseOpenings(const std::string& list, Openings& out, std::string* error) {
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ';')) {
        if (item.empty()) continue;
        if (item == "sky") {
            out.sky = true;
            continue;
        }
        char kind = 'r';
        std::string nums = item;
        if (item.size() > 2 && item[1] == ':') kind = item[0], nums = item.substr(2);
        std::vector<double> v;
        std::stringstream fields(nums);
        std::string f;
        bool ok = kind == 'r' || kind == 'w' || kind == 'e';
        while (ok && std::getline(fields, f, ',')) {
            try {
                size_t used = 0;
                v.push_back(std::stod(f, &used));
                ok = used == f.size();
            } catch (...) {
                ok = false;
            }
        }
        ok = ok && v.size() == 4 && v[2] > 0 && v[3] > 0;
        if (!ok) {
            if (error) *error = "a see-through opening is sky, X,Y,W,H, w:X,Y,W,H or e:CX,CY,RX,RY, not '" + item + "'";
            return false;
        }
        std::array<int, 4> r{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
        if (kind == 'e') out.ellipses.push_back({v[0], v[1], v[2], v[3]});
        else if (kind == 'w') out.windows.push_back(r);
        else out.rects.push_back(r);
    }
    return true;
}

void cutOpenings(Canvas& c, const Openings& o) {
    const Rgba rim{0.16f, 0.11f, 0.07f, 1}, rimLight{0.42f, 0.32f, 0.2f, 1};
    auto clearRect = [&](int x, int y, int w, int h) {
        for (int yy = std::max(0, y); yy < std::min(c.h(), y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(c.w(), x + w); ++xx) c.fade(xx, yy, 0);
    };
    for (const auto& r : o.rects) {
        c.strokeRect(r[0] - 4, r[1] - 4, r[2] + 8, r[3] + 8, 4, rim);
        c.strokeRect(r[0] - 5, r[1] - 5, r[2] + 10, r[3] + 10, 1, rimLight);
        clearRect(r[0], r[1], r[2], r[3]);
    }
    for (const auto& r : o.windows) {
        // The sash round the glass, then the panes cleared between the bars.
        const int t = std::max(6, std::min(r[2], r[3]) / 30), cols = std::max(1, r[2] / 180), rows = std::max(1, r[3] / 180);
        c.fillRect(r[0] - t, r[1] - t, r[2] + 2 * t, r[3] + 2 * t, rim);
        c.strokeRect(r[0] - t, r[1] - t, r[2] + 2 * t, r[3] + 2 * t, 2, rimLight);
        const int pw = (r[2] - (cols - 1) * t) / cols, ph = (r[3] - (rows - 1) * t) / rows;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) clearRect(r[0] + i * (pw + t), r[1] + j * (ph + t), pw, ph);
    }
    for (const auto& e : o.ellipses) {
        const double cx = e[0], cy = e[1], rx = e[2], ry = e[3], soft = 0.06;
        for (int y = std::max(0, static_cast<int>(cy - ry - 2)); y < std::min(c.h(), static_cast<int>(cy + ry + 2)); ++y)
            for (int x = std::max(0, static_cast<int>(cx - rx - 2)); x < std::min(c.w(), static_cast<int>(cx + rx + 2)); ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = std::sqrt(dx * dx + dy * dy);
                if (d < 1 - soft) c.fade(x, y, 0);
                else if (d < 1) c.fade(x, y, (d - (1 - soft)) / soft);
            }
    }
}

void paintBackground(Canvas& c, const Frame& f, const std::vector<const Object*>& objects, bool lit, const Openings& open) {
    Palette p = paletteFor(f.mood, lit);
    int W = c.w(), H = c.h();
    uint32_t seed = static_cast<uint32_t>(f.id) * 2654435761u + 17;
    std::mt19937 rng(seed);
    auto rnd = [&]() { return (rng() % 10000) / 10000.0; };
    c.gradient(0, 0, W, H, p.top, p.bottom);
    if (f.mood == "exterior") {
        // Night sky, the moon behind clouds, a tree line, the house, the grounds.
        double mx = W * (0.15 + 0.7 * rnd()), my = H * (0.1 + 0.1 * rnd());
        if (open.sky) {
            // The night sky (its stars, moon and clouds) is drawn behind the
            // picture by the frame: the sky is left clear.
            c.clear({0, 0, 0, 0});
            for (int i = 0; i < 7; ++i) rnd();
        } else {
            c.gradient(0, 0, W, H * 2 / 3, shadeOf(p.top, 0.8f), mix(p.top, p.line, 0.25f));
            if (!lit) scatterStars(c, 90, seed, H / 2);
            c.blob(mx, my, 160, 160, {0.6f, 0.65f, 0.8f, lit ? 0.35f : 0.18f}, 1.0);
            c.blob(mx, my, 34, 34, {0.9f, 0.9f, 0.82f, 0.9f}, 0.15);
            for (int i = 0; i < 6; ++i)
                c.blob(W * rnd(), H * (0.08 + 0.25 * rnd()), 220 + 200 * rnd(), 40 + 30 * rnd(), {0.25f, 0.27f, 0.33f, 0.25f}, 1.0);
        }
        Rgba far = mix(p.top, p.accent, 0.5f);
        for (int x = -40; x < W + 40; x += 34 + static_cast<int>(30 * rnd()))
            silhouette(c, Kind::Tree, x, static_cast<int>(H * (0.36 + 0.06 * rnd())), 90 + static_cast<int>(60 * rnd()),
                       static_cast<int>(H * 0.33), far, 0.65f, static_cast<uint32_t>(rng()));
        // The house is dark: not a light in its windows, lightning or not.
        silhouette(c, Kind::House, W / 2 - 260, H / 4, 520, H * 2 / 3 - H / 4, mix(p.accent, p.top, 0.3f), 0.5f, seed);
        c.gradient(0, H * 2 / 3, W, H / 3, mix(p.bottom, p.accent, 0.5f), shadeOf(p.bottom, 0.6f));
        silhouette(c, Kind::Grass, 0, H * 2 / 3 - 20, W, 60, mix(p.bottom, p.accent, 0.6f), 0.65f, seed + 1);
    } else if (f.mood == "cellar" || f.mood == "crypt") {
        // Stone walls in soft light, a floor of flags.
        Rgba stone = mix(p.top, p.accent, 0.6f);
        for (int y = 0, row = 0; y < H * 3 / 4; y += 44, ++row)
            for (int x = (row % 2) * -70; x < W; x += 140) {
                Rgba st = shadeOf(stone, 0.8f + 0.4f * static_cast<float>(rnd()));
                litBlock(c, x + 3, y + 3, 134, 38, st);
            }
        c.gradient(0, H * 3 / 4, W, H / 4, mix(p.bottom, p.accent, 0.4f), shadeOf(p.bottom, 0.5f));
        for (int i = 1; i < 8; ++i) c.line(W / 2.0, H * 0.75, W / 2.0 + (i - 4) * W * 0.3, H, 1, shadeOf(p.bottom, 0.6f));
        c.blob(W * (0.3 + 0.4 * rnd()), H * 0.3, 420, 300, {1.0f, 0.85f, 0.6f, lit ? 0.2f : 0.12f}, 1.0);
    } else if (f.mood == "puzzle") {
        // A worn wooden board seen from above.
        // Each board its own grain and its own light.
        double phase = rnd() * 6.28, tone = 0.9 + 0.2 * rnd();
        for (int y = 0; y < H; y += 3) {
            float g = 0.85f + 0.3f * static_cast<float>(std::sin(y * 0.07 + phase + std::sin(y * 0.013) * 3) * 0.5 + 0.5) * 0.5f;
            c.fillRect(0, y, W, 3, shadeOf(mix(p.top, p.accent, 0.7f), g * static_cast<float>(tone)));
        }
        c.blob(W * (0.35 + 0.3 * rnd()), H * (0.4 + 0.2 * rnd()), W * 0.6, H * 0.6, {1.0f, 0.9f, 0.7f, 0.12f}, 1.0);
    } else if (f.mood != "cinematic") {
        // A room: papered wall, a wainscot, a floor of boards running away.
        Rgba wall = mix(p.top, p.accent, 0.55f);
        c.gradient(0, 0, W, H * 7 / 10, shadeOf(wall, 0.8f), wall);
        for (int x = 0; x < W; x += 48) c.fillRect(x, 0, 10, H * 7 / 10 - 90, shadeOf(wall, 1.08f));
        litBlock(c, 0, H * 7 / 10 - 96, W, 96, shadeOf(p.accent, 0.9f));
        for (int x = 40; x < W; x += 160) c.strokeRect(x, H * 7 / 10 - 84, 120, 70, 2, shadeOf(p.accent, 0.7f));
        c.gradient(0, H * 7 / 10, W, H * 3 / 10, mix(p.bottom, p.accent, 0.6f), shadeOf(p.bottom, 0.7f));
        for (int i = -8; i <= 8; ++i) c.line(W / 2.0 + i * 40, H * 0.7, W / 2.0 + i * 220, H, 1, shadeOf(p.bottom, 0.5f));
        c.blob(W * (0.25 + 0.5 * rnd()), H * 0.35, 480, 340, {1.0f, 0.82f, 0.55f, lit ? 0.18f : 0.1f}, 1.0);
    } else {
        c.blob(W / 2.0, H / 2.0, W * 0.5, H * 0.45, mix(p.accent, {0.5f, 0.45f, 0.55f, 1}, 0.3f), 1.0);
    }
    // The things of the frame where the player finds them, as shapes of
    // what they are (their names are never painted: a developer build has
    // the frame label for that).
    for (const Object* o : objects) {
        const Look* l = o->look(o->state);
        if (!l) l = o->looks.empty() ? nullptr : &o->looks.front();
        if (!l || l->w <= 0 || l->h <= 0) continue;
        if (open.sky && kindOf(o->name) == Kind::Moon) continue;  // the open sky has its own moon
        Rgba col = mix(hueColor(o->name + std::to_string(o->id), 0.25f, 0.5f, 1.0f), p.accent, 0.5f);
        if (lit) col = mix(col, {0.75f, 0.8f, 0.95f, 1}, 0.4f);
        silhouette(c, kindOf(o->name), l->x, l->y, l->w, l->h, col, stateShade(l->grafica), static_cast<uint32_t>(o->id));
    }
    softEdgeShadow(c);
    if (open.sky) {
        // The edge shadow stays off the open sky.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (c.pixel(x, y).a < 0.4f) c.fade(x, y, 0);
    }
    cutOpenings(c, open);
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
        uint32_t seed = 2166136261u;
        for (unsigned char k : f.name) seed = (seed ^ k) * 16777619u;
        if (isLampo && cw == 1280 && ch == 800) {
            // The view lit by lightning: the matching part of the lit background.
            c.copyFrom(lit(), f.trimmed ? f.sx : 0, f.trimmed ? f.sy : 0, f.w, f.h, f.x, f.y);
            continue;
        }
        if (isLampo) {
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 2.0, {0.85f, 0.9f, 1.0f, 0.8f}, 1.0);
            continue;
        }
        // A frame of one language (a menu entry, a flag) carries no words:
        // the words a player reads are texts of the text table, drawn by the
        // screen in the player's language.
        if (std::string word = wordOfLabel(f.name); word == "Flag") {
            paintFlag(c, f.x, f.y, f.w, f.h, languageOfLabel(f.name));
            continue;
        } else if (word == "Left") {
            // The menu's board of entries: a plate for each of its three.
            for (int i = 0; i < 3; ++i)
                c.blob(f.x + f.w / 2.0, f.y + f.h * (22 + 30 * i) / 100.0, f.w / 2.0 - 8, f.h / 10.0,
                       {1.0f, 0.85f, 0.55f, 0.18f}, 1.0);
            continue;
        } else if (!word.empty()) {
            // The place of a word the player reads (a menu entry): a faint glow.
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 2.0, {1.0f, 0.85f, 0.55f, 0.18f}, 1.0);
            continue;
        }
        if (f.name == "logo") {
            // The game's name, glowing.
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 2.0, {1.0f, 0.85f, 0.6f, 0.25f}, 1.0);
            c.text("Vesper\nHall", f.x + f.w / 10, f.y + f.h / 3, f.w * 8 / 10, f.h / 6, {0.95f, 0.88f, 0.72f, 1},
                   Font::Decorative);
            continue;
        }
        if (f.name.rfind("oblo", 0) == 0 && cw >= 1000) {
            // A porthole slammed shut over the view: iron, rivets, dark glass.
            c.fillRect(f.x, f.y, f.w, f.h, {0.08f, 0.08f, 0.09f, 1});
            const double pcx = f.x + f.w / 2.0, pcy = f.y + f.h / 2.0, r = std::min(f.w, f.h) * 0.42;
            c.blob(pcx, pcy, r, r, {0.3f, 0.3f, 0.32f, 1}, 0.05);
            c.blob(pcx, pcy, r * 0.8, r * 0.8, {0.04f, 0.06f, 0.09f, 1}, 0.05);
            c.blob(pcx - r * 0.3, pcy - r * 0.3, r * 0.2, r * 0.12, {0.6f, 0.7f, 0.8f, 0.25f}, 1.0);
            for (int i = 0; i < 12; ++i) {
                double a = i * 3.14159265 / 6;
                c.blob(pcx + std::cos(a) * r * 0.9, pcy + std::sin(a) * r * 0.9, 9, 9, {0.55f, 0.55f, 0.55f, 1}, 0.3);
            }
            continue;
        }
        if (f.name.rfind("dispensa", 0) == 0 && cw >= 1000) {
            // The pantry round the window: dark boards and shelves of jars,
            // the window's place left open so the window and its storm show.
            bool litView = f.name.find("lampo") != std::string::npos;
            Rgba wood = litView ? Rgba{0.55f, 0.5f, 0.55f, 1} : Rgba{0.16f, 0.11f, 0.07f, 1};
            c.gradient(f.x, f.y, f.w, f.h, shadeOf(wood, 1.1f), shadeOf(wood, 0.6f));
            for (int yy = f.h / 6; yy < f.h; yy += f.h / 5) {
                litBlock(c, f.x, f.y + yy, f.w, 18, shadeOf(wood, 1.4f));
                for (int xx = 40; xx < f.w - 60; xx += 90 + static_cast<int>(seed % 40)) {
                    seed = seed * 1103515245u + 12345u;
                    c.blob(f.x + xx, f.y + yy - 30, 22, 30, hueColor(std::to_string(seed % 97), 0.4f, litView ? 0.8f : 0.35f), 0.2);
                }
            }
            for (const auto& w : d.frames)
                if (w.name.rfind("finestra", 0) == 0 && w.trimmed && w.sw == cw && w.sh == ch) {
                    Openings o;
                    o.windows.push_back({f.x + w.sx, f.y + w.sy, w.w, w.h});
                    cutOpenings(c, o);
                }
            continue;
        }
        if (f.name.find("maschera") != std::string::npos || f.name.find("mask") != std::string::npos) {
            // A mask lies above a puzzle's pieces: only its rim is painted,
            // so that the pieces under it show.
            // A mask over the whole view keeps only a thin edge: pieces may lie anywhere under it.
            // Its inner line lies at an inset of its own name, so that two
            // such masks stacked in one puzzle do not paint the same pixels
            // (each would hide the other entirely).
            int b = cw >= 1000 ? 3 : std::max(4, std::min(f.w, f.h) / 14);
            const int inset = cw >= 1000 ? b + static_cast<int>(seed % 5) * 4 : b;
            Rgba edge{0.14f, 0.1f, 0.07f, 0.9f};
            c.fillRect(f.x, f.y, f.w, b, edge);
            c.fillRect(f.x, f.y + f.h - b, f.w, b, edge);
            c.fillRect(f.x, f.y + b, b, f.h - 2 * b, edge);
            c.fillRect(f.x + f.w - b, f.y + b, b, f.h - 2 * b, edge);
            c.strokeRect(f.x + inset, f.y + inset, f.w - 2 * inset, f.h - 2 * inset, 2, {0.75f, 0.6f, 0.38f, 1});
            continue;
        }
        if (f.name.rfind("vite", 0) == 0 && f.h >= 4 * f.w) {
            // A long screw that turns (its copies scroll end to end): a thin
            // threaded rod the whole length of the frame, so that the turn
            // shows and what passes behind it stays in sight on both sides.
            const int rod = std::max(4, f.w / 4), rx = f.x + (f.w - rod) / 2;
            c.fillRect(rx, f.y, rod, f.h, {0.45f, 0.42f, 0.36f, 1});
            for (int yy = 0; yy + 6 <= f.h; yy += 12)
                c.line(rx, f.y + yy + 6, rx + rod - 1, f.y + yy, 2, {0.8f, 0.76f, 0.62f, 1});
            continue;
        }
        if (f.name == "pin" && sheetId.rfind("minigame/", 0) == 0) {
            // A pin the player carries from slot to slot: a bright brass stud.
            const double r = std::min(f.w, f.h) / 2.0;
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, r, r, {0.95f, 0.78f, 0.35f, 1}, 0.25);
            c.blob(f.x + f.w / 2.0 - r * 0.3, f.y + f.h / 2.0 - r * 0.3, r * 0.35, r * 0.35, {1, 0.97f, 0.85f, 0.9f}, 0.6);
            continue;
        }
        bool glowing = false;
        for (const char* w : {"glow", "bagliore", "alone", "luce", "incandescenza", "pulsazione", "sfarfallio", "fuoco"})
            if (f.name.find(w) != std::string::npos) glowing = true;
        if (glowing) {
            // Light: a soft warm glow, so that what it lights stays visible.
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 2.0, {1.0f, 0.82f, 0.45f, 0.6f}, 1.0);
            continue;
        }
        Kind kind = kindOf(f.name);
        if (kind == Kind::Moon && fr) {
            // A frame's moon is the night sky's, drawn behind the view: its
            // sprite is the veil of cloud that drifts over it, not a second moon.
            c.blob(f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 4.0, {0.55f, 0.58f, 0.66f, 0.3f}, 1.0);
            continue;
        }
        Rgba col = hueColor(objectKey(f.name), 0.3f, 0.4f, 1.0f);
        // A piece named by its colour is painted in it (a puzzle of coloured balls).
        if (endsInColour(f.name)) col = namedColour(f.name.substr(f.name.rfind('_') + 1));
        if (kind == Kind::Sign) col = {0.3f, 0.2f, 0.13f, 1};
        if (f.w >= 1000 && f.h >= 600) {
            if (kind == Kind::Thing) {
                // A whole view of its own (a lit room, a curtain over the view):
                // a tint over the view, so that the picture under it stays visible.
                bool light = stateShade(f.name) > 0.7f;
                c.fillRect(f.x, f.y, f.w, f.h, light ? Rgba{1.0f, 0.85f, 0.5f, 0.18f} : Rgba{0.0f, 0.0f, 0.05f, 0.4f});
                continue;
            }
            // A thing drawn over the whole view: on its side of the view.
            bool right = f.name.find("_dx") != std::string::npos, left = f.name.find("_sx") != std::string::npos;
            int w = f.w * 2 / 5, x = right ? f.x + f.w - w : left ? f.x : f.x + (f.w - w) / 2;
            silhouette(c, kind, x, f.y + f.h / 20, w, f.h * 19 / 20, shadeOf(col, 0.35f), 0.65f, seed);
            continue;
        }
        if (kind == Kind::Thing && sheetId.rfind("minigame/", 0) == 0 && std::min(f.w, f.h) >= 200) {
            // A large part of a puzzle (a wheel, a dial, a lit dome): a ring,
            // its middle open so that the smaller pieces behind it show.
            const double pcx = f.x + f.w / 2.0, pcy = f.y + f.h / 2.0, rx = f.w / 2.0, ry = f.h / 2.0;
            for (int yy = f.y; yy < f.y + f.h; ++yy)
                for (int xx = f.x; xx < f.x + f.w; ++xx) {
                    double d = std::hypot((xx + 0.5 - pcx) / rx, (yy + 0.5 - pcy) / ry);
                    if (d > 1 || d < 0.78) continue;
                    float k = static_cast<float>(1.2 - 0.5 * std::fabs(d - 0.89) / 0.11);
                    Rgba px = shadeOf(col, k);
                    px.a = static_cast<float>(std::min(1.0, std::min(d - 0.78, 1 - d) * 40));
                    c.blend(xx, yy, px);
                }
            continue;
        }
        silhouette(c, kind, f.x, f.y, f.w, f.h, col, stateShade(f.name), seed);
    }
}

void paintItemIcon(Canvas& c, const Item& item) {
    c.blob(c.w() / 2.0, c.h() / 2.0, c.w() / 2.0, c.h() / 2.0, {1.0f, 0.9f, 0.6f, 0.25f}, 1.0);
    int m = std::max(4, c.w() / 8);
    uint32_t h = 2166136261u;
    for (unsigned char ch : item.key) h = (h ^ ch) * 16777619u;
    // The colour and its depth from the key, so that no two icons are alike.
    Rgba col = shadeOf(hueColor(item.key, 0.35f + (h % 7) * 0.05f, 0.75f, 1.0f), 0.8f + ((h >> 8) % 9) * 0.04f);
    silhouette(c, kindOf(item.key + " " + item.label), m, m, c.w() - 2 * m, c.h() - 2 * m, col, 0.65f, h);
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
                                                  "sparks", "glow", "moon", "sky", "bolt", "flag", "noise", "fall", "frame",
                                                  "view", "scene", "ring", "shade"};

// A colour by its name (Italian or English); any other name, a stable hue.
Rgba namedColour(const std::string& name) {
    static const std::map<std::string, Rgba> named = {
        {"giallo", {0.95f, 0.8f, 0.15f, 1}}, {"yellow", {0.95f, 0.8f, 0.15f, 1}}, {"rosso", {0.85f, 0.12f, 0.1f, 1}},
        {"red", {0.85f, 0.12f, 0.1f, 1}},     {"blu", {0.15f, 0.3f, 0.9f, 1}},     {"blue", {0.15f, 0.3f, 0.9f, 1}},
        {"bianco", {0.92f, 0.92f, 0.9f, 1}},  {"white", {0.92f, 0.92f, 0.9f, 1}},  {"verde", {0.2f, 0.7f, 0.25f, 1}},
        {"green", {0.2f, 0.7f, 0.25f, 1}},    {"rossa", {0.85f, 0.12f, 0.1f, 1}},  {"gialla", {0.95f, 0.8f, 0.15f, 1}},
        {"bianca", {0.92f, 0.92f, 0.9f, 1}},  {"nera", {0.06f, 0.06f, 0.07f, 1}},  {"nero", {0.06f, 0.06f, 0.07f, 1}},
        {"black", {0.06f, 0.06f, 0.07f, 1}}};
    std::string key = name;
    size_t sp = key.rfind(' ');
    if (sp != std::string::npos) key = key.substr(sp + 1);
    auto it = named.find(key);
    return it != named.end() ? it->second : hueColor(name, 0.5f, 1.0f, 1.0f);
}

// The painted controls of a screen's picture: "X,Y,W,H,Label_words;..."
// (top-left corner and size on the picture; "-" for a plate without words),
// each a dark plate with a light rim and its words near its top.
void paintPlates(Canvas& c, const std::string& list) {
    std::stringstream plates(list);
    std::string plate;
    while (std::getline(plates, plate, ';')) {
        std::stringstream fields(plate);
        std::string f;
        std::vector<std::string> v;
        while (std::getline(fields, f, ',')) v.push_back(f);
        if (v.size() != 5) continue;
        int x = 0, y = 0, w = 0, h = 0;
        try {
            x = std::stoi(v[0]), y = std::stoi(v[1]), w = std::stoi(v[2]), h = std::stoi(v[3]);
        } catch (...) {
            continue;
        }
        c.fillRect(x, y, w, h, {0.1f, 0.07f, 0.05f, 0.7f});
        c.strokeRect(x, y, w, h, 2, {0.75f, 0.62f, 0.45f, 0.9f});
        std::string label = v[4] == "-" ? "" : v[4];
        std::replace(label.begin(), label.end(), '_', ' ');
        if (!label.empty())
            c.text(label, x + 6, y + 6, w - 12, std::min(36, std::max(12, h / 3)), {0.9f, 0.82f, 0.68f, 1},
                   Font::Decorative);
    }
}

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

namespace {

// A rose: a cup of petals on a stem with two leaves, centred at (cx, cy) and
// about `r` wide; `burning` wraps it in flames.
void paintRose(Canvas& c, double cx, double cy, double r, bool burning, uint32_t seed) {
    std::mt19937 rng(seed);
    auto rnd = [&]() { return (rng() % 10000) / 10000.0; };
    c.line(cx, cy + r * 0.3, cx + r * 0.1, cy + r * 2.2, std::max(3.0, r * 0.07), {0.12f, 0.3f, 0.1f, 1});
    c.blob(cx - r * 0.3, cy + r * 1.2, r * 0.3, r * 0.12, {0.15f, 0.38f, 0.12f, 1}, 0.3);
    c.blob(cx + r * 0.4, cy + r * 1.6, r * 0.3, r * 0.12, {0.15f, 0.38f, 0.12f, 1}, 0.3);
    for (int i = 0; i < 9; ++i) {
        double a = i * 0.7 + rnd(), d = r * (0.45 - i * 0.04);
        c.blob(cx + std::cos(a) * d * 0.6, cy + std::sin(a) * d * 0.4, r * (0.5 - i * 0.035), r * (0.42 - i * 0.03),
               {0.55f + 0.05f * (i % 3), 0.03f, 0.06f, 1}, 0.25);
    }
    c.blob(cx, cy - r * 0.05, r * 0.16, r * 0.12, {0.3f, 0.0f, 0.03f, 1}, 0.4);
    if (burning)
        for (int i = 0; i < 14; ++i) {
            double a = 3.14159 * (0.9 + 1.2 * rnd()), d = r * (0.5 + 0.4 * rnd());
            double fx = cx + std::cos(a) * d, fy = cy + std::sin(a) * d * 0.8;
            c.blob(fx, fy, r * 0.16, r * 0.32, {1.0f, 0.45f, 0.08f, 0.75f}, 0.9);
            c.blob(fx, fy + r * 0.05, r * 0.07, r * 0.16, {1.0f, 0.9f, 0.5f, 0.85f}, 0.8);
        }
}

// A standing figure in a long hooded coat, feet at (cx, foot), `h` tall.
void paintFigure(Canvas& c, double cx, double foot, double h, Rgba col) {
    for (int y = 0; y < static_cast<int>(h * 0.8); ++y) {
        double t = y / (h * 0.8);
        double half = h * (0.07 + 0.13 * t);
        c.fillRect(static_cast<int>(cx - half), static_cast<int>(foot - h * 0.8 + y), static_cast<int>(2 * half), 1, shadeOf(col, 1.1f - 0.4f * static_cast<float>(t)));
    }
    c.blob(cx, foot - h * 0.86, h * 0.09, h * 0.11, col, 0.15);  // the hood
    c.blob(cx, foot - h * 0.85, h * 0.05, h * 0.06, {0.01f, 0.01f, 0.01f, 1}, 0.3);  // the face in its shadow
}

// A goat's head seen from the front: long face, ears, two curled horns.
void paintGoat(Canvas& c, double cx, double cy, double s) {
    Rgba hide{0.2f, 0.16f, 0.13f, 1}, horn{0.55f, 0.5f, 0.42f, 1};
    for (int side : {-1, 1}) {
        for (int i = 0; i < 40; ++i) {
            double a = i / 40.0 * 4.2;
            double hx = cx + side * (s * 0.25 + std::sin(a) * s * 0.35 + a * s * 0.05), hy = cy - s * 0.45 - std::cos(a) * s * 0.3 + a * s * 0.05;
            c.blob(hx, hy, s * (0.1 - i * 0.0015), s * (0.1 - i * 0.0015), shadeOf(horn, 1.0f - i * 0.01f), 0.2);
        }
        c.blob(cx + side * s * 0.45, cy - s * 0.2, s * 0.22, s * 0.08, hide, 0.3);  // ears
    }
    c.blob(cx, cy, s * 0.3, s * 0.5, hide, 0.1);
    c.blob(cx, cy + s * 0.45, s * 0.18, s * 0.14, shadeOf(hide, 0.8f), 0.2);  // the muzzle
    c.blob(cx, cy + s * 0.72, s * 0.08, s * 0.2, shadeOf(hide, 0.6f), 0.4);   // the beard
    for (int side : {-1, 1}) c.blob(cx + side * s * 0.14, cy - s * 0.12, s * 0.06, s * 0.03, {0.95f, 0.75f, 0.2f, 1}, 0.3);
}

// Two glowing eyes.
void paintEyes(Canvas& c, double cx, double cy, double s, Rgba col) {
    for (int side : {-1, 1}) {
        c.blob(cx + side * s, cy, s * 0.9, s * 0.6, {col.r, col.g, col.b, 0.35f}, 1.0);
        c.blob(cx + side * s, cy, s * 0.35, s * 0.18, col, 0.4);
        c.blob(cx + side * s, cy, s * 0.12, s * 0.12, {1, 1, 1, 0.9f}, 0.5);
    }
}

// Flames rising from (cx, base), `w` wide and `h` tall.
void paintFire(Canvas& c, double cx, double base, double w, double h, uint32_t seed) {
    std::mt19937 rng(seed);
    auto rnd = [&]() { return (rng() % 10000) / 10000.0; };
    for (int i = 0; i < 26; ++i) {
        double fx = cx + (rnd() - 0.5) * w, fh = h * (0.4 + 0.6 * rnd());
        c.blob(fx, base - fh * 0.45, w * 0.09, fh * 0.5, {1.0f, 0.35f + 0.2f * static_cast<float>(rnd()), 0.05f, 0.7f}, 0.9);
        c.blob(fx, base - fh * 0.3, w * 0.04, fh * 0.3, {1.0f, 0.88f, 0.5f, 0.8f}, 0.8);
    }
}

// A bear sitting, seen from the front.
void paintBear(Canvas& c, double cx, double cy, double s) {
    Rgba fur{0.25f, 0.17f, 0.1f, 1};
    c.blob(cx, cy + s * 0.35, s * 0.55, s * 0.55, fur, 0.1);           // body
    c.blob(cx, cy - s * 0.35, s * 0.33, s * 0.3, shadeOf(fur, 1.1f), 0.1);  // head
    for (int side : {-1, 1}) {
        c.blob(cx + side * s * 0.27, cy - s * 0.6, s * 0.1, s * 0.1, fur, 0.1);           // ears
        c.blob(cx + side * s * 0.5, cy + s * 0.2, s * 0.15, s * 0.3, shadeOf(fur, 0.9f), 0.1);  // arms
        c.blob(cx + side * s * 0.3, cy + s * 0.85, s * 0.2, s * 0.12, shadeOf(fur, 0.9f), 0.1);  // feet
    }
    c.blob(cx, cy - s * 0.25, s * 0.12, s * 0.09, {0.5f, 0.38f, 0.26f, 1}, 0.2);  // muzzle
    paintEyes(c, cx, cy - s * 0.42, s * 0.13, {0.7f, 0.3f, 1.0f, 1});
}

// An eye wide open: white, a dark ring, the pupil.
void paintEye(Canvas& c, double cx, double cy, double s) {
    for (int x = static_cast<int>(cx - s); x < cx + s; ++x) {
        double t = (x - cx) / s, half = s * 0.45 * (1 - t * t);
        c.fillRect(x, static_cast<int>(cy - half), 1, static_cast<int>(2 * half) + 1, {0.9f, 0.86f, 0.8f, 1});
    }
    c.blob(cx, cy, s * 0.36, s * 0.36, {0.45f, 0.1f, 0.08f, 1}, 0.15);
    c.blob(cx, cy, s * 0.16, s * 0.16, {0.02f, 0.0f, 0.0f, 1}, 0.1);
    c.blob(cx - s * 0.08, cy - s * 0.08, s * 0.05, s * 0.05, {1, 1, 1, 0.9f}, 0.4);
}

// The cinematic pictures: each shows the one thing its `motif=` names, on a
// clear ground (a backdrop on a dark one), with its words when it has some.
void paintScene(Canvas& c, const std::string& motif, const std::string& words, uint32_t seed) {
    const int W = c.w(), H = c.h();
    const double cx = W / 2.0, cy = H / 2.0, s = std::min(W, H);
    std::mt19937 rng(seed);
    auto rnd = [&]() { return (rng() % 10000) / 10000.0; };
    if (motif == "night") {
        // A dark sky of old film: deep brown to black, a pale smudge of moon.
        c.gradient(0, 0, W, H, {0.1f, 0.07f, 0.06f, 1}, {0.02f, 0.01f, 0.01f, 1});
        c.blob(W * 0.7, H * 0.25, s * 0.3, s * 0.3, {0.6f, 0.5f, 0.4f, 0.12f}, 1.0);
        for (int i = 0; i < 8; ++i)
            c.blob(W * rnd(), H * (0.1 + 0.4 * rnd()), W * 0.25, H * 0.06, {0.25f, 0.18f, 0.14f, 0.3f}, 1.0);
        c.fillRect(0, H * 8 / 10, W, H / 5, {0.03f, 0.02f, 0.02f, 1});
    } else if (motif == "bloodsky") {
        c.gradient(0, 0, W, H, {0.22f, 0.04f, 0.03f, 1}, {0.04f, 0.0f, 0.0f, 1});
        for (int i = 0; i < 12; ++i)
            c.blob(W * rnd(), H * (0.05 + 0.6 * rnd()), W * (0.15 + 0.15 * rnd()), H * 0.08, {0.4f, 0.08f, 0.05f, 0.35f}, 1.0);
    } else if (motif == "camera") {
        // The camera's frame: clear in the middle, dark rounded corners,
        // film perforations down both sides.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double dx = (x + 0.5 - cx) / (W * 0.34), dy = (y + 0.5 - cy) / (H * 0.31);
                double d = std::pow(std::pow(std::fabs(dx), 4) + std::pow(std::fabs(dy), 4), 0.25);
                double a = std::clamp((d - 0.9) / 0.25, 0.0, 1.0);
                if (a > 0) c.blend(x, y, {0.02f, 0.015f, 0.01f, static_cast<float>(a)});
            }
        for (int y = static_cast<int>(H * 0.2); y < H * 0.8; y += 70)
            for (double fx : {W * 0.18, W * 0.82 - 26}) c.fillRect(static_cast<int>(fx), y, 26, 40, {0.45f, 0.4f, 0.33f, 0.6f});
        c.text("REC", static_cast<int>(W * 0.2), static_cast<int>(H * 0.2), 140, 40, {0.8f, 0.1f, 0.08f, 0.9f});
    } else if (motif == "darkness") {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double dx = (x - cx) / cx, dy = (y - cy) / cy, d = std::sqrt(dx * dx + dy * dy) / 1.41;
                c.blend(x, y, {0, 0, 0, static_cast<float>(std::clamp((d - 0.35) / 0.65, 0.0, 1.0) * 0.85)});
            }
    } else if (motif == "rose" || motif == "burningrose") {
        paintRose(c, cx, cy - H * 0.2, s * 0.28, motif == "burningrose", seed);
    } else if (motif == "smallrose") {
        paintRose(c, cx, cy - H * 0.25, s * 0.22, false, seed);
        c.blob(cx, cy - H * 0.25, s * 0.4, s * 0.4, {1.0f, 0.3f, 0.2f, 0.2f}, 1.0);
    } else if (motif == "house") {
        // The house as it was: dark walls and roof, its windows lit.
        silhouette(c, Kind::House, static_cast<int>(W * 0.2), static_cast<int>(H * 0.05), static_cast<int>(W * 0.6),
                   static_cast<int>(H * 0.9), {0.16f, 0.12f, 0.1f, 1}, 0.85f, seed);
    } else if (motif == "torch") {
        c.line(cx, H * 0.25, cx, H, std::max(4, W / 5), {0.35f, 0.22f, 0.12f, 1});
        c.fillRect(static_cast<int>(cx - W * 0.3), static_cast<int>(H * 0.22), static_cast<int>(W * 0.6), H / 20, {0.3f, 0.3f, 0.32f, 1});
        c.blob(cx, H * 0.13, W * 0.48, H * 0.13, {1.0f, 0.5f, 0.1f, 0.8f}, 0.8);
        c.blob(cx, H * 0.15, W * 0.25, H * 0.08, {1.0f, 0.92f, 0.6f, 0.9f}, 0.7);
    } else if (motif == "figure") {
        paintFigure(c, cx, H * 0.95, H * 0.85, {0.1f, 0.09f, 0.1f, 1});
    } else if (motif == "redeyes") {
        paintEyes(c, cx, H * 0.2, s * 0.035, {1.0f, 0.1f, 0.05f, 1});
    } else if (motif == "goat") {
        paintGoat(c, cx, cy, s * 0.45);
    } else if (motif == "pyre") {
        for (int i = 0; i < 7; ++i)
            c.line(cx - W * 0.2, H * 0.9 - i * 14, cx + W * 0.2, H * 0.86 - i * 14 + (i % 2) * 20, 16, {0.3f, 0.18f, 0.1f, 1});
        c.line(cx, H * 0.9, cx, H * 0.3, 18, {0.35f, 0.22f, 0.12f, 1});  // the stake
        paintFire(c, cx, H * 0.88, W * 0.45, H * 0.55, seed);
    } else if (motif == "bear") {
        paintBear(c, cx, cy, s * 0.35);
    } else if (motif == "crowd") {
        for (int i = 0; i < 7; ++i)
            paintFigure(c, W * (0.12 + i * 0.125), H * (0.97 - 0.03 * (i % 2)), H * (0.55 + 0.08 * (i % 3)),
                        {0.55f + 0.05f * (i % 2), 0.53f, 0.5f, 1});
        c.line(W * 0.82, H * 0.55, W * 0.86, H * 0.25, 8, {0.35f, 0.22f, 0.12f, 1});  // a raised torch
        c.blob(W * 0.86, H * 0.22, 30, 50, {1.0f, 0.5f, 0.1f, 0.85f}, 0.8);
    } else if (motif == "rite") {
        // A ring of fire round a star drawn on the ground.
        const double rx = W * 0.32, ry = H * 0.22, gy = H * 0.62;
        for (int i = 0; i < 5; ++i) {
            double a0 = -1.5708 + i * 4 * 3.14159265 / 5, a1 = -1.5708 + (i + 1) * 4 * 3.14159265 / 5;
            c.line(cx + std::cos(a0) * rx * 0.8, gy + std::sin(a0) * ry * 0.8, cx + std::cos(a1) * rx * 0.8,
                   gy + std::sin(a1) * ry * 0.8, 4, {0.8f, 0.2f, 0.1f, 0.9f});
        }
        for (int i = 0; i < 28; ++i) {
            double a = i * 2 * 3.14159265 / 28;
            paintFire(c, cx + std::cos(a) * rx, gy + std::sin(a) * ry, 40, 90, seed + i);
        }
    } else if (motif == "eye") {
        paintEye(c, cx, cy, s * 0.35);
    } else if (motif == "eyeglow") {
        c.blob(cx, cy, s * 0.5, s * 0.32, {1.0f, 0.2f, 0.1f, 0.5f}, 1.0);
        c.blob(cx, cy, s * 0.2, s * 0.2, {1.0f, 0.6f, 0.3f, 0.6f}, 0.8);
    } else if (motif == "murk") {
        // A dim veil over the whole view, thicker at the edges.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double dx = (x - cx) / cx, dy = (y - cy) / cy, d = std::sqrt(dx * dx + dy * dy) / 1.41;
                c.blend(x, y, {0, 0, 0.01f, static_cast<float>(0.45 + 0.4 * d)});
            }
    } else if (motif == "signs" || motif == "somesigns") {
        // A ring of carved signs; the incomplete one lacks a stretch of them.
        const double r = s * 0.42;
        for (int y = 0; y < H; ++y)  // the stone band the signs are cut in
            for (int x = 0; x < W; ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (std::fabs(d - r) < s * 0.06) c.blend(x, y, {0.3f, 0.28f, 0.26f, 1});
            }
        for (int i = 0; i < 24; ++i) {
            if (motif == "somesigns" && i >= 4 && i < 8) continue;
            double a = i * 2 * 3.14159265 / 24, x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
            double t = a + 1.5708, l = s * 0.04;
            c.line(x - std::cos(t) * l, y - std::sin(t) * l, x + std::cos(t) * l, y + std::sin(t) * l, 5, {0.85f, 0.8f, 0.6f, 1});
            if (i % 3 == 0) c.line(x, y, x + std::cos(a) * l, y + std::sin(a) * l, 4, {0.85f, 0.8f, 0.6f, 1});
            if (i % 2 == 0) c.blob(x, y, 5, 5, {0.95f, 0.9f, 0.7f, 1}, 0.3);
        }
    } else if (motif == "gravestone") {
        // The stone slab, round-topped, an engraved border.
        Rgba stone{0.36f, 0.37f, 0.38f, 1};
        c.gradient(W / 20, H / 6, W * 9 / 10, H * 5 / 6, shadeOf(stone, 1.2f), shadeOf(stone, 0.7f));
        c.blob(cx, H / 6.0, W * 0.45, H * 0.14, shadeOf(stone, 1.2f), 0.02);
        c.strokeRect(W / 20 + 24, H / 6 + 24, W * 9 / 10 - 48, H * 5 / 6 - 48, 4, shadeOf(stone, 0.6f));
        for (int i = 0; i < 30; ++i) c.blob(W * rnd(), H * (0.2 + 0.8 * rnd()), 30 + 40 * rnd(), 10 + 20 * rnd(), {0.2f, 0.25f, 0.2f, 0.25f}, 1.0);
    } else if (motif == "fingerstop") {
        // The telephone's finger stop: a small bent steel hook on a clear ground.
        double x = W * 0.425, y = H * 0.66;
        c.line(x, y, x + s * 0.04, y + s * 0.06, std::max(6.0, s * 0.02), {0.72f, 0.74f, 0.78f, 1});
        c.blob(x, y, s * 0.016, s * 0.016, {0.85f, 0.87f, 0.9f, 1}, 0.3);
    } else if (motif == "ending") {
        // Dawn over the grounds: the storm gone, the house dark on the hill.
        c.gradient(0, 0, W, H * 2 / 3, {0.12f, 0.1f, 0.2f, 1}, {0.75f, 0.45f, 0.3f, 1});
        c.blob(W * 0.75, H * 0.66, s * 0.35, s * 0.15, {1.0f, 0.75f, 0.4f, 0.6f}, 1.0);
        silhouette(c, Kind::House, static_cast<int>(W * 0.3), static_cast<int>(H * 0.28), static_cast<int>(W * 0.4),
                   static_cast<int>(H * 0.4), {0.06f, 0.05f, 0.06f, 1}, 0.5f, seed);
        c.gradient(0, H * 2 / 3, W, H / 3, {0.08f, 0.09f, 0.07f, 1}, {0.02f, 0.02f, 0.02f, 1});
    } else if (motif == "board") {
        // A notice board of dark wood.
        for (int y = 0; y < H; y += 4) {
            float g = 0.8f + 0.2f * static_cast<float>(std::sin(y * 0.05 + std::sin(y * 0.011) * 4));
            c.fillRect(0, y, W, 4, {0.2f * g, 0.13f * g, 0.08f * g, 1});
        }
        for (int x = W / 8; x < W; x += W / 4) c.fillRect(x, 0, 3, H, {0.08f, 0.05f, 0.03f, 1});
    } else if (motif == "page") {
        // A page of the book: old paper, its words in ink.
        c.gradient(0, 0, W, H, {0.86f, 0.8f, 0.66f, 1}, {0.76f, 0.68f, 0.52f, 1});
        c.strokeRect(12, 12, W - 24, H - 24, 2, {0.45f, 0.3f, 0.2f, 0.8f});
        for (int i = 0; i < 5; ++i)  // the stains of its own years
            c.blob(W * rnd(), H * rnd(), W * (0.05 + 0.1 * rnd()), H * (0.04 + 0.08 * rnd()), {0.5f, 0.38f, 0.2f, 0.12f}, 1.0);
        if (!words.empty()) {
            c.text(words, 30, 40, W - 60, std::max(12, H / 20), {0.3f, 0.05f, 0.02f, 1}, Font::Decorative);
            return;
        }
    } else if (motif == "lit") {
        // The same figure lit from behind: only its rim of light.
        paintFigure(c, cx, H * 0.95, H * 0.85, {0.9f, 0.3f, 0.2f, 0.35f});
    }
    if (!words.empty())
        c.text(words, W / 10, H * 3 / 4, W * 8 / 10, std::max(12, H / 14), {0.9f, 0.82f, 0.7f, 1}, Font::Decorative);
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
        // A control: the shape of what it does on a dark plaque.
        if (glowing) c.blob(cx, cy, cx, cy, {1.0f, 0.8f, 0.4f, 0.5f}, 1.0);
        int m = std::max(2, std::min(W, H) / 8);
        Kind k = kindOf(a.path);
        // The strip's scroll buttons are arrows, not bags.
        if (a.path.find("inventory_dx") != std::string::npos || a.path.find("inventory_sx") != std::string::npos) k = Kind::Arrow;
        Rgba col = glowing ? Rgba{0.95f, 0.8f, 0.5f, 1} : Rgba{0.72f, 0.62f, 0.48f, 1};
        if (k == Kind::Thing) {
            c.blob(cx, cy, W / 2.0 - m, H / 2.0 - m, {0.2f, 0.15f, 0.1f, 0.85f}, 0.15);
        } else {
            c.blob(cx, cy, W / 2.0 - m / 2.0, H / 2.0 - m / 2.0, {0.08f, 0.06f, 0.05f, 0.55f}, 0.5);
            bool right = a.path.find("_dx") != std::string::npos || a.path.find("change_page") != std::string::npos;
            silhouette(c, k, m * 2, m * 2, W - 4 * m, H - 4 * m, col, right ? 0.85f : 0.45f, seed);
        }
    } else if (r == "panel" || r == "icon") {
        if (a.path.find("logo") != std::string::npos) {
            c.blob(cx, cy, W / 2.0, H / 2.0, {0.1f, 0.08f, 0.1f, 0.7f}, 0.6);
            c.text("Vesper\nHall", 8, H / 4, W - 16, std::max(12, H / 5), {0.88f, 0.82f, 0.7f, 1}, Font::Decorative);
        } else if (a.path.rfind("Libro/", 0) == 0 && label.rfind("page ", 0) == 0) {
            // A page of the clue book: paper with the clue's name on it.
            std::string words = label.substr(5);
            size_t sp = words.find(' ');
            words = sp == std::string::npos ? words : words.substr(sp + 1);
            // A page of text gets its words from the text table, drawn over it.
            if (words.size() >= 2 && words.substr(words.size() - 2) == "tx") words.clear();
            paintScene(c, "page", words, seed);
        } else if (a.path.find("pop_up") != std::string::npos) {
            // The popup's plate: text is written over it, so it stays plain.
            c.blob(cx, cy, W / 2.0, H / 2.0, {0.12f, 0.09f, 0.07f, 0.92f}, 0.08);
            c.blob(cx, cy * 0.8, W * 0.4, H * 0.3, {0.25f, 0.2f, 0.15f, 0.4f}, 1.0);
        } else {
            Rgba col = shadeOf(hueColor(a.path + "|" + label, 0.3f, glowing ? 0.9f : 0.55f, 1.0f), 0.8f + (seed % 9) * 0.05f);
            Kind k = kindOf(a.path);
            silhouette(c, k, 0, 0, W, H, col, 0.65f, seed);
            // A tree is soft all round: it never ends in the picture's edge.
            if (k == Kind::Tree) c.fadeEdges(0.7);
        }
    } else if (r == "backdrop") {
        Frame f;
        f.mood = a.opts.count("mood") ? a.opts.at("mood") : "interior";
        Kind k = kindOf(a.path);
        if (a.path.find("titolo") != std::string::npos) {
            paintSplash(c);
        } else if (k == Kind::Tree || k == Kind::Car || k == Kind::Road || k == Kind::Mountains) {
            // A layer of the opening's scenery, on a clear ground.
            Rgba col = k == Kind::Car ? Rgba{0.16f, 0.17f, 0.2f, 1} : Rgba{0.05f, 0.06f, 0.08f, 1};
            if (glowing) col = {0.3f, 0.28f, 0.2f, 1};  // lit by the head lights
            if (k == Kind::Tree) {
                for (int x = -W / 20; x < W; x += W / 12 + static_cast<int>(rnd() * W / 20))
                    silhouette(c, k, x, static_cast<int>(H * (0.2 + 0.3 * rnd())), W / 6, H / 2, shadeOf(col, 0.8f + 0.4f * static_cast<float>(rnd())), 0.65f, static_cast<uint32_t>(rng()));
                c.fillRect(0, H * 9 / 10, W, H / 10, col);
            } else if (k == Kind::Car) {
                silhouette(c, k, W / 10, H / 6, W * 8 / 10, H * 2 / 3, col, 0.65f, seed);
            } else {
                silhouette(c, k, 0, H / 5, W, H * 4 / 5, col, 0.65f, seed);
            }
        } else {
            // A view of its own: its own arrangement, from its name.
            f.id = static_cast<int>(seed % 1000000);
            Canvas full(1280, 800);
            paintBackground(full, f, {}, false);
            // Scale the painted view onto the picture's own size.
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) c.blend(x, y, full.pixel(x * 1280 / W, y * 800 / H));
        }
        if (a.opts.count("plates")) paintPlates(c, a.opts.at("plates"));
    } else if (r == "clear") {
        c.clear({0, 0, 0, 0});
    } else if (r == "black") {
        c.clear({0, 0, 0, 1});
    } else if (r == "mask") {
        c.clear({0, 0, 0, 1});
        int b = std::max(1, std::min(W, H) / 20);
        c.fillRect(b, b, W - 2 * b, H - 2 * b, {1, 1, 1, 1});
    } else if (r == "rain") {
        // A thin streak down the middle, brightest low down, faded at both
        // ends and at its sides: drawn stretched and added, it reads as a
        // falling drop, not as a box.
        double half = std::max(0.6, W * 0.012);
        for (int y = 0; y < H; ++y) {
            double t = H > 1 ? y / double(H - 1) : 1;
            double along = t < 0.1 || t > 0.9 ? 0 : std::sin((t - 0.1) / 0.8 * 3.14159265);
            along *= 0.35 + 0.65 * t;
            for (int x = 0; x < W; ++x) {
                double d = std::fabs(x + 0.5 - W / 2.0) / half;
                if (d >= 1.5) continue;
                double across = d <= 0.5 ? 1 : 1 - (d - 0.5);
                c.blend(x, y, {0.75f, 0.82f, 0.95f, static_cast<float>(0.9 * along * across)});
            }
        }
    } else if (r == "smoke") {
        // Puffs inside the picture, faded out well before its edges: a
        // particle drawn turned or stretched shows no outline.
        for (int i = 0; i < 7; ++i)
            c.blob(cx + (rnd() - 0.5) * W * 0.25, cy + (rnd() - 0.5) * H * 0.25, W * (0.18 + 0.12 * rnd()),
                   H * (0.18 + 0.12 * rnd()), {0.8f, 0.8f, 0.82f, 0.14f}, 1.0);
        c.fadeEdges(0.3);
    } else if (r == "cloud") {
        for (int i = 0; i < 18; ++i)
            c.blob(W * (0.15 + 0.7 * rnd()), H * (0.3 + 0.4 * rnd()), W * (0.06 + 0.1 * rnd()), H * (0.12 + 0.16 * rnd()),
                   {0.45f, 0.48f, 0.55f, 0.25f}, 1.0);
        c.fadeEdges(0.55);
    } else if (r == "splash") {
        c.blob(cx, cy + H * 0.2, W * 0.45, H * 0.15, {0.8f, 0.85f, 0.95f, 0.5f}, 0.8);
        for (int i = 0; i < 7; ++i) {
            double ang = 3.14159 * (0.1 + 0.8 * i / 6.0);
            c.blob(cx - std::cos(ang) * W * 0.35, cy - std::sin(ang) * H * 0.35, W * 0.06, H * 0.06, {0.85f, 0.9f, 1.0f, 0.8f}, 0.6);
        }
    } else if (r == "drop") {
        // Each drop picture its own: the glint and the shade sit a little apart.
        double gx = (rnd() - 0.5) * 0.1, gy = (rnd() - 0.5) * 0.1;
        c.blob(cx, cy, W * (0.4 + 0.05 * rnd()), H * (0.4 + 0.05 * rnd()), {0.6f, 0.7f, 0.85f, 0.35f}, 0.6);
        c.blob(cx - W * (0.12 + gx), cy - H * (0.12 + gy), W * 0.12, H * 0.12, {1, 1, 1, 0.7f}, 0.8);
        c.blob(cx + W * 0.1, cy + H * 0.15, W * 0.25, H * 0.12, {0.2f, 0.25f, 0.35f, 0.3f}, 1.0);
    } else if (r == "dust") {
        c.blob(cx, cy, W / 2.0, H / 2.0, {0.95f, 0.92f, 0.85f, 0.8f}, 1.0);
    } else if (r == "flame") {
        // Every flame picture licks its own way.
        double lean = (rnd() - 0.5) * W * 0.16, tall = 0.38 + 0.1 * rnd();
        c.blob(cx, cy + H * 0.15, W * 0.42, H * 0.33, {1.0f, 0.45f, 0.08f, 0.7f}, 0.9);
        c.blob(cx + lean * 0.5, cy, W * 0.28, H * tall, {1.0f, 0.55f + 0.15f * static_cast<float>(rnd()), 0.15f, 0.7f}, 0.9);
        c.blob(cx + lean * 0.2, cy + H * 0.12, W * 0.15, H * 0.22, {1.0f, 0.95f, 0.7f, 0.9f}, 0.8);
    } else if (r == "sparks") {
        for (int i = 0; i < 9; ++i) c.blob(W * rnd(), H * rnd(), W * 0.06 + 1, H * 0.06 + 1, {1.0f, 0.75f, 0.3f, 0.95f}, 0.5);
    } else if (r == "glow") {
        Rgba col{1.0f, 0.85f, 0.55f, 0.8f};
        if (a.opts.count("color")) {
            col = namedColour(a.opts.at("color"));
            col.a = 0.8f;
        }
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
    } else if (r == "shade") {
        // A soft dark band for words read over a moving picture: dark through
        // its middle, clear at every edge, with no hard line anywhere.
        auto ramp = [](double t, double edge) {
            const double k = std::clamp(t / edge, 0.0, 1.0);
            return k * k * (3 - 2 * k);
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double u = (x + 0.5) / W, v = (y + 0.5) / H;
                const double k = ramp(u, 0.15) * ramp(1 - u, 0.15) * ramp(v, 0.2) * ramp(1 - v, 0.2);
                c.blend(x, y, {0, 0, 0, static_cast<float>(0.78 * k)});
            }
    } else if (r == "flag") {
        paintFlag(c, 0, 0, W, H, label);
    } else if (r == "noise") {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float v = 0.3f + 0.4f * static_cast<float>(rnd());
                c.blend(x, y, {v, v, v, 1});
            }
    } else if (r == "frame") {
        // An overlay with a clear middle: a border, dark corners and the name.
        int b = std::max(4, std::min(W, H) / 10 - static_cast<int>(seed % 5) * std::max(1, std::min(W, H) / 100));
        Rgba edge = shadeOf(hueColor(a.path, 0.35f, 0.16f, 0.85f), glowing ? 2.0f : 1.0f);
        c.fillRect(0, 0, W, b, edge);
        c.fillRect(0, H - b, W, b, edge);
        c.fillRect(0, b, b, H - 2 * b, edge);
        c.fillRect(W - b, b, b, H - 2 * b, edge);
        c.strokeRect(b, b, W - 2 * b, H - 2 * b, 2, {0.8f, 0.65f, 0.4f, 1});
    } else if (r == "scene") {
        std::string words;
        if (a.opts.count("words")) {
            words = a.opts.at("words");
            std::replace(words.begin(), words.end(), '_', ' ');
        }
        std::replace(words.begin(), words.end(), '|', '\n');
        paintScene(c, a.opts.count("motif") ? a.opts.at("motif") : "", words, seed);
        if (a.opts.count("plates")) paintPlates(c, a.opts.at("plates"));
    } else if (r == "ring") {
        // One band of a set of rings turning about one centre: its colour
        // between the radii of `band=OUTER,INNER`, with a bright notch that
        // shows how far it has turned; clear elsewhere, so the other rings show.
        Rgba col = namedColour(a.opts.count("color") ? a.opts.at("color") : label);
        double outer = W / 2.0, inner = W / 4.0;
        if (a.opts.count("band")) {
            std::string b = a.opts.at("band");
            size_t comma = b.find(',');
            try {
                outer = std::stod(b.substr(0, comma));
                inner = comma == std::string::npos ? outer * 0.8 : std::stod(b.substr(comma + 1));
            } catch (...) {
            }
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d < inner || d > outer) continue;
                double ang = std::atan2(dy, dx) * 180 / 3.14159265;  // 0 right, 90 down
                double edge = std::min(d - inner, outer - d);
                Rgba px = shadeOf(col, 0.75f + 0.35f * static_cast<float>(std::min(1.0, edge / 4)));
                if (std::fabs(ang + 90) < 9) px = {1, 1, 1, 1};                    // the notch at the top
                else if (std::fmod(ang + 360, 45) < 2) px = shadeOf(col, 0.45f);   // its marks
                px.a = static_cast<float>(std::min(1.0, edge));
                c.blend(x, y, px);
            }
    } else if (r == "fall") {
        c.gradient(0, 0, W, H, {0.05f, 0.05f, 0.06f, 1}, {0.0f, 0.0f, 0.0f, 1});
        for (int y = 0; y < H; y += 60) c.fillRect(0, y, W, 3, {0.15f, 0.13f, 0.12f, 1});
    } else {
        return false;
    }
    if (a.opts.count("open")) {
        Openings o;
        if (parseOpenings(a.opts.at("open"), o)) cutOpenings(c, o);
    }
    return true;
}

}  // namespace content
