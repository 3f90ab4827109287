#pragma once
// The display tree and its renderer.
//
// Ownership: a display object is owned by its parent group (shared_ptr in the
// group's child list). Game code may keep shared_ptr or weak_ptr handles; an
// object taken out of the tree with removeSelf() is inert (removed() is true,
// it draws nothing and takes no touches) but stays valid while someone holds
// it. Tweens, timers and callbacks hold weak_ptr, so a gone target is a no-op.
//
// Coordinates are content units of the 1280 x 800 design canvas.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Vertex;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Group;
class Display;
class Loop;
struct TouchEvent;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class BlendMode { Normal, Add, Multiply, Screen };

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Transform operator*(const Transform& o) const;  // this after o
    void apply(double x, double y, double& ox, double& oy) const;
    Transform inverse() const;
};

struct DecodeJob;

// A GPU (or software renderer) texture. Created on the current Display.
class Texture {
public:
    ~Texture();
    int width() const { return w_; }    // base (design) pixels
    int height() const { return h_; }
    SDL_Texture* sdl() const { return tex_; }
    // Size of the texture in its own pixels (width() * pixelScale()).
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    // Scale of the pixels to base pixels (2 for an "@HD" variant).
    double pixelScale() const { return pixelScale_; }
    // The SDL texture to draw with in a blend mode: "multiply" blends a
    // twin whose colours are premultiplied by their alpha, so that
    // transparent pixels leave what lies below unchanged. The twin is made
    // on first use. Every drawer of pictures (images, texts, particles)
    // draws with this one.
    SDL_Texture* sdlFor(BlendMode mode) const;
    // The smallest rectangle of the texture's own pixels that holds every
    // pixel not wholly transparent: known for the small pictures the game
    // decodes itself (particles, sprites: up to 512 x 512 pixels), whose
    // drawers may then fill only that part; else the whole texture. Empty
    // (w or h 0) for a picture with nothing visible.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    const PixelRect& visibleRect() const { return visible_; }
    // Finds the rectangle in rows of B, G, R, A bytes.
    static PixelRect visiblePart(const uint8_t* pixels, int w, int h, int pitch);

    // The picture of a file: an absolute path, or a name in the resource
    // folder (every relative picture name is one, whatever the working
    // folder). Takes the "@HD" variant (name@HD.png) when the content
    // scale is 2 or more and it exists. A ".png" must hold a PNG and a
    // ".jpg" a JPEG; the header is read first and a picture larger than
    // the texture limit (8192 pixels a side, or the renderer's own) is
    // refused before it is decoded. Returns nullptr and prints a console
    // line ("cannot load the picture ...") on failure.
    //
    // The display keeps one texture per file: every load of a file still
    // shown by someone returns the same texture, decoded once. A texture no
    // one holds any longer is released at the end of the loop frame
    // (Display::releaseUnusedTextures), so a picture that the old and the
    // new frame of a frame change both show is never decoded again.
    // Everything an image draws with (tint, alpha, blend mode) goes with
    // each draw, never into the shared texture.
    static std::shared_ptr<Texture> load(const std::string& path);
    // The absolute path a picture name stands for (see load); nothing when
    // the name is no safe resource name or there is no loop to ask.
    static std::optional<std::string> resolve(const std::string& path);
    // Makes a texture of a copy of the surface's pixels (the caller keeps
    // the surface). nullptr without a Display.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* s, double pixelScale = 1.0);

    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    friend class Display;
    friend std::shared_ptr<Texture> textureOfDecode(const DecodeJob& job);
    // Takes an SDL texture made on the current display's renderer.
    static std::shared_ptr<Texture> adopt(SDL_Texture* tex, int pixelW, int pixelH, double pixelScale);
    SDL_Texture* tex_ = nullptr;
    Display* owner_ = nullptr;    // the display whose renderer holds tex_
    int w_ = 0, h_ = 0;
    int pw_ = 0, ph_ = 0;
    double pixelScale_ = 1.0;
    PixelRect visible_;
    mutable std::shared_ptr<Texture> premultiplied_;
    mutable bool premultipliedTried_ = false;
};

