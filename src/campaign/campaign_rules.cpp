// The campaign's locations, date, conditions and effects, the action menu of a location,
// diplomacy classes, options, companions and bonuses.
#include "campaign/campaign_rules.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules_parts.h"
#include "core/settings.h"
#include "core/text_format.h"
#include "rules/naming_sets.h"
#include "ui/interface_manager.h"

namespace campaign {

namespace {

// Reads and changes the single campaign state. Conditions are central: they decide which
// neighbours are revealed, which locations may be entered and which actions a menu lists, while
// applyCampaignEffect changes the variables they test after a victory or defeat. locationStanding
// picks the shape of a location's menu, and countLocationActions and getLocationAction must agree
// on it. Stored list counts are bounded before their loops. Revealing locations and changing
// companions save the progress here; advancing the date and applying effects do not, so their
// callers must.
constexpr int kMenuLabelGroup = 327;  // 0 information, 1 leave, 2 travel of days, 3 travel of one day
constexpr int kNoLocationGroup = 83;
constexpr int kYearDays = 365;
constexpr int kFirstYear = 3800;
constexpr int kFarthestPick = 1300;

Campaign& state() { return campaignState(); }

CampaignLocation* locationAt(int location) { return isLocation(location) ? &state().locations[location] : nullptr; }

// The variable a condition names: the global one when its global byte is set, else the location's.
CampaignVariable* conditionVariable(int location, const CampaignCondition& condition) {
    if (condition.global) {
        const int index = findGlobalVariable(condition.variable);
        return index >= 0 && index < kMaxVariables ? &state().globals[index] : nullptr;
    }
    const int index = findLocationVariable(location, condition.variable);
    return index >= 0 && index < kMaxVariables ? &state().locations[location].variables[index] : nullptr;
}

// The stored value is on the left and the condition's on the right. An operation not listed makes
// the condition fail.
bool compareByOperation(int32_t operation, int32_t a, int32_t b) {
    switch (operation) {
        case kOpEqual: return a == b;
        case kOpGreater: return a > b;
        case kOpLess: return a < b;
        case kOpGreaterEqual: return a >= b;
        case kOpLessEqual: return a <= b;
        case kOpNotEqual: return a != b;
        default: return false;
    }
}

// The link of a location to another, or null.
const LocationLink* findLink(int from, int to) {
    // Links are directed: this searches only the list of the starting location, and the first
    // match wins if a target is listed twice.
    const CampaignLocation* l = locationAt(from);
    if (!l || !isLocation(to)) return nullptr;
    for (int i = 0; i < boundedCount(l->linkCount, kMaxLinks); ++i)
        if (l->links[i].location == to) return &l->links[i];
    return nullptr;
}

// The location's actions whose conditions all pass there, in list order; their count.
int passingActions(int location, int16_t (&out)[kMaxLocationActions]) {
    const CampaignLocation* l = locationAt(location);
    if (!l) return 0;
    int n = 0;
    // The bounded count can never exceed the size of the output array. The entries are indexes
    // into the campaign's common action list, and invalid ones are skipped.
    for (int i = 0; i < boundedCount(l->actionCount, kMaxLocationActions); ++i) {
        const int index = l->actionIndexes[i];
        if (!isAction(index)) continue;
        const CampaignAction& a = state().actions[index];
        if (allConditionsPass(location, a.conditions, a.conditionCount)) out[n++] = static_cast<int16_t>(index);
    }
    return n;
}

// Sets only the type and label; getLocationAction has already cleared the record and filled in the
// location.
void fillFixedRow(LocationAction& out, int32_t type, int labelIndex) {
    out.type = type;
    copyField(out.label, ui::interfaceStringOrEmpty(kMenuLabelGroup, labelIndex));
}

void fillTravelRow(int location, LocationAction& out) {
    const int current = state().currentLocation;
    const int days = linkTravelTime(current, location);
    const char* text = linkText(current, location);
    if (!text) text = "";
    out.type = kActionTravel;
    out.destination = static_cast<int16_t>(location);
    out.travelTime = static_cast<int16_t>(days);
    copyField(out.name, text);
    // A one-day journey has its own text with no number to fill in. Three days use text 2 with the
    // link's text and 3.
    if (days == 1)
        core::formatText(out.label, sizeof out.label, ui::interfaceStringOrEmpty(kMenuLabelGroup, 3), {text});
    else
        core::formatText(out.label, sizeof out.label, ui::interfaceStringOrEmpty(kMenuLabelGroup, 2), {text, days});
}

}  // namespace

// An empty list passes, so a location or action without conditions is open.
bool allConditionsPass(int location, const CampaignCondition* conditions, int count) {
    for (int i = 0; i < boundedCount(count, kMaxConditions); ++i)
        if (!testCampaignCondition(location, conditions[i])) return false;
    return true;
}

// --- locations --------------------------------------------------------------------------------

void setCurrentLocation(int location, bool reveal) {
    Campaign& c = state();
    // -1 is accepted and means no current location, which also empties the code. Other invalid
    // numbers change nothing.
    if (location != -1 && !isLocation(location)) return;
    c.currentLocation = static_cast<int16_t>(location);
    copyField(c.currentLocationCode, location >= 0 ? c.locations[location].code : "");
    if (!reveal || location < 0) return;
    revealLocationAndNeighbours(location);
    // Needed although the reveal can save too: that one saves only when something new is shown,
    // and the new current location must be kept in either case.
    saveCampaignProgress();
}

void revealLocationAndNeighbours(int location) {
    CampaignLocation* l = locationAt(location);
    if (!l) return;
    // The location itself is shown without testing its entry conditions; these hold back only the
    // neighbours. Only direct links are followed, so a newly shown neighbour reveals nothing
    // further.
    bool changed = !l->shown;
    l->shown = 1;
    for (int i = 0; i < boundedCount(l->linkCount, kMaxLinks); ++i) {
        CampaignLocation* other = locationAt(l->links[i].location);
        if (!other || other->shown || !locationEntryAllowed(l->links[i].location)) continue;
        other->shown = 1;
        changed = true;
    }
    if (changed) saveCampaignProgress();
}

bool locationEntryAllowed(int location) {
    const CampaignLocation* l = locationAt(location);
    return l && allConditionsPass(location, l->conditions, l->conditionCount);
}

bool isLocationShown(int location) {
    const CampaignLocation* l = locationAt(location);
    return l && l->shown;
}

// Gives 0 for the current location, 1 for a shown one that can be travelled to, 2 for a shown one
// that cannot, and 3 for a hidden or invalid one.
int locationStanding(int location) {
    const CampaignLocation* l = locationAt(location);
    if (!l) return 3;
    const int current = state().currentLocation;
    // Comes before the test for being shown, so the current location keeps its menu even while
    // hidden.
    if (location == current) return 0;
    if (!l->shown) return 3;
    // The link is sought in the target's own list, pointing back at the current location, while
    // fillTravelRow reads the current location's list. Both ends need the link for a complete
    // travel row.
    bool linked = false;
    for (int i = 0; i < boundedCount(l->linkCount, kMaxLinks) && !linked; ++i)
        linked = isLocation(current) && l->links[i].location == current;
    return linked && locationEntryAllowed(location) ? 1 : 2;
}

int countLocationTexts(int location) {
    const CampaignLocation* l = locationAt(location);
    if (!l) return 0;
    int n = 0;
    // Counts the paragraphs that are not empty wherever they stand, so with gaps the result is not
    // the index of the last one.
    for (const auto& paragraph : l->description) n += paragraph[0] != '\0';
    return n;
}

const char* linkText(int from, int to) {
    const LocationLink* link = findLink(from, to);
    return link ? link->text : nullptr;
}

int linkTravelTime(int from, int to) {
    const LocationLink* link = findLink(from, to);
    // 0 means either no link or a link with no travel time; linkText tells the two apart, as it
    // gives null without a link.
    return link ? link->travelTime : 0;
}

bool isLandRoute(int from, int to) {
    const LocationLink* link = findLink(from, to);
    // Two locations without a link count as joined by land.
    return !link || link->land != 0;
}

int findLocationAt(int32_t x, int32_t y, int32_t distance, bool shownOnly) {
    const Campaign& c = state();
    int best = -1;
    // A location must be nearer than 1300 to be picked, however large the distance passed in.
    int64_t bestDistance = kFarthestPick;
    for (int i = 0; i < boundedCount(c.locationCount, kMaxLocations); ++i) {
        const CampaignLocation& l = c.locations[i];
        if (shownOnly && !l.shown) continue;
        // The differences are taken in 64 bits, so coordinates far apart cannot overflow.
        const int64_t dx = int64_t{l.x} - x, dy = int64_t{l.y} - y;
        // This tests a square, not a circle. With a distance of 30, a location 25 away on both
        // axes is accepted although it is about 35 away.
        if (std::llabs(dx) > distance || std::llabs(dy) > distance) continue;
        const auto d = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        // The distance is cut to a whole number and compared strictly, so between equals the
        // earlier location in the list wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

const char* currentLocationName() {
    // The name comes from the pending battle's location, not from currentLocation. Without a
    // pending battle the interface text is returned.
    const PendingBattle& p = state().pending;
    if (p.index >= 0 && isLocation(p.location)) return state().locations[p.location].name;
    return ui::interfaceStringOrEmpty(kNoLocationGroup, 0);
}

// --- the date ---------------------------------------------------------------------------------

void advanceCampaignDate(int days) {
    int32_t& day = state().day;
    // Added in 64 bits and clamped, so a negative number of days stops at day 0 and a huge one
    // cannot wrap round.
    day = static_cast<int32_t>(std::clamp<int64_t>(int64_t{day} + days, 0, INT32_MAX));
}

// Days count from 0: day 0 is day 1 of 3800, and day 800 is day 71 of 3802, since 800 - 730 is 70.
int campaignYear() { return kFirstYear + state().day / kYearDays; }
int campaignDayOfYear() { return state().day % kYearDays + 1; }

// --- conditions and effects -------------------------------------------------------------------

bool testCampaignCondition(int location, const CampaignCondition& condition) {
    switch (condition.kind) {
        // These kinds are effects for applyCampaignEffect. As requirements they always pass, so
        // they do not block a list that holds them.
        case kConditionVictory:
        case kConditionDefeat: return true;
        case kConditionCheck: {
            const CampaignVariable* v = conditionVariable(location, condition);
            // A variable that cannot be found fails the check, whatever the operation, even "not
            // equal".
            return v && compareByOperation(condition.operation, v->value, condition.value);
        }
        case kConditionDiplomacy:
            // The race must be tested first because the side is used as an index into the
            // diplomacy values.
            return isRatedRace(condition.side) &&
                   compareByOperation(condition.operation, state().diplomacy[condition.side], condition.value);
        default: return false;
    }
}

bool applyCampaignEffect(int location, bool won, const CampaignCondition& condition) {
    // The victory kind works only after a win and the defeat kind only after a loss. The result is
    // true when a variable was written, not merely when the outcome matched.
    const bool applies = (condition.kind == kConditionVictory && won) || (condition.kind == kConditionDefeat && !won);
    if (!applies || (condition.operation != kOpAssign && condition.operation != kOpAdd)) return false;
    CampaignVariable* v = conditionVariable(location, condition);
    if (!v) return false;
    if (condition.operation == kOpAssign)
        v->value = condition.value;
    else
        v->value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v->value} + condition.value, INT32_MIN, INT32_MAX));
    return true;
}

