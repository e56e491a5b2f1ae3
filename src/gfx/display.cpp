/*
 * Opens, resizes and closes the program's one display and provides its clipping and gamma fades.
 * Opening goes from the main window through the graphics catalogue and the device with its
 * surfaces to the cursor and the present thread; a failure on the way undoes what was built, and
 * shutting down stops the present thread before it releases anything. Slot 0 of the picture table
 * stands for the screen and borrows its surface, so it must be refreshed whenever the surfaces are
 * remade. Mode changes run under the display lock, and failing steps record their code in
 * lastError.
 */
#include "gfx/display.h"

#include "core/log_file.h"
#include "core/program_heap.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/window_backend.h"

#include <algorithm>

namespace gfx {
namespace {

// Shared by all Display objects; true while one of them holds the right to be the display.
std::atomic<bool> displayExists{false};

struct ModeSize {
    int width, height;
};
// Indexed by the mode number of the open parameters, so mode 2 is 1024x768.
constexpr ModeSize kModes[kDisplayModeCount] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

core::LogFile& log() { return core::startupLog(); }

}  // namespace

// Left and top are cut first, because the right and bottom tests use the corrected position and
// size. In a box from 0 to 640, x -10 with w 50 becomes x 0 with w 40, and x 620 with w 50 keeps w
// 20. A rectangle outside the box ends with a zero or negative size, so callers must test w and h
// before use.
void clipRect(int boxX, int boxY, int boxW, int boxH, int& x, int& y, int& w, int& h) {
    if (x < boxX) {
        w -= boxX - x;
        x = boxX;
    }
    if (y < boxY) {
        h -= boxY - y;
        y = boxY;
    }
    if (x + w > boxX + boxW) w = boxX + boxW - x;
    if (y + h > boxY + boxH) h = boxY + boxH - y;
}

// Clips as clipRect does, but moves the source point by whatever is cut from the left or top, so
// the remaining pixels still line up. With the box at 0, x -10, w 50 and srcX 5 become x 0, w 40
// and srcX 15; cuts at the right or bottom leave the source point alone.
void clipBlitRect(int boxX, int boxY, int boxW, int boxH, int& x, int& y, int& w, int& h, int& srcX, int& srcY) {
    if (x < boxX) {
        w -= boxX - x;
        srcX += boxX - x;
        x = boxX;
    }
    if (y < boxY) {
        h -= boxY - y;
        srcY += boxY - y;
        y = boxY;
    }
    if (x + w > boxX + boxW) w = boxX + boxW - x;
    if (y + h > boxY + boxH) h = boxY + boxH - y;
}

Display::Display() {
    bool expected = false;
    // Testing and setting the flag in one atomic step means two displays built at the same time
    // cannot both claim it. The loser stays constructed but unusable, and openDisplay refuses it.
    if (!displayExists.compare_exchange_strong(expected, true)) {
        usable_ = false;
        lastError = kErrorSecondDisplay;
        return;
    }
    ownsExistence_ = true;
}

Display::~Display() {
    if (usable_ && opened_) shutDownDisplay();
    freeCatalogueTables(tables_);
    // Only the holder clears the flag; closeDisplay gives up ownership when it clears it, so a
    // later destructor cannot take the claim away from a newer display.
    if (ownsExistence_) displayExists = false;
}

// Returns false so that a caller can record the error and leave in one statement.
bool Display::fail(int32_t code, int32_t detail) {
    lastError = code;
    errorDetail = detail;
    return false;
}

// A second call on an open display succeeds at once and ignores its parameters. The log indent
// made here is matched by an outdent on every later way out.
bool Display::openDisplay(const DisplayOpenParams& params) {
    if (!usable_) return fail(kErrorSecondDisplay, -1);
    if (opened_) return true;
    core::LogFile& startLog = log();
    startLog.logControl(core::kLogIndent);
    closing_ = false;
    windowed_ = params.windowed;
    archives_ = params.archives;
    if (!archives_) {
        opened_ = false;
        fail(kErrorNoArchives, -1);
        startLog.logControl(core::kLogOutdent);
        return false;
    }
    // A mode number outside the table leaves the size as it was; openMainWindow has its own
    // fallback for a size that is not positive.
    if (params.mode >= 0 && params.mode < kDisplayModeCount) {
        width_ = kModes[params.mode].width;
        height_ = kModes[params.mode].height;
    }
    bitsPerPixel_ = 16;
    presentArea_ = ScreenRect{0, 0, width_, height_};
    core::logPrintf(startLog, "Selected graphics mode %dx%dx%d", width_, height_, bitsPerPixel_);
    if (!openMainWindow(params)) {
        opened_ = false;
        fail(kErrorMainWindow, -1);
        core::logPrintf(startLog, "Error opening up main window");
        startLog.logControl(core::kLogOutdent);
        return false;
    }
    // Undoes the window, catalogue tables and slots, and closes the log indent. It leaves the
    // device and surfaces alone, so the failure path of openDirectDraw must drop those itself
    // before calling it.
    auto abandon = [&] {
        destroyMainWindow();
        freeCatalogueTables(tables_);
        core::freeObject(slots_);
        slots_ = nullptr;
        opened_ = false;
        startLog.logControl(core::kLogOutdent);
        return false;
    };
    // The callback gets the new window and can stop the opening by returning anything but 0.
    if (params.afterWindow && params.afterWindow(mainWindow_) != 0) return abandon();
    core::logPrintf(startLog, "Read in XCG file");
    if (!readGraphicsCatalog(params.catalogue)) return abandon();
    core::logPrintf(startLog, "Initialize DirectDraw");
    if (!openDirectDraw()) {
        backBuffer_.reset();
        device_.reset();
        primary_ = nullptr;
        return abandon();
    }
    if (window_) window_->attachDevice(device_.get());
    openSoftwareCursor();  // its failure does not fail the open
    startPresentThread();
    opened_ = true;
    presentThreadStarted_ = true;
    // At least 1 ms, so a zero or negative period neither becomes 0 nor wraps to a huge unsigned
    // value.
    presentPeriod_ = static_cast<uint32_t>(std::max(params.presentPeriodMs, 1));
    const uint32_t now = platform::timeGetTime();
    nextPresentTime_ = now + presentPeriod_;
    cacheBudget = params.cacheBudget;
    nextAgeingTime_ = now + kAgeingPeriodMs;
    startLog.logControl(core::kLogOutdent);
    return true;
}

// Leaves either the lock, backend and window all in place or none of them; on failure the lock is
// released again so that another start can succeed.
bool Display::openMainWindow(const DisplayOpenParams& params) {
    // A second instance of the program does not start: the first holds the lock of its class
    // and title for as long as its window exists.
    instanceLock_ = std::make_unique<platform::InstanceLock>();
    if (!instanceLock_->acquire(params.windowClass, params.title)) {
        instanceLock_.reset();
        return false;
    }
    window_ = platform::createWindowBackend();
    platform::WindowSetup windowSetup;
    windowSetup.className = params.windowClass;
    windowSetup.title = params.title;
    // Falls back to 800x600 when no size has been set.
    windowSetup.width = width_ > 0 ? width_ : 800;
    windowSetup.height = height_ > 0 ? height_ : 600;
    windowSetup.fullScreen = !params.windowed;
    windowSetup.procedure = params.windowProc;
    mainWindow_ = window_->createWindow(windowSetup);
    if (!mainWindow_) {
        window_.reset();
        instanceLock_.reset();
        return false;
    }
    return true;
}

// The backend lets go of the device before its window is destroyed, and the instance lock goes
// last, so another instance cannot start while this window still exists. With no window this just
// clears the members.
void Display::destroyMainWindow() {
    if (window_) {
        window_->attachDevice(nullptr);
        window_->destroyWindow();
    }
    window_.reset();
    mainWindow_ = nullptr;
    instanceLock_.reset();
}

// Used both for opening and for a mode change; the caller supplies the error codes for the two
// surfaces. It needs device_ and takes the current width_ and height_.
bool Display::createScreenSurfaces(int32_t primaryError, int32_t backError) {
    core::logPrintf(log(), "Create Primary Surface");
    if (device_->createPrimarySurface(primary_) != platform::SurfaceResult::Ok) return fail(primaryError, -1);
    core::logPrintf(log(), "Create Back Buffer");
    std::unique_ptr<platform::Surface> back;
    if (device_->createSurface(width_, height_, platform::SurfaceMemory::System, back) != platform::SurfaceResult::Ok) {
        return fail(backError, -1);
    }
    backBuffer_ = std::move(back);
    readPixelFormat();
    if (slots_) {
        GraphicSlot& screen = slots_[0];
        screen.loaded = true;
        screen.locked = false;
        screen.surface = targetIsBackBuffer_ ? backBuffer_.get() : primary_;
        // The surface belongs to backBuffer_ or the device, so the slot must not release it.
        screen.ownsSurface = false;
    }
    return true;
}

// If the lock fails, the earlier setting of isRgb555_ stays.
void Display::readPixelFormat() {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    if (backBuffer_->lock(nullptr, pixels, pitch) != platform::SurfaceResult::Ok) return;
    const platform::PixelMasks masks = platform::pixelMasks(backBuffer_->format());
    // Five bits for each colour mean 555; any other set of masks is treated as 565.
    isRgb555_ = masks.red == 0x7C00 && masks.green == 0x03E0 && masks.blue == 0x001F;
    core::logPrintf(log(), isRgb555_ ? "This surface is a 555 surface" : "This surface is a 565 surface");
    backBuffer_->unlock();
}

bool Display::openDirectDraw() {
    core::logPrintf(log(), "Creating DirectDraw Object");
    device_ = std::make_unique<platform::DisplayDevice>();
    core::logPrintf(log(), "Get Exclusive mode");
    core::logPrintf(log(), "Set Display mode");
    if (device_->setDisplayMode(width_, height_, bitsPerPixel_) != platform::SurfaceResult::Ok) {
        return fail(kErrorDisplayMode, -1);
    }
    if (!createScreenSurfaces(kErrorPrimarySurface, kErrorBackBuffer)) return false;
    core::logPrintf(log(), "Initialize DirectDraw Gamma");
    gammaControl_ = device_->gammaCapable();
    // Level 65535 is full strength: applyGammaLevels turns entry k into k * 257, the unchanged
    // ramp. Setting it here gives the first fade its starting point.
    std::fill(std::begin(gammaLevels_), std::end(gammaLevels_), 65535);
    core::logPrintf(log(), "DirectDraw has been successfully opened");
    return true;
}

void Display::closeDisplay() {
    if (!usable_) return;
    shutDownDisplay();
    if (ownsExistence_) {
        displayExists = false;
        ownsExistence_ = false;
    }
}

// Order matters here: presenting stops before the surfaces go, pictures are released while
// graphicCount is still known, and the window, which detaches the device, is destroyed before the
// device itself.
void Display::shutDownDisplay() {
    closing_ = true;
    stopPresentThread();
    closeSoftwareCursor();
    releaseLayers();
    gammaControl_ = false;
    if (slots_) {
        // Starts at 1 because slot 0 only borrows the screen surface; it is reset to an empty slot
        // instead of being released.
        for (int i = 1; i < tables_.graphicCount; ++i) releaseSlotPicture(slots_[i]);
        slots_[0] = GraphicSlot{};
    }
    backBuffer_.reset();
    if (device_) device_->releasePrimarySurface();
    primary_ = nullptr;
    destroyMainWindow();
    device_.reset();
    freeCatalogueTables(tables_);
    core::freeObject(slots_);
    slots_ = nullptr;
    cacheUsed_ = 0;
    presentCallback_ = nullptr;
    opened_ = false;
}

void Display::raiseWindow() {
    platform::RecursiveLock hold(displayLock_);
    if (window_) window_->raiseWindow();
}

// A value of -1 leaves that setting as it is. The minimise and windowed requests are handled first
// and take effect even when no size or depth is given.
void Display::changeDisplayMode(int minimise, int windowed, int width, int height, int bitsPerPixel) {
    platform::RecursiveLock hold(displayLock_);
    // Both sides are compared as truth values, so asking for the state already in force does not
    // touch the window.
    if (minimise != -1 && (minimise != 0) != (minimised != 0)) {
        if (minimise != 0 && window_) window_->minimiseWindow();
        minimised = minimise != 0 ? 1 : 0;
    }
    if (windowed != -1 && (windowed != 0) != windowed_) windowed_ = windowed != 0;
    if (width == -1 && height == -1 && bitsPerPixel == -1) return;
    const bool differs = (width != -1 && width != width_) || (height != -1 && height != height_) ||
                         (bitsPerPixel != -1 && bitsPerPixel != bitsPerPixel_);
    if (!differs) return;
    if (width != -1) width_ = width;
    if (height != -1) height_ = height;
    if (bitsPerPixel != -1) bitsPerPixel_ = bitsPerPixel;
    // While minimised, or without a device, the new size is only recorded.
    if (!minimised && device_) applyDisplayMode();
}

// Sets the mode, then rebuilds the surfaces, gamma, present area and window size from the new
// values. The caller must hold a device. If the mode is refused, the old surfaces remain.
bool Display::applyDisplayMode() {
    if (device_->setDisplayMode(width_, height_, bitsPerPixel_) != platform::SurfaceResult::Ok) {
        return fail(kErrorDisplayMode, -1);
    }
    backBuffer_.reset();
    device_->releasePrimarySurface();
    primary_ = nullptr;
    // Cleared before the rebuild, so that slot 0 does not point to a freed surface if
    // createScreenSurfaces fails.
    if (slots_) slots_[0].surface = nullptr;
    if (!createScreenSurfaces(kErrorPrimarySurface, kErrorBackBuffer)) return false;
    gammaControl_ = device_->gammaCapable();
    std::fill(std::begin(gammaLevels_), std::end(gammaLevels_), 65535);
    if (gammaControl_) device_->setGammaRamp(platform::identityGammaRamp());
    presentArea_ = ScreenRect{0, 0, width_, height_};
    if (window_) window_->resizeWindow(width_, height_);
    // The new surfaces hold no earlier picture, so the whole screen is redrawn and the collected
    // dirty rectangles are dropped.
    fullUpdate_ = true;
    dirtyCount_ = 0;
    return true;
}

void Display::getDisplayMode(int* minimise, int* windowedOut, int* width, int* height, int* bitsPerPixel) const {
    if (minimise) *minimise = minimised;
    if (windowedOut) *windowedOut = windowed_ ? 1 : 0;
    if (width) *width = width_;
    if (height) *height = height_;
    if (bitsPerPixel) *bitsPerPixel = bitsPerPixel_;
}

// Each call with true needs a matching call with false from the same thread.
void Display::lockDisplay(bool take) {
    if (take) displayLock_.lock();
    else displayLock_.unlock();
}

// Adds the window offset that screenToBackBuffer subtracts: with windowX_ at 100, x 20 becomes 120
// and converts back to 20.
void Display::backBufferToScreen(int x, int y, int& outX, int& outY) const {
    outX = x + windowX_;
    outY = y + windowY_;
}

void Display::screenToBackBuffer(int x, int y, int& outX, int& outY) const {
    outX = x - windowX_;
    outY = y - windowY_;
}

// The full-screen window's client area stays at the screen's origin.
void Display::onWindowMoved(int, int) {}

// Clips to the screen first and then to the clip box, which applies only when its width is
// positive. If w or h is not positive afterwards, there is nothing left to draw.
void Display::clipToScreenAndBox(int& x, int& y, int& w, int& h, int& srcX, int& srcY) const {
    clipBlitRect(0, 0, width_, height_, x, y, w, h, srcX, srcY);
    if (clipBox_.width > 0 && w > 0 && h > 0) {
        clipBlitRect(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height, x, y, w, h, srcX, srcY);
    }
}

// Each level is the value its colour reaches at entry 255: at level 32768, entry 128 becomes 16448
// and entry 255 becomes 32768. Needs a device, which setGammaRamp checks.
void Display::applyGammaLevels(int red, int green, int blue) {
    platform::GammaRamp ramp;
    // A red level of exactly 32771 selects a separate ramp for all three colours and ignores green
    // and blue; it runs from 16383 at entry 0 to 65534 at entry 255.
    const bool lifted = red == 32771;
    for (int k = 0; k < 256; ++k) {
        if (lifted) {
            const int v = k * 257;
            ramp.red[k] = ramp.green[k] = ramp.blue[k] = static_cast<uint16_t>((v * 3) / 4 + 16383);
        } else {
            ramp.red[k] = static_cast<uint16_t>(std::clamp(k * red / 255, 0, 65535));
            ramp.green[k] = static_cast<uint16_t>(std::clamp(k * green / 255, 0, 65535));
            ramp.blue[k] = static_cast<uint16_t>(std::clamp(k * blue / 255, 0, 65535));
        }
    }
    // Waiting for the blank keeps the ramp from changing in the middle of a displayed picture.
    device_->waitForVerticalBlank();
    device_->setGammaRamp(ramp);
    // Remembered as the start of the next fade.
    gammaLevels_[0] = red;
    gammaLevels_[1] = green;
    gammaLevels_[2] = blue;
    if (window_) window_->frameReady();
}

// Fades in steps of 40 ms and blocks the caller meanwhile; durations under 80 ms give at most one
// step and apply the target at once. Does nothing without gamma support.
void Display::setGammaRamp(int red, int green, int blue, int durationMs) {
    if (!gammaControl_ || !device_) return;
    // Levels outside 0-65535 (a gamma option above its range gives negative ones) are clamped.
    red = std::clamp(red, 0, 65535);
    green = std::clamp(green, 0, 65535);
    blue = std::clamp(blue, 0, 65535);
    const int steps = durationMs / 40;
    if (steps > 1) {
        // Copied because applyGammaLevels overwrites gammaLevels_ at each step, while the
        // interpolation needs the original start.
        const int from[3] = {gammaLevels_[0], gammaLevels_[1], gammaLevels_[2]};
        const int to[3] = {red, green, blue};
        for (int i = 0; i < steps; ++i) {
            int level[3];
            // Multiplying before dividing makes the last step land exactly on the target: 200 ms
            // from 0 to 65535 gives 13107, 26214, 39321, 52428 and 65535.
            for (int c = 0; c < 3; ++c) level[c] = from[c] + ((i + 1) * (to[c] - from[c])) / steps;
            applyGammaLevels(level[0], level[1], level[2]);
            // No pause follows the last step, so five steps sleep four times.
            if (i + 1 < steps) platform::sleepMs(40);
        }
        return;
    }
    applyGammaLevels(red, green, blue);
}

}  // namespace gfx
