// Texts through SDL2_ttf: fonts by name, wrapping, alignment, measurement.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/display/DisplayInternal.h"

namespace engine {

std::map<std::string, std::string>& fontRegistry() {
    static std::map<std::string, std::string> reg;
    return reg;
}

void Text::registerFont(const std::string& name, const std::string& path) { fontRegistry()[name] = path; }

namespace {

// "dir/Name.ttf" -> "dir/Name-Bold.ttf".
std::string boldSibling(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-Bold";
    return path.substr(0, dot) + "-Bold" + path.substr(dot);
}

}  // namespace

TTF_Font* Display::font(const std::string& name, bool bold, int pixelSize) {
    auto& reg = fontRegistry();
    auto it = reg.find(name);
    if (it == reg.end()) {
        if (impl_->warnedFonts.insert(name).second)
            print("display: no font named '" + name + "', the system font stands in");
        it = reg.find("");
        if (it == reg.end()) return nullptr;
    }
    std::string path = it->second;
    bool synthetic = false;
    if (bold) {
        std::string b = boldSibling(path);
        std::error_code ec;
        if (std::filesystem::is_regular_file(b, ec))
            path = b;
        else
            synthetic = true;
    }
    pixelSize = std::max(1, pixelSize);
    auto key = std::make_tuple(path, synthetic, pixelSize);
    auto f = impl_->fonts.find(key);
    if (f != impl_->fonts.end()) return f->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        if (impl_->warnedFonts.insert("file:" + path).second)
            print("display: cannot open the font " + path + ": " + TTF_GetError());
        // A named font that cannot be opened gives way to the system font.
        return name.empty() ? nullptr : this->font("", bold, pixelSize);
    }
    if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    impl_->fonts[key] = font;
    return font;
}

