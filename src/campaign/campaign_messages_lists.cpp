// The location information window and the lists of the campaign menu: the bonuses, the attitudes of
// the races and the hints.
#include <algorithm>
#include <cstring>

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_messages_parts.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_travel.h"
#include "core/app_globals.h"
#include "core/text_fitting.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kEscape = 27;
// Half of the 800-pixel view. The centred texts and the icon row are placed around it in screen
// coordinates, whatever the position of the window.
constexpr int kCentreX = 400;

// The information window.
constexpr int kInfoX = 200, kInfoY = 87;
constexpr int kInfoGroup = 318;  // 0 the race line, 1 the attitude line, 2-5 the attitudes
constexpr int kInfoNameFont = 45, kInfoNameY = 113;
constexpr int kInfoWrapFont = 23, kInfoWrapWidth = 270;
constexpr int kInfoTextFont = 27, kInfoTextY = 157, kLineHeight = 20;
constexpr int kInfoRaceFont = 34, kInfoRaceY = 363, kInfoAttitudeY = 383;
// A step of 38 leaves two pixels between the 36-pixel icons. The painter uses the top and the
// size, the hit test the step, top and bottom, so these values must be changed together.
constexpr int kIconWidth = 36, kIconHeight = 30, kIconStep = 38, kIconTop = 410, kIconBottom = 440;

// The bonus list.
constexpr int kBonusGroup = 326;  // 0, 1 the headings, 2 the title, 3 no bonus
constexpr int kBonusHeadingFont = 12, kBonusHeadingY = 125;
constexpr int kBonusNameX = 125, kBonusDescriptionX = 325;
constexpr int kBonusRowY = 160, kBonusRowStep = 16;
constexpr int kActiveBonusFont = 34, kInactiveBonusFont = 35;
constexpr int kNoBonusFont = 42, kNoBonusY = 450;

// The attitudes.
constexpr int kAttitudesTitleGroup = 314;  // 314/2
constexpr int kAttitudeHeadingGroup = 315;
constexpr int kAttitudeColumns = 4;
constexpr int kAttitudeColumnX[kAttitudeColumns] = {155, 305, 455, 605};
constexpr int kAttitudeHeadingFont = 12, kAttitudeHeadingY = 120;
constexpr int kAttitudeRaceFont = 27, kAttitudeRaceY = 160;

// The hints.
constexpr int kHintsX = 120, kHintsY = 135;
constexpr int kHintGroup = 344;  // 0 the heading, 1 no hints, 3 the status line
constexpr int kHintHeadingFont = 45, kHintHeadingY = 155;
constexpr int kHintWrapFont = 23, kHintWrapWidth = 300;
constexpr int kHintFont = 27, kHintMiddleY = 265;

// Filled by openLocationInfo and then read by the painter and the mouse handler. Entry i of icons
// and entry i of rows describe the same action, and only entries below count are valid.
LocationInfoState info;
// The index is set before loadHint runs, which fills the text and the count for it. The painter
// reads only the text.
HintState hints;

gfx::Display* display() { return core::appGlobals().display; }

// The null text puts the default status line back, replacing whatever the window showed there
// while it was open.
void closeWithStatusReset(int screen) {
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(screen);
    setCampaignStatusText(nullptr);
}

// Opens a menu list window over the campaign map with its close button and centred title.
bool openListWindow(int screen, int x, int y, int depth, ui::EventCallback events) {
    // A false result means that nothing was opened, so callers return before they touch labels or
    // redraw. The modal call acts on the top screen and therefore has to follow the opening
    // directly.
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(screen, x, y, depth, events)) return false;
    m->makeTopScreenModal();
    m->setControlState(screen, kCloseButton, 0, kDialogStateEnabled);
    return true;
}

// The close button and Escape of the information window and the two lists.
int closingListEvents(int screen, const ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && event.control == kCloseButton) {
        playCampaignClick();
        closeWithStatusReset(screen);
    } else if (event.kind == ui::kEventKey && event.control == kEscape) {
        // Escape closes like the button but without the click sound.
        closeWithStatusReset(screen);
    }
    return 1;
}

// Counts the lines up to the first empty one. An empty line in the middle would end the count, and
// the lines after it would not be painted.
int filledLines(const core::WrappedLines& lines) {
    int k = 0;
    while (k < core::kWrapLineCount && lines[k][0]) ++k;
    return k;
}

// Loads the text for hints.index, which the caller must have set. The count is limited to what the
// 16-bit field holds: a count of 40000 is kept as 32767, a negative one as 0.
void loadHint() {
    int count = 0;
    loadCampaignHint(hints.index, hints.text, sizeof hints.text, count);
    hints.count = static_cast<int16_t>(std::clamp(count, 0, 0x7fff));
}

