#pragma once
// In the demo set, the editor's file menu: the panel 83, the new-scenario and save-as dialog 117,
// their strings (groups 48, 77, 184, 185, 223).
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

inline constexpr XciColour kFileMenuMark{90, 140, 200}, kNewScenarioMark{200, 140, 90};

void addEditorFileInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> editorFileGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> editorFilePictures();
std::map<int, std::string> editorFileGameTexts();

// Where a walk clicks: the file menu's buttons 50-54, and the dialog's buttons 74, 80, 86 and its
// fields 3008 and 3021 (the panel and the dialog at their resting place (150, 452)).
ScreenPoint fileMenuButtonSpot(int button);
ScreenPoint newScenarioDialogSpot(int control);

}  // namespace datakit
