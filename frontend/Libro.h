#pragma once
// The clue book `libro`: the pages the player has collected, laid out as
// spreads of an open book, one spread at a time, with arrows to leaf
// through them. It is reached from the HUD's book button in a frame and its
// back button returns to that frame. Where the book was left is kept in
// "libro.json" ({actualPage, numPag}); the options reset empties that file.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/widget/Widget.h"
#include "runtime/scene/ScreenScene.h"

namespace vh {

// One entry of the page catalogue (page ids 1 to 36).
struct BookPageEntry {
    int dim = 1;                 // 1 a half page (left or right), 2 a double page (across the middle)
    const char* img = "";        // the page picture's name in the folder Libro
    int txt = 0;                 // text id of a text page, 0 for none
    const char* font = "Cheddar Jack";
    double fontSize = 0;
    double xTxt = 0, yTxt = 0, wTxt = 0;   // text box: centre x and top y from the page's place, width
    std::array<double, 3> color{99.0 / 255, 0, 0};
    bool hasFbLink = false;      // the help page's link area
    bool hasText() const { return txt != 0; }
};

// The catalogue entry of a page id, or null for an id outside 1 to 36.
const BookPageEntry* bookPage(int64_t pageId);

// A spread: each slot empty (0) or holding an owned page id.
struct BookSpread {
    int64_t left = 0, right = 0, centre = 0;
    bool operator==(const BookSpread&) const = default;
};

// The spreads of the owned pages in their order of collection: a double page
// alone in the centre; a half page on the left, with the next page on the
// right when that is a half page too. Ids outside the catalogue are skipped.
std::vector<BookSpread> bookSpreads(const std::vector<int64_t>& ownedPages);

// The spread (from 1) the book opens at: the saved one, at most the last;
// the last when the saved record is missing or empty, or when pages were
// added since it was saved. 0 when there is no spread.
int openingSpread(const std::optional<nlohmann::json>& saved, int spreads, int ownedPages);

class LibroScene : public ScreenScene {
public:
    static constexpr const char* kPositionFile = "libro.json";
    static constexpr int kHelpPage = 36;
    // The help link's texts: the address, and the one tried when the first
    // cannot be opened.
    static constexpr int kLinkText = 51, kLinkFallbackText = 58;
    // The slots' x from the canvas centre.
    static constexpr double kLeftX = -225, kRightX = 225, kCentreX = 0;

    LibroScene();
    ~LibroScene() override;

    void next();
    void previous();
    // The help link, as a touch that began on it and ended on it runs it.
    void openHelpLink();

    std::vector<int64_t> owned;        // page ids in order of collection
    std::vector<BookSpread> spreads;
    int current = 0;                   // the spread shown, from 1 (0: none)
    std::string returnTo;              // the scene the book came from

    // ---- display (named for the driver) --------------------------------------
    std::shared_ptr<engine::Image> background;
    std::shared_ptr<engine::Group> book, leftSlot, rightSlot, centreSlot;
    std::shared_ptr<engine::Rect> cover, helpLink;
    std::shared_ptr<engine::ImageButton> prevButton, nextButton, back;
    // What the spread shown draws, per slot: picture and text.
    std::vector<std::shared_ptr<engine::DisplayObject>> drawn;

protected:
    void onCreate(const engine::SceneEvent& e) override;
    void onEnter(const engine::SceneEvent& e) override;
    void onExit(const engine::SceneEvent& e) override;

private:
    void drawSpread();
    void drawPage(engine::Group& slot, int64_t pageId, bool leftSlotted);
    void buildArrows();
    std::shared_ptr<engine::ImageButton> arrow(const std::string& id, double left, bool mirrored);

    std::vector<std::string> pageTexts_;   // the texts of pages 1 to 9, looked up at create
    bool helpTouchBegan_ = false;
    bool leaving_ = false;
    engine::Liveness<LibroScene> live_{this};
};

}  // namespace vh
