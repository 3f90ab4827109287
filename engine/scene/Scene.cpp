#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"

namespace engine {

SceneManager::SceneManager(Loop& loop) : loop_(loop), root_(Group::create()) {
    // Timers and tweens tick before the transition in every frame.
    loop_.service<Tweens>();
    root_->name = "scenes";
    listener_ = loop_.addFrameListener([this](Ms now) { tick(now); }, Loop::Phase::Pre);
}

SceneManager::~SceneManager() {
    loop_.removeFrameListener(listener_);
    // The scenes go first (their destructors may still use the engine), then
    // the group of views leaves the stage if the stage is still there.
    old_.reset();
    current_.reset();
    if (Display::exists() && root_->parent() == &Display::current().stage()) root_->removeSelf();
}

std::string SceneManager::normalizeName(const std::string& name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return name;
    auto first = name.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : name.substr(first);
}

void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
    factories_[normalizeName(name)] = std::move(factory);
}

void SceneManager::setResolver(SceneResolver resolver) { resolver_ = std::move(resolver); }

SceneFactory SceneManager::findFactory(const std::string& name) const {
    auto it = factories_.find(name);
    if (it != factories_.end() && it->second) return it->second;
    SceneFactory f;
    if (resolver_) loop_.guard([&] { f = resolver_(name); });
    return f;
}

bool SceneManager::hasScene(const std::string& name) const {
    return static_cast<bool>(findFactory(normalizeName(name)));
}

Scene* SceneManager::getScene(const std::string& name) const {
    return current_ && current_->name == normalizeName(name) ? current_.get() : nullptr;
}

void SceneManager::gotoScene(const std::string& name, const std::string& effect, Ms timeMs, nlohmann::json params) {
    if (!params.is_object()) params = nlohmann::json::object();
    pending_.push_back(Request{normalizeName(name), effect, timeMs, std::move(params)});
    schedule();
}

// Changes run at the start of a frame, as posted work: never inside the
// event that asked for them.
void SceneManager::schedule() {
    if (scheduled_ || changing_ || pending_.empty()) return;
    scheduled_ = true;
    loop_.post([this] {
        scheduled_ = false;
        runNext();
    });
}

void SceneManager::runNext() {
    // Requests for unknown scenes are dropped; the first good one starts.
    while (!changing_ && !pending_.empty()) {
        Request req = std::move(pending_.front());
        pending_.pop_front();
        if (start(req)) break;
    }
    schedule();
}

void SceneManager::attachRoot() {
    if (!Display::exists()) return;
    if (root_->removed()) {
        // The stage it hung in is gone (a new display): move the views over.
        auto fresh = Group::create();
        fresh->name = root_->name;
        auto views = root_->children();
        for (auto& v : views) fresh->insert(v);
        root_ = fresh;
    }
    Group& stage = Display::current().stage();
    if (root_->parent() != &stage || stage.indexOf(root_.get()) != 0) stage.insert(0, root_);
}

void SceneManager::call(Scene* s, void (Scene::*step)(const SceneEvent&)) {
    if (!s) return;
    Lifetime::Scope visit(s->lifetime);
    loop_.guard([&] { (s->*step)(event_); });
}

bool SceneManager::start(Request& req) {
    SceneFactory factory = findFactory(req.name);
    if (!factory) {
        loop_.print("scene not found: " + req.name);
        return false;
    }
    std::unique_ptr<Scene> next;
    loop_.guard([&] { next = factory(); });
    if (!next) {
        loop_.print("scene could not be made: " + req.name);
        return false;
    }
    changing_ = true;
    attachRoot();
    event_ = SceneEvent{std::move(req.params), current_ ? current_->name : std::string(), req.name};

    // What the scene leaving shows, for a later prefetch of it (not what was
    // decoded ahead for the scene coming).
    if (current_ && Display::exists()) pictures_[current_->name] = Display::current().shownPictures();

    // The old scene leaves before the new one is built.
    old_ = std::move(current_);
    call(old_.get(), &Scene::exit);
    if (old_ && old_->lifetime) old_->lifetime->end();

    next->name = req.name;
    next->lifetime = Lifetime::make("scene " + req.name);
    next->view = Group::create();
    next->view->name = req.name;
    root_->insert(next->view);
    if (!event_.fromScene.empty()) previousName_ = event_.fromScene;
    currentName_ = req.name;
    current_ = std::move(next);
    call(current_.get(), &Scene::create);
    call(current_.get(), &Scene::willEnter);
    // The new scene holds what it shows: the pictures decoded ahead for it
    // are no longer kept for their own sake.
    if (Display::exists()) Display::current().dropPrefetched();

    effect_ = req.effect == "crossFade" ? Effect::CrossFade : req.effect == "fade" ? Effect::Fade : Effect::None;
    if (effect_ == Effect::None || !(req.time > 0)) {
        effect_ = Effect::None;
        finish();
        return true;
    }
    effectStart_ = loop_.now();
    effectTime_ = req.time;
    tick(loop_.now());
    return true;
}

void SceneManager::prefetch(const std::string& name) {
    auto it = pictures_.find(normalizeName(name));
    // Kept a while past the change, which takes well under two seconds.
    if (it != pictures_.end() && Display::exists()) Display::current().prefetchPictures(it->second, 2000);
}

void SceneManager::tick(Ms now) {
    if (!changing_ || effect_ == Effect::None) return;
    const double p = std::clamp((now - effectStart_) / effectTime_, 0.0, 1.0);
    Group* in = current_ && current_->view ? current_->view.get() : nullptr;
    Group* out = old_ && old_->view ? old_->view.get() : nullptr;
    if (effect_ == Effect::CrossFade) {
        if (in) in->alpha = p;
        if (out) out->alpha = 1 - p;
    } else {
        // Fade through black: the old view goes out in the first half, the
        // new one comes in during the second.
        if (out) out->alpha = p < 0.5 ? 1 - 2 * p : 0;
        if (in) in->alpha = p < 0.5 ? 0 : 2 * p - 1;
    }
    if (now - effectStart_ >= effectTime_ - 1e-6) finish();
}

void SceneManager::finish() {
    effect_ = Effect::None;
    if (current_ && current_->view) current_->view->alpha = 1;
    call(current_.get(), &Scene::enter);
    if (old_) {
        call(old_.get(), &Scene::didExit);
        call(old_.get(), &Scene::destroy);
        if (old_->view) old_->view->removeSelf();
        // Discarded on every change: the next visit builds the scene afresh.
        old_.reset();
    }
    changing_ = false;
    schedule();
}

}  // namespace engine
