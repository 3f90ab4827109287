/*
 * Wraps a JSON table and its salted checksum in one file, and hands the table back only after
 * working the checksum out again. A save encodes the table, writes it to the temporary folder,
 * reads it back through loadTable and then copies it to the target. The free functions reach the
 * salt and the default folder through one Store held as a service of the current loop. The store's
 * folders are translated to the engine's before a file is touched.
 */
#include "Libs/saveload2.h"

#include <openssl/evp.h>

#include <filesystem>
#include <string>

#include "engine/files/Files.h"
#include "runtime/core/BuildSettings.h"

namespace vh::saveload2 {

namespace {

// The salt of builds that set none: 36 digits, letters and punctuation marks.
constexpr std::string_view kDefaultSalt = "Vh2#k9Lq!7zR@m4X$w1P%t8N&c3Y*d6B?f0J";
static_assert(kDefaultSalt.size() == 36);

constexpr const char* kCachesSubfolder = "caches/";

// Asked for tables and for the default folder only; copyFile does not ask it, since the resource
// folder may be a source there.
bool valid(Folder f) { return f != Folder::Resource; }

// Where a name of one of the store's folders lives among the engine's.
struct Place {
    engine::Folder folder;
    std::string name;
};

Place place(Folder f, std::string_view name) {
    switch (f) {
        case Folder::Documents: return {engine::Folder::Documents, std::string(name)};
        // Caches with the name "a.json" becomes "caches/a.json" in the engine's temporary folder,
        // the same file that Temporary reaches under the name "caches/a.json".
        case Folder::Caches: return {engine::Folder::Temporary, kCachesSubfolder + std::string(name)};
        case Folder::Temporary: return {engine::Folder::Temporary, std::string(name)};
        case Folder::Resource: break;
    }
    return {engine::Folder::Resource, std::string(name)};
}

// The folders a name lies in must exist before a file is written there.
void makeParentFolders(const Place& p) {
    if (p.folder == engine::Folder::Resource) return;
    auto path = engine::files().path(p.folder, p.name);
    if (!path) return;
    std::error_code ec;
    // The error code keeps this from throwing and is not looked at: a folder that could not be
    // made shows up when the following write or copy fails.
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ec);
}

// The argument of value_or is worked out even when a folder is given, so a call through here makes
// the store if it is not there yet.
Folder orDefault(std::optional<Folder> folder) { return folder.value_or(store().defaultFolder); }

// The file's text for the table, or nothing when the table cannot be
// encoded (text that is not UTF-8).
std::optional<std::string> encode(const nlohmann::json& table) {
    try {
        // The table is stored as text inside the outer object, so the checksum covers an exact
        // string. For {"a":1} that string is the seven characters {"a":1}, and neither the order
        // of keys nor the layout of the outer file can change it.
        std::string data = table.dump();
        nlohmann::json file = {{"data", data}, {"cs", checksum(data)}};
        return file.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::string sha1Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest that fails gives an empty string in place of the 40 characters.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of a byte comes first: 0x3f becomes "3" and then "f".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xf]);
    }
    return out;
}

Store::Store(engine::Loop& loop) {
    salt_ = buildSetting(kSaltSetting);
    if (salt_.empty()) {
        loop.print("SALT NOT FOUND: using default salt");
        salt_ = std::string(kDefaultSalt);
    }
    loop.print("Save module Loaded");
}

std::string Store::checksum(std::string_view data) const {
    // The salt goes in front of the text. This order is part of the file format: turning it round
    // would make files already saved fail their check.
    std::string salted = salt_;
    salted.append(data);
    return sha1Hex(salted);
}

Store& store() { return engine::loop().service<Store>(); }

std::string checksum(std::string_view data) { return store().checksum(data); }

Folder defaultFolder() { return store().defaultFolder; }

void changeDefault(std::optional<Folder> folder) {
    if (folder && !valid(*folder)) throw engine::Error("Attempted to change the default location to an invalid location");
    store().defaultFolder = folder.value_or(Folder::Documents);
}

