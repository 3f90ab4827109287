// Every text of the front-end screens (the opening cinematic's credits too)
// and of the HUD reads against what lies behind it: the screen is drawn on
// the software renderer with the text and without it; the pixels the text
// changes are its lettering, and there the text's colour is compared with
// the background as drawn by relative luminance (a contrast of 4.5:1 at
// least).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "ScreensFixture.h"
#include "frontend/Credits.h"
#include "frontend/Intro.h"
#include "frontend/Libro.h"
#include "frontend/Options.h"
#include "frontend/ScreenKit.h"

namespace {

using fetest::ScreensTest;

constexpr double kLeastContrast = 4.5;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct Rgb {
    double r, g, b;
};

double channelLight(double c) {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const Rgb& c) {
    return 0.2126 * channelLight(c.r) + 0.7152 * channelLight(c.g) + 0.0722 * channelLight(c.b);
}
double contrast(const Rgb& a, const Rgb& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What one text measured: how many pixels of lettering were found and the
// contrast that nine in ten of them reach at least.
struct Measure {
    std::string name, text;
    size_t pixels = 0;
    double contrast = 0;
    Rgb letter{}, behind{};
};

std::ostream& operator<<(std::ostream& os, const Measure& m) {
    os << "\"" << m.name << "\" (" << m.text.substr(0, 40) << "): ";
    if (!m.pixels) return os << "no lettering drawn";
    return os << m.contrast << ":1 over " << m.pixels << " pixels, lettering (" << m.letter.r << ", " << m.letter.g
              << ", " << m.letter.b << ") on (" << m.behind.r << ", " << m.behind.g << ", " << m.behind.b << ")";
}

class ContrastTest : public ScreensTest {
protected:
    static Surface draw() {
        Surface raw(engine::Display::current().capture());
        if (!raw) return nullptr;
        return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    static Rgb at(const SDL_Surface& s, int x, int y) {
        const auto* p = static_cast<const uint8_t*>(s.pixels) + y * s.pitch + x * 4;
        return {double(p[0]), double(p[1]), double(p[2])};
    }

    // Every text under root that is drawn now: shown, not empty, on the canvas.
    static std::vector<std::shared_ptr<engine::Text>> textsUnder(engine::Group& root) {
        std::vector<std::shared_ptr<engine::Text>> found;
        std::function<void(engine::Group&)> walk = [&](engine::Group& g) {
            for (const auto& c : g.children()) {
                if (c->removed()) continue;
                if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) {
                    const auto b = t->contentBounds();
                    if (t->effectiveAlpha() > 0 && !t->text().empty() && b.xMax > 0 && b.xMin < 1280 && b.yMax > 0 &&
                        b.yMin < 800)
                        found.push_back(t);
                }
                if (auto sub = std::dynamic_pointer_cast<engine::Group>(c)) walk(*sub);
            }
        };
        walk(root);
        return found;
    }

    // The text drawn and not drawn: its lettering is where the two pictures
    // differ. There the text's colour (at its alpha on the stage, over what
    // lies behind) is compared with what lies behind.
    static Measure measure(engine::Text& t, const SDL_Surface& with) {
        Measure m;
        m.name = t.name;
        m.text = t.text();
        const double alpha = t.effectiveAlpha();
        t.isVisible = false;
        Surface without = draw();
        t.isVisible = true;
        if (!without) return m;
        const auto b = t.contentBounds();
        const int x0 = std::max(0, int(std::floor(b.xMin))), x1 = std::min(1280, int(std::ceil(b.xMax)));
        const int y0 = std::max(0, int(std::floor(b.yMin))), y1 = std::min(800, int(std::ceil(b.yMax)));
        const Rgb ink{t.fill.r * 255.0, t.fill.g * 255.0, t.fill.b * 255.0};
        std::vector<std::pair<double, Rgb>> ratios;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb a = at(with, x, y), behind = at(*without, x, y);
                const double d = std::max({std::abs(a.r - behind.r), std::abs(a.g - behind.g), std::abs(a.b - behind.b)});
                if (d < 4) continue;
                const Rgb seen{ink.r * alpha + behind.r * (1 - alpha), ink.g * alpha + behind.g * (1 - alpha),
                               ink.b * alpha + behind.b * (1 - alpha)};
                ratios.emplace_back(contrast(seen, behind), behind);
            }
        if (ratios.empty()) return m;
        std::sort(ratios.begin(), ratios.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        // Nine in ten of the lettering's pixels reach this: a drop of rain or
        // a spark behind a letter does not decide.
        const auto& tenth = ratios[ratios.size() / 10];
        m.pixels = ratios.size();
        m.contrast = tenth.first;
        m.letter = {ink.r * alpha + tenth.second.r * (1 - alpha), ink.g * alpha + tenth.second.g * (1 - alpha),
                    ink.b * alpha + tenth.second.b * (1 - alpha)};
        m.behind = tenth.second;
        return m;
    }

    // Measures every text under root and checks each; returns the names seen.
    std::vector<std::string> expectReadable(engine::Group& root, const std::string& where) {
        SCOPED_TRACE(where);
        std::vector<std::string> names;
        Surface with = draw();
        EXPECT_TRUE(with);
        if (!with) return names;
        bool failed = false;
        for (const auto& t : textsUnder(root)) {
            const Measure m = measure(*t, *with);
            names.push_back(t->name);
            // A text wholly on the canvas must have been drawn; one the
            // edge cuts is measured on what of it is drawn.
            const auto b = t->contentBounds();
            const bool whole = b.xMin >= 0 && b.xMax <= 1280 && b.yMin >= 0 && b.yMax <= 800;
            if (!m.pixels && !whole) continue;
            EXPECT_GT(m.pixels, 0u) << m;
            EXPECT_GE(m.contrast, kLeastContrast) << m;
            failed = failed || !m.pixels || m.contrast < kLeastContrast;
        }
        if (failed) keep(*with, where);
        return names;
    }
    // The screen as drawn, to look at.
    static void keep(SDL_Surface& drawn, const std::string& where) {
        const std::string dir = std::string(VH_BUILD_DIR) + "/test-output/contrast";
        std::filesystem::create_directories(dir);
        std::string file = where;
        for (char& ch : file)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        IMG_SavePNG(&drawn, (dir + "/" + file + ".png").c_str());
    }
    std::vector<std::string> expectReadable(const std::string& where) {
        return expectReadable(engine::Display::current().stage(), where);
    }
    static bool has(const std::vector<std::string>& names, const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    }
    void language(const std::string& lang) {
        vhtest::writeFile(docs + "/settings.json",
                          std::string(R"({"versione":"1.8.1","lang":")") + lang + R"("})");
    }
    // A new game at frame 10000 with the HUD shown.
    void inFirstFrame() {
        toMenu();
        tap(850, 400);
        ASSERT_TRUE(ui().pressPopupButton(true));
        stepFor(1500);
        ASSERT_EQ(scene(), "10000");
    }
    // Lets the popup's box drop in.
    void popupSettles() {
        ASSERT_TRUE(ui().popupShown());
        stepFor(600);
    }
};

class ContrastInLanguage : public ContrastTest, public ::testing::WithParamInterface<const char*> {};

// The menu's words, then the difficulty question over the menu.
TEST_P(ContrastInLanguage, MenuAndTheDifficultyQuestion) {
    language(GetParam());
    toMenu();
    auto names = expectReadable("menu");
    for (const char* n : {"menuPlayLabel", "menuMoreLabel", "menuOptionsLabel", "menuCreditsLabel"})
        EXPECT_TRUE(has(names, n)) << n;
    tap(850, 400);
    popupSettles();
    names = expectReadable(*ui().msgPopupGrp, "difficulty question");
    for (const char* n : {"msgPopupmainTxt", "msgPopupSxTxt", "msgPopupDxTxt"}) EXPECT_TRUE(has(names, n)) << n;
}

// The quit question of the back key in the menu.
TEST_P(ContrastInLanguage, QuitQuestion) {
    language(GetParam());
    toMenu();
    engine::input().injectKey("back", "down");
    engine::input().injectKey("back", "up");
    popupSettles();
    auto names = expectReadable(*ui().msgPopupGrp, "quit question");
    EXPECT_EQ(names.size(), 3u);
}

// The options' words, the difficulty and version, the difficulty question,
// and the language list.
TEST_P(ContrastInLanguage, Options) {
    language(GetParam());
    toMenu();
    tap(290, 400);
    stepFor(1000);
    ASSERT_EQ(scene(), "options");
    auto names = expectReadable("options");
    for (const char* n : {"optionsLanguageWord", "optionsMusicWord", "optionsEffectsWord", "optionsDifficultyWord",
                          "optionsResetWord", "optionsDifficultyLabel", "versionLabel"})
        EXPECT_TRUE(has(names, n)) << n;
    tap(1080, 550);
    popupSettles();
    EXPECT_EQ(expectReadable(*ui().msgPopupGrp, "difficulty switch").size(), 3u);
    ui().hidePopup();
    tap(300, 200);   // the language button
    auto* options = shown<vh::OptionsScene>();
    ASSERT_TRUE(options);
    ASSERT_EQ(options->languageList->alpha, 1);
    EXPECT_FALSE(expectReadable(*options->languageList, "language list").empty());
}

INSTANTIATE_TEST_SUITE_P(Installed, ContrastInLanguage, ::testing::Values("en", "it"),
                         [](const auto& i) { return std::string(i.param); });

// The review offer of a frame, over the frame with its HUD.
TEST_F(ContrastTest, ReviewOffer) {
    inFirstFrame();
    ui().showPopup(vh::screen::textOrEnglish(29), vh::screen::textOrEnglish(31), vh::screen::textOrEnglish(30), [] {},
                   [] {});
    popupSettles();
    EXPECT_EQ(expectReadable(*ui().msgPopupGrp, "review offer").size(), 3u);
}

// The text box over the darkest, a middle and the brightest frame.
TEST_F(ContrastTest, TextBoxOverAnyFrame) {
    inFirstFrame();
    auto* frame = engine::scenes().currentScene();
    ASSERT_TRUE(frame);
    for (float shade : {0.0f, 0.5f, 1.0f}) {
        auto wall = engine::Rect::create(640, 400, 1280, 800);
        wall->fill = {shade, shade, shade, 1};
        frame->view->insert(0, wall);
        ASSERT_TRUE(ui().showText("29"));
        stepFor(300);
        auto names = expectReadable(*ui().boxTesto, "text box over " + std::to_string(shade));
        EXPECT_TRUE(has(names, "boxTestoLabel"));
        wall->removeSelf();
    }
}

// The opening cinematic's credit lines, each while it is fully shown, over
// whatever the descent shows behind it then (the moon, the clouds, the trees).
TEST_F(ContrastTest, IntroCredits) {
    start();
    beginIntro();
    std::set<std::string> read;
    bool failed = false;
    for (engine::Ms t = 4000; t <= 45000 && !failed; t += 250) {
        introAt(t);
        ASSERT_TRUE(intro());
        Surface with = draw();
        ASSERT_TRUE(with);
        for (const auto& line : intro()->creditLines) {
            if (line->alpha < 1) continue;
            const Measure m = measure(*line, *with);
            EXPECT_GT(m.pixels, 0u) << "at " << t << " ms: " << m;
            EXPECT_GE(m.contrast, kLeastContrast) << "at " << t << " ms: " << m;
            failed = failed || m.contrast < kLeastContrast;
            read.insert(line->text());
        }
        if (failed) keep(*with, "intro at " + std::to_string(t) + " ms");
    }
    // Every heading and every line of names was read.
    EXPECT_EQ(read.size(), 16u);
}

// The credits, at several times of the roll.
TEST_F(ContrastTest, Credits) {
    notFirstRun();
    toMenu();
    tap(270, 550);
    stepFor(1000);
    ASSERT_EQ(scene(), "creditsPage");
    size_t seen = 0;
    for (int i = 0; i < 6; ++i) {
        seen += expectReadable("credits at " + std::to_string(i * 8) + " s").size();
        stepFor(8000);
    }
    EXPECT_GT(seen, 6u);
}

// Every text page of the book.
TEST_F(ContrastTest, BookPages) {
    inFirstFrame();
    for (int64_t p = 1; p <= 9; ++p) vh::vhdb().addBookPage(vh::NumId(p));
    ui().handleBook();
    stepFor(1000);
    ASSERT_EQ(scene(), "libro");
    auto* book = shown<vh::LibroScene>();
    ASSERT_TRUE(book);
    while (book->current > 1) book->previous();
    std::vector<std::string> names;
    for (size_t i = 0; i < book->spreads.size(); ++i) {
        for (auto& n : expectReadable("book spread " + std::to_string(book->current))) names.push_back(n);
        book->next();
    }
    for (int p = 1; p <= 9; ++p) EXPECT_TRUE(has(names, "pageText_" + std::to_string(p))) << p;
}

}  // namespace
