#pragma once
// The settings of the build: every host name, tracking id, product code, key
// and identifier the game needs to talk to outside services. They live in one
// JSON object, "build_settings.json":
//   1. the resource folder's file (shipped with the build),
//   2. overridden key by key by a file of the same name in the documents folder,
//   3. overridden by the command line (key=value pairs).
// Without a file every value is empty. The shipped file,
// runtime/core/build_settings.json, lists every known key: the product code
// carries the game's own code, every host, key and identifier is empty, so a
// build talks to no server until it is configured. Code never carries these
// values as literals.
//
// Known keys (all text):
//   probeHost            public web host of the connection probe (port 80)
//   productCode          product code sent to the product server (appName)
//   productServer        host of the maker's product server
//   analyticsHost        host of the web analytics service
//   analyticsTidApple    analytics tracking id of Apple builds
//   analyticsTidGoogle   analytics tracking id of Google builds
//   analyticsAppName     application name sent in analytics hits
//   analyticsAppId       application package identifier sent in analytics hits
//   pushHost             host of the push service (Apple builds)
//   pushAppId            push service application identifier
//   pushRestKey          push service REST key
//   tableStoreSalt       salt of the checksummed table store (Libs/saveload2.h);
//                        empty: its built-in default. Never printed.
//   gn.google.<key>      Google Play Games identifier of an achievement (runtime/online/gn.h)
//   gn.apple.<key>       Game Center identifier of an achievement
// A host is a bare host name (the service's own scheme: https for the
// product server and push, http for analytics) or an address with its scheme
// (runtime/online/ServiceAddress.h).
// Other services add their own keys (e.g. achievement identifiers); any key
// of the file is reachable.
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vh {

class BuildSettings {
public:
    static constexpr const char* kFileName = "build_settings.json";

    // Reads the resource and documents files and applies the overrides.
    // Missing or undecodable files count as empty (a console line says so
    // for a file that exists but does not decode).
    void load(const std::map<std::string, std::string>& overrides = {});
    // A setting as text; "" when absent. Numbers and booleans are given in
    // their JSON text form.
    std::string get(std::string_view key) const;
    // The raw value (null when absent), for structured settings.
    const nlohmann::json& json(std::string_view key) const;
    bool has(std::string_view key) const;
    void set(const std::string& key, nlohmann::json value);
    const nlohmann::json& all() const { return values_; }

private:
    nlohmann::json values_ = nlohmann::json::object();
};

// The build settings of this run (loaded by vh::startup()).
BuildSettings& buildSettings();
// Shorthand: buildSettings().get(key).
std::string buildSetting(std::string_view key);

}  // namespace vh
