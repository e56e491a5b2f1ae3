/*
 * Moves a building, its figure, a flame of that figure and a scenario building between memory and
 * fixed-layout save chunks. On saving, the live building is copied into a flat record, and the
 * record is written field by field behind a chunk head, followed by an active quest offer and the
 * production queue. On loading, the same fields are read in the same order into a local record,
 * which is checked before it reaches the caller or the building. Writer and reader share no field
 * table, so a change of width, order or padding in one has to be made in the other, and the size
 * constants must still agree.
 */
#include "world/building_records.h"

#include <algorithm>
#include <memory>

#include "rules/quests.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/unit_order_helpers.h"

namespace world {

namespace {

// Ids that may be absent use -1 in the records, so -1 passes here, while the garrison slots in use
// are tested with validId directly.
bool validIdOrNone(int32_t id) { return id == -1 || ObjectRegistry::validId(id); }
// Takes an int so that the 8, 16 and 32-bit side fields of the different records can share one
// test.
bool validSide(int side) { return side >= 0 && side <= 6; }

}  // namespace

// The numbers at the line ends are offsets in the payload, counted without the 8-byte chunk head.
// The zeros() calls are what keep the later fields at those offsets: for example, id, two sides
// and 2 zero bytes fill 0 to 9, so lifeState starts at 10. The last 2 zero bytes bring the total
// to 248.
void writeBuildingRecordPayload(platform::ByteWriter& out, const BuildingSaveRecord& r) {
    out.i32(r.id);
    out.i16(r.side);
    out.i16(r.ownerSide);
    out.zeros(2);
    out.i16(r.lifeState);
    out.i16(r.waitCount);
    out.u8(r.waiting);
    out.zeros(1);
    out.u8(r.inside);
    out.zeros(3);
    out.u8(r.finishSoundPlayed);
    out.zeros(3);
    out.u8(r.repairActive);  // 24
    out.zeros(1);
    out.i16(r.repairAmount);
    out.i16(r.repairDuration);
    out.i16(r.repairValue);
    out.i16(r.repairApplied);
    out.zeros(2);
    out.i32(r.repairStart);  // 36
    out.i32(r.repairEnd);
    out.i32(r.repairPercent);
    out.i32(r.decayAt);  // 48
    out.u8(r.disabled);
    out.zeros(3);
    out.i32(r.disabledUntil);  // 56
    out.u8(r.exhausted);
    out.zeros(3);
    out.i32(r.expiresAt);  // 64
    out.u8(r.questSite);
    out.u8(r.offerActive);
    out.u8(r.questResting);
    out.zeros(1);
    out.i32(r.questTimer);  // 72
    out.u8(r.hasTarget);    // 76
    out.zeros(3);
    out.u8(r.targetSide);
    out.zeros(3);
    out.i32(r.targetId);  // 84
    out.u8(r.targetOrdered);
    out.zeros(3);
    out.i32(r.nextShot);  // 92
    out.i32(r.targetScan);
    out.zeros(2);
    out.u8(r.conversionMark);  // 102
    out.zeros(1);
    // Each slot takes 7 * 4 + 2 = 30 bytes with no padding between them, so the second starts at
    // 134 and the pair ends at 164, where hpStamp follows.
    for (int s = 0; s < 2; ++s) {  // 104
        for (int32_t v : r.launchValues[s]) out.i32(v);
        out.i16(r.launchValue[s]);
    }
    out.i32(r.hpStamp);  // 164
    out.i32(r.furtherStamp);
    out.u8(r.converting);  // 172
    out.zeros(1);
    out.i16(r.conversionRadius);
    out.i32(r.conversionEnd);  // 176
    out.i32(r.conversionStart);
    out.i16(r.garrisonCount);  // 184
    out.zeros(2);
    out.u8(r.underConstruction);  // 188
    out.zeros(1);
    out.i16(r.constructionValue);
    out.i16(r.constructionPercent);
    out.zeros(2);
    // Four zero bytes hold the place at 196; the builder itself is saved as an id further down, at
    // 224.
    out.u32(0);  // the builder slot
    out.i32(r.constructionStart);  // 200
    out.i32(r.constructionEnd);
    for (int16_t v : r.clearedValues) out.i16(v);
    for (int16_t id : r.garrison) out.i16(id);  // 216
    out.i32(r.builderId);                        // 224
    out.u8(r.typeFlag);
    out.zeros(3);
    out.i32(r.rallyX);  // 232
    out.i32(r.rallyY);
    out.u8(r.repeatProduction);  // 240
    out.u8(r.unitProfileSet);
    out.i16(r.unitProfile);
    out.i16(r.unitProfileValue);
    out.zeros(2);
}

// Mirrors writeBuildingRecordPayload call for call, with skip() wherever the writer put zeros. The
// fields go into a local record, and the caller's record is assigned only after the last read, so
// a short input leaves it as it was.
bool readBuildingRecordPayload(platform::ByteReader& in, BuildingSaveRecord& record) {
    BuildingSaveRecord r;
    r.id = in.i32();
    r.side = in.i16();
    r.ownerSide = in.i16();
    in.skip(2);
    r.lifeState = in.i16();
    r.waitCount = in.i16();
    r.waiting = in.u8();
    in.skip(1);
    r.inside = in.u8();
    in.skip(3);
    r.finishSoundPlayed = in.u8();
    in.skip(3);
    r.repairActive = in.u8();
    in.skip(1);
    r.repairAmount = in.i16();
    r.repairDuration = in.i16();
    r.repairValue = in.i16();
    r.repairApplied = in.i16();
    in.skip(2);
    r.repairStart = in.i32();
    r.repairEnd = in.i32();
    r.repairPercent = in.i32();
    r.decayAt = in.i32();
    r.disabled = in.u8();
    in.skip(3);
    r.disabledUntil = in.i32();
    r.exhausted = in.u8();
    in.skip(3);
    r.expiresAt = in.i32();
    r.questSite = in.u8();
    r.offerActive = in.u8();
    r.questResting = in.u8();
    in.skip(1);
    r.questTimer = in.i32();
    r.hasTarget = in.u8();
    in.skip(3);
    r.targetSide = in.u8();
    in.skip(3);
    r.targetId = in.i32();
    r.targetOrdered = in.u8();
    in.skip(3);
    r.nextShot = in.i32();
    r.targetScan = in.i32();
    in.skip(2);
    r.conversionMark = in.u8();
    in.skip(1);
    for (int s = 0; s < 2; ++s) {
        for (int32_t& v : r.launchValues[s]) v = in.i32();
        r.launchValue[s] = in.i16();
    }
    r.hpStamp = in.i32();
    r.furtherStamp = in.i32();
    r.converting = in.u8();
    in.skip(1);
    r.conversionRadius = in.i16();
    r.conversionEnd = in.i32();
    r.conversionStart = in.i32();
    r.garrisonCount = in.i16();
    in.skip(2);
    r.underConstruction = in.u8();
    in.skip(1);
    r.constructionValue = in.i16();
    r.constructionPercent = in.i16();
    in.skip(2);
    // Skipped apart from the padding above it because these 4 bytes are a slot of their own in the
    // layout; the builder comes from builderId.
    in.skip(4);  // the builder slot
    r.constructionStart = in.i32();
    r.constructionEnd = in.i32();
    for (int16_t& v : r.clearedValues) v = in.i16();
    for (int16_t& id : r.garrison) id = in.i16();
    r.builderId = in.i32();
    r.typeFlag = in.u8();
    in.skip(3);
    r.rallyX = in.i32();
    r.rallyY = in.i32();
    r.repeatProduction = in.u8();
    r.unitProfileSet = in.u8();
    r.unitProfile = in.i16();
    r.unitProfileValue = in.i16();
    in.skip(2);
    // One test after the last read is enough, since nothing read so far has been used or handed
    // out.
    if (!in.ok()) return false;
    record = r;
    return true;
}

// Tests single fields against their ranges and does not compare them with each other, apart from
// the garrison count, which decides how many garrison slots are looked at. It changes nothing, so
// the caller can still drop the record.
bool checkBuildingRecord(const BuildingSaveRecord& r, bool resourceBuilding) {
    if (!validIdOrNone(r.id) || !validSide(r.side) || !validSide(r.ownerSide)) return false;
    if (r.lifeState != kLifeIdle && r.lifeState != kLifeBusy && r.lifeState != 6 && r.lifeState != kLifeDead)
        return false;
    // A resource building keeps its worker count (up to 8) in the garrison count.
    if (r.garrisonCount < -1 || r.garrisonCount > (resourceBuilding ? kWorkerLimit : kGarrisonSlots)) return false;
    // The count may exceed the slots for a resource building: with 8 workers the loop stops at 4
    // and stays inside the array. A count of -1 or 0 checks no slot, so leftover ids in unused
    // slots do not refuse a record.
    for (int i = 0; i < std::min<int>(r.garrisonCount, kGarrisonSlots); ++i)
        if (!ObjectRegistry::validId(r.garrison[i])) return false;
    // 255 is the value a fresh record starts with and stands outside the side range, so it has to
    // be let through before validSide is asked.
    if (r.targetSide != 255 && !validSide(r.targetSide)) return false;
    if (!validIdOrNone(r.targetId)) return false;
    if (r.constructionPercent < 0 || r.constructionPercent > 100) return false;
    if (!validIdOrNone(r.builderId)) return false;
    // Each coordinate is tested alone, with -1 allowed because it is the record's default for a
    // rally point.
    return r.rallyX >= -1 && r.rallyX <= 32767 && r.rallyY >= -1 && r.rallyY <= 32767;
}

// Flattens the building and its nested repair, quest, launch slot and statistics parts into plain
// values. The result holds no pointers, so it can be written or compared without the building.
BuildingSaveRecord captureBuildingRecord(const Building& b) {
    BuildingSaveRecord r;
    r.id = b.id;
    r.side = b.side;
    r.ownerSide = b.ownerSide;
    r.lifeState = b.lifeState;
    r.waitCount = b.waitCount;
    r.waiting = b.waiting;
    r.inside = b.inside;
    r.finishSoundPlayed = b.finishSoundPlayed;
    r.repairActive = b.repair.active;
    r.repairAmount = b.repair.amount;
    r.repairDuration = b.repair.duration;
    r.repairValue = b.repair.value;
    r.repairApplied = b.repair.applied;
    r.repairStart = b.repair.start;
    r.repairEnd = b.repair.end;
    r.repairPercent = b.repair.percent;
    r.decayAt = b.decayAt;
    r.disabled = b.disabled;
    r.disabledUntil = b.disabledUntil;
    r.exhausted = b.exhausted;
    r.expiresAt = b.expiresAt;
    r.questSite = b.questSite;
    // The flag is set only when an offer object really exists. Building::save relies on this when
    // it dereferences quest.offer, and the flag also decides the chunk's size word.
    r.offerActive = b.quest.offerActive && b.quest.offer ? 1 : 0;
    r.questResting = b.quest.questResting;
    r.questTimer = b.quest.questTimer;
    r.hasTarget = b.hasTarget;
    r.targetSide = b.targetSide;
    r.targetId = b.targetId;
    r.targetOrdered = b.targetOrdered;
    r.nextShot = b.nextShot;
    r.targetScan = b.targetScan;
    r.conversionMark = b.conversionMark;
    for (int s = 0; s < 2; ++s) {
        std::copy(std::begin(b.launchSlots[s].values), std::end(b.launchSlots[s].values), r.launchValues[s]);
        r.launchValue[s] = b.launchSlots[s].value;
    }
    r.hpStamp = b.hpStamp;
    r.furtherStamp = b.furtherStamp;
    r.converting = b.converting;
    r.conversionRadius = b.conversionRadius;
    r.conversionEnd = b.conversionEnd;
    r.conversionStart = b.conversionStart;
    r.garrisonCount = b.garrisonCount;
    r.underConstruction = b.underConstruction;
    r.constructionValue = b.constructionValue;
    r.constructionPercent = b.constructionPercent;
    r.constructionStart = b.constructionStart;
    r.constructionEnd = b.constructionEnd;
    std::copy(std::begin(b.clearedValues), std::end(b.clearedValues), r.clearedValues);
    std::copy(std::begin(b.garrison), std::end(b.garrison), r.garrison);
    // A pointer means nothing in a saved game, so the builder is stored by id, with -1 for none.
    // restoreBuilding picks the id up again.
    r.builderId = b.builder ? b.builder->id : -1;
    r.typeFlag = b.typeFlag;
    r.rallyX = b.stats.rallyX;
    r.rallyY = b.stats.rallyY;
    r.repeatProduction = b.repeatProduction;
    r.unitProfileSet = b.unitProfileSet;
    r.unitProfile = b.unitProfile;
    r.unitProfileValue = b.unitProfileValue;
    return r;
}

// The order is fixed by readBuildingChunks: head, payload, offer if flagged, then the queue. The
// result is that of the queue's write alone.
bool Building::save(platform::ByteWriter& out) const {
    const BuildingSaveRecord record = captureBuildingRecord(*this);
    // The size must be known before the payload goes out, which is why the record is captured
    // first. Without an offer it is 8 + 248 = 256; with one, 256 + 2054 = 2310.
    writeChunkHead(out, kBuildingRecordTag, buildingRecordSize(record.offerActive != 0));
    writeBuildingRecordPayload(out, record);
    if (record.offerActive) rules::writeQuestOffer(out, *quest.offer);
    return productionQueue.writeRecordListChunk(out);
}

// Copies a record into the building without testing it, so checkBuildingRecord has to pass first.
// The quest offer object is not touched here; only its flag is set, and readBuildingChunks then
// brings the two into line.
void Building::restoreBuilding(const BuildingSaveRecord& r) {
    id = r.id;
    side = r.side;
    ownerSide = r.ownerSide;
    lifeState = r.lifeState;
    waitCount = r.waitCount;
    waiting = r.waiting;
    inside = r.inside;
    finishSoundPlayed = r.finishSoundPlayed;
    // The values are matched by position, so their order must follow the members of
    // BuildingRepair.
    repair = BuildingRepair{r.repairActive, r.repairAmount, r.repairDuration, r.repairValue, r.repairApplied,
                            r.repairStart,  r.repairEnd,    r.repairPercent};
    decayAt = r.decayAt;
    disabled = r.disabled;
    disabledUntil = r.disabledUntil;
    exhausted = r.exhausted;
    expiresAt = r.expiresAt;
    questSite = r.questSite;
    quest.offerActive = r.offerActive;
    quest.questResting = r.questResting;
    quest.questTimer = r.questTimer;
    hasTarget = r.hasTarget;
    targetSide = r.targetSide;
    targetId = r.targetId;
    targetOrdered = r.targetOrdered;
    nextShot = r.nextShot;
    targetScan = r.targetScan;
    conversionMark = r.conversionMark;
    for (int s = 0; s < 2; ++s) {
        std::copy(std::begin(r.launchValues[s]), std::end(r.launchValues[s]), launchSlots[s].values);
        launchSlots[s].value = r.launchValue[s];
    }
    // Both stamps start again from 0 after a load; the values in the record are read but not taken
    // over.
    hpStamp = 0;
    furtherStamp = 0;
    converting = r.converting;
    conversionRadius = r.conversionRadius;
    conversionEnd = r.conversionEnd;
    conversionStart = r.conversionStart;
    // The saved count holds: the check made sure every used slot carries a valid id.
    garrisonCount = r.garrisonCount;
    std::copy(std::begin(r.garrison), std::end(r.garrison), garrison);
    // Clears the slots past the count, whose saved contents were not checked. A count of 2 clears
    // slots 2 and 3, a count of -1 is raised to 0 and clears all four, and a worker count of 8
    // clears none.
    for (int i = std::max<int>(garrisonCount, 0); i < kGarrisonSlots; ++i) garrison[i] = 0;
    underConstruction = r.underConstruction;
    constructionValue = r.constructionValue;
    constructionPercent = r.constructionPercent;
    constructionStart = r.constructionStart;
    constructionEnd = r.constructionEnd;
    std::copy(std::begin(r.clearedValues), std::end(r.clearedValues), clearedValues);
    // The record has only the builder's id, so the pointer is emptied and the id is set aside in
    // builderIdAfterLoad.
    builder = nullptr;
    builderIdAfterLoad = r.builderId;
    typeFlag = r.typeFlag;
    repeatProduction = r.repeatProduction;
    unitProfileSet = r.unitProfileSet;
    unitProfile = r.unitProfile;
    unitProfileValue = r.unitProfileValue;
    setRallyPoint(r.rallyX, r.rallyY);
}

// Reads and checks the record and the offer before the building is changed, then restores it and
// goes on to the queue. The building must already be able to answer isResourceBuilding(), because
// the garrison limit depends on it.
bool readBuildingChunks(Building& building, platform::ByteReader& in) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kBuildingRecordTag) return false;
    BuildingSaveRecord record;
    // The size word can be compared only after the payload is read, since the offer flag that
    // decides between 256 and 2310 lies inside it. The payload read therefore has to stay first in
    // this condition.
    if (!readBuildingRecordPayload(in, record) || head.size != buildingRecordSize(record.offerActive != 0) ||
        !checkBuildingRecord(record, building.isResourceBuilding()))
        return false;
    // Held locally until it has been read in full, so a failed offer read returns with the
    // building and its present offer unchanged.
    std::unique_ptr<rules::QuestOffer> offer;
    if (record.offerActive) {
        offer = std::make_unique<rules::QuestOffer>();
        if (!rules::readQuestOffer(in, *offer)) return false;
    }
    building.restoreBuilding(record);
    building.quest.offer = std::move(offer);
    // restoreBuilding copied the saved byte, which may be any nonzero value; here it becomes
    // exactly 1 or 0 according to whether an offer is held.
    building.quest.offerActive = building.quest.offer ? 1 : 0;
    // The queue comes after the restore, so a false from this call leaves the restored record and
    // offer in place.
    return building.productionQueue.readRecordListChunk(in);
}

