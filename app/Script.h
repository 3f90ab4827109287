#pragma once
// Driver scripts: one command a line, words separated by blanks.
//
//   # a comment (from "#" outside quotes to the end of the line)
//   tap 640 400
//   expect text "Two words"      (quotes keep blanks; \" and \\ inside)
//   include part.txt             (the lines of another script, in its place)
//
// Blank lines and comment-only lines are kept out of the list. A UTF-8 byte
// order mark at the start of the text is skipped.
//
// "include NAME" is read by loadScript: NAME is a file beside the script
// (a plain file name, no folder), and its lines take the include's place,
// each keeping its own file and line number for messages. Includes nest up
// to kMaxIncludeDepth deep, and the expanded script keeps within
// kMaxExpandedLines lines and kMaxScriptBytes bytes.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vh::app {

struct ScriptLine {
    int number = 0;                  // 1-based line number in the file
    std::string file;                // the file the line is in, as named for messages
    std::string text;                // the line as written, trimmed
    std::vector<std::string> words;  // the line split into words
};

struct Script {
    std::string path;                // as given, for messages
    std::vector<ScriptLine> lines;
};

// Splits one line into words. Nothing, with the reason in *error, when a
// quote is not closed.
std::optional<std::vector<std::string>> splitWords(const std::string& line, std::string* error = nullptr);

struct ScriptError {
    int line = 0;                    // 0 when the file itself could not be read
    std::string file;                // the file of the line (empty: the script itself)
    std::string text;                // the offending line
    std::string message;
};

// Parses script text. Stops at the first malformed line.
std::optional<Script> parseScript(const std::string& path, const std::string& content, ScriptError* error);
// The largest script file read.
constexpr size_t kMaxScriptBytes = 8u << 20;
// How deep includes nest (a script including itself stops there).
constexpr int kMaxIncludeDepth = 4;
// The bounds of a script with its includes in place: at most this many lines
// (the include lines themselves not counted), and at most kMaxScriptBytes of
// their text. A script past either is refused as malformed.
constexpr size_t kMaxExpandedLines = 100000;
// Reads and parses a file. Only a regular file of at most kMaxScriptBytes
// is read (not a folder, a device or a pipe).
std::optional<Script> loadScript(const std::string& path, ScriptError* error);
// Writes the message of a script that could not be loaded
// ("PATH:LINE: malformed line: TEXT" and the reason, or the reason alone).
void printScriptError(std::ostream& out, const std::string& path, const ScriptError& error);

}  // namespace vh::app
