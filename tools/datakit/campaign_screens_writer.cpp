/*
 * Makes the campaign's screens in two halves: interface data (strings, controls and screens) and
 * pictures computed pixel by pixel. The functions that add screens register controls under their
 * ids, fill a local screen with placements that name those ids, and push the screen when it is
 * complete. Some controls, such as the map's click area and the close button, are registered once
 * and placed on several screens. The catalogue list and the picture list are tied together by file
 * names, and both take their sizes from the same constants.
 */
#include "datakit/campaign_screens_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_travel.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"

namespace datakit {
namespace {

using namespace campaign;

// Keyed pictures start out filled with this magenta, and pixels left in it are see-through. A
// colour that is meant to be seen must therefore not equal it.
constexpr uint32_t kKey = 0xFF00FF;
constexpr int32_t kHeroMarkerPicture = kHeroMarkerScreen * 100 + 3;

// The menu frames: a top edge of 4 rows, the body from row 5, the bottom edge from row 28.
constexpr int kFrameHeight = 38, kFrameBodyTop = 5, kFrameBottomTop = 28, kFrameBottomHeight = 10;
// Both widths are used twice, for the frame picture and for the menu's painters, so a change here
// keeps the two in step.
constexpr int kNarrowMenuWidth = 235, kWideMenuWidth = 400;
constexpr int kMenuRowTop = 34, kMenuRowHeight = 20, kMenuRowLeft = 35;
// With ten rows this is 34 + 10 * 20 + 10 = 244: the last row ends at 234, just where the 10 rows
// of the bottom edge begin.
constexpr int kMenuHeight = kMenuRowTop + kMenuRows * kMenuRowHeight + kFrameBottomHeight;
// The row icons and the information icons are strips of the same eleven icons at two sizes, so the
// strips are 11 * 22 = 242 and 11 * 36 = 396 pixels wide. drawIcon needs a colour for each of
// them.
constexpr int kRowIcons = 11, kRowIconWidth = 22, kRowIconHeight = 15;
constexpr int kInfoIconWidth = 36, kInfoIconHeight = 30;

// Captions of group kCampaignCaptionGroup and kCampaignDialogCaptionGroup.
enum Caption { kMenuCaption, kBonusCaption, kJournalCaption, kAttitudesCaption, kOptionsCaption, kQuitCaption, kHeroCaption, kEquipmentCaption };
// As with the enum above, the values are positions in the text lists of addStrings, so a caption
// inserted in one place has to be inserted in the other. kNextCaption is 3, and text 3 of the
// dialog group is "Next hint".
enum DialogCaption { kHintsCaption, kFightCaption, kCloseCaption, kNextCaption, kLowerCaption, kCancelCaption };

XciControl button(int32_t id, const char* name, int width, int height, int32_t group, int32_t index) {
    return captionButtonControl(id, name, width, height, group, index);
}
XciControl menuButton(int32_t id, const char* name, int32_t index) { return button(id, name, 200, 26, kCampaignCaptionGroup, index); }
XciControl dialogButton(int32_t id, const char* name, int32_t index) { return button(id, name, 120, 30, kCampaignDialogCaptionGroup, index); }
XciControl drawArea(int32_t id, const char* name, int width, int height) { return xciControl(id, name, 7, 25, width, height); }
// A click area as large as the view. It lies over the backdrop on the map screen, under the panel
// on the campaign menu and the easier offer, and alone on the catcher screen. addMapScreen
// registers it; the others refer to it by id.
XciControl clickCatcher() { return xciControl(kMapAreaControl, "Campaign map area", 0, 5, kViewWidth, kViewHeight); }

// Screens made here take keys, moves and ticks. The hero marker and the menu catcher call
// xciScreen directly because they need different flags.
XciScreen screenWith(int32_t number, const char* name, std::vector<XciPlacement> placements) {
    return xciScreen(number, name, std::move(placements), kScreenKeys | kScreenMoves | kScreenTicks);
}

// A dialog: its backdrop panel of the given size at the window's corner, then the placements.
XciScreen dialog(InterfaceSource& s, int32_t number, const char* name, int width, int height) {
    // The panel is registered and placed on layer 0, so callers put their own controls on layer 1
    // and up, with positions counted from the panel's corner.
    addControlOnce(s, colourPanelControl(campaignPanelId(number), name, width, height, kCampaignPanelColour));
    return screenWith(number, name, {{campaignPanelId(number), 0, 0, 0, 0, 0, 0}});
}

// Has to be called before the screen is pushed, since the source holds a copy from then on. The
// mark's id is derived from the screen's own number.
void mark(InterfaceSource& s, XciScreen& screen, bool screenMarks, const char* name, const XciColour& colour) {
    addScreenMark(s, screen, screenMarks, campaignMarkId(screen.number), name, colour, 6);
}

// Races 0-23 by their name groups of eight.
constexpr int kRaceNameGroups[3] = {277, 278, 349};
// Race r is entry r % 8 of group kRaceNameGroups[r / 8]: race 17, "Quills", is entry 1 of group
// 349. The order of the names is therefore the order of the race numbers.
constexpr const char* kRaceNames[24] = {"Humans",  "Dwarves", "Undead",   "Minotaurs", "Barbarians", "Orcs",     "Elves",   "Wood elves",
                                        "Kobolds", "Fey",     "Amazons",  "Vampires",  "Reavers",    "Lizardmen", "Ratlings", "Paladins",
                                        "Jotuns",  "Quills",  "Centaurs", "Icari",     "Beasts",     "Brigands", "Spirits", "Strangers"};

// The eight names of a group, alone or in a sentence about the race.
std::vector<std::string> raceNames(int part, const char* standing) {
    std::vector<std::string> texts;
    for (int r = 0; r < 8; ++r) {
        const std::string name = kRaceNames[part * 8 + r];
        // An empty standing has a zero as its first character, which selects the bare name; a null
        // pointer is not allowed. Part 1 with "are now your allies." begins with "The Kobolds are
        // now your allies."
        texts.push_back(*standing ? "The " + name + " " + standing : name);
    }
    return texts;
}

void addStrings(InterfaceSource& s) {
    // The numbers in these calls are the group and the index of the first text, and the texts
    // follow on from there. Group 314 is filled in two runs, entries 2 to 3 and 5 to 6. Texts with
    // %d or %s are patterns, so a new wording has to keep the placeholders in kind and order.
    setStringEntries(s, kCampaignCaptionGroup, 0,
                     {"Menu", "Bonuses", "Journal", "Attitudes", "Options", "Quit campaign", "Hero", "Equipment"});
    setStringEntries(s, kCampaignDialogCaptionGroup, 0, {"Hints", "Fight", "Close", "Next hint", "Make it easier", "Cancel"});
    setStringEntries(s, 253, 0, {"A hard road"});
    for (int part = 0; part < 3; ++part) setStringEntries(s, static_cast<size_t>(kRaceNameGroups[part]), 0, raceNames(part, ""));
    setStringEntries(s, 285, 0, {"OK", "Leave"});
    setStringEntries(s, 313, 1,
                     {"Year %d, day %d", "%d crowns", "Click a location to see what it offers. ", "Press J for the journal.",
                      "About this place", "", "Look at your hero"});
    setStringEntries(s, 314, 2, {"Attitudes of the races", "Campaign options"});
    setStringEntries(s, 314, 5, {"Leave the campaign for the main menu", "Keep the campaign as it stands? No starts it over, and everything won so far is lost."});
    setStringEntries(s, 315, 0, {"Allies", "Friends", "Neutral", "Enemies"});
    setStringEntries(s, 316, 0, {"Fight this battle?", "Battle:", "Cost:", "Opponent:", "Rating:", "Briefing:", "Fight as:", "%d crowns"});
    setStringEntries(s, 317, 0, {"%d crown", "Free"});
    setStringEntries(s, 318, 0, {"Race: %s", "Attitude: %s", "allied", "friendly", "neutral", "hostile"});
    setStringEntries(s, 326, 0, {"Bonus", "Effect", "Campaign bonuses", "No bonus has been won yet."});
    setStringEntries(s, 327, 0,
                     {"About this place", "Leave", "%s (%d days)", "%s (1 day)", "Read the journal", "See the bonuses won",
                      "See how the races regard you", "Change the campaign's options"});
    setStringEntries(s, 342, 0,
                     {"This battle went badly.", "The campaign can be played at the easiest", "difficulty from now on. Your hero keeps",
                      "everything won so far.", "Make the campaign easier?"});
    setStringEntries(s, 343, 0, {"Equipment", "Click an item, then the place to move it to.", "", "Equip your hero"});
    setStringEntries(s, 344, 0, {"Hints", "There are no hints for now.", "", "Hints for the campaign"});
    // The rules' notices when a race's attitude changes: allies, friends, neutral, enemies, each
    // for races 0-7, 8-15 and 16-23.
    constexpr int kGroups[4][3] = {{334, 335, 351}, {336, 337, 352}, {338, 339, 353}, {340, 341, 354}};
    constexpr const char* kStanding[4] = {"are now your allies.", "are now friendly to you.", "are now neutral towards you.",
                                          "are now your enemies."};
    // The attitude picks the row of kGroups and the sentence in kStanding, so both must list the
    // attitudes in the same order. Attitude 1 with part 2 fills group 352, whose entry 0 becomes
    // "The Jotuns are now friendly to you."
    for (int attitude = 0; attitude < 4; ++attitude)
        for (int part = 0; part < 3; ++part) {
            setStringEntries(s, static_cast<size_t>(kGroups[attitude][part]), 0, raceNames(part, kStanding[attitude]));
        }
}

void addMapScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, clickCatcher());
    addControlOnce(s, drawArea(kMapDraw, "Campaign map", kViewWidth, kViewHeight));
    addControlOnce(s, drawArea(kLocationNamesDraw, "Campaign location names", kViewWidth, kViewHeight));
    addControlOnce(s, colourPanelControl(kMapBackControl, "Campaign map backdrop", kViewWidth, kViewHeight, XciColour{20, 40, 80}));
    addControlOnce(s, labelControl(kMapStatusLabel, "Campaign gold and date", 200, 2));
    addControlOnce(s, labelControl(kMapStatusLine, "Campaign status line", 600, 1));
    addControlOnce(s, button(kCampaignMenuButton, "Campaign menu", 100, 26, kCampaignCaptionGroup, kMenuCaption));
    // In a placement the control's id is followed by its index, x, y and layer. Higher layers lie
    // over lower ones: backdrop, click area, the two painters, the labels, then the menu button.
    // The status label is placed twice, and index 0 or 1 tells the copies apart.
    XciScreen screen = screenWith(kCampaignMapScreen, "Campaign map",
                                  {{kMapBackControl, 0, 0, 0, 0, 0, 0},
                                   {kMapAreaControl, 0, 0, 0, 1, 0, 0},
                                   {kMapDraw, 0, 0, 0, 2, 0, 0},
                                   {kLocationNamesDraw, 0, 0, 0, 3, 0, 0},
                                   {kMapStatusLabel, 0, 20, 8, 4, 0, 0},
                                   {kMapStatusLabel, 1, 410, 8, 4, 0, 0},
                                   {kMapStatusLine, 0, 20, 574, 4, 0, 0},
                                   {kCampaignMenuButton, 0, 690, 568, 5, 0, 0}});
    mark(s, screen, screenMarks, "Campaign map mark", kCampaignMapMark);
    s.screens.push_back(screen);

