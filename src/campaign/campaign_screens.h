#pragma once
// The campaign's screens as one: their painters and hooks installed at once, and the openers of the
// dialogs of merchants, taverns, training, recruits, the journal, the options and the equipment,
// which their screens fill (an opener left unset does nothing).
namespace campaign {

struct CampaignDialogOpeners {
    void (*openMerchant)(int location, int row) = nullptr;
    void (*openTavern)(int location, int row) = nullptr;
    void (*openTraining)(int location, int row) = nullptr;
    void (*openRecruit)(int location, int row) = nullptr;
    void (*openJournal)() = nullptr;
    void (*openOptions)() = nullptr;
    void (*openEquipment)() = nullptr;
};
CampaignDialogOpeners& campaignDialogOpeners();

// Registers every campaign screen's painters and fills the campaign hooks they answer.
void installCampaignScreens();

}  // namespace campaign
