// The journal window: the journal file read into the list of all entries and the list of important
// ones, shown two entries a page with paging buttons, a check box choosing the list and a button
// under each entry that replays its cut scene.
#include "campaign/campaign_journal_screen.h"

#include <algorithm>

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_screens.h"
#include "campaign/campaign_travel_parts.h"
#include "core/xml_reader.h"
#include "gfx/display.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace campaign {

namespace {

// Shows the journal file two entries at a time, from either the full list or the important one.
// openJournal opens the window, loads the file and places both lists on their last page; from then
// on journalEvents turns clicks into turnPage or chooseList, which redraw the window and update
// the buttons. The lists, their start positions and the choice between them live in the one
// JournalView, and shownList and shownStart hide that choice from the paging and drawing code.
// drawJournal only reads this state.
constexpr int kEnabled = 0, kDisabled = 3;
// Levels given to placeControl for a play button that is to be seen or hidden.
constexpr int kInSight = 10, kOutOfSight = -2;
constexpr int kPageEntries = 2;
constexpr int kBandWidth = 365, kBandHeight = 30, kBandX = 217, kBandY = 502, kBandLevel = 6;
constexpr int kFrameWidth = 520, kFrameHeight = 35, kFrameX = 144, kFrameY = 499;
constexpr int kColumnOffset = 280;
constexpr int kHeadingFont = 21, kHeadingX = 260, kHeadingY = 145;
constexpr int kWrapFont = 23, kWrapWidth = 200, kLineFont = 31, kLineX = 170, kFirstLineY = 195, kLineStep = 20;

std::vector<JournalEntry>& shownList() {
    JournalView& v = journalView();
    return v.importantOnly ? v.important : v.all;
}
// Returned by reference so that turnPage can store the new start for whichever list is shown; each
// list keeps its own.
int32_t& shownStart() {
    JournalView& v = journalView();
    return v.importantOnly ? v.importantStart : v.allStart;
}
int32_t shownCount() { return static_cast<int32_t>(shownList().size()); }
// The start of a list's last page.
int32_t lastPageStart(const std::vector<JournalEntry>& list) {
    // Counted back from the end, so pages need not begin at an even entry: five entries give 3,
    // and paging back goes to 1 and then 0. A list of two or fewer gives 0.
    return std::max<int32_t>(static_cast<int32_t>(list.size()) - kPageEntries, 0);
}

// Null for an index outside the list, which is how a page with only one entry leaves its second
// half empty.
const JournalEntry* shownEntry(int32_t index) {
    const std::vector<JournalEntry>& list = shownList();
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

void readEntry(core::XmlReader& reader, core::XmlNode* element, JournalEntry& entry) {
    const char* important = reader.getXmlAttribute(element, "important");
    entry.important = important && std::string_view(important) == "yes";
    // A name that is not a cut scene's plays nothing: the entry has none.
    const char* video = reader.getXmlAttribute(element, "video");
    if (video && isCutSceneName(video)) copyField(entry.cutScene, video);
    int paragraph = 0;
    for (core::XmlNode* child = reader.firstXmlChild(element); child; child = reader.nextXmlChild()) {
        const char* text = reader.getXmlText(child);
        // Every child that is not a Heading counts as a paragraph, whatever its name; those beyond
        // kParagraphs are ignored.
        if (child->name && std::string_view(child->name) == "Heading") {
            entry.heading = text ? text : "";
        } else if (paragraph < kParagraphs) {
            copyField(entry.paragraphs[paragraph++], text ? text : "");
        }
    }
}

void closeJournal(bool click) {
    // The close button makes the click sound, Escape does not.
    if (click) playCampaignClick();
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kJournalWindow);
    setCampaignStatusText(nullptr);
    freeCutSceneTexts();
}

void turnPage(int32_t start) {
    playCampaignClick();
    // Stored without a check, so callers have to pass a start that is already within the list. The
    // button states are worked out from it and are refreshed afterwards.
    shownStart() = start;
    if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(kJournalWindow);
    refreshJournalButtons();
}

void chooseList(int value) {
    playCampaignClick();
    JournalView& v = journalView();
    // Both lists go back to their last page, so the reading position is lost on every change of
    // list.
    v.allStart = lastPageStart(v.all);
    v.importantStart = lastPageStart(v.important);
    v.importantOnly = value != 0;
    if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(kJournalWindow);
    refreshJournalButtons();
}

// Paragraph lines of the column being drawn: its x and the y of its next line.
int columnX = 0;
// Kept outside drawEntry because the line callback receives only the text and its y; drawEntry has
// to set both values before the first line is drawn.
int nextLineY = 0;
void drawParagraphLine(const char* line, int y) {
    if (gfx::Display* d = screenDisplay()) d->drawTextLeft(kLineFont, columnX, y, line);
    // Advanced even without a display, so the position does not depend on whether the line could
    // be drawn.
    nextLineY = y + kLineStep;
}

void drawEntry(const JournalEntry& entry, int offset) {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    d->drawTextCentred(kHeadingFont, offset + kHeadingX, kHeadingY, entry.heading.c_str());
    columnX = offset + kLineX;
    nextLineY = kFirstLineY;
    for (const auto& paragraph : entry.paragraphs) {
        // An empty paragraph is skipped without using up a line, and those after it are still
        // drawn.
        if (!paragraph[0]) continue;
        // The callback moves nextLineY as the lines are drawn. When a paragraph's last line is at
        // y 235, it leaves 255, and the extra step below starts the next paragraph at 275.
        travel::drawWrappedLines(paragraph, kWrapFont, kWrapWidth, nextLineY, drawParagraphLine);
        // One empty line after each paragraph.
        nextLineY += kLineStep;
    }
}

}  // namespace