// What RenderContext::quad() makes of a quad, kept by a drawer to send again
// while nothing of it changes: Kind::Plain, its four vertices as quad()
// emits them (without their colour); Kind::Culled, nothing (it lies outside
// the clip); Kind::Other, a quad that must go through quad() itself.
struct PreparedQuad {
    enum class Kind { Other, Plain, Culled } kind = Kind::Other;
    // A plain quad is upright: its corners (x0, y0), (x1, y0), (x1, y1),
    // (x0, y1) in pixels, with the texture coordinates (u0, v0) to (u1, v1)
    // alike.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// One packed rectangle of an atlas; trimmed frames carry their source canvas.
struct SheetFrame {
    int x = 0, y = 0, width = 0, height = 0;
    bool trimmed = false;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};

// An atlas: one texture and its frames (indexed from 1, as the game counts).
class ImageSheet {
public:
    static std::shared_ptr<ImageSheet> create(std::shared_ptr<Texture> tex, std::vector<SheetFrame> frames);
    // Loads the atlas picture from a path; nullptr on failure.
    static std::shared_ptr<ImageSheet> load(const std::string& path, std::vector<SheetFrame> frames);
    const std::shared_ptr<Texture>& texture() const { return tex_; }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    const SheetFrame* frame(int index1) const;  // nullptr when out of range
private:
    std::shared_ptr<Texture> tex_;
    std::vector<SheetFrame> frames_;
};

// One of a display object's placing numbers (x, y, rotation, the scales and
// the anchor). It reads and writes as a double; every write counts in its
// object's count of moves, from which a drawer tells that the object has not
// moved since its last draw without looking at the numbers.
class PlacedNumber {
public:
    PlacedNumber(uint64_t* moves, double v) : moves_(moves), v_(v) {}
    // An object's numbers stay its own: they are not copied with it.
    PlacedNumber(const PlacedNumber&) = delete;
    // Never made from a number: so a conditional with a placing number on
    // one side and another number on the other (`p ? p->x : 0`, which would
    // take the int's type) does not compile; such a side reads value().
    PlacedNumber(double) = delete;
    PlacedNumber& operator=(const PlacedNumber& o) { return *this = o.v_; }
    PlacedNumber& operator=(double v) {
        v_ = v;
        ++*moves_;
        return *this;
    }
    PlacedNumber& operator+=(double d) { return *this = v_ + d; }
    PlacedNumber& operator-=(double d) { return *this = v_ - d; }
    PlacedNumber& operator*=(double d) { return *this = v_ * d; }
    PlacedNumber& operator/=(double d) { return *this = v_ / d; }
    operator double() const { return v_; }
    double value() const { return v_; }

private:
    uint64_t* moves_;
    double v_;
};

// Base of everything in the tree. Aligned to a cache line, so that what a
// draw reads lies in known lines of the object (see Group::draw).
class alignas(64) DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject();

    // -- transform and look --
    // (What the draw of an unmoved picture reads comes first, in the
    // object's first cache line.)
protected:
    // Writes of the placing numbers so far (see PlacedNumber).
    uint64_t moves_ = 0;
public:
    double alpha = 1;
    Color fill{1, 1, 1, 1};       // tint for images, colour for shapes and texts
    BlendMode blendMode = BlendMode::Normal;
    bool isVisible = true;
    // Invisible (alpha 0 or isVisible false) objects take touches only when set.
    bool isHitTestable = false;
protected:
    // Set on the objects that Image::draw draws as they stand (images and
    // sprites, by their makers): a group draws those without a virtual call.
    bool drawsAsImage_ = false;
public:
    PlacedNumber x{&moves_, 0}, y{&moves_, 0};
    PlacedNumber rotation{&moves_, 0};  // degrees, clockwise
    PlacedNumber xScale{&moves_, 1}, yScale{&moves_, 1};
    PlacedNumber anchorX{&moves_, 0.5}, anchorY{&moves_, 0.5};
    std::string name;             // for debugging and the driver

