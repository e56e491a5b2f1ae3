/*
 * Sorts a computer player's units into garrisons and up to kGroupSlots army groups, and gives each
 * group its role. One call of `updateArmyGroups` runs the groups, picks a target for one of them,
 * then walks the player's roster: a unit without a group is sent into a building while the
 * garrison quota lasts, or else joins the best scoring group or a new one. Group types and group
 * choice feed each other, because the choice filters on type and the types follow from the
 * members. The roster's `groupSlot` links a unit to its group, so it has to name an occupied slot
 * or be -1.
 */
#include "ai/army_group_list.h"

#include <algorithm>

#include "ai/ai_settings.h"
#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "core/revision.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/map_orders.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {

namespace {

// One entry of the garrison array stays free for the terminator with -1 free places.
constexpr int kGarrisonEntriesMade = kGarrisonPlaces - 1;
constexpr int kRangedFrom = 16;
constexpr int kBaseScore = 500, kSlowConverterBase = 450;
constexpr int kConverterSpeed = 3, kFastConverterSpeed = 8, kBesideConverterSpeed = 4;
constexpr int kLongRangeMembersLimit = 2;
constexpr int kStrongHitPoints = 100, kStrongCost = 50, kRecruitBonus = 50;
constexpr int kReadyReach = 20, kAnyReach = 100;
constexpr int kHeroGroupCrowd = 4, kHeroGroupBonus = 200;
constexpr int kSmallWorkerHitPoints = 50;
constexpr int kGarrisonLevelLimit = 2;
constexpr int kMineKillerLimit = 2;
constexpr int kConversionGroupMembers = 3;
constexpr int kMineKillerMembers = 3;
// Both tables are indexed by the table difficulty, 0 to 7, and hold chances out of ten: `roll(10)
// <= f` succeeds on f of the ten faces. At difficulty 5 they give 3 and 4.
constexpr int kF1[8] = {0, 0, 0, 1, 2, 3, 4, 5};
constexpr int kF2[8] = {0, 0, 1, 2, 3, 4, 5, 6};

world::ObjectRegistry* registry() { return world::objectRegistry(); }

bool hasEnterOrder(const world::Unit& unit) { return unit.orders.findRecordOfType(world::kOrderRepair) != nullptr; }

int roll(int sides) { return world::unitServices().localRoll(1, sides); }

}  // namespace

ArmyGroupList::ArmyGroupList(ComputerPlayer& owner) : owner_(&owner) { refreshTime.fill(kNeverBuilt); }

ArmyGroupList::~ArmyGroupList() { destroyArmyGroupList(); }

void ArmyGroupList::destroyArmyGroupList() {
    for (auto& g : groups) g.reset();
    groupCount = 0;
}

int ArmyGroupList::countGroups() const {
    int n = 0;
    for (const auto& g : groups)
        if (g) ++n;
    return n;
}

// Takes the lowest empty slot and returns it, or -1 when all are taken. The early exit trusts
// `groupCount`, so that count has to be right before units are handed out.
int ArmyGroupList::newArmyGroup() {
    if (groupCount >= kGroupSlots) return -1;
    for (int s = 0; s < kGroupSlots; ++s) {
        if (groups[static_cast<size_t>(s)]) continue;
        groups[static_cast<size_t>(s)] = std::make_unique<ArmyGroup>(s, *owner_);
        ++groupCount;
        return s;
    }
    return -1;
}

void ArmyGroupList::removeUnitFromGroup(int groupSlot, int32_t unitId) {
    if (ArmyGroup* g = group(groupSlot)) g->dropGroupMember(unitId);
}

void updateArmyGroups(ComputerPlayer& player) {
    if (player.armyGroups) player.armyGroups->updateArmyGroups();
}

// Does nothing when the player has no list or the slot has no group. The unit and the slot come in
// the opposite order to `removeUnitFromGroup`.
void removeFromArmyGroup(ComputerPlayer& player, int32_t unitId, int groupSlot) {
    if (player.armyGroups) player.armyGroups->removeUnitFromGroup(groupSlot, unitId);
}

