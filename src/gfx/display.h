#pragma once
// The display manager: the main window, the device with its primary surface and 16-bit back
// buffer, the display mode and pixel format, the display lock, the dirty list and the present
// thread, the graphic slots of the graphics catalogue, the blitters and the clip box, and the
// last error (5001-5026).
#include "gfx/catalogue.h"
#include "gfx/layers.h"
#include "platform/messages.h"
#include "platform/surfaces.h"
#include "platform/threads.h"

#include <atomic>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace core {
class ArchiveManager;
}
namespace platform {
class WindowBackend;
class InstanceLock;
}  // namespace platform

namespace gfx {

class FontSystem;

// Error codes (lastError).
constexpr int32_t kErrorCatalogueOpen = 5001;
constexpr int32_t kErrorNoMemory = 5002;
constexpr int32_t kErrorSecondDisplay = 5003;
constexpr int32_t kErrorDeviceCreate = 5004;
constexpr int32_t kErrorCatalogueFormat = 5008;
constexpr int32_t kErrorNoFont = 5010;
constexpr int32_t kErrorDisplayLock = 5011;
constexpr int32_t kErrorMainWindow = 5012;
constexpr int32_t kErrorCooperativeLevel = 5013;
constexpr int32_t kErrorInterface = 5014;
constexpr int32_t kErrorDisplayMode = 5015;
constexpr int32_t kErrorPrimarySurface = 5016;
constexpr int32_t kErrorBackBuffer = 5017;
constexpr int32_t kErrorSurfaceCreate = 5018;
constexpr int32_t kErrorImage = 5019;
constexpr int32_t kErrorNoArchives = 5020;
constexpr int32_t kErrorNotLoaded = 5021;
constexpr int32_t kErrorLockFailed = 5022;
constexpr int32_t kErrorAlreadyLocked = 5023;
constexpr int32_t kErrorCopyFailed = 5024;
constexpr int32_t kErrorNoLayer = 5025;
constexpr int32_t kErrorWindowedDepth = 5026;

constexpr int kDisplayModeCount = 5;  // 640x480, 800x600, 1024x768, 1280x1024, 1600x1200
constexpr int kMaxDirtyRects = 64;
constexpr uint32_t kAgeingPeriodMs = 5000;
constexpr uint32_t kPresentWakeMs = 10;

using AfterWindowCallback = int (*)(platform::WindowHandle window);
using PresentCallback = void (*)();

struct DisplayOpenParams {
    const char* catalogue = nullptr;  // none or empty: no file graphics
    int mode = 1;
    core::ArchiveManager* archives = nullptr;
    uint32_t cacheBudget = 0;
    void* instance = nullptr;
    platform::WindowProc windowProc = nullptr;
    const char* icon = nullptr;  // not used
    const char* windowClass = nullptr;
    const char* title = nullptr;
    int showCommand = 0;
    int presentPeriodMs = 40;
    bool windowed = false;
    AfterWindowCallback afterWindow = nullptr;
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Clipping helpers: x, y, w, h are cut to the box; clipBlitRect moves the source origin by what
// was cut on the left and top.
void clipRect(int boxX, int boxY, int boxW, int boxH, int& x, int& y, int& w, int& h);
void clipBlitRect(int boxX, int boxY, int boxW, int boxH, int& x, int& y, int& w, int& h, int& srcX, int& srcY);

class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    std::atomic<uint8_t> minimised{0};  // also read by the frame timer and present threads
    // While set nothing may be drawn into the back buffer (the interface's own drawings skip).
    bool drawingSuspended = false;
    int32_t lastError = 0;
    int32_t errorDetail = 0;
    std::atomic<int64_t> cacheBudget{0};  // set directly by other subsystems

