/*
 * Turns a computer player's production wishes into requests and carries them through to their end.
 * runRequests works in two modes: one steps the requests that roster entries already hold, the
 * other gives idle entries a new one from chooseTask, which matches what the executor can make
 * against the planner's wish list. stepRequest then moves a produce, construct, gather or
 * transform request through its numbered steps. A request under way may hold planner counts and a
 * reserved footprint, so these must be given back before it is dropped. mergeFourUnits works
 * outside this cycle and gives its orders directly.
 */
#include "ai/production_requests.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "ai/ai_settings.h"
#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/player_stage_hooks.h"
#include "ai/production_planner.h"
#include "core/game_clock.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/ability_commands.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/map_orders.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/placement.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {

using rules::makeTypeCode;
using rules::typeCodeLetter;

namespace {

// All bits set means "no code". It is kept apart from 0, which addUnitCandidates treats as a gap
// to skip, while this value ends a tier's list.
constexpr TypeCode kNoCode = static_cast<TypeCode>(-1);
constexpr int kWishRollSides = 30;
constexpr int kSiteRollSides = 30;
constexpr int kMinFreeWorkers = 3;
constexpr int kGathererHitPointLimit = 120;
constexpr int kSiteCrowd = 8;
// Tied to the nearness bonus 20 - d / 4 in chooseGathering: at distance 83 the bonus is 20 - 20 =
// 0, at 84 it would be 20 - 21 = -1. Change both together, or distant sites start to lose points.
constexpr int kNearSiteReach = 84;
constexpr int kHomeThreatLimit = 300;
// Far below kHomeThreatLimit, so a freshly picked home does not start out close to the threat that
// would cause another move.
constexpr int kNewHomeThreatLimit = 50;
constexpr int kHomeTries = 20;
constexpr int kHomeEdge = 10;
constexpr int kSiteArea = 50;
constexpr int kMergeCount = 4;
// Zero-based index into the cost and stock arrays, so 2 is the third resource.
constexpr int kMergeCostResource = 2;

char letter(TypeCode code, int position) { return typeCodeLetter(code, position); }
bool isResearchCode(TypeCode code) { return letter(code, 0) == 'P' || letter(code, 0) == 'R'; }
// The fourth letter is left out, so all codes that begin with BWT count as towers.
bool isTowerCode(TypeCode code) { return letter(code, 0) == 'B' && letter(code, 1) == 'W' && letter(code, 2) == 'T'; }
// The third letter is not tested; the first two must be AT and the last X.
bool isOnceOnlyUnit(TypeCode code) { return letter(code, 0) == 'A' && letter(code, 1) == 'T' && letter(code, 3) == 'X'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x0 - x1), std::abs(y0 - y1)); }
int roll(int sides) { return world::unitServices().localRoll(1, sides); }

world::MovementGrid* grid() {
    world::WorldState* w = world::currentWorld();
    return w ? &w->grid() : nullptr;
}

// A building carries its code itself, a unit has it on its figure. An object without a figure
// gives 0, which is not kNoCode.
TypeCode codeOf(const world::GameObject& o) {
    if (o.kind == world::kBuilding) return static_cast<const world::Building&>(o).code();
    return o.figure ? o.figure->code : 0;
}

// The living object of the player's side with this id, or null.
world::GameObject* ownObject(const ComputerPlayer& player, int32_t id) {
    world::ObjectRegistry* reg = world::objectRegistry();
    if (!reg || id < 0) return nullptr;
    world::GameObject* o = reg->findObject(id);
    if (!o || o->side != player.side() || o->lifeState == world::kLifeDead) return nullptr;
    return o;
}
world::Unit* asUnit(world::GameObject* o) { return o && o->kind == world::kUnit ? static_cast<world::Unit*>(o) : nullptr; }
world::Building* asBuilding(world::GameObject* o) {
    return o && o->kind == world::kBuilding ? static_cast<world::Building*>(o) : nullptr;
}

// An empty queue reads as order type 0, so callers can compare the result without testing the
// queue first.
int headOrderType(const world::Unit& unit) { return unit.orders.empty() ? 0 : unit.orders.head()->order.type; }

// Footprint width squeezed into 1 to 3 for the grid's region lookup: a width of 5 gives 3, and a
// unit without a type record counts as 1.
int sizeClassOf(const world::Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    return std::clamp<int>(type ? type->footprint.width : 1, 1, 3);
}

// What turning a unit of code `from` into `code` costs the side.
bool conversionCost(TypeCode code, TypeCode from, int side, rules::CostRecord& cost) {
    // The query keeps a pointer to the caller's record, and typeCost's result is handed back as it
    // is. Callers read the costs only when this returns true.
    rules::CostQuery query;
    query.code = code;
    query.builder = from;
    query.player = static_cast<int16_t>(side);
    query.record = &cost;
    return rules::typeCost(query);
}

bool isBuilder(const world::Unit& unit) { return world::unitKind50EntryValue(unit) != 0; }

// Gather requests store the site's id, not a pointer, and look it up again at each use. A null
// result therefore has to be handled by every caller.
ResourceSite* findSite(ProductionPlanner& planner, int32_t id) {
    for (ResourceSite& site : planner.resourceSites)
        if (site.id == id) return &site;
    return nullptr;
}

