// Placeholder until the chunk reader lands: every body is skipped.
#include "view/map_chunks.h"

#include "platform/files.h"

namespace view {

int readScenarioChunks(uint32_t /*tag*/, uint32_t size, platform::File& file) {
    if (size < 8) return -1;
    return file.seek(size - 8, platform::SeekCurrent) < 0 ? -1 : 0;
}

int writeMapChunk(platform::File& /*file*/) { return -1; }

}  // namespace view
