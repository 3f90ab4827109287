#pragma once
// In-game stand-ins for the platform's native dialogs (alerts, the game
// network's achievements screen), drawn over everything on the current
// display. Private to the device facility.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Group;

namespace dialogs {

// A dimmed backdrop that swallows every touch, a panel with the title, the
// message and the buttons; onButton(1 or 2) when a button is tapped. The
// panel fits in the view, its buttons on screen: a title or message too long
// for it is cut and ends in "...". The stage owns the group; nullptr when no
// display exists.
std::shared_ptr<Group> buildAlert(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttons, std::function<void(int)> onButton);

// A plain list with a title; a tap anywhere calls onDismiss.
std::shared_ptr<Group> buildList(const std::string& title, const std::vector<std::string>& lines,
                                 std::function<void()> onDismiss);

// Moves the groups still on the stage to its top, in the order given.
void keepOnTop(const std::vector<std::weak_ptr<Group>>& groups);

}  // namespace dialogs
}  // namespace engine
