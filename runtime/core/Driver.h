#pragma once
// What the headless driver's commands call. Each returns nothing on success
// and the failure's text otherwise.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vh {

// goto SCENE
void driverGoto(const std::string& scene);
// set state OBJECT STATE (OBJECT and STATE as numbers or decimal text)
std::optional<std::string> driverSetState(const std::string& object, const std::string& state);
// expect state OBJECT STATE
std::optional<std::string> driverExpectState(const std::string& object, const std::string& state);
// expect setting KEY VALUE (VALUE as JSON; an absent key matches null)
std::optional<std::string> driverExpectSetting(const std::string& key, const nlohmann::json& value);
// expect setting KEY VALUE with VALUE as JSON text
std::optional<std::string> driverExpectSetting(const std::string& key, const std::string& valueJson);
// expect file NAME exists|absent (documents folder)
std::optional<std::string> driverExpectFile(const std::string& name, bool exists);

}  // namespace vh
