/*
 * Tracks registered game objects through four linked records: the id table, one doubly linked list
 * per side, the selection and the list of waiting objects. An object gets a number from
 * nextFreeId, enters the table through registerId and joins its side's list with addToSideList.
 * The lists hold bare pointers, so deletion first clears every reference to an object and gives
 * its memory back to the pool last. After a load, readIdTable restores the entries without
 * objects, relinkLoadedId attaches each loaded object to its entry, and recomputeNextIds moves the
 * counters past the ids in use.
 */
#include "world/object_registry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/game_clock.h"
#include "platform/clock.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/rect_selection.h"
#include "world/save_chunk.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint32_t kIdTableTag = chunkTag("SDIS");

// A side's range is half open: side 3 owns ids 6000 to 7999, and endIdOf gives 8000, which already
// belongs to side 4.
int32_t firstIdOf(int side) { return side * kIdsPerSide; }
int32_t endIdOf(int side) { return side * kIdsPerSide + kIdsPerSide; }

// The end value itself is allowed, because a counter standing there is how nextFreeId knows that
// the side has run out. The largest result, 14000 for side 6, still fits in 16 bits.
int16_t clampNextId(int side, int32_t next) {
    if (next < firstIdOf(side)) next = firstIdOf(side);
    if (next > endIdOf(side)) next = endIdOf(side);
    return static_cast<int16_t>(next);
}

// The selection size measure of one object.
int sizeOf(const GameObject& object) {
    return object.kind == kUnit ? static_cast<const Unit&>(object).size : 1;
}

}  // namespace

// The initialisation also clears the world's activity and stock lists, so the world must be able
// to hand those out before it constructs its registry.
ObjectRegistry::ObjectRegistry(WorldState& world) : world_(world) { initObjectRegistry(); }

// The cast cuts the root down instead of rounding it: for i = 2 and j = 3 the root of 13 is about
// 3.6 and the table holds 3.
void ObjectRegistry::fillDistances() {
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            distance[i][j] = static_cast<int16_t>(std::sqrt(static_cast<double>(i * i + j * j)));
}

// Only forgets the side lists and the selection; objects are neither unlinked nor released. Where
// objects still exist, clearObjectRegistry has to run first, since it finds them through the heads
// that are nulled here.
void ObjectRegistry::initObjectRegistry() {
    selection_ = nullptr;
    resumeAfterLoad.clear();
    for (int s = 0; s < kSideCount; ++s) {
        sideHeads_[s] = sideTails_[s] = nullptr;
        nextId_[s] = static_cast<int16_t>(firstIdOf(s));
        nextTick[s] = 0;
        sideHero[s] = nullptr;
        sideHeroId[s] = -1;
        armyLimit[s] = armySize[s] = 0;
    }
    for (IdEntry& entry : ids_) entry = IdEntry{};
    reservedArmy = 0;
    for (AuraNode& node : auraNodes) node = AuraNode{};
    // The lists point into auraNodes, so they must be emptied together with the nodes reset above.
    for (auto& lists : auraSources) lists[0] = lists[1] = nullptr;
    auraPassCalls = 0;
    fillDistances();
    clearWorldLists();
}

void ObjectRegistry::clearWorldLists() {
    world_.ambientActivity().clearActivityList();
    world_.merchantStock().clearStockList();
}

// ---- aura sources

AuraNode* ObjectRegistry::takeAuraNode() {
    for (AuraNode& node : auraNodes)
        if (!node.taken) {
            // A reused node starts from default values, so its next link is null before the caller
            // puts it on a list.
            node = AuraNode{};
            node.taken = true;
            return &node;
        }
    return nullptr;
}

// Does not unlink the node from a list. The caller must take it off first, because the reset wipes
// its next link and would cut off the rest of the list.
void ObjectRegistry::freeAuraNode(AuraNode* node) {
    if (node) *node = AuraNode{};
}

void ObjectRegistry::freeAuraSources() {
    for (auto& lists : auraSources)
        for (AuraNode*& head : lists)
            while (AuraNode* node = head) {
                // The head moves on before the node is freed, since freeing clears the link that
                // leads to the remaining nodes.
                head = node->next;
                freeAuraNode(node);
            }
}

// ---- ids

int32_t ObjectRegistry::nextFreeId(int side) {
    // Only the counter decides; the table is not searched for gaps. Side 0 hands out 1999 last,
    // the counter then stands at 2000, and further calls give -1.
    if (!validSide(side) || nextId_[side] >= endIdOf(side)) return -1;
    return nextId_[side]++;
}