    // Natural size in local units (before scaling). Setting width/height
    // scales images to that size; shapes resize.
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    virtual void setWidth(double) {}
    virtual void setHeight(double) {}

    // Number properties by name, for tweens and the driver: x, y, rotation,
    // alpha, xScale, yScale, width, height, anchorX, anchorY; subclasses add
    // their own (e.g. a text's "size"). Returns false / nullopt when unknown.
    virtual bool setProperty(std::string_view prop, double v);
    virtual std::optional<double> property(std::string_view prop) const;

    // -- tree --
    Group* parent() const { return parent_; }
    // Takes the object out of its parent. Safe during a touch dispatch.
    void removeSelf();
    bool removed() const { return removed_; }
    void toFront();
    void toBack();

    // -- geometry --
    // Local transform (position, rotation, scale); anchors are applied by
    // the object's own local bounds.
    Transform localTransform() const;
    // Transform from local to content (design canvas) coordinates.
    Transform contentTransform() const;
    // Local rectangle of the object's own drawing, before transform.
    virtual Bounds localBounds() const;
    Bounds contentBounds() const;
    void localToContent(double lx, double ly, double& cx, double& cy) const;
    void contentToLocal(double cx, double cy, double& lx, double& ly) const;
    // Whether the object and every ancestor are in the stage, visible
    // (isVisible; alpha is not looked at).
    bool onStage() const;
    // Whether the object hangs in the current display's stage, through
    // parents none of which was removed (visibility not looked at).
    bool inStage() const;
    // Alpha multiplied down from the stage; 0 when the object or an
    // ancestor has isVisible false, or the object is out of the stage.
    double effectiveAlpha() const;

    // -- touch --
    // A touch listener returns true to consume the touch; false lets the
    // object's next listener, then the objects below, have it. Listeners run
    // in the order added. A listener added during a dispatch waits for the
    // next event; listeners cleared during one (by a listener of the same
    // object, say) do not run for the rest of it.
    using TouchListener = std::function<bool(const TouchEvent&)>;
    void addTouchListener(TouchListener fn);
    void clearTouchListeners();
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    // Called by the input layer; runs the listeners (through the error
    // boundary) and returns whether one consumed the event.
    bool dispatchTouch(const TouchEvent& e);
    // Whether a content point hits this object's own area (not children).
    virtual bool hitTest(double cx, double cy) const;

    // Rendering: emits this object's own geometry. Groups draw children.
    virtual void draw(class RenderContext& rc, const Transform& parentT, double parentAlpha) const;

protected:
    DisplayObject() = default;
    friend class Group;
    Group* parent_ = nullptr;
    std::vector<TouchListener> touchListeners_;
    uint64_t listenerClears_ = 0;   // clearTouchListeners calls so far
    bool removed_ = false;
    // Offset of the anchor point in local units, from anchorBox().
    void anchorOffset(double& ox, double& oy) const;
    // The box that anchorX/anchorY refer to; localBounds() unless the object
    // says otherwise (a trimmed sheet image: its whole source canvas; a
    // line or a group without anchorChildren: its origin).
    virtual Bounds anchorBox() const { return localBounds(); }
    // Where local coordinates (localToContent/contentToLocal) have their
    // origin, in the geometry units of localBounds(): the anchor point for
    // drawn objects, the children's origin for groups.
    virtual void localOrigin(double& ox, double& oy) const { anchorOffset(ox, oy); }
};