namespace {

// The largest texture side every renderer the game runs on accepts.
constexpr int kMaxTexturePixels = 8192;

int measure(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Length in bytes of the UTF-8 sequence that starts with byte c.
size_t utf8Len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Byte offset `chars` whole UTF-8 characters after `from` (at most the end).
size_t advance(const std::string& s, size_t from, size_t chars) {
    while (chars-- > 0 && from < s.size()) from = std::min(s.size(), from + utf8Len(static_cast<unsigned char>(s[from])));
    return from;
}

// Splits a word too wide for the box into pieces that fit (one character
// at least per piece); the last piece is left in rest. Each piece is the
// longest prefix of the rest that fits, found from the last piece's length
// by doubling until a prefix no longer fits and then halving the gap; only
// prefixes about a piece long are measured, so the work grows with the
// word's length (times a logarithm), never with its square.
void breakWord(TTF_Font* f, const std::string& word, int maxW, std::vector<std::string>& out, std::string& rest) {
    size_t start = 0;
    size_t guess = 1;   // characters in the last piece
    while (start < word.size()) {
        // Whether the first n characters of the rest fit; `whole` tells
        // that they are all the rest.
        bool whole = false;
        auto fitsN = [&](size_t n) {
            size_t end = advance(word, start, n);
            whole = end >= word.size();
            return measure(f, word.substr(start, end - start)) <= maxW;
        };
        size_t lo = 0, hi = 0;   // lo characters fit (0: not even one), hi do not
        if (fitsN(guess)) {
            if (whole) break;
            lo = guess;
            hi = guess * 2;
            bool allFit = false;
            while (fitsN(hi)) {
                if ((allFit = whole)) break;
                lo = hi;
                hi *= 2;
            }
            if (allFit) break;   // the whole rest fits: it is the last piece
        } else {
            hi = guess;
            for (lo = guess / 2; lo > 0 && !fitsN(lo); lo /= 2) hi = lo;
        }
        while (hi - lo > 1) {
            size_t mid = lo + (hi - lo) / 2;
            if (fitsN(mid)) lo = mid;
            else hi = mid;
        }
        lo = std::max<size_t>(lo, 1);   // a character wider than the box stands alone
        size_t cut = advance(word, start, lo);
        if (cut >= word.size()) break;
        out.push_back(word.substr(start, cut - start));
        start = cut;
        guess = lo;
    }
    rest = word.substr(start);
}

// Lines of the text: paragraphs split at '\n'; with maxW > 0 each paragraph
// wraps at spaces to lines no wider than maxW pixels.
std::vector<std::string> wrapLines(TTF_Font* f, const std::string& text, int maxW) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (maxW <= 0) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t p = 0;
            bool any = false;
            while (p <= para.size()) {
                size_t sp = para.find(' ', p);
                std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                p = sp == std::string::npos ? para.size() + 1 : sp + 1;
                if (word.empty()) continue;
                std::string cand = line.empty() ? word : line + " " + word;
                if (measure(f, cand) <= maxW) {
                    line = cand;
                } else {
                    if (!line.empty()) lines.push_back(line);
                    breakWord(f, word, maxW, lines, line);
                }
                any = true;
            }
            if (!line.empty() || !any) lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

std::shared_ptr<Text> Text::create(const TextOptions& o) {
    auto t = std::shared_ptr<Text>(new Text());
    t->opt_ = o;
    return t;
}

void Text::setText(const std::string& s) {
    if (s == opt_.text) return;
    opt_.text = s;
    dirty_ = true;
}

void Text::setSize(double s) {
    if (s == opt_.size) return;
    opt_.size = s;
    dirty_ = true;
}

void Text::layout() const {
    if (!Display::exists()) return;  // keeps the last measure until a display exists
    if (!dirty_ && !(tex_ && !tex_->sdl())) return;
    dirty_ = false;
    tex_.reset();
    tw_ = th_ = 0;
    lines_ = 0;
    Display& d = Display::current();
    double cs = std::max(1.0, d.contentScale());  // texts are drawn at the content scale
    int px = static_cast<int>(std::lround(opt_.size * cs));
    TTF_Font* f = d.font(opt_.font, opt_.bold, px);
    if (!f) return;
    int maxW = opt_.width > 0 ? static_cast<int>(std::floor(opt_.width * cs)) : 0;
    std::vector<std::string> lines = wrapLines(f, opt_.text, maxW);
    lines_ = static_cast<int>(lines.size());
    int skip = TTF_FontLineSkip(f), fh = TTF_FontHeight(f);
    std::vector<int> widths;
    int widest = 0;
    for (auto& l : lines) {
        widths.push_back(measure(f, l));
        widest = std::max(widest, widths.back());
    }
    int W = maxW > 0 ? static_cast<int>(std::ceil(opt_.width * cs)) : widest;
    int H = (lines_ - 1) * skip + fh;
    tw_ = W / cs;
    th_ = H / cs;
    if (W <= 0 || H <= 0 || widest <= 0) return;
    // No texture is made larger than a renderer takes: the lines of a text
    // taller than that are measured but not drawn past it.
    W = std::min(W, kMaxTexturePixels);
    H = std::min(H, kMaxTexturePixels);
    SDL_Surface* comp = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!comp) return;
    // Transparent white: glyphs blended onto it keep their white colour,
    // and the fill tints the whole text when drawn.
    SDL_FillRect(comp, nullptr, SDL_MapRGBA(comp->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size() && static_cast<long>(i) * skip < H; ++i) {
        if (widths[i] <= 0) continue;
        SDL_Surface* ls = TTF_RenderUTF8_Blended(f, lines[i].c_str(), white);
        if (!ls) continue;
        int x = 0;
        if (opt_.align == TextAlign::Center)
            x = (W - ls->w) / 2;
        else if (opt_.align == TextAlign::Right)
            x = W - ls->w;
        SDL_Rect dst{x, static_cast<int>(i) * skip, ls->w, ls->h};
        SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(ls, nullptr, comp, &dst);
        SDL_FreeSurface(ls);
    }
    tex_ = Texture::fromSurface(comp, cs);
    SDL_FreeSurface(comp);
}

int Text::lineCount() const {
    layout();
    return lines_;
}

double Text::width() const {
    layout();
    return opt_.width > 0 ? opt_.width : tw_;
}

double Text::height() const {
    layout();
    return opt_.height > 0 ? opt_.height : th_;
}

bool Text::setProperty(std::string_view prop, double v) {
    if (prop == "size") {
        setSize(v);
        return true;
    }
    return DisplayObject::setProperty(prop, v);
}

std::optional<double> Text::property(std::string_view prop) const {
    if (prop == "size") return opt_.size;
    return DisplayObject::property(prop);
}

Bounds Text::localBounds() const { return Bounds{0, 0, width(), height()}; }

void Text::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    if (!isVisible) return;
    layout();
    if (!tex_ || !tex_->sdl()) return;
    double a = parentAlpha * std::clamp(alpha, 0.0, 1.0) * fill.a;
    if (a <= 0) return;
    Transform t = parentT * localTransform();
    double ps = tex_->pixelScale();
    double w = tex_->pixelWidth() / ps, h = tex_->pixelHeight() / ps;
    // A fixed height clips the lines below it.
    if (opt_.height > 0 && h > opt_.height) h = opt_.height;
    double xs[4], ys[4];
    t.apply(0, 0, xs[0], ys[0]);
    t.apply(w, 0, xs[1], ys[1]);
    t.apply(w, h, xs[2], ys[2]);
    t.apply(0, h, xs[3], ys[3]);
    const double u[4] = {0, w * ps, w * ps, 0}, v[4] = {0, 0, h * ps, h * ps};
    Color c{fill.r, fill.g, fill.b, static_cast<float>(a)};
    rc.quad(tex_->sdlFor(blendMode), tex_->pixelWidth(), tex_->pixelHeight(), u, v, xs, ys, c, blendMode);
}

}  // namespace engine
