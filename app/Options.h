#pragma once
// Command-line options of the game executable, shared by the desktop game,
// the headless driver and the tools that run the game without a window.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vh::app {

// Which device the run pretends to be (the device flags of the game).
enum class Profile { Desktop, Google, Apple, IPad };

const char* profileName(Profile p);

struct Options {
    bool headless = false;
    // The window's renderer ("opengl", "opengles2", "software"); empty =
    // the one SDL picks. Headless runs always use the software renderer.
    std::string renderer;
    // The three folders; empty = the engine's default for that folder.
    std::string resourcesDir, documentsDir, tempDir;
    // Seed of the loop's random generator; absent = 1 in headless and
    // scripted runs (repeatable), the clock's time in desktop runs.
    std::optional<uint64_t> seed;
    bool dev = false;                      // the developer build switch devMode
    Profile profile = Profile::Desktop;
    std::string scriptPath;                // empty = no script
    std::string screenshotDir;             // empty = the working directory
    // Build settings overridden from the command line, in the order given
    // (a later KEY wins).
    std::map<std::string, std::string> settings;
    std::string serverUrl;                 // the maker's product server; empty = the build's
    // Frame limit of a headless run without a script; absent = the default
    // (kDefaultHeadlessFrames); 0 = no limit.
    std::optional<uint64_t> frames;
    // Start the named start-up instead of the game's ("demo" for --demo).
    std::string startup = "game";
    bool listCommands = false;             // print the script commands and exit
    bool help = false;

    static constexpr uint64_t kDefaultHeadlessFrames = 600;  // 10 s of loop clock
};

struct ParseResult {
    std::optional<Options> options;   // absent on error
    std::string error;                // what was wrong, for the usage message
};

// Parses argv[1..argc-1]. Options take their value as the next argument or
// after "=" ("--seed 7" or "--seed=7").
ParseResult parseOptions(int argc, const char* const* argv);
ParseResult parseOptions(const std::vector<std::string>& args);

// The usage text (program name first).
std::string usage(const std::string& program);

}  // namespace vh::app