    // The hero marker is a small screen of its own with a single picture at its corner, so its
    // place on the map is the window's place and not part of the map screen.
    addControlOnce(s, pictureControl(kHeroMarkerPicture, "Hero marker", kHeroMarkerGraphic, kHeroMarkerSide, kHeroMarkerSide));
    // Above the map's painters, which the map screen (opened after it at the same depth) lays over it.
    s.screens.push_back(xciScreen(kHeroMarkerScreen, "Hero marker", {{kHeroMarkerPicture, 0, 0, 0, 4, 0, 0}}));
}

void addCampaignMenu(InterfaceSource& s) {
    addControlOnce(s, colourPanelControl(campaignPanelId(kCampaignMenuScreen), "Campaign menu", 220, 290, kCampaignPanelColour));
    const std::pair<int32_t, int32_t> buttons[] = {{kBonusListButton, kBonusCaption},  {kJournalButton, kJournalCaption},
                                                   {kAttitudesButton, kAttitudesCaption}, {kOptionsButton, kOptionsCaption},
                                                   {kHeroSheetButton, kHeroCaption},  {kEquipmentButton, kEquipmentCaption},
                                                   {kQuitButton, kQuitCaption}};
    // The click area covers the view below the panel, so a click beside the panel lands on this
    // screen's own area.
    XciScreen menu = screenWith(kCampaignMenuScreen, "Campaign menu",
                                {{kMapAreaControl, 0, 0, 0, 0, 0, 0}, {campaignPanelId(kCampaignMenuScreen), 0, 290, 150, 1, 0, 0}});
    int row = 0;
    for (const auto& [id, caption] : buttons) {
        addControlOnce(s, menuButton(id, "Campaign menu button", caption));
        menu.placements.push_back({id, 0, 300, 162 + 34 * row++, 2, 0, 0});
    }
    addControlOnce(s, button(kHintsButton, "Campaign hints", 200, 26, kCampaignDialogCaptionGroup, kHintsCaption));
    // After the loop row is 7, so this button stands below the others at 162 + 34 * 7 = 400 and
    // ends at 426. The panel ends at 150 + 290 = 440; one more entry in the list would push this
    // button to 460, past the panel, unless the panel grows too.
    menu.placements.push_back({kHintsButton, 0, 300, 162 + 34 * row, 2, 0, 0});
    s.screens.push_back(menu);
}

