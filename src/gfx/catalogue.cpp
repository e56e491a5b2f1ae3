// The graphics catalogue and the graphic slots: reading the catalogue, lazy loading, the byte
// budget with ageing and eviction, surface creation and locking.
#include "gfx/catalogue.h"

#include "core/archive_manager.h"
#include "core/program_heap.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace gfx {
namespace {

// Turns the bytes of a catalogue file into tables on the program heap, then fills a parallel array
// of slots with pictures on demand. readGraphicsCatalog has to succeed first, because the slot
// calls need both arrays. loadGraphic reads a picture when it is first asked for, and a changed
// name or a lost surface empties the slot so that it is read again. cacheUsed_ ties this together:
// markSlotLoaded adds a slot's byte count, releaseSlotPicture takes the same number off, and
// evictGraphics compares the total with the budget.
template <typename T>
T* allocTable(size_t count) {
    // Dividing the limit avoids a product that could wrap and yield a block shorter than the
    // table.
    if (count > std::numeric_limits<size_t>::max() / sizeof(T)) return nullptr;
    void* block = core::heapAllocZeroed(count * sizeof(T));
    if (!block) return nullptr;
    T* table = static_cast<T*>(block);
    for (size_t i = 0; i < count; ++i) new (table + i) T();
    return table;
}

// Reads all 16 frames, used or not, because records have a fixed size: 16 times 12 bytes is 192.
// Stopping at the frame count would leave the reader inside the record.
void readFrames(platform::ByteReader& in, Frame* frames) {
    for (int i = 0; i < kMaxFrames; ++i) {
        frames[i].x = in.i32();
        frames[i].y = in.i32();
        frames[i].duration = in.i32();
    }
}

// A record's picture must be one of the file's graphics (1..G).
bool validFileGraphic(int32_t index, uint32_t fileGraphics) {
    return index >= 1 && static_cast<uint32_t>(index) <= fileGraphics;
}

// The graphic index from the common head of cursor, font and animation records.
int32_t readRecordHead(platform::ByteReader& in) {
    in.skip(36);
    const int32_t graphic = in.i32();
    in.skip(32);
    return graphic;
}

// The bytes taken here must add up to kGraphicEntrySize: 4 + 32 + 40 + 40 + 12 + 4 = 132. The text
// widths come from the struct's arrays, so resizing one would shift the fields after it.
void readGraphicEntry(platform::ByteReader& in, GraphicEntry& e) {
    e.number = in.i32();
    in.text(e.name, sizeof e.name);
    in.text(e.archiveName, sizeof e.archiveName);
    in.text(e.imageName, sizeof e.imageName);
    e.width = in.i32();
    e.height = in.i32();
    e.cacheClass = in.i32();
    e.colourKeyed = in.u8();
    e.cacheable = in.u8();
    in.skip(1);
    e.placement = in.u8();
}

void readCursorShape(platform::ByteReader& in, CursorShape& c, uint32_t fileGraphics) {
    c.graphic = readRecordHead(in);
    c.width = in.i32();
    c.height = in.i32();
    c.frameCount = in.i32();
    c.hotX = in.i32();
    c.hotY = in.i32();
    readFrames(in, c.frames);
    // A bad record is disabled instead of failing the whole catalogue. Its bytes are all consumed
    // by now, so the next record still starts in the right place.
    if (c.frameCount < 0 || c.frameCount > kMaxFrames || !validFileGraphic(c.graphic, fileGraphics)) c.frameCount = 0;
}

void readBitmapFont(platform::ByteReader& in, BitmapFont& f, uint32_t fileGraphics) {
    f.graphic = readRecordHead(in);
    f.baseline = in.i32();
    f.spaceWidth = in.i32();
    f.spacing = in.i32();
    for (Glyph& g : f.glyphs) {
        in.skip(4);
        g.x = in.i32();
        g.y = in.i32();
        g.width = in.i32();
        g.height = in.i32();
        g.top = in.i32();
        g.advance = in.i32();
        g.bearing = in.i32();
    }
    // A font has no frame count to clear, so graphic 0 marks it unusable.
    if (!validFileGraphic(f.graphic, fileGraphics)) f.graphic = 0;
}

void readAnimation(platform::ByteReader& in, CatalogAnimation& a, uint32_t fileGraphics) {
    a.graphic = readRecordHead(in);
    a.colourKeyed = in.u8();
    in.skip(3);
    a.frameCount = in.i32();
    a.frameWidth = in.i32();
    a.frameHeight = in.i32();
    readFrames(in, a.frames);
    if (a.frameCount < 0 || a.frameCount > kMaxFrames || !validFileGraphic(a.graphic, fileGraphics)) a.frameCount = 0;
}

}  // namespace

