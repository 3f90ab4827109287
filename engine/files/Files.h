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

    // ---- JSON ---------------------------------------------------------
    // Decoded content, or nothing when the file cannot be read or is not
    // valid JSON.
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

// The files service of the current loop.
inline Files& files() { return Loop::current().service<Files>(); }

}  // namespace engine