void ArmyGroupList::updateArmyGroups() {
    // A group whose update returns false is destroyed here, which does not lower `groupCount`; the
    // recount further down does that.
    for (auto& g : groups)
        if (g && !g->updateArmyGroup()) g.reset();
    int steps = 0;
    // Finds the next occupied slot from the cursor, wrapping round. The step limit ends the search
    // when no group exists.
    while (!group(cursor) && steps < kGroupSlots) {
        cursor = static_cast<int16_t>((cursor + 1) % kGroupSlots);
        ++steps;
    }
    // Only one group per call is given a target; moving the cursor past it lets the groups take
    // turns.
    if (group(cursor)) {
        assignGroupTargets(cursor);
        cursor = static_cast<int16_t>((cursor + 1) % kGroupSlots);
    }
    // Must come before `distributeUnits`: with a stale count `newArmyGroup` could refuse although
    // slots were freed above.
    groupCount = static_cast<uint8_t>(countGroups());
    distributeUnits();
    assignGroupTypes();
    for (auto& g : groups)
        if (g) g->updateGroupReadiness();
}

// The wanted share of the eligible units, less those already inside or on their way, held between
// 0 and the free places. With 20 percent, 35 eligible and 4 inside it is 7 - 4 = 3, or 2 if only
// two places are free. The product is 64-bit so that a large percentage cannot overflow, and the
// upper bound is kept from going negative because `std::clamp` needs ordered bounds.
int ArmyGroupList::garrisonQuota(int percent, int eligible, int insideOrEntering, int freePlaces) {
    const int64_t quota = static_cast<int64_t>(percent) * eligible / 100 - insideOrEntering;
    return static_cast<int>(std::clamp<int64_t>(quota, 0, std::max(freePlaces, 0)));
}

// Works in two passes: the side's object list is counted to get the garrison quota, then the
// roster is walked to place each unit that has no group yet.
void ArmyGroupList::distributeUnits() {
    world::ObjectRegistry* reg = registry();
    if (!reg) return;
    const int side = owner_->side();
    int eligible = 0, insideOrEntering = 0;
    for (world::GameObject* o = reg->sideList(side); o; o = o->sideNext) {
        if (o->kind != world::kUnit) continue;
        const auto& unit = static_cast<const world::Unit&>(*o);
        // A unit inside only uses up quota, one on its way counts on both sides, and any other is
        // eligible only on move layer 0 with an entry value of 0. A unit without a type counts as
        // layer 0.
        if (unit.inside) {
            ++insideOrEntering;
        } else if (hasEnterOrder(unit)) {
            ++insideOrEntering;
            ++eligible;
        } else {
            const rules::ArmyType* t = unit.armyType();
            if (world::unitKind50EntryValue(unit) == 0 && (t ? t->moveLayer : 0) == 0) ++eligible;
        }
    }
    const int freePlaces = collectGarrisonPlaces();
    const AiSettings* settings = side >= 0 && side < kAiSettingsSlots && owner_->set()
                                     ? owner_->set()->settingsStore().existingAiSettings(side)
                                     : nullptr;
    // Without settings the whole distribution stops, so no unit joins a group either.
    if (!settings) return;
    int quota = garrisonQuota(settings->garrisonPercent(), eligible, insideOrEntering, freePlaces);
    world::Unit* hero = side >= 0 && side < world::kSideCount ? reg->sideHero[side] : nullptr;
    for (size_t i = 0; i < owner_->roster.size(); ++i) {
        RosterEntry& e = owner_->roster[i];
        if (e.request || (hero && hero->id == e.id && owner_->heroCalledHome)) continue;
        world::GameObject* o = e.id >= 0 ? reg->findObject(e.id) : nullptr;
        if (!o || o->kind != world::kUnit) continue;
        auto& unit = static_cast<world::Unit&>(*o);
        if (world::unitKind50EntryValue(unit) != 0 && unit.maxHitPoints(1) < kSmallWorkerHitPoints) continue;
        // A unit with a living group is left alone. If its group is gone the slot is cleared, but
        // the unit is placed on a later call at the earliest, not in this pass.
        if (e.groupSlot >= 0) {
            if (!group(e.groupSlot)) e.groupSlot = -1;
            continue;
        }
        const bool entering = hasEnterOrder(unit);
        const rules::ArmyType* t = unit.armyType();
        // `sendToGarrison` stands last because it gives an order, so every other condition has to
        // hold first. If it finds no building the quota stays as it is and the unit goes on to the
        // group choice below.
        if (quota > 0 && world::canBoard(unit) && !unit.isHero() && !unit.inside && !entering &&
            (settings->garrisonAllLevels() || (t && t->retinueValue <= kGarrisonLevelLimit)) && sendToGarrison(unit)) {
            --quota;
            continue;
        }
        if (unit.inside || entering) continue;
        const int slot = chooseGroupForUnit(unit);
        ArmyGroup* g = group(slot);
        if (!g) continue;
        const uint8_t before = g->memberCount;
        g->addGroupMember(unit.id);
        // An unchanged member count means the unit was not added, so its roster entry stays at -1
        // and it is tried again next time.
        if (g->memberCount == before) continue;
        owner_->roster[i].groupSlot = static_cast<int16_t>(slot);
        // Stats, types and readiness are brought up to date after each unit, in this order, since
        // the types are read from the group's counts and the next unit's choice reads all of them.
        g->refreshGroupStats();
        assignGroupTypes();
        g->updateGroupReadiness();
    }
}

