#pragma once
// Message boxes: always written to stderr, and shown in a window as well once the window system
// has installed a presenter. The window gets the text broken into lines that fit a small screen.
#include <string>

namespace platform {

using MessageBoxPresenter = void (*)(const char* caption, const char* text);

// Characters of one line of a message box's text: at 8 pixels a character, with the box's
// margins, the box fits a screen 640 pixels wide.
constexpr int kMessageBoxColumns = 60;

void showMessageBox(const char* caption, const char* text);
void setMessageBoxPresenter(MessageBoxPresenter presenter);  // null: stderr only

// The text broken into lines of at most `columns` characters: at spaces, a word longer than a
// line after its last slash or backslash within the line (else cut at the line's end); line
// breaks of the text stay, the spaces at a break go.
std::string wrapMessageText(const std::string& text, int columns);

}  // namespace platform
