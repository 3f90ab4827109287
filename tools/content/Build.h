#pragma once
// Builds the resource folder from the content: the game database, the text
// table, the sheet descriptors and atlases, the pictures, the sounds and the
// fonts. Only what changed since the last build is made again: every output
// carries the digest of what it is made from in the folder's manifest.
#include <string>
#include <vector>

#include "Content.h"

namespace content {

struct BuildOptions {
    std::string out;             // the resource folder
    std::string systemFont;      // font files copied into fonts/
    std::string decorativeFont;
    int threads = 8;
    bool quiet = false;
};

struct BuildResult {
    bool ok = true;
    int made = 0, kept = 0, removed = 0;
    std::vector<std::string> errors;
};

BuildResult build(const Content& c, const BuildOptions& o);

// The pieces, also used by the tests and the check.
bool writeDatabase(const Content& c, const std::string& path, std::string& error);
std::string textTableJson(const Content& c);
// The "view" line of the asset list that gives the frame background at
// `path` its see-through openings, or null.
const Asset* viewOf(const Content& c, const std::string& path);
// Every picture the build makes, as paths in the resource folder.
std::vector<std::string> builtPictures(const Content& c);
// The first existing font file of the given names under the system font folders.
std::string findFont(const std::vector<std::string>& fileNames);

// Where fonts land in the resource folder.
inline const char* kSystemFontPath = "fonts/system.ttf";
inline const char* kDecorativeFontPath = "fonts/TriniganFG.ttf";

// The clue book's two fonts, stood in by free fonts of the system (the first
// file name found): "Cheddar Jack" (a bold hand) and "OldNewspaperTypes" (a
// typewriter face).
struct StandInFont {
    const char* path;                    // in the resource folder
    std::vector<std::string> candidates; // font file names, best first
};
inline const std::vector<StandInFont>& bookFonts() {
    static const std::vector<StandInFont> fonts = {
        {"fonts/CheddarJack.ttf", {"FreeSansBoldOblique.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans.ttf"}},
        {"fonts/OldNewspaperTypes.ttf", {"FreeMono.ttf", "DejaVuSansMono.ttf", "DejaVuSans.ttf"}},
    };
    return fonts;
}

}  // namespace content
