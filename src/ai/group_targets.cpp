/*
 * Picks what a computer player's army groups attack. Candidate tables, one per side plus one for
 * resource sites, hold scored objects and are reused until their lifetime runs out.
 * assignGroupTargets walks the groups and asks chooseGroupTarget for a table index; that call
 * rebuilds a stale table, measures reach from the group's leader and weighs the entries again for
 * this group. Reach costs sit in the buildings' waitCount, which the groups share, so they must be
 * read before the next leader is measured.
 */
#include "ai/group_targets.h"

#include <algorithm>
#include <limits>

#include "ai/ai_settings.h"
#include "ai/army_group_list.h"
#include "ai/computer_player.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/type_code.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/sector_graph.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {

namespace {

constexpr int kNeutralSide = 6;
constexpr int kPlayerSlots = 7;
// Scores are stored in 16-bit fields, so both signs stop at 32767.
constexpr int kScoreCap = 32767;
constexpr int kHomeWorth = 500;
constexpr int kUnitBase = 30, kUnitReach = 256;
constexpr int kCandidateBase = 700;
constexpr int kKeepBonus = 500;
constexpr int kCountedSlots = 10;
constexpr int kDefaultHeroTargetPercent = 50;
// Turns a resource number into its position in the planner's resourceNeed: 1 reads entry 3, 2
// reads entry 1, 3 reads entry 2.
constexpr int kResourceNeedIndex[4] = {0, 3, 1, 2};

world::ObjectRegistry* registry() { return world::objectRegistry(); }

// A side counts as its own ally, so the owner's own objects drop out of the searches by the same
// test.
bool alliedSides(int a, int b) { return a == b || game::sidesAllied(a, b); }

char letter(rules::TypeCode code, int i) { return rules::typeCodeLetter(code, i); }

bool codeIs(rules::TypeCode code, const char* text) { return code == rules::makeTypeCode(text); }

bool excludedSideCode(rules::TypeCode code) {
    for (const char* text : {"BFOU", "BNOD", "BDLH", "BDDH", "BDNH", "BDDS", "BMFL"})
        if (codeIs(code, text)) return true;
    return false;
}

bool destroyedBuilding(const world::GameObject& o) {
    return o.kind == world::kBuilding && static_cast<const world::Building&>(o).disabled != 0;
}

int16_t clampScore(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -kScoreCap, kScoreCap)); }

int resourceOfLetter(char c) {
    switch (c) {
    case 'G': return 0;
    case 'M': return 2;
    case 'S': return 1;
    case 'C': return 3;
    default: return 1;
    }
}

// The order of tests matters: BMFL must be matched before the general M, A, N, F rule, which would
// give it 25 instead of 250. Of the flat 250 values the earlier revision keeps only that one. For
// K the last digit counts: digit 2 gives (2 + 1) * 40 = 120.
int32_t buildingBase(const ComputerPlayer& owner, rules::TypeCode code) {
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    const char second = letter(code, 1);
    if (second == 'T') return 150;
    if (second == 'D' && !earlier) return 250;
    if (second == 'R') return resourceSiteValue(owner, resourceOfLetter(letter(code, 2)), letter(code, 3) - '0');
    if (codeIs(code, "BMFL") || (!earlier && (codeIs(code, "BASH") || codeIs(code, "BNOD") || codeIs(code, "BFOU"))))
        return 250;
    if (letter(code, 0) == 'B' && (second == 'M' || second == 'A' || second == 'N' || second == 'F')) return 25;
    if (second == 'K') return (letter(code, 3) - '0' + 1) * 40;
    if (second == 'W') return letter(code, 2) == 'T' ? 40 : 10;
    return 25;
}

// What a resource site near enemy start positions costs, or gains when far from all of them.
int32_t siteStartTerm(const ComputerPlayer& owner, int x, int y) {
    int32_t term = 0;
    for (int s = 0; s < kPlayerSlots; ++s) {
        const game::PlayerHeader& h = game::playerHeader(s);
        if (!h.active || alliedSides(owner.side(), s)) continue;
        // Each hostile start adds its own term, and distances from 60 to 80 add nothing. One start
        // 20 away and another 90 away give -100 + 40 = -60.
        const int d = groupDistance(x, y, h.startX, h.startY);
        if (d < 15) term -= 200;
        else if (d < 30) term -= 100;
        else if (d < 60) term -= 60;
        else if (d > 80) term += 40;
    }
    return term;
}

