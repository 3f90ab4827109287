// Touch dispatch, focus and keys.
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {

// Turns SDL mouse, finger and key events, or injected ones, into touch and key events and delivers
// them to display objects and listeners. SDL events enter through the listener the constructor
// registers, are converted to content coordinates and then meet the injected ones in the same
// delivery code. A touch needs its began phase first, which creates the record holding its start,
// last position and focus; later phases look that record up by id, and ended or cancelled erases
// it. Listeners may add or remove listeners or change the focus in mid-delivery, so delivery walks
// copies and rechecks each entry before calling it.
const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only for a value outside the four enumerators, so the caller gets a valid string
    // even then.
    return "cancelled";
}

// The match is exact and case-sensitive: "Began" gives nothing.
std::optional<TouchPhase> touchPhaseFromName(std::string_view n) {
    if (n == "began") return TouchPhase::Began;
    if (n == "moved") return TouchPhase::Moved;
    if (n == "ended") return TouchPhase::Ended;
    if (n == "cancelled") return TouchPhase::Cancelled;
    return std::nullopt;
}

Input::Input(Loop& loop) : loop_(loop) {
    sdlListener_ = loop_.addSdlListener([this](const void* e) { handleSdlEvent(e); });
}

// The registered callback captures this, so it has to be gone before the object is.
Input::~Input() {
    if (sdlListener_) loop_.removeSdlListener(sdlListener_);
}

// ---------------------------------------------------------------------------
// Hit testing

namespace {

// Collects the candidates of the subtree of o, top-most first, and returns
// whether anything touchable in it is under the point.
bool collect(const ObjectPtr& o, const Transform& parentT, double x, double y, std::vector<ObjectPtr>& out) {
    // An object with alpha 0 still passes when isHitTestable is set. Returning here drops the
    // whole subtree, so a child cannot be hit through a hidden parent.
    bool visible = o->isVisible && o->alpha > 0;
    if (!visible && !o->isHitTestable) return false;
    Transform t = parentT * o->localTransform();
    if (auto* g = dynamic_cast<Group*>(o.get())) {
        if (g->mask) {
            double lx, ly;
            // The mask is tested in the group's own coordinates, so the point goes back through
            // the accumulated transform. A miss rules out all children, even those lying under the
            // point.
            t.inverse().apply(x, y, lx, ly);
            if (!g->mask->contains(lx, ly)) return false;
        }
        bool hit = false;
        const auto& kids = g->children();
        // Children are walked from last to first because the last is drawn on top. collect()
        // stands left of || so that it runs even after a hit; the other way round, the first hit
        // would hide the siblings below. With children A, B both hit and listening, out receives
        // B, A, then the group.
        for (size_t i = kids.size(); i-- > 0;) hit = collect(kids[i], t, x, y, out) || hit;
        if (hit && g->hasTouchListeners()) out.push_back(o);
        return hit;
    }
    // A hit counts even without listeners: nothing is added to out for this object, but true goes
    // up, so a listening ancestor group becomes a candidate.
    bool hit = o->hitTest(x, y);
    if (hit && o->hasTouchListeners()) out.push_back(o);
    return hit;
}

}  // namespace

// Without a display the list is empty, which leaves a touch with no focus holder to the global
// listeners.
std::vector<ObjectPtr> Input::hitList(double x, double y) const {
    std::vector<ObjectPtr> out;
    if (!Display::exists()) return out;
    collect(Display::current().stagePtr(), Transform{}, x, y, out);
    return out;
}

// ---------------------------------------------------------------------------
// Touches

bool Input::injectTouch(const std::string& phase, double x, double y, int id) {
    auto p = touchPhaseFromName(phase);
    if (!p) {
        print("input: unknown touch phase '" + phase + "'");
        return false;
    }
    return dispatch(*p, x, y, id);
}

bool Input::injectTouch(TouchPhase phase, double x, double y, int id) { return dispatch(phase, x, y, id); }

