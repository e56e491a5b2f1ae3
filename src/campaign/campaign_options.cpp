// The campaign options window: four value buttons, each opening a popup of its values, OK that
// stores and saves, close that keeps the chosen values in the record, and the restart question.
#include "campaign/campaign_options.h"

#include <string>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_screens.h"
#include "core/system_info.h"
#include "core/text_fitting.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

// Runs the options window on the campaign's options record, which the handlers share through
// campaignState(). Opening the window sets its fixed texts and then paints the captions from the
// record. A value button opens a popup whose chosen line comes back to pickCampaignOption, which
// writes the record and repaints the captions. A popup line is just a number, so openOptionPopup
// must list the values in the order in which pickCampaignOption reads them. OK also hands the
// record to setCampaignOptions and saves, while a restart is asked first and carried out in
// answerRestartCampaign.
constexpr int kLeftAligned = 3, kCentred = 1;
constexpr int kTitleGroup = 314, kTitleEntry = 3, kRestartTextEntry = 6;
constexpr int kAnswerGroup = 285, kLeftAnswerEntry = 3, kRightAnswerEntry = 2;
constexpr int kBusyCursor = 5;
constexpr int kQuestionFont = 23, kQuestionWidth = 360, kQuestionLines = 3;
// These counts limit both the lines a popup lists and the lines pickCampaignOption accepts. The
// scroll speed captions start at entry 3, right after the difficulties, so a fourth difficulty
// would show the first speed's caption.
constexpr int kDifficulties = 3, kScrollSpeeds = 3, kSoundChoices = 2;

const char* text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

// The caption of a battle resolution: 171/0 and 171/1 for 800 and 1024, 254/1 and 254/2 above.
const char* resolutionText(int resolution) {
    // The wide group's captions start at entry 1, hence the subtraction: resolution 3 reads entry
    // 2.
    return resolution < 2 ? text(kNarrowResolutionGroup, resolution) : text(kWideResolutionGroup, resolution - 1);
}

// Escape, OK and close all leave through here. Nothing is saved or restored at this point, so OK
// does its saving before the call.
void closeOptions() {
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kCampaignOptionsWindow);
    setCampaignStatusText(nullptr);
}

void initCampaignOptions() {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    for (int button : {kOptionsOkButton, kOptionsCloseButton, kOptionsRestartButton}) m->setControlState(kCampaignOptionsWindow, button, 0, 0);
    for (int row = 0; row < kOptionRows; ++row) {
        m->setControlState(kCampaignOptionsWindow, kOptionValueButton, row, 0);
        m->setButtonAlignment(kCampaignOptionsWindow, kOptionValueButton, row, kLeftAligned);
        // Entry 0 of the group is the restart question's title, so row 3 reads entry 4.
        m->setLabelText(kCampaignOptionsWindow, kOptionRowLabel, row, text(kOptionsLabelGroup, row + 1));
    }
    m->setLabelAlignment(kCampaignOptionsWindow, kOptionsTitleLabel, 0, kCentred);
    m->setLabelText(kCampaignOptionsWindow, kOptionsTitleLabel, 0, text(kTitleGroup, kTitleEntry));
}

// Joins the captions into one text, each ended by a line feed, and passes the row as the popup's
// first value so that the answer can be matched to its option.
void openOptionPopup(int row, int x, int y) {
    std::string lines;
    const auto add = [&lines](const char* line) {
        lines += line;
        lines += '\n';
    };
    switch (row) {
        case kDifficultyRow:
            for (int i = 0; i < kDifficulties; ++i) add(text(kOptionsValueGroup, i));
            break;
        case kScrollSpeedRow:
            for (int i = 0; i < kScrollSpeeds; ++i) add(text(kOptionsValueGroup, 3 + i));
            break;
        case kResolutionRow:
            // With modes missing, a line number differs from the resolution's number;
            // pickCampaignOption builds the same list to translate it back.
            for (int resolution : availableCampaignResolutions()) add(resolutionText(resolution));
            break;
        case kDialogSoundsRow:
            for (int i = 0; i < kSoundChoices; ++i) add(text(kOptionsLabelGroup, 5 + i));
            break;
        default: return;
    }
    if (ui::InterfaceManager* m = screenInterface()) m->openPopupMenu(lines.c_str(), x, y, pickCampaignOption, row, 0, 0);
}

// Without a showMessage hook the question cannot be put, and the restart button does nothing
// beyond its click.
void askRestart() {
    const CampaignHooks& hooks = campaignHooks();
    if (!hooks.showMessage) return;
    core::WrappedLines lines;
    // The message takes three separate lines, which is why the text is wrapped to that number.
    core::wrapText(text(kTitleGroup, kRestartTextEntry), kQuestionFont, kQuestionWidth, kQuestionLines, false, lines);
    hooks.showMessage(text(kOptionsLabelGroup, 0), lines[0], lines[1], lines[2], text(kAnswerGroup, kLeftAnswerEntry),
                      text(kAnswerGroup, kRightAnswerEntry), answerRestartCampaign);
}

}  // namespace

