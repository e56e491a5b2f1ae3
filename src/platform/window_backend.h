#pragma once
// The main window as the display sees it: created with a class name and title, registered with
// the message queue under its handle, shown full screen or in a window, and given each presented
// primary surface to show. Two backends: a real window (sdl_window.h) and a headless one that
// only registers its handle, used by tests and wherever no display server runs.
#include "platform/messages.h"
#include "platform/surfaces.h"

#include <memory>

namespace platform {

struct WindowSetup {
    const char* className = nullptr;
    const char* title = nullptr;
    int width = 0;
    int height = 0;
    bool fullScreen = true;
    WindowProc procedure = nullptr;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Creates the window and registers it with the message queue; null on failure.
    virtual WindowHandle createWindow(const WindowSetup& setup) = 0;
    virtual void destroyWindow() = 0;
    // The device whose primary surface the window shows (null detaches it).
    virtual void attachDevice(DisplayDevice* device) = 0;
    // Called after every present, from any thread: the primary surface has new content.
    virtual void frameReady() = 0;
    virtual void minimiseWindow() = 0;
    // Restores the window when minimised and makes it the active one at the top.
    virtual void raiseWindow() {}
    // The display mode changed: the shown picture takes the new size.
    virtual void resizeWindow(int width, int height) = 0;
    virtual bool isReal() const = 0;
};

// A window that exists only as a handle in the message queue.
class HeadlessWindow final : public WindowBackend {
public:
    ~HeadlessWindow() override { destroyWindow(); }
    WindowHandle createWindow(const WindowSetup& setup) override;
    void destroyWindow() override;
    void attachDevice(DisplayDevice*) override {}
    void frameReady() override { ++frames_; }
    void minimiseWindow() override {}
    void resizeWindow(int, int) override {}
    bool isReal() const override { return false; }
    int frames() const { return frames_; }

private:
    bool created_ = false;
    int frames_ = 0;
    char tag_ = 0;  // its address is the window handle
};

// The backend for the next window: the real one once startWindowSystem has succeeded, else
// the headless one.
std::unique_ptr<WindowBackend> createWindowBackend();

// Brings up the real window system when a display server is reachable (and it was not kept
// headless); installs the desktop size, adapter, message box and event sources. True when the
// real window system is in use.
bool startWindowSystem();
void stopWindowSystem();
// Tests keep the program headless even where a display server runs.
void keepWindowSystemHeadless(bool headless);
bool windowSystemStarted();

}  // namespace platform