// A producing building of O's family at O's level or below: the same first three letters and,
// when both codes end in a digit, a digit not above O's.
bool sameFamilyAtOrBelow(TypeCode producer, TypeCode own) {
    // The mask keeps the first three letters; the fourth sits in the top byte. For an own code
    // ending in 3, a producer ending in 2 or 3 passes and one ending in 4 does not. If either code
    // lacks a final digit, the shared letters are enough.
    if (producer == kNoCode || (producer & 0xFFFFFFu) != (own & 0xFFFFFFu)) return false;
    const char p = letter(producer, 3), o = letter(own, 3);
    return !(isDigit(p) && isDigit(o)) || p <= o;
}

// Something an executor could do: the code to match against the wishes, and the request kind that
// decides which step function will run it.
struct Candidate {
    TypeCode code;
    uint8_t kind;
};

// Collects the units, research and next level that a building of this code can offer. Nothing is
// added when the planner has no option in use for the code. Whether a candidate is wanted is
// settled later, in chooseTask.
void addBuildingCandidates(ProductionPlanner& planner, TypeCode own, std::vector<Candidate>& out) {
    const int b = planner.buildingOptionIndex(own);
    if (b < 0 || !planner.buildingOptions[b].inUse) return;
    const BuildingOption& option = planner.buildingOptions[b];
    for (int u = 0; u < planner.unitOptionCount && u < kMaxUnitOptions; ++u) {
        const UnitOption& unit = planner.unitOptions[u];
        // AEAX is held back from ordinary production; mergeFourUnits handles it as the result of
        // joining four AEBX units.
        if (option.producesUnit[u] && unit.enabled && unit.code != makeTypeCode("AEAX"))
            out.push_back({unit.code, kRequestProduce});
    }
    for (int r = 0; r < planner.researchOptionCount && r < kMaxResearchOptions; ++r) {
        const ResearchOption& research = planner.researchOptions[r];
        if (research.researchable && sameFamilyAtOrBelow(planner.producingBuilding(research.code), own))
            out.push_back({research.code, kRequestProduce});
    }
    // The next level must be the very next table entry and have the same code with its last digit
    // raised by one. Adding 1 << 24 raises the fourth letter, so a code ending in 1 looks for the
    // one ending in 2. The digit < 9 test keeps the sum from running past the character 9.
    const int digit = levelDigit(own);
    if (digit >= 0 && digit < 9 && b + 1 < planner.buildingOptionCount) {
        const BuildingOption& higher = planner.buildingOptions[b + 1];
        if (higher.inUse && higher.code == own + (TypeCode{1} << 24)) out.push_back({higher.code, kRequestProduce});
    }
}

void addUnitCandidates(ComputerPlayer& player, const world::Unit& unit, TypeCode own, std::vector<Candidate>& out) {
    ProductionPlanner& planner = player.planner();
    if (isBuilder(unit)) {
        const bool hero = unit.isHero();
        // An ordinary builder needs a unit option of its own. A hero builds only while the side
        // has no worker source, and then only from the first tier, so it gets a stranded side
        // going again without taking over the workers' job.
        if ((!hero && planner.unitOptionIndex(own) >= 0) || (hero && !hasWorkerSource(player))) {
            for (int tier = 0; tier < (hero ? 1 : kConstructionTiers); ++tier)
                for (int i = 0; i < kConstructionCodes; ++i) {
                    const TypeCode code = planner.constructionCodes[tier][i];
                    // kNoCode ends this tier's list, while a 0 is merely an empty slot with more
                    // codes possibly behind it.
                    if (code == kNoCode) break;
                    if (code != 0) out.push_back({code, kRequestConstruct});
                }
        }
    }
    // Transformations are offered to any unit with a row in transformTargets, builder or not.
    TypeCode targets[3];
    const int n = transformTargets(own, targets);
    for (int i = 0; i < n; ++i) out.push_back({targets[i], kRequestTransform});
}