// --- the action menu --------------------------------------------------------------------------

int countLocationActions(int location) {
    // Must match the rows of getLocationAction: the passing actions plus information and leave
    // here, travel plus those two for a reachable location, only those two for one out of reach,
    // and none when hidden.
    switch (locationStanding(location)) {
        case 0: {
            int16_t rows[kMaxLocationActions];
            return passingActions(location, rows) + 2;
        }
        case 1: return 3;
        case 2: return 2;
        default: return 0;
    }
}

bool getLocationAction(int location, int row, LocationAction& out) {
    // Cleared first, so a failed call never leaves an earlier row's data in the caller's record.
    out = LocationAction{};
    if (!isLocation(location)) return false;
    const CampaignLocation& l = state().locations[location];
    const auto here = [&] {
        out.location = static_cast<int16_t>(location);
        copyField(out.locationCode, l.code);
    };
    here();
    // The row where information stands, with leave directly after it. With 3 passing actions at
    // the current location, rows 0 to 2 are actions, 3 is information and 4 is leave; for a
    // reachable location travel is row 0, so they are 1 and 2.
    int firstFixedRow = 0;
    switch (locationStanding(location)) {
        case 0: {
            int16_t rows[kMaxLocationActions];
            const int n = passingActions(location, rows);
            if (row >= 0 && row < n) {
                out = state().actions[rows[row]];
                // The assignment above replaced the whole record, including the location and its
                // code, so both are written again.
                here();
                // The name is drawn anew on each call, so asking twice for the same row can give
                // two names. Code that shows a recruit and then hires it should keep the one
                // record. If no name comes back, the action's own stays.
                if (out.type == kActionRetinue && out.retinue.nameSetFlag == 1) {
                    if (const char* name = rules::randomNameForSet(out.retinue.nameSet)) copyField(out.retinue.unitName, name);
                }
                return true;
            }
            firstFixedRow = n;
            break;
        }
        case 1:
            if (row == 0) {
                fillTravelRow(location, out);
                return true;
            }
            firstFixedRow = 1;
            break;
        case 2: break;
        default: return false;
    }
    if (row == firstFixedRow) {
        fillFixedRow(out, kActionInformation, 0);
        return true;
    }
    if (row == firstFixedRow + 1) {
        fillFixedRow(out, kActionLeave, 1);
        return true;
    }
    return false;
}