// The next button is of use while another hint follows the shown one.
void enableNextHint() {
    // The index starts at 0, so with three hints the button goes off at index 2 (2 + 1 >= 3). With
    // no hints it is off from the start.
    if (ui::InterfaceManager* m = screenInterface())
        m->setControlState(kHintsScreen, kHintsNextButton, 0,
                           hints.index + 1 >= hints.count ? kDialogStateDisabled : kDialogStateEnabled);
}

void drawTexts(const std::vector<PaintedText>& texts) {
    gfx::Display* d = display();
    if (!d) return;
    for (const PaintedText& t : texts) d->drawText(t.font, 0, t.x, t.y, t.text.c_str(), t.centred ? 1 : 0, 0);
}

// Returns its own string, so the painted text lists do not depend on the interface string table
// after they are built.
std::string text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

}  // namespace

// Also used by the notice and the easier-difficulty offer in campaign_messages.cpp. Without an
// interface it does nothing.
void setMessageLabel(int screen, int id, int line, const char* value, bool centred) {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    m->setLabelAlignment(screen, id, line, centred ? 1 : 0);
    m->setLabelText(screen, id, line, value);
}

// --- the location information window ------------------------------------------------------------

const LocationInfoState& locationInfoState() { return info; }
int locationInfoIconCount() { return info.count; }
// 19 is half the icon step, so the row is centred on x 400. Three icons start at 400 - 57 = 343,
// then 381 and 419.
int locationInfoIconX(int i) { return kCentreX - 19 * info.count + kIconStep * i; }

// The bounds are exclusive: y counts from 411 to 439, and with three icons the middle one answers
// to x 382 to 418. An x exactly on a left edge, such as 381, finds no icon. The gap to the right
// of an icon belongs to it.
int locationInfoIconAt(int x, int y) {
    if (y <= kIconTop || y >= kIconBottom) return -1;
    for (int i = 0; i < info.count; ++i) {
        const int left = locationInfoIconX(i);
        if (x > left && x < left + kIconStep) return i;
    }
    return -1;
}

void openLocationInfo(int location) {
    Campaign& c = campaignState();
    if (location < 0 || location >= std::min<int>(c.locationCount, kMaxLocations)) return;
    // Clears the icons of the location shown before. The old records may stay in rows, as nothing
    // reads them at or beyond count.
    std::fill(std::begin(info.icons), std::end(info.icons), int16_t{-1});
    info.count = 0;
    info.location = static_cast<int16_t>(location);
    setCampaignStatusText("");
    // The rows are listed as if the hero stood at the location; the current location is put back
    // as it was, and nothing of this is saved.
    const int16_t noted = c.currentLocation;
    // The current location is kept both as an index and as a code, so both are saved here and both
    // must be put back.
    char notedCode[kLocationCodeBytes];
    std::memcpy(notedCode, c.currentLocationCode, sizeof notedCode);
    setCurrentLocation(location, false);
    const int rows = countLocationActions(location);
    for (int row = 0; row < rows && info.count < kMaxInfoIcons; ++row) {
        // The record is read straight into the next free slot. A row that is skipped leaves count
        // as it is, so the following row overwrites it. The loop condition keeps the slot inside
        // the array.
        LocationAction& record = info.rows[info.count];
        if (!getLocationAction(location, row, record)) continue;
        if (record.type == kActionInformation || record.type == kActionTravel || record.type == kActionLeave) continue;
        info.icons[info.count] = static_cast<int16_t>(actionIcon(record));
        ++info.count;
    }
    // This must be reached on each way out of the listing: the loop leaves rows out with continue,
    // not return, and the window is opened only afterwards. Otherwise the hero would be left at
    // the inspected location.
    c.currentLocation = noted;
    std::memcpy(c.currentLocationCode, notedCode, sizeof notedCode);

    if (!openListWindow(kLocationInfoScreen, kInfoX, kInfoY, kCampaignDialogDepth, locationInfoEvents)) return;
    ui::InterfaceManager* m = screenInterface();
    // The map is redrawn first and the window after it, so that the window ends up on top.
    m->redrawScreen(kCampaignMapScreen);
    m->redrawScreen(kLocationInfoScreen);
}

int locationInfoEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventTick) {
        const int i = locationInfoIconAt(event.x, event.y);
        // Away from the icons the line is emptied, not set to the default text, which returns when
        // the window closes.
        setCampaignStatusText(i >= 0 ? info.rows[i].help : "");
        return 1;
    }
    return closingListEvents(kLocationInfoScreen, event);
}