JournalView& journalView() {
    static JournalView view;
    return view;
}

// While this is false, drawJournal paints nothing at all; openJournal sets it to true again.
bool& journalVisible() {
    static bool visible = true;
    return visible;
}

// Asks for the memory back as well, since clear alone keeps the capacity. The start positions are
// not reset, so they have to be set again after loading.
void clearJournalLists() {
    JournalView& v = journalView();
    v.all.clear();
    v.all.shrink_to_fit();
    v.important.clear();
    v.important.shrink_to_fit();
}

void loadJournal() {
    clearJournalLists();
    const std::string path = campaignJournalPath();
    if (path.empty()) return;
    core::XmlReader reader;
    // A missing or unreadable file leaves both lists empty, and the window then shows no entries
    // and has its paging buttons disabled.
    if (!reader.setXmlFile(path.c_str()) || !reader.loadXmlFile()) return;
    core::XmlNode* journal = reader.findXmlElement("Journal");
    if (!journal) return;
    JournalView& v = journalView();
    // The reader remembers the place of a walk, as the calls for the next child take no position.
    // This loop uses the named pair and readEntry the plain one, so the two walks can be nested.
    for (core::XmlNode* element = reader.firstXmlChildNamed(journal, "Entry"); element; element = reader.nextXmlChildNamed()) {
        JournalEntry& entry = v.all.emplace_back();
        readEntry(reader, element, entry);
        // The important list holds its own copy, so it has to be taken after readEntry has filled
        // the entry.
        if (entry.important) v.important.push_back(entry);
    }
}

void refreshJournalButtons() {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    const int32_t s = shownStart();
    const int32_t c = shownCount();
    for (int j = 0; j < kPageEntries; ++j) {
        const JournalEntry* entry = shownEntry(s + j);
        const bool play = entry && entry->cutScene[0];
        m->setControlState(kJournalWindow, kJournalPlay, j, play ? kEnabled : kDisabled);
        // A button with nothing to play is moved out of sight as well as disabled.
        m->placeControl(kJournalWindow, kJournalPlay, j, -1, -1, play ? kInSight : kOutOfSight);
    }
    const auto set = [m](int control, bool enabled) { m->setControlState(kJournalWindow, control, 0, enabled ? kEnabled : kDisabled); };
    // Three cases: everything fits on one page and no paging is possible; the last page is shown,
    // which with more than two entries always has something before it; or there is more to come,
    // and going back depends on s. With five entries, start 3 is the last page.
    if (c <= kPageEntries) {
        for (int control : {kJournalPrevious, kJournalFirst, kJournalNext, kJournalLast}) set(control, false);
    } else if (s + kPageEntries >= c) {
        set(kJournalNext, false);
        set(kJournalLast, false);
        set(kJournalPrevious, true);
        set(kJournalFirst, true);
    } else {
        set(kJournalNext, true);
        set(kJournalLast, true);
        set(kJournalPrevious, s > 0);
        set(kJournalFirst, s > 0);
    }
}