int cacheClassWeight(int32_t cacheClass) {
    return cacheClass >= 0 && cacheClass < kCacheClasses ? kCacheClassWeight[cacheClass] : 0;
}

void freeCatalogueTables(CatalogueTables& tables) {
    core::freeObject(tables.graphics);
    core::freeObject(tables.cursors);
    core::freeObject(tables.fonts);
    core::freeObject(tables.animations);
    core::freeObject(tables.durationSums);
    tables = CatalogueTables{};
}

// The new tables are built in a local and handed over at the very end, so a failure leaves out
// empty, not half filled. What out held before is freed even when parsing fails.
bool parseGraphicsCatalogue(const uint8_t* data, size_t size, CatalogueTables& out, int32_t& error, int32_t& detail) {
    freeCatalogueTables(out);
    platform::ByteReader in(data, size);
    char magic[28];
    in.text(magic, sizeof magic);
    uint32_t counts[4];
    for (uint32_t& count : counts) count = in.u32();
    in.skip(40);
    if (in.failed() || !platform::equalsNoCase(magic, kCatalogueMagic)) {
        error = kErrorCatalogueFormat;
        detail = -1;
        return false;
    }
    // Each table must fit in what the file still holds before anything is allocated.
    const size_t recordSizes[4] = {kGraphicEntrySize, kCursorShapeSize, kBitmapFontSize, kCatalogAnimationSize};
    uint64_t remaining = in.remaining();
    for (int t = 0; t < 4; ++t) {
        // The four tables share one remainder. With 1000 bytes left and 5 graphics, 660 are
        // claimed; 2 cursor shapes (568 bytes) then fail against the remaining 340, with detail 1.
        // The product needs 64 bits, as a 32-bit count times a record size can pass 4 GB.
        const uint64_t need = static_cast<uint64_t>(counts[t]) * recordSizes[t];
        if (need > remaining) {
            error = kErrorCatalogueFormat;
            detail = t;
            return false;
        }
        remaining -= need;
    }
    CatalogueTables tables;
    auto outOfMemory = [&](int32_t table) {
        freeCatalogueTables(tables);
        error = kErrorNoMemory;
        detail = table;
        return false;
    };
    // With 10 graphics in the file there are 12 entries: 0 for the screen, 1 to 10 from the file
    // and 11 for scratch use.
    tables.graphicCount = static_cast<int>(counts[0] + 2);
    tables.graphics = allocTable<GraphicEntry>(counts[0] + 2);
    if (!tables.graphics) return outOfMemory(0);
    for (uint32_t i = 1; i <= counts[0]; ++i) readGraphicEntry(in, tables.graphics[i]);
    tables.cursorCount = static_cast<int>(counts[1] + 1);
    tables.cursors = allocTable<CursorShape>(counts[1] + 1);
    if (!tables.cursors) return outOfMemory(2);
    for (uint32_t i = 1; i <= counts[1]; ++i) readCursorShape(in, tables.cursors[i], counts[0]);
    tables.fontCount = static_cast<int>(counts[2] + 1);
    tables.fonts = allocTable<BitmapFont>(counts[2] + 1);
    if (!tables.fonts) return outOfMemory(3);
    for (uint32_t i = 1; i <= counts[2]; ++i) readBitmapFont(in, tables.fonts[i], counts[0]);
    tables.animationCount = static_cast<int>(counts[3] + 1);
    tables.animations = allocTable<CatalogAnimation>(counts[3] + 1);
    if (!tables.animations) return outOfMemory(4);
    for (uint32_t i = 1; i <= counts[3]; ++i) readAnimation(in, tables.animations[i], counts[0]);
    tables.durationSums = allocTable<int32_t>(static_cast<size_t>(counts[3] + 1) * 17);
    if (!tables.durationSums) return outOfMemory(4);
    if (in.failed()) {  // cannot happen after the size checks; kept as the last guard
        freeCatalogueTables(tables);
        error = kErrorCatalogueFormat;
        detail = 3;
        return false;
    }
    for (int a = 0; a < tables.animationCount; ++a) {
        int32_t* row = tables.durationSums + static_cast<size_t>(a) * 17;
        int64_t sum = 0;
        // Running totals: durations 100, 50 and 30 give 100, 150, 180, and 180 then repeats to the
        // end of the row. Sixteen 32-bit values cannot overflow the 64-bit sum, and the clamp fits
        // the total back into an int.
        for (int k = 0; k < kMaxFrames; ++k) {
            if (k < tables.animations[a].frameCount) sum += tables.animations[a].frames[k].duration;
            row[k] = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
        }
        row[16] = row[15];
    }
    // Copies pointers, not contents. CatalogueTables has no destructor, so the blocks now belong
    // to out and the local must not be freed.
    out = tables;
    return true;
}