// The narrow and wide location menus: the frame and icon painters over the whole menu, the ten
// row buttons between the icons at the left and at the right end of each row.
void addLocationMenu(InterfaceSource& s, bool screenMarks, bool wide) {
    // Both menus come from this code. Their controls differ in width, so the narrow and the wide
    // one need separate ids for frame, icons and rows.
    const int width = wide ? kWideMenuWidth : kNarrowMenuWidth;
    const int32_t frame = wide ? kWideMenuFrameDraw : kMenuFrameDraw, icons = wide ? kWideMenuIconsDraw : kMenuIconsDraw;
    const int32_t rows = wide ? kWideMenuRowButton : kMenuRowButton;
    // The row's text runs from behind the left icon to before the right one (x + 200 or x + 365).
    const int rowWidth = (wide ? 365 : 200) - kMenuRowLeft - 1;
    addControlOnce(s, drawArea(frame, "Location menu frame", width, kMenuHeight));
    addControlOnce(s, drawArea(icons, "Location menu icons", width, kMenuHeight));
    // A row is 200 - 35 - 1 = 164 pixels wide in the narrow menu and 365 - 35 - 1 = 329 in the
    // wide one. One control serves the rows of a menu, so it names no string group (-1).
    XciControl row = captionButtonControl(rows, "Location menu row", rowWidth, kMenuRowHeight, -1, 0);
    // Set before the control is registered, because the source receives it as it stands at that
    // moment.
    row.fonts = {27, 8, 7};
    addControlOnce(s, row);
    XciScreen menu = screenWith(wide ? kWideLocationMenuScreen : kLocationMenuScreen, wide ? "Wide location menu" : "Location menu",
                                {{frame, 0, 0, 0, 0, 0, 0}, {icons, 0, 0, 0, 1, 0, 0}});
    // The index i is what tells one row's button from another. Layer 2 puts the buttons over the
    // frame on layer 0 and the icons on layer 1.
    for (int i = 0; i < kMenuRows; ++i) menu.placements.push_back({rows, i, kMenuRowLeft, kMenuRowTop + kMenuRowHeight * i, 2, 0, 0});
    mark(s, menu, screenMarks, wide ? "Wide location menu mark" : "Location menu mark", wide ? kWideLocationMenuMark : kLocationMenuMark);
    s.screens.push_back(menu);
}

