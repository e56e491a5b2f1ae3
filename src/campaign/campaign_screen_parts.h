#pragma once
// What every campaign screen shares: the program's interface and display, the interface click and
// the dialog sounds, which play only with the campaign's dialog sounds option on.
namespace gfx {
class Display;
}
namespace ui {
class InterfaceManager;
}

namespace campaign {

ui::InterfaceManager* screenInterface();
gfx::Display* screenDisplay();
void playCampaignClick();
// Plays a sound file of the sound archive when the dialog sounds option is on.
void playDialogSound(const char* file);

}  // namespace campaign
