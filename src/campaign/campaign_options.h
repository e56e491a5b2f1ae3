#pragma once
// The campaign options window: difficulty, map scroll speed, the battles' resolution and the dialog
// sounds, and the restart of the campaign from its beginning.
namespace campaign {

constexpr int kCampaignOptionsWindow = 363;

void openCampaignOptions();

// Registers the window's events and fills the options opener.
void installCampaignOptions();

}  // namespace campaign
