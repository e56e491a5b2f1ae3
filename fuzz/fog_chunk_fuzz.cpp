// The saved fog chunk "SFWC" on arbitrary bytes, read into one fog map of the earlier revision
// (321 x 321 grids) over a 64 x 64 map with both rules on. With the first byte's low bit clear the
// rest is a chunk body as it stands after a length field (its first four bytes); with it set the
// rest is repeated to fill a whole body of the right length (the second byte, when odd, cuts the
// last cell short), so that grids that load are refreshed and asked too.
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "view/fog_map.h"
#include "view/game_view.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Machine {
    Machine() : view(view::kViewBlocksEarlier) {
        platform::setClock(&clock);
        view.setMapSize(64, 64);
        fog = std::make_unique<view::FogMap>(view::kFogGridSizeEarlier);
        fog->constructFogMap(1, 1, view);
    }
    platform::ManualClock clock;
    view::GameView view;
    std::unique_ptr<view::FogMap> fog;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static Machine machine;
    view::FogMap& fog = *machine.fog;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    bool loaded = false;
    if ((data[0] & 1) == 0) {
        platform::ByteReader in(rest, restSize);
        const uint32_t length = in.u32();
        loaded = fog.readFogChunk(in, length);
    } else {
        std::vector<uint8_t> body(view::kFogChunkLengthEarlier - 8);
        for (size_t i = 0; i < body.size(); ++i) body[i] = rest[i % restSize];
        if (rest[0] & 1) body.pop_back();
        platform::ByteReader in(body.data(), body.size());
        loaded = fog.readFogChunk(in, view::kFogChunkLengthEarlier);
        if (loaded == ((rest[0] & 1) != 0)) __builtin_trap();
    }
    if (!loaded) return 0;
    fog.refreshAfterLoad();
    for (int x = -1; x <= 65; x += 11) {
        for (int y = -1; y <= 65; y += 13) {
            const view::FogCell& cell = fog.liveCell(x, y);
            if (cell.visible > 1 || cell.explored > 1 || cell.recheck > 1 || cell.confirmed > 1) __builtin_trap();
            if (!fog.insideMap(x, y) && (cell.visible || cell.explored || cell.recheck || cell.confirmed)) __builtin_trap();
            fog.isCellVisible(x, y);
            fog.isTileVisible(x, y);
        }
    }
    fog.refreshSight(32, 32, 8, 0, 4, 0);
    fog.expireSightRechecks(0, 0, 64, 64);
    return 0;
}
