#pragma once
// Sprite frame files and their resident form. An action of an animation is one picture: a
// run-length file (magic "RL", or "RS" with shadow runs) or an 8-bit bitmap. Its frames form a
// grid of the action's frame size. Run-length pictures stay compressed in memory; drawing and hit
// tests read them a row at a time through `RleRowReader`, starting at the 128-pixel strip that
// holds the first column they need. Drawing reads them through a run index built at load (below),
// which gives the same pixels without searching each run's end byte by byte.
//
// Run data: a row-offset table of unsigned 32-bit entries (entry strip * height + row is the byte
// offset, from the start of the run data, of the run of that row starting at x = 128 * strip),
// then the runs: 0xFF n (n 0-254) n transparent pixels; 0xFF 0xFF the row's end; in "RS" files
// 0xFA n n shadow pixels; any other byte one pixel of that palette index.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "gfx/images.h"

namespace gfx {

constexpr int kSpritePalettes = 8;
constexpr int kRleStripWidth = 128;
constexpr uint8_t kRunMarker = 0xFF;      // transparent run / end of row; also transparent in bitmaps
constexpr uint8_t kShadowMarker = 0xFA;   // shadow run in "RS" files
constexpr size_t kRleHeaderSize = 4118;   // magic, size, width, height, palettes, 12 unread bytes
constexpr size_t kBitmapPixelOffset = 1078;  // 14 + 40 header bytes and 256 colours

enum FrameKind : uint8_t { kFrameBitmap = 0, kFrameRl = 1, kFrameRs = 2 };

// A run of a run-length row that draws something: palette indexes or shadow pixels.
struct RleSpan {
    static constexpr uint32_t kShadow = 0xFFFFFFFF;
    uint16_t x = 0;       // first column
    uint16_t length = 0;  // columns, at least 1
    uint32_t source = 0;  // offset in the run data of the first palette index; kShadow for shadow
};

// The byte classes a span of pixels keeps to: plain colours (0-223), team colours (224-238),
// effect bytes (239-254).
enum class RleByteClass : uint8_t { kColour, kTeam, kEffect };
inline RleByteClass rleByteClass(uint8_t b) {
    return b < 224 ? RleByteClass::kColour : b < 239 ? RleByteClass::kTeam : RleByteClass::kEffect;
}

// The run index of a run-length picture: for every row, its spans in column order, cut at the
// picture's width, each pixel span of one byte class; what lies between them (transparent runs,
// the row's end) draws nothing. One heap block holds the header, the spans and the row table.
struct RleRunIndex {
    const uint32_t* rowStart = nullptr;  // height + 1 entries: row y's spans are [rowStart[y], rowStart[y + 1])
    const RleSpan* spans = nullptr;
};

// One resident action: the whole picture and its eight lighting palettes in the back buffer's
// pixel format. Drawing may overwrite indexes 224-238 of a palette with a team colour ramp.
struct ActionFrames {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* data = nullptr;  // bitmap: width * height indexes top-down; RLE: the run data as stored
    uint32_t dataSize = 0;    // bytes at data
    RleRunIndex* runIndex = nullptr;  // RLE: the run index, or null when the picture has none
    // RLE with an index: the colour of every run-data byte in palette coloursPalette (-1: not yet
    // filled), and the team entries (224-238) it was filled with.
    uint16_t* colours = nullptr;
    int8_t coloursPalette = -1;
    uint16_t coloursTeam[15] = {};
    uint16_t age = 0;         // ageing periods since the last use (compared as signed 16-bit)
    uint8_t kind = kFrameBitmap;
    uint16_t palettes[kSpritePalettes][256] = {};
};

// True when the rectangle lies wholly inside the picture; a frame outside it is neither drawn nor
// hit-tested.
bool frameRectInside(const ActionFrames& frames, int32_t x, int32_t y, int32_t width, int32_t height);

// One run of a run-length row as `RleRowReader` hands it out.
struct RleRun {
    enum Kind : uint8_t { kPixels, kTransparent, kShadow, kEnd };
    Kind kind = kEnd;
    int32_t length = 0;               // pixels covered; 0 for kEnd
    const uint8_t* pixels = nullptr;  // kPixels: `length` palette indexes
};

// Reads the run at pos of run data and moves pos past it; kEnd at the row's end marker (pos then
// at size) or the end of the data. Consecutive pixel bytes come as one kPixels run. Inline so the
// drawing loops can inline it.
inline RleRun readRleRun(const uint8_t* data, uint32_t size, uint32_t& pos, bool shadows) {
    RleRun run;
    if (!data || pos >= size) return run;
    const uint8_t b = data[pos];
    if (b == kRunMarker || (shadows && b == kShadowMarker)) {
        if (pos + 1 >= size) {
            pos = size;
            return run;
        }
        const uint8_t n = data[pos + 1];
        pos += 2;
        if (b == kRunMarker && n == kRunMarker) {
            pos = size;  // the row's end: nothing further is read
            return run;
        }
        run.kind = b == kRunMarker ? RleRun::kTransparent : RleRun::kShadow;
        run.length = n;
        return run;
    }
    uint32_t end = pos + 1;
    while (end < size && data[end] != kRunMarker && !(shadows && data[end] == kShadowMarker)) ++end;
    run.kind = RleRun::kPixels;
    run.pixels = data + pos;
    run.length = static_cast<int32_t>(end - pos);
    pos = end;
    return run;
}

// Reads the runs of one row of a run-length picture from a given column on. Consecutive pixel
// bytes come as one kPixels run. Reading never passes the end of the run data: a row that runs off
// it ends there.
class RleRowReader {
public:
    // Positions the reader at column x of row y: the row-offset entry of strip x / 128, then
    // x mod 128 pixels skipped. A run that straddles x comes first with its remaining length.
    // False (and the reader yields only kEnd) when x or y lies outside the picture, the picture
    // is not run-length, the offset entry lies outside the data or the row ends before x.
    bool seek(const ActionFrames& frames, int32_t x, int32_t y);
    // The next run; kEnd at the row's end marker or the end of the data.
    RleRun next();

private:
    RleRun readRun() { return readRleRun(data_, size_, pos_, shadows_); }

    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t pos_ = 0;
    bool shadows_ = false;
    RleRun pending_;
    bool hasPending_ = false;
};

inline RleRun RleRowReader::next() {
    if (hasPending_) {
        hasPending_ = false;
        return pending_;
    }
    for (;;) {
        RleRun run = readRun();
        if (run.kind == RleRun::kEnd || run.length > 0) return run;  // empty runs are passed over
    }
}

// Decodes `count` pixels of row y from column x into out: palette indexes, kRunMarker for
// transparent pixels and, in "RS" pictures, kShadowMarker for shadow pixels; pixels past the
// row's end are transparent. False when the row cannot be read (out then all transparent).
bool decodeRleRow(const ActionFrames& frames, int32_t x, int32_t y, int32_t count, uint8_t* out);

// Builds the run index of a run-length picture on the program heap; bytes receives the block's
// size. The index follows each row from its first strip's offset; every other strip's offset must
// lie where that walk reaches the strip's first column (or on an immediate end of the row), so
// that reading from any strip gives what the index holds. Null for a bitmap, for a picture whose
// offsets do not agree, or whose rows take more than twice the data's bytes to follow: such
// pictures are read through `RleRowReader`, which gives the same pixels.
RleRunIndex* buildRleRunIndex(const ActionFrames& frames, uint32_t& bytes);

// Fills the colour table of a picture with an index for a palette (0-7) unless it already holds
// that palette; true when its team entries also equal the palette's current ones.
bool prepareRleColours(ActionFrames& frames, int palette);

// The first span of [first, last) (one row's, in column order) that reaches column x or beyond;
// last when none does. Rows hold few spans as a rule: a walk beats a search there.
inline const RleSpan* rleFirstSpanReaching(const RleSpan* first, const RleSpan* last, int32_t x) {
    constexpr ptrdiff_t kWalk = 8;
    auto before = [x](const RleSpan& s) { return s.x + s.length <= x; };
    if (last - first > kWalk) return std::partition_point(first, last, before);
    while (first != last && before(*first)) ++first;
    return first;
}

// The spans of row y that meet columns [x, x + count), in column order; none without an index
// or outside the picture.
inline std::span<const RleSpan> rleRowSpans(const ActionFrames& frames, int32_t y, int32_t x, int32_t count) {
    const RleRunIndex* index = frames.runIndex;
    if (!index || y < 0 || y >= frames.height || count <= 0) return {};
    const RleSpan* last = index->spans + index->rowStart[y + 1];
    const RleSpan* first = rleFirstSpanReaching(index->spans + index->rowStart[y], last, x);
    const int64_t right = static_cast<int64_t>(x) + count;
    auto inside = [right](const RleSpan& s) { return s.x < right; };
    constexpr ptrdiff_t kWalk = 8;
    last = last - first > kWalk ? std::partition_point(first, last, inside) : std::find_if_not(first, last, inside);
    return {first, last};
}

// Checks run data against a picture size: positive size, an offset table that fits the data and
// every entry inside it.
bool validateRleData(const uint8_t* data, uint32_t size, int32_t width, int32_t height);

// Where a frame file's bytes come from: an archive entry or, in tests and fuzzing, memory.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Bytes read into buffer, fewer at the end.
    virtual int32_t read(void* buffer, uint32_t count) = 0;
    // Bytes left to read, or -1 when unknown.
    virtual int64_t remaining() const = 0;
};