using ObjectPtr = std::shared_ptr<DisplayObject>;
using ObjectRef = std::weak_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> create(Group* parent = nullptr);

    // Children in drawing order (first drawn first, so last is on top).
    const std::vector<ObjectPtr>& children() const { return children_; }
    int numChildren() const { return static_cast<int>(children_.size()); }
    // Inserts (or moves) obj at index (0-based; clamped), or on top. An
    // object that was removed stays out (removal is final), and a group
    // cannot be put inside itself; both print a console line.
    void insert(ObjectPtr obj);
    void insert(int index, ObjectPtr obj);
    // Removes a child (as its removeSelf()); removeAll removes every child.
    void remove(DisplayObject* obj);
    void removeAll();
    int indexOf(const DisplayObject* obj) const;

    // When true the group's children are placed relative to its anchor
    // (anchorX/anchorY over the children's bounds). Off by default: the
    // group's origin is its position.
    bool anchorChildren = false;

    // Clip the group's drawing and hits to a content-space rectangle given in
    // the group's local units (the scroll view and some puzzles).
    std::optional<Bounds> mask;

    Bounds localBounds() const override;
    bool hitTest(double, double) const override { return false; }
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;

    // Make an object of type T (constructed with args) as the top child.
    template <class T, class... A>
    std::shared_ptr<T> add(A&&... args) {
        auto o = T::create(std::forward<A>(args)...);
        insert(o);
        return o;
    }

    ~Group() override;

protected:
    Group() = default;
    // The children's transform at the last draw, and its number (see
    // RenderContext::ParentStamp; 0 before the first draw).
    mutable Transform drawnT_;
    mutable uint64_t drawnStamp_ = 0;
    Bounds anchorBox() const override;
    void localOrigin(double& ox, double& oy) const override { ox = oy = 0; }
    std::vector<ObjectPtr> children_;
};

// A picture from a file or from a frame of an atlas.
class Image : public DisplayObject {
public:
    // From a file at its natural size (or at w x h when given). nullptr and
    // a console line when the picture cannot be loaded.
    static std::shared_ptr<Image> create(const std::string& path);
    static std::shared_ptr<Image> create(const std::string& path, double w, double h);
    static std::shared_ptr<Image> create(std::shared_ptr<Texture> tex, double w, double h);
    // From a sheet frame (1-based index), at the size given or the packed
    // rectangle's size. Placed by the trimmed-frame rule: the object stands
    // as its whole source canvas, the rectangle's pixels drawn at
    // -(sourceWidth/2, sourceHeight/2) + (sourceX, sourceY) from the centre.
    static std::shared_ptr<Image> create(std::shared_ptr<ImageSheet> sheet, int frameIndex);
    static std::shared_ptr<Image> create(std::shared_ptr<ImageSheet> sheet, int frameIndex, double w, double h);

    double width() const override { return w_; }
    double height() const override { return h_; }
    void setWidth(double w) override;
    void setHeight(double h) override;
    Bounds localBounds() const override;
    bool hitTest(double cx, double cy) const override;
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;

    const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }
    int frameIndex() const { return frameIndex_; }
    const std::shared_ptr<Texture>& texture() const { return tex_; }

protected:
    Image() = default;
    // The last draw's quad and what it was worked out from: drawn again
    // unmoved, under the same parent transform and view, the image sends the
    // same vertices without working them out again. What changes the
    // picture's own size or frame (setSheetFrame, setWidth, setHeight) drops
    // the quad. Laid out, with tex_, for the draw of an unmoved image to read
    // two cache lines here.
    struct DrawCache {
        uint64_t moves = 0;  // the object's moves_ then
        uint64_t viewStamp = 0;
        // The number of the parent transform (see RenderContext::
        // ParentStamp), or 0 with the transform itself in `parent`.
        uint64_t parentStamp = 0;
        // Kind::Other until worked out (and again once dropped).
        PreparedQuad quad;
        Transform parent;
    };
    mutable DrawCache cache_;
    // The picture: set when the image is made, never changed after.
    std::shared_ptr<Texture> tex_;
    friend class Group;
    // What draw() does, inlined into a group's loop over its children.
    void drawHere(RenderContext& rc, const Transform& parentT, double parentAlpha) const;
    // The quad worked out again (and kept) and sent: the part of draw() for
    // an image that changed, apart so that the rest stays small.
    [[gnu::noinline]] void drawChanged(RenderContext& rc, const Transform& parentT, const Color& c,
                                       SDL_Texture* sdl) const;
    Bounds anchorBox() const override;
    // Sets the picture to a sheet frame at w x h (the canvas scales along).
    void setSheetFrame(int frameIndex, double w, double h);
    std::shared_ptr<ImageSheet> sheet_;
    int frameIndex_ = 0;
    double w_ = 0, h_ = 0;        // shown size of the picture's pixels
    // Canvas (for trimmed frames) that anchors and bounds refer to.
    double canvasW_ = 0, canvasH_ = 0, offX_ = 0, offY_ = 0;
};

