#pragma once
// The night sky `cielo`: a starry backdrop, the moon and a band of clouds
// that drifts to the right without end, put into the room scene's bottom
// layer (backGroup) so that it shows where the frame picture is clear.
//
// One module per loop, serving one frame at a time: init() in the frame's
// create step (a `sky` line of the frame); the visit's end clears it, so no
// frame calls clear() at its exit. Positions are relative to the sky
// group at (640, 400): (0, 0) is the canvas centre.
#include "runtime/effects/CleanOnExit.h"
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace vh {

class Cielo {
public:
    static constexpr engine::Ms kDefaultCycle = 180000;
    static constexpr double kCloudWidth = 2048;

    explicit Cielo(engine::Loop& loop);
    Cielo(const Cielo&) = delete;
    Cielo& operator=(const Cielo&) = delete;

    engine::Ms time = kDefaultCycle;             // one drift cycle of the clouds
    std::shared_ptr<engine::Group> cieloGrp;     // the sky group
    std::shared_ptr<engine::Image> stelle;       // "Grafica/NC_00_cielo.png", 1280 x 800
    std::shared_ptr<engine::Image> luna;         // "Grafica/NC_00_luna.png", 230 x 230
    std::shared_ptr<engine::Group> nubiGrp;      // the cloud group, above stars and moon
    std::vector<std::shared_ptr<engine::Image>> nubi;   // two "Grafica/NC_00_nubi.png", 2048 x 800

    // Builds the sky in `layer`; the moon at (moonX, moonY) from the centre
    // (default 300, -200), scaled by moonScale when given.
    void init(const std::shared_ptr<engine::Group>& layer, std::optional<engine::Ms> cycle = std::nullopt,
              std::optional<double> moonX = std::nullopt, std::optional<double> moonY = std::nullopt,
              std::optional<double> moonScale = std::nullopt);
    // The cloud group's alpha.
    void nubiAlpha(double alpha);
    // Removes the pictures and stops the drift; the groups stay in the
    // frame's layer and go with its scene.
    void clear();

    static constexpr const char* kDriftTag = "nubi";

private:
    CleanOnExit cleanOnExit_;
    engine::Liveness<Cielo> live_{this};
};

// The night sky of this run.
Cielo& cielo();

}  // namespace vh
