/*
 * Runs one computer player's turn: it picks an enemy, guards the hero and the home tile, brings
 * the roster in line with the living objects, refreshes the build options, decides production and
 * hands army groups, requests and abilities to the stage hooks. takeComputerTurn is the entry and
 * its order matters: passive targets are read from the enemy chosen just before, and the roster is
 * synced before requests run. A passive player skips production and army groups and sends its idle
 * units at chosen targets instead. Grudges, the roster and the planner's resource sites carry over
 * from turn to turn. The searches around a tile share one walk over the figure rows.
 */
#include "ai/computer_player.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "ai/army_group_list.h"
#include "ai/computer_player_set.h"
#include "ai/player_stage_hooks.h"
#include "core/game_clock.h"
#include "core/revision.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/player_commands.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/sector_graph.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_shooting.h"
#include "world/world_state.h"

namespace ai {

namespace {

// Indexed by this player's own difficulty: the harder the player, the more a human side attracts
// it, from -5 at level 1 to 250 at level 6.
constexpr int kHumanBase[8] = {0, -5, -5, 20, 40, 75, 250, 50};
// Indexed by the other side's level, not by the choosing player's: a level 6 computer side starts
// at -125 and is rarely worth attacking.
constexpr int kComputerBase[8] = {0, 25, 15, -15, -30, -60, -125, -5};
// Right shifts applied to the grudge against a computer side, so a larger number makes the grudge
// count for less.
constexpr int kGrudgeShift[8] = {2, 2, 3, 4, 5, 6, 8, 10};
constexpr int kPlayerSides = 6;
constexpr int kDistanceBase = 300;
// The gap up to the recovery threshold keeps a hero near 200 hit points from being called home and
// released in turn.
constexpr int kWeakHeroHitPoints = 200;
constexpr int kRecoveredHeroHitPoints = 250;
constexpr int kConversionSearch = 32;
constexpr int kConversionReach = 1024;  // squared tiles
constexpr int kPassiveThreatCap = 70;
// Scores must beat this, so a candidate with a negative score is not taken, even when it is the
// sole one.
constexpr int kNoTargetScore = -1;
constexpr int kSmallArmy = 5, kSmallLimit = 15;
constexpr int kThreatRadius = 30;
constexpr int kConversionSpotFigures = 5;
// Larger than the best nearness score, so a spot that reaches one more unit wins over a nearer
// spot whatever the distance.
constexpr int kSpotFigureScore = 300;
constexpr int kSpotNearScore = 256;

world::ObjectRegistry* registry() { return world::objectRegistry(); }

bool sideActive(int s) { return game::playerHeader(s).active != 0; }
bool sideDefeated(int s) { return game::sideGameState(s).out != 0; }
bool computerSide(int s) { return s >= 0 && s < kComputerSlots && net::computerSideFlags()[static_cast<size_t>(s)] != 0; }

// A building carries its own code; other objects get theirs from the figure, and 0 when they have
// none.
rules::TypeCode codeOf(const world::GameObject& o) {
    if (o.kind == world::kBuilding) return static_cast<const world::Building&>(o).code();
    return o.figure ? o.figure->code : 0;
}

// Leaves x and y untouched and returns false for an object without a figure, so callers must test
// the result before using the tile.
bool tileOf(const world::GameObject& o, int& x, int& y) {
    if (!o.figure) return false;
    x = o.figure->tileX;
    y = o.figure->tileY;
    return true;
}

bool dead(const world::GameObject& o) { return o.lifeState == world::kLifeDead; }

int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x0 - x1), std::abs(y0 - y1)); }

int mapHeight() {
    world::WorldState* w = world::currentWorld();
    return w ? w->grid().height : 0;
}

// Runs f on every figure with an owner in the square of `radius` tiles around (cx, cy), clamped
// to the map, rows top to bottom and each row in x order.
template <typename F>
void forEachOwnedFigureAround(int cx, int cy, int radius, F f) {
    // Only the rows are clamped, because they index the map; the columns are merely compared with
    // each figure's tile, so bounds outside the map do no harm.
    world::FigureMap* figures = world::figureMap();
    if (!figures || radius < 0) return;
    const int y0 = std::max(0, cy - radius);
    const int y1 = std::min(figures->figureRowCount() - 1, cy + radius);
    const int x0 = cx - radius, x1 = cx + radius;
    for (int row = y0; row <= y1; ++row) {
        for (world::Figure* fig = figures->firstFigureInRow(row); fig;) {
            // The successor is read before f runs, so f may take the current figure off its row
            // without breaking the walk; it must leave the successor in place.
            world::Figure* next = fig->rowNext;
            if (fig->owner && fig->tileX >= x0 && fig->tileX <= x1) f(*fig, *fig->owner);
            fig = next;
        }
    }
}

