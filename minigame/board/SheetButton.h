#pragma once
// The pieces of the generic puzzle components: an image button whose face is
// a sheet frame of the host frame's own sheet.
#include <memory>
#include <string>

#include "engine/widget/Widget.h"
#include "runtime/scene/VHScene.h"

namespace vh::minigame {

// A button made from `options` with the sheet frame `frameName` of the
// scene's sheet as its face; null, with the console line
// "<module>: no picture <frameName>", when the sheet lacks that frame.
std::shared_ptr<engine::ImageButton> sheetButton(const RoomScene& scene, const std::string& frameName,
                                                 engine::ImageButtonOptions options, const std::string& module);

}  // namespace vh::minigame
