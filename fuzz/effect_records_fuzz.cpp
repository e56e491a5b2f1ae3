// Feeds arbitrary bytes to the readers of the feature, item and effect records of scenarios and
// saved games ("FTRH", "ITMH", "SDSF", "SDSI", "SDIE", "SEMC", "SPFX", "EFFH") and of the world's
// lists ("SLRM", "SSHM", "SGCL"). The first byte picks the reader; whatever a reader takes is
// written again, read back and written once more, and the two writes must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/feature_records.h"
#include "world/figures/animated_effect.h"
#include "world/figures/effect_emitter.h"
#include "world/save_chunk.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a record, writes it, reads the written bytes and writes them again.
template <typename Record, typename Read, typename Write>
void roundTrip(const uint8_t* data, size_t size, Read read, Write write) {
    Record record{};
    platform::ByteReader in(data, size);
    if (!read(in, record)) return;
    Bytes first;
    platform::ByteWriter firstOut(first);
    write(firstOut, record);
    Record again{};
    platform::ByteReader back(first.data(), first.size());
    if (!read(back, again)) __builtin_trap();
    Bytes second;
    platform::ByteWriter secondOut(second);
    write(secondOut, again);
    if (first != second) __builtin_trap();
}

// The same for a list the world keeps.
template <typename List, typename Read, typename Write>
void listRoundTrip(List& list, List& copy, const uint8_t* data, size_t size, Read read, Write write) {
    platform::ByteReader in(data, size);
    if (!(list.*read)(in)) return;
    Bytes first;
    platform::ByteWriter firstOut(first);
    (list.*write)(firstOut);
    platform::ByteReader back(first.data(), first.size());
    if (!(copy.*read)(back)) __builtin_trap();
    Bytes second;
    platform::ByteWriter secondOut(second);
    (copy.*write)(secondOut);
    if (first != second) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    using namespace world;
    switch (selector % 11) {
    case 0:
        roundTrip<FeatureFigureRecord>(data, size, readFeatureFigureRecord, writeFeatureFigureRecord);
        break;
    case 1: roundTrip<ItemFigureRecord>(data, size, readItemFigureRecord, writeItemFigureRecord); break;
    case 2:
        roundTrip<FigurePlacement>(data, size, readScenarioFeatureRecord, writeScenarioFeatureRecord);
        break;
    case 3: roundTrip<ScenarioItemRecord>(data, size, readScenarioItemRecord, writeScenarioItemRecord); break;
    case 4: roundTrip<ChildEffectRecord>(data, size, readChildEffectRecord, writeChildEffectRecord); break;
    case 5: {
        const auto read = [](platform::ByteReader& in, EffectEmitterParams& p) { return readEmitterRecord(in, p); };
        const auto write = [](platform::ByteWriter& out, const EffectEmitterParams& p) { writeEmitterRecord(out, p); };
        roundTrip<EffectEmitterParams>(data, size, read, write);
        break;
    }
    case 6:
    case 7: {
        const uint32_t tag = selector % 11 == 6 ? chunkTag("SPFX") : chunkTag("EFFH");
        const auto read = [tag](platform::ByteReader& in, EmitterRecord& r) { return readEmitterRecord(in, tag, r); };
        const auto write = [tag](platform::ByteWriter& out, const EmitterRecord& r) { writeEmitterRecord(out, tag, r); };
        roundTrip<EmitterRecord>(data, size, read, write);
        break;
    }
    default: {
        static WorldState* world = new WorldState();
        static WorldState* copy = new WorldState();
        if (selector % 11 == 8)
            listRoundTrip(world->ambientActivity(), copy->ambientActivity(), data, size,
                          &AmbientActivityList::readActivityList, &AmbientActivityList::writeActivityList);
        else if (selector % 11 == 9)
            listRoundTrip(world->merchantStock(), copy->merchantStock(), data, size, &MerchantStockList::readStockList,
                          &MerchantStockList::writeStockList);
        else
            listRoundTrip(world->markerGroups(), copy->markerGroups(), data, size, &MarkerGroups::readMarkerGroups,
                          &MarkerGroups::writeMarkerGroups);
        break;
    }
    }
    return 0;
}
