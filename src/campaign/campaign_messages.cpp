// The messages of message and choice actions, the campaign rules' four-line notice and the offer of
// the lowest difficulty. The lists of the campaign menu and the location information window are in
// campaign_messages_lists.cpp.
#include "campaign/campaign_messages.h"
#include "campaign/campaign_screen_parts.h"

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages_parts.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "core/text_fitting.h"
#include "rules/hero_files.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kMessageFont = 23, kMessageWidth = 360, kMessageLines = 3;
constexpr int kButtonGroup = 285;       // 285/0 the message's only button
constexpr int kNoticeTitleGroup = 314;  // 314/2
constexpr int kEasierTitleGroup = 253;  // 253/0
constexpr int kEasierTextGroup = 342;   // 342/0-4
constexpr int kEasierTextLines = 5;
constexpr const char* kMessageSound = "message.wav";

// The choice shown on the message screen until it is answered.
LocationAction choiceRecord;
int16_t choiceLocation = -1;
bool choiceShown = false;

// The message screen with the record's title and text wrapped into three lines; false when it
// did not open.
bool showMessageOf(const LocationAction& row, const char* text, const char* left, const char* right,
                   CampaignMessageResult result) {
    const CampaignHooks& hooks = campaignHooks();
    if (!hooks.showMessage) return false;
    core::WrappedLines lines;
    core::wrapText(text, kMessageFont, kMessageWidth, kMessageLines, false, lines);
    if (!hooks.showMessage(row.name, lines[0], lines[1], lines[2], left, right, result)) return false;
    playDialogSound(kMessageSound);
    return true;
}

void closeMessageScreen() {
    if (campaignHooks().closeMessage) campaignHooks().closeMessage();
    setCampaignStatusText(nullptr);
}

}  // namespace

void showActionMessage(int location, int row) {
    static LocationAction record;  // a record is too large for the stack
    if (!getLocationAction(location, row, record)) return;
    setCampaignStatusText("");
    showMessageOf(record, record.message, ui::interfaceStringOrEmpty(kButtonGroup, 0), nullptr, closeActionMessage);
}

void closeActionMessage(int, int isTick) {
    if (isTick) return;
    closeMessageScreen();
}

void showActionChoice(int location, int row) {
    if (!getLocationAction(location, row, choiceRecord)) return;
    choiceLocation = choiceRecord.location;
    setCampaignStatusText("");
    choiceShown = showMessageOf(choiceRecord, choiceRecord.choice.message, choiceRecord.choice.labels[0],
                                choiceRecord.choice.labels[1], answerActionChoice);
}

// Both buttons carry the action out; the right one is the second option. A choice is answered
// once: a second result of the same message does nothing.
void answerActionChoice(int answer, int isTick) {
    if (isTick || !choiceShown) return;
    choiceShown = false;
    closeMessageScreen();
    Campaign& c = campaignState();
    PendingBattle& pending = c.pending;
    pending.kind = kPendingAction;
    pending.index = static_cast<int16_t>(findActionByCode(choiceRecord.code));
    copyField(pending.code, choiceRecord.code);
    pending.location = choiceLocation;
    copyField(pending.locationCode, choiceLocation >= 0 && choiceLocation < c.locationCount
                                        ? c.locations[choiceLocation].code
                                        : "");
    const int experience = runCampaignAction(choiceRecord, answer == 1 ? 1 : 0);
    saveCampaignProgress();
    if (experience != 0) rules::storeCurrentHero();
    // The choice moved the date on and may have paid crowns.
    refreshCampaignStatus(false);
}

void showCampaignNotice(const char* const lines[4]) {
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kNoticeScreen, 0, 0, kNoticeDepth, campaignNoticeEvents)) return;
    m->makeTopScreenModal();
    for (int i = 0; i < 4; ++i) setMessageLabel(kNoticeScreen, kNoticeLines, i, lines && lines[i] ? lines[i] : "", false);
    m->setControlState(kNoticeScreen, kCloseButton, 0, kDialogStateEnabled);
    setMessageLabel(kNoticeScreen, kNoticeTitle, 0, ui::interfaceStringOrEmpty(kNoticeTitleGroup, 2), true);
}

int campaignNoticeEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && event.control == kCloseButton) {
        playCampaignClick();
        if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kNoticeScreen);
    }
    return 1;
}

void offerEasierDifficulty() {
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kEasierScreen, 0, 0, kEasierDepth, easierDifficultyEvents)) return;
    m->setControlState(kEasierScreen, kEasierCloseButton, 0, kDialogStateEnabled);
    m->setControlState(kEasierScreen, kMapAreaControl, 0, kDialogStateEnabled);
    const bool lowest = campaignState().options.difficulty == 0;
    m->setControlState(kEasierScreen, kEasierLowerButton, 0, lowest ? kDialogStateDisabled : kDialogStateEnabled);
    setMessageLabel(kEasierScreen, kNoticeTitle, 0, ui::interfaceStringOrEmpty(kEasierTitleGroup, 0), true);
    for (int i = 0; i < kEasierTextLines; ++i)
        setMessageLabel(kEasierScreen, kNoticeLines, i, ui::interfaceStringOrEmpty(kEasierTextGroup, i), false);
}

int easierDifficultyEvents(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    if (event.control != kEasierCloseButton && event.control != kEasierLowerButton) return 1;
    playCampaignClick();
    if (event.control == kEasierLowerButton) {
        const CampaignOptions o = campaignState().options;
        setCampaignOptions(o.scrollSpeed, 0, o.dialogSounds, o.resolution);
        saveCampaignProgress();
    }
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kEasierScreen);
    return 1;
}

void installCampaignMessageScreens() {
    installCampaignListPainters();
    CampaignHooks& hooks = campaignHooks();
    hooks.showCampaignNotice = showCampaignNotice;
    hooks.offerEasierDifficulty = offerEasierDifficulty;
}

}  // namespace campaign
