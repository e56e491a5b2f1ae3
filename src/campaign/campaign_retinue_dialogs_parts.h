#pragma once
// What the retinue dialogs share: opening a modal window, setting a control's state and a label,
// the description lines of a recruit or trainer and a portrait cell.
namespace ui {
struct InterfaceEvent;
}

namespace campaign::retinue_dialogs {

constexpr int kStateEnabled = 0, kStateDisabled = 3;
constexpr int kOutOfSightDepth = -2;
constexpr int kCentred = 1;

// Opens the window at its place and depth and makes it modal; false when it did not open.
bool openModal(int window, int x, int y, int depth, int (*events)(ui::InterfaceEvent&));
void closeWindow(int window);
void setState(int window, int control, int index, int state);
void setLabel(int window, int control, int index, const char* text, bool centred);
void setButtonText(int window, int control, int index, const char* text);
void redrawWindow(int window);
void loadGraphic(int graphic);

// The title in font 1 at (400, 110) and the description wrapped to 260 pixels in font 23, split
// at the "\n" marks and centred in font 27 from y 155, 20 pixels a line.
void drawTitleAndDescription(const char* title, const char* description);
// Cell `cell` of a graphic of cells of the given size (row by row), its top left at (x, y).
void drawPortrait(int graphic, int cell, int cellWidth, int cellHeight, int x, int y);

// The painters of the training and of the battle start's windows.
void installTrainingDialog();
void installBattleStartDialogs();

}  // namespace campaign::retinue_dialogs
