// The trigger records, their codec and the table of the scenario in play.
#include "campaign/trigger_table.h"

#include <algorithm>
#include <memory>

namespace campaign {

// The write order is the disk layout: 12 bytes up to value2, parameter at 12, the text's fixed 260
// bytes at 16, the point at 276 and 280, 284 in all. A change here must be mirrored in
// `readTriggerAction` and in kTriggerActionBytes.
void writeTriggerAction(platform::ByteWriter& out, const TriggerAction& a) {
    out.u8(a.inUse);
    out.u8(0);
    out.i16(a.targetKind);
    out.i16(a.player);
    out.u16(a.type);
    out.i16(a.amount);
    out.i16(a.value2);
    out.i32(a.parameter);
    out.text(a.text, sizeof a.text);
    out.i32(a.pointX);
    out.i32(a.pointY);
}

bool readTriggerAction(platform::ByteReader& in, TriggerAction& action) {
    if (in.remaining() < static_cast<size_t>(kTriggerActionBytes)) return false;
    TriggerAction a;
    a.inUse = in.u8();
    in.skip(1);
    a.targetKind = in.i16();
    a.player = in.i16();
    a.type = in.u16();
    a.amount = in.i16();
    a.value2 = in.i16();
    a.parameter = in.i32();
    in.text(a.text, sizeof a.text);
    a.pointX = in.i32();
    a.pointY = in.i32();
    if (!in.ok()) return false;
    // Assigned only once every field has been read, so a failed read leaves the caller's record as
    // it was.
    action = a;
    return true;
}

void writeTrigger(platform::ByteWriter& out, const Trigger& t) {
    out.u16(t.player);
    out.u16(t.condition);
    out.i16(t.value);
    out.zeros(2);
    out.i32(t.parameter);
    out.u16(t.requiredSwitches);
    out.i16(t.areaSize);
    for (const TriggerAction& action : t.actions) writeTriggerAction(out, action);
    out.i32(t.code);
    out.i16(t.firedCount);
    out.i16(t.maximum);
    out.u8(t.conditional);
    out.text(t.name, sizeof t.name);
    // Memory holds 32 bits but the disk only 16. A time of 40000 is stored as 32767, where a bare
    // cast would wrap it to -25536; after loading, the trigger goes on from 32767.
    out.i16(static_cast<int16_t>(std::clamp<int32_t>(t.time, INT16_MIN, INT16_MAX)));
    out.i32(t.areaX);
    out.i32(t.areaY);
    out.u8(t.done);
    out.u8(t.inUse);
    out.zeros(2);
}

bool readTrigger(platform::ByteReader& in, Trigger& trigger) {
    if (in.remaining() < static_cast<size_t>(kTriggerBytes)) return false;
    Trigger t;
    t.player = in.u16();
    t.condition = in.u16();
    t.value = in.i16();
    in.skip(2);
    t.parameter = in.i32();
    t.requiredSwitches = in.u16();
    t.areaSize = in.i16();
    for (TriggerAction& action : t.actions)
        if (!readTriggerAction(in, action)) return false;
    t.code = in.i32();
    t.firedCount = in.i16();
    t.maximum = in.i16();
    t.conditional = in.u8();
    in.text(t.name, sizeof t.name);
    t.time = in.i16();
    t.areaX = in.i32();
    t.areaY = in.i32();
    t.done = in.u8();
    t.inUse = in.u8();
    in.skip(2);
    if (!in.ok()) return false;
    trigger = t;
    return true;
}

// Touches the header fields alone: actions, code, name, counters and the in-use flag keep what
// they held. Condition 10 differs from a fresh Trigger's 0, which would mean a timed trigger.
void setDefaultTriggerHeader(Trigger& trigger) {
    trigger.player = kEveryPlayer;
    trigger.condition = 10;
    trigger.value = 0;
    trigger.parameter = 0;
    trigger.requiredSwitches = 0;
    trigger.areaSize = 1;
}

TriggerTable& triggerTable() {
    static TriggerTable table;
    return table;
}

// Unused slots are written too, so the size is constant; the count is not stored and has to be
// derived again on reading.
void writeTriggerTable(platform::ByteWriter& out, const TriggerTable& table) {
    for (const Trigger& trigger : table.triggers) writeTrigger(out, trigger);
}

bool readTriggerTable(platform::ByteReader& in, TriggerTable& table) {
    if (in.remaining() < static_cast<size_t>(kTriggerTableBytes)) return false;
    // Read into a separate table so that a failure midway leaves the caller's untouched; on the
    // heap because it takes over 150 KB.
    auto read = std::make_unique<TriggerTable>();
    for (Trigger& trigger : read->triggers)
        if (!readTrigger(in, trigger)) return false;
    packTriggers(*read);
    table = *read;
    return true;
}

void packTriggers(TriggerTable& table) {
    int used = 0;
    for (int i = 0; i < kTriggerCount; ++i) {
        // Only the exact value 1 counts as in use; a record read with any other value is dropped
        // here.
        if (table.triggers[i].inUse != 1) continue;
        // `used` never passes `i`, so no unvisited record is overwritten. With slots 0, 2 and 5 in
        // use, 2 moves to 1 and 5 to 2.
        if (i != used) table.triggers[used] = table.triggers[i];
        ++used;
    }
    // Moving copies, so the old slots still hold in-use duplicates until cleared; in that example
    // slots 3 to 127 are reset and the count is 3.
    for (int i = used; i < kTriggerCount; ++i) table.triggers[i] = Trigger{};
    table.count = static_cast<int16_t>(used);
}

void clearTriggerTable(TriggerTable& table) {
    for (Trigger& trigger : table.triggers) trigger = Trigger{};
    table.count = 0;
}

}  // namespace campaign
