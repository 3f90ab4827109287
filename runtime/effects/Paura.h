#pragma once
// The ghost apparitions `paura`: once in each of four views, the first time
// the player stands there while the view's flag object is 0, a ghost flashes
// up over the view with a full-screen flash and the sound "trg_flash", fades
// out over 2200 ms, and the flag becomes -1 so it never comes again.
//
//   view    flag    ghost frame of TP.ghost
//   110100  110119  ghost_redman
//   150000  150032  ghost_girl
//   190000  190015  ghost_simon
//   220000  220014  ghost_simon2
//
// One module per loop, serving one frame at a time: init() in the create
// step, showGhost() from a one-shot timer after the enter step; init() ties
// clean() to the visit, so the frame's exit has nothing to call.
#include "runtime/effects/CleanOnExit.h"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "runtime/core/Sheets.h"
#include "runtime/scene/Darkness.h"

namespace vh {

class Paura {
public:
    static constexpr engine::Ms kGhostTime = 2200;
    static constexpr engine::Ms kFlashTime = 1500;

    explicit Paura(engine::Loop& loop);
    Paura(const Paura&) = delete;
    Paura& operator=(const Paura&) = delete;

    struct View {
        int64_t view, flag;
        const char* ghostFrame;
    };
    // The views with a ghost; nullptr for any other view.
    static const View* viewOf(int64_t view);

    FlashCallback callback;                        // called with no duration when the ghost shows
    std::optional<int64_t> scena;                  // the view served
    const SheetDescriptor* sheetInfo = nullptr;    // TP.ghost
    std::shared_ptr<engine::ImageSheet> imageSheet;
    std::shared_ptr<engine::Image> flash;          // "darkness/00_flash.png", blend "add"
    std::optional<int64_t> statoId;                // the view's flag object
    std::optional<int> stato;                      // its state, read at init
    std::shared_ptr<engine::Image> ghost;          // the view's ghost, or null

    // Prepares the apparition of the current view in `layer`.
    void init(const std::shared_ptr<engine::Group>& layer, FlashCallback onFlash);
    // Shows the ghost when the view has one and its flag was 0 at init.
    void showGhost();
    // Removes the pictures; a later showGhost does nothing.
    void clean();

private:
    CleanOnExit cleanOnExit_;
    engine::Liveness<Paura> live_{this};
};

// The ghost apparitions of this run.
Paura& paura();

}  // namespace vh