// Filters out groups the unit does not suit, scores the rest and returns the best slot. Opens a
// new group when none is left, and returns -1 for a unit that is inside, entering or without a
// tile, or when no slot is free.
int ArmyGroupList::chooseGroupForUnit(world::Unit& unit) {
    int conversionGroups = 0;
    for (const auto& g : groups)
        if (g && g->type == kGroupConversion) ++conversionGroups;
    int ux = 0, uy = 0;
    if (unit.inside || hasEnterOrder(unit) || !objectTile(unit, ux, uy)) return -1;
    const int range = unitRange(unit);
    const bool ranged = range >= kRangedFrom;
    const bool converter = unitCanConvert(unit);
    // A hero starts its own group at once, and so does a converter while Conversion groups are
    // still wanted; existing groups are not looked at.
    if (unit.isHero() || (converter && conversionGroups < kConversionGroupWanted)) return newArmyGroup();
    const int speed = unit.moveSpeed(1);
    const int hitPoints = unit.hitPoints();
    const bool weak = unitIsWeak(unit);
    const int attackClass = unitAttackClass(unit);
    int bestSlot = -1, bestScore = 0;
    for (auto& gp : groups) {
        if (!gp) continue;
        ArmyGroup& g = *gp;
        // The search also changes state: a full group that is not yet ready is made ready in
        // passing.
        if (g.isGroupFull()) {
            if (!g.ready) g.setGroupReady();
            continue;
        }
        int score = kBaseScore;
        switch (g.type) {
        case kGroupConversion:
            if (speed < kConverterSpeed) continue;
            // A unit of speed 5 and 60 hit points scores 450 + 50 = 500 in a recruiting Conversion
            // group but 550 in a recruiting Normal one, so slower units go there only for want of
            // a better place.
            if (speed < kFastConverterSpeed) score = kSlowConverterBase;
            break;
        case kGroupLongRange:
            if (ranged && g.longRangeCount >= kLongRangeMembersLimit) continue;
            break;
        case kGroupGenerals:
            if (!unitHasGeneralFlag(unit)) continue;
            break;
        case kGroupSpecial:
            if (!unitHasSecondAiFlag(unit)) continue;
            break;
        case kGroupKickButt:
            if (hitPoints < kStrongHitPoints) continue;
            break;
        case kGroupNormal:
        case kGroupMineKiller:
            if (ranged) continue;
            break;
        default: break;
        }
        // Weak units and Weak groups keep to each other; only a Conversion group takes weak and
        // other units alike.
        if (g.type == kGroupWeak ? !weak : (g.type != kGroupConversion && weak)) continue;
        if (g.longRangeCount > 0) {
            if (converter) continue;
        } else if (g.converterCount > 0 && speed < kBesideConverterSpeed) {
            continue;
        }
        // Steers strong units to the roles that want them: with 120 hit points a recruiting Normal
        // group scores 500 - 50 + 50 = 500, a recruiting KickButt group 550.
        if (hitPoints >= kStrongHitPoints && g.type != kGroupKickButt && g.type != kGroupSpecial &&
            g.type != kGroupGenerals)
            score -= kStrongCost;
        if (g.mode == kGroupModeRecruit) score += kRecruitBonus;
        // Attack classes 1 and 3 need a group of move class 1, and class 2 needs move class 2. A
        // unit with attack class 0 passes for any group.
        if (((attackClass == 1 || attackClass == 3) && g.moveClass != 1) || (attackClass == 2 && g.moveClass != 2))
            continue;
        const bool hero = g.groupHasHero();
        const int d = groupDistance(ux, uy, g.x, g.y);
        // A ready group takes only units within 20 tiles, any other within 100. Groups with a hero
        // recruit at any distance.
        if (((g.ready && d > kReadyReach) || d > kAnyReach) && !hero) continue;
        if (hero) {
            // Beyond four members a hero group is considered only on a roll of 8, which keeps its
            // large bonus from drawing in every unit.
            if (g.memberCount > kHeroGroupCrowd && roll(8) != 8) continue;
            score += kHeroGroupBonus;
        }
        // The comparison is strict, so the lowest slot wins a tie.
        if (bestSlot < 0 || score > bestScore) {
            bestSlot = g.slot;
            bestScore = score;
        }
    }
    return bestSlot >= 0 ? bestSlot : newArmyGroup();
}