// A gathering task for a builder that found no wish: the best own resource site with room.
ProductionRequest* chooseGathering(ComputerPlayer& player, const world::Unit& unit, TypeCode own) {
    ProductionPlanner& planner = player.planner();
    // Counts living workers whose current order is not to garrison. With fewer than three of them
    // nobody new is sent to gather, which leaves hands free for construction.
    int free = 0;
    for (const RosterEntry& e : player.roster) {
        if (e.code != planner.workerCode) continue;
        const world::Unit* worker = asUnit(ownObject(player, e.id));
        if (worker && headOrderType(*worker) != world::kOrderGarrison) ++free;
    }
    if (free < kMinFreeWorkers || own == makeTypeCode("AEBX") || unit.carrierKind() == 0) return nullptr;
    if (planner.unitOptionIndex(own) < 0 && unit.isHero()) return nullptr;
    // A unit other than the worker may gather only if its base hit points are below 120, which
    // keeps sturdier units out of this job. For the worker itself, owned plus ordered must exceed
    // three, so the fourth is the first that can be spared.
    if (own != planner.workerCode) {
        const rules::ArmyType* type = unit.armyType();
        if (!type || type->baseStats[rules::kHitPoints] >= kGathererHitPointLimit) return nullptr;
    } else {
        const int w = planner.workerPosition;
        if (w < 0 || planner.unitOptions[w].owned + planner.unitOptions[w].ordered <= kMinFreeWorkers) return nullptr;
    }
    const ResourceSite* best = nullptr;
    int bestScore = INT_MIN;
    for (const ResourceSite& site : planner.resourceSites) {
        // Carriers still on their way count like workers already there, so a site with 5 workers
        // and 3 sent is full. The kind test guards the index into resourceNeed below.
        if (!site.owned || site.workers + site.carriersSent >= kSiteCrowd || site.kind >= kResourceKinds) continue;
        const int d = chebyshev(site.x, site.y, unit.tileX(), unit.tileY());
        // A quarter of the need, plus up to 20 for nearness, plus a roll that spreads units over
        // similar sites. A need of 40 at distance 40 gives 10 + 10 before the roll; from distance
        // 84 on nearness adds nothing.
        const int score = (planner.resourceNeed[site.kind] >> 2) + (d < kNearSiteReach ? 20 - d / 4 : 0) + roll(kSiteRollSides);
        if (!best || score > bestScore) {
            best = &site;
            bestScore = score;
        }
    }
    if (!best) return nullptr;
    auto* request = new ProductionRequest;
    request->kind = kRequestGather;
    request->executor = static_cast<int16_t>(unit.id);
    // For a gather request the code field holds the site's id, not a type code. Anything that
    // reads code must look at kind first.
    request->code = static_cast<uint32_t>(best->id);
    request->values[0] = best->x;
    request->values[1] = best->y;
    return request;
}

// The production of a code is counted (units ordered, research under way, buildings under way);
// false, with nothing counted, for a once-only unit already begun and a code without an option.
bool beginProduction(ComputerPlayer& player, ProductionRequest& request) {
    ProductionPlanner& planner = player.planner();
    const TypeCode code = request.code;
    // Tested before any count is raised, so a refusal leaves nothing to give back.
    if (isOnceOnlyUnit(code) && planner.onceOnlyBuilt) return false;
    if (letter(code, 0) == 'A') {
        const int u = planner.unitOptionIndex(code);
        if (u < 0) return false;
        ++planner.unitOptions[u].ordered;
    } else if (letter(code, 0) == 'B') {
        const int b = planner.buildingOptionIndex(code);
        if (b < 0) return false;
        ++planner.buildingOptions[b].underWay;
    } else if (isResearchCode(code)) {
        const int r = planner.researchOptionIndex(code);
        if (r < 0) return false;
        planner.researchOptions[r].underWay = 1;
    } else {
        return false;
    }
    // From here on the counts are held; cancelProduce takes them back and sets done again.
    request.done = 0;
    return true;
}

// Step 0 counts and starts the production, later steps only wait for the building. A false result
// means the counts are already settled and the caller may drop the request.
bool stepProduce(ComputerPlayer& player, ProductionRequest& request, world::Building& building) {
    ProductionPlanner& planner = player.planner();
    if (request.step == 0) {
        if (!beginProduction(player, request)) {
            // Nothing was counted, so done is set directly. Calling cancelProduce here would lower
            // a count that was never raised.
            request.done = 1;
            return false;
        }
        if (!building.startProduction(request.code)) {
            // The count was raised but step is still 0, and releaseRequestCounts ignores step 0.
            // It has to be taken back here.
            cancelProduce(player, request);
            return false;
        }
        request.step = 1;
        planner.stampProduced(request.code);
        if (isOnceOnlyUnit(request.code)) {
            if (planner.onceOnlyBuilt) {
                cancelProduce(player, request);
                return false;
            }
            planner.onceOnlyBuilt = 1;
        }
        return true;
    }
    if (building.isProducing()) return true;
    // The usual ending as well as the failed one: once the building no longer produces, the item
    // leaves the ordered or under-way count.
    cancelProduce(player, request);
    return false;
}

// Raises everything that cancelBuild later takes back: the keep flag, the planned tower, the
// under-way count and the active mark on the wish. A change to one of the two functions needs its
// counterpart in the other.
void beginConstruction(ComputerPlayer& player, ProductionRequest& request, const world::Unit& builder) {
    ProductionPlanner& planner = player.planner();
    const TypeCode code = request.code;
    if (code == planner.keepCodes[0]) player.keepConstruction = 1;
    if (isTowerCode(code)) {
        planner.addPlannedTower(request.requestedX(), request.requestedY());
        planner.chooseTowerSite();
    }
    player.constructionStarted = 1;
    request.done = 0;
    const int b = planner.buildingOptionIndex(code);
    if (b >= 0) ++planner.buildingOptions[b].underWay;
    planner.setWishActive(code);
    // -1 means no place was asked for, so the search starts from the builder's own tile.
    if (request.requestedX() == -1) {
        request.values[0] = builder.tileX();
        request.values[1] = builder.tileY();
    }
    // values[0] and [1] hold the requested place, values[2] and [3] the site really reserved. -1
    // there tells releaseFootprint that no cells are held.
    request.values[2] = request.values[3] = -1;
}