void addJourneyDialogs(InterfaceSource& s, bool screenMarks) {
    // One race button serves both dialogs below, placed at a different spot in each; a change to
    // its size shows in both.
    XciControl race = captionButtonControl(kRaceChoiceButton, "Race choice", 200, 24, -1, 0);
    addControlOnce(s, race);
    addControlOnce(s, labelControl(kBattleTitleLabel, "Campaign dialog title", 400, 4));

    // The battle dialog at (52, 58): its painter writes from x 150 to 635 and y 160 to about 460.
    constexpr int kBattleWidth = 696, kBattleHeight = 484;
    addControlOnce(s, drawArea(kBattleDialogDraw, "Battle dialog", kBattleWidth, kBattleHeight));
    addControlOnce(s, dialogButton(kBattleFightButton, "Battle fight", kFightCaption));
    addControlOnce(s, dialogButton(kBattleCancelButton, "Battle cancel", kCancelCaption));
    XciScreen battle = dialog(s, kBattleDialogScreen, "Battle dialog", kBattleWidth, kBattleHeight);
    battle.placements.push_back({kBattleDialogDraw, 0, 0, 0, 1, 0, 0});
    battle.placements.push_back({kBattleTitleLabel, 0, 148, 24, 2, 0, 0});
    // Counted from the dialog's corner: (183, 318) in the window at (52, 58) is (235, 376) on the
    // screen, inside the area the painter writes.
    battle.placements.push_back({kRaceChoiceButton, 0, 183, 318, 2, 0, 0});
    // The two buttons, 120 wide, stand evenly about the window's middle: 160 from the left edge,
    // and 696 - 416 - 120 = 160 from the right.
    battle.placements.push_back({kBattleFightButton, 0, 160, 430, 2, 0, 0});
    battle.placements.push_back({kBattleCancelButton, 0, 416, 430, 2, 0, 0});
    mark(s, battle, screenMarks, "Battle dialog mark", kBattleDialogMark);
    s.screens.push_back(battle);

    // The ambush at (57, 35): the name at y 180, the description from y 250, the race's label
    // right-aligned at (309, 359) beside the race button.
    constexpr int kAmbushWidth = 686, kAmbushHeight = 440;
    addControlOnce(s, drawArea(kAmbushDraw, "Ambush", kAmbushWidth, kAmbushHeight));
    addControlOnce(s, dialogButton(kAmbushFightButton, "Ambush fight", kFightCaption));
    XciScreen ambush = dialog(s, kAmbushScreen, "Ambush", kAmbushWidth, kAmbushHeight);
    ambush.placements.push_back({kAmbushDraw, 0, 0, 0, 1, 0, 0});
    // On the screen the button starts at 57 + 262 = 319, 10 pixels right of the point where the
    // race's label ends.
    ambush.placements.push_back({kRaceChoiceButton, 0, 262, 320, 2, 0, 0});
    ambush.placements.push_back({kAmbushFightButton, 0, 283, 385, 2, 0, 0});
    mark(s, ambush, screenMarks, "Ambush mark", kAmbushDialogMark);
    s.screens.push_back(ambush);
}