// ---- the building figure

void writeBuildingFigureRecord(platform::ByteWriter& out, const BuildingFigureRecord& r) {
    // The head's size counts itself: 224 payload bytes and 8 for the head make 232. The offsets
    // below leave the head out.
    writeChunkHead(out, kBuildingFigureTag, kBuildingFigureSize);
    out.u32(r.code);
    out.i32(r.ownerSide);
    out.i32(r.pixelX);
    out.i32(r.pixelY);
    out.i32(r.frame);
    out.i32(r.direction);
    out.i32(r.state);
    out.i16(r.sightRadius);  // 28
    out.u8(r.sightByte);
    out.zeros(1);
    out.i16(r.sightValues[0]);  // 32
    out.i16(r.sightValues[1]);
    out.i16(r.sightShape);  // 36
    out.zeros(2);
    // The statistics block fills 128 bytes, from 40 up to 168, where the animation fields begin. A
    // change in its size would move the rest of the record.
    writeBuildingStats(out, r.stats);  // 40
    out.u8(r.animated);                // 168
    out.zeros(1);
    out.i16(r.frameCount);
    out.i32(r.nextFrame);  // 172
    out.u8(r.collapsing);  // 176
    out.zeros(1);
    out.i16(r.centreTileX);
    out.i16(r.centreTileY);
    out.i16(r.collapseLevel);  // 182
    out.u8(r.collapseRunning);
    out.zeros(1);
    out.i16(r.collapseStep);  // 186
    out.i32(r.overlayFrame);
    out.i32(r.buildingFrame);
    out.i32(r.overlayAnimation);
    out.i32(r.buildingAction);  // 200
    out.u8(r.collapseByte);
    out.zeros(3);
    out.i32(r.serial);  // 208
    out.u8(r.hiddenWithParent);
    out.u8(r.everSeen);
    out.i16(r.flashPalette);
    out.i32(r.flashEnd);  // 216
    out.i16(r.counter);
    out.zeros(2);
}

