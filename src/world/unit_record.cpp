// A unit's saved record: the payload codec, its checks, and the unit's fields in and out.
#include "world/unit_record.h"

#include <type_traits>

#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

namespace {

// Carries a unit to and from a saved game as one fixed-size record chunk, followed by its timed
// effects and its order list. Saving copies the unit into a UnitRecord and writes that field by
// field; loading reads the record, checks it, and only then copies it into the unit. The byte
// layout and the pairing of record and unit fields are each a single list used in both directions,
// so a change there affects saving and loading alike. Selection, stamps, resumed orders and the
// carried count are handled outside the pairing because the two directions treat them differently.
constexpr uint32_t kRecordTag = chunkTag("SDAA");

// One walk over the payload's fields in their order serves both directions.
struct PayloadWriter {
    platform::ByteWriter& out;
    template <class T>
    void operator()(const T& value) {
        // The width written follows from the field's type, so changing a type in UnitRecord
        // changes the format. Whatever is neither a net step nor one or two bytes wide goes out as
        // 32 bits.
        if constexpr (std::is_same_v<T, PendingNetStep>) writeNetStep(out, value);
        else if constexpr (sizeof(T) == 1) out.u8(static_cast<uint8_t>(value));
        else if constexpr (sizeof(T) == 2) out.u16(static_cast<uint16_t>(value));
        else out.u32(static_cast<uint32_t>(value));
    }
    void reserved(size_t count) {
        for (size_t i = 0; i < count; ++i) out.u8(0);
    }
};

struct PayloadReader {
    platform::ByteReader& in;
    template <class T>
    void operator()(T& value) {
        // The cast back to the field's own type restores the sign: a 16-bit -1 is stored as 65535
        // and read as -1 again.
        if constexpr (std::is_same_v<T, PendingNetStep>) value = readNetStep(in);
        else if constexpr (sizeof(T) == 1) value = static_cast<T>(in.u8());
        else if constexpr (sizeof(T) == 2) value = static_cast<T>(in.u16());
        else value = static_cast<T>(in.u32());
    }
    // Skipped bytes are not kept, and the writer puts zeros there, so their contents do not
    // survive loading and saving again.
    void reserved(size_t count) { in.skip(count); }
};

template <class Io, class Record>
void walkPayload(Io& io, Record& r) {
    // Elements are taken by reference so that the reader can fill them in place; when writing, the
    // record is const and the same loop only reads.
    auto each = [&io](auto& array) {
        for (auto& v : array) io(v);
    };
    // The order of these calls is the file layout. Adding, removing or moving one shifts
    // everything behind it, and the total has to stay equal to kUnitRecordSize, which the chunk
    // head states without measuring the payload.
    io(r.id);
    io(r.selected);
    io.reserved(1);
    io(r.lifeState);
    io(r.state8);
    io(r.resumeOrders);
    io(r.inside);
    io.reserved(2);
    io(r.profile);
    io.reserved(16);
    io(r.blowHitPoints);
    io.reserved(2);
    io(r.nextPoisonTick);
    io(r.timedActionRunning);
    io.reserved(1);
    io(r.timedActionValue);
    io(r.timedActionEnd);
    io(r.timedActionStart);
    io(r.shotPending);
    io(r.shotState);
    io(r.shotTargetId);
    io(r.shotTargetSide);
    io.reserved(2);
    each(r.shotTargetData);
    io(r.state76);
    each(r.inspiration);
    io(r.lastManaOnKill);
    io(r.auraTimer);
    io.reserved(1);
    io(r.inspireTimer);
    each(r.conditionBlock);
    io.reserved(4);
    io(r.kindFlags);
    io(r.state116);
    io(r.state117);
    io(r.retinueUnit);
    io.reserved(1);
    io(r.retinueSlot);
    io(r.converting);
    io(r.profileEffectActive);
    io(r.profileEffectLevel);
    io.reserved(1);
    io(r.profileEffectValue);
    io(r.profileEffectSavedProfile);
    io.reserved(2);
    io(r.profileEffectNextStep);
    io(r.profileEffectPeriod);
    io(r.profileEffectEnd);
    each(r.state144);
    io(r.magicActive);
    each(r.magicBytes);
    io(r.magicValue);
    io(r.state168);
    io(r.fixedAttack);
    io(r.hidden);
    io.reserved(2);
    io(r.hiddenState);
    io(r.raging);
    io(r.canRage);
    io(r.autoRage);
    io.reserved(1);
    io(r.rageEnd);
    io.reserved(4);
    io(r.state192);
    io(r.mana);
    io(r.maxMana);
    io(r.unitValue);
    io(r.state200);
    io(r.state201);
    io(r.embarked);
    io(r.state203);
    io(r.state204);
    io(r.lastHerding);
    io(r.state212);
    io(r.state213);
    io(r.state214);
    each(r.steps);
    io(r.hpStamp);
    io(r.stepStamp);
    io(r.conditionStamp);
    each(r.state288);
    io(r.state320);
    io.reserved(1);
    io(r.armourPenalty);
    io(r.carriedCreatures);
    io.reserved(2);
    io(r.rememberedTargetId);
    io(r.rememberedTargetSide);
    io(r.state334);
    each(r.state338);
}

// -1 is accepted as "no object"; any other id must lie below kIdCount.
bool savedId(int32_t id) { return id >= -1 && id < kIdCount; }
bool savedSide(int side) { return side >= 0 && side < kSideCount; }

// A step of an unknown kind is reset to an empty one and accepted, so leftover bytes there do not
// reject the record. For the three known kinds every field must be in range, since one bad value
// fails the whole record.
bool checkStep(PendingNetStep& step, int mapWidth, int mapHeight) {
    if (step.kind != kStepMove && step.kind != kStepAct && step.kind != kStepStop) {
        step = PendingNetStep{};
        return true;
    }
    // Coordinates count from zero: on a map 64 wide, x = 63 passes and 64 fails.
    auto onMap = [&](int x, int y) { return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight; };
    return savedSide(step.targetSide) && savedId(step.targetId) && step.direction >= 0 && step.direction < 8 &&
           onMap(step.x, step.y) && onMap(step.targetX, step.targetY);
}

}  // namespace

