// Driver commands on the HUD: what the text box shows, the bag and its
// selection, and the message popup.
#include <algorithm>

#include "app/Driver.h"
#include "runtime/core/Settings.h"
#include "runtime/hud/GameUI.h"

namespace vh::app {

namespace {

// An empty result means that the HUD can be used. The order matters: gameUI() is asked for its
// state only once hasGameUI() has said that there is one.
std::optional<CommandResult> needHud() {
    if (!hasGameUI()) return CommandResult::fail("the game has no HUD (no start-up ran)");
    if (!gameUI().drawn()) return CommandResult::fail("the HUD is not drawn yet (the opening cinematic draws it)");
    return std::nullopt;
}

// Serves as the failure reason of "select" and "expect bag", so that a script's author sees at
// once which items were there instead.
std::string heldItems(const GameUI& ui) {
    std::string out;
    for (const auto& row : ui.inventory.items) out += (out.empty() ? "" : ", ") + row.grafica;
    return out.empty() ? std::string("the bag is empty") : "the bag holds " + out;
}

}  // namespace

VH_DRIVER_COMMANDS(hud) {
    reg.registerCommand(
        "expect text",
        [](const Args& args, DriverContext&) {
            // "ID easy ID...": a rule with an easy-mode text picks from both
            // lists in easy mode, so there any of them passes.
            const char* usage = "usage: expect text ID|none [easy ID...]";
            // More than one word is accepted only as ID, "easy" and at least one further ID. "12
            // easy 13 14" is well formed; "12 easy" and "none easy 13" are not.
            if (args.empty() || (args.size() > 1 && (args[1] != "easy" || args.size() < 3 || args[0] == "none")))
                return CommandResult::malformed(usage);
            // Stays empty for "none", which the tests below read as "the box should show nothing".
            std::optional<long long> want;
            std::vector<long long> easyToo;
            if (args[0] != "none") {
                want = argInt(args[0]);
                if (!want || *want < 1) return CommandResult::malformed(usage);
            }
            // Index 2 is the first word after "easy". With a single word the loop does not run and
            // easyToo stays empty.
            for (size_t i = 2; i < args.size(); ++i) {
                auto id = argInt(args[i]);
                if (!id || *id < 1) return CommandResult::malformed(usage);
                easyToo.push_back(*id);
            }
            // The HUD is asked about only after the words have been checked, so a malformed line
            // is reported as such even before the HUD is drawn.
            if (auto no = needHud()) return *no;
            auto shown = gameUI().shownTextId();
            if (!want && !shown) return CommandResult::pass();
            if (want && shown && *shown == *want) return CommandResult::pass();
            // The extra IDs count only while easy mode is on. For "12 easy 13", text 13 passes in
            // easy mode and fails otherwise, while text 12 has already passed above in both modes.
            if (shown && settings.easy && std::find(easyToo.begin(), easyToo.end(), *shown) != easyToo.end())
                return CommandResult::pass();
            // Here an ID was asked for and the box is empty. The case of "none" with a text on
            // show falls through to the next line, which names that text.
            if (!shown) return CommandResult::fail("the text box shows nothing");
            // The label pointer may be null; the message then carries the ID with an empty text
            // instead of reading through it.
            return CommandResult::fail("the text box shows text " + std::to_string(*shown) + " \"" +
                                       (gameUI().boxTestoLabel ? gameUI().boxTestoLabel->text() : "") + "\"");
        },
        "expect text ID|none [easy ID...]");

    reg.registerCommand(
        "select",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1) return CommandResult::malformed("usage: select KEY");
            if (auto no = needHud()) return *no;
            // A refused tap fails with the list of held items, and no frame is run for it.
            if (!gameUI().tapInventoryItem(args[0])) return CommandResult::fail(heldItems(gameUI()));
            ctx.frame();
            return CommandResult::pass();
        },
        "select KEY");

    reg.registerCommand(
        "expect bag",
        [](const Args& args, DriverContext&) {
            if (args.size() != 2 || (args[1] != "in" && args[1] != "out"))
                return CommandResult::malformed("usage: expect bag KEY in|out");
            if (auto no = needHud()) return *no;
            // The item is looked up by its key, while the failure message lists the grafica field
            // of each row.
            const bool held = gameUI().getItemForKey(args[0]).has_value();
            if (held == (args[1] == "in")) return CommandResult::pass();
            return CommandResult::fail(heldItems(gameUI()));
        },
        "expect bag KEY in|out");

    reg.registerCommand(
        "expect selected",
        [](const Args& args, DriverContext&) {
            if (args.size() != 1) return CommandResult::malformed("usage: expect selected KEY|none");
            if (auto no = needHud()) return *no;
            const std::string& sel = gameUI().inventoryItemSelected;
            // An empty selection string means that nothing is selected, so "none" is turned into
            // one before comparing. An item whose key was "none" could not be asked for.
            const std::string want = args[0] == "none" ? "" : args[0];
            if (sel == want) return CommandResult::pass();
            return CommandResult::fail(sel.empty() ? "no item is selected" : "selected: " + sel);
        },
        "expect selected KEY|none");

    reg.registerCommand(
        "popup",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1 || (args[0] != "left" && args[0] != "right"))
                return CommandResult::malformed("usage: popup left|right");
            if (auto no = needHud()) return *no;
            // The argument is true for the left button and false for the right. A false result is
            // taken to mean that the popup was not on show.
            if (!gameUI().pressPopupButton(args[0] == "left")) return CommandResult::fail("the popup is hidden");
            ctx.frame();
            return CommandResult::pass();
        },
        "popup left|right");

    reg.registerCommand(
        "expect popup",
        [](const Args& args, DriverContext&) {
            if (args.size() != 1 || (args[0] != "shown" && args[0] != "hidden"))
                return CommandResult::malformed("usage: expect popup shown|hidden");
            if (auto no = needHud()) return *no;
            GameUI& ui = gameUI();
            const bool shown = ui.popupShown();
            if (shown == (args[0] == "shown")) return CommandResult::pass();
            if (!shown) return CommandResult::fail("the popup is hidden");
            // Only reached when the popup is on show although "hidden" was expected, so its labels
            // are read in that state alone. The message gives the main text first and then the
            // other two labels in brackets.
            return CommandResult::fail("the popup shows \"" + ui.msgPopupmainTxt->text() + "\" [" +
                                       ui.msgPopupSxTxt->text() + "] [" + ui.msgPopupDxTxt->text() + "]");
        },
        "expect popup shown|hidden");
}

}  // namespace vh::app
