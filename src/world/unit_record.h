#pragma once
// A unit's saved record: an "SDAA" chunk of 364 bytes (head included) with the unit's own state,
// one "SSPC" chunk per timed effect, then its order queue ("SDOQ"). The statistics block and the
// figure are stored with the army figure, not here.
//
// The payload is decoded into a UnitRecord, checked as a whole, and only then copied into the
// unit, so a refused record leaves the unit untouched. Slots that hold "unit state" carry the
// unit's own fields (see captureUnitRecord); reserved bytes are written as zero and ignored.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "world/net_step.h"

namespace world {

class Unit;

constexpr uint32_t kUnitRecordSize = 364;  // the size word: head and payload
constexpr size_t kUnitRecordPayloadSize = 356;

struct UnitRecord {
    int32_t id = -1;
    uint8_t selected = 0;
    int16_t lifeState = 3;
    int16_t state8 = 0;
    uint8_t resumeOrders = 0;
    uint8_t inside = 0;
    int16_t profile = 0;
    int16_t blowHitPoints = 0;
    int32_t nextPoisonTick = 0;
    uint8_t timedActionRunning = 0;
    int16_t timedActionValue = 0;
    int32_t timedActionEnd = 0;
    int32_t timedActionStart = 0;
    uint8_t shotPending = 0;
    uint8_t shotState = 0;
    int16_t shotTargetId = -1;
    int16_t shotTargetSide = 0;
    int32_t shotTargetData[4] = {};
    int32_t state76 = 0;
    uint8_t inspiration[4] = {};  // inspired, its level, two further bytes
    int32_t lastManaOnKill = 0;
    uint8_t auraTimer = 0;
    int16_t inspireTimer = 0;
    uint8_t conditionBlock[16] = {};
    uint32_t kindFlags = 0;
    uint8_t state116 = 0;
    uint8_t state117 = 0;
    uint8_t retinueUnit = 0;
    int16_t retinueSlot = -1;
    uint8_t converting = 0;
    uint8_t profileEffectActive = 0;
    uint8_t profileEffectLevel = 0;
    int16_t profileEffectValue = 0;
    int16_t profileEffectSavedProfile = 0;
    int32_t profileEffectNextStep = 0;
    int32_t profileEffectPeriod = 0;
    int32_t profileEffectEnd = 0;
    int32_t state144[4] = {};
    uint8_t magicActive = 0;
    uint8_t magicBytes[3] = {};
    int32_t magicValue = 0;
    int32_t state168 = 0;
    uint8_t fixedAttack = 0;
    uint8_t hidden = 0;
    int32_t hiddenState = 0;
    uint8_t raging = 0;
    uint8_t canRage = 0;
    uint8_t autoRage = 0;
    int32_t rageEnd = 0;
    int16_t state192 = 0;
    int16_t mana = 0;
    int16_t maxMana = 0;
    int16_t unitValue = 0;
    uint8_t state200 = 0;
    uint8_t state201 = 0;
    uint8_t embarked = 0;
    uint8_t state203 = 0;
    int32_t state204 = 0;
    int32_t lastHerding = 0;
    uint8_t state212 = 0;
    uint8_t state213 = 0;
    int16_t state214 = 0;
    PendingNetStep steps[2];  // current, next
    uint32_t hpStamp = 0;
    uint32_t stepStamp = 0;
    uint32_t conditionStamp = 0;
    int32_t state288[8] = {};
    uint8_t state320 = 0;
    int16_t armourPenalty = 0;
    int16_t carriedCreatures = 0;
    int32_t rememberedTargetId = -1;
    int16_t rememberedTargetSide = 255;
    int32_t state334 = 0;
    uint8_t state338[18] = {};
};

// The 356 payload bytes.
void writeUnitRecordPayload(platform::ByteWriter& out, const UnitRecord& record);
// Reads the 356 payload bytes; false when they are not all there. Nothing is checked here.
bool readUnitRecordPayload(platform::ByteReader& in, UnitRecord& record);
// Checks what a loaded record must hold: life state 3, 5 or 8; sides 0-6 (the remembered side
// also 255); ids -1..13999; retinue slot 0-7 or -1 (none); profile effect
// level 0-2; for each step that is not empty a direction 0-7 and tiles on a map of the given
// size. A step of an unknown kind is made empty (not a refusal).
bool checkUnitRecord(UnitRecord& record, int mapWidth, int mapHeight);

// The unit's state as a record, and the record restored into a unit (see loadUnitRecord).
UnitRecord captureUnitRecord(const Unit& unit);
// Restores the fields; a set resume byte puts the unit on the registry's list of units whose
// orders resume after loading with action state 1; the network stamps start again from 0.
void loadUnitRecord(Unit& unit, const UnitRecord& record);

// Reads a unit's chunks as `save` wrote them: "SDAA" (a size word other than 364, a short or an
// unchecked record is refused with the unit unchanged), the "SSPC" chunks into the unit's timed
// effects (readTimedEffectChunks; a chunk of another size than 52 is refused), then the order
// queue.
bool readUnitChunks(Unit& unit, platform::ByteReader& in);

}  // namespace world
