/*
 * Adds the scenario editor's file menu and new scenario dialog to an interface source: their
 * texts, controls and screens. Controls are registered once by id, and each screen then places
 * them by that id relative to its panel. The spot functions work out the centres of the same
 * controls from the same layout constants, so a moved button and its reported spot stay in step.
 * The graphics, pictures and game texts at the end are empty.
 */
#include "datakit/editor_file_writer.h"

#include "datakit/main_menu_writer.h"
#include "editor/editor_file_menu.h"
#include "editor/editor_session.h"

namespace datakit {
namespace {

using namespace editor;

constexpr XciColour kPanelColour{52, 44, 36};
// The mode panels end left of the tool panel's mode buttons; the dialogs lie over the veil.
constexpr int kPanelWidth = 440, kDialogWidth = 640, kPanelHeight = 140;
// Used both for the controls and for their spots, as are the position constants below.
constexpr int kButtonWidth = 110, kButtonHeight = 30;
// The file menu: five buttons in a row.
// Three buttons in the first row, two in the second.
constexpr int kMenuButtonX = 15, kMenuButtonStep = 140, kMenuButtonY = 30, kMenuRowStep = 50, kMenuButtonsInRow = 3;
// The dialog: the name and description rows, then the buttons.
constexpr int kLabelX = 15, kFieldX = 150, kNameY = 12, kDescriptionY = 50, kDialogButtonY = 95;
// The description field ends at 150 + 470 = 620, inside the dialog's 640; a label ends at 15 + 130
// = 145, just before the fields at 150.
constexpr int kNameWidth = 240, kDescriptionWidth = 470, kFieldHeight = 24, kLabelWidth = 130;
// Each button is 110 wide, so steps of 130 leave gaps of 20, and the last one ends at 520.
constexpr int kCancelX = 150, kSizeX = 280, kCreateX = 410;
constexpr int kNameLength = 31, kDescriptionLength = 199;

constexpr int32_t kFileMenuPanel = 8301, kNewScenarioPanel = 11701;
constexpr int32_t kNameLabel = 11703, kDescriptionLabel = 11704;
// Derived from the screen's number: a screen 117 would get mark 11702. The panel and label ids
// above are fixed numbers, so a changed screen number must not make them collide.
constexpr int32_t kFileMenuMarkId = kFileMenuScreen * 100 + 2, kNewScenarioMarkId = kNewScenarioScreen * 100 + 2;

// A text field whose length limit is set per field: 31 for the name and 199 for the description.
XciControl editField(int32_t id, const char* name, int width, int maxLength) {
    XciControl c = xciControl(id, name, 1, 6, width, kFieldHeight);
    c.fonts = {2, 0, 0};
    c.colours = {XciColour{20, 16, 12}, XciColour{230, 210, 160}, XciColour{199, 145, 100}};
    c.maxLength = maxLength;
    return c;
}

// Labels take their text from the size group, where the two captions follow the four map sizes;
// entry selects which one.
XciControl textLabel(int32_t id, const char* name, int entry) {
    XciControl c = labelControl(id, name, kLabelWidth, 2, kSizeTextGroup);
    c.textIndex = entry;
    return c;
}

void addStrings(InterfaceSource& s) {
    // The order is fixed by the callers: file menu button 50 + i shows entry i, the dialog's
    // create button entry 5 and its cancel button entry 6.
    setStringEntries(s, kFileTextGroup, 0, {"New", "Open", "Save", "Save as", "Quit", "Create", "Cancel"});
    setStringEntries(s, kSizeTextGroup, 0, {"64 x 64", "128 x 128", "192 x 192", "256 x 256", "Name:", "Description:"});
    // The message box's lines hold about thirty characters.
    setStringGroup(s, 184, {"A side has no start position.", "It starts nowhere in a game.", "The scenario is saved anyway."});
    // The empty second string holds its place, so that the strings after it keep their positions
    // in the group.
    setStringGroup(s, 185, {"Scenario editor", "", "The scenario was saved.", "Leave the scenario editor?",
                            "Unsaved changes are lost.", "Quit", "The scenario was not saved.",
                            "The new map could not be made."});
    setStringGroup(s, 223, {"A scenario of this name exists.", "Saving replaces it.", "Replace the scenario?"});
}

void addFileMenu(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kFileMenuPanel, "File menu", kPanelWidth, kPanelHeight, kPanelColour));
    const char* names[] = {"File new", "File open", "File save", "File save as", "File quit"};
    XciScreen w = xciScreen(kFileMenuScreen, "File menu", {{kFileMenuPanel, 0, 0, 0, 0, 0, 0}});
    for (int i = 0; i < 5; ++i) {
        addControlOnce(s, captionButtonControl(50 + i, names[i], kButtonWidth, kButtonHeight, kFileTextGroup, i));
        // Three to a row: button 53 has i = 3, so column 0 and row 1, which is x 15, y 80. The
        // last column ends at 295 + 110 = 405, within the panel's width of 440.
        w.placements.push_back({50 + i, 0, kMenuButtonX + kMenuButtonStep * (i % kMenuButtonsInRow), kMenuButtonY + kMenuRowStep * (i / kMenuButtonsInRow), 1, 0, 0});
    }
    // Comes before the push_back below, which stores a copy of the screen; changes made to w after
    // that would not reach the source.
    addScreenMark(s, w, screenMarks, kFileMenuMarkId, "File menu mark", kFileMenuMark, 2);
    s.screens.push_back(w);
}

