#include "platform/sdl_window.h"

#include "platform/desktop.h"
#include "platform/frame_converter.h"
#include "platform/message_box.h"
#include "platform/picture_fit.h"
#include "platform/system_probe.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace {

std::atomic<bool> keepHeadless{false};
std::atomic<bool> started{false};
std::atomic<uint32_t> wakeEventType{0};  // an event of our own that only ends a wait
std::atomic<unsigned> framesShown{0};
std::mutex displayNameGuard;
std::string displayName;

intptr_t packPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

uintptr_t mouseKeyFlags() {
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    const SDL_Keymod mods = SDL_GetModState();
    uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mods & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// The virtual-key code of an SDL key, 0 for keys the game has no code for.
uintptr_t virtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uintptr_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uintptr_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uintptr_t>(0x70 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uintptr_t>(0x61 + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_KP_0: return 0x60;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT: case SDLK_RALT: return 0x12;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_PRINTSCREEN: return 0x2C;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return 0;
    }
}


// The key flags of SDL modifiers (Ctrl 8, Shift 4, Alt 32).
int32_t keyFlagsOf(unsigned mods) {
    int32_t flags = 0;
    if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mods & KMOD_CTRL) flags |= MK_CONTROL;
    if (mods & KMOD_ALT) flags |= MK_ALT;
    return flags;
}

int32_t keyFlagsNow() { return keyFlagsOf(SDL_GetModState()); }

// Appends the code point of the UTF-8 sequence at text; false at the end or on a broken sequence
// (then one byte is skipped).
bool nextCodePoint(const char*& text, uint32_t& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (!*p) return false;
    int extra = 0;
    if (*p < 0x80) {
        out = *p;
    } else if ((*p & 0xE0) == 0xC0) {
        out = *p & 0x1F;
        extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
        out = *p & 0x0F;
        extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
        out = *p & 0x07;
        extra = 3;
    } else {
        out = 0xFFFFFFFFu;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
        if ((*p & 0xC0) != 0x80) {
            out = 0xFFFFFFFFu;
            break;
        }
        out = out << 6 | (*p & 0x3F);
    }
    text = reinterpret_cast<const char*>(p);
    return true;
}

}  // namespace

