#pragma once
// The file menu's open dialog: the scenario list and the random-map template lists, the preview
// picture of the picked scenario, deleting a scenario, and opening one into the editor.
//
// Every line of the dialog's list stands for one file: a line of the scenario list for that
// list's entry of the same index, a line of a template list for the template path kept at its
// index in `EditorState::templatePaths`. Opening, the preview and deleting go by the picked
// line's file, never by its title (titles repeat, and a template may share a scenario's name).
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_file_menu.h"
#include "ui/interface_event.h"

namespace editor {

constexpr int kOpenScenarioScreen = 118;
constexpr int kPreviewScreen = 258;
constexpr int kPreviewGraphicSlot = 430;
constexpr int kScenarioListControl = 9007;
constexpr int kOpenScenarioButton = 87;
// The preview lies over the minimap.
constexpr int kPreviewX = 11, kPreviewY = 459, kPreviewDepth = 5000, kPreviewSide = 128;
constexpr int kPreviewPictureControl = 25801;
constexpr const char* kBlackPreviewPicture = "128x128black.bmp";
// The veil under the file menu's dialogs.
constexpr int kFileDialogVeilDepth = 300;
// The delete question's game text; the open dialog's captions and its failure message (interface
// strings: 0 Open, 1 Cancel, 2-3 the lines of the box that says a scenario could not be opened).
constexpr int kDeleteQuestionText = 385;
constexpr int kOpenDialogStrings = 188;
constexpr int kOpenFailedLine1 = 2, kOpenFailedLine2 = 3;
// A double click with this flag opens nothing.
constexpr int32_t kDoubleClickIgnoredFlag = 4;
// The template folders under the current folder, by the key that lists them.
constexpr int kTemplateFolders = 4;
struct TemplateFolder {
    char key;  // upper case; the lower case letter lists the same folder
    const char* pattern;
};
constexpr TemplateFolder kTemplateFolderKeys[kTemplateFolders] = {
    {'W', "\\RANDOM\\WATER\\MAPS\\*.SCN"},
    {'R', "\\RANDOM\\ROCK\\MAPS\\*.SCN"},
    {'D', "\\RANDOM\\DIRT\\MAPS\\*.SCN"},
    {'G', "\\RANDOM\\GRASS\\MAPS\\*.SCN"},
};

void openScenarioDialog();
// The dialog's buttons and list as it opens: open disabled, cancel shown, every scenario's title,
// the black preview.
void fillOpenDialog();
int openScenarioCallback(ui::InterfaceEvent& event);
// Opens a scenario file into the editor (the open button): false, with the editor at its start
// state, when the file cannot be opened.
bool openScenarioInEditor(const std::string& path, bool isTemplate);

// The file a line of the dialog's list stands for (empty when the line is out of range); whether
// the list shows templates decides which.
std::string openDialogLinePath(int line);
// Fills the dialog's list with every scenario's title (templateList 0).
void fillScenarioLines();
// Lists the template files of the folder of a key (W, R, D, G in either case): their full paths
// into `templatePaths` and their base names into the dialog's list (templateList 1). False for
// another key.
bool listTemplates(int key);
// The template files of a pattern under the current folder, sorted, as full paths.
std::vector<std::string> templateFiles(const char* pattern);
// A file's base name: the name without its folder, up to its first dot.
std::string baseNameOf(const std::string& path);
// The preview of a line (-1: none) into graphic slot 430: the black picture, over which the
// file's own picture is copied row by row when it can be read.
void showScenarioPreview(int line);
// The delete question's continuation: on yes, deletes the scenario the question was asked for.
void deleteScenarioAfterQuestion();
// Units with a name of their own and buildings with a custom name, in the world's side lists.
int countNamedObjects();

}  // namespace editor