    // --- opening, closing, modes --------------------------------------------------------------
    bool openDisplay(const DisplayOpenParams& params);
    void closeDisplay();
    // Each argument -1 leaves that part unchanged.
    void changeDisplayMode(int minimise, int windowed, int width, int height, int bitsPerPixel);
    // The main window restored and brought to the top as the active window.
    void raiseWindow();
    void getDisplayMode(int* minimise, int* windowedOut, int* width, int* height, int* bitsPerPixel) const;
    void lockDisplay(bool take);
    platform::RecursiveMutex& displayLock() { return displayLock_; }

    bool opened() const { return opened_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    bool isRgb555() const { return isRgb555_; }
    platform::WindowHandle mainWindowHandle() const { return mainWindow_; }
    platform::DisplayDevice* directDrawInterface() const { return device_.get(); }
    platform::Surface* primarySurface() const { return primary_; }
    platform::Surface* backBufferSurface() const { return backBuffer_.get(); }
    void backBufferToScreen(int x, int y, int& outX, int& outY) const;
    void screenToBackBuffer(int x, int y, int& outX, int& outY) const;
    void moveWindowed(int, int) {}
    void onWindowMoved(int x, int y);
    // Clips a blit's destination to the screen and then to the clip box when one is set.
    void clipToScreenAndBox(int& x, int& y, int& w, int& h, int& srcX, int& srcY) const;

    // --- presenting ---------------------------------------------------------------------------
    bool presentFrame(bool drawCursor, bool updateLayers, bool takeLock, bool waitVsync);
    bool invalidateRect(int x, int y, int width, int height);
    void invalidateScreen();
    bool mergeDirtyRect(int x, int y, int width, int height);  // the caller holds the lock
    void setPresentCallback(PresentCallback callback);
    PresentCallback presentCallback() const { return presentCallback_; }
    void holdPresents(bool hold);
    bool presentsHeld() const { return presentsHeld_; }
    void setPresentArea(int x, int y, int width, int height);
    ScreenRect presentArea() const { return presentArea_; }
    void beginFullUpdate();
    void endFullUpdate();
    bool startPresentThread();
    void stopPresentThread();
    bool presentThreadRunning() const { return presentThread_.running(); }
    // One wake of the present thread (tests call it directly after stopping the thread).
    void presentTick();
    int dirtyCount() const { return dirtyCount_; }
    bool fullUpdatePending() const { return fullUpdate_; }
    const ScreenRect& dirtyRect(int i) const { return dirtyRects_[i]; }
    int invalidations() const { return invalidations_; }

    // --- gamma --------------------------------------------------------------------------------
    void setGammaRamp(int red, int green, int blue, int durationMs);
    int gammaLevel() const { return gammaLevels_[0]; }
    // Whether the device takes a gamma ramp (without it setGammaRamp does nothing).
    bool hasGammaControl() const { return gammaControl_; }

    // --- screenshots, loading screen, fade ----------------------------------------------------
    // Saves the screen (x below 0) or a rectangle of it, cut to the screen, as a 24-bit bitmap
    // (rows padded to 4 bytes); without a name the first free "%s\Screen%02d.bmp" of the user
    // folder (1-99). False when nothing was written.
    bool saveScreenshot(int x, int y, int width, int height, const char* fileName);
    void setLoadingScreen(bool on);
    bool loadingScreenOn() const { return loadingScreenOn_; }
    void showLoadingPicture(int index);
    void drawLoadingPicture();
    void fadeScreenOut(int steps, bool showCursorAfter);
    bool cursorRefreshBetweenPresents() const { return cursorRefreshBetweenPresents_; }
    // Off while something else (a video drawn straight onto the screen) keeps the screen.
    void setCursorRefreshBetweenPresents(bool on) { cursorRefreshBetweenPresents_ = on; }
    // The screen got pixels outside a present (a video frame, subtitles): the window shows them.
    void screenFrameReady();

    // --- catalogue and graphic slots ----------------------------------------------------------
    bool readGraphicsCatalog(const char* fileName);
    bool loadGraphic(int index);
    bool unloadGraphic(int index);
    bool graphicSize(int index, int& width, int& height);
    uint16_t* lockGraphic(int index, const platform::SurfaceRect* rect, int* pitch);
    void unlockGraphic(int index);
    bool setGraphicImageName(int index, const char* name);
    bool setGraphicArchiveName(int index, const char* name);
    bool setGraphicColourKey(int index, const int* red, const int* green, const int* blue);
    void selectScreenTarget(bool backBuffer);
    bool wrapScratchSurface(int width, int height, bool keyed, platform::Surface* surface);
    void evictGraphics(int64_t needed);
    void ageGraphics();
    bool restoreGraphic(int index);
    int graphicCount() const { return tables_.graphicCount; }
    const CatalogueTables& catalogue() const { return tables_; }
    GraphicEntry* graphicEntry(int index);
    const GraphicSlot* graphicSlot(int index) const;
    int64_t cacheUsed() const { return cacheUsed_; }

    // --- blitters (callers drawing into the screen hold the display lock) --------------------
    bool blitGraphic(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    bool blitGraphicKeyed(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    bool blitGraphicUnclipped(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    bool blitGraphicKeyedUnclipped(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    bool blitGraphicBlended(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, bool keyed, int level);
    bool blitGraphicShadowed(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    bool blitPaletted(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    bool setClipBox(int x, int y, int width, int height);
    void getClipBox(int& x, int& y, int& width, int& height) const;

    // --- software cursor (an animated catalogue shape drawn at the mouse with its hot spot) ----
    bool openSoftwareCursor();
    void closeSoftwareCursor();
    // Asks for a shape (1 .. cursor count - 1, with frames); it takes effect at the next draw.
    bool setCursorShape(int index);
    int cursorShape() const { return askedShape_; }  // the last shape asked for
    int currentCursorShape() const { return cursorOn_ ? currentShape_ : -1; }
    bool cursorOn() const { return cursorOn_; }
    bool cursorShapeInfo(int* width, int* height, int* hotX, int* hotY) const;
    bool hideSoftwareCursor();
    bool showSoftwareCursor();
    bool getMousePosition(int& x, int& y) const;
    bool setMousePosition(int x, int y);
    void onMouseMoved(int x, int y);  // the pointer position as the window reports it
    // The layer update of a present: moves, animations and transitions, then the dirty layers.
    void updateLayersForPresent(uint32_t now);

    // --- display layers (each operation but getLayerContent and topLayerDepth takes the lock) --
    int createLayer(int x, int y, int width, int height, bool transparent, int depth, bool visible,
                    const LayerContent& content, int opaqueX, int opaqueY, int opaqueWidth, int opaqueHeight);
    bool removeLayer(int index);
    bool setLayerPosition(int index, int x, int y);
    bool moveLayer(int index, int x, int y, int durationMs, bool freeAtEnd, LayerMoveFinished finished);
    bool setLayerDepth(int index, int depth);
    bool getLayerContent(int index, LayerContent& out) const;
    bool setLayerContent(int index, const LayerContent& content);
    bool showLayer(int index, int transition, int durationMs);
    bool hideLayer(int index, int transition, int durationMs, bool freeAfterwards);
    bool invalidateLayer(int index);
    int topLayerDepth() const;
    void setPresentExclusion(int x, int y, int width, int height);
    void clearPresentExclusion();
    void stepLayerMoves();
    void stepLayerAnimations(uint32_t now);
    void drawLayers();
    bool drawCatalogAnimation(int animation, int target, int x, int y, int phase, int frame, int64_t time);
    const DisplayLayer* layer(int index) const;
    int layerCount() const { return layerCount_; }
    int bottomLayer() const { return layerHead_; }
    void drawCursorIntoBackBuffer(uint32_t now);
    void removeCursorFromBackBuffer();
    bool refreshCursorOnScreen(uint32_t now);
    bool copyCursorRectToScreen(int which);
    // While a video plays, around each of its frames: step 1 saves the back buffer under the
    // cursor (at its last position) into the surface, 2 draws the cursor's current frame there,
    // 3 puts the saved pixels back. False when a copy fails (5024) or a surface was lost.
    bool blitCursorForVideo(int step, platform::Surface& saveUnder);
    void widestCursorShape(int& width, int& height) const;
    // The cursor's rectangles: 0 the last back-buffer draw, 1 the one before, 2 the last screen
    // draw, 3 the one before.
    ScreenRect cursorRect(int which) const { return which >= 0 && which < 4 ? cursorRects_[which] : ScreenRect{}; }

    // --- drawing primitives (the caller holds the display lock) -------------------------------
    // Colours are 8-bit red, green, blue packed into the back buffer's format.
    bool setDrawColour(int red, int green, int blue);
    uint16_t drawColour() const { return drawColour_; }
    bool plotPixel(int index, int x, int y);
    bool plotColouredPixel(int index, int x, int y, int red, int green, int blue);
    bool drawHorizontalLine(int index, int x1, int y, int x2, int y2 = 0);
    bool drawVerticalLine(int index, int x, int y1, int x2, int y2);
    bool drawLine(int index, int x1, int y1, int x2, int y2);
    bool drawColouredLine(int index, int x1, int y1, int x2, int y2, int red, int green, int blue);
    bool drawFrame(int index, int x, int y, int width, int height);
    bool drawColouredFrame(int index, int x, int y, int width, int height, int red, int green, int blue);
    bool drawBevelFrame(int index, int x, int y, int width, int height, int red1, int green1, int blue1, int red2,
                        int green2, int blue2);
    bool fillRect(int index, int x, int y, int width, int height);
    bool fillColouredRect(int index, int x, int y, int width, int height, int red, int green, int blue);
    bool fillGradientRect(int index, int x, int y, int width, int height, int red1, int green1, int blue1, int red2,
                          int green2, int blue2);
    bool fillTwoStepGradientRect(int index, int x, int y, int width, int height, int red1, int green1, int blue1,
                                 int red2, int green2, int blue2, int red3, int green3, int blue3);

    // --- text: font numbers 1..N are the font system's outline fonts (N its font count), higher
    // numbers the catalogue's bitmap fonts; a number outside the catalogue's fonts is 5010 ------
    void setFontSystem(FontSystem* fonts) { fonts_ = fonts; }
    FontSystem* fontSystem() const;  // the one set, else the program's
    bool drawText(int font, int target, int x, int y, const char* text, int alignment, int effect);
    bool drawTextLeft(int font, int x, int y, const char* text) { return drawText(font, 0, x, y, text, 0, 0); }
    bool drawTextRight(int font, int x, int y, const char* text) { return drawText(font, 0, x, y, text, 2, 0); }
    bool drawTextCentred(int font, int x, int y, const char* text) { return drawText(font, 0, x, y, text, 1, 0); }
    bool drawTextOnGraphic(int font, int graphic, int x, int y, const char* text) {
        return drawText(font, graphic, x, y, text, 0, 0);
    }
    bool drawTextCentredOnGraphic(int font, int graphic, int x, int y, const char* text) {
        return drawText(font, graphic, x, y, text, 1, 0);
    }
    int textWidth(int font, const char* text);
    int textBlockHeight(int font, const char* text);
    int textLineHeight(int font, const char* text);
    // Lays the text out into lines (and pages when height is not -1) that fit the width; out holds
    // outSize bytes and is cut and terminated when the laid-out text does not fit. Page count.
    int wrapTextToWidth(int font, const char* text, char* out, size_t outSize, int width, int height);
    // Page n (between page marks) into out: 1 when page n >= 1 was found, 0 for page 0 and pages
    // not found, -1 without text or out.
    int extractTextPage(int page, const char* text, char* out, size_t outSize);

    // --- blended lines and fills ------------------------------------------------------------
    bool plotBlendedPixel(int index, int x, int y);
    bool drawBlendedHorizontalLine(int index, int x1, int y, int x2, int y2 = 0);
    bool drawBlendedVerticalLine(int index, int x, int y1, int x2, int y2);
    bool drawBlendedLine(int index, int x1, int y1, int x2, int y2);
    bool fillBlendedRect(int index, int x, int y, int width, int height, int red, int green, int blue, int strength);
    bool drawFadeLine(int index, int x, int y, bool fadeIn, bool horizontal, int lengthKind, uint16_t colour);
    // Colours packed as red in bits 0-7, green 8-15, blue 16-23.
    bool drawGradientLine(int index, int x1, int y1, int x2, int y2, uint32_t colour1, uint32_t colour2, bool translucent);

private:
    // A locked graphic for the primitives: pixels, pitch in bytes and the graphic's own size.
    struct Canvas {
        uint16_t* pixels = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
        uint16_t& at(int x, int y) const {
            return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch)[x];
        }
    };
    enum class LineOp { Solid, Half };
    bool openCanvas(int index, bool load, Canvas& canvas);
    void closeCanvas(int index);
    bool rowOrColumn(int index, int fixed, int from, int to, bool horizontal, LineOp op);
    template <typename PixelWrite>
    bool strokeLine(int index, int x1, int y1, int x2, int y2, PixelWrite write);
    ScreenRect lineArea(int index) const;
    bool blendRect(int index, int x, int y, int width, int height, int weight);
    const BitmapFont* bitmapFont(int font);
    int outlineFont(int font);  // the font system's number, or -1
    int measureText(int font, const char* text, int (FontSystem::*outline)(int, const char*),
                    int (*bitmap)(const BitmapFont&, const char*));

    bool fail(int32_t code, int32_t detail);
    bool openMainWindow(const DisplayOpenParams& params);
    void destroyMainWindow();
    bool openDirectDraw();
    bool createScreenSurfaces(int32_t primaryError, int32_t backError);
    void readPixelFormat();
    bool applyDisplayMode();
    void shutDownDisplay();
    void presentThreadProc();
    void applyGammaLevels(int red, int green, int blue);

    bool validGraphic(int index) const { return index >= 0 && index < tables_.graphicCount; }
    bool loadGraphicData(int index);
    bool createGraphicSurface(int index);
    bool readPalettedImage(int index);
    bool readWindowsBitmap(int index);
    bool readImageEntry(int index, uint8_t*& block, size_t& size);
    void markSlotLoaded(int index, int64_t bytes);
    void releaseSlotPicture(GraphicSlot& slot);
    bool copyWithRetry(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, bool keyed, bool useRestore);
    bool clippedBlit(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, bool keyed);
    bool clipForDestination(int dst, int& sx, int& sy, int& w, int& h, int& dx, int& dy) const;
    template <typename PixelRule>
    bool pixelwiseBlit(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, PixelRule rule);
    bool lockPair(int src, int dst, uint16_t*& srcPixels, int& srcPitch, uint16_t*& dstPixels, int& dstPitch);

    // The window, device and surfaces.
    core::ArchiveManager* archives_ = nullptr;
    platform::WindowHandle mainWindow_ = nullptr;
    std::unique_ptr<platform::WindowBackend> window_;
    std::unique_ptr<platform::InstanceLock> instanceLock_;
    std::unique_ptr<platform::DisplayDevice> device_;
    platform::Surface* primary_ = nullptr;  // the device keeps it
    std::unique_ptr<platform::Surface> backBuffer_;
    bool usable_ = true;  // false for a second Display
    bool ownsExistence_ = false;
    bool opened_ = false;
    std::atomic<bool> closing_{false};
    bool windowed_ = false;
    int width_ = 0, height_ = 0, bitsPerPixel_ = 0;
    bool isRgb555_ = true;
    bool targetIsBackBuffer_ = true;
    int windowX_ = 0, windowY_ = 0;
    bool gammaControl_ = false;
    int gammaLevels_[3] = {65535, 65535, 65535};
    // Layers.
    DisplayLayer* usedLayer(int index);
    void linkLayer(int index);
    void unlinkLayer(int index);
    void freeLayer(int index);
    void endTransition(DisplayLayer& layer);
    bool startTransition(DisplayLayer& layer, int kind, int durationMs);
    void dirtyLayer(const DisplayLayer& layer);
    void collectLayerPart(DisplayLayer& layer, const ScreenRect& rect);
    void addLayerPart(DisplayLayer& layer, LayerRect part);
    void drawLayerParts(DisplayLayer& layer);
    void drawLayerPart(const DisplayLayer& layer, int target, int ox, int oy, const LayerRect& part);
    void putSnapshot(DisplayLayer& layer);
    std::unique_ptr<DisplayLayer[]> layers_;
    void releaseLayers();
    int layerCount_ = 0;
    int layerHead_ = -1, layerTail_ = -1;
    bool exclusionOn_ = false;
    ScreenRect exclusionRect_;

    // Software cursor.
    struct CursorFrameChoice {
        int x = 0, y = 0;
        bool moved = false, changed = false, due = false;
        ScreenRect rect;
        int srcX = 0, srcY = 0;
    };
    void chooseCursorFrame(uint32_t now, CursorFrameChoice& choice);
    bool cursorCopy(platform::Surface& to, int x, int y, platform::Surface& from, const platform::SurfaceRect& rect, bool keyed);
    platform::Surface* cursorShapeSurface();
    int askedShape_ = 4;
    bool cursorOn_ = false;
    bool cursorShown_ = true;
    bool cursorShownAtLastDraw_ = false;
    bool savedBackground_ = false;
    bool saveUnderHeld_ = false;
    int cursorHideCount_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
    int cursorHotX_ = 0, cursorHotY_ = 0, cursorWidth_ = 0, cursorHeight_ = 0;
    int cursorFrame_ = 0;
    int currentShape_ = -1, requestedShape_ = -1;
    int frameSrcX_ = 0, frameSrcY_ = 0;
    int64_t nextFrameTime_ = 0;
    int shapeGraphic_ = 0;
    std::unique_ptr<platform::Surface> screenSaveUnder_, backBufferSaveUnder_;
    ScreenRect cursorRects_[4];
    uint16_t drawColour_ = 0;
    FontSystem* fonts_ = nullptr;
    bool loadingScreenOn_ = false;
    int loadingPicture_ = 0;
    bool cursorRefreshBetweenPresents_ = true;

    // Presenting.
    mutable platform::RecursiveMutex displayLock_;
    std::recursive_mutex loadingLock_;
    int dirtyCount_ = 0;
    bool fullUpdate_ = false;
    ScreenRect dirtyRects_[kMaxDirtyRects];
    ScreenRect presentArea_;
    ScreenRect clipBox_;
    uint32_t nextPresentTime_ = 0;
    uint32_t presentPeriod_ = 1000000;
    uint32_t nextAgeingTime_ = 0;
    PresentCallback presentCallback_ = nullptr;
    std::atomic<bool> presentsHeld_{false};
    bool presentThreadStarted_ = false;
    platform::Thread presentThread_;
    std::mutex stopGuard_;
    std::condition_variable stopSignal_;
    bool stopPresenting_ = false;
    bool cursorRefreshDue_ = false;
    int invalidations_ = 0;

    // Catalogue.
    CatalogueTables tables_;
    GraphicSlot* slots_ = nullptr;
    int64_t cacheUsed_ = 0;
};

// Text width through the program's display while it is open (8 pixels a character otherwise):
// the measurer that start-up installs for the rest of the program.
int programDisplayTextWidth(int font, const char* text);

}  // namespace gfx
