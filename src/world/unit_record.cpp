// A unit's saved record: the payload codec, its checks, and the unit's fields in and out.
#include "world/unit_record.h"

#include <type_traits>

#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint32_t kRecordTag = chunkTag("SDAA");
constexpr uint32_t kEffectTag = chunkTag("SSPC");

// One walk over the payload's fields in their order serves both directions.
struct PayloadWriter {
    platform::ByteWriter& out;
    template <class T>
    void operator()(const T& value) {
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
        if constexpr (std::is_same_v<T, PendingNetStep>) value = readNetStep(in);
        else if constexpr (sizeof(T) == 1) value = static_cast<T>(in.u8());
        else if constexpr (sizeof(T) == 2) value = static_cast<T>(in.u16());
        else value = static_cast<T>(in.u32());
    }
    void reserved(size_t count) { in.skip(count); }
};

template <class Io, class Record>
void walkPayload(Io& io, Record& r) {
    auto each = [&io](auto& array) {
        for (auto& v : array) io(v);
    };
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

bool savedId(int32_t id) { return id >= -1 && id < kIdCount; }
bool savedSide(int side) { return side >= 0 && side < kSideCount; }

bool checkStep(PendingNetStep& step, int mapWidth, int mapHeight) {
    if (step.kind != kStepMove && step.kind != kStepAct && step.kind != kStepStop) {
        step = PendingNetStep{};
        return true;
    }
    auto onMap = [&](int x, int y) { return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight; };
    return savedSide(step.targetSide) && savedId(step.targetId) && step.direction >= 0 && step.direction < 8 &&
           onMap(step.x, step.y) && onMap(step.targetX, step.targetY);
}

}  // namespace

void writeUnitRecordPayload(platform::ByteWriter& out, const UnitRecord& record) {
    PayloadWriter io{out};
    walkPayload(io, record);
}

bool readUnitRecordPayload(platform::ByteReader& in, UnitRecord& record) {
    PayloadReader io{in};
    walkPayload(io, record);
    return in.ok();
}

bool checkUnitRecord(UnitRecord& record, int mapWidth, int mapHeight) {
    const int16_t life = record.lifeState;
    if (life != kLifeIdle && life != kLifeBusy && life != kLifeDead) return false;
    if (!savedId(record.id) || !savedId(record.shotTargetId) || !savedId(record.rememberedTargetId)) return false;
    if (!savedSide(record.shotTargetSide)) return false;
    if (!savedSide(record.rememberedTargetSide) && record.rememberedTargetSide != 255) return false;
    const bool slotOk = record.retinueSlot >= 0 && record.retinueSlot < 8;
    if (!slotOk && (record.retinueUnit || record.retinueSlot != -1)) return false;
    if (record.profileEffectLevel > 2) return false;
    for (PendingNetStep& step : record.steps)
        if (!checkStep(step, mapWidth, mapHeight)) return false;
    return true;
}

// Where the unit's own fields go: the named slots where the unit has the field, the "unit state"
// slots for the rest (see the slot comments in the header).
UnitRecord captureUnitRecord(const Unit& u) {
    UnitRecord r;
    r.id = u.id;
    r.selected = u.selected;
    r.lifeState = u.lifeState;
    r.state8 = u.diseaseSeverity;
    r.resumeOrders = u.orders.empty() ? 0 : 1;
    r.inside = u.inside;
    r.profile = u.profile;
    r.blowHitPoints = u.damagePending;
    r.nextPoisonTick = u.poisonEnd;
    r.timedActionRunning = u.conversionActive;
    r.timedActionValue = u.conversionRadius;
    r.timedActionEnd = u.conversionEnd;
    r.timedActionStart = u.conversionStart;
    r.shotPending = u.strikePending;
    r.state76 = u.lifetimeEnd;
    r.inspiration[0] = u.inspired;
    r.inspiration[1] = u.inspireLevel;
    r.auraTimer = u.auraTimer;
    r.inspireTimer = u.inspireTimer;
    for (size_t i = 0; i < sizeof r.conditionBlock; ++i) r.conditionBlock[i] = u.conditionBlock[i];
    r.kindFlags = u.kindFlags;
    r.state116 = u.critKind;
    r.state117 = u.critValue;
    r.state144[0] = u.lifeRegenAt;
    r.state144[1] = u.manaRegenAt;
    r.state144[2] = u.diseaseEnd;
    r.state144[3] = u.castValue;
    r.magicActive = u.magicActive;
    r.magicBytes[0] = u.magicBonus;
    r.magicBytes[1] = u.shieldActive;
    r.magicBytes[2] = u.shieldBonus;
    r.state168 = u.castSpell;
    r.fixedAttack = u.fixedAttack;
    r.hidden = u.concealed;
    r.state192 = u.diseaseCounter;
    r.mana = u.mana;
    r.maxMana = u.maxMana;
    r.state200 = u.poisoned;
    r.state201 = u.diseased;
    r.embarked = u.embarked;
    r.state203 = u.summoned;
    r.state204 = u.spellHolderId;
    r.state212 = u.castState;
    r.state213 = u.castStarting;
    r.state214 = u.rangeValue;
    r.steps[0] = u.pendingStep;
    r.steps[1] = u.nextStep;
    r.hpStamp = u.hpStamp;
    r.stepStamp = u.stepStamp;
    r.conditionStamp = u.conditionStamp;
    for (int i = 0; i < 8; ++i) r.state288[i] = u.carriedIds[i];
    r.state320 = u.carriedCount;
    r.armourPenalty = u.armourPenalty;
    r.rememberedTargetId = u.autoTargetId;
    r.rememberedTargetSide = u.autoTargetSide;
    r.state334 = static_cast<int32_t>(u.carriedCreature);
    const uint8_t bytes[18] = {u.formation,     u.facing,          u.poisonImmune,    u.diseaseImmune,
                               u.autoTargetFound, u.autoTargetFlag, u.returned,       u.spellHeld,
                               u.garrisoned,    u.auraSource,      u.visited,         u.traded,
                               u.b,             u.timedStateAble,  u.timedStateOn,    u.timedStatePending,
                               u.merged,        u.abilityRequest};
    for (int i = 0; i < 18; ++i) r.state338[i] = bytes[i];
    return r;
}

