/*
 * Turns the command line into an Options value or the text of the first error. The argv overload
 * copies its arguments into a vector for the other overload, which walks them once from left to
 * right. Two tables, one for options with a value and one for flags, tie each name to a callable
 * that writes into a single local Options. Fields whose option is not given keep the struct's
 * defaults, and a repeated option overwrites the earlier value. A new option needs a table entry
 * here and its own lines in the usage text.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace vh::app {

const char* profileName(Profile p) {
    switch (p) {
    case Profile::Desktop: return "desktop";
    case Profile::Google: return "google";
    case Profile::Apple: return "apple";
    case Profile::IPad: return "ipad";
    }
    // Reached only for a value outside the enum; the switch has no default, so a compiler can warn
    // when a new Profile lacks a case.
    return "desktop";
}

namespace {

// Accepts decimal digits and nothing else. "7x" stops at the x, so end is not the end of the text;
// "-1", "+1" and " 1" match no digits at the start; 18446744073709551616 is out of range for 64
// bits. Each gives nothing.
std::optional<uint64_t> parseUnsigned(const std::string& s) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// http:// or https:// and a host, with no blank or control character.
bool isServerAddress(const std::string& v) {
    size_t rest = v.rfind("https://", 0) == 0 ? 8 : v.rfind("http://", 0) == 0 ? 7 : 0;
    if (rest == 0 || rest >= v.size() || v[rest] == '/' || v[rest] == ':') return false;
    return std::none_of(v.begin(), v.end(), [](char ch) {
        // Without the cast, a byte of 0x80 or more would be negative where char is signed and
        // would count as a control character.
        unsigned char c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name; an argc of 0 gives an empty list, which parses to
    // the defaults.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    Options o;
    auto fail = [](std::string why) { return ParseResult{std::nullopt, std::move(why)}; };

    // Options that take a value, with what they do with it. A handler
    // returns an error text, empty when the value is fine.
    using Setter = std::function<std::string(const std::string&)>;
    // A folder or file given on the command line is never empty (an empty
    // one would quietly mean the working folder or the default).
    auto path = [](std::string& into, const char* name) {
        return Setter([&into, name](const std::string& v) {
            if (v.empty()) return std::string(name) + " takes a path, not an empty value";
            into = v;
            return std::string();
        });
    };
    // The callables here and in flags hold references to the local `o`, so neither table may
    // outlive this call.
    const std::map<std::string, Setter> withValue = {
        {"--resources", path(o.resourcesDir, "--resources")},
        {"--documents", path(o.documentsDir, "--documents")},
        {"--temp", path(o.tempDir, "--temp")},
        {"--script", path(o.scriptPath, "--script")},
        {"--screenshot-dir", path(o.screenshotDir, "--screenshot-dir")},
        {"--server",
         [&](const std::string& v) {
             if (!isServerAddress(v)) return "--server takes an http:// or https:// address, not \"" + v + "\"";
             o.serverUrl = v;
             return std::string();
         }},
        {"--renderer",
         [&](const std::string& v) {
             if (v != "opengl" && v != "opengles2" && v != "software")
                 return "--renderer is opengl, opengles2 or software, not \"" + v + "\"";
             o.renderer = v;
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             auto n = parseUnsigned(v);
             if (!n) return "--seed takes a whole number, not \"" + v + "\"";
             o.seed = *n;
             return std::string();
         }},
        {"--frames",
         [&](const std::string& v) {
             auto n = parseUnsigned(v);
             if (!n) return "--frames takes a whole number, not \"" + v + "\"";
             o.frames = *n;
             return std::string();
         }},
        {"--profile",
         [&](const std::string& v) {
             // The same four words that profileName returns; a new Profile needs a branch here and
             // a case there.
             if (v == "desktop") o.profile = Profile::Desktop;
             else if (v == "google") o.profile = Profile::Google;
             else if (v == "apple") o.profile = Profile::Apple;
             else if (v == "ipad") o.profile = Profile::IPad;
             else return "--profile is desktop, google, apple or ipad, not \"" + v + "\"";
             return std::string();
         }},
        {"--setting",
         [&](const std::string& v) {
             // Splits at the first "=", so "a=b=c" sets key "a" to "b=c". "a=" stores an empty
             // value, but "=x" has no key and is refused.
             auto eq = v.find('=');
             if (eq == std::string::npos || eq == 0) return "--setting takes KEY=VALUE, not \"" + v + "\"";
             o.settings[v.substr(0, eq)] = v.substr(eq + 1);
             return std::string();
         }},
    };
    const std::map<std::string, std::function<void()>> flags = {
        {"--headless", [&] { o.headless = true; }},
        {"--dev", [&] { o.dev = true; }},
        {"--demo", [&] { o.startup = "demo"; }},
        {"--list-commands", [&] { o.listCommands = true; }},
        {"--help", [&] { o.help = true; }},
        {"-h", [&] { o.help = true; }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only names with two dashes are split at "=", so "-h=1" stays whole and is reported as
        // unknown.
        if (name.rfind("--", 0) == 0) {
            auto eq = name.find('=');
            if (eq != std::string::npos) {
                // Kept as an optional so that "--temp=" counts as an empty value given, which the
                // path setter refuses, and does not consume the next argument.
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        if (auto f = flags.find(name); f != flags.end()) {
            // "--dev=0" is an error here, so it can't be mistaken for a way to switch the flag
            // off.
            if (inlineValue) return fail(name + " takes no value");
            f->second();
            continue;
        }
        auto s = withValue.find(name);
        if (s == withValue.end()) {
            // An empty argument is tested first because name[0] is then no real character; it is
            // reported as unexpected, like any word without a leading dash.
            if (name.empty() || name[0] != '-') return fail("unexpected argument \"" + name + "\"");
            return fail("unknown option " + name);
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            // Steps past the value so the loop does not read it as an option. The next argument is
            // taken whatever it looks like: "--seed --dev" hands "--dev" to the seed setter, which
            // refuses it.
            value = args[++i];
        }
        if (auto err = s->second(value); !err.empty()) return fail(err);
    }
    // The move comes last, since the setters write into `o` up to the final argument.
    return ParseResult{std::move(o), {}};
}

// The 600 in the text is written by hand and has to follow Options::kDefaultHeadlessFrames.
std::string usage(const std::string& program) {
    return "usage: " + program + " [options]\n"
           "  --headless             no window: software renderer, the clock runs only\n"
           "                         as the script (or --frames) drives it\n"
           "  --renderer R           renderer of the window: opengl, opengles2 or software\n"
           "                         (default: the one SDL picks)\n"
           "  --resources DIR        resource folder (read only)\n"
           "  --documents DIR        documents folder (the player's files)\n"
           "  --temp DIR             temporary folder\n"
           "  --seed N               seed of the random generator\n"
           "  --dev                  developer build (devMode)\n"
           "  --profile P            device: desktop (as google), google, apple or ipad\n"
           "  --script FILE          run a driver script, then exit\n"
           "  --screenshot-dir DIR   where the script's screenshots go\n"
           "  --setting KEY=VALUE    override a build setting (repeatable)\n"
           "  --server URL           address of the product server (productServer),\n"
           "                         http:// or https://\n"
           "  --frames N             headless without a script: stop after N frames\n"
           "                         (default 600; 0 = until the game quits)\n"
           "  --demo                 run the engine demo scenes (test builds only)\n"
           "  --list-commands        print the script commands and exit\n"
           "  --help                 this text\n";
}

}  // namespace vh::app