// Gives roles to groups of type None, in a fixed order in which the earlier steps have first pick.
// It runs after every placed unit as well as once per update, so the rolls are repeated for groups
// that are still None.
void ArmyGroupList::assignGroupTypes() {
    const int d = groupTableDifficulty(owner_->difficulty());
    const int f1 = kF1[d], f2 = kF2[d];
    const bool special = core::revision().id != core::RevisionId::Earlier;
    std::array<int, 16> count{};
    // A LongRange or Conversion group that has lost its last such member becomes None and can get
    // a new role below. This comes before the counting so that it no longer fills a place of its
    // old type.
    for (auto& g : groups) {
        if (!g) continue;
        if ((g->type == kGroupLongRange && g->longRangeCount == 0) || (g->type == kGroupConversion && g->converterCount == 0))
            g->type = kGroupNone;
    }
    for (auto& g : groups)
        if (g && g->type != kGroupNone && g->type >= 0 && g->type < 16) ++count[static_cast<size_t>(g->type)];
    // Every change of type after the count goes through here to keep `count` right for the later
    // limits. None is never counted.
    auto retype = [&](ArmyGroup& g, int16_t to) {
        if (g.type >= 0 && g.type < 16 && g.type != kGroupNone) --count[static_cast<size_t>(g.type)];
        g.type = to;
        ++count[static_cast<size_t>(to)];
    };
    // Unlike the steps below, this one also takes groups that already have another role, provided
    // they have at most three members and a converter.
    for (auto& g : groups) {
        if (count[kGroupConversion] >= kConversionGroupWanted) break;
        if (g && g->type != kGroupConversion && g->converterCount > 0 && g->memberCount <= kConversionGroupMembers)
            retype(*g, kGroupConversion);
    }
    for (auto& g : groups) {
        if (count[kGroupLongRange] >= kLongRangeGroupWanted) break;
        if (g && g->type == kGroupNone && g->longRangeCount > 0) retype(*g, kGroupLongRange);
    }
    auto firstLoneNone = [&](auto test) -> ArmyGroup* {
        for (auto& g : groups) {
            if (!g || g->type != kGroupNone || g->memberCount != 1) continue;
            world::Unit* u = g->firstMemberUnit();
            if (u && test(*u)) return g.get();
        }
        return nullptr;
    };
    // Generals and Special wait until a Normal group exists, and each is given only while there is
    // no group of that type. The candidate is a None group whose single member carries the
    // matching flag.
    if (count[kGroupNormal] > 0) {
        if (count[kGroupGenerals] == 0)
            if (ArmyGroup* g = firstLoneNone([](const world::Unit& u) { return unitHasGeneralFlag(u); }))
                retype(*g, kGroupGenerals);
        if (special && count[kGroupSpecial] == 0)
            if (ArmyGroup* g = firstLoneNone([](const world::Unit& u) { return unitHasSecondAiFlag(u); }))
                retype(*g, kGroupSpecial);
    }
    // Each lone strong unit gets its own roll until one succeeds, so at most one KickButt group
    // arises per call.
    if (f1 > 0) {
        for (auto& g : groups) {
            if (!g || g->type != kGroupNone || g->memberCount != 1) continue;
            world::Unit* u = g->firstMemberUnit();
            if (!u || u->hitPoints() < kStrongHitPoints) continue;
            if (roll(10) <= f1) {
                retype(*g, kGroupKickButt);
                break;
            }
        }
    }
    for (auto& g : groups) {
        if (!g || g->type != kGroupNone || g->memberCount != 1) continue;
        world::Unit* u = g->firstMemberUnit();
        if (u && unitIsWeak(*u)) retype(*g, kGroupWeak);
    }
    // Only the first None group rolls, whatever its size; the loop ends after it either way.
    for (auto& g : groups) {
        if (!g || g->type != kGroupNone) continue;
        if (roll(10) <= f1) retype(*g, kGroupLarge);
        break;
    }
    // The first None group with three or more members always gets a role here, Normal if the roll
    // fails or more than two MineKiller groups exist. Smaller groups stay None and go on growing.
    for (auto& g : groups) {
        if (!g || g->type != kGroupNone || g->memberCount < kMineKillerMembers) continue;
        const bool mineKiller = roll(10) <= f2 && count[kGroupMineKiller] <= kMineKillerLimit;
        retype(*g, mineKiller ? kGroupMineKiller : kGroupNormal);
        break;
    }
}

