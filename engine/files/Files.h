#pragma once
// The game's three folders and the file operations on them.
//
//   Resource  - read only: the files the build produces and ships.
//   Documents - the player's files (on desktop SDL's per-user preference
//               folder).
//   Temporary - private to the user (mode 0700).
//
// Names are relative to their folder ("settings.json", "Grafica/bag.png").
// A name that would leave its folder (absolute, or with a ".." part) is
// refused with a console line, so outside input never changes which file is
// opened.
//
// Every write is atomic: the data goes to a temporary file beside the target,
// is flushed to disk and renamed over the target. A write that fails or is
// interrupted at any moment leaves the old file whole.
//
// Failures are reported by results (false / nothing), never thrown.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/loop/Loop.h"

namespace engine {

enum class Folder { Resource, Documents, Temporary };

// Outcome of copy(), by the step that failed.
enum class CopyResult {
    Ok,
    SourceOpenFailed,       // the source is missing or cannot be read
    DestinationOpenFailed,  // the destination cannot be created
    ReadFailed,             // reading the source failed part way
    WriteFailed,            // writing or committing the copy failed
};

class Files {
public:
    explicit Files(Loop& loop);

    // ---- folders ------------------------------------------------------
    // The application's names, used for the default folders: documents =
    // SDL_GetPrefPath(org, app); temporary = $XDG_RUNTIME_DIR/<app> or
    // /tmp/<app>-<uid>. Call before the first use of a default folder.
    void setAppName(std::string org, std::string app);
    // Set a folder explicitly (command line, tests). Documents and temporary
    // folders are created when missing (temporary with mode 0700).
    void setResourceDir(const std::string& dir);
    void setDocumentsDir(const std::string& dir);
    void setTempDir(const std::string& dir);
    // Absolute folder paths, ending without a slash. Defaults are worked out
    // on first use. The resource folder defaults to the working directory.
    const std::string& resourceDir();
    const std::string& documentsDir();
    const std::string& tempDir();
    const std::string& dir(Folder f);

    // Absolute path of a name in a folder; nothing (and a console line) when
    // the name is empty, absolute, or has a ".." part.
    std::optional<std::string> path(Folder f, std::string_view name);
    // Whether the name is a safe relative name (no console line).
    static bool isSafeName(std::string_view name);

    // ---- files --------------------------------------------------------
    // True when the file exists, is a regular file and opens for reading.
    bool exists(Folder f, std::string_view name);
    // The whole file, or nothing when it cannot be opened or read.
    std::optional<std::string> read(Folder f, std::string_view name);
    // Atomic write of the whole file. False (old file untouched) on failure
    // or for the resource folder.
    bool write(Folder f, std::string_view name, std::string_view data);
    // Atomic append: the old content followed by data (a missing file is
    // created).
    bool append(Folder f, std::string_view name, std::string_view data);
    // Copies the whole source to the destination. The destination is only
    // replaced, atomically, once the whole source has been read and written;
    // on any failure it keeps its old content.
    CopyResult copy(Folder srcFolder, std::string_view srcName, Folder dstFolder, std::string_view dstName);
    // Deletes a file. False when it did not exist or cannot be removed.
    bool remove(Folder f, std::string_view name);
    // Moves whatever stands at the name (a file, a folder) aside to
    // "<name>.<tag>-<n>", n the first number not taken, so nothing is ever
    // overwritten or deleted. The new name, or nothing when there is nothing
    // at the name or it cannot be moved (a console line says why).
    std::optional<std::string> moveAside(Folder f, std::string_view name, std::string_view tag);
    // Deletes the temporary files an interrupted atomic write left in the
    // folder (".<name>.tmp-XXXXXX", the pattern of this class and no other).
    // Call at start-up, before any write of this run. The number deleted.
    int removeStaleTemporaries(Folder f);

    // ---- JSON ---------------------------------------------------------
    // Decoded content, or nothing when the file cannot be read or is not
    // valid JSON (parseJson(): a document nested too deep does not decode).
    std::optional<nlohmann::json> loadJson(Folder f, std::string_view name);
    // Writes the JSON text atomically (compact when indent < 0).
    bool saveJson(Folder f, std::string_view name, const nlohmann::json& value, int indent = -1);

    // ---- on absolute paths (the same guarantees) --------------------------
    static std::optional<std::string> readPath(const std::string& path);
    static bool writePath(const std::string& path, std::string_view data);

    // ---- testing --------------------------------------------------------
    // Called before each chunk of an atomic write or copy goes to the
    // temporary file, with the target path and the bytes written so far;
    // returning false makes that write fail as a disk error would. Tests use
    // it to fail or kill a write half way. Empty = no hook.
    using WriteHook = std::function<bool(const std::string& target, std::size_t offset)>;
    static void setWriteHook(WriteHook hook);

private:
    Loop& loop_;
    std::string org_ = "vesperhall", app_ = "vesperhall";
    std::string resource_, documents_, temp_;
    bool writable(Folder f, std::string_view name);
};

// How deep arrays and objects may nest in a JSON document read from outside
// (files, server answers, database texts). The game's own documents nest a
// few levels; a deeper document is refused before it can exhaust the stack
// of the recursive operations on the decoded value (copy, compare, dump).
inline constexpr int kMaxJsonDepth = 64;

// Decodes a JSON document from outside the program. Nothing when it is not
// valid JSON or nests arrays and objects deeper than maxDepth (the top level
// is depth 1). Never throws.
std::optional<nlohmann::json> parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The files service of the current loop.
inline Files& files() { return Loop::current().service<Files>(); }

}  // namespace engine
