// The display: window or headless surface, view rule, rendering, sprites.
//
// The 1280 x 800 design canvas fills the window and the excess is cropped,
// centred ("zoomEven"): scale = max(winW / 1280, winH / 800). The visible
// part of the canvas is (viewOriginX, viewOriginY, viewW, viewH).
//
// Headless, the output is a 1280 x 800 RGBA surface drawn by SDL's software
// renderer, showing the whole design canvas; setWindowSize() then only
// changes the view figures and windowToContent(), as a device of that size
// would see them.
//
// Blend modes are the ones every SDL renderer has, so that the software,
// opengl and opengles2 renderers draw a frame alike (the golden pictures
// are checked on the software and the opengl renderer): "add" adds the
// picture's colour weighted by its alpha; "screen" is drawn as "add" (a
// custom blend mode exists on the GPU renderers only, and the fog and rain
// are faint light over a dark night, where the two agree); "multiply" is
// SDL's colour multiply on premultiplied colours, so that transparent
// pixels leave what lies below unchanged.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/display/DisplayInternal.h"

namespace engine {

namespace {
Display* gCurrent = nullptr;
const char* kDefaultSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Video drivers that show nothing: a window on them would run unseen.
bool isWindowSystem(const char* driver) {
    if (!driver) return false;
    std::string d(driver);
    return d != "dummy" && d != "offscreen" && d != "evdev";
}

// The renderer SDL picks (accelerated first), or the one named.
SDL_Renderer* createRenderer(SDL_Window* w, const std::string& name, std::string& why) {
    if (name.empty()) {
        SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        if (!r) why = std::string("cannot create a renderer: ") + SDL_GetError();
        return r;
    }
    std::string known;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
        if (name == info.name) {
            Uint32 flags = name == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
            SDL_Renderer* r = SDL_CreateRenderer(w, i, flags);
            if (!r) why = "cannot create the renderer \"" + name + "\": " + SDL_GetError();
            return r;
        }
        known += (known.empty() ? "" : ", ") + std::string(info.name);
    }
    why = "no renderer \"" + name + "\" (this SDL has: " + known + ")";
    return nullptr;
}
}  // namespace

Display::Display(const DisplayOptions& o) : impl_(std::make_unique<Impl>(this)) {
    headless_ = o.headless;
    contentScale_ = o.contentScale > 0 ? o.contentScale : 1;
    if (headless_) {
        // In the byte order of the textures (BGRA): SDL's software renderer
        // blends a tinted or faded picture onto it with its fast blitters,
        // where another order of the output falls to its slow generic one.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kDesignW), static_cast<int>(kDesignH), 32,
                                                  SDL_PIXELFORMAT_BGRA32);
        if (!surface_) throw Error(std::string("display: cannot create the headless surface: ") + SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            SDL_FreeSurface(surface_);
            throw Error(std::string("display: cannot create the software renderer: ") + SDL_GetError());
        }
        computeView(static_cast<int>(kDesignW), static_cast<int>(kDesignH));
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw Error(std::string("display: cannot start video (no display? run with --headless): ") +
                        SDL_GetError());
        impl_->videoInit = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!isWindowSystem(driver)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            impl_->videoInit = false;
            throw Error(std::string("display: no display to open a window on (video driver \"") +
                        (driver ? driver : "") + "\"); set DISPLAY or run with --headless");
        }
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.windowWidth,
                                   o.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw Error(std::string("display: cannot open the window: ") + SDL_GetError());
        }
        std::string why;
        renderer_ = createRenderer(window_, o.renderer, why);
        if (!renderer_) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw Error("display: " + why);
        }
        int w = o.windowWidth, h = o.windowHeight;
        SDL_GetWindowSize(window_, &w, &h);
        computeView(w, h);
    }

    if (TTF_Init() == 0) impl_->ttfInit = true;
    else print(std::string("display: cannot start the font library: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    previous_ = gCurrent;
    gCurrent = this;

    SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (px) {
        SDL_FillRect(px, nullptr, SDL_MapRGBA(px->format, 255, 255, 255, 255));
        impl_->white = Texture::fromSurface(px, 1);
        SDL_FreeSurface(px);
    }

    Text::registerFont("", o.systemFontPath.empty() ? kDefaultSystemFont : o.systemFontPath);

    stage_ = Group::create();
    renderEveryFrame_ = o.renderEveryFrame.value_or(!headless_);

    if (Loop::exists()) {
        Loop& loop = Loop::current();
        impl_->loop = &loop;
        impl_->frameListener = loop.addFrameListener(
            [this](Ms now) {
                updateSprites(now);
                if (renderEveryFrame_) render();
                impl_->collectDecoded(now);
                releaseUnusedTextures();
            },
            Loop::Phase::Render);
        if (!headless_) {
            impl_->sdlListener = loop.addSdlListener([this](const void* p) {
                const SDL_Event& e = *static_cast<const SDL_Event*>(p);
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                    window_ && e.window.windowID == SDL_GetWindowID(window_))
                    computeView(e.window.data1, e.window.data2);
            });
        }
    }
}