bool copyFile(std::string_view sourceName, Folder sourceFolder, std::string_view targetName, Folder targetFolder) {
    const Place from = place(sourceFolder, sourceName);
    const Place to = place(targetFolder, targetName);
    // Runs before the source is opened, so a copy that fails for a missing source may still leave
    // new, empty folders behind.
    makeParentFolders(to);
    switch (engine::files().copy(from.folder, from.name, to.folder, to.name)) {
        case engine::CopyResult::Ok: return true;
        case engine::CopyResult::SourceOpenFailed: return false;
        case engine::CopyResult::DestinationOpenFailed: engine::print("writeFileName open error!"); return false;
        case engine::CopyResult::ReadFailed: engine::print("read error!"); return false;
        case engine::CopyResult::WriteFailed: engine::print("write error!"); return false;
    }
    return false;
}

bool taken(std::string_view fileName, std::optional<Folder> folder) {
    if (folder && !valid(*folder)) throw engine::Error("Attempted to load a table from an invalid location");
    const Place at = place(orDefault(folder), fileName);
    auto path = engine::files().path(at.folder, at.name);
    std::error_code ec;
    // The link itself is looked at, not what it points to, so a link to a missing file counts as
    // taken. So does a name whose status cannot be read, because only a clear "not found" frees
    // it.
    return path && std::filesystem::symlink_status(*path, ec).type() != std::filesystem::file_type::not_found;
}

std::optional<nlohmann::json> loadTable(std::string_view fileName, std::optional<Folder> folder) {
    if (folder && !valid(*folder)) throw engine::Error("Attempted to load a table from an invalid location");
    const Place at = place(orDefault(folder), fileName);
    auto text = engine::files().read(at.folder, at.name);
    if (!text) {
        engine::print("Error loading: File not found");
        return std::nullopt;
    }
    nlohmann::json file = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (file.is_discarded()) {
        engine::print("FILE IS NIL");
        return std::nullopt;
    }
    // The order of the tests matters: looking up a key in something that is not an object would
    // throw, and so would reading a string from another type of value.
    const bool complete = file.is_object() && file.contains("data") && file["data"].is_string() &&
                          file.contains("cs") && file["cs"].is_string();
    if (!complete || file["cs"].get<std::string>() != checksum(file["data"].get<std::string>())) {
        engine::print("INTEGRITY FAILURE: file has been modified");
        return std::nullopt;
    }
    // The "data" string is JSON text of its own and needs a second parse. A saved null comes back
    // as a value that holds null, which is not the same as no value.
    nlohmann::json table = nlohmann::json::parse(file["data"].get<std::string>(), nullptr, false);
    if (table.is_discarded()) {
        engine::print("FILE IS NIL");
        return std::nullopt;
    }
    return table;
}

bool save(const nlohmann::json& table, std::string_view fileName, std::optional<Folder> folder) {
    if (folder && !valid(*folder)) throw engine::Error("Attempted to save a table to an invalid location");
    const Folder target = orDefault(folder);
    // Encoding comes before any write, so a table that cannot be encoded leaves the files of both
    // folders as they were.
    auto text = encode(table);
    if (!text) {
        engine::print("ERROR: the table cannot be encoded as JSON");
        return false;
    }
    // The scratch file has the target's own name, subfolders included, so it replaces a file of
    // that name in the temporary folder.
    const Place scratch = place(Folder::Temporary, fileName);
    makeParentFolders(scratch);
    bool checked = false;
    // Only a failed check is tried again; a failed write ends the save at once. With three
    // attempts, "trying again" is printed after the first and second failed checks but not after
    // the third.
    for (int attempt = 1; attempt <= kSaveAttempts && !checked; ++attempt) {
        if (!engine::files().write(scratch.folder, scratch.name, *text)) {
            engine::print("ERROR: file creation failed");
            return false;
        }
        checked = loadTable(fileName, Folder::Temporary).has_value();
        if (!checked && attempt < kSaveAttempts) engine::print("Save error, trying again");
    }
    if (!checked) return false;
    // A save into the temporary folder is done once the checked file is
    // there. The checked file stays in the temporary folder after the copy.
    if (target != Folder::Temporary && !copyFile(fileName, Folder::Temporary, fileName, target)) return false;
    engine::print("Game Saved");
    return true;
}

}  // namespace vh::saveload2