void writeUnitRecordPayload(platform::ByteWriter& out, const UnitRecord& record) {
    PayloadWriter io{out};
    walkPayload(io, record);
}

// The reader's state is tested once, after the whole walk. On false the record may be partly
// filled and must not be used.
bool readUnitRecordPayload(platform::ByteReader& in, UnitRecord& record) {
    PayloadReader io{in};
    walkPayload(io, record);
    return in.ok();
}

// Must run before loadUnitRecord, which copies ids, sides and steps without testing them. The
// record is not const because checkStep may reset steps in it.
bool checkUnitRecord(UnitRecord& record, int mapWidth, int mapHeight) {
    const int16_t life = record.lifeState;
    if (life != kLifeIdle && life != kLifeBusy && life != kLifeDead) return false;
    if (!savedId(record.id) || !savedId(record.shotTargetId) || !savedId(record.rememberedTargetId)) return false;
    if (!savedSide(record.shotTargetSide)) return false;
    // The remembered target may also carry 255 in place of a side; the shot target must always
    // name a real one.
    if (!savedSide(record.rememberedTargetSide) && record.rememberedTargetSide != 255) return false;
    // A retinue slot is 0-7 or none (-1): the recruits bought with a retinue are retinue units
    // without a slot.
    if (record.retinueSlot < -1 || record.retinueSlot >= kRetinueSlots) return false;
    if (record.profileEffectLevel > 2) return false;
    for (PendingNetStep& step : record.steps)
        if (!checkStep(step, mapWidth, mapHeight)) return false;
    return true;
}