// --- Display: catalogue and slots ------------------------------------------------------------

bool Display::readGraphicsCatalog(const char* fileName) {
    freeCatalogueTables(tables_);
    core::freeObject(slots_);
    slots_ = nullptr;
    auto makeSlots = [&] {
        // Slots and table entries are matched by index, so their counts must agree. If the slots
        // cannot be allocated, the tables are dropped too.
        slots_ = allocTable<GraphicSlot>(static_cast<size_t>(tables_.graphicCount));
        if (!slots_) {
            freeCatalogueTables(tables_);
            return fail(kErrorNoMemory, 1);
        }
        return true;
    };
    if (!fileName || !*fileName) {
        tables_.graphicCount = 2;
        tables_.graphics = allocTable<GraphicEntry>(2);
        if (!tables_.graphics) return fail(kErrorNoMemory, 0);
        return makeSlots();
    }
    std::vector<unsigned char> bytes;
    if (!platform::readWholeFile(fileName, bytes)) return fail(kErrorCatalogueOpen, -1);
    int32_t error = 0, detail = 0;
    if (!parseGraphicsCatalogue(bytes.data(), bytes.size(), tables_, error, detail)) return fail(error, detail);
    return makeSlots();
}

GraphicEntry* Display::graphicEntry(int index) { return validGraphic(index) ? &tables_.graphics[index] : nullptr; }

const GraphicSlot* Display::graphicSlot(int index) const { return validGraphic(index) && slots_ ? &slots_[index] : nullptr; }

bool Display::loadGraphic(int index) {
    if (!validGraphic(index) || !slots_) return fail(kErrorNotLoaded, index);
    if (slots_[index].loaded) return true;
    std::lock_guard<std::recursive_mutex> hold(loadingLock_);
    // Tested again under the lock, since another thread may have loaded the picture while this one
    // waited; a second load would count its bytes twice.
    if (slots_[index].loaded) return true;
    return loadGraphicData(index);
}

// Called once the slot has its picture. The size is kept in the slot so that the later subtraction
// matches, even if the entry's width or height has changed since.
void Display::markSlotLoaded(int index, int64_t bytes) {
    GraphicSlot& slot = slots_[index];
    slot.loaded = true;
    slot.age = 0;
    slot.bytes = bytes;
    cacheUsed_ += bytes;
}