int moveLayerOf(const world::Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    return type ? type->moveLayer : 0;
}

// Takes the width alone and keeps it within 1 to 3; a unit without a type counts as 1.
int footprintOf(const world::Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    return std::clamp<int>(type ? type->footprint.width : 1, 1, 3);
}

// Whatever is not a unit is cast to a building, so callers must pass one of these two kinds.
// Without a set, the outside value stands in for the type's own.
int32_t typeValueOf(const ComputerPlayerSet* set, const world::GameObject& o) {
    if (o.kind == world::kUnit) {
        const int index = static_cast<const world::Unit&>(o).typeIndex;
        return set ? set->unitTypeValue(index) : kOutsideTypeValue;
    }
    const int index = static_cast<const world::Building&>(o).typeIndex;
    return set ? set->buildingTypeValue(index) : kOutsideTypeValue;
}

// targetId counts only while hasTarget is set; an id left there without the flag does not make the
// building an attacker.
bool buildingTargets(const world::Building& b, const world::GameObject& target) {
    return b.buildingCanAttack() && b.hasTarget && b.targetId == target.id;
}

}  // namespace

int humanSideBase(int difficulty) { return difficulty >= 0 && difficulty < 8 ? kHumanBase[difficulty] : 0; }
int computerSideBase(int difficulty) { return difficulty >= 0 && difficulty < 8 ? kComputerBase[difficulty] : 0; }
// Level 7 has two results: 2 under the Earlier revision and 10 otherwise. A grudge of 2000 thus
// counts as 500 or as 1.
int grudgeShift(int difficulty) {
    if (difficulty < 1 || difficulty > 7) return 2;
    if (difficulty == 7 && core::revision().id == core::RevisionId::Earlier) return 2;
    return kGrudgeShift[difficulty];
}

ComputerPlayer::ComputerPlayer(int side, std::unique_ptr<ProductionPlanner> planner, ComputerPlayerSet* set)
    : side_(side), planner_(std::move(planner)), set_(set) {
    // The callback holds this, so the player must stay at the same address for as long as its
    // planner may call it.
    planner_->mergeFourUnits = [this] { playerStageHooks().mergeFourUnits(*this); };
    planner_->wantedUnit = -1;
    planner_->onceOnlyBuilt = 0;
    planner_->wishesChanged = 1;
    armyGroups = std::make_unique<ArmyGroupList>(*this);
}

// Open requests are cancelled in the destructor body, while the members the hook may reach through
// the player still exist.
ComputerPlayer::~ComputerPlayer() {
    for (RosterEntry& e : roster)
        if (e.request) playerStageHooks().cancelRequest(*this, e.request);
}

int ComputerPlayer::difficulty() const { return game::playerHeader(side_).aiLevel; }

// The neutral slot is passive whatever difficulty its header holds.
bool ComputerPlayer::passive() const { return side_ == kNeutralSlot || difficulty() == kPassiveDifficulty; }