// Steps: 0 books the construction, 1 finds and reserves a site and sends the builder, 2 waits for
// arrival and places the building, 3 waits for the builder to come out. Steps 0 and 1 run in the
// same call. After booking, each failure goes through cancelBuild before returning false.
bool stepConstruct(ComputerPlayer& player, ProductionRequest& request, world::Unit& builder) {
    switch (request.step) {
    case 0:
        // One construction start at a time: while the flag stands the request is refused before
        // anything is booked, so there is nothing to undo.
        if (player.constructionStarted) return false;
        beginConstruction(player, request, builder);
        request.step = 1;
        [[fallthrough]];
    case 1: {
        const rules::ArmyType* type = builder.armyType();
        world::MovementGrid* g = grid();
        // A builder that does not move by air must stand on a cell with a region for its size
        // class. Region 0 ends the attempt before a site is searched for.
        if ((!type || type->moveLayer != world::kMoveAir) &&
            (!g || !g->cellRegion(builder.tileX(), builder.tileY(), sizeClassOf(builder)))) {
            cancelBuild(player, request);
            return false;
        }
        const TilePoint site = findSiteNear(request.code, request.requestedX(), request.requestedY(), builder);
        if (site.x < 0) {
            cancelBuild(player, request);
            return false;
        }
        request.step = 2;
        // Reserved before the move order, so the cells stay marked during the whole walk. The site
        // also goes into the request, where step 2 compares it with the builder's position and
        // order.
        reserveFootprint(request, site.x, site.y);
        builder.orderMoveTo(site.x, site.y, -1, 0, false, world::kPlaceReplace);
        return true;
    }
    case 2: {
        if (builder.tileX() == request.siteX() && builder.tileY() == request.siteY()) {
            if (!world::placeBuilding(builder, request.code, request.siteX(), request.siteY())) {
                cancelBuild(player, request);
                return false;
            }
            player.planner().stampProduced(request.code);
            request.step = 3;
            return true;
        }
        // Not there yet: the request lives on only while the builder's current order is still the
        // move to exactly this site. If another order has taken its place, the construction is
        // given up and its cells are freed.
        const world::ListRecord* head = builder.orders.head();
        if (head && head->order.type == world::kOrderMove && head->order.x == request.siteX() &&
            head->order.y == request.siteY())
            return true;
        cancelBuild(player, request);
        return false;
    }
    default:
        // runRequests passes over objects that are inside something, so during its passes this
        // step is reached once the builder is out. cancelBuild then closes the request whether or
        // not the building was finished.
        if (builder.inside) return true;
        cancelBuild(player, request);
        return false;
    }
}

bool stepGather(ComputerPlayer& player, ProductionRequest& request, world::Unit& unit) {
    ResourceSite* site = findSite(player.planner(), static_cast<int32_t>(request.code));
    switch (request.step) {
    case 0:
        // Counted in the same pass in which the task is chosen, so units choosing later in that
        // pass already see the site as fuller.
        if (site) ++site->carriersSent;
        request.step = 1;
        return true;
    case 1: {
        world::OrderRequest order;
        order.targetSide = static_cast<int16_t>(player.side());
        order.targetId = static_cast<int32_t>(request.code);
        order.mode = world::kModeReplace;
        world::orderCarrierToTarget(unit, order);
        request.step = 2;
        return true;
    }
    default:
        // The garrison order may be anywhere in the queue, not just at its head. Once it is gone,
        // the carrier no longer counts as on its way and the request ends.
        if (unit.orders.findRecordOfType(world::kOrderGarrison)) return true;
        releaseRequestCounts(player, request);
        return false;
    }
}

}  // namespace

// ---- the list

int RequestList::size() const {
    int n = 0;
    for (const ProductionRequest* r = head_; r; r = r->next) ++n;
    return n;
}

bool RequestList::contains(const ProductionRequest* request) const {
    for (const ProductionRequest* r = head_; r; r = r->next)
        if (r == request) return true;
    return false;
}

// The list takes ownership; drop and clear delete what was pushed. New requests go in front, so
// the order is newest first.
void RequestList::push(ProductionRequest* request) {
    if (!request) return;
    request->prev = nullptr;
    request->next = head_;
    if (head_) head_->prev = request;
    head_ = request;
}

bool RequestList::drop(ProductionRequest* request) {
    // Membership is checked by comparing addresses before the request's own links are read, so a
    // pointer that is not in this list is refused without being followed.
    if (!request || !contains(request)) return false;
    if (request->prev) request->prev->next = request->next;
    else head_ = request->next;
    if (request->next) request->next->prev = request->prev;
    delete request;
    return true;
}

// Frees the requests only. Roster entries keep their pointers and planner counts stay as they are,
// so both need settling separately.
void RequestList::clear() {
    while (head_) {
        ProductionRequest* next = head_->next;
        delete head_;
        head_ = next;
    }
}

void pushRequest(ComputerPlayer& player, ProductionRequest* request) { player.requests.push(request); }