std::vector<PaintedText> locationInfoTexts() {
    std::vector<PaintedText> out;
    const Campaign& c = campaignState();
    if (info.location < 0 || info.location >= std::min<int>(c.locationCount, kMaxLocations)) return out;
    const CampaignLocation& l = c.locations[info.location];
    out.push_back({l.name, kInfoNameFont, kCentreX, kInfoNameY, true});
    int y = kInfoTextY;
    bool first = true;
    for (const auto& paragraph : l.description) {
        if (!paragraph[0]) continue;
        // y already stands one line below the last text, so this adds a blank line between
        // paragraphs. A first paragraph of two lines is at 157 and 177, and the second paragraph
        // starts at 217. Empty paragraphs take no space.
        if (!first) y += kLineHeight;
        first = false;
        char joined[core::kWrapLineCount * (core::kWrapLineLength + 2)];
        core::wrapTextJoined(kInfoWrapFont, paragraph, joined, sizeof joined, kInfoWrapWidth);
        const std::string lines = joined;
        for (size_t start = 0;;) {
            // The joined text separates its lines with a backslash followed by the letter n, two
            // characters and not a line break, hence the step of 2 past each separator.
            const size_t end = lines.find("\\n", start);
            out.push_back({lines.substr(start, end == std::string::npos ? std::string::npos : end - start), kInfoTextFont,
                           kCentreX, y, true});
            y += kLineHeight;
            if (end == std::string::npos) break;
            start = end + 2;
        }
    }
    out.push_back({core::formatText(text(kInfoGroup, 0).c_str(), {campaignRaceName(l.ownerRace)}), kInfoRaceFont,
                   kCentreX, kInfoRaceY, true});
    const int category = raceAttitudeCategory(l.ownerRace);
    // A negative category means that the race has no attitude to show, and the line is left out.
    // The attitude names start at string 2 of the group, so category 0 takes string 2 and category
    // 3 string 5.
    if (category >= 0)
        out.push_back({core::formatText(text(kInfoGroup, 1).c_str(), {text(kInfoGroup, category + 2)}), kInfoRaceFont,
                       kCentreX, kInfoAttitudeY, true});
    return out;
}

void drawLocationInfo() {
    drawTexts(locationInfoTexts());
    gfx::Display* d = display();
    if (!d) return;
    for (int i = 0; i < info.count; ++i) {
        // An action without an icon leaves its place in the row empty, but its help text still
        // appears under the mouse there.
        if (info.icons[i] < 0) continue;
        // The icon number selects the cell by its x in the graphic: icon 5 is copied from x 180.
        d->blitGraphicKeyed(kInfoIconGraphic, kIconWidth * info.icons[i], 0, kIconWidth, kIconHeight, 0,
                            locationInfoIconX(i), kIconTop);
    }
}

// --- the bonus list and the attitudes -----------------------------------------------------------

void openBonusList() {
    setCampaignStatusText("");
    if (!openListWindow(kBonusListScreen, 52, 58, kCampaignDialogDepth, bonusListEvents)) return;
    setMessageLabel(kBonusListScreen, kBonusTitle, 0, ui::interfaceStringOrEmpty(kBonusGroup, 2), true);
}

int bonusListEvents(ui::InterfaceEvent& event) { return closingListEvents(kBonusListScreen, event); }

std::vector<PaintedText> bonusListTexts() {
    std::vector<PaintedText> out{{text(kBonusGroup, 0), kBonusHeadingFont, kBonusNameX, kBonusHeadingY, false},
                                 {text(kBonusGroup, 1), kBonusHeadingFont, kBonusDescriptionX, kBonusHeadingY, false}};
    const Campaign& c = campaignState();
    bool anyActive = false;
    for (int i = 0; i < std::clamp<int>(c.bonusCount, 0, kMaxBonuses); ++i) {
        const CampaignBonus& b = c.bonuses[i];
        // The row follows the bonus number, owned or not, so a bonus keeps its place when it is
        // gained. Bonus 3 is at 160 + 48 = 208.
        const int y = kBonusRowY + kBonusRowStep * i;
        if (c.bonusOwned[i]) {
            anyActive = true;
            out.push_back({b.name, kActiveBonusFont, kBonusNameX, y, false});
            out.push_back({b.description, kActiveBonusFont, kBonusDescriptionX, y, false});
        } else {
            // A bonus not owned shows its name in the inactive font and no description.
            out.push_back({b.name, kInactiveBonusFont, kBonusNameX, y, false});
        }
    }
    if (!anyActive) out.push_back({text(kBonusGroup, 3), kNoBonusFont, kCentreX, kNoBonusY, true});
    return out;
}

