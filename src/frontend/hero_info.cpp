// The hero information screen: its opening, tabs, experience lock and closing, and the draw of its
// six pages.
#include "frontend/hero_info.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "frontend/create_hero_screen.h"
#include "frontend/message_screen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_campaign.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "rules/display_names.h"
#include "rules/hero_files.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/hero_skills.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace frontend {

// The rows follow the order of the captions in kStatisticGroup, not the order of the offsets: 368
// and 372 come before 360. A row's position also selects its ten rank names, so moving a row
// changes its caption and names along with it. The lowest threshold is 1 throughout, which leaves
// rank 0 to a value of zero or below.
const std::array<StatisticRanks, kStatistics> kStatisticRanks{{
    {348, {1, 5, 10, 20, 40, 80, 160, 250, 400, 600}},
    {352, {1, 4, 8, 15, 25, 40, 80, 150, 250, 350}},
    {368, {1, 6, 12, 25, 50, 100, 200, 350, 550, 800}},
    {372, {1, 1500, 3000, 6000, 12000, 25000, 50000, 100000, 200000, 400000}},
    {360, {1, 6, 12, 25, 50, 80, 120, 180, 240, 300}},
    {364, {1, 5, 10, 20, 30, 50, 70, 90, 120, 150}},
    {376, {1, 5, 15, 30, 50, 80, 150, 300, 500, 700}},
    {356, {1, 20, 80, 100, 200, 400, 800, 1500, 2500, 4000}},
}};

int statisticRank(int line, int32_t value) {
    if (line < 0 || line >= kStatistics) return 0;
    int rank = 0;
    for (int32_t threshold : kStatisticRanks[static_cast<size_t>(line)].thresholds)
        if (value >= threshold) ++rank;
    return rank;
}