void dropRequest(ComputerPlayer& player, ProductionRequest* request) {
    // Roster pointers are cleared before the request is freed, or a later pass would step a
    // deleted one. A request that never reached the list is deleted directly.
    for (RosterEntry& e : player.roster)
        if (e.request == request) e.request = nullptr;
    if (!player.requests.drop(request)) delete request;
}

// ---- the turn's calls

void runRequests(ComputerPlayer& player, bool assign) {
    for (size_t i = 0; i < player.roster.size(); ++i) {
        RosterEntry& entry = player.roster[i];
        world::GameObject* object = ownObject(player, entry.id);
        if (!object || object->inside) continue;
        if (const world::Unit* unit = asUnit(object)) {
            const int order = headOrderType(*unit);
            if (order == world::kOrderMerge || order == 20) continue;
        }
        if (!assign) {
            if (entry.request && !stepRequest(player, *entry.request)) dropRequest(player, entry.request);
            continue;
        }
        if (entry.request) continue;
        if (const world::Building* b = asBuilding(object); b && b->underConstruction) continue;
        ProductionRequest* request = chooseTask(player, entry);
        if (!request) continue;
        // Without a building option the under-way count could not be kept. The request is not yet
        // linked anywhere, so a plain delete is enough.
        if (request->kind == kRequestConstruct && player.planner().buildingOptionIndex(request->code) < 0) {
            delete request;
            continue;
        }
        // Linked to both the entry and the list before the first step, so a failure at once can be
        // cleaned up by dropRequest like any later one.
        entry.request = request;
        pushRequest(player, request);
        // The unit leaves its army group when it takes a task, so that it is not claimed by both.
        if (entry.groupSlot != -1) playerStageHooks().removeFromArmyGroup(player, entry.id, entry.groupSlot);
        // The first step runs at once. If it succeeds, decideProduction is called before the next
        // entry chooses, so that choice follows the new counts.
        if (stepRequest(player, *request)) player.decideProduction();
        else dropRequest(player, request);
    }
}

void cancelRequest(ComputerPlayer& player, ProductionRequest* request) {
    if (!request) return;
    // Must come before the drop, which frees the request and with it the code and site needed to
    // find the counts.
    releaseRequestCounts(player, *request);
    dropRequest(player, request);
}

void releaseRequestCounts(ComputerPlayer& player, ProductionRequest& request) {
    // Counts are held from the first step until the done flag says they were given back.
    if (request.step == 0 || request.done) return;
    switch (request.kind) {
    case kRequestConstruct: cancelBuild(player, request); break;
    case kRequestProduce: cancelProduce(player, request); break;
    case kRequestGather:
        if (ResourceSite* site = findSite(player.planner(), static_cast<int32_t>(request.code)); site && site->carriersSent > 0)
            --site->carriersSent;
        request.done = 1;
        break;
    // A transform request raises no counts, so there is nothing to give back.
    default: break;
    }
}

// Undoes beginConstruction and frees the reserved cells, and also serves as the normal end of a
// construction. It does not test done itself, so calling it twice for one request would lower
// underWay twice; releaseRequestCounts makes that test.
void cancelBuild(ComputerPlayer& player, ProductionRequest& request) {
    ProductionPlanner& planner = player.planner();
    request.done = 1;
    releaseFootprint(request);
    planner.clearWishActive(request.code);
    if (isTowerCode(request.code)) planner.removePlannedTower(request.requestedX(), request.requestedY());
    const int b = planner.buildingOptionIndex(request.code);
    if (b >= 0) --planner.buildingOptions[b].underWay;
    if (request.code == planner.keepCodes[0]) player.keepConstruction = 0;
    // Set here as well, so another construction is refused at its step 0 for as long as the flag
    // stands.
    player.constructionStarted = 1;
}

// Mirror of beginProduction, chosen by the same first letter. Like cancelBuild it does not test
// done, so it must run once per counted production.
void cancelProduce(ComputerPlayer& player, ProductionRequest& request) {
    ProductionPlanner& planner = player.planner();
    request.done = 1;
    const TypeCode code = request.code;
    if (letter(code, 0) == 'A') {
        if (const int u = planner.unitOptionIndex(code); u >= 0) --planner.unitOptions[u].ordered;
    } else if (letter(code, 0) == 'B') {
        if (const int b = planner.buildingOptionIndex(code); b >= 0) --planner.buildingOptions[b].underWay;
    } else if (isResearchCode(code)) {
        if (const int r = planner.researchOptionIndex(code); r >= 0) planner.researchOptions[r].underWay = 0;
    }
}

// Finds the executor anew by id each time, so a death or change of side since the last step is
// noticed. The request then falls through to the release at the end. False means the caller should
// drop the request.
bool stepRequest(ComputerPlayer& player, ProductionRequest& request) {
    world::GameObject* executor = ownObject(player, request.executor);
    if (request.kind == kRequestProduce) {
        if (world::Building* building = asBuilding(executor)) return stepProduce(player, request, *building);
    } else if (world::Unit* unit = asUnit(executor)) {
        switch (request.kind) {
        case kRequestConstruct: return stepConstruct(player, request, *unit);
        case kRequestGather: return stepGather(player, request, *unit);
        case kRequestTransform:
            // The first step only marks the request as started; the morph command goes out on the
            // next one. The values passed along are the wish's costs, used as the minimum stock.
            if (request.step == 0) {
                request.done = 0;
                request.step = 1;
                return true;
            }
            transformUnit(player.side(), request.executor, request.code, request.values);
            player.planner().stampProduced(request.code);
            request.done = 1;
            return true;
        default: break;
        }
    }
    releaseRequestCounts(player, request);
    return false;
}

