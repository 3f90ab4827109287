#include "runtime/core/SceneChange.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/core/Sheets.h"
#include "runtime/core/VHDB.h"

namespace vh {

SceneName::SceneName(std::string_view s) : name_(engine::SceneManager::normalizeName(std::string(s))) {}

namespace {

// The scene change of the run: its curtain, whether a change is under way,
// and the change waiting for the curtain to open.
struct Waiting {
    std::string name;
    ChangeVia via = ChangeVia::Curtain;
    uint64_t generation = 0;
    // The visit that asked, when one did: the wait ends with it.
    std::weak_ptr<engine::Lifetime> owner;
    bool owned = false;
};

struct State {
    SceneCurtain* curtain = nullptr;
    bool busy = false;
    std::optional<Waiting> waiting;
};

State& state() {
    static State s;
    return s;
}

// Whether the scene manager knows the scene; without a manager nothing can
// be checked and the request goes on as asked.
bool sceneExists(const std::string& name) {
    auto* m = engine::loop().findService<engine::SceneManager>();
    return !m || m->hasScene(name);
}

bool managerChanging() {
    auto* m = engine::loop().findService<engine::SceneManager>();
    return m && m->isChanging();
}

void change(const std::string& name, ChangeVia via) {
    if (via == ChangeVia::SceneManager) engine::scenes().gotoScene(name);
    else gotoScene(name);
}

// Runs the waiting change when nothing is under way any more. A wait whose
// visit has ended, or that an earlier game asked for, is dropped.
void runWaiting() {
    State& s = state();
    if (!s.waiting || s.busy || managerChanging()) return;
    Waiting w = std::move(*s.waiting);
    s.waiting.reset();
    if (w.generation != gameGeneration()) return;
    engine::Lifetime::Ptr owner = w.owner.lock();
    if (w.owned && (!owner || owner->ended())) return;
    engine::Lifetime::Scope scope(owner);
    change(w.name, w.via);
}

const char* const kOwedKey = "owedChange";

// A frame's own atlas and its darkness overlay, its largest pictures,
// asked to be decoded ahead even on the frame's first visit (kept as long
// as the scene manager keeps the pictures it asks for).
void prefetchFramePictures(const std::string& frame) {
    engine::Files* files = engine::Loop::exists() ? engine::loop().findService<engine::Files>() : nullptr;
    if (!engine::Display::exists() || !files) return;
    std::vector<std::string> names;
    auto add = [&](const std::string& resource) {
        const auto file = files->path(engine::Folder::Resource, resource);
        std::error_code ec;
        if (file && std::filesystem::is_regular_file(*file, ec)) names.push_back(*file);
    };
    if (const auto paths = sheetPaths("TP." + frame)) add(paths->atlasFile);
    if (hasVhdb())
        if (const auto row = vhdb().getFrame(NumId(frame)); row && !row->grafica.empty())
            add("darkness/" + row->grafica + ".png");
    if (!names.empty()) engine::Display::current().prefetchPictures(names, 2000);
}

}  // namespace

bool sceneExists(const SceneName& name) { return sceneExists(name.str()); }

bool isChangingScene() { return state().busy; }

void gotoScene(const SceneName& name, std::string effect, engine::Ms time, nlohmann::json params) {
    State& s = state();
    // One change at a time: a request while one runs is refused.
    if (s.busy) {
        engine::print("Cambio scena già in corso");
        return;
    }
    // A scene that does not exist is refused here, before the curtain
    // closes: a change that cannot end would leave the scene change busy for
    // ever.
    if (!sceneExists(name.str())) {
        engine::print("scene not found: " + name.str() + " (the change is refused)");
        return;
    }
    if (effect.empty()) effect = kDefaultSceneEffect;
    if (params.is_null()) params = nlohmann::json::object();
    if (!s.curtain) {
        // No HUD (a test of one module): no curtain to close.
        engine::scenes().gotoScene(name.str(), effect, time, std::move(params));
        return;
    }
    s.busy = true;
    // The frame's pictures decode while the curtain closes: the ones it
    // showed when last seen, and its atlas.
    engine::scenes().prefetch(name.str());
    prefetchFramePictures(name.str());
    SceneCurtain* curtain = s.curtain;
    curtain->setBackButtonEnabled(false);
    curtain->close([curtain, n = name.str(), effect = std::move(effect), time, params = std::move(params)]() mutable {
        engine::scenes().gotoScene(n, effect, time, std::move(params));
        // The scene could still fail to be made; then no scene opens the
        // curtain, so it is opened again once the manager has given up.
        engine::loop().post([curtain, n] {
            auto* m = engine::loop().findService<engine::SceneManager>();
            if (!m || m->isChanging() || m->currentName() == n || state().curtain != curtain) return;
            curtain->open();
        });
    });
}

void changeWhenOpen(const SceneName& name, ChangeVia via) {
    State& s = state();
    engine::Lifetime::Ptr owner = engine::Lifetime::current();
    s.waiting = Waiting{name.str(), via, gameGeneration(), owner, owner != nullptr};
    runWaiting();
}

void registerSceneCurtain(SceneCurtain* curtain) {
    State& s = state();
    s.curtain = curtain;
    s.busy = false;
    s.waiting.reset();
}

void unregisterSceneCurtain(SceneCurtain* curtain) {
    State& s = state();
    if (s.curtain != curtain) return;
    s.curtain = nullptr;
    s.busy = false;
    s.waiting.reset();
}

void sceneCurtainOpened(SceneCurtain* curtain) {
    State& s = state();
    if (s.curtain != curtain) return;
    s.busy = false;
    runWaiting();
}

std::string currentSceneName() {
    if (auto* m = engine::loop().findService<engine::SceneManager>()) return m->currentName();
    return {};
}

// ---- a change owed across a kill ----------------------------------------------------

namespace {

// The frame's progress record, or an empty record when it has none or it
// does not decode.
nlohmann::json progressRecord(const FrameRow& row) {
    if (!row.params) return nlohmann::json::object();
    nlohmann::json j = nlohmann::json::parse(*row.params, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

}  // namespace

void recordOwedChange(const NumId& fromFrame, const NumId& toFrame) {
    if (!hasVhdb() || !fromFrame || !toFrame) return;
    auto& db = vhdb();
    auto row = db.getFrame(fromFrame);
    if (!row) return;
    // The record names the visit it belongs to by the frame's visit time:
    // entering the frame again moves that time on and ends the record.
    nlohmann::json record = progressRecord(*row);
    record[kOwedKey] = {{"frame", *toFrame.value()}, {"visit", row->last_visit}};
    db.setFrameParams(fromFrame, record);
}

int64_t resumeFrame() {
    if (!hasVhdb()) return 0;
    auto& db = vhdb();
    const int64_t last = db.getLastFrame();
    if (!last) return 0;
    auto row = db.getFrame(last);
    if (!row) return last;
    const nlohmann::json record = progressRecord(*row);
    auto it = record.find(kOwedKey);
    if (it == record.end() || !it->is_object()) return last;
    const auto frame = it->find("frame"), visit = it->find("visit");
    if (frame == it->end() || visit == it->end() || !frame->is_number_integer() || !visit->is_number_integer())
        return last;
    // Settled once the frame was entered again or the owed frame was
    // entered since.
    const int64_t written = visit->get<int64_t>();
    if (written != row->last_visit) return last;
    const auto to = db.getFrame(frame->get<int64_t>());
    if (!to || to->last_visit > written) return last;
    return to->id_frame;
}

}  // namespace vh