bool postEventMessages(MessageQueue& queue, WindowHandle handle, const SDL_Event& event, const PictureTransform* transform) {
    bool repaint = false;
    // Window points become points of the game's screen.
    auto toScreen = [transform](int x, int y) {
        if (!transform) return packPoint(x, y);
        const PicturePoint p = transform->fromWindow(x, y);
        return packPoint(p.x, p.y);
    };
    switch (event.type) {
        case SDL_QUIT:
            queue.post(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: queue.post(handle, WM_SYSCOMMAND, SC_CLOSE, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: queue.post(handle, WM_ACTIVATEAPP, 1, 0); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: queue.post(handle, WM_ACTIVATEAPP, 0, 0); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    repaint = true;
                    queue.post(handle, WM_PAINT, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    queue.post(handle, WM_MOVE, 0, packPoint(event.window.data1, event.window.data2));
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            queue.post(handle, WM_MOUSEMOVE, mouseKeyFlags(), toScreen(event.motion.x, event.motion.y), keyFlagsNow());
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const bool twice = down && event.button.clicks == 2;
            uint32_t message = 0;
            if (event.button.button == SDL_BUTTON_LEFT) message = twice ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            if (event.button.button == SDL_BUTTON_RIGHT) message = twice ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            if (event.button.button == SDL_BUTTON_MIDDLE) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            // The button of this event is held after a press and let go after a release, whatever
            // the mouse state says when the event is handled.
            uintptr_t flags = mouseKeyFlags();
            const uintptr_t bit = event.button.button == SDL_BUTTON_LEFT ? MK_LBUTTON
                                  : event.button.button == SDL_BUTTON_RIGHT ? MK_RBUTTON
                                                                             : 0;
            flags = down ? flags | bit : flags & ~bit;
            if (message) queue.post(handle, message, flags, toScreen(event.button.x, event.button.y), keyFlagsNow());
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // One notch is 120 (up), or 65416 as the unsigned high word (down).
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            const uintptr_t delta = static_cast<uint16_t>(static_cast<int16_t>(notches * 120));
            if (notches != 0) queue.post(handle, WM_MOUSEWHEEL, delta << 16 | mouseKeyFlags(), toScreen(x, y), keyFlagsNow());
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const uintptr_t key = virtualKey(event.key.keysym.sym);
            if (!key) break;
            const bool down = event.type == SDL_KEYDOWN;
            noteArrowKey(key, down);
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            uint32_t message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            uint32_t flags = 1;  // repeat count
            if (event.key.repeat || !down) flags |= 1u << 30;
            if (!down) flags |= 1u << 31;
            const int32_t keyState = keyFlagsOf(event.key.keysym.mod);
            queue.post(handle, message, key, static_cast<intptr_t>(flags), keyState);
            // Keys that produce control characters have no text event.
            if (down && (key == 0x08 || key == 0x09 || key == 0x0D || key == 0x1B)) queue.post(handle, WM_CHAR, key, 1, keyState);
            break;
        }
        case SDL_TEXTINPUT: {
            // One character message per code point; code points above 255 have no byte.
            const char* text = event.text.text;
            uint32_t point = 0;
            while (nextCodePoint(text, point)) {
                if (point <= 0xFF) queue.post(handle, WM_CHAR, point, 1, keyFlagsNow());
            }
            break;
        }
        default:
            break;
    }
    return repaint;
}

namespace {

class SdlWindowImpl;
SdlWindowImpl* current = nullptr;  // the main thread's window, read by the event pump

class SdlWindowImpl final : public WindowBackend {
public:
    ~SdlWindowImpl() override { destroyWindow(); }

    WindowHandle createWindow(const WindowSetup& setup) override {
        destroyWindow();
        // Full screen is a borderless window over the whole desktop from the start, so it is the
        // same with a window manager and without one (which would leave a window where it was
        // made); the picture is scaled into it.
        SDL_Rect desktop{0, 0, setup.width, setup.height};
        if (setup.fullScreen && SDL_GetDisplayBounds(0, &desktop) != 0) desktop = SDL_Rect{0, 0, setup.width, setup.height};
        const Uint32 flags = SDL_WINDOW_SHOWN | (setup.fullScreen ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        const int x = setup.fullScreen ? desktop.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
        const int y = setup.fullScreen ? desktop.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
        window_ = SDL_CreateWindow(setup.title ? setup.title : "", x, y, desktop.w, desktop.h, flags);
        if (!window_) return nullptr;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        fullScreen_ = setup.fullScreen;
        SDL_RendererInfo info{};
        software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        lastDirect_ = nullptr;
        if (!renderer_ || !makeTexture(setup.width, setup.height)) {
            destroyWindow();
            return nullptr;
        }
        messageQueue().registerWindow(&tag_, setup.procedure);
        current = this;
        messageQueue().setEventPump(pumpEvents);
        messageQueue().setEventWaiter(waitForEvents, wakeWaiter);
        pending_ = redraw_ = reconvert_ = true;
        return &tag_;
    }

    void destroyWindow() override {
        if (current == this) {
            messageQueue().setEventWaiter(nullptr, nullptr);
            messageQueue().setEventPump(nullptr);
            messageQueue().unregisterWindow(&tag_);
            current = nullptr;
        }
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        device_ = nullptr;
    }

    void attachDevice(DisplayDevice* device) override {
        device_ = device;
        reconvert_ = true;
    }
    void frameReady() override {
        pending_ = true;
        messageQueue().wake();  // the main thread shows it
    }
    void minimiseWindow() override {
        if (window_) SDL_MinimizeWindow(window_);
    }
    void raiseWindow() override {
        if (!window_) return;
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }
    void resizeWindow(int width, int height) override {
        if (!window_) return;
        if (!fullScreen_) SDL_SetWindowSize(window_, width, height);
        makeTexture(width, height);
        pending_ = redraw_ = true;
    }
    bool isReal() const override { return true; }

    // Main thread: events into messages, then the newest frame onto the screen.
    static void pumpEvents(MessageQueue& queue) {
        SdlWindowImpl* self = current;
        if (!self) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT) self->placeWindow();
            // The renderer lost its textures' contents: the whole picture is uploaded again.
            if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) self->pending_ = self->reconvert_ = true;
            if (postEventMessages(queue, &self->tag_, event, &self->transform_)) self->pending_ = self->redraw_ = true;
        }
        self->upload();
    }

    // Main thread: sleeps in the window system until an event arrives (left in its queue for the
    // pump) or the time is up.
    static void waitForEvents(uint32_t ms) {
        if (!current) return;
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    }

    // Any thread: an event of our own ends the main thread's wait.
    static void wakeWaiter() {
        const uint32_t type = wakeEventType.load();
        if (!type || !started) return;
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }

private:
    bool makeTexture(int width, int height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        // Every pixel is opaque: copied as it is, not blended.
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = width;
        textureHeight_ = height;
        reconvert_ = true;
        placeWindow();
        return texture_ != nullptr;
    }

    // Where the window is and how large, as the window system says now: the one transform of
    // input points and of the drawn picture follows it.
    void placeWindow() {
        if (!window_) return;
        PictureArea area;
        SDL_GetWindowPosition(window_, &area.x, &area.y);
        SDL_GetWindowSize(window_, &area.width, &area.height);
        transform_ = PictureTransform(area, textureWidth_, textureHeight_);
        // A window of another size has new pixels of its own.
        if (area.width != placedWidth_ || area.height != placedHeight_) windowChanged_ = true;
        placedWidth_ = area.width;
        placedHeight_ = area.height;
        pending_ = redraw_ = true;
    }

    // The window's own pixels when the picture can go straight into them: drawn in software (the
    // renderer draws into those same pixels), the picture at the window's size and place, in
    // 32-bit colour with red, green and blue where the converter puts them; null otherwise.
    SDL_Surface* directSurface() {
        if (!software_) return nullptr;
        const PictureArea& picture = transform_.picture();
        if (picture.x != 0 || picture.y != 0 || picture.width != textureWidth_ || picture.height != textureHeight_) return nullptr;
        int outputWidth = 0, outputHeight = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0 || outputWidth != textureWidth_ ||
            outputHeight != textureHeight_) {
            return nullptr;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->w != textureWidth_ || surface->h != textureHeight_ || surface->format->BytesPerPixel != 4 ||
            surface->format->Rmask != 0x00FF0000u || surface->format->Gmask != 0x0000FF00u || surface->format->Bmask != 0x000000FFu) {
            return nullptr;
        }
        return surface;
    }

    // Main thread: converts and uploads what changed on the primary surface, then draws the window.
    void upload() {
        if (!pending_.exchange(false) || !texture_ || !device_) return;
        Surface* primary = device_->primarySurface();
        if (!primary || primary->width() != textureWidth_ || primary->height() != textureHeight_) return;
        SDL_Surface* direct = directSurface();
        // Whichever of the window's pixels and the texture was not written last time holds an
        // older picture, as does a window surface made anew (after a resize): all of it again.
        if (direct != lastDirect_ || (direct && windowChanged_)) reconvert_ = true;
        lastDirect_ = direct;
        windowChanged_ = false;
        const std::vector<SurfaceRect>& changed = converter_.collect(*primary, device_->gammaRamp(), reconvert_);
        reconvert_ = false;
        // A present that changed nothing (the idle screen, 25 times a second) is not drawn again:
        // drawing the window costs far more than comparing the picture.
        if (changed.empty() && !redraw_) return;
        if (direct) {
            showDirect(*direct, changed);
            return;
        }
        redraw_ = false;
        mergeNearby(changed, merged_);
        for (const SurfaceRect& r : merged_) {
            const SDL_Rect area{r.x, r.y, r.width, r.height};
            void* target = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture_, &area, &target, &pitch) != 0) {
                redraw_ = reconvert_ = true;  // the next frame uploads the whole picture
                return;
            }
            converter_.convert(r, target, pitch);
            SDL_UnlockTexture(texture_);
        }
        // The picture's place in window units, in the renderer's pixels (they differ on a scaled desktop).
        int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
        SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
        if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0 || windowWidth <= 0 || windowHeight <= 0 ||
            outputWidth <= 0 || outputHeight <= 0) {
            windowWidth = windowHeight = outputWidth = outputHeight = 1;  // the same units
        }
        const PictureArea& picture = transform_.picture();
        const SDL_Rect place{picture.x * outputWidth / windowWidth, picture.y * outputHeight / windowHeight,
                              picture.width * outputWidth / windowWidth, picture.height * outputHeight / windowHeight};
        // Black around the picture; a picture that covers all of the window hides it anyway.
        if (place.x > 0 || place.y > 0 || place.x + place.w < outputWidth || place.y + place.h < outputHeight) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_RenderCopy(renderer_, texture_, nullptr, &place);
        SDL_RenderPresent(renderer_);
        ++framesShown;
    }

    // The changed rectangles converted into the window's pixels, and only they sent to the window
    // system (all of the window when it must be drawn again).
    void showDirect(SDL_Surface& surface, const std::vector<SurfaceRect>& changed) {
        if (SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) != 0) {
            reconvert_ = true;
            return;
        }
        sent_.clear();
        for (const SurfaceRect& r : changed) {
            converter_.convert(r, static_cast<uint8_t*>(surface.pixels) + static_cast<size_t>(r.y) * surface.pitch + static_cast<size_t>(r.x) * 4,
                               surface.pitch);
            sent_.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
        }
        if (SDL_MUSTLOCK(&surface)) SDL_UnlockSurface(&surface);
        const int result = redraw_ ? SDL_UpdateWindowSurface(window_)
                                   : SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
        if (result != 0) {
            redraw_ = reconvert_ = true;
            return;
        }
        redraw_ = false;
        ++framesShown;
    }

    // Each texture upload has a cost of its own besides its pixels: rectangles whose bounding box
    // adds fewer pixels than that are uploaded as the box.
    static constexpr long long kUploadCostPixels = 16384;

    static long long area(const SurfaceRect& r) { return static_cast<long long>(r.width) * r.height; }

    static void mergeNearby(const std::vector<SurfaceRect>& in, std::vector<SurfaceRect>& out) {
        out.assign(in.begin(), in.end());
        for (bool merged = true; merged && out.size() > 1;) {
            merged = false;
            for (size_t i = 0; i < out.size() && !merged; ++i) {
                for (size_t j = i + 1; j < out.size() && !merged; ++j) {
                    const SurfaceRect& a = out[i];
                    const SurfaceRect& b = out[j];
                    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
                    const SurfaceRect box{left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
                    if (area(box) - area(a) - area(b) > kUploadCostPixels) continue;
                    out[i] = box;
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    bool fullScreen_ = true;
    DisplayDevice* device_ = nullptr;
    std::atomic<bool> pending_{false};
    FrameConverter converter_;  // what the texture holds (main thread)
    bool software_ = false;     // the renderer draws in software, into the window's own pixels
    SDL_Surface* lastDirect_ = nullptr;  // the window's pixels the last frame went into, if any
    bool windowChanged_ = true;  // the window changed size since the last frame
    int placedWidth_ = -1, placedHeight_ = -1;
    std::vector<SurfaceRect> merged_;
    std::vector<SDL_Rect> sent_;
    bool redraw_ = true;        // the window must be drawn whatever the picture (main thread)
    bool reconvert_ = true;     // the texture's contents are lost: all of the picture is uploaded
    PictureTransform transform_;
    char tag_ = 0;
};

DesktopSize sdlDesktopSize() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DesktopSize{1024, 768};
    return DesktopSize{mode.w, mode.h};
}

bool sdlAdapter(AdapterInfo& out) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* name = SDL_GetDisplayName(0);
    out.description = std::string(name ? name : "Display") + " (" + (driver ? driver : "video") + ")";
    SDL_version version;
    SDL_GetVersion(&version);
    out.driver = "SDL2";
    out.driverVersion[0] = version.major;
    out.driverVersion[1] = version.minor;
    out.driverVersion[2] = version.patch;
    out.driverVersion[3] = 0;
    out.modes.clear();
    // The back buffer is 16-bit whatever the desktop's depth; both formats are offered.
    auto offer = [&out](int width, int height, int refreshRate) {
        for (AdapterFormat format : {AdapterFormat::R5G6B5, AdapterFormat::X1R5G5B5}) {
            const bool listed = std::any_of(out.modes.begin(), out.modes.end(), [&](const AdapterMode& m) {
                return m.width == width && m.height == height && m.format == format;
            });
            if (!listed) out.modes.push_back(AdapterMode{width, height, refreshRate, format});
        }
    };
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        offer(mode.w, mode.h, mode.refresh_rate);
    }
    // The picture is scaled into a window on the desktop, never a mode of the screen: every
    // standard size that fits the desktop can be shown (a virtual screen lists only its own size).
    const DesktopSize desktop = sdlDesktopSize();
    for (const AdapterMode& size : standardModesWithin(desktop.width, desktop.height)) offer(size.width, size.height, 0);
    return true;
}

void sdlMessageBox(const char* caption, const char* text) {
    SDL_Window* parent = nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", parent);  // stderr has it
}

}  // namespace

