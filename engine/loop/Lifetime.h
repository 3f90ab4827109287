#pragma once
// Lifetimes: who owns what the game starts, and weak references that know
// when their object is gone.
//
// A Lifetime is an owner: one visit of a scene, say. What is started while a
// lifetime is *current* (timers, tweens, frame listeners, touch listeners,
// particle emitters and types, loop sounds, effects, sheets) is tied to it,
// and is cancelled or released when the lifetime ends. The callbacks of a
// tied thing run with its owner current again, so what they start is tied
// too, and they never run once the owner has ended.
//
// The current lifetime is set by a Scope for the length of a call. Outside
// every Scope, or inside a detached Scope (Scope(nullptr)), what is started
// belongs to the run and ends only when it is stopped by hand: the run-long
// services (the HUD, the sound director, the scene change, the facilities
// themselves) start their own work in a detached scope.
//
// Nothing can be started for an owner that has ended: a facility asked to
// start something while an ended lifetime is current does nothing.
//
// Lifetimes are used on the loop thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Lifetime {
public:
    using Ptr = std::shared_ptr<Lifetime>;
    using Token = uint64_t;

    static Ptr make(std::string name);
    // A lifetime that is destroyed ends first.
    ~Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    const std::string& name() const { return name_; }
    bool ended() const { return ended_; }

    // Releases everything still tied to it, the newest first, once; later
    // calls do nothing. A release that throws is reported on the console and
    // the others still run.
    void end();

    // Ties a thing of `kind` ("timer", "tween"...) to this lifetime; `release`
    // cancels it at end(). Returns 0 (and ties nothing) once ended.
    Token adopt(std::string kind, std::function<void()> release);
    // The thing ended by itself: end() will not release it.
    void drop(Token token);

    // What is tied to it now, by kind; the lifetime check reads this.
    std::map<std::string, size_t> counts() const;
    size_t count() const { return ties_.size(); }

    // The lifetime current now, or null (the run).
    static Ptr current();

    // Makes a lifetime current for the length of a block; Scope(nullptr)
    // detaches the block from any owner.
    class Scope {
    public:
        explicit Scope(Ptr lifetime);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
    // Scope(nullptr), named for what it does.
    class Detached : public Scope {
    public:
        Detached() : Scope(nullptr) {}
    };

private:
    explicit Lifetime(std::string name) : name_(std::move(name)) {}
    struct Tie {
        std::string kind;
        std::function<void()> release;
    };
    std::string name_;
    bool ended_ = false;
    Token next_ = 1;
    std::map<Token, Tie> ties_;
};

// What a facility keeps in each record it starts: the tie to the lifetime
// that was current when the record was made. Move-only; destroying it (the
// record ended or was cancelled) unties the record from its owner.
class Tie {
public:
    Tie() = default;
    ~Tie() { untie(); }
    Tie(Tie&& o) noexcept : owner_(std::move(o.owner_)), token_(o.token_), owned_(o.owned_) { o.owned_ = false; }
    Tie& operator=(Tie&& o) noexcept;
    Tie(const Tie&) = delete;
    Tie& operator=(const Tie&) = delete;

    // Ties to the current lifetime, whose end calls `release`. With no
    // lifetime current the record belongs to the run (owned() false). With
    // an ended one current, the tie is broken from the start: the facility
    // must not start the record.
    static Tie toCurrent(std::string kind, std::function<void()> release);

    bool owned() const { return owned_; }
    // Owned by a lifetime that has ended or is gone: the record must not act.
    bool broken() const;
    // The owner (null when not owned or gone).
    Lifetime::Ptr owner() const { return owned_ ? owner_.lock() : nullptr; }
    // Runs f with the owner current; nothing when broken. Records of the run
    // run f in a detached scope.
    template <class F>
    void run(F&& f) const {
        if (broken()) return;
        Lifetime::Scope s(owner());
        f();
    }
    // Unties the record (it ended by itself); its owner's end no longer
    // releases it.
    void untie();

private:
    std::weak_ptr<Lifetime> owner_;
    Lifetime::Token token_ = 0;
    bool owned_ = false;
};

// Wraps a callback so that it runs with the lifetime that is current now,
// and does nothing once that lifetime has ended. Without a current lifetime
// the callback is returned as it is.
template <class R, class... A>
std::function<R(A...)> bindToCurrent(std::function<R(A...)> fn) {
    Lifetime::Ptr owner = Lifetime::current();
    if (!owner || !fn) return fn;
    std::weak_ptr<Lifetime> weak = owner;
    return [weak, fn = std::move(fn)](A... args) -> R {
        Lifetime::Ptr o = weak.lock();
        if (!o || o->ended()) return R();
        Lifetime::Scope s(o);
        return fn(std::forward<A>(args)...);
    };
}

// ---- weak references ------------------------------------------------------
//
// An object that hands out references to itself to callbacks that may
// outlive it keeps a Liveness member; the references answer null once the
// object is destroyed:
//
//   class Thunder { engine::Liveness<Thunder> live_{this}; ... };
//   timers().performWithDelay(500, [ref = live_.ref()] {
//       if (Thunder* self = ref.get()) self->strike();
//   });

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    explicit WeakRef(std::weak_ptr<T*> w) : w_(std::move(w)) {}
    // The object, or null once it is gone.
    T* get() const {
        auto p = w_.lock();
        return p ? *p : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    // For code written against the shared pointer itself.
    std::shared_ptr<T*> lock() const { return w_.lock(); }

private:
    std::weak_ptr<T*> w_;
};

template <class T>
class Liveness {
public:
    explicit Liveness(T* self) : p_(std::make_shared<T*>(self)) {}
    // Neither copied nor moved: a reference names one object at one address.
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    WeakRef<T> ref() const { return WeakRef<T>(p_); }
    operator std::weak_ptr<T*>() const { return p_; }

private:
    std::shared_ptr<T*> p_;
};

}  // namespace engine