// A sprite plays named frame sequences from a sheet.
struct SpriteSequence {
    std::string name;
    std::vector<int> frames;      // 1-based sheet frame indices
    double time = 1000;           // ms for the whole sequence
    int loopCount = 0;            // 0 = for ever
};

class Sprite : public Image {
public:
    static std::shared_ptr<Sprite> create(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> seqs);
    void setSequence(const std::string& name);
    void play();
    void pause();
    void setFrame(int indexInSequence);  // 1-based
    int frame() const { return frameInSeq_; }
    bool isPlaying() const { return playing_; }
    const std::string& sequence() const { return seq_; }
    // Called every frame by the display (advances with the loop clock).
    void update(double nowMs);

protected:
    Sprite() = default;
    const SpriteSequence* current() const;
    void showFrame();
    std::vector<SpriteSequence> seqs_;
    std::string seq_;
    int frameInSeq_ = 1;
    bool playing_ = false;
    double startMs_ = 0;
    int loopsDone_ = 0;
    double pausedAt_ = -1;        // ms into the sequence when paused, else -1
};

class Rect : public DisplayObject {
public:
    static std::shared_ptr<Rect> create(double x, double y, double w, double h, double cornerRadius = 0);
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setWidth(double w) override { w_ = w; }
    void setHeight(double h) override { h_ = h; }
    Bounds localBounds() const override;
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;
    Color stroke{0, 0, 0, 0};
    double strokeWidth = 0;
    double cornerRadius = 0;
protected:
    Rect() = default;
    double w_ = 0, h_ = 0;
};

class Circle : public DisplayObject {
public:
    static std::shared_ptr<Circle> create(double x, double y, double radius);
    double width() const override { return 2 * r_; }
    double height() const override { return 2 * r_; }
    Bounds localBounds() const override;
    bool hitTest(double cx, double cy) const override;
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;
    double radius() const { return r_; }
    void setRadius(double r) { r_ = r; }
    Color stroke{0, 0, 0, 0};
    double strokeWidth = 0;
protected:
    Circle() = default;
    double r_ = 0;
};

// A polyline. Its position is its first point; the points (also those
// appended later) are given in the parent's units of the creation. Anchors
// have no effect on a line.
class Line : public DisplayObject {
public:
    static std::shared_ptr<Line> create(double x1, double y1, double x2, double y2);
    void append(double x, double y);
    Bounds localBounds() const override;
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;
    double strokeWidth = 1;       // the line's colour is `fill`
protected:
    Line() = default;
    Bounds anchorBox() const override { return {}; }
    std::vector<std::array<double, 2>> pts_;  // relative to the first point
    double x0_ = 0, y0_ = 0;      // the first point as created
};

enum class TextAlign { Left, Center, Right };

struct TextOptions {
    std::string text;
    std::string font;             // "" = the system font; else a font name
    bool bold = false;
    double size = 20;
    double width = 0;             // 0 = one line, natural width; else wrap
    double height = 0;            // 0 = automatic
    TextAlign align = TextAlign::Left;
};

class Text : public DisplayObject {
public:
    static std::shared_ptr<Text> create(const TextOptions& o);
    void setText(const std::string& t);
    const std::string& text() const { return opt_.text; }
    void setSize(double s);
    double size() const { return opt_.size; }
    double width() const override;
    double height() const override;
    bool setProperty(std::string_view prop, double v) override;
    std::optional<double> property(std::string_view prop) const override;
    Bounds localBounds() const override;
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;
    const TextOptions& options() const { return opt_; }

