#pragma once
// A small software painter on SDL surfaces: fills, gradients, soft shapes,
// outlines and text, saved as PNG or JPEG. Thread-safe for separate canvases;
// text rendering is serialised internally.
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace content {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1
};
Rgba mix(const Rgba& a, const Rgba& b, float t);
Rgba hueColor(const std::string& key, float sat, float val, float alpha = 1);  // a stable colour for a name

enum class Font { System, Decorative };
enum class Align { Left, Center };

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }

    void clear(const Rgba& c);                      // sets every pixel, alpha included
    void blend(int x, int y, const Rgba& c);        // one pixel, source-over
    void fillRect(int x, int y, int w, int h, const Rgba& c);
    void strokeRect(int x, int y, int w, int h, int t, const Rgba& c);
    void gradient(int x, int y, int w, int h, const Rgba& top, const Rgba& bottom);
    // An ellipse whose alpha falls off from the centre (softness 0 = hard edge, 1 = all soft).
    void blob(double cx, double cy, double rx, double ry, const Rgba& c, double softness);
    // Fades the alpha out towards the edges: kept inside the ellipse of the
    // canvas scaled by `inner`, gone at the ellipse touching the edges and
    // beyond, so that a soft picture never ends in a hard edge.
    void fadeEdges(double inner);
    // Multiplies the alpha of one pixel by k (0 clears it), so that what lies
    // behind the picture shows there.
    void fade(int x, int y, double k);
    void line(double x0, double y0, double x1, double y1, double width, const Rgba& c);
    // Text inside a box; the size shrinks until the widest line fits maxW.
    void text(const std::string& s, int x, int y, int maxW, int size, const Rgba& c, Font f = Font::System,
              Align a = Align::Center);
    // Copies a rectangle of another canvas to (dx, dy), replacing pixels.
    void copyFrom(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);
    Rgba pixel(int x, int y) const;

    bool save(const std::string& path) const;  // .png or .jpg by extension

private:
    int w_, h_;
    SDL_Surface* s_;
    uint32_t* px(int x, int y) const;
};

// Registers the font files; call once before painting text.
bool initFonts(const std::string& systemFont, const std::string& decorativeFont);
void shutdownFonts();

}  // namespace content
