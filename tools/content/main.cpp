// vh_content: builds the resource folder from content/ and TP/, checks the
// content, and lays out the sheet descriptors from the sheet catalogue.
//
//   vh_content build SOURCE_ROOT RESOURCE_DIR [--threads N] [--quiet]
//   vh_content check SOURCE_ROOT [RESOURCE_DIR]
//   vh_content pack  SOURCE_ROOT [SHEET_ID...]
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Build.h"
#include "Check.h"
#include "Paint.h"
#include "Sheets.h"

using namespace content;

namespace {

// Returns 2 for a wrong command line, so that scripts can tell it from 1, which the commands
// return when the content or the work itself fails.
int usage() {
    std::fprintf(stderr,
                 "usage: vh_content build SOURCE_ROOT RESOURCE_DIR [--threads N] [--quiet]\n"
                 "       vh_content check SOURCE_ROOT [RESOURCE_DIR]\n"
                 "       vh_content pack  SOURCE_ROOT [SHEET_ID...]\n");
    return 2;
}

void printProblems(const std::vector<Problem>& ps) {
    for (const auto& p : ps) std::fprintf(stderr, "%s: %s\n", p.pos.str().c_str(), p.message.c_str());
}

}  // namespace

// The content is loaded once, before the command is looked at, and all three commands work on that
// same copy. Results go to stdout and problems to stderr.
int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string cmd = argv[1], root = argv[2];
    Content c = load(root);

    if (cmd == "check") {
        // Without a resource folder on the command line, check receives an empty string in its
        // place.
        auto ps = check(c, argc > 3 ? argv[3] : "");
        printProblems(ps);
        if (!ps.empty()) {
            std::fprintf(stderr, "content check: %zu problem(s)\n", ps.size());
            return 1;
        }
        std::printf("content check: %zu frames, %zu objects, %zu rules, %zu texts, %zu items, %zu assets, %zu sheets: ok\n",
                    c.frames.size(), c.objects.size(), c.rules.size(), c.texts.size(), c.items.size(), c.assets.size(),
                    c.sheets.size());
        return 0;
    }

    if (cmd == "pack") {
        int failed = 0;
        for (const auto& s : c.sheets) {
            // With no ids after the root all sheets are packed; otherwise only those whose id
            // equals one of the arguments.
            bool wanted = argc <= 3;
            for (int i = 3; i < argc; ++i) wanted = wanted || s.id == argv[i];
            if (!wanted) continue;
            std::string err;
            auto d = pack(s, c, err);
            if (!d) {
                std::fprintf(stderr, "%s: sheet %s: %s\n", s.pos.str().c_str(), s.id.c_str(), err.c_str());
                // A sheet that fails is counted and skipped, so the others are still packed and
                // one run shows all failures; the exit code is 1 if there was at least one.
                ++failed;
                continue;
            }
            std::string path = root + "/" + s.jsonPath();
            // Writes only when the text differs from what is on disk. An unchanged descriptor
            // keeps its modification time, so repeated packing causes no needless rebuilds or
            // diffs.
            if (readFile(path) != toJson(*d) && !writeFileAtomic(path, toJson(*d))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                ++failed;
            }
        }
        return failed ? 1 : 0;
    }

    if (cmd == "build") {
        if (argc < 4) return usage();
        BuildOptions o;
        o.out = argv[3];
        for (int i = 4; i < argc; ++i) {
            // Takes the next argument as its value, hence the extra step of i. Given last, with no
            // value after it, --threads is ignored like any unknown argument, and the default
            // thread count stays.
            if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) o.threads = std::atoi(argv[++i]);
            else if (!std::strcmp(argv[i], "--quiet")) o.quiet = true;
        }
        // Content that did not load cleanly ends the run here, before fonts are opened or build is
        // called.
        if (!c.problems.empty()) {
            printProblems(c.problems);
            return 1;
        }
        o.systemFont = findFont({"DejaVuSans.ttf"});
        o.decorativeFont = findFont({"FreeSerifBoldItalic.ttf", "FreeSerif.ttf"});
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // Fonts and image support are set up before build and released after it, so work inside
        // build can rely on both.
        if (!initFonts(o.systemFont, o.decorativeFont)) {
            std::fprintf(stderr, "vh_content: the fonts cannot be opened (system '%s', decorative '%s')\n", o.systemFont.c_str(),
                         o.decorativeFont.c_str());
            return 1;
        }
        // Started after the font setup, so the printed time leaves out loading the content and
        // opening the fonts.
        auto t0 = std::chrono::steady_clock::now();
        BuildResult r = build(c, o);
        shutdownFonts();
        IMG_Quit();
        for (const auto& e : r.errors) std::fprintf(stderr, "vh_content: %s\n", e.c_str());
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // --quiet silences the summary only when nothing was made or removed; a run that changed
        // the folder still says so.
        if (!o.quiet || r.made || r.removed)
            std::printf("resources: %d made, %d unchanged, %d removed in %.1f s\n", r.made, r.kept, r.removed, secs);
        return r.ok ? 0 : 1;
    }
    // Reached when the command is none of the three.
    return usage();
}
