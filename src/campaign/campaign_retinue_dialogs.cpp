// The recruit dialog of a location's retinue row and the replacement list it opens when the
// retinue is full: the recruit takes a slot of the hero's retinue, the gold pays for it and the
// action is completed at once.
#include "campaign/campaign_retinue_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_retinue_dialogs_parts.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_screens.h"
#include "core/text_fitting.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "platform/byte_io.h"
#include "rules/display_names.h"
#include "rules/army_config.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/hero_skills.h"
#include "rules/type_records.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"
#include "ui/object_info.h"
#include "world/experience.h"
#include "world/unit_stats.h"

namespace campaign {
namespace {

using namespace retinue_dialogs;

// Hires the unit offered by a location's action row into the hero's retinue. openRecruit reads the
// row into one shared RecruitState, which the painter, the checks and the hiring all use. Buying
// either fills a free slot or opens the replacement list, whose chosen line is turned back into a
// slot; both ways end in hireInto, where the gold is taken. The slots are raw bytes in the hero
// record, so slotOffset and the unit stats reader and writer must agree on their layout.
constexpr int kRecruitX = 204, kRecruitY = 88;
constexpr int kReplaceX = 52, kReplaceY = 114;
constexpr int kRetinueSlots = rules::HeroRecord::kRetinueUnits;
constexpr int kCapacityBonus = 14;  // the hero attribute bonus that gives the retinue capacity
// Positions inside one retinue slot: the 32-bit unit code at 12 ends just where the stats begin,
// at 16.
constexpr int kUnitStatsOffset = 16, kUnitCodeOffset = 12;
constexpr int kHighestRecruitLevel = 20;
constexpr int kLineDepth = 10;
constexpr int kReplaceRadioGroup = 0;

constexpr int kLevelGroup = 280;         // 280/0 level, 280/1 battles, 280/3 one battle
constexpr int kRecruitGroup = 331;       // 331/0 free, 331/1 cost, 331/2-4 the retinue is full
constexpr int kReplaceGroup = 332;       // 332/1 the note, 332/2 the title
constexpr int kReplaceNoteFont = 27, kReplaceNoteWidth = 400;

constexpr int kNameFont = 2, kInfoFont = 27, kFullFont = 35;
constexpr int kInfoX = 365, kNameY = 280, kLevelY = 300, kTypeY = 320, kCostY = 340;
constexpr int kPortraitX = 270, kPortraitY = 276, kPortraitWidth = 90, kPortraitHeight = 110;
constexpr int kFullX = 400, kFullY[3] = {397, 412, 427};

// Outlives the recruit dialog on purpose: the replacement list stays open after that dialog has
// closed and still needs the row, its action and its location.
struct RecruitState {
    int16_t action = -1;
    int16_t location = -1;
    CampaignAction record;  // the row as the menu read it (the recruit's name drawn)
    // A line of the replacement list, not a slot; lineSlot translates it.
    int16_t chosenLine = -1;
    // -1 marks a line without a unit. Each element needs its own -1 here, because elements left
    // out would start at 0, which is a real slot.
    int16_t lineSlot[kRetinueSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

RecruitState& state() {
    static RecruitState s;  // an action record is too large for the stack
    return s;
}

// The retinue's start depends on the hero's revision, so it is looked up on each call; slot 2 lies
// two unit sizes after it.
int slotOffset(int slot) { return rules::heroRevision().layout.retinue + slot * rules::RetinueUnit::kSize; }

world::UnitStats slotStats(const rules::HeroRecord& hero, int slot) {
    world::UnitStats stats;
    platform::ByteReader in(hero.raw + slotOffset(slot) + kUnitStatsOffset, world::kUnitStatsBytes);
    world::readUnitStats(in, stats);
    return stats;
}

// The recruit's unit type in the type table, -1 when its code names none.
int recruitTypeIndex() { return rules::unitTypeIndex(state().record.retinue.unitCode); }

// A recruit's level, 1 to 20 (a level below 1 from the data is taken as 1).
int recruitLevel() { return std::clamp<int>(state().record.retinue.level, 1, kHighestRecruitLevel); }

// The experience a unit of the level has when it joins: what the level takes to reach.
int32_t joiningExperience(int level) { return level <= 1 ? 0 : ui::levelExperience(level - 2); }

// Crowns equal to the cost are enough. The same test enables the button and guards hireInto, so
// the two cannot disagree about the price.
bool canHire() {
    const RetinuePart& r = state().record.retinue;
    return recruitTypeIndex() >= 0 && campaignState().crowns >= r.cost;
}

void refreshRecruitButton() {
    setState(kRecruitWindow, kRetinueDialogBuy, 0, canHire() ? kStateEnabled : kStateDisabled);
}

// Counts every slot, including those past the hero's capacity.
int filledSlots() {
    const rules::HeroRecord& hero = rules::currentHero();
    int n = 0;
    for (int slot = 0; slot < kRetinueSlots; ++slot) n += hero.retinueInUse(slot) ? 1 : 0;
    return n;
}

// The recruit in the hero's slot: present, of its type's values, named, raised to its level.
void fillSlot(int slot) {
    const RetinuePart& r = state().record.retinue;
    const rules::ArmyType* type = rules::findUnitType(r.unitCode);
    const int typeIndex = recruitTypeIndex();
    // A code without a known type leaves the slot untouched.
    if (!type || typeIndex < 0) return;
    world::UnitStats stats;
    stats.flags[2] = stats.flags[3] = 0;  // the type's values are taken, not kept
    world::copyTypeValues(*type, stats);
    // Index, name and level are set after the type's values have been copied, so that the copy
    // cannot overwrite them.
    stats.typeIndex = static_cast<int16_t>(typeIndex);
    world::setUnitName(stats, r.unitName);
    // Levels are stored from 0 and shown from 1. The loop therefore raises a level 3 recruit twice
    // and a level 1 recruit not at all.
    stats.level = 0;
    const int level = recruitLevel();
    for (int n = 1; n < level; ++n) world::levelUp(r.unitCode, stats);
    // Set after the level-ups so that it has the last word: level 1 gets 0, level 3 gets
    // levelExperience(1).
    stats.experience = joiningExperience(level);

    rules::HeroRecord& hero = rules::currentHero();
    const int base = slotOffset(slot);
    // The first byte marks the slot as used. The 16-bit number at offset 2 is the count of battles
    // that replaceLine shows, so a recruit starts with none, even in the place of a veteran.
    hero.raw[base] = 1;
    hero.raw[base + 1] = 0;
    hero.put16(base + 2, 0);
    hero.put32(base + kUnitCodeOffset, r.unitCode);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeUnitStats(out, stats);
    // The length is held to the room for the stats, so the copy cannot run into the next slot.
    std::memcpy(hero.raw + base + kUnitStatsOffset, bytes.data(), std::min(bytes.size(), world::kUnitStatsBytes));
}

// Hires into the slot: the hero stored, the gold paid, the action completed at once.
void hireInto(int slot) {
    RecruitState& s = state();
    // Checked again here, because the list can be confirmed some time after the button was
    // enabled. A slot of -1, from a line without a unit, is refused as well.
    if (!canHire() || slot < 0 || slot >= kRetinueSlots) return;
    fillSlot(slot);
    rules::storeCurrentHero();
    Campaign& c = campaignState();
    c.crowns -= s.record.retinue.cost;
    // Saved after the payment, so the file holds the reduced crowns along with the hero just
    // stored.
    saveCampaignProgress();
    refreshCampaignStatus(false);
    // finishPendingAction is not told which action to complete, so the recruit's action has to be
    // made the pending one first.
    setPendingAction(s.action, s.record.code, s.location);
    finishPendingAction(true);
}

void closeDialog(int window) {
    closeWindow(window);
    setCampaignStatusText(nullptr);
}

// A stored level of 4 with one battle reads as level 5 with the wording for a single battle. A
// type without a name leaves its place empty.
std::string replaceLine(int slot) {
    const world::UnitStats stats = slotStats(rules::currentHero(), slot);
    const int battles = rules::currentHero().i16(slotOffset(slot) + 2);
    const char* typeName = rules::armyDisplayName(stats.typeIndex);
    const std::string level = core::formatText(ui::interfaceStringOrEmpty(kLevelGroup, 0), {stats.level + 1});
    const std::string count = core::formatText(ui::interfaceStringOrEmpty(kLevelGroup, battles == 1 ? 3 : 1), {battles});
    return core::formatText("%s.   %s   %s   %s", {stats.name, typeName ? typeName : "", level, count});
}

void fillRetinueReplaceList() {
    RecruitState& s = state();
    setState(kRetinueReplaceWindow, kRetinueReplaceOk, 0, kStateEnabled);
    setLabel(kRetinueReplaceWindow, kRetinueReplaceTitle, 0, ui::interfaceStringOrEmpty(kReplaceGroup, 2), false);
    core::WrappedLines notes;
    core::wrapText(ui::interfaceStringOrEmpty(kReplaceGroup, 1), kReplaceNoteFont, kReplaceNoteWidth, 2, false, notes);
    for (int line = 0; line < 2; ++line) setLabel(kRetinueReplaceWindow, kRetinueReplaceNotes, line, notes[line], true);
    ui::InterfaceManager* m = screenInterface();
    int line = 0;
    for (int slot = 0; slot < kRetinueSlots; ++slot) {
        if (!rules::currentHero().retinueInUse(slot)) continue;
        s.lineSlot[line] = static_cast<int16_t>(slot);
        setState(kRetinueReplaceWindow, kRetinueReplaceLines, line, kStateEnabled);
        if (m) m->placeControl(kRetinueReplaceWindow, kRetinueReplaceLines, line, -1, -1, kLineDepth);
        setButtonText(kRetinueReplaceWindow, kRetinueReplaceLines, line, replaceLine(slot).c_str());
        ++line;
    }
    // The lines left over are disabled, emptied and moved out of sight, so nothing remains from an
    // earlier, longer list.
    for (; line < kRetinueSlots; ++line) {
        s.lineSlot[line] = -1;
        setState(kRetinueReplaceWindow, kRetinueReplaceLines, line, kStateDisabled);
        if (m) m->placeControl(kRetinueReplaceWindow, kRetinueReplaceLines, line, -1, -1, kOutOfSightDepth);
        setButtonText(kRetinueReplaceWindow, kRetinueReplaceLines, line, "");
    }
    // Matches the chosenLine of 0 that openRetinueReplace has set.
    if (m) m->selectRadioButton(kRetinueReplaceWindow, kReplaceRadioGroup, 0);
}

void openRetinueReplace() {
    // Confirming without a choice thus replaces the first unit listed.
    state().chosenLine = 0;
    setCampaignStatusText("");
    if (!openModal(kRetinueReplaceWindow, kReplaceX, kReplaceY, kRetinueReplaceDepth, retinueReplaceEvents)) return;
    fillRetinueReplaceList();
}

// A full retinue costs nothing yet: the gold is paid only when the replacement list is confirmed.
void recruitUnit() {
    const int slot = freeRecruitSlot();
    if (slot < 0) {
        openRetinueReplace();
        return;
    }
    hireInto(slot);
}

void replaceRetinueUnit() {
    const RecruitState& s = state();
    if (s.chosenLine < 0 || s.chosenLine >= kRetinueSlots) return;
    // Turns the line into its slot; passing the line itself would hit the wrong unit as soon as an
    // earlier slot is empty.
    hireInto(s.lineSlot[s.chosenLine]);
}

// Reads the shared record on each draw, so openRecruit must have filled it before the window
// opens.
void drawRecruit() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const RetinuePart& r = state().record.retinue;
    drawTitleAndDescription(r.heading, r.message);
    d->drawTextLeft(kNameFont, kInfoX, kNameY, r.unitName);
    d->drawTextLeft(kInfoFont, kInfoX, kLevelY, core::formatText(ui::interfaceStringOrEmpty(kLevelGroup, 0), {recruitLevel()}).c_str());
    if (const int type = recruitTypeIndex(); type >= 0) {
        if (const char* name = rules::unitTypeDisplayName(type)) d->drawTextLeft(kInfoFont, kInfoX, kTypeY, name);
    }
    // A cost of 0 shows the text for a free recruit and not a price of 0.
    const std::string cost = r.cost == 0 ? ui::interfaceStringOrEmpty(kRecruitGroup, 0)
                                         : core::formatText(ui::interfaceStringOrEmpty(kRecruitGroup, 1), {r.cost});
    d->drawTextLeft(kInfoFont, kInfoX, kCostY, cost.c_str());
    // The recruit's portrait cell stands where the data keeps it, after the cost.
    drawPortrait(kPortraitGraphic, r.race, kPortraitWidth, kPortraitHeight, kPortraitX, kPortraitY);
    // The three lines of the notice are entries 2 to 4 of the group.
    if (filledSlots() >= heroRetinueCapacity())
        for (int line = 0; line < 3; ++line) d->drawTextCentred(kFullFont, kFullX, kFullY[line], ui::interfaceStringOrEmpty(kRecruitGroup, 2 + line));
}

}  // namespace

int heroRetinueCapacity() {
    // A hero without the bonus still has room for one unit, and a bonus above the number of slots
    // counts as that number.
    return std::clamp(rules::heroRecordAttributeBonus(rules::currentHero(), kCapacityBonus, 0), 1, kRetinueSlots);
}

// Searches only below the hero's capacity, so an empty slot past it is not offered. -1 sends
// recruitUnit to the replacement list.
int freeRecruitSlot() {
    const int capacity = heroRetinueCapacity();
    for (int slot = 0; slot < capacity; ++slot)
        if (!rules::currentHero().retinueInUse(slot)) return slot;
    return -1;
}

void openRecruit(int location, int row) {
    RecruitState& s = state();
    // When the row cannot be read, no dialog opens.
    if (!getLocationAction(location, row, s.record)) return;
    s.action = static_cast<int16_t>(findActionByCode(s.record.code));
    s.location = static_cast<int16_t>(location);
    // Loaded before the window opens, because the painter draws the portrait from it.
    loadGraphic(kPortraitGraphic);
    setCampaignStatusText("");
    if (!openModal(kRecruitWindow, kRecruitX, kRecruitY, kCampaignDialogDepth, recruitEvents)) return;
    setState(kRecruitWindow, kRetinueDialogClose, 0, kStateEnabled);
    refreshRecruitButton();
    playDialogSound("retinue.wav");
}

int recruitEvents(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kRetinueDialogBuy) {
        // Buying and closing share the steps below. When buying opens the replacement list, this
        // dialog still closes and leaves the list to finish the hiring.
        recruitUnit();
    } else if (event.control != kRetinueDialogClose) {
        return 1;
    }
    playCampaignClick();
    closeDialog(kRecruitWindow);
    return 1;
}

int retinueReplaceEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && event.control == kRetinueReplaceOk) {
        playCampaignClick();
        // The hiring comes before the closing; if hireInto refuses, the list closes all the same
        // and nothing is paid.
        replaceRetinueUnit();
        closeDialog(kRetinueReplaceWindow);
    } else if (event.kind == ui::kEventRadioChosen && event.control == kReplaceRadioGroup) {
        playCampaignClick();
        // Only remembers the line; the retinue changes when OK is clicked.
        state().chosenLine = static_cast<int16_t>(event.index);
    }
    return 1;
}

void installRetinueDialogs() {
    // The recruit window's picture comes from this routine, so it has to be registered before the
    // window is first drawn.
    ui::registerCustomDrawRoutine(kRecruitDraw, [](const ui::CustomDrawRequest&) { drawRecruit(); });
    installTrainingDialog();
    installBattleStartDialogs();
    CampaignDialogOpeners& openers = campaignDialogOpeners();
    openers.openRecruit = openRecruit;
    openers.openTraining = openTraining;
}

}  // namespace campaign
