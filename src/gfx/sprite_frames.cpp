// Sprite frame files: reading "RL"/"RS" run-length files and 8-bit bitmaps, and the row reader of
// the run-length form.
#include "gfx/sprite_frames.h"

#include "core/program_heap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace gfx {

namespace {

// Loads frame files into an ActionFrames and gives access to the run-length rows inside it. The
// two magic bytes pick a reader, which converts the palettes to 16-bit colours, asks makeRoom
// before allocating the frame data, and returns the bytes held, or 0 on failure. Run-length data
// stays compressed behind a table of offsets, one per strip and row, so a row can be entered near
// any column. Once the data is loaded, a run index and a colour table can be attached; they depend
// on the loaded bytes and are released with them by freeFrameData.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Pictures larger than this in either direction are refused (the counts are 16-bit in the files).
constexpr int32_t kMaxPictureSide = 32767;

// A short read and an error code both fail the comparison. Counts must stay within 0x7FFFFFFF,
// which the file readers check before they get here.
bool readExactly(FrameSource& source, void* buffer, uint32_t count) {
    return source.read(buffer, count) == static_cast<int32_t>(count);
}

// False when the source says fewer than count bytes are left.
bool sourceHolds(const FrameSource& source, uint64_t count) {
    // A negative remaining() means the source cannot tell, and counts as enough; a shortage then
    // shows up in readExactly instead.
    const int64_t left = source.remaining();
    return left < 0 || static_cast<uint64_t>(left) >= count;
}

// A size of zero still asks for one byte.
uint8_t* allocData(size_t size) { return static_cast<uint8_t*>(core::allocObject(size == 0 ? 1 : size)); }

// Rounds up, so a last strip that is only partly filled still has its own column of offsets.
int32_t stripCount(int32_t width) { return (width + kRleStripWidth - 1) / kRleStripWidth; }

}  // namespace

bool frameRectInside(const ActionFrames& frames, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (x < 0 || y < 0 || width < 0 || height < 0) return false;
    // The sums are 64-bit so that a large x plus width cannot wrap round and appear to fit. An
    // empty rectangle on the right or bottom edge counts as inside.
    return static_cast<int64_t>(x) + width <= frames.width && static_cast<int64_t>(y) + height <= frames.height;
}

// --- row reader -------------------------------------------------------------------------------

bool RleRowReader::seek(const ActionFrames& frames, int32_t x, int32_t y) {
    // Clearing the state first means that a failed seek leaves no position from an earlier row.
    data_ = nullptr;
    size_ = pos_ = 0;
    hasPending_ = false;
    if (frames.kind == kFrameBitmap || !frames.data || x < 0 || y < 0 || x >= frames.width || y >= frames.height) return false;
    // The table is stored strip by strip: all rows of strip 0, then all rows of strip 1. With a
    // height of 10, strip 2 at row 3 is entry 23, at byte 92.
    const uint64_t entry = (static_cast<uint64_t>(x / kRleStripWidth) * static_cast<uint64_t>(frames.height) + static_cast<uint64_t>(y)) * 4;
    if (entry + 4 > frames.dataSize) return false;
    const uint32_t offset = le32(frames.data + entry);
    if (offset >= frames.dataSize) return false;
    data_ = frames.data;
    size_ = frames.dataSize;
    pos_ = offset;
    shadows_ = frames.kind == kFrameRs;
    // The table only reaches the start of a strip, so the remaining columns are passed by reading
    // runs.
    int32_t skip = x % kRleStripWidth;
    while (skip > 0) {
        RleRun run = readRun();
        // The row ended before column x, so nothing is left to draw. This returns false just as a
        // bad position does.
        if (run.kind == RleRun::kEnd) {
            data_ = nullptr;
            return false;
        }
        // The wanted column lies inside this run, so its tail is kept as the pending run. Skipping
        // 3 columns of a 10-pixel run leaves 7 pixels, starting at the fourth. Only pixel runs
        // have a pointer to move.
        if (run.length > skip) {
            run.length -= skip;
            if (run.pixels) run.pixels += skip;
            pending_ = run;
            hasPending_ = true;
            return true;
        }
        skip -= run.length;
    }
    return true;
}