// Rebuilds the garrison array from the side's living buildings that can hold units and returns the
// sum of their free places. The walk stops when the array is full, so buildings further down the
// list are not in the sum.
int ArmyGroupList::collectGarrisonPlaces() {
    world::ObjectRegistry* reg = registry();
    int entries = 0, total = 0;
    for (world::GameObject* o = reg ? reg->sideList(owner_->side()) : nullptr; o && entries < kGarrisonEntriesMade;
         o = o->sideNext) {
        if (o->kind != world::kBuilding || o->lifeState == world::kLifeDead) continue;
        const auto& b = static_cast<const world::Building&>(*o);
        if (b.garrisonCapacity(true) <= 0) continue;
        const int inside = std::max<int>(b.garrisonCount, 0);
        const int freePlaces = kGarrisonUnits - inside;
        total += freePlaces;
        if (inside >= kGarrisonUnits) continue;
        int bx = 0, by = 0;
        objectTile(b, bx, by);
        GarrisonPlace& place = garrisons[static_cast<size_t>(entries++)];
        place.x = static_cast<int16_t>(bx);
        place.y = static_cast<int16_t>(by);
        place.freePlaces = freePlaces;
        place.buildingId = static_cast<int16_t>(b.id);
    }
    // Ends the list for `sendToGarrison`, which stops at -1; entries left from an earlier call may
    // lie behind it.
    garrisons[static_cast<size_t>(entries)].freePlaces = -1;
    return total;
}

// Orders the unit into the building with the lowest score and returns false, with no order given,
// if there is none.
bool ArmyGroupList::sendToGarrison(world::Unit& unit) {
    const GarrisonPlace* best = nullptr;
    int bestScore = 0;
    for (const GarrisonPlace& place : garrisons) {
        if (place.freePlaces == -1) break;
        if (place.freePlaces == 0) continue;
        // The roll reaches 200, so nearness to home is only a tendency: a building 10 tiles away
        // that rolls 150 scores 160 and loses to one 60 tiles away that rolls 30, at 90.
        const int score = groupDistance(owner_->homeX, owner_->homeY, place.x, place.y) + roll(200);
        if (!best || score < bestScore) {
            best = &place;
            bestScore = score;
        }
    }
    world::ObjectRegistry* reg = registry();
    world::GameObject* building = best && reg ? reg->findObject(best->buildingId) : nullptr;
    if (!building || building->kind != world::kBuilding) return false;
    world::OrderRequest request;
    request.targetSide = building->side;
    request.targetId = building->id;
    request.mode = world::kModeReplace;
    world::orderEnter(unit, request);
    return true;
}

}  // namespace ai