// Follows the writer's order and fills a local record; the caller's copy changes only after the
// last check.
bool readBuildingFigureRecord(platform::ByteReader& in, BuildingFigureRecord& record) {
    SaveChunk head;
    // This chunk has one fixed size, so unlike the building record it can be refused from the head
    // alone.
    if (!readChunkHead(in, head) || head.tag != kBuildingFigureTag || head.size != kBuildingFigureSize) return false;
    BuildingFigureRecord r;
    r.code = in.u32();
    r.ownerSide = in.i32();
    r.pixelX = in.i32();
    r.pixelY = in.i32();
    r.frame = in.i32();
    r.direction = in.i32();
    r.state = in.i32();
    r.sightRadius = in.i16();
    r.sightByte = in.u8();
    in.skip(1);
    r.sightValues[0] = in.i16();
    r.sightValues[1] = in.i16();
    r.sightShape = in.i16();
    in.skip(2);
    if (!readBuildingStats(in, r.stats)) return false;
    r.animated = in.u8();
    in.skip(1);
    r.frameCount = in.i16();
    r.nextFrame = in.i32();
    r.collapsing = in.u8();
    in.skip(1);
    r.centreTileX = in.i16();
    r.centreTileY = in.i16();
    r.collapseLevel = in.i16();
    r.collapseRunning = in.u8();
    in.skip(1);
    r.collapseStep = in.i16();
    r.overlayFrame = in.i32();
    r.buildingFrame = in.i32();
    r.overlayAnimation = in.i32();
    r.buildingAction = in.i32();
    r.collapseByte = in.u8();
    in.skip(3);
    r.serial = in.i32();
    r.hiddenWithParent = in.u8();
    r.everSeen = in.u8();
    r.flashPalette = in.i16();
    r.flashEnd = in.i32();
    r.counter = in.i16();
    in.skip(2);
    if (!in.ok() || !checkBuildingStats(r.stats) || !validSide(r.ownerSide)) return false;
    // Eight directions are allowed, and a figure needs at least one frame.
    if (r.direction < 0 || r.direction > 7 || r.frameCount < 1) return false;
    record = r;
    return true;
}

