/*
 * Sends screen-view hits as single GET requests. trackEvent stamps the current time, hitUrl builds
 * the whole address from build settings, game version and device id, and the answer callback
 * prints the outcome. Nothing is queued or retried.
 */
#include "runtime/online/Ganalytics.h"

#include <ctime>

#include "engine/device/Device.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/core/Globals.h"
#include "runtime/online/ServiceAddress.h"

namespace vh {

// The time is a parameter, so the address can be built without sending a hit.
std::optional<std::string> Analytics::hitUrl(const std::string& screenName, long long epochSeconds) {
    auto base = serviceBase("analyticsHost", Transport::Web);
    if (!base) return std::nullopt;
    std::string tid;
    // On a platform that is neither, tid stays empty and the query still carries its key.
    if (isApple) tid = buildSetting("analyticsTidApple");
    else if (isGoogle) tid = buildSetting("analyticsTidGoogle");
    std::string q = "v=1";
    q += "&tid=" + queryValue(tid);
    q += "&cid=" + queryValue(engine::device().deviceId());
    q += "&t=screenview";
    q += "&an=" + queryValue(buildSetting("analyticsAppName"));
    q += "&av=" + queryValue(versione + "_" + versionCode);
    q += "&aid=" + queryValue(buildSetting("analyticsAppId"));
    q += "&cd=" + queryValue(screenName);
    q += "&z=" + std::to_string(epochSeconds);
    return *base + "/collect?" + q;
}

bool Analytics::track() { return trackEvent("Open"); }

bool Analytics::trackEvent(const std::string& screenName) {
    // Tested before the address is built, so a developer build gets true even with no host set.
    if (devMode) return true;
    auto url = hitUrl(screenName, static_cast<long long>(std::time(nullptr)));
    if (!url) {
        engine::print("Couldn't track your application.");
        return false;
    }
    // True means the request was started, since a network error shows up later in this callback.
    engine::net().get(*url, [](const engine::HttpResponse& r) {
        if (r.isError) {
            engine::print("Couldn't track your application.");
            return;
        }
        engine::print("Ganalytics: status " + std::to_string(r.status));
    }, {}, engine::Net::kDefaultTimeoutMs, engine::Net::kSmallMaxAnswerBytes);
    return true;
}

Analytics& Ganalytics() { return engine::loop().service<Analytics>(); }

}  // namespace vh