void openJournal() {
    journalVisible() = true;
    clearJournalLists();
    // Loaded before the window opens, because drawJournal uses both graphics.
    if (gfx::Display* d = screenDisplay()) {
        d->loadGraphic(kJournalBandGraphic);
        d->loadGraphic(kJournalFrameGraphic);
    }
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kJournalWindow, kJournalX, kJournalY, kJournalDepth, journalEvents)) return;
    m->makeTopScreenModal();
    for (int control : {kJournalClose, kJournalNext, kJournalPrevious, kJournalLast, kJournalFirst, kJournalImportant})
        m->setControlState(kJournalWindow, control, 0, kEnabled);
    setCampaignStatusText("");
    loadJournal();
    JournalView& v = journalView();
    // The flag and the check box are reset together, so that the box matches the list shown.
    v.importantOnly = false;
    m->setControlValue(kJournalWindow, kJournalImportant, 0, 0);
    // Needs the loaded lists and has to come before the refresh. New entries are appended to the
    // file's end, so the window opens on the latest ones.
    v.allStart = lastPageStart(v.all);
    v.importantStart = lastPageStart(v.important);
    refreshJournalButtons();
}

int journalEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventKey) {
        if (event.control == kKeyEscape) closeJournal(false);
        return 1;
    }
    const bool click = event.kind == ui::kEventClick;
    // Both a click and a toggle are accepted, and the new value is read from the control itself;
    // without an interface the full list is chosen.
    if (event.control == kJournalImportant && (click || event.kind == ui::kEventCheckToggled)) {
        ui::InterfaceManager* m = screenInterface();
        chooseList(m ? m->controlValue(kJournalWindow, kJournalImportant, 0) : 0);
        return 1;
    }
    if (!click) return 1;
    const int32_t s = shownStart();
    // Negative for a list shorter than a page, so the cases below raise it to 0.
    const int32_t last = shownCount() - kPageEntries;
    switch (event.control) {
        case kJournalClose: closeJournal(true); break;
        case kJournalPrevious: turnPage(std::max<int32_t>(s - kPageEntries, 0)); break;
        case kJournalFirst: turnPage(0); break;
        // Within the list even when the buttons' states were not kept up.
        case kJournalNext: turnPage(std::max<int32_t>(std::min<int32_t>(s + kPageEntries, last), 0)); break;
        case kJournalLast: turnPage(std::max<int32_t>(last, 0)); break;
        case kJournalPlay:
            // The index is the button's place on the page: with start 3, button 1 plays the cut
            // scene of entry 4.
            if (event.index == 0 || event.index == 1) {
                const JournalEntry* entry = shownEntry(s + event.index);
                const auto play = campaignHooks().playCutScene;
                // The hook may be unset, in which case the click does nothing.
                if (entry && entry->cutScene[0] && play) play(entry->cutScene);
            }
            break;
        default: break;
    }
    return 1;
}

void drawJournal() {
    if (!journalVisible()) return;
    gfx::Display* d = screenDisplay();
    if (!d) return;
    // The blended band goes first, so that the frame lies over it.
    d->blitGraphicBlended(kJournalBandGraphic, 0, 0, kBandWidth, kBandHeight, 0, kBandX, kBandY, false, kBandLevel);
    d->blitGraphicKeyed(kJournalFrameGraphic, 0, 0, kFrameWidth, kFrameHeight, 0, kFrameX, kFrameY);
    const int32_t s = shownStart();
    for (int j = 0; j < kPageEntries; ++j) {
        // The second entry is drawn with the same layout, 280 further right.
        if (const JournalEntry* entry = shownEntry(s + j)) drawEntry(*entry, j * kColumnOffset);
    }
}

void installJournalScreen() {
    // Ties the painter to its draw number; the opener set below is how the other campaign screens
    // reach openJournal.
    ui::registerCustomDrawRoutine(kJournalDraw, [](const ui::CustomDrawRequest&) { drawJournal(); });
    campaignDialogOpeners().openJournal = openJournal;
}

}  // namespace campaign
