#pragma once
// Touches and keys.
//
// Mouse and touch fingers become touches in design-canvas units; each touch
// has an id, a start point and the phases "began", "moved", "ended" and
// "cancelled". Dispatch rules:
// - A touch event goes first to the object that has the focus of that touch,
//   if any (wherever the finger is); that object alone receives it.
// - Otherwise the objects under the point that have touch listeners are hit,
//   top-most first. A group is hit when something inside it is; it comes
//   after its children. Masks clip hits as they clip drawing.
// - Every object on the way from the stage down to a candidate must be
//   visible (isVisible and alpha above 0) or isHitTestable; removed objects
//   never take touches.
// - A listener returning true consumes the event; false lets it go on to the
//   objects below, and at last to the global touch listeners.
// - The list of objects is fixed when a dispatch starts: objects inserted by
//   a listener wait for the next event, objects removed by one are skipped,
//   and an object moved away by a listener does not change who else hears
//   the event (a dragged piece parked in its own "ended" still lets the
//   "ended" reach the drop place beneath it). Listeners detached by an
//   earlier listener of the same event do not run.
// - A focus never outlives its touch: it is released after the touch's
//   "ended" or "cancelled" has been delivered. Handing the focus to another
//   object sends nothing to the object that had it.
// - With multitouch off (the default) only the first finger counts: other
//   fingers are ignored until it is lifted.
// Keys: listeners run most recently added first, so an overlay added later
// (a popup) hears the keys before the screens under it; a listener that
// returns true stops the others.
// Every listener runs through the loop's error boundary.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended", "cancelled".
const char* touchPhaseName(TouchPhase p);
std::optional<TouchPhase> touchPhaseFromName(std::string_view name);

struct TouchEvent {
    int id = 0;                // the mouse is 0, fingers 1, 2, ...
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;       // design-canvas units
    double xStart = 0, yStart = 0;  // where the touch began
    DisplayObject* target = nullptr;  // the object receiving it (nullptr: global listener)
    Ms time = 0;               // loop clock
};

struct KeyEvent {
    // "back" (Escape, Backspace, the Android back key), "menu" (F1, the menu
    // key), "x", and the others by SDL's key name in lower case ("a", "return").
    std::string keyName;
    std::string phase;  // "down", "up"
};

class Input {
public:
    explicit Input(Loop& loop);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- injection (headless driver, tests) ---------------------------
    // Delivers one touch event at a design point now. Returns whether some
    // listener consumed it. Events of a touch that has not begun (or of a
    // second finger with multitouch off) are ignored.
    bool injectTouch(const std::string& phase, double x, double y, int id = 0);
    bool injectTouch(TouchPhase phase, double x, double y, int id = 0);
    // Delivers one key event ("down" or "up"); returns whether consumed.
    bool injectKey(const std::string& keyName, const std::string& phase);

    // ---- focus --------------------------------------------------------
    // Gives obj the focus of a touch (nullptr releases it). Without an id:
    // the touch being dispatched now (the usual call from a listener);
    // outside a dispatch, setting takes the latest touch and releasing
    // releases every touch.
    void setFocus(DisplayObject* obj, std::optional<int> touchId = std::nullopt);
    void setFocus(const ObjectPtr& obj, std::optional<int> touchId = std::nullopt) { setFocus(obj.get(), touchId); }
    DisplayObject* focus(int touchId) const;

    // ---- multitouch ---------------------------------------------------
    void setMultitouch(bool on) { multitouch_ = on; }
    bool multitouch() const { return multitouch_; }
    // Touches that have begun and not ended.
    int activeTouches() const { return static_cast<int>(touches_.size()); }
    // Sends "cancelled" for every active touch (the window lost the focus,
    // the application went to the background).
    void cancelAll();

    // ---- listeners ----------------------------------------------------
    using KeyListener = std::function<bool(const KeyEvent&)>;
    ListenerId addKeyListener(KeyListener fn);
    void removeKeyListener(ListenerId id);
    // Touches that no object consumed, in order of registration.
    using TouchListener = std::function<bool(const TouchEvent&)>;
    ListenerId addTouchListener(TouchListener fn);
    void removeTouchListener(ListenerId id);

    // The objects a touch at a design point would be offered to, top-most
    // first (for the driver and the tests).
    std::vector<ObjectPtr> hitList(double x, double y) const;

    // Maps an SDL key code to the key name above ("" for none).
    static std::string keyNameFor(int sdlKeycode);
    // Handles one SDL event (the loop hands them over; public for tests).
    void handleSdlEvent(const void* sdlEvent);

private:
    struct Touch {
        double xStart = 0, yStart = 0, x = 0, y = 0;
        std::weak_ptr<DisplayObject> focus;
    };
    template <class F>
    struct Entry {
        ListenerId id;
        F fn;
        bool removed = false;
    };
    bool dispatch(TouchPhase phase, double x, double y, int id);

    Loop& loop_;
    ListenerId sdlListener_ = 0;
    bool multitouch_ = false;
    std::map<int, Touch> touches_;
    std::optional<int> dispatching_;  // touch id of the dispatch under way
    std::optional<int> latest_;       // the touch that began last
    ListenerId nextId_ = 1;
    std::vector<std::shared_ptr<Entry<KeyListener>>> keyListeners_;
    std::vector<std::shared_ptr<Entry<TouchListener>>> touchListeners_;
    Liveness<Input> live_{this};
    // SDL finger ids to our touch ids; the mouse button held.
    std::map<long long, int> fingers_;
    bool mouseDown_ = false;
};

// The input service of the current loop.
inline Input& input() { return Loop::current().service<Input>(); }

}  // namespace engine
