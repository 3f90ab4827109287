#pragma once
// Registers the start-up's two small scenes, "syncDB" (the launch picture,
// then `intro`) and "language" (six flags that set `settings.lang`, then
// `options`), with the scene manager.
namespace vh {
void registerStartupScenes();
}
