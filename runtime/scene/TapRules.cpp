// The tap rules: a touch that ends on a hotspot runs the rule rows of its
// object's current state that fit the object states and the selected item,
// each with its effects in a fixed order.
#include <limits>

#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/scene/VHScene.h"

namespace vh {

namespace {

// An "id=state" pair of a rule string, as written.
struct Pair {
    std::string first, second;
};

std::optional<Pair> splitPair(const std::string& text) {
    auto parts = split(text, '=');
    if (parts.size() != 2) return std::nullopt;
    return Pair{parts[0], parts[1]};
}

// Whether a number read from a rule is a state the database keeps (an int).
bool fitsState(int64_t v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

// Keeps a touched hotspot scene's released contents alive until the touch
// has been handled, also when a handler throws.
class DispatchScope {
public:
    DispatchScope(int& depth, std::vector<engine::ObjectPtr>& released) : depth_(depth), released_(released) {
        ++depth_;
    }
    ~DispatchScope() {
        if (--depth_ == 0) released_.clear();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& depth_;
    std::vector<engine::ObjectPtr>& released_;
};

}  // namespace

bool VHScene::statesHold(std::string_view richiedeStato) {
    if (richiedeStato.empty()) return true;
    VHDB& db = vhdb();
    bool all = true;
    // Every pair is read; an object without a row fails its pair.
    for (const auto& piece : split(richiedeStato, ';')) {
        auto pair = splitPair(piece);
        NumId object = pair ? NumId(pair->first) : NumId(std::string_view{});
        NumId wanted = pair ? NumId(pair->second) : NumId(std::string_view{});
        std::optional<int> actual = object ? db.getOggettoStato(object) : std::nullopt;
        if (!actual || !wanted || *actual != *wanted.value()) all = false;
    }
    return all;
}

bool VHScene::buttonAction(RoomScene& scene, const engine::TouchEvent& event) {
    // The hotspot stays valid for the whole handling, even when a rule's
    // redraw releases it.
    engine::ObjectPtr keepTarget = event.target ? event.target->shared_from_this() : nullptr;
    DispatchScope scope(scene.dispatchDepth_, scene.releasedDuringDispatch_);

    if (event.phase == engine::TouchPhase::Ended) {
        if (auto* hotspot = dynamic_cast<Hotspot*>(event.target)) {
            const int64_t objectId = hotspot->id;
            // The rule list as it was when the tap began; the states are read
            // live, and the selection as earlier rows of this tap left it.
            const std::vector<StateRuleRow> rules = scene.stati;
            for (const StateRuleRow& row : rules) {
                if (row.id_oggetto != objectId) continue;
                if (!statesHold(row.richiedeStato)) continue;
                const std::string selected = gameUI().inventoryItemSelected;
                if (selected.empty()) {
                    if (!row.richiedeItem.empty() && row.richiedeItem != "any") continue;
                } else if (row.richiedeItem != "any" && row.richiedeItem != selected) {
                    if (row.richiedeItem.empty()) engine::print("nessun oggetto richiesto");
                    engine::print("nessuna azione");
                    gameUI().showText(kNoEffectTexts);
                    continue;
                }
                performRule(scene, row);
            }
        }
    }

    if (scene.actionCallback) scene.actionCallback(event);
    return !scene.allowButtonPropagation;
}

void VHScene::performRule(RoomScene&, const StateRuleRow& rule) {
    // Everything the rule writes (states, bag, pages, and what its state
    // hook writes) is one step: a kill at any moment leaves all or none.
    VHDB& db = vhdb();
    VHDB::Step step(db);
    // The item is used up by the rule, whether it asked for one or not.
    gameUI().inventoryItemSelected.clear();
    gameUI().inventorySelectionDraw();
    // Text: in easy mode one id of both lists together.
    if (settings.easy && (!rule.conTesto.empty() || !rule.conTestoEasy.empty())) {
        std::string list = rule.conTesto;
        if (!rule.conTestoEasy.empty()) list += (list.empty() ? "" : ";") + rule.conTestoEasy;
        gameUI().showText(list);
    } else if (!rule.conTesto.empty()) {
        gameUI().showText(rule.conTesto);
    }
    // Sound.
    if (!rule.conAudio.empty()) gameUI().playAudio(rule.conAudio, rule.volume);
    // Object states.
    if (!rule.setStato.empty()) applySetStato(rule.setStato);
    // Inventory.
    if (!rule.setItem.empty()) applySetItem(rule.setItem);
    // Clue pages.
    if (rule.addPagine && !rule.addPagine->empty()) {
        gameUI().newClue();
        addPagine(*rule.addPagine);
    }
    if (!step.end()) {
        // Nothing of the rule was kept: what is shown follows the database.
        if (RoomScene* shown = current()) reloadObjects(*shown);
        gameUI().reloadInventario();
    }
    // Change of frame, after the curtain has closed.
    if (!rule.vaiFrame.empty()) {
        gameUI().closeInventory(100);
        gotoScene(rule.vaiFrame);
    }
}

void VHScene::applySetStato(std::string_view list) {
    RoomScene* scene = current();
    // One step for the whole list, and one batch: the frame's objects are
    // rebuilt once, after every pair and its hook have run (the hook reads
    // the states from the database, where each pair is written before its
    // call), so the states written (the hooks' too) serve the next tap.
    VHDB::Step step(vhdb());
    RoomScene::writeStates(scene ? scene->id : std::string(), [&] {
        for (const auto& piece : split(list, ';')) {
            auto pair = splitPair(piece);
            const NumId object = pair ? NumId(pair->first) : NumId(std::string_view{});
            const NumId state = pair ? NumId(pair->second) : NumId(std::string_view{});
            if (!object || !state || !fitsState(*state.value())) {
                engine::print("VHScene: setStato pair \"" + piece + "\" is not an object id and a state; skipped");
                continue;
            }
            const int value = static_cast<int>(*state.value());
            RoomScene::setState(*object.value(), value);
            if (scene) scene->onState(*object.value(), value);
        }
    });
    step.end();
}

void VHScene::applySetItem(std::string_view list) {
    for (const auto& piece : split(list, ';')) {
        // A code that is not a number (or none) takes the item out of the bag.
        auto parts = split(piece, '=');
        if (parts.empty() || parts[0].empty()) {
            engine::print("VHScene: setItem pair \"" + piece + "\" has no item key; skipped");
            continue;
        }
        NumId code(parts.size() == 2 ? std::string_view(parts[1]) : std::string_view{});
        setOggettoInventario(parts[0], code.value());
    }
}

}  // namespace vh