void addMessageWindows(InterfaceSource& s, bool screenMarks) {
    // This close button is shared by the notice, the location information, the bonus list and the
    // attitudes. The easier offer and the hints register close buttons with ids of their own.
    addControlOnce(s, dialogButton(kCloseButton, "Campaign close", kCloseCaption));
    addControlOnce(s, labelControl(kNoticeTitle, "Campaign notice title", 400, 4));
    addControlOnce(s, labelControl(kNoticeLines, "Campaign status line", 600, 1));
    addControlOnce(s, labelControl(kAttitudesTitle, "Attitudes title", 400, 4));

    // The four-line notice and the easier offer share their lines and title.
    XciScreen notice = screenWith(kNoticeScreen, "Campaign notice", {});
    addControlOnce(s, colourPanelControl(campaignPanelId(kNoticeScreen), "Campaign notice", 640, 220, kCampaignPanelColour));
    // Unlike the windows made by dialog, this one has its panel away from the window's corner, at
    // (80, 180). The other positions still count from the window, so moving the panel means moving
    // them as well. The button ends at 380, inside the panel's end at 400.
    notice.placements = {{campaignPanelId(kNoticeScreen), 0, 80, 180, 0, 0, 0}, {kNoticeTitle, 0, 200, 194, 1, 0, 0}};
    for (int line = 0; line < 4; ++line) notice.placements.push_back({kNoticeLines, line, 100, 236 + 24 * line, 1, 0, 0});
    notice.placements.push_back({kCloseButton, 0, 340, 350, 1, 0, 0});
    mark(s, notice, screenMarks, "Campaign notice mark", kCampaignNoticeMark);
    s.screens.push_back(notice);

    addControlOnce(s, dialogButton(kEasierCloseButton, "Easier close", kCancelCaption));
    addControlOnce(s, button(kEasierLowerButton, "Easier lower", 180, 30, kCampaignDialogCaptionGroup, kLowerCaption));
    addControlOnce(s, colourPanelControl(campaignPanelId(kEasierScreen), "Easier difficulty", 640, 260, kCampaignPanelColour));
    // The click area takes layer 0 here, so panel and texts sit one layer higher than in the
    // notice. The line control is placed five times instead of four, the last at 210 + 24 * 4 =
    // 306, which leaves the buttons at 360 clear.
    XciScreen easier = screenWith(kEasierScreen, "Easier difficulty",
                                  {{kMapAreaControl, 0, 0, 0, 0, 0, 0}, {campaignPanelId(kEasierScreen), 0, 80, 160, 1, 0, 0},
                                   {kNoticeTitle, 0, 200, 174, 2, 0, 0}});
    for (int line = 0; line < 5; ++line) easier.placements.push_back({kNoticeLines, line, 100, 210 + 24 * line, 2, 0, 0});
    easier.placements.push_back({kEasierLowerButton, 0, 190, 360, 2, 0, 0});
    easier.placements.push_back({kEasierCloseButton, 0, 450, 360, 2, 0, 0});
    s.screens.push_back(easier);

    // The location information at (200, 87): the name at y 113, the texts from y 157, race and
    // attitude at 363 and 383, the icons from y 410 to 440.
    constexpr int kInfoWidth = 400, kInfoHeight = 420;
    addControlOnce(s, drawArea(kLocationInfoDraw, "Location information", kInfoWidth, kInfoHeight));
    XciScreen info = dialog(s, kLocationInfoScreen, "Location information", kInfoWidth, kInfoHeight);
    info.placements.push_back({kLocationInfoDraw, 0, 0, 0, 1, 0, 0});
    // On the screen this is y 87 + 376 = 463, below the icons that end at 440. The button is
    // centred: 140 + 120 + 140 = 400.
    info.placements.push_back({kCloseButton, 0, 140, 376, 2, 0, 0});
    mark(s, info, screenMarks, "Location information mark", kLocationInfoMark);
    s.screens.push_back(info);

    // The bonus list and the attitudes at (52, 58), drawn from y 120 to about 540.
    constexpr int kListWidth = 696, kListHeight = 500;
    // The bonus list and the attitudes share size and layers and differ in painter, title and the
    // place of the close button.
    addControlOnce(s, drawArea(kBonusListDraw, "Bonus list", kListWidth, kListHeight));
    XciScreen bonuses = dialog(s, kBonusListScreen, "Bonus list", kListWidth, kListHeight);
    bonuses.placements.push_back({kBonusListDraw, 0, 0, 0, 1, 0, 0});
    bonuses.placements.push_back({kBonusTitle, 0, 148, 20, 2, 0, 0});
    bonuses.placements.push_back({kCloseButton, 0, 288, 455, 2, 0, 0});
    s.screens.push_back(bonuses);
    addControlOnce(s, drawArea(kAttitudesDraw, "Attitudes", kListWidth, kListHeight));
    XciScreen attitudes = dialog(s, kAttitudesScreen, "Attitudes", kListWidth, kListHeight);
    attitudes.placements.push_back({kAttitudesDraw, 0, 0, 0, 1, 0, 0});
    attitudes.placements.push_back({kAttitudesTitle, 0, 148, 20, 2, 0, 0});
    attitudes.placements.push_back({kCloseButton, 0, 560, 455, 2, 0, 0});
    s.screens.push_back(attitudes);

    // The hints at (120, 135): the title at y 155, the hint round y 265.
    constexpr int kHintsWidth = 560, kHintsHeight = 330;
    addControlOnce(s, drawArea(kHintDraw, "Hint", kHintsWidth, kHintsHeight));
    addControlOnce(s, dialogButton(kHintsCloseButton, "Hints close", kCloseCaption));
    addControlOnce(s, dialogButton(kHintsNextButton, "Hints next", kNextCaption));
    XciScreen hints = dialog(s, kHintsScreen, "Hints", kHintsWidth, kHintsHeight);
    hints.placements.push_back({kHintDraw, 0, 0, 0, 1, 0, 0});
    // The two buttons stand 120 from the left and right edges of the window, with 80 pixels
    // between them.
    hints.placements.push_back({kHintsNextButton, 0, 120, 280, 2, 0, 0});
    hints.placements.push_back({kHintsCloseButton, 0, 320, 280, 2, 0, 0});
    s.screens.push_back(hints);
}

// ---- pictures

std::vector<uint32_t> filled(int w, int h, uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(w * h), colour); }