// The guard belongs to the set, so while one player's turn runs, a call for another player of the
// same set returns at once and its turn is not counted. At difficulty 0 a player that is not
// passive gets its side behaviours run and nothing more.
void ComputerPlayer::takeComputerTurn() {
    if (set_ && set_->turnGuard) return;
    if (set_) set_->turnGuard = true;
    {
        platform::RecursiveLock lock(mutex_);
        world::ObjectRegistry* reg = registry();
        if (game::worldRunning() && reg) {
            // Waits for a running world, since the start tile and the resource buildings are read
            // here once and not collected again by later turns.
            if (firstTurn) {
                const game::PlayerHeader& header = game::playerHeader(side_);
                homeX = static_cast<int16_t>(header.startX);
                homeY = static_cast<int16_t>(header.startY);
                collectResourceSites();
                firstTurn = 0;
            }
            const bool isPassive = passive();
            world::runSideBehaviours(*reg, side_);
            if (difficulty() != 0 || isPassive) {
                PlayerStageHooks& hooks = playerStageHooks();
                constructionStarted = 0;
                // Set ahead of the other steps so that the whole turn, the replan check included,
                // works with a single time.
                planner_->turnTime = core::gameTime();
                chooseEnemy();
                guardHero();
                if (isPassive) choosePassiveTargets();
                defendHome();
                // Must come before the requests run: it drops entries of lost objects and cancels
                // their requests, and gives new objects an entry.
                syncRoster();
                hooks.runRequests(*this, false);
                refreshBuildingOptions();
                refreshUnitOptions();
                refreshResearchOptions();
                if (!isPassive) {
                    planner_->countKeeps();
                    // The sites' owners and worker numbers are brought up to date before the
                    // planner counts workers from them.
                    refreshResourceSites();
                    planner_->countResourceWorkers();
                    planner_->chooseTowerSite();
                    planner_->computeBuildingTargets();
                    decideProduction();
                    hooks.updateArmyGroups(*this);
                }
                const int32_t now = planner_->turnTime;
                // Zero means no replan has run yet. Afterwards the time must be strictly past
                // nextReplan; at exactly that time the player still waits. Conversions are tried
                // at the same pace.
                if (nextReplan == 0 || now - nextReplan > 0) {
                    replan();
                    ++replansRun;
                    nextReplan = now + kReplanPeriod;
                    startConversions();
                }
                hooks.runRequests(*this, true);
                hooks.useAbilitiesForPlayer(*this);
                hooks.tickDamagedBuildingTimer(*this);
                // Passive players do not reach the resignation test; the others give up only with
                // the option on and never for the local side.
                if (isPassive) {
                    sendIdleUnitsAtTargets();
                } else if (core::advancedOptions().aiCanResign && net::localSide() != side_ && shouldResign(true)) {
                    world::abandonSide(*reg, side_);
                    net::sendResignation(side_);
                }
            }
        }
        ++turnsTaken;
    }
    if (set_) set_->turnGuard = false;
}