// Takes over the entry whatever it held before and does not check for another object on the same
// id. The pointer stays in the table until clearIdObject or freeId, so one of them must run before
// the object's memory is reused.
bool ObjectRegistry::registerId(GameObject& object) {
    if (!validId(object.id)) return false;
    IdEntry& entry = ids_[object.id];
    entry.object = &object;
    entry.inUse = 1;
    entry.firstSide = object.side;
    entry.currentSide = object.side;
    entry.registeredAt = platform::timeGetTime();
    return true;
}

bool ObjectRegistry::relinkLoadedId(GameObject& object) {
    if (!validId(object.id)) return false;
    IdEntry& entry = ids_[object.id];
    // Entries come out of readIdTable without objects, so a pointer found here means that another
    // loaded object has already claimed this id.
    if (entry.object) return false;
    if (!entry.inUse) return registerId(object);
    entry.object = &object;
    return true;
}

// The second argument is ignored: an id names one object regardless of side. The result is also
// null for an id that is in use but whose object has left.
GameObject* ObjectRegistry::findObject(int32_t id, int) const {
    if (!validId(id) || !ids_[id].inUse) return nullptr;
    return ids_[id].object;
}

// The entry stays in use, so the id still counts as spent in recomputeNextIds and vacantIdTime can
// report it as vacated.
void ObjectRegistry::clearIdObject(int32_t id) {
    if (validId(id) && ids_[id].inUse) ids_[id].object = nullptr;
}

// Also raises inUse, so an id this table never registered is recorded as spent too.
void ObjectRegistry::markIdGone(int32_t id, int32_t time) {
    if (!validId(id)) return;
    ids_[id].inUse = 1;
    ids_[id].goneAt = time;
}

// Changes only the table, and only while the object is present. The object's own side and its
// place in the side lists are handled elsewhere.
void ObjectRegistry::setIdSide(int32_t id, int side) {
    if (validId(id) && ids_[id].inUse && ids_[id].object) ids_[id].currentSide = static_cast<int16_t>(side);
}

// Unlike clearIdObject this gives up the id altogether, so recomputeNextIds no longer counts it.
// The sides and the registration time keep their old values.
void ObjectRegistry::freeId(int32_t id) {
    if (!validId(id)) return;
    ids_[id].inUse = 0;
    ids_[id].goneAt = -1;
    ids_[id].object = nullptr;
}

// Three kinds of answer: 1 for an id outside the table, the removal time for an id in use without
// an object, and -1 for an id that is free or still has its object.
int32_t ObjectRegistry::vacantIdTime(int32_t id) const {
    if (!validId(id)) return 1;
    if (ids_[id].inUse && !ids_[id].object) return ids_[id].goneAt;
    return -1;
}

uint32_t ObjectRegistry::registrationTime(int32_t id) const { return validId(id) ? ids_[id].registeredAt : 0; }

// Searches each range from the top for the highest id in use. With 4057 the highest of side 2, the
// next id becomes 4067; with 5995 the sum 6005 is cut to 6000 and the side has no ids left. A side
// with nothing in use starts 10 past its first id.
void ObjectRegistry::recomputeNextIds() {
    for (int s = 0; s < kSideCount; ++s) {
        int32_t highest = 0;
        for (int32_t i = kIdsPerSide - 1; i >= 0; --i) {
            if (ids_[firstIdOf(s) + i].inUse) {
                highest = i;
                break;
            }
        }
        nextId_[s] = clampNextId(s, firstIdOf(s) + highest + 10);
    }
}

void ObjectRegistry::resetHitPointStamps(uint8_t sideMask) {
    for (int s = 0; s < kSideCount; ++s) {
        if (!(sideMask & (1u << s))) continue;
        for (GameObject* o = sideHeads_[s]; o; o = o->sideNext) {
            if (o->kind == kUnit) {
                Unit& unit = static_cast<Unit&>(*o);
                unit.hpStamp = unit.stepStamp = unit.conditionStamp = 0;
            } else if (o->kind == kBuilding) {
                Building& building = static_cast<Building&>(*o);
                building.hpStamp = building.furtherStamp = 0;
            }
        }
    }
}

// ---- side lists

