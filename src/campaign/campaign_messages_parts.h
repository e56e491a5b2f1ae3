#pragma once
// What the campaign map's smaller windows share: the interface, labels, the click sound and the
// painters of the lists.
namespace ui {
class InterfaceManager;
}

namespace campaign {

constexpr int kDialogStateEnabled = 0, kDialogStateDisabled = 3;

void setMessageLabel(int screen, int id, int line, const char* text, bool centred);
// Registers the painters of the information window, the bonus list, the attitudes and the hints.
void installCampaignListPainters();

}  // namespace campaign
