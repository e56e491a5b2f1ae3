#pragma once
// In the demo set, the editor's frame: the backdrop 6 over the map, the tool panel 82 with its mode buttons and minimap, the veil 112, the message boxes 255 and 292, their strings (groups 45-47), and the marker sprites in "Effects1.xcr".
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Screen marks of the editor's frame (window walks tell its screens apart by them).
inline constexpr XciColour kToolPanelMark{90, 200, 120}, kMessageBoxMark{200, 120, 90}, kYesNoBoxMark{120, 90, 200};

void addEditorScreensInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> editorScreensGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> editorScreensPictures();
std::map<int, std::string> editorScreensGameTexts();

// Where a walk clicks: a mode button (0-9) of the tool panel, a point of the minimap, and the
// message boxes' buttons.
ScreenPoint editorModeButtonPoint(int mode);
ScreenPoint editorMinimapPoint(int x, int y);
ScreenPoint editorYesPoint();
ScreenPoint editorNoPoint();
ScreenPoint editorOkPoint();

// The editor's marker sprites for "Effects1.xcr": the codes and each code's entries.
const std::vector<std::string>& editorMarkerSpriteCodes();
std::vector<ArchiveEntrySource> editorMarkerSpriteEntries(const std::string& code);

}  // namespace datakit
