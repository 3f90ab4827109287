/*
 * Turns a fixed table of rectangles into a working link screen. At create, linkAreas supplies the
 * rows for the screen kind and platform, and each row becomes a resolved address, a second address
 * and an invisible rectangle. The three lists share one index, which the touch listener hands to
 * openArea to find the strings again. Addresses are therefore looked up once, before a touch can
 * arrive, and not at the moment of the touch.
 */
#include "frontend/LinkScreens.h"

#include "frontend/ScreenKit.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"

namespace vh {

LinkPlatform LinkPlatform::current() { return {isAndroid, isApple}; }

namespace {

LinkArea area(double x, double y, double w, double h, int text, std::string suffix = {},
              std::optional<int> fallback = std::nullopt, bool onPicture = true) {
    return LinkArea{x, y, w, h, text, std::move(suffix), fallback, onPicture};
}

}  // namespace

std::vector<LinkArea> linkAreas(LinkScreenKind kind, const LinkPlatform& p) {
    if (kind == LinkScreenKind::EndMail)
        return {
            area(500, 460, 1000, 200, 55),
            area(820, 660, 350, 200, 51, "", 58),
            area(470, 660, 350, 200, p.apple ? 56 : 57),
        };
    // Goes after the address of text 50 alone; on a platform that is neither Android nor Apple it
    // is empty and the address stays as the table gives it.
    const std::string os = p.android ? "&os=and" : p.apple ? "&os=ios" : "";
    return {
        area(250, 290, 300, 300, 50, os),
        area(530, 290, 240, 300, 51, "", 58),
        area(780, 290, 240, 300, 52),
        area(1050, 290, 240, 300, 53),
        // Over the banner, which keeps its place.
        area(620, 630, 1000, 160, p.android ? 49 : 54, "", std::nullopt, false),
    };
}

LinkScreen::LinkScreen(LinkScreenKind k) : kind(k) {}
LinkScreen::~LinkScreen() = default;

void LinkScreen::onCreate(const engine::SceneEvent&) {
    const bool more = kind == LinkScreenKind::More;
    picture = engine::Image::create(
        screen::resourcePath(more ? "Grafica/DI2_more_base.jpg" : "Grafica/DI2_ziza_end.jpg"), 1280, 800);
    // On Android the link screen's picture stands at the visible top, and
    // the areas over its painted buttons go with it.
    const double pictureTop = more && isAndroid ? _viewOriginY : 0;
    if (picture) {
        picture->name = more ? "moreScreen" : "endScreen";
        picture->anchorX = 0;
        picture->anchorY = 0;
        picture->y = pictureTop;
        view->insert(picture);
    }
    if (more) {
        banner = engine::Image::create(screen::resourcePath("Grafica/button_VH1_free.png"), 932, 106);
        if (banner) {
            banner->name = "moreBanner";
            // With the top edge as anchor the banner covers y 580 to 686, inside its link area,
            // which is centred on y 630 and reaches from 550 to 710.
            banner->anchorY = 0;
            banner->x = 640;
            banner->y = 580;
            view->insert(banner);
        }
    }
    areas = linkAreas(kind, LinkPlatform::current());
    auto w = live_.ref();
    for (size_t i = 0; i < areas.size(); ++i) {
        const LinkArea& a = areas[i];
        // A missing text becomes an empty string instead of being skipped, so that later addresses
        // keep the index of their area.
        urls.push_back(screen::textOrEnglish(a.text).value_or(std::string()) + a.suffix);
        fallbacks.push_back(a.fallback ? screen::textOrEnglish(*a.fallback).value_or(std::string()) : std::string());
        // Only areas painted on the picture take its shift: with pictureTop at -40, an area at y
        // 290 is placed at 250.
        auto r = engine::Rect::create(a.x, a.y + (a.onPicture ? pictureTop : 0), a.w, a.h);
        r->alpha = 0;
        // At alpha 0 the rectangle would otherwise receive no touches.
        r->isHitTestable = true;
        r->name = (more ? "moreLink" : "endLink") + std::to_string(i + 1);
        // The listener holds a weak reference and the index, so a touch after the screen is gone
        // does nothing.
        r->addTouchListener([w, i](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Began)
                if (auto* s = w.get()) s->openArea(i);
            return true;
        });
        view->insert(r);
        areaRects.push_back(r);
    }
    back = screen::backButton(more ? "moreBack" : "endBack", [w] {
        auto* s = w.get();
        if (!s || s->leaving_) return;
        gotoScene("menu");
        // Set from the state after the request, so a change that did not start leaves the button
        // usable.
        s->leaving_ = screen::changingScene();
    });
    if (back) view->insert(back);
}

void LinkScreen::openArea(size_t i) {
    if (i >= areas.size()) return;
    if (screen::openAddress(urls[i])) return;
    if (areas[i].fallback) screen::openAddress(fallbacks[i]);
}

void LinkScreen::onDestroy(const engine::SceneEvent&) {
    for (auto& r : areaRects) r->removeSelf();
    areaRects.clear();
    // Pointers to the members, so that reset empties the fields themselves and not copies.
    for (auto* p : {&picture, &banner}) {
        if (*p) (*p)->removeSelf();
        p->reset();
    }
    if (back) back->removeSelf();
    back.reset();
}

}  // namespace vh
