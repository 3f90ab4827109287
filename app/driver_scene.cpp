// Driver commands on the room scene shown now, so that a walkthrough is
// written by object rather than by pixel:
//   tap-object OBJECT              a tap at the centre of that object's hotspot
//   expect sprite NAME shown|absent   a sheet frame drawn as an object sprite
#include "app/Driver.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Globals.h"
#include "runtime/scene/VHScene.h"

namespace vh::app {

namespace {

std::string shownScene() {
    auto* m = engine::loop().findService<engine::SceneManager>();
    std::string name = m ? m->currentName() : std::string();
    return name.empty() ? std::string("no scene") : "scene \"" + name + "\"";
}

}  // namespace

VH_DRIVER_COMMANDS(scene) {
    reg.registerCommand(
        "tap-object",
        [](const Args& args, DriverContext& ctx) {
            NumId object = args.size() == 1 ? NumId(args[0]) : NumId(std::string_view{});
            if (!object) return CommandResult::malformed("usage: tap-object OBJECT (an object id)");
            RoomScene* scene = VHScene::current();
            if (!scene) return CommandResult::fail("no room scene is shown (" + shownScene() + ")");
            auto hotspot = scene->hotspotOf(*object.value());
            if (!hotspot)
                return CommandResult::fail("object " + args[0] + " has no hotspot in frame " + scene->id);
            engine::Bounds b = hotspot->contentBounds();
            const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            ctx.touch(TouchPhase::Began, x, y);
            ctx.frame();
            ctx.touch(TouchPhase::Ended, x, y);
            ctx.frame();
            return CommandResult::pass();
        },
        "tap-object OBJECT");

    reg.registerCommand(
        "expect sprite",
        [](const Args& args, DriverContext&) {
            if (args.size() != 2 || (args[1] != "shown" && args[1] != "absent"))
                return CommandResult::malformed("usage: expect sprite NAME shown|absent");
            RoomScene* scene = VHScene::current();
            if (!scene) return CommandResult::fail("no room scene is shown (" + shownScene() + ")");
            const bool shown = !scene->spritesNamed(args[0]).empty();
            if (shown == (args[1] == "shown")) return CommandResult::pass();
            return CommandResult::fail("sprite " + args[0] + (shown ? " is shown" : " is not shown") + " in frame " +
                                       scene->id);
        },
        "expect sprite NAME shown|absent");
}

}  // namespace vh::app