// --- diplomacy and options --------------------------------------------------------------------

int raceAttitudeCategory(int race) {
    // The diplomacy bands are 15 and up for 0, 5 to 14 for 1, -4 to 4 for 2, and -5 or lower for
    // 3. A race without a rating gives -1.
    if (!isRatedRace(race)) return -1;
    const int r = state().diplomacy[race];
    if (r >= 15) return 0;
    if (r >= 5) return 1;
    if (r >= -4) return 2;
    return 3;
}

void setCampaignOptions(int scrollSpeed, int difficulty, int dialogSounds, int resolution) {
    CampaignOptions& o = state().options;
    o.scrollSpeed = static_cast<int16_t>(scrollSpeed);
    o.difficulty = static_cast<int16_t>(difficulty);
    o.dialogSounds = static_cast<int16_t>(dialogSounds);
    o.resolution = static_cast<int16_t>(resolution);
    // Of the four options only the difficulty is also copied to the preferences, before they are
    // saved. The campaign progress is not saved here.
    core::preferences().campaignDifficulty = static_cast<int16_t>(difficulty);
    core::saveOptions();
}

// --- companions -------------------------------------------------------------------------------

int countCampaignCompanions() {
    int n = 0;
    for (const int16_t companion : state().companions) n += companion >= 0;
    return n;
}