// A candidate entry of an object with the owner's estimates; false when it does not score.
bool makeCandidate(const ComputerPlayer& owner, world::GameObject& o, bool buildings, TargetCandidate& out) {
    int x = 0, y = 0;
    if (!objectTile(o, x, y)) return false;
    // The start term can push a site's score to zero or below; such an object stays out of the
    // table.
    const int32_t score = scoreTargetCandidate(owner, &o, buildings);
    if (score <= 0) return false;
    out = TargetCandidate{};
    out.x = static_cast<int16_t>(x);
    out.y = static_cast<int16_t>(y);
    out.defence = clampScore(owner.defenceAround(o, 0));
    out.objectId = static_cast<int16_t>(o.id);
    out.score = clampScore(score);
    return true;
}

}  // namespace

// Half the planner's need is doubled once per digit, then 10 is added: a need of 40 with digit 2
// gives (20 << 2) + 10 = 90. A resource outside 0 to 3 uses its own number as the need. The shift
// runs unsigned with its count masked to 0-31, and the sum is capped at the int32 maximum.
int32_t resourceSiteValue(const ComputerPlayer& owner, int resource, int digit) {
    int32_t need = resource;
    if (resource >= 0 && resource < 4) need = owner.planner().resourceNeed[kResourceNeedIndex[resource]] >> 1;
    const auto shifted = static_cast<int32_t>(static_cast<uint32_t>(need) << (static_cast<unsigned>(digit) & 31u));
    return static_cast<int32_t>(static_cast<int64_t>(shifted) + 10 > std::numeric_limits<int32_t>::max()
                                    ? std::numeric_limits<int32_t>::max()
                                    : shifted + 10);
}

// Worth of an object before any group is considered; 0 means no target. Buildings gain up to 500
// for closeness to the owner's home, fading out at distance 250: a base of 40 at distance 100
// gives 40 + 300 = 340. A unit with armour 20 at distance 56 gives 10 + 30 + 200 / 8 = 65.
int32_t scoreTargetCandidate(const ComputerPlayer& owner, const world::GameObject* object, bool buildings) {
    int x = 0, y = 0;
    if (!object || object->lifeState == world::kLifeDead || !objectTile(*object, x, y)) return 0;
    const int home = groupDistance(owner.homeX, owner.homeY, x, y);
    if (object->kind == world::kBuilding) {
        const auto& b = static_cast<const world::Building&>(*object);
        if (b.disabled) return 0;
        const rules::TypeCode code = b.code();
        // The lowest score makeCandidate still accepts, returned before the home bonus could raise
        // it.
        if (letter(code, 1) == 'L') return 1;
        int64_t score = buildingBase(owner, code);
        score += std::max(0, kHomeWorth - 2 * home);
        if (letter(code, 1) == 'R') score += siteStartTerm(owner, x, y);
        return static_cast<int32_t>(std::min<int64_t>(score, kScoreCap));
    }
    if (object->kind != world::kUnit || buildings) return 0;
    const auto& unit = static_cast<const world::Unit&>(*object);
    return unit.stats.armour / 2 + kUnitBase + std::max(0, kUnitReach - home) / 8;
}

// Decides whether a group stays on its target without a new search; a cost of -1 means it cannot
// be reached. With strength 200 an ordinary group stays while the cost is below 100. A hero group
// at 50 percent stays below 75 * 100 / 100 = 75, and only on a building.
bool keepsPresentTarget(bool hero, bool building, int cost, int strength, int heroTargetPercent) {
    if (cost == -1) return false;
    if (hero) return building && cost < (heroTargetPercent + 25) * (strength / 2) / 100;
    return cost < strength / 2;
}

// Meaningful only after markReachCosts has run for the group in question. Units carry no cost and
// report 0, so they never read as unreachable.
int reachCost(const world::GameObject& object) { return object.kind == world::kBuilding ? object.waitCount : 0; }

// On false no costs were measured, and the caller must leave waitCount out of its decision.
bool markReachCosts(int tileX, int tileY, int side) {
    world::WorldState* w = world::currentWorld();
    world::PathContext* paths = world::unitPathContext();
    world::ObjectRegistry* reg = registry();
    if (!w || !paths || !reg || !w->grid().inside(tileX, tileY)) return false;
    world::SectorRegion* start = w->grid().cellRegion(tileX, tileY, 1);
    if (!start) return false;
    // Clearing to -1 comes before the flood, so that a cost left by an earlier leader cannot pass
    // for a fresh one.
    for (int s = 0; s < kPlayerSlots; ++s)
        for (world::GameObject* o = reg->sideList(s); o; o = o->sideNext)
            if (o->kind == world::kBuilding) o->waitCount = -1;
    paths->sectors.floodRegions(start, world::kMoveGround, 1, side, true);
    return true;
}

void ArmyGroupList::refreshCandidates(int category) {
    if (category < 0 || category >= kTargetCategories) return;
    candidateCount[static_cast<size_t>(category)] = 0;
    if (category == kResourceSiteCategory) gatherResourceSites();
    else gatherSideCandidates(category);
    // Stamped even when nothing was found, so an empty table also lasts its full lifetime instead
    // of being rebuilt at each choice.
    refreshTime[static_cast<size_t>(category)] = platform::timeGetTime();
}

