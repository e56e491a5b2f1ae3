/*
 * Keeps a computer player's army group in order and turns its target into orders for its members.
 * On each update the dead are dropped, the figures drawn from the members are worked out again,
 * the attack state moves on and the members are then ordered about. Members, leader and target are
 * held as ids and looked up whenever needed, so a vanished object reads as null. The leader's tile
 * stands for the group's position, and distances to the target and the spread are measured from
 * it. Threats seen near any member take precedence over the orders of the attack state.
 */
#include "ai/army_group.h"

#include <algorithm>
#include <cstdlib>

#include "ai/ai_settings.h"
#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_shooting.h"
#include "world/world_state.h"

namespace ai {

namespace {

// Percent of a settings size by table row; row 0 also serves difficulties outside 1-7.
constexpr int kPercent[8] = {50, 40, 60, 80, 100, 130, 160, 190};
constexpr int kEnemyChance[8] = {-1, 0, 25, 50, 80, 90, 100, 100};
constexpr int kDefaultNoneFullSize = 10;
constexpr int kMaxSettingsSize = 32;
constexpr int kArmyLimitMargin = 4;
constexpr int kPlayerSlots = 7;
constexpr int kNeutralSide = 6;
// From this many members with a wide footprint the spread is taken as 0, so the group counts as
// gathered.
constexpr int kFootprintCrowd = 4;
constexpr int kConvertNear = 3;
constexpr int kWeakMeleeHitPoints = 70, kWeakAttack = 20, kMeleeRange = 4;
constexpr int kStrengthCap = 32767;

world::ObjectRegistry* registry() { return world::objectRegistry(); }

// A side counts as its own ally here, so one call covers both own and allied objects.
bool alliedSides(int a, int b) { return a == b || game::sidesAllied(a, b); }

world::Unit* asUnit(world::GameObject* o) { return o && o->kind == world::kUnit ? static_cast<world::Unit*>(o) : nullptr; }

// The pointer leads into the unit's own order list, so read it before giving or dropping orders.
const world::Order* headOrder(const world::Unit& unit) {
    const world::ListRecord* head = unit.orders.head();
    return head ? &head->order : nullptr;
}

// Guards the orders below: they replace what the unit is doing, so the same strike is not given
// anew on every update.
bool headIs(const world::Unit& unit, int type, int32_t targetId) {
    const world::Order* o = headOrder(unit);
    return o && o->type == type && o->targetId == targetId;
}

// Compares the exact tile, so a target that has moved by one tile leads to a new move order.
bool headMovesTo(const world::Unit& unit, int x, int y) {
    const world::Order* o = headOrder(unit);
    return o && o->type == world::kOrderMove && o->x == x && o->y == y;
}

void cancelOrders(world::Unit& unit) { unit.dropOrders(); }

bool isOneOf(rules::TypeCode code, std::initializer_list<const char*> codes) {
    for (const char* text : codes)
        if (rules::makeTypeCode(text) == code) return true;
    return false;
}

}  // namespace

// Yields a row valid in both tables. Difficulty 7 in the earlier revision falls to row 0 and so
// scales by 50 percent instead of 190.
int groupTableDifficulty(int difficulty) {
    if (difficulty < 1 || difficulty > 7) return 0;
    if (difficulty == 7 && core::revision().id == core::RevisionId::Earlier) return 0;
    return difficulty;
}

int difficultyPercent(int difficulty) { return kPercent[groupTableDifficulty(difficulty)]; }

// The size is clamped before scaling and the division rounds down: 7 at 130 percent gives 9, and
// 100 is first cut to 32, which at 190 percent gives 60.
int scaledGroupSize(int32_t size, int difficulty) {
    return std::clamp<int32_t>(size, 0, kMaxSettingsSize) * difficultyPercent(difficulty) / 100;
}

namespace {
// Types without a row of their own borrow the sizes of the normal group, so the settings are not
// asked for a type they would answer with zeros.
int sizeRole(int type) { return type >= 0 && type < kAiGroupTypes ? type : kGroupNormal; }
}  // namespace

// Conversion groups have a fixed size and ungrouped ones start from 10, so neither depends on the
// settings: at difficulty 2 the 10 becomes 6. The cap is applied after scaling.
int groupFullSize(int type, const AiSettings& settings, int difficulty) {
    if (type == kGroupConversion) return kConversionGroupFullSize;
    const int size = type == kGroupNone ? scaledGroupSize(kDefaultNoneFullSize, difficulty)
                                        : scaledGroupSize(settings.groupSizes(sizeRole(type)).max, difficulty);
    return std::min(size, kGroupSizeCap);
}

// Rounding can bring the result to 0, as with a minimum of 1 at 50 percent; the group is then
// ready at any member count.
int groupReadySize(int type, const AiSettings& settings, int difficulty) {
    if (type == kGroupConversion) return 1;
    return scaledGroupSize(settings.groupSizes(sizeRole(type)).min, difficulty);
}

// Class 1 limits a member to ground targets and class 2 to air targets in the threat scan; a unit
// without an army type has class 0 and no such limit.
int unitAttackClass(const world::Unit& unit) {
    const rules::ArmyType* t = unit.armyType();
    return t ? t->aiRole : 0;
}

// Of the three values filled in, the first is used as the attack and the last, in unitRange, as
// the range.
int unitAttack(const world::Unit& unit) {
    int16_t values[3] = {};
    unit.attackRecord(values, 1);
    return values[0];
}

int unitRange(const world::Unit& unit) {
    int16_t values[3] = {};
    unit.attackRecord(values, 1);
    return values[2];
}

// The time and radius are thrown away; only the answer whether the unit has conversion parameters
// matters here.
bool unitCanConvert(const world::Unit& unit) {
    int time = 0, radius = 0;
    return world::unitConversionParams(unit, time, radius);
}

// Short range is judged by hit points, longer range by attack. At range 3 a unit with 69 hit
// points is weak; at range 4 the same unit is weak only if its attack is below 20.
bool unitIsWeak(const world::Unit& unit) {
    if (unitRange(unit) < kMeleeRange) return unit.hitPoints() < kWeakMeleeHitPoints;
    return unitAttack(unit) < kWeakAttack;
}

// The army table row's first unit flag marks generals; its second marks converters (the unit's
// `converting`), its third is the second flag the computer player reads.
bool unitHasGeneralFlag(const world::Unit& unit) {
    const rules::ArmyType* t = unit.armyType();
    return t && rules::armyUnitFlag1(t->code) != 0;
}

bool unitHasSecondAiFlag(const world::Unit& unit) {
    const rules::ArmyType* t = unit.armyType();
    // Heroes are left out whatever their table row says.
    return !unit.isHero() && t && rules::armyUnitFlag3(t->code) != 0;
}

// A diagonal step counts as one: from (2, 3) to (7, 5) the distance is 5, the larger of 5 and 2.
int groupDistance(int x0, int y0, int x1, int y1) { return std::max(std::abs(x0 - x1), std::abs(y0 - y1)); }

// On false the outputs are left untouched, so callers give them a starting value.
bool objectTile(const world::GameObject& object, int& x, int& y) {
    if (!object.figure) return false;
    x = object.figure->tileX;
    y = object.figure->tileY;
    return true;
}

// The owner is kept as a plain pointer and used without a null test, so it must outlive the group.
ArmyGroup::ArmyGroup(int groupSlot, ComputerPlayer& owner) : slot(static_cast<int16_t>(groupSlot)), owner_(&owner) {}

// Only looks up an existing record and never makes one, so null is an ordinary answer; the neutral
// side, beyond the slots, has none.
const AiSettings* ArmyGroup::settings() const {
    const int side = owner_->side();
    ComputerPlayerSet* set = owner_->set();
    if (!set || side < 0 || side >= kAiSettingsSlots) return nullptr;
    return set->settingsStore().existingAiSettings(side);
}

// The type check in asUnit also covers an id that belongs to something other than a unit.
world::Unit* ArmyGroup::memberUnit(const GroupMember& member) const {
    world::ObjectRegistry* reg = registry();
    if (!reg || member.unitId < 0) return nullptr;
    return asUnit(reg->findObject(member.unitId));
}

world::Unit* ArmyGroup::firstMemberUnit() const {
    for (const GroupMember& m : members)
        if (m.unitId >= 0) return memberUnit(m);
    return nullptr;
}

// Two fallback values keep the cases apart: a unit without an army type, and an owner that belongs
// to no set of computer players.
int32_t ArmyGroup::memberValue(const world::Unit& unit) const {
    ComputerPlayerSet* set = owner_->set();
    if (!unit.armyType()) return kNoTypeValue;
    return set ? set->unitTypeValue(unit.typeIndex) : kOutsideTypeValue;
}

world::GameObject* ArmyGroup::targetObject() const {
    world::ObjectRegistry* reg = registry();
    return reg && targetId >= 0 ? reg->findObject(targetId) : nullptr;
}

// A full group, an id that is unknown or an object that is not a unit leaves the group unchanged,
// without a report.
void ArmyGroup::addGroupMember(int32_t unitId) {
    world::ObjectRegistry* reg = registry();
    if (memberCount >= kGroupMemberSlots || !reg) return;
    world::Unit* unit = asUnit(reg->findObject(unitId));
    if (!unit) return;
    for (GroupMember& m : members) {
        if (m.unitId != -1) continue;
        // The slot is reset before the id is stored, so threat and focus values of an earlier
        // member do not pass to the new one.
        m = GroupMember{};
        m.unitId = static_cast<int16_t>(unitId);
        break;
    }
    ++memberCount;
    // The first member alone sets the move class: attack classes 1 and 3 give 1, class 2 gives 2,
    // and others leave it as it was. Later members do not change it.
    if (memberCount == 1) {
        const int attackClass = unitAttackClass(*unit);
        if (attackClass == 1 || attackClass == 3) moveClass = 1;
        else if (attackClass == 2) moveClass = 2;
    }
    // The purge ends by refreshing the group's figures, so the newcomer can become leader at once;
    // if it is already dead it is removed again.
    purgeGroupMembers();
}

void ArmyGroup::removeGroupMember(int32_t unitId) {
    // Free slots hold -1, so without this test the loop below would take an empty slot for a
    // member and lower the count.
    if (unitId == -1) return;
    bool wasMember = false;
    for (GroupMember& m : members) {
        if (m.unitId != unitId) continue;
        m = GroupMember{};
        wasMember = true;
        break;
    }
    // Only a freed slot lowers the count: a stranger's id leaves it as it is.
    if (wasMember && memberCount > 0) --memberCount;
    // An emptied group loses its readiness and has to earn it again when it is refilled.
    if (memberCount == 0) ready = 0;
    // The roster link is cleared even when the unit was not found among the members.
    for (RosterEntry& e : owner_->roster)
        if (e.id == unitId) e.groupSlot = -1;
    // From here on only a real former member is touched; a stranger keeps its orders.
    if (!wasMember) return;
    world::ObjectRegistry* reg = registry();
    if (world::Unit* unit = reg ? asUnit(reg->findObject(unitId)) : nullptr) cancelOrders(*unit);
}

// Removal alone leaves leader, strength and position out of date, hence the refresh.
// purgeGroupMembers instead removes the dead first and refreshes once.
void ArmyGroup::dropGroupMember(int32_t unitId) {
    removeGroupMember(unitId);
    refreshGroupStats();
}

void ArmyGroup::purgeGroupMembers() {
    world::ObjectRegistry* reg = registry();
    // Removing inside the loop works because a slot is blanked in place and the array does not
    // shift.
    for (GroupMember& m : members) {
        if (m.unitId < 0) continue;
        world::GameObject* o = reg ? reg->findObject(m.unitId) : nullptr;
        if (!o || o->lifeState == world::kLifeDead) removeGroupMember(m.unitId);
    }
    refreshGroupStats();
}

void ArmyGroup::refreshGroupStats() {
    // The leader must be chosen before the position is updated, as the position is the leader's
    // tile.
    chooseGroupLeader();
    updateGroupStrength();
    updateGroupPosition();
    countGroupConverters();
    countGroupLongRange();
    updateGroupSpeed();
}

// A hero leads at once, else the first converter in slot order, else the member of highest value.
// Equal values keep the earlier slot, and a value of 0 or less cannot win, so the leader may be
// -1.
void ArmyGroup::chooseGroupLeader() {
    int32_t converter = -1, strongest = -1;
    int32_t best = 0;
    for (const GroupMember& m : members) {
        world::Unit* unit = memberUnit(m);
        if (!unit) continue;
        if (unit->isHero()) {
            leaderId = unit->id;
            return;
        }
        if (converter < 0 && unitCanConvert(*unit)) converter = unit->id;
        const int32_t value = memberValue(*unit);
        if (value > best) {
            best = value;
            strongest = unit->id;
        }
    }
    leaderId = converter >= 0 ? converter : strongest;
}

void ArmyGroup::updateGroupStrength() {
    int64_t sum = 0;
    for (const GroupMember& m : members)
        if (world::Unit* unit = memberUnit(m)) sum += memberValue(*unit);
    // The sum is built in 64 bits and clamped so that it fits the 16-bit field: 40000 is stored as
    // 32767 and does not wrap to a negative number.
    strength = static_cast<int16_t>(std::clamp<int64_t>(sum, -kStrengthCap, kStrengthCap));
}

void ArmyGroup::updateGroupPosition() {
    // Reset first, so a group without a leader, or whose leader has no figure, has position -1;
    // memberRejoin tests for that.
    x = y = -1;
    world::ObjectRegistry* reg = registry();
    world::GameObject* leader = reg && leaderId >= 0 ? reg->findObject(leaderId) : nullptr;
    int lx = 0, ly = 0;
    if (leader && objectTile(*leader, lx, ly)) {
        x = static_cast<int16_t>(lx);
        y = static_cast<int16_t>(ly);
    }
}

void ArmyGroup::countGroupConverters() {
    int n = 0;
    for (const GroupMember& m : members)
        if (world::Unit* unit = memberUnit(m); unit && unitCanConvert(*unit)) ++n;
    converterCount = static_cast<uint8_t>(n);
}

void ArmyGroup::countGroupLongRange() {
    int n = 0;
    for (const GroupMember& m : members)
        if (world::Unit* unit = memberUnit(m); unit && unitRange(*unit) > kLongRangeAbove) ++n;
    longRangeCount = static_cast<uint8_t>(n);
}

void ArmyGroup::updateGroupSpeed() {
    // The group moves at the pace of its slowest member: speeds 30 and 45 give 30. The starting 50
    // doubles as "none found", so a group with no member below 50 gets -1.
    int lowest = 50;
    for (const GroupMember& m : members)
        if (world::Unit* unit = memberUnit(m)) lowest = std::min(lowest, unit->moveSpeed(1));
    speed = static_cast<int16_t>(lowest < 50 ? lowest : -1);
}

bool ArmyGroup::groupHasHero() const {
    for (const GroupMember& m : members)
        if (world::Unit* unit = memberUnit(m); unit && unit->isHero()) return true;
    return false;
}

bool ArmyGroup::isGroupFull() const {
    // A hero in the group decides before the type does, so even a conversion group with a hero is
    // measured by the hero group's size.
    if (groupHasHero()) return memberCount >= kHeroGroupFullSize;
    if (type == kGroupConversion) return memberCount >= kConversionGroupFullSize;
    const AiSettings* s = settings();
    // Without settings the group counts as full, as there is no size to compare with.
    if (!s) return true;
    return memberCount >= groupFullSize(type, *s, owner_->difficulty());
}

// Readiness is not taken back here once given. A hero makes the group ready at any size; otherwise
// it must reach its scaled minimum, and until then it stays in recruit mode.
void ArmyGroup::updateGroupReadiness() {
    if (ready) return;
    if (groupHasHero()) {
        setGroupReady();
        return;
    }
    const AiSettings* s = settings();
    if (!s) return;
    if (memberCount >= groupReadySize(type, *s, owner_->difficulty())) setGroupReady();
    if (!ready) mode = kGroupModeRecruit;
}

void ArmyGroup::setGroupReady() {
    ready = 1;
    // The enemy is drawn at the moment of becoming ready, so it does not change with every update.
    chooseGroupEnemy();
}

void ArmyGroup::chooseGroupEnemy() {
    const int difficulty = owner_->difficulty();
    const int row = groupTableDifficulty(difficulty);
    const int chance = row > 0 ? kEnemyChance[row] : owner_->mainEnemy;
    world::UnitServices& services = world::unitServices();
    // A roll above the chance keeps the main enemy. With chance 0 this happens on every roll from
    // 1 up, with chance 100 on none.
    if (services.localRoll(1, 100) > chance) {
        enemySide = owner_->mainEnemy;
        return;
    }
    // Each side still in play that is neither allied nor run by a computer rolls once, and the
    // highest roll wins. On a tie the lower side number stays; with no candidate the main enemy is
    // used.
    int winner = -1, best = -1;
    const auto& computerFlags = net::computerSideFlags();
    for (int s = 0; s < kPlayerSlots; ++s) {
        if (!game::playerHeader(s).active || computerFlags[static_cast<size_t>(s)] || game::sideGameState(s).out) continue;
        if (alliedSides(owner_->side(), s)) continue;
        const int roll = services.localRoll(1, 100);
        if (roll > best) {
            best = roll;
            winner = s;
        }
    }
    enemySide = static_cast<int16_t>(winner >= 0 ? winner : owner_->mainEnemy);
}

void ArmyGroup::setGroupTarget(int newMode, int32_t newTarget) {
    mode = static_cast<uint8_t>(newMode);
    targetId = static_cast<int16_t>(newTarget);
    // Going back to the initial state makes the next update judge the distance afresh and choose
    // between marching and acting.
    state = kGroupInitialising;
}

bool ArmyGroup::updateArmyGroup() {
    // Tested before the purge, so a group whose last members are dropped in this call still
    // returns true and reports false on the next one.
    if (memberCount == 0) return false;
    purgeGroupMembers();
    if (world::ObjectRegistry* reg = registry()) {
        const world::ArmyCount army = world::computeArmyLimit(*reg, owner_->side());
        // Close to the army limit the group may never reach its minimum size, so it is made ready
        // as it is. With a limit of 40 this starts at an army size of 37.
        if (army.size > army.limit - kArmyLimitMargin && !ready) setGroupReady();
    }
    // The state must move on before the members run, since their orders are chosen from it.
    updateGroupState();
    runGroupMembers();
    return true;
}

void ArmyGroup::updateGroupState() {
    if (mode != kGroupModeAttack) return;
    world::GameObject* target = targetObject();
    int tx = 0, ty = 0;
    // The null test comes first because the later terms use the target, and objectTile fills in
    // the tile used below. A target that was converted to an allied side counts as lost too.
    bool lost = !target || !objectTile(*target, tx, ty) || target->lifeState == world::kLifeDead ||
                alliedSides(owner_->side(), target->side);
    if (!lost && target->kind == world::kBuilding && static_cast<const world::Building&>(*target).disabled) lost = true;
    if (lost) {
        mode = kGroupModeNone;
        targetId = -1;
        return;
    }
    const int d = groupDistance(x, y, tx, ty);
    if (state == kGroupInitialising) {
        if (d >= kMoveOnDistance) {
            state = kGroupMoving;
        } else {
            state = kGroupMainAction;
            // Forgets the old conversion spot, so leaderConvertSite looks for one that suits the
            // new target.
            convertX = -1;
        }
    }
    // A group strung out near its target gathers before it goes on; conversion groups are exempt.
    // The early return keeps the new state for this update's orders.
    if (state != kGroupRegrouping && type != kGroupConversion && d < kRegroupNear && groupSpread() > kRegroupSpread) {
        state = kGroupRegrouping;
        return;
    }
    if (state == kGroupMoving && d < kMoveOnDistance) {
        state = kGroupMainAction;
        convertX = -1;
    }
    // Ending the regrouping has its own threshold, apart from the one that starts it. The distance
    // then decides between acting and marching on.
    if (state == kGroupRegrouping && groupSpread() < kGatheredSpread)
        state = d < kMoveOnDistance ? kGroupMainAction : kGroupMoving;
}

// The spread is the distance of the farthest counted member from the leader's tile. Members with a
// wide footprint are not measured, and those at or beyond the limit are ignored, so one distant
// straggler does not hold up the group.
int ArmyGroup::groupSpread() const {
    int spread = 0, large = 0;
    for (const GroupMember& m : members) {
        world::Unit* unit = memberUnit(m);
        int ux = 0, uy = 0;
        if (!unit || !objectTile(*unit, ux, uy)) continue;
        const rules::ArmyType* t = unit->armyType();
        if (t && t->footprint.width > 1) {
            ++large;
            continue;
        }
        const int d = groupDistance(x, y, ux, uy);
        if (d < kSpreadLimit) spread = std::max(spread, d);
    }
    return large >= kFootprintCrowd ? 0 : spread;
}

// Finds the most pressing hostile object in a square around the member. Level 3 is a unit striking
// an own or allied object, 2 a building with an attack value, 1 another target; 0 means nothing
// was found.
int ArmyGroup::scanMemberThreats(GroupMember& member) {
    member.threatLevel = 0;
    member.seenTargetId = -1;
    world::Unit* self = memberUnit(member);
    world::FigureMap* figures = world::figureMap();
    world::WorldState* w = world::currentWorld();
    int mx = 0, my = 0;
    if (!self || !figures || !w || !objectTile(*self, mx, my)) return 0;
    const int ownSide = owner_->side();
    const bool hero = groupHasHero();
    const int attackClass = unitAttackClass(*self);
    const int x0 = std::max(mx - kThreatWindow, 0), x1 = std::min(mx + kThreatWindow, w->grid().width - 1);
    const int y0 = std::max(my - kThreatWindow, 0);
    // The last row is also held to the figure map's own row count, which may differ from the grid
    // height.
    const int y1 = std::min({my + kThreatWindow, w->grid().height - 1, figures->figureRowCount() - 1});
    world::ObjectRegistry* reg = registry();
    int level = 0, bestScore = 0;
    int32_t bestId = -1;
    for (int row = y0; row <= y1; ++row) {
        for (world::Figure* fig = figures->firstFigureInRow(row); fig; fig = fig->rowNext) {
            // A row's figures are ordered by x: those left of the window are skipped, and the
            // first one right of it ends the row. Without that order the break would lose targets.
            if (fig->tileX < x0) continue;
            if (fig->tileX > x1) break;
            world::GameObject* o = fig->owner;
            if (!o || (o->kind != world::kUnit && o->kind != world::kBuilding)) continue;
            if (alliedSides(ownSide, o->side) || o->lifeState == world::kLifeDead) continue;
            // Neutral units are no threat, while neutral buildings still pass on to the tests
            // below.
            if (o->kind == world::kUnit && o->side == kNeutralSide) continue;
            // Buildings keep both flags, so a member limited to ground or to air may aim at them;
            // units get exactly one of the two.
            bool ground = true, air = true;
            if (o->kind == world::kUnit) {
                const rules::ArmyType* t = static_cast<world::Unit*>(o)->armyType();
                const int layer = t ? t->moveLayer : 0;
                ground = layer == 0 || layer == 3;
                air = !ground;
            } else {
                const auto& b = static_cast<const world::Building&>(*o);
                const rules::TypeCode code = b.code();
                const rules::BuildingRecord* record = b.record();
                // Resource buildings, quest sites, shops and special buildings are not fired on in
                // passing.
                if (b.producesResources() || b.isQuestSite() || (record && record->shop) ||
                    world::hasSpecialBuildingCode(code))
                    continue;
                // Buildings with this flag are considered by one group type only.
                if (record && record->flag142 && type != kGroupKickButt) continue;
                if (isOneOf(code, {"BMFL", "BFOU", "BNOD", "BDDH", "BDLH", "BDDS", "BDNH", "BASH"})) continue;
                const char second = rules::typeCodeLetter(code, 1);
                if (second == 'T' || second == 'R') continue;
            }
            // Classes other than 1 and 2 pass with either kind of target.
            if ((attackClass == 1 && !ground) || (attackClass == 2 && !air)) continue;
            int score = (500 - groupDistance(mx, my, fig->tileX, fig->tileY)) * 2 + (o->id == member.seenTargetId ? 1 : 0);
            int kind = 1;
            if (o->kind == world::kBuilding) {
                if (static_cast<const world::Building&>(*o).stats.attackValues[0] > 0) {
                    kind = 2;
                    // The bonus outweighs distance, which costs 2 points a tile: an armed building
                    // 10 tiles away scores 980 + 1000 = 1980, an unarmed one 3 tiles away only
                    // 994.
                    score += 1000;
                }
            } else {
                const world::Order* order = headOrder(static_cast<const world::Unit&>(*o));
                world::GameObject* victim = order && order->type == world::kOrderStrike && reg ? reg->findObject(order->targetId) : nullptr;
                // The unit's current order decides: a strike against an own or allied object gives
                // level 3 and 2000 points, so at 20 tiles it scores 2960 and beats an armed
                // building. A group with a hero passes over units that do not strike its side.
                if (victim && alliedSides(ownSide, victim->side)) {
                    kind = 3;
                    score += 2000;
                } else if (hero) {
                    continue;
                }
            }
            level = std::max(level, kind);
            if (bestId < 0 || score > bestScore) {
                bestScore = score;
                bestId = o->id;
            }
        }
    }
    if (bestId >= 0 && level > 0) {
        member.threatLevel = static_cast<int16_t>(level);
        member.seenTargetId = static_cast<int16_t>(bestId);
        return level;
    }
    return 0;
}

// All members are scanned before any order is given, because the highest level found decides how
// the whole group reacts. Only when no one sees a threat do the orders of the attack state apply.
void ArmyGroup::runGroupMembers() {
    int level = 0;
    for (GroupMember& m : members)
        if (m.unitId >= 0) level = std::max(level, scanMemberThreats(m));
    if (level == 3) {
        supportAttackedMembers();
    } else if (level > 0) {
        focusGroupFire(level);
    } else {
        for (GroupMember& m : members)
            if (world::Unit* unit = memberUnit(m)) runMemberByState(m, *unit);
    }
}

// Each member strikes what threatens the nearest comrade at level 3. A member under such a threat
// itself is at distance 0 and so normally takes its own target.
void ArmyGroup::supportAttackedMembers() {
    world::ObjectRegistry* reg = registry();
    if (!reg) return;
    for (GroupMember& m : members) {
        world::Unit* unit = memberUnit(m);
        int ux = 0, uy = 0;
        if (!unit || !objectTile(*unit, ux, uy)) continue;
        const GroupMember* nearest = nullptr;
        int nearestDistance = 0;
        for (const GroupMember& other : members) {
            if (other.threatLevel != 3) continue;
            world::Unit* o = memberUnit(other);
            int ox = 0, oy = 0;
            if (!o || !objectTile(*o, ox, oy)) continue;
            const int d = groupDistance(ux, uy, ox, oy);
            if (!nearest || d < nearestDistance) {
                nearest = &other;
                nearestDistance = d;
            }
        }
        if (!nearest) continue;
        world::GameObject* target = reg->findObject(nearest->seenTargetId);
        // A member already striking this target is left alone, so its strike is not restarted.
        if (!target || headIs(*unit, world::kOrderStrike, target->id)) continue;
        unit->orderTarget(target, -1, 0, false, world::kPlaceReplace);
    }
}

// The first member at this level proposes its target, but one that still sees the target focused
// on before at the same level overrides it, which keeps the fire from hopping. If one member sees
// 12 and the next sees 7, its earlier focus, the group strikes 7.
void ArmyGroup::focusGroupFire(int level) {
    int32_t focus = -1;
    bool first = true;
    for (const GroupMember& m : members) {
        if (m.unitId < 0 || m.threatLevel != level) continue;
        if (first) {
            focus = m.seenTargetId;
            first = false;
        } else if (m.focusLevel == level && m.seenTargetId == m.focusTargetId) {
            focus = m.seenTargetId;
        }
    }
    world::ObjectRegistry* reg = registry();
    world::GameObject* target = reg && focus >= 0 ? reg->findObject(focus) : nullptr;
    if (!target) return;
    for (GroupMember& m : members) {
        world::Unit* unit = memberUnit(m);
        if (!unit) continue;
        // Stored for members at lower levels too, so the next update can recognise the focus
        // whoever sees it then.
        m.focusLevel = static_cast<int16_t>(level);
        m.focusTargetId = static_cast<int16_t>(focus);
        if (!headIs(*unit, world::kOrderStrike, focus)) unit->orderTarget(target, -1, 0, false, world::kPlaceReplace);
    }
}

void ArmyGroup::runMemberByState(GroupMember& /*member*/, world::Unit& unit) {
    const bool leader = unit.id == leaderId;
    // Without an attack under way the leader stands still and the others gather round it.
    if (mode != kGroupModeAttack || state == kGroupInitialising) {
        if (leader) cancelOrders(unit);
        else memberRejoin(unit);
        return;
    }
    world::GameObject* target = targetObject();
    int tx = 0, ty = 0;
    if (state == kGroupMoving) {
        if (!target || !objectTile(*target, tx, ty)) return;
        int ux = 0, uy = 0;
        // Members close to the leader march to the target with it, at the group's common speed;
        // those farther away catch up with the leader first.
        const bool near = objectTile(unit, ux, uy) && groupDistance(x, y, ux, uy) <= kFollowLeader;
        if (leader || near) {
            if (!headMovesTo(unit, tx, ty)) unit.orderMoveTo(tx, ty, speed, 0, false, world::kPlaceReplace);
        } else {
            memberRejoin(unit);
        }
    } else if (state == kGroupMainAction) {
        if (!target) return;
        // Only a conversion group facing a resource building or a code with T as its second letter
        // converts; it strikes other targets like the rest. The leader alone converts while the
        // others stay near it.
        bool converts = false;
        if (type == kGroupConversion && target->kind == world::kBuilding) {
            const auto& b = static_cast<const world::Building&>(*target);
            converts = b.producesResources() || rules::typeCodeLetter(b.code(), 1) == 'T';
        }
        if (converts) {
            if (leader) leaderConvertSite(unit);
            else memberRejoin(unit);
        } else if (!headIs(unit, world::kOrderStrike, target->id)) {
            unit.orderTarget(target, -1, 0, false, world::kPlaceReplace);
        }
    } else if (state == kGroupRegrouping) {
        const world::Order* order = headOrder(unit);
        if (leader) {
            // A strike in progress is not broken off for regrouping; otherwise the leader stops so
            // that the others can reach it.
            if (!order || order->type != world::kOrderStrike) cancelOrders(unit);
        } else if (order && order->type != world::kOrderStrike) {
            memberRejoin(unit);
        }
    }
}

void ArmyGroup::memberRejoin(world::Unit& unit) {
    int ux = 0, uy = 0;
    if (x < 0 || y < 0 || !objectTile(unit, ux, uy)) return;
    if (groupDistance(x, y, ux, uy) < kRejoinNear) return;
    const world::Order* order = headOrder(unit);
    // A move that already ends near the leader is good enough. Without this test each step of the
    // leader would replace the member's order.
    if (order && order->type == world::kOrderMove && groupDistance(x, y, order->x, order->y) < kRejoinNear) return;
    unit.orderMoveTo(x, y, speed, 0, false, world::kPlaceReplace);
}

void ArmyGroup::leaderConvertSite(world::Unit& leader) {
    int time = 0, radius = 0;
    if (!world::unitConversionParams(leader, time, radius)) return;
    // The spot is searched once and then kept across updates, until updateGroupState resets it on
    // entering the main action. While the search yields an x of -1 it is repeated on the next
    // update.
    if (convertX == -1) {
        const TilePoint spot = owner_->findConversionSpot(targetId, radius, leader.id);
        convertX = static_cast<int16_t>(spot.x);
        convertY = static_cast<int16_t>(spot.y);
    }
    int lx = 0, ly = 0;
    if (convertX < 0 || convertY < 0 || !objectTile(leader, lx, ly)) return;
    // Near means at most 2 tiles away on both axes, so the leader need not reach the exact tile.
    if (std::abs(lx - convertX) < kConvertNear && std::abs(ly - convertY) < kConvertNear) {
        const world::Order* order = headOrder(leader);
        // A conversion already at the head of the orders is left to run and not started over.
        if (!order || order->type != world::kOrderConvert) leader.startUnitConversion(0);
    } else if (!headMovesTo(leader, convertX, convertY)) {
        leader.orderMoveTo(convertX, convertY, speed, 0, false, world::kPlaceReplace);
    }
}

}  // namespace ai
