#pragma once
// Message boxes: always written to stderr, and shown in a window as well once the window system
// has installed a presenter.
#include <string>

namespace platform {

using MessageBoxPresenter = void (*)(const char* caption, const char* text);

void showMessageBox(const char* caption, const char* text);
void setMessageBoxPresenter(MessageBoxPresenter presenter);  // null: stderr only

}  // namespace platform
