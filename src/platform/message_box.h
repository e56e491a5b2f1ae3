#pragma once
// Message boxes: shown in a window once the display has installed a presenter, else on stderr.
#include <string>

namespace platform {

using MessageBoxPresenter = void (*)(const char* caption, const char* text);

void showMessageBox(const char* caption, const char* text);
void setMessageBoxPresenter(MessageBoxPresenter presenter);  // null restores stderr

}  // namespace platform
