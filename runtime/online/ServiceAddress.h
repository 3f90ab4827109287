#pragma once
// Where the online services send their requests: the base address of a
// service from its host setting, and the query texts they send.
//
// A host setting holds a bare host name ("example.com", "example.com:8443")
// or a base address with its scheme ("https://example.com/api"). A bare host
// takes the service's own scheme. Services that carry the device id or the
// push keys go over HTTPS; for them a plain "http://" base is accepted only
// for a server on this machine (a test server on 127.0.0.1).
#include <optional>
#include <string>
#include <string_view>

namespace vh {

enum class Transport {
    Web,     // a bare host takes http; either scheme may be given
    Secure,  // a bare host takes https; plain http only for this machine
};

// The base address (no trailing "/") of the service whose host is the build
// setting `settingKey`; nothing (and a console line naming the setting) when
// the setting is empty or refused.
std::optional<std::string> serviceBase(std::string_view settingKey, Transport transport);

// Whether the base address names this machine (127.0.0.1, localhost, ::1).
bool isLoopbackBase(std::string_view base);

// A query value sent as it stands: only bytes that cannot travel in an
// address at all (blanks, control characters, non-ASCII, '#', '%', quotes
// and brackets) are percent-encoded, so the values the game sends (ids,
// versions, screen names) go out unchanged.
std::string queryValue(std::string_view value);

}  // namespace vh
