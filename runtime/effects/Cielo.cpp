#include "runtime/effects/Cielo.h"

#include "engine/files/Files.h"
#include "engine/tween/Tween.h"

namespace vh {

namespace {

std::shared_ptr<engine::Image> picture(const char* name, double w, double h) {
    auto path = engine::files().path(engine::Folder::Resource, name);
    return path ? engine::Image::create(*path, w, h) : nullptr;
}

}  // namespace

Cielo::Cielo(engine::Loop&) {}

void Cielo::init(const std::shared_ptr<engine::Group>& layer, std::optional<engine::Ms> cycle,
                 std::optional<double> moonX, std::optional<double> moonY, std::optional<double> moonScale) {
    // The frame that builds the sky clears it at its exit.
    cleanOnExit_.tie([ref = live_.ref()] {
        if (Cielo* c = ref.get()) c->clear();
    });
    time = cycle.value_or(kDefaultCycle);
    // The sky group in the frame's layer, the cloud group made for it.
    cieloGrp = engine::Group::create();
    nubiGrp = engine::Group::create();
    if (layer) layer->insert(cieloGrp);
    cieloGrp->x = 640;
    cieloGrp->y = 400;
    // Stars and moon.
    stelle = picture("Grafica/NC_00_cielo.png", 1280, 800);
    if (stelle) cieloGrp->insert(stelle);
    luna = picture("Grafica/NC_00_luna.png", 230, 230);
    if (luna) {
        cieloGrp->insert(luna);
        luna->x = moonX.value_or(300);
        luna->y = moonY.value_or(-200);
        if (moonScale) luna->xScale = luna->yScale = *moonScale;
    }
    // The clouds above them, opaque, from the left edge.
    cieloGrp->insert(nubiGrp);
    nubiGrp->alpha = 1;
    nubiGrp->x = 0;
    // Two cloud pictures side by side, drifting as one band.
    nubi.clear();
    // Both show one texture of the picture, decoded once.
    auto clouds = engine::Texture::load("Grafica/NC_00_nubi.png");
    for (double x : {0.0, -kCloudWidth}) {
        auto n = clouds ? engine::Image::create(clouds, kCloudWidth, 800) : nullptr;
        if (!n) continue;
        nubiGrp->insert(n);
        n->x = x;
        n->y = 0;
        nubi.push_back(n);
    }
    // The drift: 2048 to the right per cycle, starting over at 0.
    engine::TweenOptions o;
    o.time = time;
    o.iterations = 0;
    o.tag = kDriftTag;
    engine::tweens().to(nubiGrp, {{"x", kCloudWidth}}, o);
}

void Cielo::nubiAlpha(double alpha) {
    if (nubiGrp) nubiGrp->alpha = alpha;
}

void Cielo::clear() {
    if (stelle) stelle->removeSelf();
    if (luna) luna->removeSelf();
    stelle.reset();
    luna.reset();
    engine::tweens().cancelTag(kDriftTag);
    for (auto& n : nubi) n->removeSelf();
    nubi.clear();
}

Cielo& cielo() { return engine::loop().service<Cielo>(); }

}  // namespace vh