void ObjectRegistry::addToSideList(GameObject& object) {
    // The caller sets object.side first. An object already in that side's list keeps its place;
    // one still linked under another side is taken out there and appended here, which is how a
    // change of side is carried out.
    if (!validSide(object.side)) return;
    if (object.inSideList) {
        for (GameObject* o = sideHeads_[object.side]; o; o = o->sideNext)
            if (o == &object) return;
        removeFromSideList(object);
    }
    object.inSideList = 1;
    object.listSide = static_cast<int8_t>(object.side);
    // Stamps rise with each append, so they ascend from head to tail within a list. waitingUnits
    // relies on this to rebuild the walking order without walking.
    object.listStamp = nextListStamp_++;
    object.sideNext = nullptr;
    object.sidePrev = sideTails_[object.side];
    if (object.sidePrev) object.sidePrev->sideNext = &object;
    else sideHeads_[object.side] = &object;
    sideTails_[object.side] = &object;
}

void ObjectRegistry::removeFromSideList(GameObject& object) {
    if (object.inSideList) {
        // The object may sit in the list of a side it has since left: find the ends by pointer.
        if (object.sidePrev) {
            object.sidePrev->sideNext = object.sideNext;
        } else {
            // Without a predecessor the object is the head of some list, and comparing pointers
            // finds it even when object.side has already changed.
            for (GameObject*& head : sideHeads_)
                if (head == &object) head = object.sideNext;
        }
        if (object.sideNext) {
            object.sideNext->sidePrev = object.sidePrev;
        } else {
            for (GameObject*& tail : sideTails_)
                if (tail == &object) tail = object.sidePrev;
        }
    }
    object.inSideList = 0;
    object.sideNext = object.sidePrev = nullptr;
}

void ObjectRegistry::noteWaiting(GameObject& object) {
    if (object.inWaitList) return;
    object.inWaitList = 1;
    waitList_.push_back(&object);
}

// Has to run before a waiting object's memory goes away, since waitingUnits reads through every
// pointer in the list.
void ObjectRegistry::forgetWaiting(GameObject& object) {
    if (!object.inWaitList) return;
    object.inWaitList = 0;
    waitList_.erase(std::remove(waitList_.begin(), waitList_.end(), &object), waitList_.end());
}

void ObjectRegistry::waitingUnits(std::vector<GameObject*>& out) {
    // Side-list order: by list, then by stamp; objects off the lists last.
    const auto order = [](const GameObject* o) {
        // The side fills the upper 32 bits and the stamp the lower ones, so side 1 with stamp 5
        // sorts after every object of side 0. Objects off the lists get the largest possible key.
        return o->inSideList ? static_cast<uint64_t>(o->listSide) << 32 | o->listStamp : ~uint64_t{0};
    };
    // Compacts the list in place, dropping objects whose flag went down, and notes whether the
    // survivors are already in order so that the sort can be skipped.
    size_t kept = 0;
    bool inOrder = true;
    uint64_t last = 0;
    for (GameObject* object : waitList_) {
        if (!object->waiting) {
            object->inWaitList = 0;
            continue;
        }
        const uint64_t at = order(object);
        if (kept > 0 && at < last) inOrder = false;
        last = at;
        waitList_[kept++] = object;
    }
    waitList_.resize(kept);
    if (!inOrder)
        std::sort(waitList_.begin(), waitList_.end(),
                  [&order](const GameObject* a, const GameObject* b) { return order(a) < order(b); });
    out.clear();
    // Waiting objects that are not units, or are off the side lists, stay in the wait list but are
    // left out of the result.
    for (GameObject* object : waitList_)
        if (object->inSideList && object->kind == kUnit) out.push_back(object);
}

size_t ObjectRegistry::sideCount(int side) const {
    size_t n = 0;
    for (GameObject* o = sideList(side); o; o = o->sideNext) ++n;
    return n;
}

void ObjectRegistry::clearObjectRegistry() {
    ObjectPool* pool = world_.poolIfMade();
    for (int s = 0; s < kSideCount; ++s) {
        // Each pass unlinks the current head, which makes the next object the head and ends the
        // loop. Both unlinking steps come before the release, since the links live inside the
        // object.
        while (GameObject* object = sideHeads_[s]) {
            removeFromSideList(*object);
            removeFromSelection(*object);
            if (pool) pool->releaseByKind(object);
        }
        sideHero[s] = nullptr;
    }
    selection_ = nullptr;
    clearWorldLists();
    // Creations still waiting belong to the game that ends.
    world_.pendingCreations().clear();
}

bool ObjectRegistry::hasBuildingOfCode(int side, rules::TypeCode code) const {
    // The type code is kept on the figure, so a building without a figure cannot match.
    for (GameObject* o = sideList(side); o; o = o->sideNext)
        if (o->kind == kBuilding && o->figure && o->figure->code == code) return true;
    return false;
}