// Expands part of a row to one byte per column. Columns that no pixel or shadow run covers,
// including those after an early end of the row, keep kRunMarker. On false, out is still filled
// with the marker throughout.
bool decodeRleRow(const ActionFrames& frames, int32_t x, int32_t y, int32_t count, uint8_t* out) {
    if (count <= 0) return true;
    std::memset(out, kRunMarker, static_cast<size_t>(count));
    RleRowReader reader;
    if (!reader.seek(frames, x, y)) return false;
    int32_t at = 0;
    while (at < count) {
        const RleRun run = reader.next();
        if (run.kind == RleRun::kEnd) break;
        // The last run may reach beyond the requested columns, so it is cut to the room left in
        // out.
        const int32_t n = std::min(run.length, count - at);
        if (run.kind == RleRun::kPixels) std::memcpy(out + at, run.pixels, static_cast<size_t>(n));
        else if (run.kind == RleRun::kShadow) std::memset(out + at, kShadowMarker, static_cast<size_t>(n));
        at += n;
    }
    return true;
}

// Checks that the offset table fits in the data and that each offset points inside it. The runs
// themselves are not decoded here, so a pass says nothing about their contents.
bool validateRleData(const uint8_t* data, uint32_t size, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    const uint64_t entries = static_cast<uint64_t>(stripCount(width)) * static_cast<uint64_t>(height);
    if (entries * 4 > size) return false;
    for (uint64_t i = 0; i < entries; ++i) {
        if (le32(data + i * 4) >= size) return false;
    }
    return true;
}

// --- run index ------------------------------------------------------------------------------

namespace {

// Follows the rows of run data from their first strip's offsets into spans, checking every other
// strip's offset against the walk.
class RunIndexBuilder {
public:
    explicit RunIndexBuilder(const ActionFrames& frames)
        : frames_(frames), strips_(stripCount(frames.width)), shadows_(frames.kind == kFrameRs),
          byteBudget_(2 * static_cast<uint64_t>(frames.dataSize)) {}

    bool build() {
        rowStart_.reserve(static_cast<size_t>(frames_.height) + 1);
        for (int32_t y = 0; y < frames_.height; ++y) {
            rowStart_.push_back(static_cast<uint32_t>(spans_.size()));
            if (!walkRow(y)) return false;
        }
        // One extra entry closes the last row: the spans of row y run from rowStart[y] up to, but
        // not including, rowStart[y + 1].
        rowStart_.push_back(static_cast<uint32_t>(spans_.size()));
        return true;
    }

    const std::vector<uint32_t>& rowStart() const { return rowStart_; }
    const std::vector<RleSpan>& spans() const { return spans_; }

private:
    uint32_t offset(int32_t strip, int32_t y) const {
        return le32(frames_.data + (static_cast<size_t>(strip) * static_cast<size_t>(frames_.height) + static_cast<size_t>(y)) * 4);
    }

    // The next run at pos, counting the bytes it takes against the budget (false when spent).
    bool read(uint32_t& pos, RleRun& run) {
        const uint32_t from = pos;
        run = readRleRun(frames_.data, frames_.dataSize, pos, shadows_);
        // An end run is charged a flat 2 bytes, so meeting ends repeatedly also uses up the
        // budget.
        bytesRead_ += run.kind == RleRun::kEnd ? 2 : pos - from;
        return bytesRead_ <= byteBudget_;
    }

    // The narrowing to 16 bits holds because the width was limited to kMaxPictureSide and walkRow
    // cuts runs at the frame's width. For pixels, source is the offset of the first one in
    // frames.data.
    void addSpan(int64_t x, int64_t length, uint32_t source) {
        RleSpan span;
        span.x = static_cast<uint16_t>(x);
        span.length = static_cast<uint16_t>(length);
        span.source = source;
        spans_.push_back(span);
    }

    // A pixel run as spans of one byte class each.
    void addPixelSpans(int64_t x, int64_t length, const uint8_t* pixels) {
        int64_t from = 0;
        // Going one step past the last pixel closes the final span. Three pixels of classes A, A,
        // B give a span of 2 at i = 2 and a span of 1 at i = 3.
        for (int64_t i = 1; i <= length; ++i) {
            if (i < length && rleByteClass(pixels[i]) == rleByteClass(pixels[from])) continue;
            addSpan(x + from, i - from, static_cast<uint32_t>(pixels + from - frames_.data));
            from = i;
        }
    }

