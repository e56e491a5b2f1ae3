// The retinue dialogs' shared window, label and painting steps.
#include "campaign/campaign_retinue_dialogs_parts.h"

#include <cstring>
#include <string>

#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_travel_parts.h"
#include "gfx/display.h"
#include "ui/interface_manager.h"

namespace campaign::retinue_dialogs {
namespace {

// Wraps the interface manager and the display so that the dialogs need not test either for null:
// without them the setters and painters do nothing and openModal returns false. Windows and
// controls are addressed by number. The two larger painters add the layout of a description and
// the cutting of one cell from a portrait sheet.
constexpr int kTitleFont = 1, kTitleX = 400, kTitleY = 110;
constexpr int kWrapFont = 23, kWrapWidth = 260, kLineFont = 27, kFirstLineY = 155;

void drawCentredLine(const char* line, int y) {
    if (gfx::Display* d = screenDisplay()) d->drawTextCentred(kLineFont, kTitleX, y, line);
}

}  // namespace

bool openModal(int window, int x, int y, int depth, int (*events)(ui::InterfaceEvent&)) {
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(window, x, y, depth, events)) return false;
    // This acts on whichever screen is on top, so it must directly follow a successful opening.
    m->makeTopScreenModal();
    return true;
}

void closeWindow(int window) {
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(window);
}

void setState(int window, int control, int index, int state) {
    if (ui::InterfaceManager* m = screenInterface()) m->setControlState(window, control, index, state);
}

void setLabel(int window, int control, int index, const char* text, bool centred) {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    // False does not mean left aligned: it keeps the alignment set earlier, so a text can be
    // refreshed without repeating it.
    if (centred) m->setLabelAlignment(window, control, index, kCentred);
    m->setLabelText(window, control, index, text ? text : "");
}

void setButtonText(int window, int control, int index, const char* text) {
    if (ui::InterfaceManager* m = screenInterface()) m->setControlText(window, control, index, text ? text : "");
}

void redrawWindow(int window) {
    if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(window);
}

void loadGraphic(int graphic) {
    if (gfx::Display* d = screenDisplay()) d->loadGraphic(graphic);
}

void drawTitleAndDescription(const char* title, const char* description) {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    d->drawTextCentred(kTitleFont, kTitleX, kTitleY, title);
    travel::drawWrappedLines(description, kWrapFont, kWrapWidth, kFirstLineY, drawCentredLine);
}

void drawPortrait(int graphic, int cell, int cellWidth, int cellHeight, int x, int y) {
    gfx::Display* d = screenDisplay();
    int width = 0, height = 0;
    if (!d || cell < 0 || !d->graphicSize(graphic, width, height)) return;
    // Only whole cells count, and the cell size must not be 0. A 280 x 220 sheet of 70 x 110 cells
    // has 4 columns and 2 rows: cell 5 is column 1, row 1, read from (70, 110), and cell 8 is not
    // drawn.
    const int columns = width / cellWidth, rows = height / cellHeight;
    if (columns <= 0 || rows <= 0 || cell >= columns * rows) return;
    d->blitGraphic(graphic, cell % columns * cellWidth, cell / columns * cellHeight, cellWidth, cellHeight, 0, x, y);
}

}  // namespace campaign::retinue_dialogs