void ObjectRegistry::remarkAllObjects() {
    // The grid is wiped first; clearing it afterwards would erase the footprints just marked.
    world_.grid().clearGridObjects();
    for (int s = 0; s < kSideCount; ++s)
        for (GameObject* o = sideHeads_[s]; o; o = o->sideNext) o->markFootprint(0);
}

Unit* ObjectRegistry::livingHero(int side) const {
    Unit* hero = validSide(side) ? sideHero[side] : nullptr;
    return hero && hero->hitPoints() > 0 ? hero : nullptr;
}

Unit* currentLivingHero(int side) {
    const ObjectRegistry* registry = objectRegistry();
    return registry ? registry->livingHero(side) : nullptr;
}

// ---- selection

void ObjectRegistry::addToSelection(GameObject& object) {
    if (object.selected) return;
    object.selected = 1;
    object.selPrev = nullptr;
    object.selNext = selection_;
    if (selection_) selection_->selPrev = &object;
    selection_ = &object;
}

void ObjectRegistry::removeFromSelection(GameObject& object) {
    // The flag makes this harmless for an object that is not selected, whose null links would
    // otherwise be taken for those of a list end.
    if (!object.selected) return;
    if (object.selPrev) object.selPrev->selNext = object.selNext;
    else if (selection_ == &object) selection_ = object.selNext;
    if (object.selNext) object.selNext->selPrev = object.selPrev;
    object.selNext = object.selPrev = nullptr;
    object.selected = 0;
}

int ObjectRegistry::countObjects() const {
    int n = 0;
    for (GameObject* o = selection_; o; o = o->selNext) ++n;
    return n;
}

GameObject* ObjectRegistry::selectedObjectAt(int index) const {
    GameObject* o = selection_;
    for (int i = 0; o && i < index; ++i) o = o->selNext;
    // A negative index never enters the loop and would return the first object, so it is turned
    // into null here. An index past the end has already run out to null.
    return index < 0 ? nullptr : o;
}

// Weighs units by size, where countObjects counts entries: units of size 4, 2 and 1 give 7 here
// and 3 there.
int ObjectRegistry::selectionSize() const {
    int total = 0;
    for (GameObject* o = selection_; o; o = o->selNext) total += sizeOf(*o);
    return total;
}

void ObjectRegistry::deselectAll() {
    for (GameObject* o = selection_; o;) {
        // Read before the object is deselected, because removeFromSelection nulls selNext.
        GameObject* next = o->selNext;
        o->deselect();
        o = next;
    }
    unitServices().setSelectionPanel(kPanelModeNone);
}

// Lays out the whole portrait grid on each call and returns one cell of it. Units of size 4, 2 and
// 1 take cells 0, 1, 8 and 9, then 2 and 10, then 3. If the newest selected object is not a unit,
// it is the answer for every valid cell.
GameObject* ObjectRegistry::selectionGridSlot(int cell) const {
    if (cell < 0 || cell >= kPortraitCells || !selection_) return nullptr;
    if (selection_->kind != kUnit) return selection_;
    GameObject* cells[kPortraitCells] = {};
    int cursor = 0;
    // Blocks of 2 x 2 cells for size 4, 1 x 2 (a cell and the one below) for size 2, single
    // cells for the rest; cells past the grid are left out.
    struct Pass {
        int size;
        int step;
        int offsets[4];
        int count;
    };
    static constexpr Pass kPasses[] = {{4, 2, {0, 1, 8, 9}, 4}, {2, 1, {0, 8, 0, 0}, 2}, {1, 1, {0, 0, 0, 0}, 1}};
    for (const Pass& pass : kPasses) {
        for (GameObject* o = selection_; o && cursor < kPortraitCells; o = o->selNext) {
            if (o->kind != kUnit) continue;
            const int size = sizeOf(*o);
            if (pass.size == 1 ? size > 1 : size != pass.size) continue;
            // The cursor counts only top-row cells, so cells below may be taken already. After
            // four units of size 4 it stands at 8, and a single unit moves on to cell 16.
            int at = cursor;
            while (at < kPortraitCells && cells[at]) ++at;
            if (at >= kPortraitCells) break;
            for (int k = 0; k < pass.count; ++k)
                if (at + pass.offsets[k] < kPortraitCells) cells[at + pass.offsets[k]] = o;
            cursor += pass.step;
        }
    }
    return cells[cell];
}

// ---- removal