// The limit is tested before adding, so one hit can carry a grudge past it; from then on further
// damage is ignored until chooseEnemy has worn it down. The sum is made in 64 bits and clamped, so
// a huge damage value cannot wrap.
void ComputerPlayer::addGrudge(int damage, int attackerSide) {
    if (attackerSide < 0 || attackerSide >= kComputerSlots) return;
    int32_t& g = grudge[static_cast<size_t>(attackerSide)];
    if (g >= kGrudgeLimit) return;
    g = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(g) + damage, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

// The neutral slot rolls among the active, undefeated sides and keeps its former enemy when there
// are none. Any other player scores its rivals and takes the highest; on a tie the lower side
// number stays, because a later one must be strictly better.
void ComputerPlayer::chooseEnemy() {
    world::ObjectRegistry* reg = registry();
    if (side_ == kNeutralSlot) {
        int candidates[kPlayerSides];
        int n = 0;
        for (int s = 0; s < kPlayerSides; ++s)
            if (sideActive(s) && !sideDefeated(s)) candidates[n++] = s;
        if (n == 0) return;
        const int roll = world::unitServices().localRoll(1, n);
        // The roll runs from 1 to n and the index from 0; the clamp keeps the index inside the
        // array even for a roll out of range.
        mainEnemy = static_cast<int16_t>(candidates[std::clamp(roll - 1, 0, n - 1)]);
        return;
    }
    const int previous = mainEnemy;
    int64_t best = kNoEnemyScore;
    mainEnemy = -1;
    for (int s = 0; s < kPlayerSides; ++s) {
        if (s == side_ || !sideActive(s) || sideDefeated(s) || game::sidesAllied(side_, s)) continue;
        if (!reg || !reg->sideList(s)) continue;
        int32_t& g = grudge[static_cast<size_t>(s)];
        // Grudges fade on each choice, twice as fast for the current enemy, which lets another
        // side take its place in time. The decay stops at 0 and comes before the scoring.
        if (g > 0) g -= (s == previous && g > 1) ? 2 : 1;
        const int64_t score = enemyScore(s).total;
        if (score > best) {
            best = score;
            mainEnemy = static_cast<int16_t>(s);
        }
    }
}

// Example: at own level 4, a human side with grudge 400, no rivalry and start tiles 100 apart
// scores 40 + (400 >> 2) + (300 - 100) / 2 = 240. A level 4 computer side in the same place scores
// -30 + (400 >> 5) + 100 = 82. The distance is the sum of the x and y differences, and from 300 on
// it adds nothing.
EnemyScore ComputerPlayer::enemyScore(int s) const {
    EnemyScore out;
    if (s < 0 || s >= kComputerSlots) return out;
    const int own = difficulty();
    const game::PlayerHeader& ownHeader = game::playerHeader(side_);
    const game::PlayerHeader& other = game::playerHeader(s);
    const bool computer = computerSide(s);
    out.base = computer ? computerSideBase(other.aiLevel) : humanSideBase(own);
    out.grudgePart = grudge[static_cast<size_t>(s)] >> (computer ? grudgeShift(own) : 2);
    out.rivalry = game::sideAggression(side_, s);
    const int64_t distance = std::llabs(static_cast<int64_t>(other.startX) - ownHeader.startX) +
                             std::llabs(static_cast<int64_t>(other.startY) - ownHeader.startY);
    out.distancePart = static_cast<int>(std::max<int64_t>(0, kDistanceBase - distance) >> 1);
    // The floor of 1 keeps an eligible side positive even when a low base outweighs the rest.
    out.total = std::max<int64_t>(1, static_cast<int64_t>(out.base) + out.grudgePart + out.rivalry + out.distancePart);
    return out;
}

// Finds one target per category among the main enemy's objects. Units compete only in the category
// of their move layer, buildings in all three, so a building can fill a category that has no
// units. The old targets are cleared first, so with no enemy all stay at -1.
void ComputerPlayer::choosePassiveTargets() {
    passiveTargets.fill(-1);
    world::ObjectRegistry* reg = registry();
    if (mainEnemy < 0 || !reg) return;
    world::PathContext* paths = world::unitPathContext();
    const int height = mapHeight();
    const bool flagGame = game::gameOptions().victoryCondition == 12;
    for (int category = 0; category < 3; ++category) {
        int best = kNoTargetScore;
        for (world::GameObject* o = reg->sideList(mainEnemy); o; o = o->sideNext) {
            // Objects inside another one are passed over, as are those without a figure, which
            // have no tile to score.
            if (dead(*o) || o->inside) continue;
            int x = 0, y = 0;
            if (!tileOf(*o, x, y)) continue;
            int score = 0;
            if (o->kind == world::kUnit) {
                const int layer = moveLayerOf(static_cast<const world::Unit&>(*o));
                const int unitCategory = layer == 1 ? 1 : layer == 2 ? 2 : 0;
                if (unitCategory != category) continue;
                score = 300;
            } else if (o->kind == world::kBuilding) {
                const rules::TypeCode code = codeOf(*o);
                const bool wall = rules::typeCodeLetter(code, 1) == 'W' && rules::typeCodeLetter(code, 2) != 'T';
                score = wall ? 0 : 150;
                // In this game mode the building starts so low that distance and threat would have
                // to make up 500 points before it could be chosen.
                if (flagGame && code == rules::makeTypeCode("BMFL")) score = -500;
            }
            // Example: on a map 256 high, a unit 56 tiles from home with threat 20 gets 300 + (256
            // - 56) / 2 + (70 - 20) = 450; an ordinary building there gets 300. Farther away than
            // the map is high, this part turns negative.
            score += (height - chebyshev(homeX, homeY, x, y)) >> 1;
            const int threat =
                paths ? paths->sectors.threatAt(side_, world::packTile(static_cast<int16_t>(x), static_cast<int16_t>(y))) : 0;
            if (threat <= kPassiveThreatCap) score += kPassiveThreatCap - threat;
            if (score > best) {
                best = score;
                passiveTargets[static_cast<size_t>(category)] = o->id;
            }
        }
    }
}

// Role 1 goes for the first target, role 3 for either by an even roll or for the one that exists,
// and the rest for the second. A unit whose target is missing or dead gets no order.
void ComputerPlayer::sendIdleUnitsAtTargets() {
    world::ObjectRegistry* reg = registry();
    if (!reg || (passiveTargets[0] < 0 && passiveTargets[1] < 0)) return;
    world::GameObject* targets[2] = {passiveTargets[0] >= 0 ? reg->findObject(passiveTargets[0]) : nullptr,
                                     passiveTargets[1] >= 0 ? reg->findObject(passiveTargets[1]) : nullptr};
    for (world::GameObject* o = reg->sideList(side_); o;) {
        world::GameObject* next = o->sideNext;
        if (o->kind == world::kUnit && o->lifeState == world::kLifeIdle) {
            auto& unit = static_cast<world::Unit&>(*o);
            const rules::ArmyType* type = unit.armyType();
            const int attackClass = type ? type->aiRole : 0;
            world::GameObject* target = nullptr;
            if (attackClass == 1) {
                target = targets[0];
            } else if (attackClass == 3) {
                if (targets[0] && targets[1]) target = targets[world::unitServices().localRoll(1, 2) - 1 == 0 ? 0 : 1];
                else target = targets[0] ? targets[0] : targets[1];
            } else {
                target = targets[1];
            }
            if (target && !dead(*target)) unit.orderTarget(target, -1, 0, false, world::kPlaceReplace);
        }
        o = next;
    }
}

// Reacts only to units already attacking something of this side within the home square; an enemy
// passing by is ignored. It runs before the roster is synced, so each entry may be out of date and
// is looked up and its side checked again before it gets an order.
void ComputerPlayer::defendHome() {
    world::ObjectRegistry* reg = registry();
    if (!reg || homeX < 0 || homeY < 0) return;
    forEachOwnedFigureAround(homeX, homeY, kHomeGuardRadius, [&](world::Figure&, world::GameObject& o) {
        if (o.kind != world::kUnit || o.side == side_ || game::sidesAllied(side_, o.side)) return;
        const auto& attacker = static_cast<const world::Unit&>(o);
        if (!attacker.attackTarget || attacker.attackTarget->side != side_) return;
        int ax = 0, ay = 0;
        if (!tileOf(o, ax, ay)) return;
        for (const RosterEntry& e : roster) {
            world::GameObject* own = reg->findObject(e.id);
            if (!own || own->kind != world::kUnit || own->side != side_ || own->lifeState != world::kLifeIdle) continue;
            int x = 0, y = 0;
            if (!tileOf(*own, x, y) || chebyshev(x, y, ax, ay) >= kHomeDefenceReach) continue;
            static_cast<world::Unit&>(*own).orderTarget(&o, -1, 0, false, world::kPlaceReplace);
        }
    });
}

// Works as a two-state switch in heroCalledHome. The recall needs both fewer than 200 hit points
// and an enemy aiming at the hero, and the move home is given only to a hero that stands in a
// group.
void ComputerPlayer::guardHero() {
    if (side_ < 0 || side_ >= kAiSettingsSlots || !set_) return;
    const AiSettings* settings = set_->settingsStore().existingAiSettings(side_);
    world::ObjectRegistry* reg = registry();
    if (!settings || !settings->heroGuard() || !reg) return;
    world::Unit* hero = reg->sideHero[side_];
    if (!hero || dead(*hero) || hero->hitPoints() <= 0) return;
    if (!heroCalledHome) {
        if (hero->hitPoints() < kWeakHeroHitPoints && defenceAround(*hero, 1) > 0) {
            heroCalledHome = 1;
            for (RosterEntry& e : roster) {
                if (e.id != hero->id || e.groupSlot < 0) continue;
                playerStageHooks().removeFromArmyGroup(*this, hero->id, e.groupSlot);
                // The move home carries 0 in its interrupt byte, so the recall lasts.
                hero->orderMoveTo(homeX, homeY, -1, 0, false, world::kPlaceReplace);
                break;
            }
        }
        return;
    }
    // The recall ends when the hero has no orders left, when it has at least 250 hit points and
    // nobody aims at it, or when an order with interrupt mode 1 leads its list, which the move
    // home does not carry.
    const world::ListRecord* head = hero->orders.head();
    if (!head) {
        heroCalledHome = 0;
    } else if (hero->hitPoints() >= kRecoveredHeroHitPoints && defenceAround(*hero, 1) == 0) {
        heroCalledHome = 0;
    } else if (head->order.interruptMode == 1) {
        heroCalledHome = 0;
    }
}

// Kept entries hold on to their request and group slot while their code is read anew. Objects that
// died, vanished or changed sides lose their entry, and an open request is cancelled with it.
void ComputerPlayer::syncRoster() {
    world::ObjectRegistry* reg = registry();
    if (!reg) return;
    // One mark per object id shows in a single step whether an object already has an entry, so the
    // second pass adds none twice.
    std::vector<uint8_t> marked(kRosterIdLimit, 0);
    std::vector<RosterEntry> kept;
    kept.reserve(roster.size());
    for (RosterEntry& e : roster) {
        world::GameObject* o = e.id >= 0 ? reg->findObject(e.id) : nullptr;
        if (o && o->side == side_ && !dead(*o)) {
            e.code = codeOf(*o);
            marked[static_cast<size_t>(e.id)] = 1;
            kept.push_back(e);
        } else if (e.request) {
            playerStageHooks().cancelRequest(*this, e.request);
        }
    }
    std::vector<RosterEntry> added;
    for (world::GameObject* o = reg->sideList(side_); o; o = o->sideNext) {
        if (dead(*o) || o->id < 0 || o->id >= kRosterIdLimit || marked[static_cast<size_t>(o->id)]) continue;
        marked[static_cast<size_t>(o->id)] = 1;
        RosterEntry e;
        e.id = static_cast<int16_t>(o->id);
        e.code = codeOf(*o);
        added.push_back(e);
    }
    // Each new entry goes to the head: the last one found leads.
    roster.clear();
    // Example: with 3 and 5 kept and 7, 9 and 12 found in that order, the roster becomes 12, 9, 7,
    // 3, 5.
    roster.insert(roster.end(), added.rbegin(), added.rend());
    roster.insert(roster.end(), kept.begin(), kept.end());
}

// Starts a conversion at the player's keeps only while it has no living unit able to convert. A
// keep also needs at least one building level of other sides' BR buildings in reach and no
// conversion under way.
void ComputerPlayer::startConversions() {
    world::ObjectRegistry* reg = registry();
    if (!reg) return;
    hasConverter = 0;
    for (world::GameObject* o = reg->sideList(side_); o && !hasConverter; o = o->sideNext) {
        if (o->kind != world::kUnit || dead(*o)) continue;
        int time = 0, radius = 0;
        if (world::unitConversionParams(static_cast<const world::Unit&>(*o), time, radius)) hasConverter = 1;
    }
    if (hasConverter) return;
    for (const RosterEntry& e : roster) {
        if (rules::typeCodeLetter(e.code, 1) != 'K') continue;
        world::GameObject* o = reg->findObject(e.id);
        if (!o || o->kind != world::kBuilding || o->side != side_ || dead(*o)) continue;
        auto& keep = static_cast<world::Building&>(*o);
        const world::ListRecord* first = keep.productionQueue.head();
        // A keep whose first order is of type 2 for a code not beginning with A is left to finish
        // it; other production may be cancelled below.
        if (first && first->order.type == 2 &&
            rules::typeCodeLetter(static_cast<rules::TypeCode>(first->order.targetId), 0) != 'A')
            continue;
        int kx = 0, ky = 0;
        if (!tileOf(keep, kx, ky)) continue;
        int levels = 0;
        forEachOwnedFigureAround(kx, ky, kConversionSearch, [&](world::Figure& fig, world::GameObject& other) {
            if (other.kind != world::kBuilding || other.side == side_) return;
            const rules::TypeCode code = codeOf(other);
            if (rules::typeCodeLetter(code, 0) != 'B' || rules::typeCodeLetter(code, 1) != 'R') return;
            const int dx = fig.tileX - kx, dy = fig.tileY - ky;
            // Cuts the search square down to a circle of 32 tiles: an offset of (20, 20) gives 800
            // and counts, (32, 32) gives 2048 and does not.
            if (dx * dx + dy * dy > kConversionReach) return;
            levels += std::max(0, levelDigit(code));
        });
        if (levels <= 0 || keep.conversionProgress() != 0) continue;
        // Running production is cancelled first to clear the keep for the conversion.
        if (keep.isProducing()) keep.cancelProduction();
        keep.startConversion();
    }
}

// Lists the resource buildings of all owners, since owned merely marks this player's. Each goes in
// at the front, so the list ends up in reverse order of the walk.
void ComputerPlayer::collectResourceSites() {
    world::FigureMap* figures = world::figureMap();
    if (!figures) return;
    figures->forEachFigure([&](world::Figure& fig) {
        world::GameObject* o = fig.owner;
        if (!o || o->kind != world::kBuilding) return;
        const auto& b = static_cast<const world::Building&>(*o);
        // Site ids are 16 bits wide, so a building whose id does not fit is left out rather than
        // stored under a cut-off number.
        if (!b.producesResources() || b.id < 0 || b.id > std::numeric_limits<int16_t>::max()) return;
        ResourceSite site;
        site.id = static_cast<int16_t>(b.id);
        site.x = fig.tileX;
        site.y = fig.tileY;
        site.kind = static_cast<uint8_t>(std::max<int>(0, b.resourceKindProduced()));
        site.owned = b.side == side_;
        // The slash stands just before 0 in the character table, so the digit 0 becomes level 1
        // and the digit 1 becomes level 2.
        site.level = static_cast<uint8_t>(rules::typeCodeLetter(b.code(), 3) - '/');
        planner_->resourceSites.insert(planner_->resourceSites.begin(), site);
    });
}

// Removes sites whose building is dead or gone and updates the rest; it adds none.
void ComputerPlayer::refreshResourceSites() {
    world::ObjectRegistry* reg = registry();
    if (!reg) return;
    std::vector<ResourceSite>& sites = planner_->resourceSites;
    for (auto it = sites.begin(); it != sites.end();) {
        world::GameObject* o = reg->findObject(it->id);
        if (!o || o->kind != world::kBuilding || dead(*o)) {
            it = sites.erase(it);
            continue;
        }
        const auto& b = static_cast<const world::Building&>(*o);
        const uint8_t owned = b.side == side_;
        // Only a change between this side and any other counts here; a building passing between
        // two other sides keeps its carrier count.
        if (owned != it->owned) {
            it->owned = owned;
            it->workers = 0;
            it->carriersSent = 0;
        }
        it->depleted = b.exhausted != 0;
        // An exhausted site reports 8 workers whatever its garrison; otherwise the garrison is
        // clamped to fit the byte.
        it->workers = it->depleted ? 8 : static_cast<uint8_t>(std::clamp<int>(b.garrisonCount, 0, 255));
        ++it;
    }
}

// Searches the tiles at table distance exactly radius - 1 from the target for one the unit can
// stand on and reach, preferring spots with many units of other sides in range. If none qualifies,
// or an object, figure or type is missing, the result is a default TilePoint.
TilePoint ComputerPlayer::findConversionSpot(int32_t targetId, int radius, int32_t unitId) const {
    world::ObjectRegistry* reg = registry();
    world::WorldState* w = world::currentWorld();
    if (!reg || !w) return {};
    world::GameObject* target = reg->findObject(targetId);
    world::GameObject* unitObject = reg->findObject(unitId);
    if (!target || !unitObject || unitObject->kind != world::kUnit) return {};
    const auto& unit = static_cast<const world::Unit&>(*unitObject);
    if (!unit.armyType()) return {};
    int tx = 0, ty = 0, ux = 0, uy = 0;
    if (!tileOf(*target, tx, ty) || !tileOf(unit, ux, uy)) return {};
    const int r = radius - 1;
    const int layer = moveLayerOf(unit);
    const int size = footprintOf(unit);
    // There are two area classes here, so footprints 2 and 3 share the second. The flood start and
    // the tile tests must use the same class.
    const int areaClass = std::min(size, 2);
    world::MovementGrid& grid = w->grid();
    world::PathContext* paths = world::unitPathContext();
    const bool regions = layer != 1;
    if (regions) {
        world::SectorRegion* start = grid.cellRegion(ux, uy, areaClass);
        if (!start || !paths) return {};
        // The flood has to run before floodReached is asked in the loop below. Move layer 1 skips
        // both and is held back by the passable test alone.
        paths->sectors.startFlood(start, layer, areaClass);
    }
    TilePoint seen[kConversionSpotFigures];
    int seenCount = 0;
    forEachOwnedFigureAround(tx, ty, 2 * r, [&](world::Figure& fig, world::GameObject& o) {
        // Keeps the first five units met from the top row down, not the nearest five; this bounds
        // the work done for each tile.
        if (seenCount >= kConversionSpotFigures || o.kind != world::kUnit || o.side == unit.side) return;
        seen[seenCount++] = {fig.tileX, fig.tileY};
    });
    const int x0 = std::max(0, tx - r), x1 = std::min(grid.width - 1, tx + r);
    const int y0 = std::max(0, ty - r), y1 = std::min(grid.height - 1, ty + r);
    TilePoint best;
    int bestScore = std::numeric_limits<int>::min();
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (tableDistance(x - tx, y - ty) != r) continue;
            if (!grid.passableIgnoringUnits(x, y, size, layer)) continue;
            if (regions && !paths->sectors.floodReached(grid.cellRegion(x, y, areaClass))) continue;
            // Example: a tile 20 steps from the unit with nobody in range scores 236, one 60 steps
            // away with a single unit in range 196 + 300 = 496. Equal scores keep the tile found
            // first, with the lowest x and then the lowest y.
            int score = std::max(0, kSpotNearScore - chebyshev(ux, uy, x, y));
            for (int i = 0; i < seenCount; ++i)
                if (tableDistance(seen[i].x - x, seen[i].y - y) <= r) score += kSpotFigureScore;
            if (score > bestScore) {
                bestScore = score;
                best = {x, y};
            }
        }
    }
    return best;
}