void loadUnitRecord(Unit& u, const UnitRecord& r) {
    u.id = r.id;
    u.lifeState = r.lifeState;
    u.diseaseSeverity = r.state8;
    u.inside = r.inside;
    u.profile = r.profile;
    u.damagePending = r.blowHitPoints;
    u.poisonEnd = r.nextPoisonTick;
    u.conversionActive = r.timedActionRunning;
    u.conversionRadius = r.timedActionValue;
    u.conversionEnd = r.timedActionEnd;
    u.conversionStart = r.timedActionStart;
    u.strikePending = r.shotPending;
    u.lifetimeEnd = r.state76;
    u.inspired = r.inspiration[0];
    u.inspireLevel = r.inspiration[1];
    u.auraTimer = r.auraTimer;
    u.inspireTimer = r.inspireTimer;
    for (size_t i = 0; i < sizeof r.conditionBlock; ++i) u.conditionBlock[i] = r.conditionBlock[i];
    u.kindFlags = r.kindFlags;
    u.critKind = r.state116;
    u.critValue = r.state117;
    u.lifeRegenAt = r.state144[0];
    u.manaRegenAt = r.state144[1];
    u.diseaseEnd = r.state144[2];
    u.castValue = r.state144[3];
    u.magicActive = r.magicActive;
    u.magicBonus = r.magicBytes[0];
    u.shieldActive = r.magicBytes[1];
    u.shieldBonus = r.magicBytes[2];
    u.castSpell = r.state168;
    u.fixedAttack = r.fixedAttack;
    u.concealed = r.hidden;
    u.diseaseCounter = r.state192;
    u.mana = r.mana;
    u.maxMana = r.maxMana;
    u.poisoned = r.state200;
    u.diseased = r.state201;
    u.embarked = r.embarked;
    u.summoned = r.state203;
    u.spellHolderId = r.state204;
    u.castState = r.state212;
    u.castStarting = r.state213;
    u.rangeValue = r.state214;
    u.pendingStep = r.steps[0];
    u.nextStep = r.steps[1];
    // The stamps belong to the clocks of the machines of the saved game: the first hit-point and
    // condition values after loading are taken whatever their stamps.
    u.hpStamp = u.stepStamp = u.conditionStamp = 0;
    for (int i = 0; i < 8; ++i) u.carriedIds[i] = r.state288[i];
    u.carriedCount = r.state320 > 8 ? uint8_t{8} : r.state320;
    u.armourPenalty = r.armourPenalty;
    u.autoTargetId = r.rememberedTargetId;
    u.autoTargetSide = static_cast<uint8_t>(r.rememberedTargetSide);
    u.carriedCreature = static_cast<rules::TypeCode>(r.state334);
    uint8_t* bytes[18] = {&u.formation,     &u.facing,          &u.poisonImmune,   &u.diseaseImmune,
                          &u.autoTargetFound, &u.autoTargetFlag, &u.returned,      &u.spellHeld,
                          &u.garrisoned,    &u.auraSource,      &u.visited,        &u.traded,
                          &u.b,             &u.timedStateAble,  &u.timedStateOn,   &u.timedStatePending,
                          &u.merged,        &u.abilityRequest};
    for (int i = 0; i < 18; ++i) *bytes[i] = r.state338[i];
    ObjectRegistry& registry = u.world().registry();
    if (r.selected) registry.addToSelection(u);
    else registry.removeFromSelection(u);
    if (r.resumeOrders) {
        registry.resumeAfterLoad.push_back(u.id);
        u.current.type = kOrderWait;
    }
}

bool Unit::save(platform::ByteWriter& out) const {
    writeChunkHead(out, kRecordTag, kUnitRecordSize);
    writeUnitRecordPayload(out, captureUnitRecord(*this));
    // No timed effects exist yet, so no "SSPC" chunk follows.
    return orders.writeRecordListChunk(out);
}

bool readUnitChunks(Unit& unit, platform::ByteReader& in) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kRecordTag || head.size != kUnitRecordSize) return false;
    UnitRecord record;
    if (!readUnitRecordPayload(in, record)) return false;
    const MovementGrid& grid = unit.world().grid();
    if (!checkUnitRecord(record, grid.width, grid.height)) return false;
    loadUnitRecord(unit, record);
    for (;;) {
        platform::ByteReader peek = in;
        if (!readChunkHead(peek, head) || head.tag != kEffectTag) break;
        if (head.size < kChunkHeadSize || head.size - kChunkHeadSize > peek.remaining()) return false;
        peek.skip(head.size - kChunkHeadSize);
        in = peek;
    }
    return unit.orders.readRecordListChunk(in);
}

}  // namespace world