void drawBonusList() {
    drawTexts(bonusListTexts());
    // Painting the list empties the status line again, so a text put there while the list is open
    // lasts until the next paint.
    setCampaignStatusText("");
}

void openAttitudes() {
    setCampaignStatusText("");
    if (!openListWindow(kAttitudesScreen, 52, 58, kCampaignDialogDepth, attitudesEvents)) return;
    setMessageLabel(kAttitudesScreen, kAttitudesTitle, 0, ui::interfaceStringOrEmpty(kAttitudesTitleGroup, 2), true);
}

int attitudesEvents(ui::InterfaceEvent& event) { return closingListEvents(kAttitudesScreen, event); }

std::vector<PaintedText> attitudesTexts() {
    std::vector<PaintedText> out;
    for (int k = 0; k < kAttitudeColumns; ++k)
        out.push_back({text(kAttitudeHeadingGroup, k), kAttitudeHeadingFont, kAttitudeColumnX[k], kAttitudeHeadingY, true});
    // How many races each column holds so far, which gives the next free line in it.
    int rows[kAttitudeColumns] = {};
    for (int race = 0; race < kCampaignRaces; ++race) {
        const int k = raceAttitudeCategory(race);
        // A race without a category, or with one beyond the four columns, is not listed. This also
        // keeps the index into the column arrays in range.
        if (k < 0 || k >= kAttitudeColumns) continue;
        // The count goes up after its use: the first race of a column is at y 160, the second at
        // 180. Within a column the races stay in the order of their numbers.
        out.push_back({campaignRaceName(race), kAttitudeRaceFont, kAttitudeColumnX[k], kAttitudeRaceY + kLineHeight * rows[k]++,
                       true});
    }
    return out;
}

void drawAttitudes() { drawTexts(attitudesTexts()); }

// --- the hints ----------------------------------------------------------------------------------

const HintState& hintState() { return hints; }

void openHints() {
    // Each opening starts again at the first hint.
    hints.index = 0;
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kHintsScreen, kHintsX, kHintsY, kHintsDepth, hintsEvents)) return;
    m->makeTopScreenModal();
    m->setControlState(kHintsScreen, kHintsCloseButton, 0, kDialogStateEnabled);
    // Loading comes before the button state, which depends on the count just read, and before the
    // no-hints text, which the loading could overwrite.
    loadHint();
    enableNextHint();
    if (hints.count == 0) copyField(hints.text, ui::interfaceStringOrEmpty(kHintGroup, 1));
    setCampaignStatusText(ui::interfaceStringOrEmpty(kHintGroup, 3));
}

// Next stops at the last hint the file counts.
int hintsEvents(ui::InterfaceEvent& event) {
    // Only clicks are answered here, so unlike the lists this window does not close on Escape.
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kHintsCloseButton) {
        playCampaignClick();
        closeWithStatusReset(kHintsScreen);
    } else if (event.control == kHintsNextButton) {
        playCampaignClick();
        // The limit is checked here as well as through the button's state, so the index cannot
        // pass the last hint.
        if (hints.index + 1 < hints.count) {
            ++hints.index;
            loadHint();
        }
        // Set again after loading, since the load also renews the count.
        enableNextHint();
        if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(kHintsScreen);
    }
    return 1;
}

std::vector<PaintedText> hintTexts() {
    std::vector<PaintedText> out{{text(kHintGroup, 0), kHintHeadingFont, kCentreX, kHintHeadingY, true}};
    core::WrappedLines lines;
    core::wrapText(hints.text, kHintWrapFont, kHintWrapWidth, core::kWrapLineCount, false, lines);
    const int k = filledLines(lines);
    // Half a line height is taken off per line, which centres the block on y 265. Three lines are
    // at 235, 255 and 275 and fill the space down to 295.
    for (int j = 0; j < k; ++j) out.push_back({lines[j], kHintFont, kCentreX, kHintMiddleY - 10 * k + kLineHeight * j, true});
    return out;
}

void drawHint() { drawTexts(hintTexts()); }

// Called by installCampaignMessageScreens. The windows reach their painters through these control
// numbers. The painters take everything from the shared state, so the request is not used.
void installCampaignListPainters() {
    ui::registerCustomDrawRoutine(kLocationInfoDraw, [](const ui::CustomDrawRequest&) { drawLocationInfo(); });
    ui::registerCustomDrawRoutine(kBonusListDraw, [](const ui::CustomDrawRequest&) { drawBonusList(); });
    ui::registerCustomDrawRoutine(kAttitudesDraw, [](const ui::CustomDrawRequest&) { drawAttitudes(); });
    ui::registerCustomDrawRoutine(kHintDraw, [](const ui::CustomDrawRequest&) { drawHint(); });
}

}  // namespace campaign