// Updates the touch record, offers the event to the focus holder or else to the hit list, then to
// the global listeners, and drops the record after a final phase. Returns false without calling
// anyone when the touch is refused or unknown.
bool Input::dispatch(TouchPhase phase, double x, double y, int id) {
    auto it = touches_.find(id);
    if (phase == TouchPhase::Began) {
        // A began for an id already under way passes even with multitouch off; it restarts that
        // touch with a new start point and no focus.
        if (!multitouch_ && !touches_.empty() && it == touches_.end()) return false;  // a second finger
        Touch& t = touches_[id];
        t = Touch{};
        t.xStart = t.x = x;
        t.yStart = t.y = y;
        latest_ = id;
        it = touches_.find(id);
    } else if (it == touches_.end()) {
        return false;  // no such touch under way
    }
    it->second.x = x;
    it->second.y = y;

    TouchEvent e;
    e.id = id;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.xStart = it->second.xStart;
    e.yStart = it->second.yStart;
    e.time = loop_.now();

    // A listener can inject another touch, which re-enters this method. Saving the outer id and
    // restoring it at the end keeps setFocus() without an id tied to the right touch.
    std::optional<int> outer = dispatching_;
    dispatching_ = id;
    bool consumed = false;

    // The focus holder alone, wherever the finger is.
    ObjectPtr holder = it->second.focus.lock();
    // A holder taken off the stage loses the focus, and this same event then goes through the
    // normal hit list.
    if (holder && !holder->inStage()) {
        it->second.focus.reset();
        holder.reset();
    }
    if (holder) {
        // If the holder does not consume the event, the objects under the point are still passed
        // over, but the global listeners get it.
        e.target = holder.get();
        consumed = holder->dispatchTouch(e);
    } else {
        const std::vector<ObjectPtr> list = hitList(x, y);
        for (const ObjectPtr& o : list) {
            if (!o->inStage()) continue;  // removed by an earlier listener
            e.target = o.get();
            if (o->dispatchTouch(e)) {
                consumed = true;
                break;
            }
        }
    }
    if (!consumed) {
        e.target = nullptr;
        // The copy keeps the loop valid when a listener adds or removes others. Entries are shared
        // with the member list, so a removal during the loop shows up here as the removed flag.
        auto snapshot = touchListeners_;
        for (auto& l : snapshot) {
            if (l->removed) continue;
            // Stays false unless the listener returns true, so a call that does not complete lets
            // the event go on.
            bool c = false;
            loop_.guard([&] { c = l->fn(e); });
            if (c) {
                consumed = true;
                break;
            }
        }
    }

    dispatching_ = outer;
    // Erased only now, so the focus and the touch count still include this touch while its last
    // event is delivered. Erasing by id, not by the earlier iterator, holds even if a nested
    // dispatch has removed the record.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        touches_.erase(id);
        if (latest_ == id) latest_.reset();
    }
    return consumed;
}

void Input::cancelAll() {
    // Ids and last positions are copied first because each dispatch erases its entry from
    // touches_. A touch that a listener ends meanwhile is simply refused by dispatch().
    std::vector<std::pair<int, std::pair<double, double>>> active;
    for (auto& [id, t] : touches_) active.push_back({id, {t.x, t.y}});
    for (auto& a : active) dispatch(TouchPhase::Cancelled, a.second.first, a.second.second, a.first);
}

// Inside a dispatch of touch 2, a call without an id acts on touch 2, whichever touch began last.
// Only a weak reference is stored, so the focus never keeps an object alive.
void Input::setFocus(DisplayObject* obj, std::optional<int> touchId) {
    if (!touchId) {
        if (dispatching_) {
            touchId = dispatching_;
        } else if (!obj) {
            for (auto& [id, t] : touches_) t.focus.reset();
            return;
        } else {
            touchId = latest_;
        }
    }
    if (!touchId) return;
    auto it = touches_.find(*touchId);
    if (it == touches_.end()) return;  // the touch is over: nothing to hold
    if (!obj) {
        it->second.focus.reset();
        return;
    }
    it->second.focus = obj->weak_from_this();
}

DisplayObject* Input::focus(int touchId) const {
    auto it = touches_.find(touchId);
    if (it == touches_.end()) return nullptr;
    auto p = it->second.focus.lock();
    return p.get();  // the tree or another owner keeps it alive
}

// ---------------------------------------------------------------------------
// Listeners

ListenerId Input::addKeyListener(KeyListener fn) {
    auto e = std::make_shared<Entry<KeyListener>>();
    e->id = nextId_++;
    // A listener added in a scene's lifetime is removed at its end.
    auto tie = std::make_shared<Tie>(Tie::toCurrent("key listener", [ref = live_.ref(), id = e->id] {
        // The scene may end after this Input is destroyed; the liveness reference then gives null
        // and nothing is removed.
        if (Input* in = ref.get()) in->removeKeyListener(id);
    }));
    // Nothing has been stored yet; 0 is never a real id, as numbering starts at 1.
    if (tie->broken()) return 0;
    // An owned listener is wrapped so that it runs through its tie; if the tie does not run it, r
    // stays false and the event is not consumed.
    if (tie->owned())
        fn = [tie, f = std::move(fn)](const KeyEvent& ev) {
            bool r = false;
            tie->run([&] { r = f(ev); });
            return r;
        };
    e->fn = std::move(fn);
    keyListeners_.push_back(e);
    return e->id;
}

