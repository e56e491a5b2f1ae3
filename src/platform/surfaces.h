#pragma once
// The DirectDraw stand-in: 16-bit memory surfaces (5-6-5 or 5-5-5, rows of `pitch` bytes) with
// lock and unlock, fast, colour-keyed and stretched copies, loss and restore, and a device with
// the display mode, the primary surface, vertical-blank waits and a gamma ramp that the window
// backend applies in software when it shows the primary surface.
//
// Tests steer the device: the pixel format and row padding of new surfaces, results that the next
// locks or copies of a surface answer (busy, lost), a primary surface that is lost.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

enum class PixelFormat { Rgb565, Rgb555 };

// Results, as the display code distinguishes them.
enum class SurfaceResult {
    Ok,
    SurfaceBusy,
    WasStillDrawing,
    SurfaceLost,
    InvalidRect,
    OutOfMemory,
    Unsupported,
    Failed,
};

struct SurfaceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PixelMasks {
    uint32_t red = 0, green = 0, blue = 0;
};
PixelMasks pixelMasks(PixelFormat format);

enum class SurfaceMemory { System, Video, Any };

class Surface {
public:
    Surface(int width, int height, PixelFormat format, int pitchBytes, SurfaceMemory memory);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }  // bytes per row, at least width * 2
    PixelFormat format() const { return format_; }
    SurfaceMemory memory() const { return memory_; }

    // Locks the rectangle (or the whole surface) and hands out its first pixel and the pitch.
    SurfaceResult lock(const SurfaceRect* rect, uint16_t*& pixels, int& pitch);
    SurfaceResult unlock();
    bool locked() const { return locked_; }

    // Copies the source rectangle to (x, y) at the same size; with useSourceKey, source pixels
    // equal to the source's colour key (the whole 16-bit word) are left out. Both rectangles
    // must lie inside their surfaces.
    SurfaceResult bltFast(int x, int y, Surface& source, const SurfaceRect& sourceRect, bool useSourceKey);
    // Scales the source rectangle into the destination rectangle (nearest pixel).
    SurfaceResult blt(const SurfaceRect& destRect, Surface& source, const SurfaceRect& sourceRect, bool useSourceKey);
    // Fills a rectangle (or everything) with one value.
    SurfaceResult fill(const SurfaceRect* rect, uint16_t value);

    void setColorKey(uint16_t low, uint16_t high);
    bool hasColorKey() const { return hasKey_; }
    uint16_t colorKey() const { return keyLow_; }

    // A lost surface refuses locks and copies until restored; restoring gives its memory back
    // with the contents gone (zeroed).
    void markLost() { lost_ = true; }
    bool isLost() const { return lost_; }
    SurfaceResult restore();

    // The next locks (or copies) answer these results, in order, before working normally again.
    void injectLockResults(std::initializer_list<SurfaceResult> results);
    void injectBlitResults(std::initializer_list<SurfaceResult> results);

    // The pixel at (x, y), and a copy of every row (for the window backend and tests); the
    // surface's own guard keeps a reader and a writer on other threads apart.
    uint16_t pixel(int x, int y) const;
    void copyRows(std::vector<uint16_t>& out) const;  // width * height pixels, no padding
    uint32_t changeCount() const { return changes_.load(); }
    std::mutex& guard() const { return guard_; }

    // A surface that keeps its changes (the primary surface) remembers the rectangles that
    // unlocks, copies, fills and restores wrote since they were last taken. takeChangedRects
    // hands them out and forgets them; the caller holds guard(), so that it reads the pixels of
    // exactly those changes. Starting to keep them counts the whole surface as changed.
    void keepChanges(bool on);
    void takeChangedRects(std::vector<SurfaceRect>& out);
    const uint16_t* rowPixels(int y) const { return row(y); }  // the caller holds guard()

private:
    bool takeInjected(std::deque<SurfaceResult>& queue, SurfaceResult& out);
    uint16_t* row(int y) { return reinterpret_cast<uint16_t*>(bytes_.data() + static_cast<size_t>(y) * pitch_); }
    const uint16_t* row(int y) const {
        return reinterpret_cast<const uint16_t*>(bytes_.data() + static_cast<size_t>(y) * pitch_);
    }
    bool inside(const SurfaceRect& r) const;
    void noteChange(const SurfaceRect& r);  // the caller holds guard_

    int width_, height_, pitch_;
    PixelFormat format_;
    SurfaceMemory memory_;
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    bool lost_ = false;
    bool hasKey_ = false;
    uint16_t keyLow_ = 0, keyHigh_ = 0;
    std::deque<SurfaceResult> lockResults_, blitResults_;
    std::atomic<uint32_t> changes_{0};
    bool keepChanges_ = false;
    SurfaceRect lockedRect_;
    std::vector<SurfaceRect> changedRects_;
    mutable std::mutex guard_;
};

// What the display hardware looks like; tests set it before a display opens.
struct DeviceConfig {
    PixelFormat format = PixelFormat::Rgb565;
    int pitchPadding = 0;          // extra bytes at the end of every row of every surface
    bool gammaCapable = true;
    bool videoMemory = true;       // video-memory surfaces can be made
};
void setDeviceConfig(const DeviceConfig& config);
DeviceConfig deviceConfig();

// A 256-entry ramp per channel (u16 levels), as the gamma control takes it.
struct GammaRamp {
    uint16_t red[256], green[256], blue[256];
};
GammaRamp identityGammaRamp();

// Display modes the device offers (16 bits per pixel only).
constexpr int kDeviceModeCount = 5;
extern const SurfaceRect kDeviceModes[kDeviceModeCount];  // width, height in width/height

// The device object: one per opened display.
class DisplayDevice {
public:
    DisplayDevice();
    ~DisplayDevice();

    SurfaceResult setDisplayMode(int width, int height, int bitsPerPixel);
    int modeWidth() const { return width_; }
    int modeHeight() const { return height_; }

    // The primary surface of the current mode (the device keeps it; the display releases it by
    // releasePrimarySurface).
    SurfaceResult createPrimarySurface(Surface*& out);
    void releasePrimarySurface();
    Surface* primarySurface() const { return primary_.get(); }

    // An off-screen surface; video memory fails when the device has none.
    SurfaceResult createSurface(int width, int height, SurfaceMemory memory, std::unique_ptr<Surface>& out);

    void waitForVerticalBlank() {}
    bool gammaCapable() const { return gammaCapable_; }
    void setGammaRamp(const GammaRamp& ramp);
    GammaRamp gammaRamp() const;

    PixelFormat format() const { return format_; }

private:
    int width_ = 0, height_ = 0;
    PixelFormat format_;
    int pitchPadding_;
    bool gammaCapable_;
    bool videoMemory_;
    std::unique_ptr<Surface> primary_;
    mutable std::mutex gammaGuard_;
    GammaRamp gamma_;
};

}  // namespace platform