uint64_t Display::textureBytes() const {
    uint64_t bytes = 0;
    for (const Texture* t : impl_->textures)
        if (t->tex_) bytes += 4ull * static_cast<uint64_t>(t->pw_) * static_cast<uint64_t>(t->ph_);
    return bytes;
}

namespace {
// Decoder threads: two, so that a frame's largest atlases decode side by side.
constexpr int kDecoderThreads = 2;
// Pixels made into textures from finished decodes in one loop frame, at
// most (past the first picture): the upload of a 2048 x 2048 atlas, so that
// a frame of the curtain closing is not held up for long.
constexpr uint64_t kUploadPixelsPerFrame = 2048ull * 2048ull;

double loopNow() { return Loop::exists() ? Loop::current().now() : 0.0; }
}  // namespace

void Display::prefetchPictures(const std::vector<std::string>& names, double keepMs) {
    const double now = loopNow();
    for (const std::string& n : names) {
        if (n.empty()) continue;
        const auto resolved = Texture::resolve(n);
        if (!resolved) continue;
        const std::string path = std::filesystem::path(*resolved).lexically_normal().string();
        if (auto it = impl_->pictures.find(path); it != impl_->pictures.end() && it->second) {
            // Already decoded: kept as long as asked, nothing more.
            impl_->prefetched.push_back({it->second, now + keepMs});
            continue;
        }
        const bool asked = std::any_of(impl_->prefetchQueue.begin(), impl_->prefetchQueue.end(),
                                       [&](const Impl::Ahead& a) { return a.path == path; });
        if (asked) continue;
        auto job = std::make_shared<DecodeJob>();
        job->path = path;
        if (contentScale_ >= 2) job->hdPath = hdVariant(path);
        job->limit = pictureSideLimit();
        if (!impl_->decoder) impl_->decoder = std::make_unique<PictureDecoder>(kDecoderThreads);
        impl_->decoder->submit(job);
        impl_->prefetchQueue.push_back({path, std::move(job), keepMs});
    }
}

size_t Display::prefetchPending() const { return impl_->prefetchQueue.size(); }

bool Display::prefetchNext() {
    if (impl_->prefetchQueue.empty()) return false;
    Impl::Ahead a = std::move(impl_->prefetchQueue.front());
    impl_->prefetchQueue.pop_front();
    impl_->takeAhead(a, loopNow(), true);
    return true;
}

std::shared_ptr<Texture> Display::Impl::takeAhead(const Ahead& a, double now, bool waitForThreads) {
    std::shared_ptr<Texture> t;
    // A queued decode is left to the threads when asked (and there are
    // threads to do it), else taken back.
    const bool leave = waitForThreads && decoder && decoder->threadCount() > 0;
    if (decoder && a.job && (leave || !decoder->withdraw(a.job))) {
        decoder->wait(a.job);
        if (a.job->ok) t = textureOfDecode(*a.job);
        a.job->pixels.reset();
    }
    if (t) {
        ++decodes[a.path];
        pictures[a.path] = t;
    } else {
        // Not begun, or not decoded there: the load decodes it here (it is
        // out of the queue) and says why when it cannot.
        t = Texture::load(a.path);
    }
    if (t) prefetched.push_back({t, now + a.keepMs});
    return t;
}