// ---- choosing

int transformTargets(TypeCode code, TypeCode out[3]) {
    struct Row {
        const char* from;
        const char* to[3];
    };
    static constexpr Row kRows[] = {
        {"ANFX", {"AADR"}},        {"ANGX", {"AADG"}},        {"AUIX", {"AUJX", "AUKX"}},
        {"AUJX", {"AULX", "AUMX"}}, {"AUKX", {"AUXX"}},        {"ANLX", {"ANSX", "ANFX", "ANGX"}},
        {"AULX", {"AUAX"}},        {"ANSX", {"AADB"}},
    };
    for (const Row& row : kRows) {
        if (makeTypeCode(row.from) != code) continue;
        int n = 0;
        for (const char* to : row.to)
            if (to) out[n++] = makeTypeCode(to);
        return n;
    }
    return 0;
}

// A worker-producing building, owned or under way, is enough. Without one, the first living
// builder in roster order decides: it must have a unit option and not be a hero. addUnitCandidates
// uses the answer to let a hero build.
bool hasWorkerSource(ComputerPlayer& player) {
    ProductionPlanner& planner = player.planner();
    const TypeCode producer = planner.workerPosition >= 0 ? planner.producingBuilding(planner.workerCode) : kNoCode;
    const int b = producer == kNoCode ? -1 : planner.buildingOptionIndex(producer);
    if (b >= 0 && (planner.buildingOptions[b].owned > 0 || planner.buildingOptions[b].underWay > 0)) return true;
    for (const RosterEntry& e : player.roster) {
        const world::Unit* unit = asUnit(ownObject(player, e.id));
        if (!unit || !isBuilder(*unit)) continue;
        return planner.unitOptionIndex(codeOf(*unit)) >= 0 && !unit->isHero();
    }
    return false;
}

// Picks the best wish this executor can fulfil and returns a new request owned by the caller, or
// null. Nothing is counted yet; that happens in the request's first step.
ProductionRequest* chooseTask(ComputerPlayer& player, const RosterEntry& entry) {
    ProductionPlanner& planner = player.planner();
    world::GameObject* object = ownObject(player, entry.id);
    if (!object) return nullptr;
    const TypeCode own = codeOf(*object);
    world::Unit* unit = asUnit(object);
    std::vector<Candidate> candidates;
    if (object->kind == world::kBuilding) addBuildingCandidates(planner, own, candidates);
    else if (unit) addUnitCandidates(player, *unit, own, candidates);

    const ProductionWish* winner = nullptr;
    uint8_t winnerKind = 0;
    int best = INT_MIN;
    for (const ProductionWish* wish : planner.wishList()) {
        // An active wish already has a construction running for it, so it is not given out a
        // second time.
        if (wish->active) continue;
        const auto match = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const Candidate& c) { return c.code == wish->code; });
        if (match == candidates.end() || !planner.paceAllows(wish->code)) continue;
        // The roll lets a lower wish win now and then: bonus 5, priority 40 and a roll of 12 make
        // 57, which beats 50 with a roll of 3. On a tie the earlier wish in the list stays.
        const int score = wish->bonus + roll(kWishRollSides) + wish->priority;
        if (!winner || score > best) {
            winner = wish;
            winnerKind = match->kind;
            best = score;
        }
    }
    if (winner) {
        auto* request = new ProductionRequest;
        request->kind = winnerKind;
        request->executor = static_cast<int16_t>(entry.id);
        request->code = winner->code;
        if (winnerKind == kRequestConstruct) {
            const TilePoint at = constructionSite(player, winner->code);
            request->values[0] = static_cast<int16_t>(at.x);
            request->values[1] = static_cast<int16_t>(at.y);
        } else if (winnerKind == kRequestTransform) {
            // The wish's costs travel in the values, which a construct request uses for
            // coordinates. transformUnit reads them as the stock the side must have.
            std::copy(winner->cost, winner->cost + kResourceKinds, request->values);
        }
        return request;
    }
    // Reached when no wish matched. Only builders fall back to gathering; buildings and other
    // units stay without a task.
    if (unit && isBuilder(*unit)) return chooseGathering(player, *unit, own);
    return nullptr;
}

// ---- sites

TilePoint constructionSite(ComputerPlayer& player, TypeCode code) {
    ProductionPlanner& planner = player.planner();
    // A further keep, with one owned or under way, goes to the first site that is not owned and is
    // far from the present keeps. If there is none it goes home, as the first keep does.
    if (code == planner.keepCodes[0] && code != kNoCode && !player.hasConverter) {
        const int k = planner.keepPosition;
        const bool keeps = k >= 0 && k < planner.buildingOptionCount &&
                           planner.buildingOptions[k].owned + planner.buildingOptions[k].underWay >= 1;
        if (keeps) {
            for (const ResourceSite& site : planner.resourceSites)
                if (!site.owned && site.farFromKeeps) return {site.x, site.y};
            return homeSite(player);
        }
    }
    if (letter(code, 1) == 'W') {
        const int b = planner.buildingOptionIndex(code);
        if (b >= 0 && planner.buildingOptions[b].available) return {planner.towerSite.x, planner.towerSite.y};
    }
    return homeSite(player);
}

