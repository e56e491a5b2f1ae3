/*
 * Describes the hero information screen and the two level-up screens as controls, strings and
 * placements in an InterfaceSource. addHeroInfoInterface runs the steps; a control is described
 * once under its id and may be placed many times, told apart by the placement's second number. The
 * level-up screens also place the name and value labels that addInfoScreen describes, so they
 * depend on it being run for the same source. heroInfoGameTexts and drawRankMedals work on their
 * own and give the texts and medal pictures for the ranks.
 */
#include "datakit/hero_info_writer.h"

#include "datakit/main_menu_writer.h"
#include "frontend/hero_info.h"

namespace datakit {
namespace {

using namespace frontend;

// Ids used by this writer alone; the other control ids come from the frontend headers, shared with
// the code that runs the screens. kInfoMark and its fellows are control ids, not to be confused
// with the mark colours such as kHeroInfoMark.
constexpr int32_t kInfoPanel = 2801, kInfoMark = 2802, kAttributePanel = 34501, kAttributeMark = 34502;
constexpr int32_t kSkillPanel = 34601, kSkillMark = 34602, kCloseCaption = 2803;
constexpr int32_t kCaptionGroup = 399;  // the screens' button captions
constexpr XciColour kPanelColour{40, 36, 30};
constexpr int32_t kCheckGraphic = 31, kCheckSize = 16;

// The index picks the caption from group 399 as addStrings fills it: 0 is "+", 1 "-", 2 "Done" and
// 3 "Close". Reordering those strings changes the buttons.
XciControl button(int32_t id, const char* name, int width, int height, int32_t index) {
    return captionButtonControl(id, name, width, height, kCaptionGroup, index);
}

// Spans the full 800 by 600 screen and is placed at 0, 0, so positions inside the area equal
// screen positions.
XciControl drawArea(int32_t id, const char* name) { return xciControl(id, name, 7, 25, 800, 600); }

// Gives the three screens the same flags for keys, moves and ticks.
XciScreen screenWith(int32_t number, const char* name, std::vector<XciPlacement> placements) {
    return xciScreen(number, name, std::move(placements), kScreenKeys | kScreenMoves | kScreenTicks);
}

// The third argument is the entry the list starts at: the hero captions begin at 3, so "Race" is
// entry 3 and "Next level at" entry 7. Empty strings hold a place, as in the retinue lines, where
// "%d battle" must stay entry 3.
void addStrings(InterfaceSource& s) {
    setStringEntries(s, kCaptionGroup, 0, {"+", "-", "Done", "Close", "Earn no experience"});
    setStringEntries(s, kHeroCaptionGroup, 3, {"Race", "Class", "Level", "Experience", "Next level at"});
    setStringEntries(s, kHeroTabGroup, 0, {"Attributes", "Combat", "Skills", "Ranks", "Retinue", "Equipment"});
    setStringEntries(s, kAttributeNameGroup, 0, {"Strength", "Dexterity", "Intelligence", "Charisma"});
    setStringEntries(s, kCombatCaptionGroup, 0,
                     {"Combat", "Speed", "Hit points", "Damage", "Armour", "Resistance", "Command", "From level %d"});
    setStringEntries(s, kCombatDetailGroup, 0,
                     {"against blades", "against arrows", "against blows", "against fire", "against frost", "against poison",
                      "Rank total"});
    setStringEntries(s, kStatisticGroup, 0,
                     {"Battles", "Victories", "Foes slain", "Experience won", "Buildings razed", "Heroes slain", "Spells cast",
                      "Units raised"});
    setStringEntries(s, kRetinuePlaceGroup, 0, {"(free place)", "(closed)"});
    setStringEntries(s, kEquipmentCaptionGroup, 0, {"Weapon", "Shield", "Boots", "Armour", "Helmet", "Amulet", "Ring", "Pack"});
    setStringEntries(s, kRetinueLineGroup, 0, {"Level %d", "%d battles", "", "%d battle"});
    setStringEntries(s, kLevelUpTextGroup, 4, {"Level %d", "Spend your attribute points", "Spend your skill points", "Points left: %d"});
    setStringEntries(s, kTournamentTextGroup, 7, {"Tournament hero"});
}

// Adds the controls first and then one screen that places them. The screen is copied into the
// source at the end, so a placement added after that push would be lost.
void addInfoScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kInfoPanel, "Hero information", 800, 600, kPanelColour));
    addControlOnce(s, labelControl(kHeroNameLabel, "Hero name", 400, 2));
    addControlOnce(s, labelControl(kHeroCaptionLabel, "Hero caption", 160, 1));
    addControlOnce(s, labelControl(kHeroValueLabel, "Hero value", 200, 1));
    addControlOnce(s, button(kHeroInfoClose, "Close", 120, 26, 3));
    // One control as wide as the whole row of tabs, not one for each tab. It has no caption group
    // (-1); the tab names are in a string group of their own.
    addControlOnce(s, captionButtonControl(kHeroInfoTabs, "Hero tabs", kTabWidth * kHeroTabs, 26, -1, 0));
    XciControl lock = xciControl(kExperienceLockBox, "Experience lock", 0, 1, 240, kCheckSize);
    lock.fonts = {1, 1, 7};
    lock.graphic = kCheckGraphic;
    lock.captionGroup = kCaptionGroup;
    // Entry 4 of the caption group is "Earn no experience", drawn beside the 16 pixel check
    // graphic.
    lock.captionIndex = 4;
    addControlOnce(s, lock);
    addControlOnce(s, drawArea(kHeroPagesDraw, "Hero pages"));
    XciControl closeCaption = labelControl(kCloseCaption, "Hero information close caption", 80, 2, kCaptionGroup);
    // Entry 3 is "Close", the same string the close button names, so label and button change
    // together.
    closeCaption.textIndex = 3;
    addControlOnce(s, closeCaption);
    XciScreen screen = screenWith(kHeroInfoScreen, "Hero information",
                                  {{kInfoPanel, 0, 0, 0, 0, 0, 0}, {kHeroNameLabel, 0, 200, 40, 1, 0, 0}});
    addScreenMark(s, screen, screenMarks, kInfoMark, "Hero information mark", kHeroInfoMark);
    // Five lines for the five captions from "Race" to "Next level at", 24 pixels apart from y 90
    // to 186. The line number links a caption with its value.
    for (int line = 0; line < 5; ++line) {
        screen.placements.push_back({kHeroCaptionLabel, line, 0, 90 + 24 * line, 1, 0, 0});
        screen.placements.push_back({kHeroValueLabel, line, 320, 90 + 24 * line, 1, 0, 0});
    }
    screen.placements.push_back({kExperienceLockBox, 0, 520, 120, 1, 0, 0});
    screen.placements.push_back({kHeroInfoTabs, 0, kTabLeft, 236, 1, 0, 0});
    // The close button is the appearance screen's OK, which has no caption of its own.
    screen.placements.push_back({kCloseCaption, 0, 672, 565, 1, 0, 0});
    screen.placements.push_back({kHeroInfoClose, 0, 640, 560, 2, 0, 0});
    screen.placements.push_back({kHeroPagesDraw, 0, 0, 0, 2, 0, 0});
    s.screens.push_back(screen);
}