// An adapter that offers 800 and 1280 but not 1024 gives {0, 2}.
std::vector<int> availableCampaignResolutions() {
    // The adapter's flags start with 640x480; the battles offer the four modes above it.
    const core::SupportedModes& report = core::supportedModes();
    std::vector<int> modes;
    for (int mode = 0; mode < 4; ++mode)
        if (report.mode[mode + 1]) modes.push_back(mode);
    return modes;
}

// Serves the opening, each accepted choice and a restart, so the captions follow the record
// whichever of them changed it.
void showCampaignOptions() {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    const CampaignOptions& o = campaignState().options;
    const auto show = [m](int row, const char* caption) { m->setControlText(kCampaignOptionsWindow, kOptionValueButton, row, caption); };
    show(kDifficultyRow, text(kOptionsValueGroup, o.difficulty));
    show(kScrollSpeedRow, text(kOptionsValueGroup, o.scrollSpeed + 3));
    show(kResolutionRow, resolutionText(o.resolution));
    show(kDialogSoundsRow, text(kOptionsLabelGroup, o.dialogSounds + 5));
}

// A negative line or one past the row's values leaves the record, the captions and the sound
// alone.
void pickCampaignOption(int line, int row, int, int) {
    if (line < 0) return;
    CampaignOptions& o = campaignState().options;
    switch (row) {
        case kDifficultyRow:
            if (line >= kDifficulties) return;
            o.difficulty = static_cast<int16_t>(line);
            break;
        case kScrollSpeedRow:
            if (line >= kScrollSpeeds) return;
            o.scrollSpeed = static_cast<int16_t>(line);
            break;
        case kResolutionRow: {
            // Line n is the (n + 1)-th mode the adapter offers.
            const std::vector<int> modes = availableCampaignResolutions();
            if (line >= static_cast<int>(modes.size())) return;
            o.resolution = static_cast<int16_t>(modes[static_cast<size_t>(line)]);
            break;
        }
        case kDialogSoundsRow:
            if (line >= kSoundChoices) return;
            o.dialogSounds = static_cast<int16_t>(line);
            break;
        default: return;
    }
    playCampaignClick();
    showCampaignOptions();
}

void openCampaignOptions() {
    setCampaignStatusText("");
    ui::InterfaceManager* m = screenInterface();
    // The controls are filled only after the screen has opened; on failure nothing but the status
    // text has changed.
    if (!m || !m->openScreen(kCampaignOptionsWindow, kCampaignOptionsX, kCampaignOptionsY, kCampaignOptionsDepth, campaignOptionsEvents))
        return;
    m->makeTopScreenModal();
    initCampaignOptions();
    showCampaignOptions();
}

// Returns 1 for every event, including the keys and clicks it does not act on.
int campaignOptionsEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventKey) {
        if (event.control == kKeyEscape) closeOptions();
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kOptionValueButton:
            playCampaignClick();
            openOptionPopup(event.index, event.x, event.y);
            break;
        case kOptionsOkButton: {
            playCampaignClick();
            const CampaignOptions o = campaignState().options;
            // The order here is scroll speed, difficulty, sounds, resolution, not that of the
            // rows. The values share one type, so a swapped pair would still compile.
            setCampaignOptions(o.scrollSpeed, o.difficulty, o.dialogSounds, o.resolution);
            saveCampaignProgress();
            closeOptions();
            break;
        }
        case kOptionsCloseButton:
            // The values chosen stay in the record and go out with the next progress save.
            playCampaignClick();
            closeOptions();
            break;
        case kOptionsRestartButton:
            playCampaignClick();
            askRestart();
            break;
        default: break;
    }
    return 1;
}

void answerRestartCampaign(int answer, int isTick) {
    // A tick carries no answer and must leave the question open. Either real answer closes it, but
    // only kRestartAnswer goes on.
    if (isTick) return;
    if (campaignHooks().closeMessage) campaignHooks().closeMessage();
    playCampaignClick();
    if (answer != kRestartAnswer) return;
    gfx::Display* d = screenDisplay();
    const int shape = d ? d->cursorShape() : 0;
    if (d) d->setCursorShape(kBusyCursor);
    if (campaignProgressExists() && platform::fileExists(campaignJournalPath())) deleteCampaignFiles();
    startNewCampaign();
    // The new campaign has replaced the location, the crowns and the options, so the status, the
    // hero's marker and the captions of the still open window are each brought up to date.
    refreshCampaignStatus(true);
    setCampaignStatusText("");
    placeHeroMarker();
    showCampaignOptions();
    if (d) d->setCursorShape(shape);
}

void installCampaignOptions() { campaignDialogOpeners().openOptions = openCampaignOptions; }

}  // namespace campaign
