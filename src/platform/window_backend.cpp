/*
 * Keeps at most one registration of its handle with the message queue: creating again first drops
 * the old one.
 */
#include "platform/window_backend.h"

namespace platform {

WindowHandle HeadlessWindow::createWindow(const WindowSetup& setup) {
    destroyWindow();
    messageQueue().registerWindow(&tag_, setup.procedure);
    created_ = true;
    return &tag_;
}

void HeadlessWindow::destroyWindow() {
    if (!created_) return;
    messageQueue().unregisterWindow(&tag_);
    created_ = false;
}

}  // namespace platform