// Channels are clamped before they are shifted: a value above 255 would otherwise spill into the
// next channel, and a negative one would set the bits of all those above it.
uint32_t rgbOf(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// Smooth value noise in 0-1 from a hashed lattice of the given cell size.
double lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so the same point and seed give the same value on
    // any machine and the map comes out alike each time. The low 16 bits divided by 65535 give a
    // value from 0 to 1, both included.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
// Blends the lattice values at the four corners of the cell round the point. The weight f * f * (3
// - 2 * f) is flat at both ends, so no creases show where cells meet. For x 40 and cell 32, cx is
// 1, fx is 0.25 and sx about 0.16. x and y must not be negative, as / and % round towards zero and
// would give negative fractions.
double valueNoise(int x, int y, int cell, uint32_t seed) {
    const int cx = x / cell, cy = y / cell;
    const double fx = static_cast<double>(x % cell) / cell, fy = static_cast<double>(y % cell) / cell;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = lattice(cx, cy, seed) + (lattice(cx + 1, cy, seed) - lattice(cx, cy, seed)) * sx;
    const double bottom = lattice(cx, cy + 1, seed) + (lattice(cx + 1, cy + 1, seed) - lattice(cx, cy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}
// Broad shapes 96 pixels across carry most of the weight, with finer detail at 32 and 8. The
// weights add up to 1, so the sum stays within 0-1, and the thresholds in groundAt rely on that.
// Each layer has its own seed so that they don't repeat one another; seeds passed by callers
// should therefore lie at least 3 apart.
double noise(int x, int y, uint32_t seed) {
    return 0.6 * valueNoise(x, y, 96, seed) + 0.3 * valueNoise(x, y, 32, seed + 1) + 0.1 * valueNoise(x, y, 8, seed + 2);
}

// The 8-bit picture's colours: 16 shades each of sea, sand, grass, forest, hills, rock and snow.
enum Ground { kSea, kSand, kGrass, kForest, kHills, kRock, kSnow, kGrounds };
// A map pixel is ground * 16 + shade. Seven grounds use 112 of the 256 values a byte can hold.
constexpr int kShades = 16;
// Mixes evenly from the dark to the light colour: shade 0 is exactly the dark one and shade 15 the
// light one. The product is taken before the integer division, which would otherwise yield 0 for
// shades below 15. Red for sea at shade 5 is 16 + 44 * 5 / 15 = 30. The rows of both tables follow
// the order of Ground.
uint32_t groundColour(int ground, int shade) {
    static constexpr int kDark[kGrounds][3] = {{16, 40, 96}, {176, 156, 100}, {60, 110, 44}, {28, 70, 32},
                                               {110, 100, 60}, {96, 90, 86}, {200, 200, 210}};
    static constexpr int kLight[kGrounds][3] = {{60, 110, 170}, {226, 206, 150}, {120, 170, 80}, {60, 110, 54},
                                                {160, 146, 96}, {150, 144, 138}, {250, 250, 255}};
    const auto mix = [&](int k) { return kDark[ground][k] + (kLight[ground][k] - kDark[ground][k]) * shade / (kShades - 1); };
    return rgbOf(mix(0), mix(1), mix(2));
}

// The land: a large island with a bay opening to the south, a headland across the bay and a
// mountain ridge along the north. Returns the ground and a shade 0-15.
void groundAt(int x, int y, int& ground, int& shade) {
    const auto sq = [](double v) { return v * v; };
    // 1 at the middle (650, 520), 0 on an ellipse reaching 540 pixels sideways and 470 up and
    // down, and negative outside. The headland is a cone that falls from 1 to 0 over 120 pixels.
    const double mainland = 1.0 - sq((x - 650) / 540.0) - sq((y - 520) / 470.0);
    const double headland = 1.0 - std::hypot(x - 180.0, y - 810.0) / 120.0;
    // The bay: a channel from its round head at (330, 690) down to the sea.
    const double bay = std::hypot(x - 330.0 - 0.15 * std::max(0, y - 690), std::min(0, y - 690)) / 90.0 - 1.0;
    const double n = noise(x, y, 7);
    // The noise moves the height by at most 0.08 either way and so roughens the coast. The bay is
    // cut afterwards with min, so points inside it are sea whatever the noise says.
    double land = std::max(mainland, headland * 0.6) + 0.16 * (n - 0.5);
    if (bay < 0) land = std::min(land, bay);
    if (land < 0) {
        ground = kSea;
        // The sea darkens away from the shore: land at -0.11 gives 0.56 * 15, shade 8, and from
        // -0.25 down the shade is 0.
        shade = std::clamp(static_cast<int>((1.0 + land * 4.0) * (kShades - 1)), 0, kShades - 1);
        return;
    }
    // The ridge follows a wavy line about y 170. Its value is 1 on the line and falls by 1 over
    // 110 pixels; before noise that makes snow within 5.5 pixels of the line, rock within 33 and
    // hills within about 60. The noise adds or takes up to 0.3.
    const double line = 170.0 + 60.0 * std::sin(x / 170.0) + 120.0 * (noise(x, y, 21) - 0.5);
    const double ridge = 1.0 - std::abs(y - line) / 110.0 + 0.6 * (noise(x, y, 27) - 0.5);
    const double wood = noise(x, y, 33);
    // Noise of exactly 1 would give 16, which belongs to the next ground in the palette; the clamp
    // holds it at 15.
    shade = std::clamp(static_cast<int>(noise(x, y, 45) * kShades), 0, kShades - 1);
    // The first match wins. Sand is tested first so that the shore stays sand even where the ridge
    // meets it, and the ridge limits run from high to low because a snow point also passes the
    // tests for rock and hills.
    if (land < 0.03) ground = kSand;
    else if (ridge > 0.95) ground = kSnow;
    else if (ridge > 0.7) ground = kRock;
    else if (ridge > 0.45) ground = kHills;
    else if (wood > 0.62) ground = kForest;
    else ground = kGrass;
}

// A round marker of a colour with a dark rim in a cell of `side`, centred, on the colour key.
void drawDisc(std::vector<uint32_t>& rgb, int width, int left, int top, int side, double radius, uint32_t fill, uint32_t rim) {
    // Pixels are measured from their own centres, so for an even side the middle falls between two
    // of them: 10.5 for a side of 22. Pixels beyond the radius are left as they were, and the
    // outer 2 pixels of the disc take the rim colour. The cell has to lie inside the picture.
    const double centre = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            if (d <= radius) rgb[static_cast<size_t>((top + y) * width + left + x)] = d > radius - 2 ? rim : fill;
        }
}

// Three cells one below another, red, yellow and grey for standings 0, 1 and 2. The cell for a
// standing starts at row standing * kMarkerSize, so the order of the fills matters.
std::vector<uint32_t> markerPixels() {
    std::vector<uint32_t> rgb = filled(kMarkerSize, 3 * kMarkerSize, kKey);
    const uint32_t fills[3] = {0xD82818, 0xE8C040, 0x989898};
    for (int standing = 0; standing < 3; ++standing)
        drawDisc(rgb, kMarkerSize, 0, standing * kMarkerSize, kMarkerSize, 9.5, fills[standing], 0x201810);
    return rgb;
}

std::vector<uint32_t> heroMarkerPixels() {
    std::vector<uint32_t> rgb = filled(kHeroMarkerSide, kHeroMarkerSide, kKey);
    // The window stands 22 pixels up and left of the location's marker, whose middle is 11 further
    // in: the ring is drawn round that middle.
    const double centre = kHeroMarkerRingCentre;
    for (int y = 0; y < kHeroMarkerSide; ++y)
        for (int x = 0; x < kHeroMarkerSide; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            // A ring 16 to 21 pixels from the middle, light with a dark line along both edges.
            // Inside it the colour key stays, so the location's marker, with its radius of 9.5,
            // shows through.
            if (d >= 16 && d <= 21) rgb[static_cast<size_t>(y * kHeroMarkerSide + x)] = d < 17 || d > 20 ? 0x101030 : 0xF0F0FF;
        }
    return rgb;
}

// A menu frame: bronze edges with cut corners, a parchment body with bronze sides.
std::vector<uint32_t> framePixels(int width) {
    std::vector<uint32_t> rgb = filled(width, kFrameHeight, kKey);
    constexpr uint32_t kEdge = 0x8C6428, kEdgeLight = 0xC89A48, kBody = 0x3A2E22;
    auto at = [&](int x, int y) -> uint32_t& { return rgb[static_cast<size_t>(y * width + x)]; };
    for (int x = 0; x < width; ++x) {
        // The top edge widens downwards to cut the corners: row 0 runs from x 3 to width - 4, and
        // row 3 takes the full width.
        for (int y = 0; y < kFrameBodyTop - 1; ++y)
            if (x >= 3 - y && x < width - 3 + y) at(x, y) = y == 0 ? kEdgeLight : kEdge;
        // The body is rows 5 to 24, which is 20 rows, the height of one menu row. Row 4 and rows
        // 25 to 27 keep the colour key and part the three pieces of the picture.
        for (int y = kFrameBodyTop; y < kFrameBottomTop - 3; ++y) at(x, y) = x < 3 || x >= width - 3 ? kEdge : kBody;
        for (int y = 0; y < kFrameBottomHeight; ++y) {
            // Rows 0 to 6 of the bottom piece are not cut; rows 7, 8 and 9 lose 1, 2 and 3 pixels
            // at either end. Body colour runs to row 5 and the last four rows are edge.
            const int cut = std::max(0, y - (kFrameBottomHeight - 4));
            if (x < cut || x >= width - cut) continue;
            at(x, kFrameBottomTop + y) = y < kFrameBottomHeight - 4 ? (x < 3 || x >= width - 3 ? kEdge : kBody) : kEdge;
        }
    }
    return rgb;
}

// Icons side by side: each a shape of its own in a colour of its own, on the colour key.
void drawIcon(std::vector<uint32_t>& rgb, int width, int left, int cellWidth, int cellHeight, int icon) {
    static constexpr uint32_t kColours[kRowIcons] = {0xE0D8C0, 0xE8C040, 0xC07830, 0xD03020, 0x70A040, 0x3070D0,
                                                      0xA050C0, 0xF0F060, 0x50C0C0, 0xE07070, 0x6080F0};
    // The radius comes from the cell's height alone, so shapes keep their proportions and wide
    // cells get free space at the sides: 6 for the cells of 22 by 15, and 13.5 for those of 36 by
    // 30. dx and dy are then measured in radii.
    const double cx = (cellWidth - 1) / 2.0, cy = (cellHeight - 1) / 2.0, r = cellHeight / 2.0 - 1.5;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            bool inside = false;
            // Disc, square, diamond and a triangle with its point up take turns. Shapes repeat
            // after four icons but colours don't: icons 1, 5 and 9 are squares in three colours.
            switch (icon % 4) {
                case 0: inside = dx * dx + dy * dy <= 1.0; break;
                case 1: inside = std::abs(dx) <= 0.8 && std::abs(dy) <= 0.8; break;
                case 2: inside = std::abs(dx) + std::abs(dy) <= 1.0; break;
                default: inside = dy >= -0.9 && dy <= 0.9 && std::abs(dx) <= (dy + 0.9) / 1.8; break;
            }
            if (inside) rgb[static_cast<size_t>(y * width + left + x)] = kColours[icon];
        }
}

std::vector<uint32_t> iconPixels(int cellWidth, int cellHeight) {
    const int width = cellWidth * kRowIcons;
    std::vector<uint32_t> rgb = filled(width, cellHeight, kKey);
    // An icon's number sets its cell, its shape and its colour, so the strips for both sizes hold
    // the same icons in the same order.
    for (int icon = 0; icon < kRowIcons; ++icon) drawIcon(rgb, width, icon * cellWidth, cellWidth, cellHeight, icon);
    return rgb;
}

// The campaign map as an 8-bit picture (7 grounds of 16 shades), the smallest form the game reads;
// made once, as many tests write the demo installation again and again.
const std::vector<uint8_t>& campaignMapBitmap() {
    // A local static is set up on the first call only, and the language keeps simultaneous first
    // calls from running it twice. Later callers get a reference to the same bytes.
    static const std::vector<uint8_t> bitmap = [] {
        std::vector<uint32_t> table;
        // The table must be filled in the order that the pixel formula below assumes: forest at
        // shade 5 is entry 3 * 16 + 5 = 53. Swapping the two loops would give the map wrong
        // colours without any error.
        for (int ground = 0; ground < kGrounds; ++ground)
            for (int shade = 0; shade < kShades; ++shade) table.push_back(groundColour(ground, shade));
        std::vector<uint8_t> indexes(static_cast<size_t>(kMapSize * kMapSize));
        for (int y = 0; y < kMapSize; ++y)
            for (int x = 0; x < kMapSize; ++x) {
                int ground = 0, shade = 0;
                groundAt(x, y, ground, shade);
                indexes[static_cast<size_t>(y * kMapSize + x)] = static_cast<uint8_t>(ground * kShades + shade);
            }
        return bitmap8Bytes(kMapSize, kMapSize, table, indexes);
    }();
    return bitmap;
}

}  // namespace