std::unique_ptr<WindowBackend> createSdlWindow() { return std::make_unique<SdlWindowImpl>(); }

void setWindowSystemDisplay(const char* name) {
    std::lock_guard<std::mutex> hold(displayNameGuard);
    displayName = name ? name : "";
}

void setSoftwareRendering(bool on) { SDL_SetHint(SDL_HINT_RENDER_DRIVER, on ? "software" : ""); }

unsigned sdlFramesShown() { return framesShown.load(); }

std::unique_ptr<WindowBackend> createWindowBackend() {
    if (started) return createSdlWindow();
    return std::make_unique<HeadlessWindow>();
}

bool startWindowSystem() {
    if (started) return true;
    if (keepHeadless) return false;
    {
        std::lock_guard<std::mutex> hold(displayNameGuard);
        if (!displayName.empty()) setenv("DISPLAY", displayName.c_str(), 1);
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM stay the program's
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Drawn in software, the window's pixels are the window system's own image, sent a changed
    // rectangle at a time; left to itself SDL would keep them in a texture of a graphics renderer
    // and draw all of the window for every update.
    const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderDriver && SDL_strcasecmp(renderDriver, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    else
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const Uint32 wakeType = SDL_RegisterEvents(1);
    wakeEventType = wakeType == static_cast<Uint32>(-1) ? 0 : wakeType;
    setDesktopSizeSource(sdlDesktopSize);
    setAdapterQuery(sdlAdapter);
    setMessageBoxPresenter(sdlMessageBox);
    started = true;
    return true;
}

void stopWindowSystem() {
    if (!started) return;
    setDesktopSizeSource(nullptr);
    setAdapterQuery(nullptr);
    setMessageBoxPresenter(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();  // nothing else of the program uses SDL; this also ends its bus connection
    started = false;
}

void keepWindowSystemHeadless(bool headless) { keepHeadless = headless; }
bool windowSystemStarted() { return started; }

}  // namespace platform