// Sums the type values of hostile units and buildings near the object. Mode 1 counts only those
// aiming at it; any other mode counts all and doubles the aiming ones. With 40 aiming and 30 not,
// mode 1 gives 40 and the others 110.
int32_t ComputerPlayer::defenceAround(const world::GameObject& object, int mode) const {
    int radius = 0;
    if (object.kind == world::kBuilding) {
        const rules::BuildingType* type = static_cast<const world::Building&>(object).type();
        radius = (type ? type->footprint.height : 0) + 12;
    } else if (object.kind == world::kUnit) {
        // The footprint widens the search, so a unit looks 17 to 19 tiles around itself.
        radius = footprintOf(static_cast<const world::Unit&>(object)) + 16;
    } else {
        return 0;
    }
    int cx = 0, cy = 0;
    if (!tileOf(object, cx, cy)) return 0;
    int64_t total = 0;
    forEachOwnedFigureAround(cx, cy, radius, [&](world::Figure&, world::GameObject& o) {
        if (o.inside || o.side == kNeutralSlot || o.side == side_ || game::sidesAllied(side_, o.side)) return;
        bool aimed = false;
        if (o.kind == world::kUnit) aimed = static_cast<const world::Unit&>(o).attackTarget == &object;
        else if (o.kind == world::kBuilding) aimed = buildingTargets(static_cast<const world::Building&>(o), object);
        else return;
        const int32_t value = typeValueOf(set_, o);
        if (mode == 1) {
            if (aimed) total += value;
        } else {
            total += aimed ? 2 * static_cast<int64_t>(value) : value;
        }
    });
    // Summed in 64 bits and capped, so a crowded area gives the largest int32 value instead of
    // wrapping to a negative one.
    return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

// Unlike defenceAround, it asks about a tile, not an object, so nobody's aim matters: hostile
// units count in full, and buildings only if they can attack.
int32_t ComputerPlayer::threatAround(int x, int y) const {
    int64_t total = 0;
    forEachOwnedFigureAround(x, y, kThreatRadius, [&](world::Figure&, world::GameObject& o) {
        if (o.inside || o.side == kNeutralSlot || o.side == side_ || game::sidesAllied(side_, o.side)) return;
        if (o.kind == world::kUnit) total += typeValueOf(set_, o);
        else if (o.kind == world::kBuilding && static_cast<const world::Building&>(o).buildingCanAttack())
            total += typeValueOf(set_, o);
    });
    return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

// Only a side with no hero, at most 5 units and a limit of at most 15 can give up, and only under
// victory condition 0.
bool ComputerPlayer::shouldResign(bool alliesMustAgree) const {
    world::ObjectRegistry* reg = registry();
    if (!reg || side_ < 0 || side_ >= kPlayerSides) return false;
    const int64_t ownSize = reg->armySize[side_], ownLimit = reg->armyLimit[side_];
    if (reg->sideHero[side_] || ownSize > kSmallArmy || ownLimit > kSmallLimit ||
        game::gameOptions().victoryCondition != 0)
        return false;
    for (int s = 0; s < kPlayerSides; ++s) {
        if (s == side_ || !sideActive(s) || sideDefeated(s)) continue;
        if (alliesMustAgree && game::sidesAllied(side_, s)) {
            if (!net::controlsPlayer(s) || !computerSide(s) || reg->sideHero[s] || reg->armySize[s] > kSmallArmy ||
                reg->armyLimit[s] > kSmallLimit)
                return false;
        } else if (reg->armySize[s] > 10 * ownSize || reg->armyLimit[s] > 2 * ownLimit) {
            return true;
        }
    }
    return false;
}

}  // namespace ai
