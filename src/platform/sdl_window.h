#pragma once
// The real main window: an SDL2 window, full screen (a borderless window over the whole desktop,
// the picture scaled to fit by the transform of picture_fit.h) or in a window of the mode's size. What changed on the presented primary surface is converted to
// 32-bit colour through the gamma ramp (frame_converter.h) and uploaded into a streaming texture by
// the main thread only, when it looks at its message queue; SDL events become the window messages
// of messages.h there too. Drawn in software with the picture at the window's own size, the
// changes go straight into the window's pixels and only the changed rectangles are sent to the
// window system.
#include "platform/window_backend.h"

union SDL_Event;

namespace platform {

class PictureTransform;

class SdlWindow;

// The backend for the real window system (startWindowSystem must have succeeded).
std::unique_ptr<WindowBackend> createSdlWindow();

// Points the real window system at an X display (":12") before it starts; empty keeps $DISPLAY.
void setWindowSystemDisplay(const char* name);

// Draws the window without the graphics driver (a virtual X server has none).
void setSoftwareRendering(bool on);

// Posts the window messages of one SDL event to the queue for the window: keys as virtual-key
// messages, text input as one character message per code point up to 255, mouse buttons with
// double clicks, the wheel (120 a notch), focus and minimise as activation, expose as paint, close
// as the close command. Mouse points go through the window's picture transform when one is given.
// True when the window's picture must be shown again.
bool postEventMessages(MessageQueue& queue, WindowHandle window, const SDL_Event& event,
                       const PictureTransform* transform = nullptr);

// Frames shown by the real window since it was created (tests wait on it).
unsigned sdlFramesShown();

}  // namespace platform
