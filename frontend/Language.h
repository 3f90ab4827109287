#pragma once
// The old language chooser "language": six flags; a tap stores that language
// in `settings.lang`, saves the settings and goes to "options"; "Back" goes
// to "options" unchanged.
#include "runtime/scene/ScreenScene.h"

namespace vh {

class LanguageScene : public ScreenScene {
protected:
    void onCreate(const engine::SceneEvent&) override;

private:
    static void choose(const std::string& code);
};

}  // namespace vh