// Where the unit's own fields go: the named slots where the unit has the field, the "unit state"
// slots for the rest. One list serves both directions: `copy`(record field, unit field).
template <class Record, class U, class Copy>
void pairFields(Record& r, U& u, Copy copy) {
    // Capturing passes a const unit and loading a const record, so the `copy` given decides the
    // direction. A field missing from this list is neither saved nor restored unless the two
    // callers handle it themselves.
    copy(r.id, u.id);
    copy(r.lifeState, u.lifeState);
    copy(r.state8, u.diseaseSeverity);
    copy(r.inside, u.inside);
    copy(r.profile, u.profile);
    copy(r.blowHitPoints, u.damagePending);
    copy(r.nextPoisonTick, u.poisonEnd);
    copy(r.timedActionRunning, u.conversionActive);
    copy(r.timedActionValue, u.conversionRadius);
    copy(r.timedActionEnd, u.conversionEnd);
    copy(r.timedActionStart, u.conversionStart);
    copy(r.shotPending, u.strikePending);
    copy(r.state76, u.lifetimeEnd);
    copy(r.inspiration[0], u.inspired);
    copy(r.inspiration[1], u.inspireLevel);
    copy(r.auraTimer, u.auraTimer);
    copy(r.inspireTimer, u.inspireTimer);
    // The bound is a size in bytes, so it equals the element count only while the block's elements
    // are one byte each.
    for (size_t i = 0; i < sizeof r.conditionBlock; ++i) copy(r.conditionBlock[i], u.conditionBlock[i]);
    copy(r.kindFlags, u.kindFlags);
    copy(r.state116, u.critKind);
    copy(r.state117, u.critValue);
    copy(r.retinueUnit, u.retinueFlag);
    copy(r.retinueSlot, u.retinueSlot);
    copy(r.state144[0], u.lifeRegenAt);
    copy(r.state144[1], u.manaRegenAt);
    copy(r.state144[2], u.diseaseEnd);
    copy(r.state144[3], u.castValue);
    copy(r.lastManaOnKill, u.manaOnKillAt);
    copy(r.converting, u.converting);
    copy(r.profileEffectActive, u.profileEffectActive);
    copy(r.profileEffectLevel, u.profileEffectLevel);
    copy(r.profileEffectValue, u.profileEffectValue);
    copy(r.profileEffectSavedProfile, u.savedProfile);
    copy(r.profileEffectNextStep, u.profileEffectNextStep);
    copy(r.profileEffectPeriod, u.profileEffectPeriod);
    copy(r.profileEffectEnd, u.profileEffectEnd);
    copy(r.magicValue, u.magicValue);
    copy(r.hiddenState, u.hiddenValue);
    copy(r.rageEnd, u.rageEnd);
    copy(r.unitValue, u.importance);
    copy(r.magicActive, u.magicActive);
    copy(r.magicBytes[0], u.magicBonus);
    copy(r.magicBytes[1], u.shieldActive);
    copy(r.magicBytes[2], u.shieldBonus);
    copy(r.state168, u.castSpell);
    copy(r.fixedAttack, u.fixedAttack);
    copy(r.hidden, u.concealed);
    copy(r.state192, u.diseaseCounter);
    copy(r.mana, u.mana);
    copy(r.maxMana, u.maxMana);
    copy(r.state200, u.poisoned);
    copy(r.state201, u.diseased);
    copy(r.embarked, u.embarked);
    copy(r.state203, u.summoned);
    copy(r.state204, u.spellHolderId);
    copy(r.state212, u.castState);
    copy(r.state213, u.castStarting);
    copy(r.state214, u.rangeValue);
    copy(r.steps[0], u.pendingStep);
    copy(r.steps[1], u.nextStep);
    // Eight ids are always copied, whatever the carried count; loadUnitRecord limits the count to
    // the same eight.
    for (int i = 0; i < 8; ++i) copy(r.state288[i], u.carriedIds[i]);
    copy(r.armourPenalty, u.armourPenalty);
    copy(r.rememberedTargetId, u.autoTargetId);
    copy(r.rememberedTargetSide, u.autoTargetSide);
    copy(r.state334, u.carriedCreature);
    // Each index is a fixed place in the saved block. Index 12 has no partner in the unit, so the
    // numbers jump from 11 to 13 and must not be closed up.
    auto* bytes = r.state338;
    copy(bytes[0], u.formation);
    copy(bytes[1], u.facing);
    copy(bytes[2], u.poisonImmune);
    copy(bytes[3], u.diseaseImmune);
    copy(bytes[4], u.autoTargetFound);
    copy(bytes[5], u.autoTargetFlag);
    copy(bytes[6], u.returned);
    copy(bytes[7], u.spellHeld);
    copy(bytes[8], u.garrisoned);
    copy(bytes[9], u.auraSource);
    copy(bytes[10], u.visited);
    copy(bytes[11], u.traded);
    copy(bytes[13], u.timedStateAble);
    copy(bytes[14], u.timedStateOn);
    copy(bytes[15], u.timedStatePending);
    copy(bytes[16], u.merged);
    copy(bytes[17], u.abilityRequest);
}

