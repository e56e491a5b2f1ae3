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

// The pictures the campaign's dialogs share: the portraits of mercenaries, recruits and companions
// (90 x 110 cells, cell n at (90 (n mod 8), 110 (n / 8))), the grey blend over what cannot be
// chosen (415 x 113) and the item pictures (70 x 110 cells, an item's at (70 (column + 1), 110 row)).
constexpr int kPortraitGraphic = 712, kGreyBlendGraphic = 730, kItemPictureGraphic = 731;
constexpr int kPortraitWidth = 90, kPortraitHeight = 110, kPortraitColumns = 8;
constexpr int kGreyBlendWidth = 415, kGreyBlendHeight = 113;

ui::InterfaceManager* screenInterface();
gfx::Display* screenDisplay();
void playCampaignClick();
// Plays a sound file of the sound archive when the dialog sounds option is on.
void playDialogSound(const char* file);

}  // namespace campaign