bool hasFreeCompanionSlot() { return countCampaignCompanions() < 2; }

bool isCampaignCompanion(int mercenary) {
    // Without this test -1 would match an empty slot and be reported as a companion.
    if (mercenary < 0) return false;
    for (const int16_t companion : state().companions)
        if (companion == mercenary) return true;
    return false;
}

int campaignCompanion(int slot) { return slot == 0 || slot == 1 ? state().companions[slot] : -1; }

// The value has two meanings: with clear set it is the slot to empty, 0 or 1; otherwise it is the
// mercenary to add.
void setCampaignCompanion(int value, bool clear) {
    int16_t(&slots)[2] = state().companions;
    if (clear) {
        if (value != 0 && value != 1) return;
        slots[value] = -1;
        saveCampaignProgress();
        return;
    }
    // The first empty slot is taken. With both filled nothing changes and nothing is saved, and no
    // result tells the caller, so hasFreeCompanionSlot should be asked first. Duplicates are not
    // refused either; isCampaignCompanion finds them.
    for (int16_t& slot : slots) {
        if (slot >= 0) continue;
        slot = static_cast<int16_t>(value);
        saveCampaignProgress();
        return;
    }
}

// --- bonuses ----------------------------------------------------------------------------------

int32_t campaignBonusTotal(int kind, int sub) {
    // With sub 0 the values of the owned bonuses of that kind are added; with another sub, the
    // levels of those whose value equals it. For value and level pairs (2, 1), (2, 3) and (5, 4),
    // sub 0 gives 9 and sub 2 gives 4.
    const Campaign& c = state();
    int32_t total = 0;
    for (int i = 0; i < boundedCount(c.bonusCount, kMaxBonuses); ++i) {
        const CampaignBonus& b = c.bonuses[i];
        if (!c.bonusOwned[i] || b.kind != kind) continue;
        if (sub == 0)
            total += b.value;
        else if (b.value == sub)
            total += b.level;
    }
    return total;
}

}  // namespace campaign
