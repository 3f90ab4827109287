/*
 * Ties started work to an owner and releases it when the owner ends. Tie::toCurrent() takes the
 * innermost scope of a thread-local stack as owner and adopts a release callback there, keeping a
 * weak pointer and a token. Either side may finish first: end() runs the remaining releases, while
 * untie() drops the token so that end() skips it.
 */
#include "engine/loop/Lifetime.h"

#include <exception>
#include <iterator>

#include "engine/loop/Loop.h"

namespace engine {

namespace {
// The scopes open now, innermost last; null entries are detached scopes.
std::vector<Lifetime::Ptr>& scopes() {
    static thread_local std::vector<Lifetime::Ptr> s;
    return s;
}
}  // namespace

Lifetime::Ptr Lifetime::make(std::string name) { return Ptr(new Lifetime(std::move(name))); }

Lifetime::~Lifetime() { end(); }

void Lifetime::end() {
    if (ended_) return;
    // Set before the releases run, so a release that calls end() returns at once and one that
    // calls adopt() gets 0.
    ended_ = true;
    // Releases may untie other records of this lifetime (drop() is then a
    // no-op on the taken map), so the map is taken whole first.
    std::map<Token, Tie> ties = std::move(ties_);
    ties_.clear();
    // Tokens only grow, so map order is age order: ties 1, 2, 3 are released as 3, 2, 1.
    for (auto it = ties.rbegin(); it != ties.rend(); ++it) {
        if (!it->second.release) continue;
        try {
            it->second.release();
        } catch (const std::exception& e) {
            if (Loop::exists()) print("Lifetime " + name_ + ": releasing a " + it->second.kind + " failed: " + e.what());
        }
    }
}

Lifetime::Token Lifetime::adopt(std::string kind, std::function<void()> release) {
    if (ended_) return 0;
    Token t = next_++;
    ties_.emplace(t, Tie{std::move(kind), std::move(release)});
    return t;
}

void Lifetime::drop(Token token) { ties_.erase(token); }

std::map<std::string, size_t> Lifetime::counts() const {
    std::map<std::string, size_t> out;
    for (const auto& [token, tie] : ties_) ++out[tie.kind];
    return out;
}

Lifetime::Ptr Lifetime::current() {
    auto& s = scopes();
    return s.empty() ? nullptr : s.back();
}

Lifetime::Scope::Scope(Ptr lifetime) { scopes().push_back(std::move(lifetime)); }

Lifetime::Scope::~Scope() { scopes().pop_back(); }

// ---- Tie ---------------------------------------------------------------------

Tie& Tie::operator=(Tie&& o) noexcept {
    if (this != &o) {
        // The old tie goes first; otherwise its release would stay in the old owner with no token
        // left to drop it.
        untie();
        owner_ = std::move(o.owner_);
        token_ = o.token_;
        owned_ = o.owned_;
        o.owned_ = false;
    }
    return *this;
}

Tie Tie::toCurrent(std::string kind, std::function<void()> release) {
    Tie t;
    Lifetime::Ptr owner = Lifetime::current();
    if (!owner) return t;
    t.owned_ = true;
    t.owner_ = owner;
    // An ended owner gives token 0 while owned_ is already true, which is what makes broken() true
    // here.
    t.token_ = owner->adopt(std::move(kind), std::move(release));
    return t;
}

bool Tie::broken() const {
    if (!owned_) return false;
    Lifetime::Ptr o = owner_.lock();
    return !o || o->ended() || token_ == 0;
}

void Tie::untie() {
    if (!owned_) return;
    owned_ = false;
    if (Lifetime::Ptr o = owner_.lock(); o && token_ != 0) o->drop(token_);
    token_ = 0;
}

}  // namespace engine
