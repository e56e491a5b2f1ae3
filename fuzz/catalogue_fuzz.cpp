// The graphics catalogue reader on arbitrary bytes: it must refuse or accept without reading
// outside the input, and every record it keeps must name a picture inside the catalogue.
#include "gfx/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::CatalogueTables tables;
    int32_t error = 0, detail = 0;
    if (gfx::parseGraphicsCatalogue(data, size, tables, error, detail)) {
        const int fileGraphics = tables.graphicCount - 2;
        for (int i = 1; i < tables.cursorCount; ++i) {
            const gfx::CursorShape& c = tables.cursors[i];
            if (c.frameCount > gfx::kMaxFrames || (c.frameCount > 0 && (c.graphic < 1 || c.graphic > fileGraphics))) std::abort();
        }
        for (int i = 1; i < tables.animationCount; ++i) {
            const gfx::CatalogAnimation& a = tables.animations[i];
            if (a.frameCount > gfx::kMaxFrames || (a.frameCount > 0 && (a.graphic < 1 || a.graphic > fileGraphics))) std::abort();
        }
        gfx::freeCatalogueTables(tables);
    } else if (tables.graphics || tables.cursors || tables.fonts || tables.animations) {
        std::abort();
    }
    return 0;
}