void ArmyGroupList::gatherSideCandidates(int side) {
    world::ObjectRegistry* reg = registry();
    if (!reg || side < 0 || side >= kPlayerSlots || alliedSides(owner_->side(), side)) return;
    bool buildings = false;
    // One building is enough to make units score 0 in the second loop, so a side's units become
    // candidates only when it has no building in its list. Buildings the second loop skips count
    // here too.
    for (world::GameObject* o = reg->sideList(side); o && !buildings; o = o->sideNext)
        buildings = o->kind == world::kBuilding;
    int16_t& count = candidateCount[static_cast<size_t>(side)];
    auto& table = candidates[static_cast<size_t>(side)];
    // Entries are taken in list order until the table is full; they are not sorted by score.
    for (world::GameObject* o = reg->sideList(side); o && count < kCandidatesPerCategory; o = o->sideNext) {
        if (o->kind == world::kBuilding && excludedSideCode(static_cast<const world::Building&>(*o).code())) continue;
        TargetCandidate entry;
        if (!makeCandidate(*owner_, *o, buildings, entry)) continue;
        if (destroyedBuilding(*o)) continue;
        entry.economyFlag = o->kind == world::kBuilding && static_cast<const world::Building&>(*o).producesResources();
        table[static_cast<size_t>(count++)] = entry;
    }
}

void ArmyGroupList::gatherResourceSites() {
    world::FigureMap* figures = world::figureMap();
    world::WorldState* w = world::currentWorld();
    if (!figures || !w) return;
    int16_t& count = candidateCount[kResourceSiteCategory];
    auto& table = candidates[kResourceSiteCategory];
    // Every row of the map, top to bottom: as many rows as the map is high.
    const int rows = std::min(w->grid().height, figures->figureRowCount());
    for (int row = 0; row < rows && count < kCandidatesPerCategory; ++row) {
        for (world::Figure* fig = figures->firstFigureInRow(row); fig && count < kCandidatesPerCategory; fig = fig->rowNext) {
            world::GameObject* o = fig->owner;
            if (!o || o->kind != world::kBuilding || alliedSides(owner_->side(), o->side)) continue;
            const rules::TypeCode code = static_cast<const world::Building&>(*o).code();
            if (letter(code, 0) != 'B' || letter(code, 1) != 'R' || destroyedBuilding(*o)) continue;
            TargetCandidate entry;
            if (!makeCandidate(*owner_, *o, true, entry)) continue;
            entry.economyFlag = 1;
            table[static_cast<size_t>(count++)] = entry;
        }
    }
}

void ArmyGroupList::assignGroupTargets(int cursorSlot) {
    for (auto& gp : groups) {
        if (!gp) continue;
        ArmyGroup& g = *gp;
        // Groups with a hero and groups without a mode are reconsidered on each call; the others
        // wait until the cursor reaches their slot.
        if (g.slot != cursorSlot && !g.groupHasHero() && g.mode != kGroupModeNone) continue;
        if (!g.ready) continue;
        // Must come before the category is read, since the category of most groups is the enemy
        // side itself.
        if (g.enemySide >= 0 && g.enemySide < kPlayerSlots && game::sideGameState(g.enemySide).out) g.chooseGroupEnemy();
        const int category = g.type == kGroupConversion ? kResourceSiteCategory : g.enemySide;
        const int index = chooseGroupTarget(g, category);
        // -2 keeps the present target and -1 clears it. An index of 0 or more also proves the
        // category valid, so the table access below needs no check of its own.
        if (index == -2) continue;
        if (index < 0) {
            g.setGroupTarget(kGroupModeNone, -1);
            continue;
        }
        const TargetCandidate& c = candidates[static_cast<size_t>(category)][static_cast<size_t>(index)];
        // An unchanged target is not set again, which leaves the group's current attack
        // undisturbed.
        if (c.objectId == g.targetId && g.mode != kGroupModeNone) continue;
        g.setGroupTarget(kGroupModeAttack, c.objectId);
    }
}

