#include "monkey/Monkey.h"

#include <sqlite3.h>

#include <algorithm>
#include <sstream>

#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "frontend/Frontend.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"

namespace vhtest {

namespace {

std::vector<int64_t> frameIds(const std::string& dbPath) {
    std::vector<int64_t> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id_frame FROM tab_frame ORDER BY id_frame", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// Keys a player has: the back key and a few others.
const char* const kKeys[] = {"back", "back", "back", "return", "space", "a", "x"};

}  // namespace

MonkeyTotals& MonkeyTotals::operator+=(const MonkeyTotals& o) {
    actions += o.actions;
    taps += o.taps;
    drags += o.drags;
    keys += o.keys;
    frameJumps += o.frameJumps;
    waits += o.waits;
    restarts += o.restarts;
    gameSeconds += o.gameSeconds;
    noScene += o.noScene;
    scenesShown.insert(o.scenesShown.begin(), o.scenesShown.end());
    return *this;
}

std::string MonkeyTotals::summary() const {
    std::ostringstream s;
    s << "actions " << actions << " taps " << taps << " drags " << drags << " keys " << keys << " frame-jumps "
      << frameJumps << " waits " << waits << " restarts " << restarts << " game-seconds "
      << static_cast<uint64_t>(gameSeconds) << " scenes " << scenesShown.size() << " no-scene " << noScene;
    return s.str();
}

Monkey::Monkey(uint32_t seed, std::string resources, std::string root, int jumpsPerThousand)
    : rng_(seed), resources_(std::move(resources)), root_(std::move(root)), jumpsPerThousand_(jumpsPerThousand) {
    frames_ = frameIds(resources_ + "/Corvellan.sqlite");
    std::shuffle(frames_.begin(), frames_.end(), rng_);
    start();
}

Monkey::~Monkey() { stop(); }

void Monkey::start() {
    loop_ = std::make_unique<engine::Loop>();
    loop_->setConsoleEcho(false);
    engine::DisplayOptions o;
    o.headless = true;
    display_ = std::make_unique<engine::Display>(o);
    vh::startupHooks() = vh::StartupHooks{};
    vh::installRoomScenes();
    vh::installFrontendScenes();
    vh::StartupOptions so;
    so.resourcesDir = resources_;
    so.documentsDir = root_ + "/documents";
    so.tempDir = root_ + "/temp";
    so.isApple = false;
    so.isGoogle = true;
    so.isAndroid = true;
    so.is_iPad = false;
    so.deviceLang = "en";
    runtime_ = vh::startup(so);
    loop_->dispatchSystemEvent("applicationStart");
    step(500);
}

void Monkey::stop() {
    runtime_.reset();
    display_.reset();
    loop_.reset();
    vh::startupHooks() = vh::StartupHooks{};
}

void Monkey::step(double ms) {
    loop_->step(ms, 100);
    totals_.gameSeconds += ms / 1000;
}

double Monkey::x() { return std::uniform_real_distribution<double>(-20, 1300)(rng_); }
double Monkey::y() { return std::uniform_real_distribution<double>(-20, 820)(rng_); }

void Monkey::act() {
    auto& input = engine::input();
    if (!frames_.empty() && std::uniform_int_distribution<int>(0, 999)(rng_) < jumpsPerThousand_) {
        // Straight to the next frame, as the driver's goto does, on a
        // player's copy.
        if (!vh::vhdb().onPlayerCopy()) vh::vhdb().createUserDataIfNeeded();
        // A change under way would drop the request: let it end first.
        for (int i = 0; i < 20 && vh::hasGameUI() && vh::gameUI().isChangingScene; ++i) step(100);
        vh::gotoScene(std::to_string(frames_[nextFrame_++ % frames_.size()]));
        step(600);
        ++totals_.frameJumps;
        finish();
        return;
    }
    const int kind = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (kind < 55) {
        // A tap, sometimes with a pause between press and release.
        double px = x(), py = y();
        input.injectTouch("began", px, py);
        step(kind < 5 ? 400 : 16);
        input.injectTouch("ended", px, py);
        step(16);
        ++totals_.taps;
    } else if (kind < 70) {
        // A drag of a few moves.
        double px = x(), py = y();
        input.injectTouch("began", px, py);
        const int moves = std::uniform_int_distribution<int>(1, 6)(rng_);
        for (int i = 0; i < moves; ++i) {
            px = x();
            py = y();
            step(16);
            input.injectTouch("moved", px, py);
        }
        step(16);
        input.injectTouch(kind < 67 ? "ended" : "cancelled", px, py);
        step(16);
        ++totals_.drags;
    } else if (kind < 76) {
        const char* key = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng_)];
        input.injectKey(key, "down");
        step(16);
        input.injectKey(key, "up");
        step(16);
        ++totals_.keys;
    } else {
        step(std::uniform_real_distribution<double>(16, kind < 98 ? 250 : 3000)(rng_));
        ++totals_.waits;
    }
    finish();
}

void Monkey::finish() {
    ++totals_.actions;
    if (loop_->quitting()) {
        // The player left the game: it starts again on the same folders.
        stop();
        start();
        ++totals_.restarts;
    }
    if (auto* scene = engine::scenes().currentScene()) totals_.scenesShown.insert(scene->name);
    else ++totals_.noScene;
}

const MonkeyTotals& Monkey::play(uint64_t actions) {
    for (uint64_t i = 0; i < actions; ++i) act();
    return totals_;
}

}  // namespace vhtest