void Display::Impl::collectDecoded(double now) {
    if (!decoder) return;
    uint64_t uploaded = 0;
    for (size_t i = 0; i < prefetchQueue.size() && uploaded < kUploadPixelsPerFrame;) {
        if (!decoder->done(prefetchQueue[i].job)) {
            ++i;
            continue;
        }
        Ahead a = std::move(prefetchQueue[i]);
        prefetchQueue.erase(prefetchQueue.begin() + static_cast<std::ptrdiff_t>(i));
        uploaded += static_cast<uint64_t>(a.job->pixelWidth) * static_cast<uint64_t>(a.job->pixelHeight);
        takeAhead(a, now, false);
    }
}

void Display::dropPrefetched() {
    impl_->prefetched.clear();
    // Decodes not begun are taken back; one under way ends with no one
    // waiting for it.
    if (impl_->decoder)
        for (const Impl::Ahead& a : impl_->prefetchQueue) impl_->decoder->withdraw(a.job);
    impl_->prefetchQueue.clear();
}

void Display::releaseUnusedTextures() {
    const double now = Loop::exists() ? Loop::current().now() : 0.0;
    std::erase_if(impl_->prefetched, [now](const Impl::Held& h) { return h.until <= now; });
    // The cache's own reference is the last one: no image, sheet or drawer
    // shows the picture any longer.
    std::erase_if(impl_->pictures, [](const auto& e) { return !e.second || e.second.use_count() == 1; });
}

const std::map<std::string, uint64_t>& Display::pictureDecodes() const { return impl_->decodes; }

size_t Display::cachedPictureCount() const { return impl_->pictures.size(); }

