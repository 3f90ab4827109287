#pragma once
// Interface widgets: image buttons and a horizontal scroll view.
//
// Both are groups in the display tree and take touches through the input
// layer (engine/input/Input.h): a button takes the focus of a touch when it
// begins on it; a scroll view takes a touch over from a child once the
// finger has moved far enough, and the child gets "cancelled".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"

namespace engine {

class ScrollView;

// ---- image buttons -----------------------------------------------------------

// A face of a button: a picture file (absolute path) or a frame of a sheet.
struct ButtonFace {
    std::string path;
    std::shared_ptr<ImageSheet> sheet;
    int frame = 0;  // 1-based frame of sheet

    static ButtonFace file(std::string p) { return ButtonFace{std::move(p), nullptr, 0}; }
    static ButtonFace sheetFrame(std::shared_ptr<ImageSheet> s, int f) { return ButtonFace{{}, std::move(s), f}; }
    bool empty() const { return path.empty() && !sheet; }
};

class ImageButton;
// Button handlers receive the button and the touch event.
using ButtonHandler = std::function<void(ImageButton& button, const TouchEvent& e)>;

struct ImageButtonOptions {
    std::string id;
    ButtonFace defaultFace;
    ButtonFace overFace;                 // shown while pressed; empty = none
    std::optional<double> width, height; // each face is drawn at this size;
                                         // absent = the picture's own size
    bool enabled = true;
    ButtonHandler onPress;    // the touch began on the button
    ButtonHandler onRelease;  // a touch that began on it ended on it
    ButtonHandler onEvent;    // every phase of its touches
};

// A button of one or two pictures. Its position is its centre (anchors
// 0.5); set anchorX / anchorY to place it by another point. It consumes
// every touch that reaches it, also while disabled (then it only ignores
// them: a disabled button stays visible and covers what lies under it).
class ImageButton : public Group {
public:
    // nullptr (and a console line) when the default face cannot be loaded.
    static std::shared_ptr<ImageButton> create(const ImageButtonOptions& o);

    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Whether the pressed face shows now (finger down and over it).
    bool pressed() const { return pressed_; }
    // Whether a touch that began on it is still held.
    bool tracking() const { return tracking_; }

    void setOnPress(ButtonHandler h) { onPress_ = std::move(h); }
    void setOnRelease(ButtonHandler h) { onRelease_ = std::move(h); }
    void setOnEvent(ButtonHandler h) { onEvent_ = std::move(h); }

    // The faces (children of the button).
    const std::shared_ptr<Image>& defaultImage() const { return default_; }
    const std::shared_ptr<Image>& overImage() const { return over_; }

    double width() const override;
    double height() const override;

protected:
    ImageButton() = default;
    bool onTouch(const TouchEvent& e);
    void showPressed(bool p);

    std::string id_;
    bool enabled_ = true;
    bool pressed_ = false;
    bool tracking_ = false;
    int touchId_ = 0;
    std::shared_ptr<Image> default_, over_;
    ButtonHandler onPress_, onRelease_, onEvent_;
};

// ---- scroll view ------------------------------------------------------------------

struct ScrollEvent {
    // "began", "moved", "ended", "cancelled" (the touch that drags the
    // content), then "stopped" when the content comes to rest after it.
    std::string phase;
    double x = 0, y = 0;          // the touch, design-canvas units
    double contentX = 0;          // the content's position after the event
    bool limitReached = false;    // the content stands at one of its ends
    ScrollView* target = nullptr;
};

struct ScrollViewOptions {
    // Top-left corner in the parent, and the visible window.
    double left = 0, top = 0, width = 0, height = 0;
    // Width of the scrolled content; 0 = measured from the content.
    double scrollWidth = 0;
    // Part of the speed kept per 1/60 s after the finger is lifted (0 stops
    // at once, close to 1 glides long).
    double friction = 0.972;
    // How far (design units, in either direction) a touch that began on a
    // child must move before the view takes it over.
    double takeOverDistance = 10;
    // A mask picture's path; the window's rectangle clips the content.
    std::string maskFile;
    std::function<void(const ScrollEvent&)> listener;
};

// A window onto a wider content that the finger drags left and right, with
// momentum slowed by friction and bounded so that the content never leaves
// the window empty at either end. Insert content into content().
class ScrollView : public Group {
public:
    static std::shared_ptr<ScrollView> create(const ScrollViewOptions& o);

    Group& content() { return *content_; }
    const std::shared_ptr<Group>& contentPtr() const { return content_; }

    // Position of the content relative to the window (x <= 0 once scrolled).
    struct Position {
        double x = 0, y = 0;
    };
    Position getContentPosition() const;
    // Moves the content to x over timeMs (at once for 0) and then calls
    // onComplete; stops any momentum. The position is taken as given.
    void scrollToPosition(double x, Ms timeMs = 400, std::function<void()> onComplete = {});
    // Stops a running scroll or momentum where it is.
    void stopScrolling();

    void setScrollWidth(double w);
    double scrollWidth() const;
    double viewWidth() const { return viewW_; }
    double viewHeight() const { return viewH_; }
    void setFriction(double f) { friction_ = f; }
    double friction() const { return friction_; }
    void setListener(std::function<void(const ScrollEvent&)> l) { listener_ = std::move(l); }

    // Takes over a touch from the child that holds its focus: the child gets
    // "cancelled" and the view drags the content from here on. Buttons
    // inside the view call it by themselves once the finger has moved past
    // the take-over distance; other children may call it from their moves.
    void takeFocus(const TouchEvent& e);
    double takeOverDistance() const { return takeOverDistance_; }
    bool dragging() const { return dragging_; }
    bool moving() const { return velocity_ != 0 || scrollTween_ != 0; }

    // The scroll view that holds obj, if any (the nearest one up its tree).
    static ScrollView* enclosing(const DisplayObject* obj);

protected:
    ScrollView() = default;
    bool onTouch(const TouchEvent& e);
    void beginDrag(const TouchEvent& e);
    void dragTo(const TouchEvent& e);
    void endDrag(const TouchEvent& e, bool cancelled);
    void tick(Ms now);
    double minX() const;
    double clampX(double x) const;
    void emit(const std::string& phase, const TouchEvent* e);
    void ensureTicking();
    void localX(const TouchEvent& e, double& lx) const;

    std::shared_ptr<Group> content_;
    std::shared_ptr<Rect> hitArea_;
    double viewW_ = 0, viewH_ = 0;
    double scrollWidth_ = 0;
    double friction_ = 0.972;
    double takeOverDistance_ = 10;
    std::function<void(const ScrollEvent&)> listener_;

    bool dragging_ = false;
    int dragTouch_ = 0;
    double dragStartLocalX_ = 0, dragStartContentX_ = 0;
    double lastLocalX_ = 0;
    Ms lastMoveTime_ = 0;
    double velocity_ = 0;        // units per ms, after the finger is lifted
    Ms lastTick_ = 0;
    // The frame listener that glides the content; it removes itself once
    // the content rests (or the view is gone).
    std::shared_ptr<ListenerId> ticker_;
    TweenId scrollTween_ = 0;
};

}  // namespace engine