void addNewScenarioDialog(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kNewScenarioPanel, "New scenario", kDialogWidth, kPanelHeight, kPanelColour));
    addControlOnce(s, textLabel(kNameLabel, "New scenario name label", kNameLabelEntry));
    addControlOnce(s, textLabel(kDescriptionLabel, "New scenario description label", kDescriptionLabelEntry));
    addControlOnce(s, editField(3021, "Scenario name", kNameWidth, kNameLength));
    addControlOnce(s, editField(3008, "Scenario description", kDescriptionWidth, kDescriptionLength));
    addControlOnce(s, captionButtonControl(74, "Dialog cancel", kButtonWidth, kButtonHeight, kFileTextGroup, 6));
    addControlOnce(s, captionButtonControl(80, "Dialog create", kButtonWidth, kButtonHeight, kFileTextGroup, 5));
    // Shows entry 0 of the size group, "64 x 64", to begin with.
    addControlOnce(s, captionButtonControl(86, "Dialog map size", kButtonWidth, kButtonHeight, kSizeTextGroup, 0));
    XciScreen w = xciScreen(kNewScenarioScreen, "New scenario", {{kNewScenarioPanel, 0, 0, 0, 0, 0, 0}}, kScreenKeys);
    // Two pixels lower than the field beside it, as is the description's label.
    w.placements.push_back({kNameLabel, 0, kLabelX, kNameY + 2, 1, 0, 0});
    w.placements.push_back({3021, 0, kFieldX, kNameY, 1, 0, 0});
    w.placements.push_back({kDescriptionLabel, 0, kLabelX, kDescriptionY + 2, 1, 0, 0});
    w.placements.push_back({3008, 0, kFieldX, kDescriptionY, 1, 0, 0});
    w.placements.push_back({74, 0, kCancelX, kDialogButtonY, 1, 0, 0});
    w.placements.push_back({86, 0, kSizeX, kDialogButtonY, 1, 0, 0});
    w.placements.push_back({80, 0, kCreateX, kDialogButtonY, 1, 0, 0});
    addScreenMark(s, w, screenMarks, kNewScenarioMarkId, "New scenario mark", kNewScenarioMark, 2);
    s.screens.push_back(w);
}

// Turns a control's place on its panel into the screen position of its centre by adding the
// panel's origin.
ScreenPoint centre(int x, int y, int width, int height) { return {kPanelX + x + width / 2, kPanelY + y + height / 2}; }

}  // namespace

// Any number outside 50 to 54 gives the spot of button 50. Button 54 has i = 4, so it lies at
// (155, 80) and its centre is (210, 95) from the panel's origin.
ScreenPoint fileMenuButtonSpot(int button) {
    const int i = button >= 50 && button <= 54 ? button - 50 : 0;
    return centre(kMenuButtonX + kMenuButtonStep * (i % kMenuButtonsInRow), kMenuButtonY + kMenuRowStep * (i / kMenuButtonsInRow), kButtonWidth, kButtonHeight);
}

// Takes the dialog's control ids; 80, the create button, has no case of its own and shares the
// default with unknown ids.
ScreenPoint newScenarioDialogSpot(int control) {
    switch (control) {
        case 74: return centre(kCancelX, kDialogButtonY, kButtonWidth, kButtonHeight);
        case 86: return centre(kSizeX, kDialogButtonY, kButtonWidth, kButtonHeight);
        case 3008: return centre(kFieldX, kDescriptionY, kDescriptionWidth, kFieldHeight);
        case 3021: return centre(kFieldX, kNameY, kNameWidth, kFieldHeight);
        default: return centre(kCreateX, kDialogButtonY, kButtonWidth, kButtonHeight);
    }
}

// screenMarks is handed on to both screens, so the marks are switched together.
void addEditorFileInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addFileMenu(s, screenMarks);
    addNewScenarioDialog(s, screenMarks);
}

// The folder or name passed in is ignored, since there is nothing to supply.
std::vector<CatalogueGraphic> editorFileGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> editorFilePictures() { return {}; }
std::map<int, std::string> editorFileGameTexts() { return {}; }

}  // namespace datakit
