/*
 * Makes neutral lair buildings send out creatures: at intervals, when attacked, and once more when
 * destroyed. A node per lair holds its timers and its row in the record table; the list is built
 * on the first due run and then kept, saved and loaded. Only the host in play mode acts on it, and
 * it creates nothing directly: each creature is a spawn command sent to the host. Periodic and
 * defence spawns share one method and one set of timers, so either kind puts off both.
 */
#include "world/ambient_activity.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/revision.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/chunk_file.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/unit_order_helpers.h"

namespace world {

namespace {

constexpr uint32_t kActivityTag = chunkTag("SLRM");
constexpr int kEarlierActivityRecords = 6;
constexpr int kSpawnSide = kNeutralSide;

// Shorthand for the variant table: count 1, code 1, level 1, count 2, code 2, level 2.
constexpr ActivityVariant one(int16_t c, const char* code, int16_t level) { return {c, code, level, 0, nullptr, 0}; }
constexpr ActivityVariant two(int16_t c1, const char* code1, int16_t l1, int16_t c2, const char* code2, int16_t l2) {
    return {c1, code1, l1, c2, code2, l2};
}

// Row order matters: the earlier revision uses only the first six rows, and saved nodes refer to a
// row by its index. The number before each variant list must match the variants given, because
// spawn rolls from 1 to that number.
const ActivityRecord kRecords[kActivityRecordCount] = {
    {"BLBM", 30000, 100000, 150000, "EZ08", 1, 6,
     {one(3, "AUIX", 1), one(4, "AUIX", 1), two(4, "AUIX", 1, 1, "AUKX", 4), two(4, "AUIX", 1, 1, "AULX", 3),
      two(5, "AUIX", 1, 1, "AUJX", 6), two(5, "AUIX", 1, 1, "AUJX", 8)},
     "AUAX", 12},
    {"BLHN", 30000, 80000, 120000, "EZ08", 1, 2, {one(2, "AAHA", 1), one(3, "AAHA", 1)}, "AAHA", 16},
    {"BLGL", 30000, 80000, 120000, "EZ08", 1, 3, {one(2, "AMJX", 1), one(3, "AMJX", 1), one(4, "AMJX", 1)}, "AMJX", 18},
    {"BLGH", 30000, 70000, 110000, "EZ08", 1, 6,
     {one(3, "AOSX", 1), one(4, "AOSX", 1), one(5, "AOSX", 1), two(3, "AOSX", 1, 1, "AOKX", 3),
      two(3, "AOSX", 1, 1, "AONX", 5), two(2, "ASGS", 1, 1, "AOKX", 4)},
     "AONX", 18},
    {"BSBS", 30000, 90000, 120000, "EZ08", 1, 6,
     {one(5, "AKKX", 1), two(5, "AKKX", 1, 1, "AKKX", 5), two(4, "AKKX", 1, 1, "AKLX", 3), one(4, "AKLX", 1),
      two(3, "AKLX", 1, 1, "AKOX", 4), two(4, "AKKX", 1, 1, "AKNX", 4)},
     "AKOX", 15},
    {"BSAL", 30000, 70000, 110000, "EZ08", 1, 3,
     {two(3, "AKJX", 1, 1, "AKJX", 3), two(3, "AKJX", 1, 1, "AKJX", 5), two(2, "AKJX", 1, 1, "AKJX", 4)},
     "AKJX", 19},
    {"BLFM", 30000, 90000, 120000, "EZ08", 1, 6,
     {two(5, "ACSH", 1, 1, "ACSH", 1), two(5, "ACSH", 1, 1, "ACSH", 1), two(4, "ACSH", 1, 1, "ACSH", 1),
      two(4, "ACSH", 1, 1, "ACCO", 1), two(3, "ACCO", 1, 1, "ACSH", 1), two(4, "ACCO", 1, 1, "ACSH", 1)},
     "AJRX", 15},
    {"BLTC", 240000, 720000, 960000, "EZ08", 1, 1, {one(1, "ARDX", 1)}, "ARDX", 18},
    {"BLWH", 240000, 720000, 960000, "EZ08", 1, 1, {one(1, "ARWX", 1)}, "ARWX", 18},
};

// The unit level thresholds preceded by -1 and 0.
constexpr int16_t kLevelExperience[21] = {-1,  0,   5,   10,  20,  40,  70,  110, 160,  220, 280,
                                          350, 430, 520, 610, 700, 800, 900, 1100, 1300, 1500};

int recordsInRevision() {
    return core::revision().id == core::RevisionId::Earlier ? kEarlierActivityRecords : kActivityRecordCount;
}

// Gives a random delay in whole seconds, from 0 up to one second less than the span: 50000 rolls 1
// to 50 and yields 0 to 49000. A span below two seconds always yields 0.
int32_t dieSeconds(BuildingServices& services, int32_t spanMs) {
    const int sides = std::max<int32_t>(1, spanMs / 1000);
    return (services.localRoll(1, sides) - 1) * 1000;
}

// One unit creation request to the host for the neutral side.
void requestCreature(BuildingServices& services, const char* code, int x, int y, int level,
                     const ActivityRecord& record, const char* name) {
    SpawnUnitRequest request;
    request.side = kSpawnSide;
    request.code = rules::makeTypeCode(code);
    request.x = static_cast<int16_t>(x);
    request.y = static_cast<int16_t>(y);
    // The roll adds 0 to 3 points above the level's threshold, so level 4 starts with 20 to 23
    // experience.
    request.experience = static_cast<int16_t>(spawnExperienceBase(level) + services.localRoll(1, 4) - 1);
    request.effectAtTile = record.effectOnTile;
    request.effect = rules::makeTypeCode(record.effect);
    if (name) std::strncpy(request.name, name, sizeof request.name - 1);
    const auto payload = packSpawnUnit(request);
    services.sendCommandToHost(kSpawnUnitCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

}  // namespace

const ActivityRecord& activityRecord(int index) { return kRecords[std::clamp(index, 0, kActivityRecordCount - 1)]; }

// Rows outside the running revision give -1 like unknown codes, so buildList passes those
// buildings over.
int activityIndexOf(rules::TypeCode code) {
    const int count = recordsInRevision();
    for (int i = 0; i < count; ++i)
        if (rules::makeTypeCode(kRecords[i].lair) == code) return i;
    return -1;
}

int spawnExperienceBase(int level) { return kLevelExperience[std::clamp(level, 0, 20)]; }

// The incoming m and n serve as lower bounds in nearly all steps, since the divisions round down:
// with c1 = 5 before 120000, 5 / 6 is 0 and an incoming 1 stays 1.
void grownSpawnCounts(int32_t now, int c1, int c2, int& m, int& n) {
    // Below six minutes the first count sets both; from then on the second count sets n.
    if (now < 120000) {
        m = std::max(m, c1 / 6), n = std::max(n, c1 / 6);
    } else if (now < 240000) {
        m = std::max(m, c1 / 4), n = std::max(n, c1 / 4);
    } else if (now < 360000) {
        m = std::max(m, c1 / 3), n = std::max(n, c1 / 3);
    } else if (now < 480000) {
        m = std::max(m, c1 / 2), n = std::max(1, c2 / 2);
    } else {
        // Numerator and denominator of the growth by the length of the game.
        int num = 2, den = 1;
        // From 3600000 on no branch applies and the starting ratio of 2 to 1 holds.
        if (now < 600000) num = 2, den = 3;
        else if (now < 840000) num = 3, den = 4;
        else if (now < 1200000) num = 1, den = 1;
        else if (now < 1800000) num = 5, den = 4;
        else if (now < 2400000) num = 3, den = 2;
        else if (now < 3600000) num = 7, den = 4;
        // Multiplying before dividing keeps the fraction: 5 creatures at two thirds give 10 / 3 =
        // 3, where 5 / 3 * 2 would give 2.
        m = std::max(m, num * c1 / den);
        n = std::max(n, num * c2 / den);
    }
}

void AmbientActivityList::clearActivityList() {
    nodes_.clear();
    built_ = 0;
    nextRun_ = kActivityPeriod;
}

void AmbientActivityList::runAmbientActivity(ObjectRegistry& registry, int32_t now, BuildingServices& services) {
    if (!services.isHost() || !services.playMode()) return;
    if (now < nextRun_) return;
    // The next run counts from now and not from the missed due time, so a long gap leads to one
    // run, not several.
    nextRun_ = now + kActivityPeriod;
    // Until this first build, attacks and destructions find no node and have no effect. New nodes
    // are not due in the same run, as their first spawn lies at least intervalMax ahead.
    if (!built_) {
        buildList(registry, now, services);
        built_ = 1;
    }
    for (ActivityNode& node : nodes_)
        if (node.active && now >= node.nextSpawn) spawn(registry, node, now, true, services);
}

void AmbientActivityList::buildList(ObjectRegistry& registry, int32_t now, BuildingServices& services) {
    for (GameObject* o = registry.sideList(kNeutralSide); o; o = o->sideNext) {
        if (o->kind != kBuilding || !o->figure) continue;
        const Building& lair = static_cast<const Building&>(*o);
        const int index = activityIndexOf(o->figure->code);
        if (!lair.lair || index < 0) continue;
        const ActivityRecord& r = kRecords[index];
        ActivityNode node;
        node.active = 1;
        node.buildingId = o->id;
        node.activityIndex = index;
        // With defenceReadyAt set to now, a lair can answer an attack at once, without waiting out
        // a cooldown.
        node.lastSpawn = node.defenceReadyAt = now;
        // The first wait is longer than later ones: a maximum of 150000 gives 150000 to 299000
        // here, while spawn picks between the minimum and the maximum.
        node.nextSpawn = now + r.intervalMax + dieSeconds(services, r.intervalMax);
        node.tileX = o->figure->tileX;
        node.tileY = o->figure->tileY;
        nodes_.insert(nodes_.begin(), node);
    }
}

void AmbientActivityList::spawn(ObjectRegistry& registry, ActivityNode& node, int32_t now, bool periodic,
                                BuildingServices& services) {
    const ActivityRecord& r = activityRecord(node.activityIndex);
    node.lastSpawn = now;
    node.nextSpawn = now + r.intervalMin + dieSeconds(services, r.intervalMax - r.intervalMin);
    node.defenceReadyAt = now + r.cooldown;
    const int variant = std::clamp(services.localRoll(1, r.variantCount) - 1, 0, r.variantCount - 1);
    const ActivityVariant& v = r.variants[variant];
    // These are the lower bounds for growth: a periodic spawn starts from one of each, a defence
    // from the variant's full counts. For counts 4 and 1 at 700000, the three-quarter ratio gives
    // a periodic 3 and 1, while a defence stays at 4 and 1.
    int m = periodic ? 1 : v.count1;
    int n = periodic ? 1 : v.count2;
    grownSpawnCounts(now, v.count1, v.count2, m, n);
    if (!v.code1) m = 0;
    // Variants made by one() have no second code, yet n may be 1 or more by now; without this
    // reset a null code would reach requestCreature.
    if (!v.code2) n = 0;
    // The building is looked up afresh: nodes keep no pointer to it.
    int x = node.tileX, y = node.tileY;
    // If the lair is not found, the tile stored in the node remains the spawn place.
    GameObject* o = registry.findObject(node.buildingId, kNeutralSide);
    if (o && o->kind == kBuilding && o->side == kNeutralSide) static_cast<const Building*>(o)->exitTile(x, y);
    for (int i = 0; i < m; ++i) requestCreature(services, v.code1, x, y, v.level1, r, nullptr);
    for (int i = 0; i < n; ++i) requestCreature(services, v.code2, x, y, v.level2, r, nullptr);
}

void AmbientActivityList::lairAttacked(ObjectRegistry& registry, int32_t buildingId, BuildingServices& services) {
    if (!services.isHost() || !services.playMode()) return;
    const int32_t now = services.now();
    for (ActivityNode& node : nodes_) {
        if (!node.active || node.buildingId != buildingId) continue;
        if (now >= node.defenceReadyAt) spawn(registry, node, now, false, services);
        // The search ends at the matching node even when its cooldown has blocked the spawn.
        return;
    }
}

void AmbientActivityList::lairDestroyed(int32_t buildingId, BuildingServices& services) {
    if (!services.isHost() || !services.playMode()) return;
    for (ActivityNode& node : nodes_) {
        if (!node.active || node.buildingId != buildingId) continue;
        const ActivityRecord& r = activityRecord(node.activityIndex);
        if (r.destructionUnit)
            requestCreature(services, r.destructionUnit, node.tileX, node.tileY, r.destructionLevel, r,
                            kDestructionMarker);
        // The node stays in the list and in saves but is skipped from now on, so a second call for
        // the same building sends nothing.
        node.active = 0;
        return;
    }
}

// ---- "SLRM"

void AmbientActivityList::writeActivityList(platform::ByteWriter& out) const {
    // The size is worked out before the nodes are written, so kActivityNodeSize must match the 32
    // bytes each loop pass writes: one flag, three zeros and seven 32-bit values.
    writeChunkHead(out, kActivityTag, static_cast<uint32_t>(kActivityHeadSize + kActivityNodeSize * nodes_.size()));
    out.u8(built_);
    out.zeros(3);
    out.i32(nextRun_);
    out.u16(static_cast<uint16_t>(nodes_.size()));
    out.zeros(2);
    for (const ActivityNode& node : nodes_) {
        out.u8(node.active);
        out.zeros(3);
        out.i32(node.buildingId);
        out.i32(node.activityIndex);
        out.i32(node.lastSpawn);
        out.i32(node.defenceReadyAt);
        out.i32(node.nextSpawn);
        out.i32(node.tileX);
        out.i32(node.tileY);
    }
}

bool AmbientActivityList::readActivityList(platform::ByteReader& in) {
    // Clearing first means a refused chunk leaves an empty, unbuilt list, which the next due run
    // fills from the registry.
    clearActivityList();
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kActivityTag) return false;
    const uint8_t built = in.u8();
    in.skip(3);
    const int32_t nextRun = in.i32();
    const uint16_t count = in.u16();
    in.skip(2);
    // The head's size must agree exactly with the count, and the bytes must be there, before space
    // is reserved for the nodes.
    if (in.failed() || head.size != kActivityHeadSize + kActivityNodeSize * count ||
        in.remaining() < kActivityNodeSize * count)
        return false;
    std::vector<ActivityNode> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        ActivityNode node;
        node.active = in.u8();
        in.skip(3);
        node.buildingId = in.i32();
        node.activityIndex = in.i32();
        node.lastSpawn = in.i32();
        node.defenceReadyAt = in.i32();
        node.nextSpawn = in.i32();
        node.tileX = in.i32();
        node.tileY = in.i32();
        // A node with an index outside the table is dropped alone; activityRecord would otherwise
        // clamp it to the first or last row and give the lair another's creatures.
        if (node.activityIndex >= 0 && node.activityIndex < kActivityRecordCount) nodes.push_back(node);
    }
    if (in.failed()) return false;
    built_ = built;
    nextRun_ = nextRun;
    nodes_ = std::move(nodes);
    return true;
}

bool AmbientActivityList::saveActivityList(platform::Stream& file) const {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeActivityList(out);
    return writeChunkBytes(file, bytes);
}

bool AmbientActivityList::loadActivityList(platform::Stream& file) {
    clearActivityList();
    std::vector<uint8_t> bytes;
    const uint32_t most = static_cast<uint32_t>(kActivityHeadSize + kActivityNodeSize * std::numeric_limits<uint16_t>::max());
    const ChunkRead read = readTaggedChunk(file, kActivityTag, kActivityHeadSize, most, bytes);
    // A save without this chunk counts as success: the list stays cleared and is built during
    // play.
    if (read == ChunkRead::Absent) return true;
    if (read == ChunkRead::Refused) return false;
    platform::ByteReader in(bytes.data(), bytes.size());
    return readActivityList(in);
}

}  // namespace world