// Record fields without a partner in the unit, such as shotState, are not set here and keep what a
// fresh UnitRecord holds.
UnitRecord captureUnitRecord(const Unit& u) {
    UnitRecord r;
    pairFields(r, u, [](auto& field, const auto& value) { field = static_cast<std::remove_reference_t<decltype(field)>>(value); });
    r.selected = u.selected;
    // Only whether orders exist is noted here; the orders themselves follow in their own chunk.
    r.resumeOrders = u.orders.empty() ? 0 : 1;
    r.hpStamp = u.hpStamp;
    r.stepStamp = u.stepStamp;
    r.conditionStamp = u.conditionStamp;
    r.state320 = u.carriedCount;
    return r;
}

// Expects a record that passed checkUnitRecord. It overwrites the unit and also changes the
// registry's selection and resume list.
void loadUnitRecord(Unit& u, const UnitRecord& r) {
    pairFields(r, u, [](const auto& field, auto& value) { value = static_cast<std::remove_reference_t<decltype(value)>>(field); });
    // The stamps belong to the clocks of the machines of the saved game: the first hit-point and
    // condition values after loading are taken whatever their stamps.
    u.hpStamp = u.stepStamp = u.conditionStamp = 0;
    // A saved count above eight is cut to eight, so 12 becomes 8 and stays within the ids copied
    // above.
    u.carriedCount = r.state320 > 8 ? uint8_t{8} : r.state320;
    // Derived from the life state just copied, as the record has no field of its own for it.
    u.died = u.lifeState == kLifeDead ? 1 : 0;
    ObjectRegistry& registry = u.world().registry();
    if (r.selected) registry.addToSelection(u);
    else registry.removeFromSelection(u);
    if (r.resumeOrders) {
        // Needs the id from the record, so it has to come after the pairing. The current order is
        // set to waiting for the meantime.
        registry.resumeAfterLoad.push_back(u.id);
        u.current.type = kOrderWait;
    }
}

// On false the chunks written so far remain in the output.
bool Unit::save(platform::ByteWriter& out) const {
    writeChunkHead(out, kRecordTag, kUnitRecordSize);
    writeUnitRecordPayload(out, captureUnitRecord(*this));
    for (const TimedEffect* node = timedEffects.head; node; node = node->next)
        if (!saveTimedEffect(*node, out)) return false;
    return orders.writeRecordListChunk(out);
}

// Reads the chunks in the order save() wrote them. A failure up to the record check leaves the
// unit untouched; a later one leaves it already overwritten.
bool readUnitChunks(Unit& unit, platform::ByteReader& in) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kRecordTag || head.size != kUnitRecordSize) return false;
    UnitRecord record;
    if (!readUnitRecordPayload(in, record)) return false;
    // Steps are checked against the world's grid, so the grid must have the saved map's size
    // before units are read.
    const MovementGrid& grid = unit.world().grid();
    if (!checkUnitRecord(record, grid.width, grid.height)) return false;
    loadUnitRecord(unit, record);
    // Effects the unit had before loading are dropped first, so they do not mix with the saved
    // ones.
    clearTimedEffects(unit.timedEffects);
    return readTimedEffectChunks(unit, in) && unit.orders.readRecordListChunk(in);
}

}  // namespace world