void writeFlameRecord(platform::ByteWriter& out, const FlameRecord& r) {
    writeChunkHead(out, kFlameRecordTag, kFlameRecordSize);
    out.i32(r.index);
    out.u32(r.code);
    out.i32(r.serial);
}

// Only the index is held to a range, 0 to 2 for the three flames; code and serial are passed on as
// read.
bool readFlameRecord(platform::ByteReader& in, FlameRecord& record) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kFlameRecordTag || head.size != kFlameRecordSize) return false;
    FlameRecord r;
    r.index = in.i32();
    r.code = in.u32();
    r.serial = in.i32();
    if (!in.ok() || r.index < 0 || r.index > 2) return false;
    record = r;
    return true;
}

// The leading fields stand in a different order from the figure record, with state and direction
// before the frame and position. They take 24 bytes without padding, so 8 + 24 + 128 gives 160.
void writeScenarioBuildingRecord(platform::ByteWriter& out, const ScenarioBuildingRecord& r) {
    writeChunkHead(out, kScenarioBuildingTag, kScenarioBuildingSize);
    out.u32(r.code);
    out.i32(r.state);
    out.i32(r.direction);
    out.i32(r.frame);
    out.i32(r.pixelX);
    out.i32(r.pixelY);
    writeBuildingStats(out, r.stats);
}

bool readScenarioBuildingRecord(platform::ByteReader& in, ScenarioBuildingRecord& record) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kScenarioBuildingTag || head.size != kScenarioBuildingSize)
        return false;
    ScenarioBuildingRecord r;
    r.code = in.u32();
    r.state = in.i32();
    r.direction = in.i32();
    r.frame = in.i32();
    r.pixelX = in.i32();
    r.pixelY = in.i32();
    // The read must come before the check, which works on the block just filled. This record has
    // no owner side, so the statistics and the direction are what is tested.
    if (!readBuildingStats(in, r.stats) || !checkBuildingStats(r.stats)) return false;
    if (r.direction < 0 || r.direction > 7) return false;
    record = r;
    return true;
}

}  // namespace world
