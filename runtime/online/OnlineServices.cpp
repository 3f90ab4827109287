/*
 * Ties the online modules to the start-up and can redirect them to one server. The steps are
 * stored as callbacks that look up their service only when they run. The redirect works by
 * overwriting the address settings and replacing the version check's probe.
 */
#include "runtime/online/OnlineServices.h"

#include "runtime/online/gn.h"
#include "engine/net/Net.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/startup/Startup.h"
#include "runtime/online/CrashReport.h"
#include "runtime/online/Ganalytics.h"
#include "runtime/online/Push.h"
#include "runtime/online/VersionNotice.h"
#include "runtime/scene/VHScene.h"

namespace vh {

void addOnlineStartupSteps(StartupSteps& h) {
    h.installCrashHandler = [] { crashReporter().install(); };
    h.analyticsTrack = [] {
        // The hook is set before the app-open hit and captures nothing, because it looks up the
        // analytics service on each call.
        VHScene::trackEvent = [](const std::string& screen) { Ganalytics().trackEvent(screen); };
        Ganalytics().track();
    };
    h.loadAchievements = [] { gn().load(); };
    h.loadPush = [] { push().load(); };
    h.versionRequest = [] { popup().request(); };
    h.gnInit = [] { gn().init(); };
}

bool pointOnlineServicesAt(const std::string& baseUrl) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // rfind from position 0 can match only at the start, so this is a case-sensitive prefix test.
    const bool https = base.rfind("https://", 0) == 0, http = base.rfind("http://", 0) == 0;
    if (!https && !http) return false;
    for (const char* key : {"productServer", "analyticsHost", "pushHost"}) buildSettings().set(key, base);
    // The probe: a connection to that server's port.
    std::string rest = base.substr(https ? 8 : 7);
    rest = rest.substr(0, rest.find('/'));
    std::string host = rest;
    int port = https ? 443 : 80;
    if (size_t colon = rest.rfind(':'); colon != std::string::npos && rest.find(']') == std::string::npos) {
        host = rest.substr(0, colon);
        try {
            port = std::stoi(rest.substr(colon + 1));
        } catch (...) {
            return false;
        }
    }
    // Host and port are captured by value because the probe runs after this function has returned.
    popup().probe = [host, port](engine::ProbeAnswer answer) {
        engine::net().probe(host, port, 2000, [answer = std::move(answer)](bool ok) {
            engine::print(ok ? "testResult : Internet access is ok" : "testResult : Internet access is not available");
            answer(ok);
        });
    };
    return true;
}

}  // namespace vh