// Besides returning the home tile this may move it: with a threat above 300 and settings that
// allow it, a new home is stored in the player and later calls use it. If no pick succeeds, the
// old home stays.
TilePoint homeSite(ComputerPlayer& player) {
    const AiSettings* settings = player.planner().settings();
    if (settings && settings->mayMoveHome() && player.threatAround(player.homeX, player.homeY) > kHomeThreatLimit) {
        const TilePoint home = pickNewHomeSite(player);
        if (home.x >= 0 && home.y >= 0) {
            player.homeX = static_cast<int16_t>(home.x);
            player.homeY = static_cast<int16_t>(home.y);
        }
    }
    return {player.homeX, player.homeY};
}

TilePoint pickNewHomeSite(ComputerPlayer& player) {
    ComputerPlayerSet* set = player.set();
    const int32_t now = core::gameTime();
    // The timer belongs to the set, so its players share one pick per interval. Subtracting as
    // unsigned keeps the elapsed time right even when the clock wraps past its largest value.
    if (set && set->homePicked &&
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(set->lastHomePick)) < kHomePickInterval)
        return {};
    if (player.mainEnemy < 0) return {};
    // Stamped before the search, so a failed search uses up the interval too. A player without a
    // main enemy has already returned and uses up nothing.
    if (set) {
        set->homePicked = true;
        set->lastHomePick = now;
    }
    const world::MovementGrid* g = grid();
    if (!g) return {};
    const int width = g->width, height = g->height;
    // A map of 20 tiles or less across has no room between the 10-tile margins.
    if (width <= 2 * kHomeEdge || height <= 2 * kHomeEdge) return {};
    // Minimum distance from the enemy's start, growing with the map: width 100 gives 90 / 4 = 22,
    // and from width 130 on it stays at 30.
    const int limit = std::min(30, (width - 10) / 4);
    const game::PlayerHeader& enemy = game::playerHeader(player.mainEnemy);
    for (int t = 0; t < kHomeTries; ++t) {
        const int x = roll(width - 2 * kHomeEdge) + kHomeEdge;
        const int y = roll(height - 2 * kHomeEdge) + kHomeEdge;
        // The first of up to 20 random tiles that is far enough from the enemy and has a threat
        // below 50 is taken; tiles are not compared with each other.
        if (chebyshev(x, y, enemy.startX, enemy.startY) > limit && player.threatAround(x, y) < kNewHomeThreatLimit)
            return {x, y};
    }
    return {};
}

TilePoint findSiteNear(TypeCode code, int x, int y, const world::Unit& builder) {
    // Nine centres of 25 offsets each, tried in this order. Offsets are 40 apart while a search
    // area is 50 wide, so neighbours overlap by 10. One centre's areas reach 105 tiles out and the
    // next centre's begin at 180 - 105 = 75, which leaves no gaps between them.
    static constexpr int kCentres[9][2] = {{0, 0},   {-180, 0},    {180, 0},    {0, -180},  {0, 180},
                                           {-180, -180}, {-180, 180}, {180, -180}, {180, 180}};
    static constexpr int kOffsets[25][2] = {{0, 0},    {-40, 0},   {40, 0},    {0, -40},   {0, 40},   {-40, -40}, {-40, 40},
                                            {40, -40}, {40, 40},   {-80, 0},   {80, 0},    {0, -80},  {0, 80},    {80, -40},
                                            {80, 40},  {-80, -40}, {-80, 40},  {40, -80},  {40, 80},  {-40, -80}, {-40, 80},
                                            {-80, -80}, {-80, 80}, {80, -80},  {80, 80}};
    const world::MovementGrid* g = grid();
    if (!g) return {};
    const world::PackedTile near = world::packTile(static_cast<int16_t>(x), static_cast<int16_t>(y));
    for (const auto& centre : kCentres)
        for (const auto& offset : kOffsets) {
            // The area's middle must lie on the map, one tile in from the edge. Its left and top
            // are then held at 0: a middle at x = 10 would start at -15 and starts at 0 instead.
            const int px = x + centre[0] + offset[0], py = y + centre[1] + offset[1];
            if (px < 1 || px > g->width - 2 || py < 1 || py > g->height - 2) continue;
            const world::PackedTile site = world::findBuildingSite(*g, code, std::max(0, px - kSiteArea / 2),
                                                                   std::max(0, py - kSiteArea / 2), kSiteArea, kSiteArea,
                                                                   near, &builder);
            // The first area with a site ends the search, so the requested place is served before
            // more distant ones. An empty result has a negative x for stepConstruct to test.
            if (site != world::kNoTile) return {world::packedTileX(site), world::packedTileY(site)};
        }
    return {};
}