int ArmyGroupList::chooseGroupTarget(ArmyGroup& group, int category) {
    // A group without an enemy side (its owner has no enemy yet) has nothing to choose from.
    if (category < 0 || category >= kTargetCategories) return -1;
    world::ObjectRegistry* reg = registry();
    if (!reg) return -1;
    const size_t c = static_cast<size_t>(category);
    const uint32_t now = platform::timeGetTime();
    // The signed difference keeps the age test right when the 32-bit millisecond clock wraps
    // around.
    if (refreshTime[c] == kNeverBuilt || static_cast<int32_t>(now - (refreshTime[c] + kCandidateLifeMs)) > 0)
        refreshCandidates(category);
    auto& table = candidates[c];
    const int count = std::clamp<int>(candidateCount[c], 0, kCandidatesPerCategory);
    if (group.type == kGroupConversion && category == kResourceSiteCategory) {
        // Counted at each choice rather than at refresh, because groups can change targets while
        // the table lives on. The count includes the choosing group itself.
        for (int i = 0; i < count; ++i) {
            int n = 0;
            for (int s = 0; s < kCountedSlots; ++s)
                if (const ArmyGroup* other = this->group(s); other && other->targetId == table[static_cast<size_t>(i)].objectId) ++n;
            table[static_cast<size_t>(i)].groupsOnIt = static_cast<uint8_t>(n);
        }
    }
    bool reachAware = false;
    // Without a leader standing on a tile, reach stays unknown: no building is ruled out as
    // unreachable and the present target is not kept early.
    if (world::GameObject* leader = group.leaderId >= 0 ? reg->findObject(group.leaderId) : nullptr) {
        int lx = 0, ly = 0;
        if (objectTile(*leader, lx, ly)) reachAware = markReachCosts(lx, ly, leader->side);
    }
    const AiSettings* settings = group.settings();
    const int heroPercent = settings ? settings->heroTargetPercent() : kDefaultHeroTargetPercent;
    const bool economyTargets = settings && settings->economyTargets() != 0;
    const bool hero = group.groupHasHero();
    const int strength = group.strength;
    world::GameObject* present = group.targetId >= 0 ? reg->findObject(group.targetId) : nullptr;
    if (reachAware && group.mode == kGroupModeAttack && present &&
        keepsPresentTarget(hero, present->kind == world::kBuilding, reachCost(*present), strength, heroPercent))
        return -2;
    int best = -1;
    int64_t bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const TargetCandidate& cand = table[static_cast<size_t>(i)];
        // The table may be older than the world's state, so objects that have since vanished, died
        // or come to an allied side are dropped here.
        world::GameObject* o = reg->findObject(cand.objectId);
        int ox = 0, oy = 0;
        if (!o || o->lifeState == world::kLifeDead || alliedSides(owner_->side(), o->side)) continue;
        const bool building = o->kind == world::kBuilding;
        const int cost = reachCost(*o);
        if (reachAware && building && cost == -1) continue;
        const int64_t dv = static_cast<int64_t>(cand.defence) - strength;
        int64_t score = static_cast<int64_t>(cand.score) + kCandidateBase;
        if (reachAware && building) {
            // Only the part of half the cost above the group's strength counts. Cost 300, strength
            // 100 and defence 120 give over = 50 and dv = 20: a hero group at 50 percent loses 50
            // * (50 + 40) / 50 = 90, an ordinary one 25. A defence below the strength makes dv
            // negative and can raise a hero group's score.
            const int64_t over = std::max<int64_t>(cost / 2 - strength, 0);
            if (hero) score -= (100 - heroPercent) * (over + 2 * dv) / 50;
            else score -= over / 2;
        }
        if (cand.economyFlag) {
            if (group.type == kGroupConversion) {
                score += cand.defence == 0 ? 100 : -200;
                // Each group on a site costs 400, which spreads conversion groups out. The group's
                // own target is exempt, as the group would otherwise be penalised for its own
                // presence.
                if (cand.groupsOnIt > 0 && cand.objectId != group.targetId) score -= 400 * cand.groupsOnIt;
            } else if (economyTargets) {
                score -= 200;
            } else {
                // Without the economyTargets setting, only mine killer groups may take economy
                // buildings, and not those of side 6.
                if (group.type != kGroupMineKiller || o->side == kNeutralSide) continue;
                score += 100;
            }
        } else if (group.type == kGroupConversion || economyTargets) {
            score -= 200;
        } else if (group.type == kGroupMineKiller) {
            score -= 100;
        } else if (building && letter(static_cast<const world::Building&>(*o).code(), 1) == 'W' &&
                   letter(static_cast<const world::Building&>(*o).code(), 2) == 'T') {
            score += group.type == kGroupLongRange ? 200 : 100;
        } else {
            score += 50;
        }
        if (objectTile(*o, ox, oy)) score -= groupDistance(ox, oy, group.x, group.y);
        // The bonus stops a group from swinging between targets of similar worth; the other
        // candidates get a roll instead, which varies the choice.
        if (group.mode != kGroupModeNone && cand.objectId == group.targetId) score += kKeepBonus;
        else score += world::unitServices().localRoll(2, 100);
        // The first eligible candidate is taken even with a negative score, so -1 means that none
        // was eligible. On a tie the earlier entry stays.
        if (best < 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace ai
