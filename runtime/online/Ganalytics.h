#pragma once
// The analytics module `Ganalytics`: screen-view hits to a web analytics
// service, one per screen the player opens. A hit is an HTTP GET of the
// collection path "/collect" with the query, in this order:
//   v=1 & tid=<tracking id> & cid=<device id> & t=screenview & an=<app name>
//   & av=<versione>_<versionCode> & aid=<package id> & cd=<screen> & z=<seconds>
// The host, the two tracking ids (Apple and Google builds), the application
// name and the package identifier are build settings (analyticsHost,
// analyticsTidApple, analyticsTidGoogle, analyticsAppName, analyticsAppId).
// Developer builds send nothing. The answer is only printed.
#include <optional>
#include <string>

#include "engine/loop/Loop.h"
#include "engine/net/Net.h"

namespace vh {

class Analytics {
public:
    explicit Analytics(engine::Loop&) {}
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // The app-open hit (screen "Open").
    bool track();
    // One screen-view hit. True when the hit was sent, or in developer
    // builds, where nothing is sent; false when no analytics host is set.
    bool trackEvent(const std::string& screenName);

    // The address of a hit for that screen at that time (no host: nothing).
    static std::optional<std::string> hitUrl(const std::string& screenName, long long epochSeconds);
};

// The analytics service of this run.
Analytics& Ganalytics();

}  // namespace vh
