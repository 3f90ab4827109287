#pragma once
// The checksummed table store: saves a JSON table as a file that carries a
// checksum, and loads it back only while the checksum still fits, so that a
// file changed outside the game is refused. The developer tools keep their
// logs with it; no screen of the shipped game uses it.
//
// A stored file is one JSON object:
//   "data": the table encoded as JSON text, kept as a string;
//   "cs":   SHA-1 of the salt followed by the "data" text, 40 lower-case hex
//           characters.
// A file only loads with the salt it was written with.
//
// The salt is the build setting "tableStoreSalt", read when the module is
// first used in a run. When it is empty a built-in default is used and the
// console says "SALT NOT FOUND: using default salt". The salt is never
// printed.
//
// Folders: documents, caches and temporary are the only valid ones. The
// engine has no caches folder of its own, so here it is the "caches"
// subfolder of the temporary folder. The default folder (documents until
// changeDefault) serves every call that names no folder.
//
// Every write is the engine's atomic write: a failed or interrupted save
// leaves the file before it whole.
//
// Failures are console lines and a result of false or nothing; only a
// folder that is not valid, a programming fault of the caller, throws
// engine::Error.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/loop/Loop.h"

namespace vh::saveload2 {

enum class Folder { Documents, Caches, Temporary, Resource };

// How many times a save writes the file and reads it back before it gives up.
inline constexpr int kSaveAttempts = 3;
// The build setting that holds the salt.
inline constexpr const char* kSaltSetting = "tableStoreSalt";

// Saves `table` as `fileName` in `folder` (the default folder when none):
// writes and checks the file in the temporary folder (again after a failed
// check, up to kSaveAttempts times) and copies it to the target; the checked
// file stays in the temporary folder. "Game Saved" and true once the target
// holds the file;
// false when it could not be written ("ERROR: file creation failed"),
// checked ("Save error, trying again" for each failed check) or copied.
// Throws engine::Error("Attempted to save a table to an invalid location")
// for the resource folder.
bool save(const nlohmann::json& table, std::string_view fileName, std::optional<Folder> folder = std::nullopt);

// The table of `fileName` in `folder` (the default folder when none) when its
// checksum fits; else nothing, with "Error loading: File not found", "FILE IS
// NIL" (not JSON) or "INTEGRITY FAILURE: file has been modified" (no "data"
// or "cs", or a checksum that does not fit). A refused file is left as it is.
// Throws engine::Error("Attempted to load a table from an invalid location")
// for the resource folder.
std::optional<nlohmann::json> loadTable(std::string_view fileName, std::optional<Folder> folder = std::nullopt);

// Whether anything stands at `fileName` in `folder` (the default folder when
// none), a file that loads or one that is refused: a name to keep off.
bool taken(std::string_view fileName, std::optional<Folder> folder = std::nullopt);

// Makes `folder` the default folder of later calls; without one, the
// documents folder again. Throws engine::Error("Attempted to change the
// default location to an invalid location") for the resource folder and
// leaves the default as it was.
void changeDefault(std::optional<Folder> folder = std::nullopt);
Folder defaultFolder();

// Copies a file byte for byte (any folder may be read; the resource folder
// is never written). False for a missing source, and with "writeFileName
// open error!", "read error!" or "write error!" for the step that failed; the
// target then keeps what it held.
bool copyFile(std::string_view sourceName, Folder sourceFolder, std::string_view targetName, Folder targetFolder);

// SHA-1 of the bytes as 40 lower-case hexadecimal characters.
std::string sha1Hex(std::string_view bytes);

// The checksum of a "data" text under the salt of this run.
std::string checksum(std::string_view data);

// The store's state of one run (a loop service; the free functions above use
// the current loop's). Made on first use: "Save module Loaded", the salt read.
class Store {
public:
    explicit Store(engine::Loop& loop);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // SHA-1 of the salt followed by the text, in hex.
    std::string checksum(std::string_view data) const;
    Folder defaultFolder = Folder::Documents;

private:
    std::string salt_;   // never printed
};
Store& store();

}  // namespace vh::saveload2
