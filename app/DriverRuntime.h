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
// expect setting KEY VALUE, VALUE as JSON text (an absent key matches null;
// numbers compare by value)
std::optional<std::string> driverExpectSetting(const std::string& key, const std::string& valueJson);
// The same with a decoded value.
std::optional<std::string> driverExpectSettingValue(const std::string& key, const nlohmann::json& value);
// expect file NAME exists|absent (documents folder)
std::optional<std::string> driverExpectFile(const std::string& name, bool exists);

}  // namespace vh