    // Follows one row through all its strips as a single stream of runs. False means that entering
    // the row through the offset table could give a different picture from reading it straight
    // through, so no index is built.
    bool walkRow(int32_t y) {
        const int64_t width = frames_.width;
        uint32_t pos = offset(0, y);
        int64_t x = 0;
        int32_t strip = 1;  // the next strip whose offset is to be met
        for (;;) {
            while (strip < strips_ && x == static_cast<int64_t>(strip) * kRleStripWidth && pos == offset(strip, y)) ++strip;
            if (x >= width) break;
            RleRun run;
            if (!read(pos, run)) return false;
            if (run.kind == RleRun::kEnd) break;
            // An empty run moves pos but not x, so the next strip's offset gets another chance to
            // match after it.
            if (run.length == 0) continue;
            const int64_t end = x + run.length;
            // A strip that starts inside this run: its offset must point at its column's pixel.
            for (; strip < strips_ && static_cast<int64_t>(strip) * kRleStripWidth < end; ++strip) {
                const int64_t column = static_cast<int64_t>(strip) * kRleStripWidth;
                // Only a pixel run may cross into another strip, and the offset there must be that
                // of the pixel in that column. If the run starts 4 columns before the strip, this
                // is the run's pixel 4. When column equals x, the strip began here but its offset
                // did not match.
                if (run.kind != RleRun::kPixels || column == x ||
                    offset(strip, y) != static_cast<uint64_t>(run.pixels - frames_.data) + static_cast<uint64_t>(column - x)) {
                    return false;
                }
            }
            // A run may pass the right edge of the frame; just the part inside the width becomes a
            // span.
            if (run.kind == RleRun::kShadow) addSpan(x, std::min(end, width) - x, RleSpan::kShadow);
            else if (run.kind == RleRun::kPixels) addPixelSpans(x, std::min(end, width) - x, run.pixels);
            x = end;
        }
        // Strips past the row's end must end it at once.
        for (; strip < strips_; ++strip) {
            uint32_t pos2 = offset(strip, y);
            RleRun run;
            do {
                if (!read(pos2, run)) return false;
            } while (run.kind != RleRun::kEnd && run.length == 0);
            if (run.kind != RleRun::kEnd) return false;
        }
        return true;
    }

    const ActionFrames& frames_;
    const int32_t strips_;
    const bool shadows_;
    const uint64_t byteBudget_;
    uint64_t bytesRead_ = 0;
    std::vector<uint32_t> rowStart_;
    std::vector<RleSpan> spans_;
};

}  // namespace

// Returns null, with bytes at 0, for bitmaps and for data that fails the checks. Header, spans and
// row table share one allocation, so freeing the returned pointer releases them all.
RleRunIndex* buildRleRunIndex(const ActionFrames& frames, uint32_t& bytes) {
    bytes = 0;
    if (frames.kind == kFrameBitmap || !frames.data ||
        !validateRleData(frames.data, frames.dataSize, frames.width, frames.height)) {
        return nullptr;
    }
    RunIndexBuilder builder(frames);
    if (!builder.build()) return nullptr;
    const size_t rowBytes = builder.rowStart().size() * sizeof(uint32_t);
    const size_t spanBytes = builder.spans().size() * sizeof(RleSpan);
    const size_t total = sizeof(RleRunIndex) + spanBytes + rowBytes;
    if (total > 0x7FFFFFFF) return nullptr;
    auto* block = static_cast<uint8_t*>(core::allocObject(total));
    if (!block) return nullptr;
    // Header, spans, then the row table (the spans' 4-byte alignment holds for all three).
    auto* spans = reinterpret_cast<RleSpan*>(block + sizeof(RleRunIndex));
    auto* rows = reinterpret_cast<uint32_t*>(block + sizeof(RleRunIndex) + spanBytes);
    if (spanBytes > 0) std::memcpy(spans, builder.spans().data(), spanBytes);
    std::memcpy(rows, builder.rowStart().data(), rowBytes);
    auto* index = new (block) RleRunIndex;
    index->rowStart = rows;
    index->spans = spans;
    bytes = static_cast<uint32_t>(total);
    return index;
}