    // Registers a TTF file under a font name ("Trinigan FG", ...). The
    // system font is registered under "" at display start. Bold text takes
    // the file's "-Bold" sibling (Name-Bold.ttf) when there is one, else
    // the font's synthetic bold style.
    static void registerFont(const std::string& name, const std::string& path);
    // Number of lines of the last layout (after wrapping).
    int lineCount() const;
protected:
    Text() = default;
    void layout() const;
    TextOptions opt_;
    mutable bool dirty_ = true;
    mutable std::shared_ptr<Texture> tex_;
    mutable double tw_ = 0, th_ = 0;
    mutable int lines_ = 0;
};

// Batched drawing: collects textured and coloured triangles and sends them
// with SDL_RenderGeometry, flushing when texture or blend mode changes.
class RenderContext {
public:
    explicit RenderContext(SDL_Renderer* r);
    ~RenderContext();
    // Quad of texture pixels (u0..u1, v0..v1 in texture pixels) onto 4
    // content-space corners (tl, tr, br, bl). tex may be nullptr (solid).
    // c is the final colour (tint and alpha already multiplied in).
    void quad(SDL_Texture* tex, int texW, int texH, const double u[4], const double v[4],
              const double xs[4], const double ys[4], const Color& c, BlendMode mode);
    // The content-to-pixel mapping and the clip in force, as a number: a
    // quad worked out under an equal number lands on the same pixels. A
    // number stands for one mapping and clip only, in this context and in
    // every later one of the thread; the ones seen last keep their numbers
    // (an older one comes back with a new number). 0 is never one.
    uint64_t viewStamp() const { return viewStamp_; }
    // The transform a group draws its children with, and a number that a
    // group gives it anew whenever its value changes (never 0, never given
    // twice). A drawer handed that very transform can tell from the number
    // alone that it is the one it last drew under; any other transform has
    // to be looked at.
    struct ParentStamp {
        const Transform* transform = nullptr;
        uint64_t stamp = 0;
    };
    const ParentStamp& parentStamp() const { return parentStamp_; }
    // Sets the transform and number in force; returns the ones before.
    ParentStamp swapParentStamp(ParentStamp p) {
        const ParentStamp before = parentStamp_;
        parentStamp_ = p;
        return before;
    }
    static uint64_t newParentStamp();
    using QuadVertices = PreparedQuad;
    void prepareQuad(int texW, int texH, const double u[4], const double v[4], const double xs[4],
                     const double ys[4], QuadVertices& out) const;
    // Sends a quad prepared as Kind::Plain under the key in force, in colour c.
    void plainQuad(SDL_Texture* tex, const QuadVertices& q, const Color& c, BlendMode mode);
    // A list of triangles (nverts a multiple of 3): xy in content units,
    // uv normalised to 0..1 (ignored, may be nullptr, when tex is nullptr).
    void triangles(SDL_Texture* tex, const float* xy, const float* uv, int nverts, const Color& c, BlendMode mode);
    // Clips the drawing to a content rectangle (intersected with the clip
    // in force); popClip restores the one before.
    void pushClip(const Bounds& contentRect);
    void popClip();
    void flush();
    // Content-to-pixel mapping set by the display.
    void setViewTransform(double scale, double offX, double offY);
    SDL_Renderer* sdl() const { return r_; }
    uint64_t drawCalls() const { return calls_; }
    // A 1 x 1 white texture that solid geometry is drawn with (tinted by
    // the vertex colour), so blend modes act alike on shapes and pictures.
    // Without one, solid geometry goes untextured.
    void setSolidTexture(SDL_Texture* white);
    // The surface a software renderer draws into. Given, the upright quads
    // that SDL would blit one pixel at a time through its generic path (a
    // picture faded or tinted, "add", a solid colour) are drawn straight
    // into it by the same arithmetic, in draw order, and so are turned
    // quads ("blend" or "add"), each pixel taking the texel under its
    // centre; the rest (stretched upright pictures, quarter turns,
    // "multiply") still goes to SDL. Only for a surface and textures of
    // SDL_PIXELFORMAT_ARGB8888.
    void setSoftwareTarget(SDL_Surface* target);
    // For measuring the tree's own cost: every batch goes to `sink` instead
    // of SDL_RenderGeometry (the renderer draws nothing; the batch still
    // counts as a draw call). An empty sink draws again.
    using BatchSink = std::function<void(SDL_Texture* tex, const SDL_Vertex* verts, int nverts,
                                         const int* indices, int nindices)>;
    void discardBatchesInto(BatchSink sink);
    // The batch itself, for the display's own drawers (see RenderBatch.h).
    struct Impl;
    Impl& impl() const { return *impl_; }
private:
    std::unique_ptr<Impl> impl_;
    SDL_Renderer* r_;
    uint64_t calls_ = 0;
    // Kept up to date by every change of the mapping or the clip, so that
    // a drawer reads it without a call.
    uint64_t viewStamp_ = 0;
    ParentStamp parentStamp_;
    void refreshViewStamp();

};

