// Placeholder until the touch layer is in: no dialog is drawn, alerts are
// answered through Device::answerAlert.
#include "engine/device/Dialogs.h"
#include "engine/display/Display.h"

namespace engine::dialogs {

std::shared_ptr<Group> buildAlert(const std::string&, const std::string&, const std::vector<std::string>&,
                                  std::function<void(int)>) {
    return nullptr;
}

std::shared_ptr<Group> buildList(const std::string&, const std::vector<std::string>&, std::function<void()>) {
    return nullptr;
}

void keepOnTop(const std::vector<std::weak_ptr<Group>>&) {}

}  // namespace engine::dialogs