std::vector<std::string> Display::shownPictures() const {
    std::vector<std::string> out;
    for (const auto& [path, tex] : impl_->pictures) {
        if (!tex) continue;
        const long held = std::count_if(impl_->prefetched.begin(), impl_->prefetched.end(),
                                        [&tex = tex](const Impl::Held& h) { return h.tex == tex; });
        if (tex.use_count() > 1 + held) out.push_back(path);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Display::cachedPictures() const {
    std::vector<std::string> out;
    out.reserve(impl_->pictures.size());
    for (const auto& e : impl_->pictures) out.push_back(e.first);
    std::sort(out.begin(), out.end());
    return out;
}

Display::~Display() {
    if (impl_->loop && Loop::exists() && &Loop::current() == impl_->loop) {
        if (impl_->frameListener) impl_->loop->removeFrameListener(impl_->frameListener);
        if (impl_->sdlListener) impl_->loop->removeSdlListener(impl_->sdlListener);
    }
    // The decoder threads drop what is queued, finish what is under way and
    // are joined before anything else goes.
    impl_->decoder.reset();
    impl_->prefetchQueue.clear();
    sprites_.clear();
    stage_.reset();
    impl_->white.reset();
    impl_->prefetched.clear();
    impl_->pictures.clear();
    // Textures still held elsewhere lose their pixels with the renderer.
    for (Texture* t : impl_->textures) {
        SDL_DestroyTexture(t->tex_);
        t->tex_ = nullptr;
        t->owner_ = nullptr;
    }
    impl_->textures.clear();
    for (auto& f : impl_->fonts) TTF_CloseFont(f.second);
    impl_->fonts.clear();
    if (impl_->ttfInit) TTF_Quit();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (impl_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);

    if (gCurrent == this) {
        gCurrent = previous_;
    } else {
        for (Display* d = gCurrent; d; d = d->previous_) {
            if (d->previous_ == this) {
                d->previous_ = previous_;
                break;
            }
        }
    }
}

Display& Display::current() {
    if (!gCurrent) throw Error("display: no display exists");
    return *gCurrent;
}

bool Display::exists() { return gCurrent != nullptr; }

void Display::computeView(int w, int h) {
    if (w <= 0 || h <= 0) return;
    // The view is a function of the window size alone.
    if (w == winW_ && h == winH_) return;
    winW_ = w;
    winH_ = h;
    scale_ = std::max(w / kDesignW, h / kDesignH);
    viewW_ = w / scale_;
    viewH_ = h / scale_;
    viewX_ = (kDesignW - viewW_) / 2;
    viewY_ = (kDesignH - viewH_) / 2;
    offX_ = -viewX_ * scale_;
    offY_ = -viewY_ * scale_;
    notifyResize();
}

void Display::notifyResize() {
    // Listeners added or removed meanwhile wait for the next resize.
    auto list = impl_->resizeListeners;
    for (auto& [id, fn] : list) {
        const bool stillThere = std::any_of(impl_->resizeListeners.begin(), impl_->resizeListeners.end(),
                                            [id = id](const auto& l) { return l.first == id; });
        if (stillThere && fn) fn();
    }
}

uint64_t Display::addResizeListener(std::function<void()> fn) {
    const ListenerId id = impl_->nextResizeListener++;
    auto tie = std::make_shared<Tie>(Tie::toCurrent("resize listener", [ref = impl_->live.ref(), id] {
        if (Display* d = ref.get()) d->removeResizeListener(id);
    }));
    if (tie->broken()) return 0;
    if (tie->owned()) fn = [tie, f = std::move(fn)] { tie->run(f); };
    impl_->resizeListeners.emplace_back(id, std::move(fn));
    return id;
}

void Display::removeResizeListener(uint64_t id) {
    std::erase_if(impl_->resizeListeners, [id](const auto& l) { return l.first == id; });
}

size_t Display::resizeListenerCount() const { return impl_->resizeListeners.size(); }

void Display::setWindowSize(int w, int h) { computeView(w, h); }

std::string Display::rendererName() const {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) return info.name;
    return {};
}

void Display::windowToContent(double wx, double wy, double& cx, double& cy) const {
    cx = wx / scale_ + viewX_;
    cy = wy / scale_ + viewY_;
}

void Display::drawFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    double s = 1, ox = 0, oy = 0;
    if (!headless_) {
        // The renderer's output may have more pixels than the window has
        // points (high-density screens): the same rule on its own size.
        int pw = winW_, ph = winH_;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        s = std::max(pw / kDesignW, ph / kDesignH);
        ox = (pw - kDesignW * s) / 2;
        oy = (ph - kDesignH * s) / 2;
    }
    RenderContext rc(renderer_);
    rc.setViewTransform(s, ox, oy);
    if (impl_->white) rc.setSolidTexture(impl_->white->sdl());
    if (headless_ && surface_) rc.setSoftwareTarget(surface_);
    stage_->draw(rc, Transform{}, 1.0);
    rc.flush();
    lastDrawCalls_ = rc.drawCalls();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Display::render() {
    drawFrame();
    if (headless_)
        SDL_RenderFlush(renderer_);
    else
        SDL_RenderPresent(renderer_);
}

SDL_Surface* Display::capture() {
    drawFrame();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Display::screenshot(const std::string& path) {
    SDL_Surface* s = capture();
    if (!s) {
        print(std::string("display: cannot read the output: ") + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) print("display: cannot write " + path + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void Display::registerSprite(std::weak_ptr<Sprite> s) { sprites_.push_back(std::move(s)); }

void Display::updateSprites(double nowMs) {
    size_t out = 0;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        if (auto sp = sprites_[i].lock()) {
            if (!sp->removed()) sp->update(nowMs);
            sprites_[out++] = sprites_[i];
        }
    }
    sprites_.resize(out);
}

}  // namespace engine