// loadGraphic and restoreGraphic take loadingLock_ before calling this. The screen and the scratch
// entry are refused because they have no picture to read.
bool Display::loadGraphicData(int index) {
    if (index <= 0 || index >= tables_.graphicCount - 1) return fail(kErrorNotLoaded, index);
    const GraphicEntry& entry = tables_.graphics[index];
    GraphicSlot& slot = slots_[index];
    if (!entry.imageName[0]) {
        const int64_t bytes = static_cast<int64_t>(entry.width) * entry.height * 2;
        // Room is made before the new surface is created, so the memory of evicted pictures is
        // released first.
        evictGraphics(bytes);
        if (!createGraphicSurface(index)) return false;
        slot.storage = 0;
        markSlotLoaded(index, bytes);
        // The key has to follow createGraphicSurface, which clears keyed and supplies the surface
        // that the key is set on. Full red and blue without green is magenta.
        if (entry.colourKeyed) {
            const int r = 31, g = 0, b = 31;
            setGraphicColourKey(index, &r, &g, &b);
        }
        return true;
    }
    const size_t length = std::strlen(entry.imageName);
    // The last three characters decide, and no dot is required. Shorter names are compared whole,
    // which keeps the pointer inside the name.
    const char* ending = length > 3 ? entry.imageName + length - 3 : entry.imageName;
    if (platform::equalsNoCase(ending, "BMP")) {
        if (!readWindowsBitmap(index)) return false;
        if (entry.colourKeyed) {
            const int r = 31, g = 0, b = 31;
            setGraphicColourKey(index, &r, &g, &b);
        }
        return true;
    }
    if (platform::equalsNoCase(ending, "QRB")) return readPalettedImage(index);
    return fail(kErrorImage, index);
}

bool Display::createGraphicSurface(int index) {
    if (index <= 0) return true;
    if (!device_) return fail(kErrorSurfaceCreate, index);
    const GraphicEntry& entry = tables_.graphics[index];
    using platform::SurfaceMemory;
    SurfaceMemory first = SurfaceMemory::Any;
    SurfaceMemory retry = SurfaceMemory::Any;
    bool canRetry = false;
    // Placements 0, 1 and 3 are preferences, with the other kind of memory as fallback; 2 and 4
    // fail if their kind is refused. Other values accept any memory and get a single attempt.
    switch (entry.placement) {
        case 0: case 1: first = SurfaceMemory::System; retry = SurfaceMemory::Video; canRetry = true; break;
        case 2: first = SurfaceMemory::System; break;
        case 3: first = SurfaceMemory::Video; retry = SurfaceMemory::System; canRetry = true; break;
        case 4: first = SurfaceMemory::Video; break;
        default: break;
    }
    std::unique_ptr<platform::Surface> surface;
    if (device_->createSurface(entry.width, entry.height, first, surface) != platform::SurfaceResult::Ok &&
        (!canRetry || device_->createSurface(entry.width, entry.height, retry, surface) != platform::SurfaceResult::Ok)) {
        return fail(kErrorSurfaceCreate, index);
    }
    GraphicSlot& slot = slots_[index];
    // The slot takes ownership, and ownsSurface tells releaseSlotPicture to delete the surface.
    // The old pointer is overwritten, so the slot must not own a surface at this point.
    slot.surface = surface.release();
    slot.ownsSurface = true;
    slot.keyed = false;
    return true;
}

// Borrowed surfaces are forgotten but not deleted. The bytes must come off the total before the
// reset wipes them. Callers must be done with pixels locked in this slot, as its surface may go
// away here.
void Display::releaseSlotPicture(GraphicSlot& slot) {
    if (slot.image) core::freeObject(slot.image);
    if (slot.ownsSurface) delete slot.surface;
    if (slot.loaded) cacheUsed_ -= slot.bytes;
    slot = GraphicSlot{};
}

