/*
 * Turns a host build setting into the base address of a service and encodes values for its query
 * texts. serviceBase trims the setting, then keeps its scheme, adds the one the transport asks
 * for, or refuses it. A plain http value for a Secure service must also pass isLoopbackBase, which
 * compares only the host that hostOf cuts out. A refusal gives nothing, so callers test the result
 * before appending a path.
 */
#include "runtime/online/ServiceAddress.h"

#include <cstdio>

#include "engine/loop/Loop.h"
#include "runtime/core/BuildSettings.h"

namespace vh {

namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The host part of an address with its scheme: between "//" and the next
// "/", without user info and port.
std::string hostOf(std::string_view base) {
    size_t start = base.find("//");
    start = start == std::string_view::npos ? 0 : start + 2;
    std::string_view rest = base.substr(start);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (startsWith(rest, "[")) {
        size_t close = rest.find(']');
        // An IPv6 host has colons of its own, so the brackets delimit it: "[::1]:8080" has its ']'
        // at 4 and yields the 3 characters "::1".
        return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

}  // namespace

bool isLoopbackBase(std::string_view base) {
    const std::string host = hostOf(base);
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

std::optional<std::string> serviceBase(std::string_view settingKey, Transport transport) {
    std::string value = buildSetting(settingKey);
    while (!value.empty() && (value.back() == '/' || value.back() == ' ')) value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (value.empty()) {
        engine::print("online: no host is set for " + std::string(settingKey));
        return std::nullopt;
    }
    if (startsWith(value, "https://")) return value;
    if (startsWith(value, "http://")) {
        if (transport == Transport::Secure && !isLoopbackBase(value)) {
            engine::print("online: " + std::string(settingKey) + " must be an https address");
            return std::nullopt;
        }
        return value;
    }
    if (value.find("://") != std::string::npos) {
        engine::print("online: " + std::string(settingKey) + " is not an http or https address");
        return std::nullopt;
    }
    return (transport == Transport::Secure ? "https://" : "http://") + value;
}

std::string queryValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // Read as unsigned, so that non-ASCII bytes compare above 0x7f: the two UTF-8 bytes of "é"
    // become "%C3%A9".
    for (unsigned char c : value) {
        const bool unsafe = c <= 0x20 || c >= 0x7f || c == '#' || c == '%' || c == '"' || c == '<' || c == '>' ||
                            c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (!unsafe) {
            out += static_cast<char>(c);
            continue;
        }
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        out += buf;
    }
    return out;
}

}  // namespace vh
