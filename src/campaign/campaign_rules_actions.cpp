// Running a campaign action: diplomacy changes and their notice, rewards, effects, the journal,
// the date, what is revealed and shown afterwards; finishing the battle the campaign waits for;
// the ambush a journey meets.
#include <algorithm>
#include <climits>

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_journal.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_rules_parts.h"
#include "core/dice.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "ui/interface_manager.h"

namespace campaign {

namespace {

constexpr int kMessageBytes = 256;
constexpr int kNoticeLines = 4;
constexpr int kEasierDifficultyBattles = 5;

// One static instance is shared by the whole file. `runAction` empties it before filling it, so a
// reward text not taken by then is lost; `taken` holds the text handed out by `takeRewardMessage`.
struct Messages {
    char reward[kMessageBytes] = {};
    char taken[kMessageBytes] = {};
    char notice[kNoticeLines][kMessageBytes] = {};
    int noticeCount = 0;
};
Messages& messages() {
    static Messages m;
    return m;
}

Campaign& state() { return campaignState(); }

// The notice string groups by attitude class, for races 0-7, 8-15 and 16-19.
constexpr int kNoticeGroups[4][3] = {{334, 335, 351}, {336, 337, 352}, {338, 339, 353}, {340, 341, 354}};

// Notices past the fourth are dropped, as are attitudes outside 0-3. The race indexes the group
// table without a check, so callers must have passed it through `isRatedRace`. Race 10 with
// attitude 1 reads string 10 % 8 = 2 of group 337.
void addNotice(int attitude, int race) {
    Messages& m = messages();
    if (m.noticeCount >= kNoticeLines || attitude < 0 || attitude > 3) return;
    const int group = kNoticeGroups[attitude][race / 8];
    copyField(m.notice[m.noticeCount++], kMessageBytes, ui::interfaceStringOrEmpty(group, race % 8));
}

// A rise stops at the maximum, a fall at the minimum; a rating already past that end stays.
void applyDiplomacy(const DiplomacyChange* changes, int count) {
    for (int i = 0; i < boundedCount(count, campaignLimits().diplomacyChanges); ++i) {
        const DiplomacyChange& d = changes[i];
        if (!isRatedRace(d.race)) continue;
        int16_t& rating = state().diplomacy[d.race];
        // The attitude class is read before and after the change, because a notice is due only
        // when the rating crosses into another class, not for every shift within one.
        const int before = raceAttitudeCategory(d.race);
        // With a maximum of 100, a rating of 90 raised by 20 becomes 100, while one already at 120
        // is left alone. The sum is formed as int and limited before it is narrowed to 16 bits.
        if (d.modification > 0 && rating < d.maximum)
            rating = static_cast<int16_t>(std::min<int>(rating + d.modification, d.maximum));
        else if (d.modification < 0 && rating > d.minimum)
            rating = static_cast<int16_t>(std::max<int>(rating + d.modification, d.minimum));
        const int after = raceAttitudeCategory(d.race);
        if (after != before) addNotice(after, d.race);
    }
}

// What the rewards leave to be shown after them.
struct Afterwards {
    int experience = 0;
    int16_t item = -1;
    char cutScene[kCodeBytes] = {};
};

// Rewards are applied in list order. Those that carry a message share one buffer, so the last text
// wins; the item, cut scene and experience kept in `after` are likewise overwritten by later ones.
void giveRewards(const CampaignReward* rewards, int count, int location, Afterwards& after) {
    Messages& m = messages();
    for (int i = 0; i < boundedCount(count, kMaxRewards); ++i) {
        const CampaignReward& r = rewards[i];
        switch (r.type) {
            case kRewardCrowns:
                // The sum is formed in 64 bits and clamped, so a total beyond the 32-bit range
                // stops at its end instead of overflowing.
                state().crowns = static_cast<int32_t>(std::clamp<int64_t>(int64_t{state().crowns} + r.data, INT32_MIN, INT32_MAX));
                copyField(m.reward, r.text);
                break;
            case kRewardXp: {
                rules::HeroRecord& hero = rules::currentHero();
                // While progress is locked the hero gains nothing, and the reward is not reported
                // in `after.experience` either.
                if (hero.progressLocked()) break;
                hero.setExperience(static_cast<int32_t>(
                    std::clamp<int64_t>(int64_t{hero.experience()} + r.data, INT32_MIN, INT32_MAX)));
                after.experience = r.data;
                break;
            }
            case kRewardItem:
                // An id missing from the item table is skipped together with its text. A known
                // item is only noted here; `runAction` passes it to the found item hook later.
                if (!rules::itemTable().item(r.data)) break;
                after.item = r.data;
                copyField(m.reward, r.text);
                break;
            case kRewardVideo: copyField(after.cutScene, r.variable); break;
            case kRewardVariable: {
                // The reward replaces the variable's value rather than adding to it, and a name
                // the lookup does not find changes nothing.
                const int v = findLocationVariable(location, r.variable);
                if (v >= 0 && v < kMaxVariables) state().locations[location].variables[v].value = r.data;
                break;
            }
            case kRewardBonus:
                // The data is an index into the owned flags, so it is checked first. Winning a
                // bonus already owned leaves the flag at 1 but still sets the message.
                if (r.data < 0 || r.data >= kMaxBonuses) break;
                state().bonusOwned[r.data] = 1;
                copyField(m.reward, r.text);
                break;
            default: break;
        }
    }
}

// The journal block an outcome appends, or null.
const JournalBlock* journalBlockFor(const CampaignAction& action, int answer) {
    if (action.type == kActionBattle) {
        if (!answer && action.battle.defeat.present) return &action.battle.defeat;
        if (answer && action.battle.victory.present) return &action.battle.victory;
        return nullptr;
    }
    if (action.type == kActionChoice && (answer == 0 || answer == 1) && action.choice.journal[answer].present)
        return &action.choice.journal[answer];
    return nullptr;
}

// Runs an action; `record` is its index in the action table (or the ambush table when fromAmbush),
// -1 when it has none, for the journal.
int runAction(const CampaignAction& action, int answer, int record, bool fromAmbush) {
    Messages& m = messages();
    m = Messages{};
    const int location = action.location;
    const bool battle = action.type == kActionBattle;
    // An answer other than 0 or 1 would index past the two options, so such a choice gets no
    // diplomacy, rewards or journal entry. Its effects, date change and reveal below still take
    // place.
    const bool choice = action.type == kActionChoice && (answer == 0 || answer == 1);
    Afterwards after;

    if (battle && answer) {
        applyDiplomacy(action.battle.diplomacy, action.battle.diplomacyCount);
        giveRewards(action.battle.rewards, action.battle.rewardCount, location, after);
    } else if (choice) {
        applyDiplomacy(action.choice.diplomacy[answer], action.choice.diplomacyCount[answer]);
        giveRewards(action.choice.rewards[answer], action.choice.rewardCount[answer], location, after);
    }
    // Effects run for every action type and after a lost battle too; the outcome is passed on as
    // `won`. For a choice, option 1 therefore counts as won and option 0 as not won.
    for (int i = 0; i < boundedCount(action.conditionCount, kMaxConditions); ++i)
        applyCampaignEffect(location, answer != 0, action.conditions[i]);
    if (record >= 0 && journalBlockFor(action, answer)) appendJournalEntry(record, answer, fromAmbush);

    // A battle or choice costs one day, won or lost, and a journey its own travel time. Other
    // action types leave the date alone.
    if (action.type == kActionBattle || action.type == kActionChoice)
        advanceCampaignDate(1);
    else if (action.type == kActionTravel)
        advanceCampaignDate(action.travelTime);
    revealLocationAndNeighbours(location);

    // The hooks come after the state changes above, so whatever they show sees the new rewards,
    // date and map. Each is optional and skipped when unset. The callers save only after this
    // function returns.
    const CampaignHooks& hooks = campaignHooks();
    if (after.cutScene[0] && hooks.playCutScene) hooks.playCutScene(after.cutScene);
    if (after.item >= 0 && hooks.openFoundItem) hooks.openFoundItem(after.item);
    if (m.noticeCount > 0 && hooks.showCampaignNotice) {
        // All four pointers are set, unused lines being empty texts rather than null. They point
        // into the shared messages, which the next action clears.
        const char* lines[kNoticeLines] = {m.notice[0], m.notice[1], m.notice[2], m.notice[3]};
        hooks.showCampaignNotice(lines);
    }
    if (battle && !answer && rules::currentHero().value348() <= kEasierDifficultyBattles && hooks.offerEasierDifficulty)
        hooks.offerEasierDifficulty();
    return after.experience;
}

// The ambush as a battle fought at its location.
void ambushBattle(const CampaignAmbush& a, int location, CampaignAction& out) {
    // The ambush is rebuilt as a battle action so that `runAction` can settle both alike. Counts
    // are bounded before each copy, which keeps a bad count in the data from running past the
    // arrays.
    out = CampaignAction{};
    copyField(out.code, a.code);
    out.type = kActionBattle;
    copyField(out.name, a.name);
    copyField(out.battle.description, a.description);
    // The conditions that `rollListAmbush` tests before the ambush can occur are the same ones
    // `runAction` later applies as effects.
    out.conditionCount = static_cast<int16_t>(boundedCount(a.conditionCount, kMaxConditions));
    std::copy_n(a.conditions, out.conditionCount, out.conditions);
    out.battle.rewardCount = static_cast<int16_t>(boundedCount(a.rewardCount, kMaxRewards));
    std::copy_n(a.rewards, out.battle.rewardCount, out.battle.rewards);
    out.battle.diplomacyCount = static_cast<int16_t>(boundedCount(a.diplomacyCount, kMaxDiplomacyChanges));
    std::copy_n(a.diplomacy, out.battle.diplomacyCount, out.battle.diplomacy);
    out.battle.victory = a.victory;
    out.battle.defeat = a.defeat;
    copyField(out.battle.mapCode, a.mapCode);
    out.battle.map = a.map;
    out.location = static_cast<int16_t>(location);
    if (isLocation(location)) copyField(out.locationCode, state().locations[location].code);
}

void clearDiceWords() { std::fill(std::begin(state().diceWords), std::end(state().diceWords), -1); }

// The first ambush of a location's list (kinds other than `skipped`) that its conditions allow and
// the dice call; its position in the list, or -1.
int rollListAmbush(int location, int32_t skipped) {
    // The caller must have checked the location. List order matters: every remaining candidate
    // gets its own roll, and the first success ends the search.
    const CampaignLocation& l = state().locations[location];
    const int attitude = raceAttitudeCategory(l.ownerRace);
    for (int i = 0; i < boundedCount(l.ambushCount, kMaxLocationAmbushes); ++i) {
        if (l.ambushKinds[i] == skipped || !isAmbush(l.ambushIndexes[i])) continue;
        const CampaignAmbush& a = state().ambushes[l.ambushIndexes[i]];
        // Conditions are tested before the dice, so an ambush they rule out uses up no roll.
        if (!allConditionsPass(location, a.conditions, a.conditionCount)) continue;
        const int chances[4] = {a.allyChance, a.friendChance, a.neutralChance, a.enemyChance};
        // The attitude of the location's owner picks the chance, with 100 when it falls outside
        // 0-3. At attitude 2 and a neutral chance of 30, a roll of 30 calls the ambush and 31
        // moves on to the next entry.
        const int chance = attitude >= 0 && attitude < 4 ? chances[attitude] : 100;
        if (core::rollDice(1, 100, 0) <= chance) return i;
    }
    return -1;
}

}  // namespace

int runCampaignAction(const CampaignAction& action, int answer) {
    // The index is looked up by code because the caller may pass a copy of the table's record. A
    // negative result still runs the action but writes no journal entry.
    return runAction(action, answer, findActionByCode(action.code), false);
}

void setPendingAction(int action, const char* code, int location) {
    Campaign& c = state();
    PendingBattle& p = c.pending;
    // Resetting the whole record first keeps fields of an earlier pending battle, such as an
    // ambush's `from` and `to`, from lingering.
    p = PendingBattle{};
    p.kind = kPendingAction;
    p.index = static_cast<int16_t>(action);
    copyField(p.code, code);
    p.location = static_cast<int16_t>(location);
    if (location >= 0 && location < c.locationCount) copyField(p.locationCode, c.locations[location].code);
}

int finishPendingAction(bool won) {
    Campaign& c = state();
    // Working from a copy keeps the index and locations steady even if the campaign's record
    // changes while the action runs.
    const PendingBattle pending = c.pending;
    int experience = 0;
    if (pending.kind == kPendingAmbush && isAmbush(pending.index)) {
        CampaignAction action;
        ambushBattle(c.ambushes[pending.index], pending.location, action);
        experience = runAction(action, won ? 1 : 0, pending.index, true);
        // A win carries the hero on to the destination, a defeat sends him back to the start. This
        // follows `runAction`, which settles the ambush at its own location.
        setCurrentLocation(won ? pending.to : pending.from, true);
        clearDiceWords();
    } else if (pending.kind == kPendingAction && isAction(pending.index)) {
        CampaignAction& record = c.actions[pending.index];
        // `lastLocation` goes into the table's record and so stays with the campaign. The location
        // set below goes only into the copy, which makes the action run where the hero now stands
        // without altering the table.
        record.lastLocation = c.currentLocation;
        CampaignAction action = record;
        action.location = c.currentLocation;
        copyField(action.locationCode, c.currentLocationCode);
        experience = runAction(action, won ? 1 : 0, pending.index, false);
        // A finished choice keeps its dice words; only battles and journeys reset them.
        if (action.type == kActionBattle || action.type == kActionTravel) clearDiceWords();
    } else {
        // A kind or index that matches no table entry runs nothing: the record is reset, the
        // campaign still saved and 0 returned.
        c.pending = PendingBattle{};
    }
    saveCampaignProgress();
    return experience;
}

const char* takeRewardMessage() {
    Messages& m = messages();
    // The text is copied out before the original is emptied, so the returned pointer stays
    // readable. It holds until the next call, which overwrites it, or the next action.
    copyField(m.taken, m.reward);
    m.reward[0] = '\0';
    return m.taken;
}

int rollAmbush(int from, int to, AmbushRoll& out) {
    out.from = static_cast<int16_t>(from);
    out.to = static_cast<int16_t>(to);
    // The start's list is tried first, without its entering ambushes; the destination's list,
    // without its leaving ones, is rolled only if that finds nothing. A journey thus meets one
    // ambush at most.
    int found = isLocation(from) ? rollListAmbush(from, kAmbushEnter) : -1;
    int list = from;
    if (found < 0 && isLocation(to)) {
        found = rollListAmbush(to, kAmbushLeave);
        list = to;
    }
    if (found < 0) return -1;
    // `found` is a position in the location's list, while `out.ambush` gets the index into the
    // ambush table stored there. Without an ambush, only `from` and `to` have been written.
    out.ambush = state().locations[list].ambushIndexes[found];
    out.listLocation = static_cast<int16_t>(list);
    return found;
}

}  // namespace campaign