// Returns the bytes added, or 0 when an index is already present or could not be made. In that
// case the frame stays as it was.
int32_t attachRleRunIndex(ActionFrames& frames, const MakeRoom& makeRoom) {
    if (frames.runIndex) return 0;
    uint32_t bytes = 0;
    RleRunIndex* index = buildRleRunIndex(frames, bytes);
    if (!index) return 0;
    // The colour table has one 16-bit entry per byte of data, so a span's source offset serves for
    // both arrays. For 10,000 bytes of data it takes 20,000.
    const uint64_t colourBytes = static_cast<uint64_t>(frames.dataSize) * sizeof(uint16_t);
    const uint64_t total = bytes + colourBytes;
    uint16_t* colours = nullptr;
    if (total > 0x7FFFFFFF || !makeRoom(static_cast<int32_t>(total)) ||
        !(colours = static_cast<uint16_t*>(core::allocObject(static_cast<size_t>(colourBytes))))) {
        core::freeObject(index);
        return 0;
    }
    frames.runIndex = index;
    frames.colours = colours;
    // No palette has been translated yet; prepareRleColours fills the table on first use.
    frames.coloursPalette = -1;
    return static_cast<int32_t>(total);
}

// Translates the data through one palette, and does so again only when a different palette is
// asked for. False means the table does not match the palette as it now stands, or that there is
// no table or no such palette.
bool prepareRleColours(ActionFrames& frames, int palette) {
    if (!frames.colours || palette < 0 || palette >= kSpritePalettes) return false;
    const uint16_t* colours = frames.palettes[palette];
    if (frames.coloursPalette != palette) {
        for (uint32_t i = 0; i < frames.dataSize; ++i) frames.colours[i] = colours[frames.data[i]];
        frames.coloursPalette = static_cast<int8_t>(palette);
        // Keeps the team colours the table was filled with. The palette's own entries may change
        // later without a change of palette number, and the comparison below detects that.
        std::memcpy(frames.coloursTeam, colours + 224, sizeof frames.coloursTeam);
    }
    return std::memcmp(frames.coloursTeam, colours + 224, sizeof frames.coloursTeam) == 0;
}

// --- file reading -----------------------------------------------------------------------------