void ObjectRegistry::removeObject(GameObject& object) {
    // The entry is touched only if it still names this very object, so an entry held by another
    // object under the same id survives. Only the host stamps the removal time.
    if ((object.kind == kUnit || object.kind == kBuilding) && findObject(object.id) == &object) {
        clearIdObject(object.id);
        if (isHost()) markIdGone(object.id, core::gameTime());
    }
    for (Unit*& hero : sideHero)
        if (hero == &object) hero = nullptr;
    // Objects of any side may refer to this one, so all lists are walked. The object itself stays
    // linked; deleteObjectPair takes it off its side afterwards.
    for (int s = 0; s < kSideCount; ++s) {
        for (GameObject* o = sideHeads_[s]; o; o = o->sideNext) {
            if (o->kind == kUnit) {
                // Nothing keeps pointing at the object: its slot may be reused by another.
                Unit& unit = *static_cast<Unit*>(o);
                unit.orders.dropRecordTarget(&object);
                if (unit.attackTarget == &object) unit.attackTarget = nullptr;
                if (unit.engageTarget == &object) unit.engageTarget = nullptr;
                if (unit.current.target == &object) unit.current.target = nullptr;
                if (unit.blowTarget == &object) unit.blowTarget = nullptr;
            }
            else if (o->kind == kBuilding) static_cast<Building*>(o)->forgetObject(object);
        }
    }
}

void ObjectRegistry::deleteObjectPair(GameObject* object, Figure* figure) {
    // Out of the map through its remove operation, which lets its child effects go: a looping
    // child then ends with its cycle instead of staying where its parent was.
    if (figure && figureMap()) figure->removeFromMap();
    if (object) {
        removeObject(*object);
        object->leaveSide();
    }
    // Released last, once nothing above needs the figure or the object any more. Either may be
    // null, and without a pool nothing is released.
    if (ObjectPool* pool = world_.poolIfMade()) {
        if (figure) pool->releaseByType(figure);
        if (object) pool->releaseByKind(object);
    }
}

void ObjectRegistry::deleteObjectByLogic(GameObject& object) { deleteObjectPair(&object, object.figure); }
void ObjectRegistry::deleteObjectByFigure(Figure& figure) { deleteObjectPair(figure.owner, &figure); }

// ---- "SDIS"

void ObjectRegistry::writeIdTable(platform::ByteWriter& out) const {
    writeChunkHead(out, kIdTableTag, kIdTableSizeWord);
    for (const IdEntry& entry : ids_) {
        out.i16(entry.firstSide);
        out.i16(entry.currentSide);
        out.u8(entry.inUse);
        out.zeros(3);
        out.u32(0);  // the object pointer
        out.i32(entry.goneAt);
        out.u32(entry.registeredAt);
    }
    for (int16_t next : nextId_) out.i16(next);
    out.zeros(2);
    for (int32_t tick : nextTick) out.i32(tick);
    for (const auto& row : distance)
        for (int16_t d : row) out.i16(d);
}

bool ObjectRegistry::readIdTable(platform::ByteReader& in) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kIdTableTag || in.remaining() < kIdTablePayloadSize) return false;
    // Everything is read into temporaries and copied over only after the failure check, which
    // keeps the registry unchanged on a bad chunk. The table is large, so it goes on the heap.
    auto entries = std::make_unique<IdEntry[]>(kIdCount);
    for (int32_t i = 0; i < kIdCount; ++i) {
        IdEntry& entry = entries[i];
        entry.firstSide = in.i16();
        entry.currentSide = in.i16();
        entry.inUse = in.u8();
        in.skip(3 + 4);  // reserved bytes and the object pointer
        entry.goneAt = in.i32();
        entry.registeredAt = in.u32();
    }
    int16_t next[kSideCount];
    for (int16_t& n : next) n = in.i16();
    in.skip(2);
    int32_t ticks[kSideCount];
    for (int32_t& t : ticks) t = in.i32();
    // The distance table is a fixed function; the stored copy is skipped rather than trusted.
    in.skip(sizeof(distance));
    if (in.failed()) return false;

    // This also drops the object pointers of the current table, so objects have to be attached
    // again through relinkLoadedId.
    for (int32_t i = 0; i < kIdCount; ++i) ids_[i] = entries[i];
    for (int s = 0; s < kSideCount; ++s) {
        // A stored counter outside the side's range is pulled back into it, so nextFreeId cannot
        // hand out another side's ids.
        nextId_[s] = clampNextId(s, next[s]);
        nextTick[s] = ticks[s];
    }
    fillDistances();
    return true;
}

}  // namespace world
