/*
 * Backs the driver's script commands with calls into the running game: a scene change, object
 * states in the database, settings and documents files. The checks compare text from the script
 * with the live value and return nothing on a match, or a sentence naming what was found. Only the
 * state setter and the scene change alter the game.
 */
#include "app/DriverRuntime.h"

#include <limits>

#include "engine/files/Files.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/core/VHDB.h"
#include "runtime/scene/VHScene.h"

namespace vh {

void driverGoto(const std::string& scene) { gotoScene(scene); }

std::optional<std::string> driverSetState(const std::string& object, const std::string& state) {
    NumId o(object), s(state);
    if (!o || !s) return "object and state must be whole numbers: " + object + " " + state;
    // Must come before the cast to int below: 2147483648 is refused here instead of being narrowed
    // to some other state.
    if (*s.value() < std::numeric_limits<int>::min() || *s.value() > std::numeric_limits<int>::max())
        return "the state " + state + " is out of range";
    if (!vhdb().getOggettoStato(o)) return "no object " + object + " in the database";
    // As the game writes it: the frame shown is redrawn.
    RoomScene::setState(*o.value(), static_cast<int>(*s.value()));
    // Reads the state back, since the write itself reports nothing; the hint about a new game is
    // added only while no player's copy is in use.
    if (vhdb().getOggettoStato(o) != static_cast<int>(*s.value()))
        return std::string("the state was not written") +
               (vhdb().onPlayerCopy() ? "" : " (no player's copy of the database yet: start a new game first)");
    return std::nullopt;
}

std::optional<std::string> driverExpectState(const std::string& object, const std::string& state) {
    NumId o(object), s(state);
    if (!o || !s) return "object and state must be whole numbers: " + object + " " + state;
    auto actual = vhdb().getOggettoStato(o);
    if (!actual) return "no object " + object + " in the database";
    if (*actual != *s.value()) return "object " + object + " is in state " + std::to_string(*actual);
    return std::nullopt;
}

std::optional<std::string> driverExpectSettingValue(const std::string& key, const nlohmann::json& value) {
    nlohmann::json all = settings.toJson();
    // A missing key becomes null, so an expected null matches it, and a mismatch is then reported
    // as "absent".
    nlohmann::json actual = all.contains(key) ? all[key] : nlohmann::json();
    // Numbers compare by value (1 and 1.0 are the same setting).
    bool same = (actual.is_number() && value.is_number()) ? actual.get<double>() == value.get<double>()
                                                          : actual == value;
    if (same) return std::nullopt;
    return "setting " + key + " is " + (actual.is_null() ? std::string("absent") : actual.dump());
}

std::optional<std::string> driverExpectSetting(const std::string& key, const std::string& valueJson) {
    auto v = engine::parseJson(valueJson);
    if (!v) return "not a JSON value: " + valueJson;
    return driverExpectSettingValue(key, *v);
}

std::optional<std::string> driverExpectFile(const std::string& name, bool exists) {
    // The name is checked before the lookup, so a refused name fails even when the script expects
    // "absent".
    if (!engine::Files::isSafeName(name)) return "not a file name of the documents folder: " + name;
    bool there = engine::files().exists(engine::Folder::Documents, name);
    if (there == exists) return std::nullopt;
    return name + (there ? " exists" : " is absent");
}

}  // namespace vh