// A frame source over bytes in memory.
class MemoryFrameSource : public FrameSource {
public:
    MemoryFrameSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    int32_t read(void* buffer, uint32_t count) override;
    int64_t remaining() const override { return static_cast<int64_t>(size_ - pos_); }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
};

// Asked for `needed` bytes of budget before the picture data is allocated; false refuses.
using MakeRoom = std::function<bool(int32_t needed)>;

// Reads a frame file by its magic ("RL", "RS", "BM") into frames (data on the program heap,
// palettes converted for a 5-5-5 or 5-6-5 back buffer). Returns the bytes the action counts
// against the budget, or 0 on failure (frames then holds no data). A file that reads short, an
// offset table that does not fit its data, a bitmap that is not 8 bits per pixel or whose rows do
// not fit the file all fail.
int32_t readFrameFile(FrameSource& source, ActionFrames& frames, bool rgb555, const MakeRoom& makeRoom);
int32_t readRleFrameFile(FrameSource& source, ActionFrames& frames, bool isRs, bool rgb555, const MakeRoom& makeRoom);

// Gives a loaded run-length picture its run index and colour table when makeRoom grants their
// bytes; returns those bytes, 0 when the picture has none (it is then drawn through the row
// reader).
int32_t attachRleRunIndex(ActionFrames& frames, const MakeRoom& makeRoom);

// Frees the picture data and run index of frames (not the record).
void freeFrameData(ActionFrames& frames);

}  // namespace gfx
