#pragma once
// Sprite frame files and their resident form. An action of an animation is one picture: a
// run-length file (magic "RL", or "RS" with shadow runs) or an 8-bit bitmap. Its frames form a
// grid of the action's frame size. Run-length pictures stay compressed in memory; drawing and hit
// tests read them a row at a time through `RleRowReader`, starting at the 128-pixel strip that
// holds the first column they need.
//
// Run data: a row-offset table of unsigned 32-bit entries (entry strip * height + row is the byte
// offset, from the start of the run data, of the run of that row starting at x = 128 * strip),
// then the runs: 0xFF n (n 0-254) n transparent pixels; 0xFF 0xFF the row's end; in "RS" files
// 0xFA n n shadow pixels; any other byte one pixel of that palette index.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "gfx/images.h"

namespace gfx {

constexpr int kSpritePalettes = 8;
constexpr int kRleStripWidth = 128;
constexpr uint8_t kRunMarker = 0xFF;      // transparent run / end of row; also transparent in bitmaps
constexpr uint8_t kShadowMarker = 0xFA;   // shadow run in "RS" files
constexpr size_t kRleHeaderSize = 4118;   // magic, size, width, height, palettes, 12 unread bytes
constexpr size_t kBitmapPixelOffset = 1078;  // 14 + 40 header bytes and 256 colours

enum FrameKind : uint8_t { kFrameBitmap = 0, kFrameRl = 1, kFrameRs = 2 };

// One resident action: the whole picture and its eight lighting palettes in the back buffer's
// pixel format. Drawing may overwrite indexes 224-238 of a palette with a team colour ramp.
struct ActionFrames {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* data = nullptr;  // bitmap: width * height indexes top-down; RLE: the run data as stored
    uint32_t dataSize = 0;    // bytes at data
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
    RleRun readRun();

    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t pos_ = 0;
    bool shadows_ = false;
    RleRun pending_;
    bool hasPending_ = false;
};

// The reader's run steps are inline so the drawing loops can inline them.
inline RleRun RleRowReader::readRun() {
    RleRun run;
    if (!data_ || pos_ >= size_) return run;
    const uint8_t b = data_[pos_];
    if (b == kRunMarker || (shadows_ && b == kShadowMarker)) {
        if (pos_ + 1 >= size_) {
            pos_ = size_;
            return run;
        }
        const uint8_t n = data_[pos_ + 1];
        pos_ += 2;
        if (b == kRunMarker && n == kRunMarker) {
            pos_ = size_;  // the row's end: nothing further is read
            return run;
        }
        run.kind = b == kRunMarker ? RleRun::kTransparent : RleRun::kShadow;
        run.length = n;
        return run;
    }
    uint32_t end = pos_ + 1;
    while (end < size_ && data_[end] != kRunMarker && !(shadows_ && data_[end] == kShadowMarker)) ++end;
    run.kind = RleRun::kPixels;
    run.pixels = data_ + pos_;
    run.length = static_cast<int32_t>(end - pos_);
    pos_ = end;
    return run;
}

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

// Frees the picture data of frames (not the record).
void freeFrameData(ActionFrames& frames);

}  // namespace gfx