// Works the colour out anew instead of reading the bitmap. It goes through the same groundAt and
// groundColour, so it agrees with the palette colour stored for that pixel.
uint32_t campaignMapColour(int x, int y) {
    int ground = 0, shade = 0;
    groundAt(x, y, ground, shade);
    return groundColour(ground, shade);
}

void addCampaignScreensInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addMapScreen(s, screenMarks);
    addCampaignMenu(s);
    addLocationMenu(s, screenMarks, false);
    addLocationMenu(s, screenMarks, true);
    // Holds nothing but the click area and takes moves, without the keys and ticks of the menus
    // themselves.
    s.screens.push_back(xciScreen(kMenuCatcherScreen, "Location menu catcher", {{kMapAreaControl, 0, 0, 0, 0, 0, 0}}, kScreenMoves));
    addJourneyDialogs(s, screenMarks);
    addMessageWindows(s, screenMarks);
}

std::vector<CatalogueGraphic> campaignScreenGraphics(const std::string& archive) {
    CatalogueGraphic map = keyedPictureGraphic(kCampaignMapGraphic, "Campaign map", archive, "CampaignMap.bmp", kMapSize, kMapSize);
    // The map fills its whole square, so it is the one graphic here that has no see-through
    // colour.
    map.keyed = false;
    return {map,
            keyedPictureGraphic(kLocationMarkerGraphic, "Location markers", archive, "CampaignMarkers.bmp", kMarkerSize, 3 * kMarkerSize),
            keyedPictureGraphic(kHeroMarkerGraphic, "Hero marker", archive, "CampaignHero.bmp", kHeroMarkerSide, kHeroMarkerSide),
            keyedPictureGraphic(kMenuFrameGraphic, "Location menu frame", archive, "CampaignMenu.bmp", kNarrowMenuWidth, kFrameHeight),
            keyedPictureGraphic(kWideMenuFrameGraphic, "Wide location menu frame", archive, "CampaignMenuWide.bmp", kWideMenuWidth,
                                kFrameHeight),
            keyedPictureGraphic(kMenuIconGraphic, "Location menu icons", archive, "CampaignRowIcons.bmp", kRowIconWidth * kRowIcons,
                                kRowIconHeight),
            keyedPictureGraphic(kInfoIconGraphic, "Location information icons", archive, "CampaignInfoIcons.bmp",
                                kInfoIconWidth * kRowIcons, kInfoIconHeight)};
}

