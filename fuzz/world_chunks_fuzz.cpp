// Feeds arbitrary bytes to the readers of the world's saved-game chunks: the id table ("SDIS"),
// an order queue ("SDOQ" with its "SDOO" orders and "SDOE" end), a unit's record ("SDAA",
// "SSPC" timed effects, its queue) and the timed effects alone on a unit whose figure carries a
// few child effects, then writes what was read and reads it back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/figures/animated_effect.h"
#include "world/record_list.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_record.h"
#include "world/world_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world::WorldState* world = new world::WorldState();
    {
        platform::ByteReader in(data, size);
        if (world->registry().readIdTable(in)) {
            for (int side = 0; side < world::kSideCount; ++side) {
                const int32_t id = world->registry().nextFreeId(side);
                if (id != -1 && (id < side * 2000 || id >= side * 2000 + 2000)) __builtin_trap();
            }
            world->registry().recomputeNextIds();
        }
    }
    world::RecordList queue;
    platform::ByteReader in(data, size);
    queue.readRecordListChunk(in);
    queue.resolveOrderTargets(world->registry());
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    queue.writeRecordListChunk(out);
    world::RecordList again;
    platform::ByteReader back(bytes.data(), bytes.size());
    if (!again.readRecordListChunk(back) || again.count() != queue.count()) __builtin_trap();

    // A unit's chunks; the world has no map, so only records without steps are taken.
    static world::Unit* unit = new world::Unit(*world);
    {
        platform::ByteReader unitIn(data, size);
        world::readUnitChunks(*unit, unitIn);
        world->registry().resumeAfterLoad.clear();
    }
    // "SSPC" chunks at the start, read into a unit whose figure has four child effects of serials
    // 0-3 (the last plays once): each node's visual is one of the looping children, none twice;
    // what was read is written, read into a like unit and gives the same list and bytes.
    struct EffectStage {
        world::Figure body{world::kArmyFigure};
        world::AnimatedEffect children[4];
        world::Unit unit;
        explicit EffectStage(world::WorldState& w) : unit(w) { unit.figure = &body; }
        void reset() {
            world::clearTimedEffects(unit.timedEffects);
            body.firstChild = nullptr;
            for (int i = 0; i < 4; ++i) {
                children[i].init(0x30315A45u, 0, 0, 0, i);
                children[i].playOnce = i == 3 ? 1 : 0;
                body.addChildFigure(&children[i]);
            }
        }
    };
    static EffectStage* readStage = new EffectStage(*world);
    static EffectStage* copyStage = new EffectStage(*world);
    readStage->reset();
    copyStage->reset();
    {
        platform::ByteReader effectsIn(data, size);
        const bool read = world::readTimedEffectChunks(readStage->unit, effectsIn);
        if (read == effectsIn.failed()) __builtin_trap();
        std::vector<uint8_t> saved;
        platform::ByteWriter savedOut(saved);
        for (const world::TimedEffect* n = readStage->unit.timedEffects.head; n; n = n->next) {
            if (n->owner != &readStage->unit) __builtin_trap();
            if (n->visual) {
                if (n->visual->serial < 0 || n->visual->serial > 2 || n->visual != &readStage->children[n->visual->serial])
                    __builtin_trap();
                for (const world::TimedEffect* m = n->next; m; m = m->next)
                    if (m->visual == n->visual) __builtin_trap();
            }
            if (!world::saveTimedEffect(*n, savedOut)) __builtin_trap();
        }
        platform::ByteReader savedIn(saved.data(), saved.size());
        if (!world::readTimedEffectChunks(copyStage->unit, savedIn) || savedIn.remaining() != 0) __builtin_trap();
        std::vector<uint8_t> resaved;
        platform::ByteWriter resavedOut(resaved);
        for (const world::TimedEffect* n = copyStage->unit.timedEffects.head; n; n = n->next) world::saveTimedEffect(*n, resavedOut);
        if (resaved != saved) __builtin_trap();
    }
    readStage->reset();
    copyStage->reset();

    // A payload at the start, checked against a 64 x 64 map: what passes the check is written,
    // read back and passes again unchanged.
    world::UnitRecord record;
    platform::ByteReader payloadIn(data, size);
    if (world::readUnitRecordPayload(payloadIn, record) && world::checkUnitRecord(record, 64, 64)) {
        std::vector<uint8_t> first;
        platform::ByteWriter firstOut(first);
        world::writeUnitRecordPayload(firstOut, record);
        world::UnitRecord reread;
        platform::ByteReader rereadIn(first.data(), first.size());
        if (!world::readUnitRecordPayload(rereadIn, reread) || !world::checkUnitRecord(reread, 64, 64))
            __builtin_trap();
        std::vector<uint8_t> second;
        platform::ByteWriter secondOut(second);
        world::writeUnitRecordPayload(secondOut, reread);
        if (first != second) __builtin_trap();
    }
    return 0;
}