int32_t MemoryFrameSource::read(void* buffer, uint32_t count) {
    // Near the end fewer bytes are copied, and at the end none, so the subtraction cannot go below
    // zero on later calls.
    const size_t n = std::min<size_t>(count, size_ - pos_);
    if (n > 0) std::memcpy(buffer, bytes_ + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
}

// Clearing runIndex and coloursPalette matters as much as freeing the memory: attachRleRunIndex
// does nothing while an index is set, and an old index would refer to offsets in data that is
// gone. Size and palettes are left in place.
void freeFrameData(ActionFrames& frames) {
    core::freeObject(frames.data);
    core::freeObject(frames.runIndex);
    core::freeObject(frames.colours);
    frames.data = nullptr;
    frames.dataSize = 0;
    frames.runIndex = nullptr;
    frames.colours = nullptr;
    frames.coloursPalette = -1;
}

int32_t readRleFrameFile(FrameSource& source, ActionFrames& frames, bool isRs, bool rgb555, const MakeRoom& makeRoom) {
    // The two magic bytes have already been read by readFrameFile, so the offsets below count from
    // the byte after them.
    uint8_t header[kRleHeaderSize - 2];
    if (!readExactly(source, header, sizeof header)) return 0;
    const uint32_t dataSize = le32(header);
    // The sides are taken as signed, so a stored value of 0x8000 or more turns negative and is
    // refused by validateRleData.
    frames.width = static_cast<int16_t>(le16(header + 4));
    frames.height = static_cast<int16_t>(le16(header + 6));
    frames.kind = isRs ? kFrameRs : kFrameRl;
    if (dataSize == 0 || dataSize > 0x7FFFFFFF || !sourceHolds(source, dataSize)) return 0;
    const int32_t needed = static_cast<int32_t>(dataSize);
    if (!makeRoom(needed)) return 0;
    uint8_t* data = allocData(dataSize);
    if (!data) return 0;
    for (int p = 0; p < kSpritePalettes; ++p) {
        for (int i = 0; i < 256; ++i) {
            // Palettes follow each other as 256 little-endian 16-bit colours: entry 0 of palette 1
            // is at 8 + 512 = 520.
            const uint16_t v = le16(header + 8 + (p * 256 + i) * 2);
            frames.palettes[p][i] = rgb555 ? rgb565To555(v) : v;
        }
    }
    // A short read or an offset table that does not fit the data leaves the action absent.
    if (!readExactly(source, data, dataSize) || !validateRleData(data, dataSize, frames.width, frames.height)) {
        core::freeObject(data);
        return 0;
    }
    // The frame receives its data only after all checks have passed. Width, height, kind and
    // palettes may already have been changed by a failed read, so a caller must judge by the
    // result.
    frames.data = data;
    frames.dataSize = dataSize;
    return needed;
}

namespace {

int32_t readBitmapFrameFile(FrameSource& source, ActionFrames& frames, bool rgb555, const MakeRoom& makeRoom) {
    uint8_t header[52];  // the file header after "BM", then the information header
    if (!readExactly(source, header, sizeof header)) return 0;
    const uint32_t fileSize = le32(header);
    // 54 bytes of headers and 1024 of palette are the least a file can have. The check also keeps
    // the subtraction from wrapping.
    if (fileSize < 54 + 1024 || fileSize - 54 > 0x7FFFFFFF || !sourceHolds(source, fileSize - 54)) return 0;
    const uint32_t n = fileSize - 54;
    const int32_t width = static_cast<int32_t>(le32(header + 16));
    const int32_t height = static_cast<int32_t>(le32(header + 20));
    const uint16_t bitsPerPixel = le16(header + 26);
    if (bitsPerPixel != 8 || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return 0;
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 takes 8, a width of 4 stays
    // 4.
    const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
    if (1024 + stride * static_cast<uint64_t>(height) > n) return 0;  // the rows must lie in the file
    uint8_t* buffer = allocData(n);
    if (!buffer) return 0;
    if (!readExactly(source, buffer, n)) {
        core::freeObject(buffer);
        return 0;
    }
    frames.width = width;
    frames.height = height;
    frames.kind = kFrameBitmap;
    // Fits in 31 bits, since both sides are at most 32767.
    const uint32_t needed = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    uint8_t* data = makeRoom(static_cast<int32_t>(needed)) ? allocData(needed) : nullptr;
    if (!data) {
        core::freeObject(buffer);
        return 0;
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = buffer + i * 4;  // blue, green, red, unused
        // The low bits of each channel are dropped. Full red gives 0xF800 in 565 and, with the top
        // bit set, 0xFC00 in 555.
        const uint16_t v = rgb555 ? static_cast<uint16_t>(0x8000 | ((c[2] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[0] >> 3))
                                  : static_cast<uint16_t>(((c[2] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[0] >> 3));
        // A bitmap has a single palette, so it looks the same whichever lighting palette is
        // chosen.
        for (int p = 0; p < kSpritePalettes; ++p) frames.palettes[p][i] = v;
    }
    const uint8_t* rows = buffer + 1024;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(width),
                    rows + static_cast<size_t>(height - 1 - y) * stride, static_cast<size_t>(width));
    }
    core::freeObject(buffer);
    frames.data = data;
    frames.dataSize = needed;
    return static_cast<int32_t>(needed);
}

}  // namespace

// Returns the size of the frame data now held, or 0 for an unknown type or a failed read. On
// success frames.data is overwritten without being freed, so the frame must not own data
// beforehand.
int32_t readFrameFile(FrameSource& source, ActionFrames& frames, bool rgb555, const MakeRoom& makeRoom) {
    uint8_t magic[2];
    if (!readExactly(source, magic, 2)) return 0;
    if (magic[0] == 'R' && magic[1] == 'L') return readRleFrameFile(source, frames, false, rgb555, makeRoom);
    if (magic[0] == 'R' && magic[1] == 'S') return readRleFrameFile(source, frames, true, rgb555, makeRoom);
    if (magic[0] == 'B' && magic[1] == 'M') return readBitmapFrameFile(source, frames, rgb555, makeRoom);
    return 0;
}

}  // namespace gfx