// Window or headless surface, the stage, the view globals.
struct DisplayOptions {
    bool headless = false;        // software renderer on a 1280 x 800 surface
    int windowWidth = 1280, windowHeight = 800;
    std::string title = "Vesper Hall";
    double contentScale = 1;      // 2+ takes the "@HD" pictures
    std::string systemFontPath;   // TTF used for the system font ("" = DejaVu Sans)
    // The SDL renderer of a window: "" = the one SDL picks (accelerated
    // first), else its name ("opengl", "opengles2", "software"). A name SDL
    // does not have makes the display fail to start, saying which it has.
    std::string renderer;
    // Render at every loop frame. Absent: on for a window, off headless,
    // where render() and screenshot() draw when asked.
    std::optional<bool> renderEveryFrame;
};

class Display {
public:
    static constexpr double kDesignW = 1280, kDesignH = 800;

    // Opens the window (or the headless surface). Throws Error, saying why,
    // when it cannot; also when the video driver shows nothing (SDL's
    // "dummy" or "offscreen" drivers, e.g. with no display), so that a
    // windowed run never runs unseen.
    explicit Display(const DisplayOptions& o);
    ~Display();
    static Display& current();
    static bool exists();

    Group& stage() { return *stage_; }
    std::shared_ptr<Group> stagePtr() { return stage_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool headless() const { return headless_; }
    double contentScale() const { return contentScale_; }

    // Visible area of the design canvas under the "zoomEven" rule (fill the
    // window, crop the excess, centred).
    double viewOriginX() const { return viewX_; }
    double viewOriginY() const { return viewY_; }
    double viewW() const { return viewW_; }
    double viewH() const { return viewH_; }
    // Recomputes the view after a window resize (or for tests, as a resize
    // of the window the display can be told of headless too).
    void setWindowSize(int w, int h);
    // Calls fn after every change of the window size (the window's own
    // resizes and setWindowSize), once the view above holds the new area; a
    // size equal to the one in force changes nothing and calls nothing.
    // A listener added while a lifetime is current is removed when that
    // lifetime ends, and runs with it current. Returns 0 (and adds nothing)
    // when the current lifetime has ended.
    uint64_t addResizeListener(std::function<void()> fn);
    void removeResizeListener(uint64_t id);
    size_t resizeListenerCount() const;
    // Window pixels to design units (for mouse and touch input).
    void windowToContent(double wx, double wy, double& cx, double& cy) const;
    // The window size (in window coordinates) the view was computed for.
    int windowWidth() const { return winW_; }
    int windowHeight() const { return winH_; }

    // Clears and draws the whole tree; presents on a window.
    void render();
    // Draws and writes a PNG of the 1280 x 800 output. False on failure.
    bool screenshot(const std::string& path);
    // Draws and returns a copy of the output (RGBA32); the caller frees it
    // with SDL_FreeSurface. nullptr on failure.
    SDL_Surface* capture();
    // Whether the Render-phase frame listener draws every frame.
    bool renderEveryFrame() const { return renderEveryFrame_; }
    void setRenderEveryFrame(bool on) { renderEveryFrame_ = on; }
    // Draw calls of the last render (for the benchmarks and the meter).
    uint64_t lastDrawCalls() const { return lastDrawCalls_; }
    // Memory of the textures this display holds now, in bytes: 4 bytes per
    // pixel of every live texture (pictures, sheets, texts, twins). What the
    // renderer allocates beside that is not counted.
    uint64_t textureBytes() const;
    // Drops the cached pictures that no one holds any longer (the display's
    // frame listener calls it after every loop frame).
    void releaseUnusedTextures();
    // The pictures decoded from files so far, with how many times each was
    // (a path decoded again after it was released counts again).
    const std::map<std::string, uint64_t>& pictureDecodes() const;
    // Decodes pictures ahead of their first use on two decoder threads (the
    // frame listener makes textures of what they finished), each kept for
    // keepMs of the loop clock from its texture even while no one shows it:
    // a scene change asks for the next frame's pictures while its curtain
    // closes, so that the frame's build finds them decoded. Names as for
    // Texture::load; ones already cached or asked for are skipped.
    void prefetchPictures(const std::vector<std::string>& names, double keepMs);
    // Pictures asked for by prefetchPictures and not made textures yet.
    size_t prefetchPending() const;
    // Lets go of every picture decoded ahead and forgets the ones not
    // decoded yet: the frame they were asked for is built and holds what it
    // shows (the scene manager calls it after a new scene's create step).
    void dropPrefetched();
    // Makes the texture of the next picture asked for, waiting for the
    // decoder threads to decode it; false when none waits.
    bool prefetchNext();
    // Files whose textures the cache holds now (absolute paths), and how many.
    std::vector<std::string> cachedPictures() const;
    // The cached files that something shows or keeps (an image, a sheet, a
    // drawer), not only the cache and the pictures decoded ahead.
    std::vector<std::string> shownPictures() const;
    size_t cachedPictureCount() const;
    // Whether "screen" is a blend mode of its own: never, it is drawn as
    // "add" on every renderer, so that every renderer draws a frame alike.
    bool hasScreenBlend() const { return false; }
    // The name of the SDL renderer drawing ("software", "opengl", ...).
    std::string rendererName() const;

    // Called every frame before drawing: sprites advance here.
    void registerSprite(std::weak_ptr<Sprite> s);
    void updateSprites(double nowMs);

    // Custom batched drawers that live inside a group (particles) draw
    // through CustomDraw objects placed in the tree.

    // Font handle for a registered font name at a pixel size (cached for
    // the display's life). nullptr and a console line when unavailable.
    TTF_Font* font(const std::string& name, bool bold, int pixelSize);

    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

private:
    friend class Texture;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    void drawFrame();
    void computeView(int w, int h);
    void notifyResize();
    std::shared_ptr<Group> stage_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool headless_ = false;
    double contentScale_ = 1;
    double viewX_ = 0, viewY_ = 0, viewW_ = kDesignW, viewH_ = kDesignH;
    double scale_ = 1, offX_ = 0, offY_ = 0;
    int winW_ = 1280, winH_ = 800;
    std::vector<std::weak_ptr<Sprite>> sprites_;
    Display* previous_ = nullptr;
    bool renderEveryFrame_ = false;
    uint64_t lastDrawCalls_ = 0;
};

// An object whose drawing is supplied by a function: the particle system
// puts one in an emitter's layer so its particles stack with the layer.
// The function gets the object's content transform and its alpha (already
// multiplied down the tree); it draws through the RenderContext and must
// not change the tree while the frame is drawn.
class CustomDraw : public DisplayObject {
public:
    using DrawFn = std::function<void(RenderContext& rc, const Transform& t, double alpha)>;
    static std::shared_ptr<CustomDraw> create(DrawFn fn);
    void draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const override;
    bool hitTest(double, double) const override { return false; }
protected:
    CustomDraw() = default;
    DrawFn fn_;
};

}  // namespace engine