namespace {

constexpr int kStateNormal = 0;
constexpr int kRightAligned = 2;
constexpr int kEscapeKey = 27;
constexpr int kTitleFont = 5, kSmallFont = 20, kDarkFont = 7, kSetFont = 42;
constexpr int kCaptionY = 243, kTabLineY = 261;
constexpr int kMedalWidth = 50, kMedalHeight = 16;
// Indexed by rank, 0 to 10. drawRanksPage takes ranks 0-5 from one column of the medal graphic and
// ranks 6-10 from the next, so the heights start over at 573 for rank 6. Rank 10 lies apart from
// the others, at 367.
constexpr int kMedalY[kRanks + 1] = {573, 589, 605, 621, 637, 653, 573, 589, 605, 621, 367};
constexpr int kEquipmentOrder[rules::kEquipmentSlots] = {0, 1, 6, 2, 3, 4, 5, 7, 8, 9, 10};
// Serves both as the length of the equipment page's left column and as the number of slots
// searched by itemDiscountPowers. The two uses agree because the first seven entries of
// kEquipmentOrder are slots 0-6 in another order.
constexpr int kWornSlotsShown = 7;
constexpr int kDiscountPowerKind = 11;

// The record pointer is borrowed from the caller of openHeroInfo, so that record must stay in
// place until closeHeroInfo drops the pointer. The draws and the event handler do nothing unless
// open is set and a record is present.
HeroInfoState info;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
std::string istr(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

std::string formatted(const std::string& format, std::initializer_list<core::TextArg> args) {
    return core::formatText(format.c_str(), args);
}

void text(int font, int x, int y, const std::string& value) {
    if (gfx::Display* d = display()) d->drawTextLeft(font, x, y, value.c_str());
}
void textRight(int font, int x, int y, const std::string& value) {
    if (gfx::Display* d = display()) d->drawTextRight(font, x, y, value.c_str());
}
void textCentred(int font, int x, int y, const std::string& value) {
    if (gfx::Display* d = display()) d->drawTextCentred(font, x, y, value.c_str());
}
std::string number(long value) { return std::to_string(value); }

void setLabel(int id, int line, const std::string& value) {
    if (ui::InterfaceManager* m = interface()) m->setLabelText(kHeroInfoScreen, id, line, value.c_str());
}

// A begun update must be ended on every way out; openHeroInfo therefore ends it before looking at
// whether the screen opened.
void fullUpdate(bool begin) {
    if (gfx::Display* d = display()) {
        if (begin) d->beginFullUpdate();
        else d->endFullUpdate();
    }
}

void setStatusText(const char* value) {
    if (auto set = retinueCampaignHooks().setStatusText) set(value);
}

// Needs a record in info. The five value labels are set directly, while the page below them is
// repainted by redrawing its custom control, which leads back to drawHeroPages with the tab now
// selected.
void refresh() {
    const rules::HeroRecord& r = *info.record;
    setLabel(kHeroValueLabel, 0, heroRaceName(r.race()));
    setLabel(kHeroValueLabel, 1, heroClassName(r.heroClass()));
    setLabel(kHeroValueLabel, 2, number(r.level()));
    setLabel(kHeroValueLabel, 3, number(r.experience()));
    setLabel(kHeroValueLabel, 4, number(rules::experienceForLevel(static_cast<int16_t>(r.level() + 1))));
    if (ui::InterfaceManager* m = interface()) m->redrawControl(kHeroInfoScreen, kHeroPagesDraw, 0);
}

void resetButtons() {
    if (ui::InterfaceManager* m = interface()) {
        m->setControlState(kHeroInfoScreen, kHeroInfoClose, 0, kStateNormal);
        m->setControlState(kHeroInfoScreen, kHeroInfoTabs, 0, kStateNormal);
    }
}

// The lock is written at once, through the current-hero slot; the current hero stays what it was
// unless the campaign map shows the record as the current hero.
void storeExperienceLock(bool locked) {
    rules::HeroRecord& record = *info.record;
    // A lock that already has the wanted state ends here, before anything is stored.
    if (record.progressLocked() == locked) return;
    record.setProgressLocked(locked);
    rules::HeroRecord& current = rules::currentHero();
    // Compared by address: when the screen shows the current hero itself, the change is already in
    // the slot that storeCurrentHero works on.
    if (&record == &current) {
        rules::storeCurrentHero();
        return;
    }
    // Storing goes through the current-hero slot, so the record takes the slot for the call and
    // the former hero is put back afterwards. With the campaign map open the shown record stays
    // there instead. An unset hook counts as a closed map.
    const rules::HeroRecord kept = current;
    current = record;
    rules::storeCurrentHero();
    const auto mapOpen = retinueCampaignHooks().campaignMapOpen;
    if (!(mapOpen && mapOpen())) current = kept;
}

// --- the pages ---------------------------------------------------------------------------------

void drawAttributesPage() {
    const rules::HeroRecord& r = *info.record;
    for (int i = 0; i < 4; ++i) {
        text(kTitleFont, kPageX + 10, kPageY + 20 + 40 * i, istr(kAttributeNameGroup, i));
        text(kTitleFont, kPageX + 115, kPageY + 20 + 40 * i, number(r.attribute(i)));
        char lines[4][rules::kHelpTextLineSize];
        // The four pieces make two rows beside the attribute: pieces 0 and 1 on the upper one, 2
        // and 3 sixteen pixels lower.
        rules::attributeDescriptionLines(r, i, lines);
        text(kSmallFont, kPageX + 160, kPageY + 12 + 40 * i, std::string(lines[0]) + "    " + lines[1]);
        text(kSmallFont, kPageX + 160, kPageY + 28 + 40 * i, std::string(lines[2]) + "    " + lines[3]);
    }
}

// Adds up the levels of the powers of kind kDiscountPowerKind on the items in slots 0-6; items in
// later slots add nothing, and a slot without an item is passed over.
int itemDiscountPowers(const rules::HeroRecord& r) {
    int sum = 0;
    for (int slot = 0; slot < kWornSlotsShown; ++slot) {
        const rules::ItemRecord* item = rules::itemTable().item(r.equipment(slot).itemIndex());
        if (!item) continue;
        // The second bound stops at the item's own count, the first at kPowers should that count
        // be larger.
        for (int p = 0; p < rules::ItemRecord::kPowers && p < item->powerCount; ++p)
            if (item->powerKinds[p] == kDiscountPowerKind) sum += item->powerLevels[p];
    }
    return sum;
}

void drawCombatPage() {
    const rules::HeroRecord& r = *info.record;
    // B and S read a bonus and a skill total from the record; V passes the total of S through
    // scaleSkillValue under the same code. A line with two sources shows their sum, as the first
    // does with B(0) + V(1).
    auto B = [&](int kind) { return rules::heroRecordAttributeBonus(r, kind, 1); };
    auto S = [&](int code) { return static_cast<int>(rules::heroRecordSkillTotal(r, code, 1)); };
    auto V = [&](int code) { return rules::scaleSkillValue(code, S(code), 1); };
    auto line = [&](int font, int x, int y, const std::string& caption, int valueX, long value) {
        text(font, kPageX + x, kPageY + y, caption);
        text(font, kPageX + valueX, kPageY + y, number(value));
    };
    line(kTitleFont, 10, 20, istr(kCombatCaptionGroup, 0), 110, B(0) + V(1));
    line(kTitleFont, 10, 60, istr(kCombatCaptionGroup, 1), 110, B(4) + V(4));
    line(kTitleFont, 10, 100, istr(kCombatCaptionGroup, 2), 110,
         rules::heroHitPoints(r.heroClass(), r.level(), S(2), r.attribute(1)));
    line(kTitleFont, 10, 140, istr(kCombatCaptionGroup, 3), 110, B(1));
    line(kTitleFont, 220, 20, istr(kCombatCaptionGroup, 4), 320, B(6));
    for (int i = 0; i < 3; ++i)
        line(kSmallFont, 230, 50 + 20 * i, istr(kCombatDetailGroup, i), 330, rules::heroBonusSixValue(r, i));
    line(kTitleFont, 430, 20, istr(kCombatCaptionGroup, 5), 530, B(5));
    // The captions stand in a different order from the types: the first caption goes with type 2,
    // the next two with types 0 and 1.
    static constexpr int kFiveTypes[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
        line(kSmallFont, 440, 50 + 20 * i, istr(kCombatDetailGroup, 3 + i), 540, rules::heroBonusFiveValue(r, kFiveTypes[i]));
    line(kTitleFont, 260, 135, istr(kCombatCaptionGroup, 6), 420, V(29));
    const int m = B(13) + S(9) + itemDiscountPowers(r);
    // Turns the sum into a percentage with diminishing returns: 25 gives 100 - 100 / 125 * 100 =
    // 20, and 100 gives 50. A sum of -20 gives 100 - 100 / 80 * 100 = -25, and the surcharge text
    // receives both numbers with their signs turned, 20 and 25.
    const double p = m == 0 ? 0.0 : 100.0 - 100.0 / (m + 100.0) * 100.0;
    const std::string percent = m < 0 ? formatted(core::gameText(kSurchargeText), {-m, -p})
                                      : formatted(core::gameText(kReductionText), {m, p});
    textCentred(kSmallFont, kPageX + 300, kPageY + 165, percent);
}

void drawSkillsPage() {
    const rules::HeroRecord& r = *info.record;
    // Set at the first waiting skill and kept from there on, so that skill and the slots after it
    // stand five pixels lower. With slot 3 as the first one waiting, its line is at kPageY + 10 +
    // 45 + 5.
    int shift = 0;
    for (int k = 0; k < rules::HeroRecord::kSkillSlots; ++k) {
        const rules::SkillSlot slot = r.skill(k);
        const bool waiting = slot.code != 0 && r.level() < slot.requiredLevel;
        if (waiting) shift = 5;
        // An empty slot draws nothing but keeps its row, because y is worked out from the slot
        // number.
        if (slot.code == 0) continue;
        const int y = kPageY + 10 + 15 * k + shift;
        char name[256] = {};
        rules::skillName(slot.code, name, sizeof name);
        // A skill whose required level is above the hero's shows that level and a name in the dark
        // font, with neither total nor bonus.
        if (waiting) {
            text(kSmallFont, kPageX + 200, y, formatted(istr(kCombatCaptionGroup, 7), {static_cast<int>(slot.requiredLevel)}));
            text(kDarkFont, kPageX + 10, y, name);
            continue;
        }
        // The number is the record's total for the skill code, while the bonus text further right
        // is described from the slot's own level.
        text(kTitleFont, kPageX + 150, y, number(rules::heroRecordSkillTotal(r, slot.code, 1)));
        text(kTitleFont, kPageX + 10, y, name);
        char bonus[256] = {};
        rules::describeSkillBonus(slot.code, slot.level, bonus, sizeof bonus);
        text(kSmallFont, kPageX + 250, y, bonus);
    }
}

// The statistics lie after the first at 348 in the current record; the earlier record keeps them
// in the same order from its own first.
int32_t statisticValue(const rules::HeroRecord& r, int line) {
    constexpr int kFirstStatistic = 348;
    return r.i32(rules::heroRevision().layout.value348 + kStatisticRanks[static_cast<size_t>(line)].offset - kFirstStatistic);
}

void drawRanksPage() {
    const rules::HeroRecord& r = *info.record;
    int sum = 0;
    for (int line = 0; line < kStatistics; ++line) {
        const int y = kPageY + 10 + 17 * line;
        const int32_t value = statisticValue(r, line);
        // The rank, 0 to 10, indexes kMedalY, picks the medal column and adds to the sum that
        // selects the overall title.
        const int rank = statisticRank(line, value);
        sum += rank;
        text(kTitleFont, kPageX + 10, y, istr(kStatisticGroup, line));
        text(kTitleFont, kPageX + 200, y, number(value));
        if (gfx::Display* d = display())
            d->blitGraphicKeyed(kMedalGraphic, rank <= 5 ? 648 : 698, kMedalY[rank], kMedalWidth, kMedalHeight, 0, kPageX + 295, y);
        text(kSmallFont, kPageX + 350, y - 2, rank == 0 ? "-" : core::gameText(kRankNameText + 10 * line + rank));
    }
    const int y = kPageY + 163;
    textRight(kTitleFont, 350, y, istr(kCombatDetailGroup, 6));
    text(kTitleFont, 400, y, number(sum));
    // Eight ranks of at most 10 give a sum from 0 to 80, so the titles take up the 81 texts from
    // kOverallTitleText on.
    text(kSmallFont, 450, y - 2, core::gameText(kOverallTitleText + sum));
}

void drawRetinuePage() {
    const rules::HeroRecord& r = *info.record;
    // The capacity decides only which caption an unused place gets. A unit in use is listed even
    // when its place lies beyond the capacity.
    const int capacity = retinueCapacity(r.attribute(3));
    for (int k = 0; k < kRetinueSlots; ++k) {
        const int y = kPageY + 10 + 17 * k;
        const RetinueUnit unit = readRetinueUnit(r, k);
        if (!unit.inUse) {
            text(kTitleFont, kPageX + 10, y, istr(kRetinuePlaceGroup, k < capacity ? 0 : 1));
            continue;
        }
        // One byte longer than the stored field and zeroed, so a name that fills the field to its
        // end is still terminated.
        char name[sizeof unit.stats.name + 1] = {};
        std::memcpy(name, unit.stats.name, sizeof unit.stats.name);
        text(kTitleFont, kPageX + 10, y, name);
        const char* type = rules::armyDisplayName(unit.stats.typeIndex);
        text(kTitleFont, kPageX + 150, y, type ? type : "");
        // The stored level counts from 0, hence the + 1. The battle line below has a wording of
        // its own for exactly one battle; 0 uses the same one as larger counts.
        text(kSmallFont, kPageX + 300, y, formatted(istr(kRetinueLineGroup, 0), {unit.stats.level + 1}));
        text(kSmallFont, kPageX + 400, y, formatted(istr(kRetinueLineGroup, unit.battles == 1 ? 3 : 1), {static_cast<int>(unit.battles)}));
    }
}

void drawEquipmentPage() {
    const rules::HeroRecord& r = *info.record;
    for (int line = 0; line < rules::kEquipmentSlots; ++line) {
        const bool second = line >= kWornSlotsShown;
        const int captionX = kPageX + (second ? 400 : 100);
        const int top = kPageY + 17 * (second ? line - kWornSlotsShown : line);
        if (line <= kWornSlotsShown) textRight(kTitleFont, captionX, top + 10, istr(kEquipmentCaptionGroup, line));
        const rules::ItemRecord* item = rules::itemTable().item(r.equipment(kEquipmentOrder[line]).itemIndex());
        if (!item) text(kSmallFont, captionX + 10, top + 8, "-");
        else if (item->set >= 1) text(kSetFont, captionX + 10, top + 12, item->name);
        else text(kSmallFont, captionX + 10, top + 8, item->name);
    }
}

}  // namespace

HeroInfoState& heroInfoState() { return info; }

void drawHeroPages() {
    // A redraw that comes while openScreen is still running finds open unset and draws nothing;
    // refresh requests the first page draw once the state is complete.
    if (!info.open || !info.record) return;
    for (int tab = 0; tab < kHeroTabs; ++tab) textCentred(kTitleFont, 149 + kTabWidth * tab, kCaptionY, istr(kHeroTabGroup, tab));
    if (gfx::Display* d = display()) {
        const int x = 101 + kTabWidth * info.tab;
        d->drawColouredLine(0, x, kTabLineY, x + 97, kTabLineY, 0, 0, 0);
    }
    switch (info.tab) {
        case 0: drawAttributesPage(); break;
        case 1: drawCombatPage(); break;
        case 2: drawSkillsPage(); break;
        case 3: drawRanksPage(); break;
        case 4: drawRetinuePage(); break;
        default: drawEquipmentPage(); break;
    }
}

void openHeroInfo(rules::HeroRecord& record) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    // Registered before the screen opens, so its custom controls have their draw routines from the
    // start.
    installHeroInfoDraws();
    // Starts on the first tab with open unset. If the screen then fails to open, open stays unset
    // and the handler and the draws remain idle.
    info = HeroInfoState{&record, 0, false};
    fullUpdate(true);
    const bool opened = m->openScreen(kHeroInfoScreen, 0, 0, kHeroInfoDepth, onHeroInfoEvent);
    if (opened) m->makeTopScreenModal();
    fullUpdate(false);
    if (!opened) return;
    info.open = true;
    m->setLabelText(kHeroInfoScreen, kHeroNameLabel, 0, record.name());
    for (int line = 0; line < 5; ++line) {
        m->setLabelAlignment(kHeroInfoScreen, kHeroCaptionLabel, line, kRightAligned);
        m->setLabelText(kHeroInfoScreen, kHeroCaptionLabel, line, istr(kHeroCaptionGroup, 3 + line).c_str());
    }
    m->setControlState(kHeroInfoScreen, kExperienceLockBox, 0, kStateNormal);
    m->setControlValue(kHeroInfoScreen, kExperienceLockBox, 0, record.progressLocked() ? 1 : 0);
    refresh();
    resetButtons();
    setStatusText("");
}

// The state is cleared even without an interface manager. Dropping the record pointer ends the
// hold on the caller's record, which may then be freed.
void closeHeroInfo() {
    if (ui::InterfaceManager* m = interface()) {
        fullUpdate(true);
        m->closeScreen(kHeroInfoScreen);
        fullUpdate(false);
    }
    info.open = false;
    info.record = nullptr;
    shadeEnabled() = 1;
    setStatusText(nullptr);
}

bool isHeroInfoOpen() { return info.open; }

int onHeroInfoEvent(ui::InterfaceEvent& event) {
    if (!info.open || !info.record) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kHeroInfoClose) {
                net::playServices().playInterfaceClick();
                closeHeroInfo();
            } else if (event.control == kHeroInfoTabs) {
                net::playServices().playInterfaceClick();
                // A click at x 250 gives (250 - 99) / 100 = 1, the second tab. The clamp keeps a
                // click beyond either end of the strip on the first or last tab.
                info.tab = std::clamp((event.x - kTabLeft) / kTabWidth, 0, kHeroTabs - 1);
                refresh();
                resetButtons();
            }
            return 1;
        case ui::kEventKey:
            // In a key event the control field carries the key code.
            if (event.control == kEscapeKey) closeHeroInfo();
            return 1;
        case ui::kEventCheckToggled:
            if (event.control == kExperienceLockBox) storeExperienceLock(event.value != 0);
            return 1;
        default: return 1;
    }
}

// The routines ignore their request and draw from the shared screen states, so registering them
// again at a later opening changes nothing they show.
void installHeroInfoDraws() {
    ui::registerCustomDrawRoutine(kHeroPagesDraw, [](const ui::CustomDrawRequest&) { drawHeroPages(); });
    ui::registerCustomDrawRoutine(kAttributeTooltipDraw, [](const ui::CustomDrawRequest&) { drawAttributeTooltip(); });
    ui::registerCustomDrawRoutine(kSkillTooltipDraw, [](const ui::CustomDrawRequest&) { drawSkillTooltip(); });
}

}  // namespace frontend