// The flag is set before erasing because a key delivery under way may still hold this entry in its
// copy. An unknown id does nothing.
void Input::removeKeyListener(ListenerId id) {
    for (auto it = keyListeners_.begin(); it != keyListeners_.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            keyListeners_.erase(it);
            return;
        }
    }
}

ListenerId Input::addTouchListener(TouchListener fn) {
    auto e = std::make_shared<Entry<TouchListener>>();
    e->id = nextId_++;
    // A listener added in a scene's lifetime is removed at its end.
    auto tie = std::make_shared<Tie>(Tie::toCurrent("touch listener", [ref = live_.ref(), id = e->id] {
        if (Input* in = ref.get()) in->removeTouchListener(id);
    }));
    if (tie->broken()) return 0;
    if (tie->owned())
        fn = [tie, f = std::move(fn)](const TouchEvent& ev) {
            bool r = false;
            tie->run([&] { r = f(ev); });
            return r;
        };
    e->fn = std::move(fn);
    touchListeners_.push_back(e);
    return e->id;
}

void Input::removeTouchListener(ListenerId id) {
    for (auto it = touchListeners_.begin(); it != touchListeners_.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            touchListeners_.erase(it);
            return;
        }
    }
}

bool Input::injectKey(const std::string& keyName, const std::string& phase) {
    if (phase != "down" && phase != "up") {
        print("input: unknown key phase '" + phase + "'");
        return false;
    }
    KeyEvent e{keyName, phase};
    // Listeners added during delivery are not in the copy and first hear the next key.
    auto snapshot = keyListeners_;
    for (size_t i = snapshot.size(); i-- > 0;) {  // most recently added first
        auto& l = snapshot[i];
        if (l->removed) continue;
        bool c = false;
        loop_.guard([&] { c = l->fn(e); });
        if (c) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// SDL events

std::string Input::keyNameFor(int code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return "back";
        case SDLK_F1:
        case SDLK_MENU: return "menu";
        case SDLK_x: return "x";
        default: break;
    }
    std::string n = SDL_GetKeyName(static_cast<SDL_Keycode>(code));
    // The cast to unsigned char is needed because key names can hold bytes above 127, and
    // std::tolower is undefined for negative values other than EOF.
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

void Input::handleSdlEvent(const void* p) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(p);
    auto toContent = [](double wx, double wy, double& cx, double& cy) {
        if (Display::exists()) {
            Display::current().windowToContent(wx, wy, cx, cy);
        } else {
            cx = wx;
            cy = wy;
        }
    };
    double cx = 0, cy = 0;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report touches as mouse events; those are skipped, since the finger
            // cases handle them and each touch would otherwise arrive twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            toContent(e.button.x, e.button.y, cx, cy);
            mouseDown_ = true;
            dispatch(TouchPhase::Began, cx, cy, 0);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            toContent(e.motion.x, e.motion.y, cx, cy);
            dispatch(TouchPhase::Moved, cx, cy, 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            toContent(e.button.x, e.button.y, cx, cy);
            // Cleared before the dispatch, so listeners run with the button already counted as up.
            mouseDown_ = false;
            dispatch(TouchPhase::Ended, cx, cy, 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // units first: 0.5 in a window 800 wide becomes 400.
            double ww = Display::exists() ? Display::current().windowWidth() : Display::kDesignW;
            double wh = Display::exists() ? Display::current().windowHeight() : Display::kDesignH;
            toContent(e.tfinger.x * ww, e.tfinger.y * wh, cx, cy);
            long long fid = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // With ids 1 and 2 in use the next finger gets 3; if finger 1 is lifted first, it
                // gets 1. Id 0 is left to the mouse.
                int id = 1;  // the lowest free one
                while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; }))
                    ++id;
                fingers_[fid] = id;
                dispatch(TouchPhase::Began, cx, cy, id);
            } else {
                auto it = fingers_.find(fid);
                if (it == fingers_.end()) break;
                int id = it->second;
                // The id is copied out before the erase, and is free for reuse by the time the
                // listeners run.
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
                dispatch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, cx, cy, id);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key down yields a single "down"; the system's auto-repeats are dropped.
            if (e.key.repeat) break;
            std::string name = keyNameFor(e.key.keysym.sym);
            if (!name.empty()) injectKey(name, e.type == SDL_KEYDOWN ? "down" : "up");
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The device state is cleared before the cancels go out, so a later motion or
                // release of the same button or finger finds nothing and is ignored until a new
                // press.
                mouseDown_ = false;
                fingers_.clear();
                cancelAll();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            mouseDown_ = false;
            fingers_.clear();
            cancelAll();
            break;
        default: break;
    }
}

}  // namespace engine
