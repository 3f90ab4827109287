#pragma once
// The end screen `endmail` (reached from the credits once the game has been
// finished) and the link screen `more` (from the menu's more button): one
// painted picture each with invisible areas that open web addresses taken
// from the text table, and the back button to the menu. An area opens its
// address as soon as a finger touches it; when that fails and the area has
// a second address, that one is opened.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/widget/Widget.h"
#include "runtime/scene/ScreenScene.h"

namespace vh {

// A link area: centre and size on the canvas, its address text (with a text
// appended) and an optional second address text.
struct LinkArea {
    double x = 0, y = 0, w = 0, h = 0;
    int text = 0;
    std::string suffix;
    std::optional<int> fallback;
    // True for an area over a button painted on the screen's picture: it
    // moves with the picture. The others lie over a picture of their own.
    bool onPicture = true;
};

// Which store and which form of address a build uses.
struct LinkPlatform {
    bool android = false;
    bool apple = false;
    static LinkPlatform current();
};

enum class LinkScreenKind { EndMail, More };

// The areas of a screen on a platform.
std::vector<LinkArea> linkAreas(LinkScreenKind kind, const LinkPlatform& platform);

class LinkScreen : public ScreenScene {
public:
    explicit LinkScreen(LinkScreenKind kind);
    ~LinkScreen() override;

    // What a touch that begins on area i does: open its address, or the
    // second one when the first cannot be opened.
    void openArea(size_t i);

    LinkScreenKind kind;
    std::vector<LinkArea> areas;
    // The addresses, read at create in the player's language.
    std::vector<std::string> urls, fallbacks;

    std::shared_ptr<engine::Image> picture, banner;
    std::vector<std::shared_ptr<engine::Rect>> areaRects;
    std::shared_ptr<engine::ImageButton> back;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onDestroy(const engine::SceneEvent& e) override;

private:
    bool leaving_ = false;
    engine::Liveness<LinkScreen> live_{this};
};

}  // namespace vh