namespace {

// Sets the reserved byte of every on-map cell of the building's footprint centred on (x, y).
void markFootprint(TypeCode code, int x, int y, uint8_t value) {
    world::MovementGrid* g = grid();
    const rules::BuildingType* type = rules::findBuildingType(code);
    if (!g || !type) return;
    // Halving rounds down, so an even size reaches one cell further right and down: width 4 at x =
    // 10 covers 9 to 12, width 3 covers 9 to 11. Marking and clearing both use this, so they hit
    // the same cells.
    const int w = type->footprint.width, h = type->footprint.height;
    const int x0 = x - (w - 1) / 2, y0 = y - (h - 1) / 2;
    for (int cy = y0; cy < y0 + h; ++cy)
        for (int cx = x0; cx < x0 + w; ++cx)
            if (world::GridCell* cell = g->cellAt(cx, cy, 0)) cell->reserved = value;
}

}  // namespace

void reserveFootprint(ProductionRequest& request, int x, int y) {
    // Gives up an earlier site first, since the request can remember only one and the old cells
    // would stay marked.
    releaseFootprint(request);
    markFootprint(request.code, x, y, 1);
    request.values[2] = static_cast<int16_t>(x);
    request.values[3] = static_cast<int16_t>(y);
}

void releaseFootprint(ProductionRequest& request) {
    // -1 means nothing is held, which makes a second call harmless. The site is reset only after
    // the cells are cleared, because clearing needs it.
    if (request.siteX() == -1) return;
    markFootprint(request.code, request.siteX(), request.siteY(), 0);
    request.values[2] = request.values[3] = -1;
}

// ---- transformation and merging

bool transformUnit(int side, int32_t unitId, TypeCode code, const int16_t minimumStock[4]) {
    world::ObjectRegistry* reg = world::objectRegistry();
    if (!reg || side < 0 || side >= game::kSideCount) return false;
    // The registry lookup does not filter by side or life, so the next line checks both, and also
    // turns away a unit that is inside something.
    world::Unit* unit = asUnit(reg->findObject(unitId));
    if (!unit || unit->side != side || unit->inside || unit->lifeState == world::kLifeDead) return false;
    const TypeCode from = codeOf(*unit);
    // A unit that already has the target code is refused, so repeating the call after the change
    // sends no second command.
    if (from == code) return false;
    // The stock must reach the given minimum in every resource. Nothing is deducted here: the
    // conversion cost, worked out separately, goes along with the morph command.
    const int16_t* stock = game::playerResources(side);
    for (int r = 0; r < kResourceKinds; ++r)
        if (stock[r] < minimumStock[r]) return false;
    rules::CostRecord cost;
    if (!conversionCost(code, from, side, cost)) return false;
    return net::sendMorphUnit(*unit, code, cost.costs, true);
}

void mergeFourUnits(ComputerPlayer& player) {
    const int side = player.side();
    if (!rules::hasUpgrade(side, makeTypeCode("PWSP"))) return;
    world::Unit* units[kMergeCount] = {};
    int found = 0;
    for (const RosterEntry& e : player.roster) {
        world::Unit* unit = asUnit(ownObject(player, e.id));
        // Takes the first four idle AEBX units in roster order, wherever they stand. Fewer than
        // four means nothing happens.
        if (!unit || codeOf(*unit) != makeTypeCode("AEBX") || unit->lifeState != world::kLifeIdle || unit->inside) continue;
        units[found++] = unit;
        if (found == kMergeCount) break;
    }
    if (found < kMergeCount) return;
    // The merge is paid from the third resource; without the stock nothing merges.
    rules::CostRecord cost;
    if (!conversionCost(makeTypeCode("AEAX"), makeTypeCode("AEBX"), side, cost)) return;
    const int price = cost.costs[kMergeCostResource];
    if (game::playerResources(side)[kMergeCostResource] < price) return;
    // All checks are done by now, so no unit loses its orders for a merge that cannot be paid. The
    // first unit is the meeting point, and its tile is read once so that all four get the same
    // goal.
    world::Unit& anchor = *units[0];
    const int16_t ax = anchor.tileX(), ay = anchor.tileY();
    for (int i = 0; i < kMergeCount; ++i) {
        world::Unit& unit = *units[i];
        // The anchor lists all four ids, its own at index 0, and also receives the merge order
        // itself.
        anchor.partnerIds[i] = unit.id;
        unit.merged = 0;
        unit.requestObjectSound(0, 1);
        // The current order is finished while its record still exists; clearing the queue first
        // would leave nothing to finish. The merge order is then the only one in the queue.
        if (!unit.orders.empty()) unit.finishOrder(unit.orders.head()->order);
        unit.orders.clearRecordList();
        world::Order order;
        order.type = world::kOrderMerge;
        order.x = ax;
        order.y = ay;
        order.targetId = anchor.id;
        order.targetSide = anchor.side;
        order.target = &anchor;
        unit.orders.appendRecord(order);
        // The state is tested again because finishing the old order may have changed it; only a
        // unit that is still idle starts the merge order here.
        if (unit.lifeState == world::kLifeIdle) unit.runOrders();
    }
    // Paid once for the whole group, after all four have their orders.
    rules::deductResource2(side, price);
}

}  // namespace ai