bool Display::unloadGraphic(int index) {
    if (!validGraphic(index) || !slots_ || index == 0) return true;
    if (slots_[index].loaded) releaseSlotPicture(slots_[index]);
    return true;
}

void Display::evictGraphics(int64_t needed) {
    while (cacheUsed_ + needed > cacheBudget.load()) {
        int best = -1;
        int bestScore = -20;
        for (int i = 1; i <= tables_.graphicCount - 2; ++i) {
            const GraphicSlot& slot = slots_[i];
            if (!slot.loaded || !tables_.graphics[i].cacheable || slot.locked) continue;
            // The highest score is evicted first. A class 0 picture just loaded scores 5 and goes
            // before a class 4 picture of age 9, which scores 4; at age 11 the latter scores 6 and
            // goes first. The starting -20 lies below the lowest score, -5, and ties keep the
            // lower index.
            const int score = cacheClassWeight(tables_.graphics[i].cacheClass) + slot.age;
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        // With no candidate left the budget is simply exceeded and the load goes on; without this
        // exit the loop would not end.
        if (best < 0) return;
        unloadGraphic(best);
    }
}

void Display::ageGraphics() {
    if (!slots_) return;
    for (int i = 1; i <= tables_.graphicCount - 2; ++i) {
        // The cap keeps the score, age plus weight, far from integer overflow.
        if (slots_[i].loaded && tables_.graphics[i].cacheable && slots_[i].age < 1000000) ++slots_[i].age;
    }
}

bool Display::graphicSize(int index, int& width, int& height) {
    width = height = 0;
    if (!loadGraphic(index)) return false;
    if (index == 0) {
        width = width_;
        height = height_;
    } else {
        width = tables_.graphics[index].width;
        height = tables_.graphics[index].height;
    }
    return true;
}

// Gives direct access to the pixels until unlockGraphic. Nothing is loaded here, so the caller
// loads first, and a slot takes one lock at a time. evictGraphics passes over locked slots, which
// keeps the pointer valid while other pictures load.
uint16_t* Display::lockGraphic(int index, const platform::SurfaceRect* rect, int* pitch) {
    if (!validGraphic(index) || !slots_ || !slots_[index].loaded) {
        fail(kErrorNotLoaded, index);
        return nullptr;
    }
    GraphicSlot& slot = slots_[index];
    if (slot.locked) {
        fail(kErrorAlreadyLocked, index);
        return nullptr;
    }
    if (!slot.surface) {  // a paletted image has no surface to lock
        fail(kErrorLockFailed, index);
        return nullptr;
    }
    // A busy surface is retried at once, a lost one after restoreGraphic. That call can put a new
    // surface in the slot, so slot.surface is read afresh in each round.
    for (int tries = 0; tries < 1000; ++tries) {
        uint16_t* pixels = nullptr;
        int rowBytes = 0;
        const platform::SurfaceResult result = slot.surface->lock(rect, pixels, rowBytes);
        if (result == platform::SurfaceResult::Ok) {
            slot.locked = true;
            slot.pixels = pixels;
            slot.pitch = rowBytes;
            slot.lockedWithRect = rect != nullptr;
            if (rect) slot.lockRect = *rect;
            if (pitch) *pitch = rowBytes;
            return pixels;
        }
        const bool busy = result == platform::SurfaceResult::SurfaceBusy || result == platform::SurfaceResult::WasStillDrawing;
        if ((!busy && result != platform::SurfaceResult::SurfaceLost) || closing_) break;
        if (result == platform::SurfaceResult::SurfaceLost) {
            if (!restoreGraphic(index) || !slots_[index].surface) break;
        }
    }
    fail(kErrorLockFailed, index);
    return nullptr;
}

void Display::unlockGraphic(int index) {
    if (!validGraphic(index) || !slots_) return;
    GraphicSlot& slot = slots_[index];
    if (!slot.loaded || !slot.locked) return;
    if (slot.surface) slot.surface->unlock();
    slot.locked = false;
    slot.pixels = nullptr;
}

bool Display::restoreGraphic(int index) {
    if (!validGraphic(index) || !slots_) return false;
    GraphicSlot& slot = slots_[index];
    if (!slot.surface || slot.surface->restore() != platform::SurfaceResult::Ok) return false;
    // The screen and the scratch surface have no file behind them, so their contents must be drawn
    // again by whoever uses them.
    if (index == 0 || index >= tables_.graphicCount - 1) return true;
    if (!slot.loaded) return true;
    // The restored surface's contents are gone: the picture is read again.
    releaseSlotPicture(slot);
    std::lock_guard<std::recursive_mutex> hold(loadingLock_);
    // The slot was just emptied, so the bytes are counted once. An owned surface has been replaced
    // by a new object, and pointers to the old one are dead.
    return loadGraphicData(index);
}

bool Display::setGraphicImageName(int index, const char* name) {
    if (index <= 0 || !validGraphic(index)) return true;
    GraphicEntry& entry = tables_.graphics[index];
    // Names are cut to 39 characters. Null gives an empty name, for which loadGraphicData creates
    // a blank surface.
    std::snprintf(entry.imageName, sizeof entry.imageName, "%s", name ? name : "");
    unloadGraphic(index);
    return true;
}

bool Display::setGraphicArchiveName(int index, const char* name) {
    if (index <= 0 || !validGraphic(index)) return true;
    GraphicEntry& entry = tables_.graphics[index];
    std::snprintf(entry.archiveName, sizeof entry.archiveName, "%s", name ? name : "");
    unloadGraphic(index);
    return true;
}

bool Display::setGraphicColourKey(int index, const int* red, const int* green, const int* blue) {
    if (!validGraphic(index) || !slots_) return false;
    GraphicSlot& slot = slots_[index];
    if (!red || !green || !blue) {
        slot.keyed = false;
        return true;
    }
    if (!slot.surface) return false;
    // The low five bits count: 255 becomes 31 but 32 becomes 0, so components should already be in
    // the range 0-31.
    const int r = *red & 31, g = *green & 31, b = *blue & 31;
    const uint16_t key = colourKeyValue(r, g, b, isRgb555_);
    slot.surface->setColorKey(key, key);
    slot.keyed = true;
    slot.keyRed = static_cast<uint8_t>(r);
    slot.keyGreen = static_cast<uint8_t>(g);
    slot.keyBlue = static_cast<uint8_t>(b);
    return true;
}

// Slot 0 borrows the chosen surface without setting ownsSurface. readGraphicsCatalog makes a new
// slot 0 with a null surface, after which the target has to be set again.
void Display::selectScreenTarget(bool backBuffer) {
    targetIsBackBuffer_ = backBuffer;
    if (slots_) slots_[0].surface = backBuffer ? backBuffer_.get() : primary_;
}

// Lends the caller's surface to the last slot so that it can be used by index. The reset leaves
// ownsSurface false, so the caller still owns the surface and must keep it alive while it is
// wrapped; passing null ends the loan. The slot's bytes stay 0, so the budget is not charged.
bool Display::wrapScratchSurface(int width, int height, bool keyed, platform::Surface* surface) {
    if (!slots_ || tables_.graphicCount < 2) return false;
    const int index = tables_.graphicCount - 1;
    GraphicEntry& entry = tables_.graphics[index];
    entry.width = width;
    entry.height = height;
    entry.colourKeyed = keyed ? 1 : 0;
    entry.cacheable = 0;
    GraphicSlot& slot = slots_[index];
    if (slot.ownsSurface) delete slot.surface;
    slot = GraphicSlot{};
    slot.surface = surface;
    slot.loaded = surface != nullptr;
    slot.keyed = keyed;
    return true;
}

}  // namespace gfx
