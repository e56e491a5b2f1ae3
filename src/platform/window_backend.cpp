#include "platform/window_backend.h"

namespace platform {

WindowHandle HeadlessWindow::createWindow(const WindowSpec& spec) {
    destroyWindow();
    messageQueue().registerWindow(&tag_, spec.procedure);
    created_ = true;
    return &tag_;
}

void HeadlessWindow::destroyWindow() {
    if (!created_) return;
    messageQueue().unregisterWindow(&tag_);
    created_ = false;
}

}  // namespace platform
