/*
 * Makes an image button whose face is looked up by frame name in the scene's sheet.
 */
#include "minigame/board/SheetButton.h"

namespace vh::minigame {

std::shared_ptr<engine::ImageButton> sheetButton(const RoomScene& scene, const std::string& frameName,
                                                 engine::ImageButtonOptions options, const std::string& module) {
    if (scene.sheetInfo && scene.imageSheet)
        if (auto idx = scene.sheetInfo->getFrameIndex(frameName))
            options.defaultFace = engine::ButtonFace::sheetFrame(scene.imageSheet, *idx);
    std::shared_ptr<engine::ImageButton> b;
    // A face already set in `options` survives a failed lookup and still makes a button; only an
    // empty face skips create().
    if (!options.defaultFace.empty()) b = engine::ImageButton::create(options);
    if (!b) engine::print(module + ": no picture " + frameName);
    return b;
}

}  // namespace vh::minigame