// Describes what the two level-up screens place, including the buttons and labels they share. The
// skill screen's values use the label from addInfoScreen instead of one of their own.
void addLevelUpControls(InterfaceSource& s) {
    addControlOnce(s, button(kPlusButton, "Plus", 24, 24, 0));
    addControlOnce(s, button(kMinusButton, "Minus", 24, 24, 1));
    addControlOnce(s, button(kLevelUpDone, "Done", 120, 26, 2));
    addControlOnce(s, captionButtonControl(kLevelUpIcons, "Level-up emblem", 10, 10, -1, 0));
    addControlOnce(s, labelControl(kPointsLabel, "Points", 400, 1));
    addControlOnce(s, labelControl(kAttributeValueLabel, "Attribute value", 60, 2));
    addControlOnce(s, labelControl(kAttributeNoteLabel, "Attribute name", 200, 1));
    addControlOnce(s, labelControl(kSkillNameLabel, "Skill name", 130, 1));
    addControlOnce(s, drawArea(kAttributeTooltipDraw, "Attribute tooltip"));
    addControlOnce(s, drawArea(kSkillTooltipDraw, "Skill tooltip"));
}

// Places the part both level-up screens have in common. It has to come first on a screen, so that
// the background panel leads the placements; the four points lines stand at y 80, 102, 124 and
// 146.
void addLevelUpHead(XciScreen& screen, int32_t panel) {
    screen.placements.push_back({panel, 0, 0, 0, 0, 0, 0});
    screen.placements.push_back({kHeroNameLabel, 0, 200, 40, 1, 0, 0});
    for (int line = 0; line < 4; ++line) screen.placements.push_back({kPointsLabel, line, 200, 80 + 22 * line, 1, 0, 0});
    screen.placements.push_back({kLevelUpIcons, 0, 10, 10, 1, 0, 0});
    screen.placements.push_back({kLevelUpDone, 0, 640, 560, 1, 0, 0});
}

void addAttributeScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kAttributePanel, "Attribute points", 800, 600, kPanelColour));
    XciScreen screen = screenWith(kAttributePointsScreen, "Attribute points", {});
    addLevelUpHead(screen, kAttributePanel);
    addScreenMark(s, screen, screenMarks, kAttributeMark, "Attribute points mark", kAttributePointsMark);
    // One row for each attribute at y 260, 310, 360 and 410. The label, value and both buttons
    // carry the same number i, which ties a pressed button to its attribute.
    for (int i = 0; i < 4; ++i) {
        const int y = 260 + 50 * i;
        screen.placements.push_back({kAttributeNoteLabel, i, 260, y + 4, 1, 0, 0});
        screen.placements.push_back({kAttributeValueLabel, i, 420, y + 2, 1, 0, 0});
        screen.placements.push_back({kMinusButton, i, 480, y, 2, 0, 0});
        screen.placements.push_back({kPlusButton, i, 510, y, 2, 0, 0});
    }
    screen.placements.push_back({kAttributeTooltipDraw, 0, 0, 0, 3, 0, 0});
    s.screens.push_back(screen);
}

void addSkillScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kSkillPanel, "Skill points", 800, 600, kPanelColour));
    XciScreen screen = screenWith(kSkillPointsScreen, "Skill points", {});
    addLevelUpHead(screen, kSkillPanel);
    addScreenMark(s, screen, screenMarks, kSkillMark, "Skill points mark", kSkillPointsMark);
    // Ten skills in two columns, even numbers left and odd ones right. Skill 7 is in the right
    // column, row 7 / 2 = 3, at y 248 + 37 * 3 = 359, with its minus button at x 402 - 60 = 342
    // and its plus button at 370.
    for (int i = 0; i < 10; ++i) {
        const bool left = i % 2 == 0;
        const int y = 248 + 37 * (i / 2);
        const int icon = left ? 165 : 402;
        screen.placements.push_back({kMinusButton, i, icon - 60, y + 4, 2, 0, 0});
        screen.placements.push_back({kPlusButton, i, icon - 32, y + 4, 2, 0, 0});
        screen.placements.push_back({kSkillNameLabel, i, icon, y + 8, 1, 0, 0});
        screen.placements.push_back({kHeroValueLabel, i, icon + 135, y + 8, 1, 0, 0});
    }
    screen.placements.push_back({kSkillTooltipDraw, 0, 0, 0, 3, 0, 0});
    s.screens.push_back(screen);
}

}  // namespace

void addHeroInfoInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addInfoScreen(s, screenMarks);
    addLevelUpControls(s);
    addAttributeScreen(s, screenMarks);
    addSkillScreen(s, screenMarks);
}

// Returns the texts by their number. The unnamed parameter has no effect: both values give the
// same texts.
std::map<int, std::string> heroInfoGameTexts(bool) {
    std::map<int, std::string> texts = {
        {kSurchargeText, "Prices raised by %d (%.1f%%)"},
        {kReductionText, "Prices lowered by %d (%.1f%%)"},
    };
    static const char* const kRankNames[kRanks] = {"Novice", "Apprentice", "Journeyman", "Adept", "Veteran",
                                                   "Expert", "Master",     "Champion",   "Hero",  "Legend"};
    for (int line = 0; line < kStatistics; ++line)
        for (int rank = 1; rank <= kRanks; ++rank) texts[kRankNameText + 10 * line + rank] = kRankNames[rank - 1];
    static const char* const kTitles[9] = {"Unknown", "Wanderer", "Sellsword", "Captain", "Warden",
                                           "Lord",    "Warlord",  "High Lord", "Legend of the Realm"};
    // Rounds the rank total up to tens: 0 is "Unknown", 1-10 "Wanderer", 11-20 "Sellsword" and
    // 71-80 the ninth title. The table ends there, so a total above 80 would read past it.
    for (int sum = 0; sum <= kStatistics * kRanks; ++sum) texts[kOverallTitleText + sum] = kTitles[(sum + 9) / 10];
    return texts;
}

// Paints a plain block for each rank straight into the sheet, without checking bounds. The pixels
// are row by row, and the blocks reach x 743 and y 666, so the sheet must be at least 744 wide and
// 667 high. Ranks 0-5 are in the left column at x 648, 6-9 in the right one at 698, and the top
// rank stands apart at y 367.
void drawRankMedals(std::vector<uint32_t>& rgb, int width) {
    static constexpr int kY[kRanks + 1] = {573, 589, 605, 621, 637, 653, 573, 589, 605, 621, 367};
    for (int rank = 0; rank <= kRanks; ++rank) {
        const int x0 = rank <= 5 ? 648 : 698;
        // The top medal keeps clear of the inventory's overlay at x 722.
        const int x1 = rank == kRanks ? 721 : x0 + 46;
        // Grey for no rank, then brighter step by step: rank 1 is 0x6C4A12 and rank 10 is
        // 0xD8A424. Up to there no colour channel overflows into its neighbour.
        const uint32_t colour = rank == 0 ? 0x505050 : 0x604010 + static_cast<uint32_t>(rank) * 0x0C0A02;
        for (int y = kY[rank] + 2; y < kY[rank] + 14; ++y)
            for (int x = x0 + 4; x < x1; ++x) rgb[static_cast<size_t>(y * width + x)] = colour;
    }
}

}  // namespace datakit