// File names and sizes have to match those in campaignScreenGraphics. A picture added to one list
// needs its partner in the other; the markers, for example, are three cells high in both.
std::vector<ArchiveEntrySource> campaignScreenPictures() {
    return {{"CampaignMap.bmp", campaignMapBitmap()},
            {"CampaignMarkers.bmp", bitmap24Bytes(kMarkerSize, 3 * kMarkerSize, markerPixels())},
            {"CampaignHero.bmp", bitmap24Bytes(kHeroMarkerSide, kHeroMarkerSide, heroMarkerPixels())},
            {"CampaignMenu.bmp", bitmap24Bytes(kNarrowMenuWidth, kFrameHeight, framePixels(kNarrowMenuWidth))},
            {"CampaignMenuWide.bmp", bitmap24Bytes(kWideMenuWidth, kFrameHeight, framePixels(kWideMenuWidth))},
            {"CampaignRowIcons.bmp", bitmap24Bytes(kRowIconWidth * kRowIcons, kRowIconHeight, iconPixels(kRowIconWidth, kRowIconHeight))},
            {"CampaignInfoIcons.bmp",
             bitmap24Bytes(kInfoIconWidth * kRowIcons, kInfoIconHeight, iconPixels(kInfoIconWidth, kInfoIconHeight))}};
}

std::map<int, std::string> campaignScreenGameTexts() {
    // The keys are text numbers, and 714 to 719 run from the easiest to the hardest rating. Text
    // 730 begins with a space so that it can follow straight after other text.
    return {{714, "A stroll"}, {715, "Easy"},      {716, "Fair"},
            {717, "Hard"},     {718, "Very hard"}, {719, "Deadly"},
            {730, " (may be fought again)"}};
}

}  // namespace datakit
