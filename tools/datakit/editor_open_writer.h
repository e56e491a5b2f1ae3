#pragma once
// In the demo set, the editor's open dialog 118 and its preview 258, game text 385 (the delete
// question), the open dialog's strings (group 188) and the random-map templates. The preview shows
// graphic 430, the minimap's thumbnail slot, whose black picture "128x128black.bmp" comes with the
// setup screen's pictures.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// The open dialog's place and layout, and its screen marks.
constexpr int kOpenDialogX = 150, kOpenDialogY = 452;
constexpr int kOpenListX = 12, kOpenListY = 10, kOpenListLineHeight = 16;
constexpr XciColour kOpenDialogMark{90, 160, 220};
constexpr XciColour kPreviewScreenMark{220, 160, 90};
// The random-map templates of the demo set: copies of two demo scenarios under names of their
// own, in "RANDOM\GRASS\MAPS\".
constexpr const char* kGrassTemplateFolder = "RANDOM/GRASS/MAPS";
constexpr const char* kGrassFordTemplate = "Grass Ford";
constexpr const char* kGrassCrownsTemplate = "Grass Crowns";

// Where a walk clicks: the open and cancel buttons, and line n of the list.
ScreenPoint openDialogOpenButton();
ScreenPoint openDialogCancelButton();
ScreenPoint openDialogListLine(int line);

void addEditorOpenInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> editorOpenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> editorOpenPictures();
std::map<int, std::string> editorOpenGameTexts();
// Copies the demo scenarios that serve as grass templates (the scenarios must be written).
bool writeRandomMapTemplates(const std::string& folder);
// Seeds of the open dialog's fuzz target from a written demo set: its scenarios and a template
// (first byte 0 a scenario, 1 a template, then the file) and damaged copies.
void editorOpenSeeds(const std::string& root, const std::string& demo, bool& ok);

}  // namespace datakit
