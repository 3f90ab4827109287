#pragma once
// The shared helper functions every module of the game uses: JSON files in
// the documents folder, copying and testing files, splitting rule strings,
// wrapping texts, the connection probe, the developer memory read-out,
// placing a sheet frame on the canvas, a tween of a few properties and the
// light flicker.
// None of them throws for a failure it reports: they print a console line
// and return false or nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/net/Net.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"

namespace vh {

struct SheetDescriptor;

// Writes the value as JSON to that file of the documents folder, atomically
// (a crash during the write leaves the old file). False when it cannot.
bool saveTable(const nlohmann::json& record, std::string_view fileName);

// The decoded JSON of the file (documents folder by default); nothing when it
// cannot be opened or does not decode.
std::optional<nlohmann::json> loadTable(std::string_view fileName,
                                        engine::Folder folder = engine::Folder::Documents);

// Copies the whole source over the destination. The destination is replaced
// only once the whole source has been read and written: a failed copy leaves
// it as it was. Prints which step failed ("writeFileName open error!",
// "read error!", "write error!").
bool copyFile(std::string_view sourceName, engine::Folder sourceFolder,
              std::string_view destinationName, engine::Folder destinationFolder);

// True when the file exists and opens for reading (resource folder by
// default). An empty name is a programming error: it throws
// engine::Error("fileName does not exist").
bool fileExists(std::string_view fileName, engine::Folder folder = engine::Folder::Resource);

// Splits at a one-character separator taken literally. Empty pieces are kept,
// except an empty first piece; a trailing separator adds nothing; the empty
// text gives no piece.
std::vector<std::string> split(std::string_view text, char separator);

// Inserts line breaks so that a line holds at most `width` bytes (a word
// longer than the width stands alone). A break replaces the whole run of
// white space before the word that would pass the width, followed by
// `indent`; the result starts with `firstIndent` (= indent when absent).
std::string textWrap(std::string_view text, int width = 72, std::string_view indent = {},
                     std::optional<std::string_view> firstIndent = std::nullopt);

// Opens a TCP connection to port 80 of the probe host (build setting
// "probeHost") with a 2 s time-out and closes it, off the loop; `answer`
// runs on the loop once it is known. An unconfigured host is no connection,
// answered at once.
void checkInternetConnection(engine::ProbeAnswer answer);

// Developer builds: prints the memory in use and shows it in statsLabel.
void memoryDump();

// A new image of the named sheet frame at its packed size, placed at half its
// source canvas (1280 x 800 when the frame has no source size), in no group.
// Nothing when the descriptor has no such name or there is no atlas.
std::shared_ptr<engine::Image> newImageFromSheet(const SheetDescriptor& descriptor,
                                                 const std::shared_ptr<engine::ImageSheet>& loadedSheet,
                                                 std::string_view frameName);

// The light flicker record, shared by every step of one chain.
struct ThunderParams {
    double thunderChance = 0.15;
    double thunderDurationMin = 0.5, thunderDurationMax = 1.5;   // seconds
    double thunderLoopDelay = 4;                                  // seconds
    bool thunderInverted = true;
    std::string audio;                                            // "" = none
    // When set, every timer of the chain is appended here, so the owner can
    // cancel them.
    std::shared_ptr<std::vector<engine::TimerId>> timerArray;
    std::string sceneName;                                        // "" = the current scene
};

// A tween of the target's properties to `props` over `time` ms, begun
// `delay` ms from now, with an easing, a tag ("" for none) and what runs
// when it completes; 0 (and nothing started) when the target is null or
// gone. Like every tween it belongs to the lifetime current now.
engine::TweenId tweenTo(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props, engine::Ms time,
                        engine::Ms delay = 0, engine::Easing easing = {}, std::string tag = {},
                        std::function<void()> onComplete = {});

// One try of the light flicker on the object (nullptr params: the defaults).
// The chain ends at a try made while another scene than `sceneName` is shown,
// and at any step whose object has been released (freed or removed).
void start_thunder(const engine::ObjectPtr& object, std::shared_ptr<ThunderParams> params = nullptr);
// One step of a flash.
void lightThunder(const engine::ObjectPtr& object, std::shared_ptr<ThunderParams> params);
// The `duration` field of a flickering object: seconds left of its flash
// (0 when it is not flashing).
double thunderDuration(const engine::DisplayObject* object);

}  // namespace vh
