/*
 * Keeps a counter that tells one game from the next, and uses it to drop deferred writes that an
 * earlier game left behind. Deferred work reaches the database, the sound and the popup through
 * callbacks lent by higher layers, looked up at the moment of use. Fields that last across visits
 * register themselves in a list, which a new game or run walks to reset them.
 */
#include "runtime/core/GameGeneration.h"

#include <algorithm>
#include <vector>

#include "engine/loop/Lifetime.h"
#include "runtime/core/VHDB.h"

namespace vh {

namespace {
uint64_t g_generation = 1;

struct LentOutlets {
    const void* hud = nullptr;
    HudOutlets outlets;
};

LentOutlets& lent() {
    static LentOutlets l;
    return l;
}

StateWrites& lentWrites() {
    static StateWrites w;
    return w;
}

std::vector<RunLongBase*>& runLongFields() {
    // Built inside the first field's constructor, so fields with static storage can register in
    // whatever order their files are initialised, and the list is destroyed after them.
    static std::vector<RunLongBase*> fields;
    return fields;
}
}  // namespace

uint64_t gameGeneration() { return g_generation; }

void startNewGameGeneration() {
    ++g_generation;
    // A reset() must not create or destroy a RunLong field, since that would change the list
    // during this walk.
    for (RunLongBase* f : runLongFields())
        if (f->rule() == OnNewGame::Reset) f->reset();
}

void GameStateWriter::setState(ObjectId object, int state) {
    if (auto& write = lentWrites().write) write(object, state);
    else vhdb().setOggettoStato(object, state);
}

std::optional<int> GameStateWriter::getOggettoStato(const NumId& objectId) { return vhdb().getOggettoStato(objectId); }

void GameStateWriter::setFrameParams(const NumId& frameId, const nlohmann::json& record) {
    vhdb().setFrameParams(frameId, record);
}

void lendHudOutlets(const void* hud, HudOutlets outlets) { lent() = {hud, std::move(outlets)}; }

void withdrawHudOutlets(const void* hud) {
    // Only the current lender can withdraw: when a new HUD has lent its outlets before the old one
    // is destroyed, the new ones stay.
    if (lent().hud == hud) lent() = {};
}

void playHudSound(const std::string& name, double volume) {
    if (auto& play = lent().outlets.playSound) play(name, volume);
}

void GameStateWriter::playSound(const std::string& name, double volume) { playHudSound(name, volume); }

void GameStateWriter::showPopup(const std::string& text, const std::string& leftLabel, const std::string& rightLabel,
                                std::function<void()> leftAction, std::function<void()> rightAction) {
    if (auto& show = lent().outlets.showPopup) show(text, leftLabel, rightLabel, std::move(leftAction), std::move(rightAction));
}

engine::TimerId afterFrame(engine::Ms delayMs, std::function<void(GameStateWriter&)> write) {
    if (!write) return 0;
    // Not the frame's: the write is meant to land after its exit.
    engine::Lifetime::Detached outlivesTheFrame;
    const uint64_t generation = g_generation;
    // The frame that starts the work is the one its writes redraw.
    std::string frame = lentWrites().frameShown ? lentWrites().frameShown() : std::string();
    return engine::timers().performWithDelay(delayMs, [generation, frame = std::move(frame), write = std::move(write)] {
        // Work started in generation 3 finds 4 here after a new game and does nothing. The
        // database is checked as well, because it may be gone by the time the timer fires.
        if (generation != g_generation || !hasVhdb()) return;
        GameStateWriter w;
        if (auto& batch = lentWrites().batch) batch(frame, [&] { write(w); });
        else write(w);
    });
}

void lendStateWrites(StateWrites writes) { lentWrites() = std::move(writes); }

void startNewRun() {
    ++g_generation;
    for (RunLongBase* f : runLongFields()) f->reset();
}

// Only the address is stored here; reset() is virtual and must wait until the derived field is
// built.
RunLongBase::RunLongBase(OnNewGame rule) : rule_(rule) { runLongFields().push_back(this); }

RunLongBase::~RunLongBase() {
    auto& v = runLongFields();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace vh
