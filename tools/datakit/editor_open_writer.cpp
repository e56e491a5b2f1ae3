/*
 * Adds a scenario list dialog and a preview screen to the demo set's interface, and writes the
 * scenario files that go with them. The layout constants that place the dialog's controls also
 * give the click points, so a moved button takes its click point along. The file writers depend on
 * an order: the demo scenarios must exist before the template copies are made, and the seeds read
 * both a scenario and a template from the finished set.
 */
#include "datakit/editor_open_writer.h"

#include <vector>

#include "datakit/demo_scenarios.h"
#include "datakit/main_menu_writer.h"
#include "editor/editor_open_dialog.h"
#include "platform/files.h"

namespace datakit {
namespace {

// The list and the buttons are laid out inside these bounds: the list ends at x 312 and y 130, the
// buttons start at x 340 and end at x 460, and Cancel ends at y 110.
constexpr int kDialogWidth = 500, kDialogHeight = 140;
constexpr int kListWidth = 300, kListHeight = 120;
constexpr int kButtonX = 340, kOpenButtonY = 20, kCancelButtonY = 80, kButtonWidth = 120, kButtonHeight = 30;
constexpr int32_t kOpenDialogPanel = 11801, kOpenDialogMarkId = 11802, kPreviewMarkId = 25802;
constexpr XciColour kDialogColour{44, 36, 28};

void addOpenDialog(InterfaceSource& s, bool screenMarks) {
    // The order is fixed: the two buttons below take their captions by position, 0 for Open and 1
    // for Cancel.
    setStringEntries(s, editor::kOpenDialogStrings, 0,
                     {"Open", "Cancel", "The scenario was not opened.", "Its file is missing or damaged."});
    addControlOnce(s, colourPanelControl(kOpenDialogPanel, "Open dialog", kDialogWidth, kDialogHeight, kDialogColour));
    XciControl list = xciControl(editor::kScenarioListControl, "Open dialog list", 3, 10, kListWidth, kListHeight);
    list.fonts = {2, 2, 0};
    list.lineHeight = kOpenListLineHeight;
    list.colours = {XciColour{20, 16, 12}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    addControlOnce(s, list);
    addControlOnce(s, captionButtonControl(editor::kOpenScenarioButton, "Open dialog open", kButtonWidth, kButtonHeight,
                                           editor::kOpenDialogStrings, 0));
    addControlOnce(s, captionButtonControl(editor::kCancelButton, "Dialog cancel", kButtonWidth, kButtonHeight,
                                           editor::kOpenDialogStrings, 1));
    XciScreen dialog = xciScreen(editor::kOpenScenarioScreen, "Open scenario", {{kOpenDialogPanel, 0, 0, 0, 0, 0, 0}},
                                 kScreenKeys | kScreenMoves);
    // The mark and the controls go into the local screen before it is pushed, because the push
    // copies it and later additions would not reach the interface.
    addScreenMark(s, dialog, screenMarks, kOpenDialogMarkId, "Open dialog mark", kOpenDialogMark, 1);
    dialog.placements.push_back({editor::kScenarioListControl, 0, kOpenListX, kOpenListY, 2, 0, 0});
    dialog.placements.push_back({editor::kOpenScenarioButton, 0, kButtonX, kOpenButtonY, 2, 0, 0});
    dialog.placements.push_back({editor::kCancelButton, 0, kButtonX, kCancelButtonY, 2, 0, 0});
    s.screens.push_back(dialog);
}

void addPreviewScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, pictureControl(editor::kPreviewPictureControl, "Editor preview", editor::kPreviewGraphicSlot,
                                     editor::kPreviewSide, editor::kPreviewSide));
    XciScreen preview = xciScreen(editor::kPreviewScreen, "Scenario preview", {{editor::kPreviewPictureControl, 0, 0, 0, 0, 0, 0}});
    addScreenMark(s, preview, screenMarks, kPreviewMarkId, "Preview mark", kPreviewScreenMark, 1);
    s.screens.push_back(preview);
}

}  // namespace

ScreenPoint openDialogOpenButton() {
    // The centre of the button in screen coordinates: x is 150 + 340 + 60 = 550, y is 452 + 20 +
    // 15 = 487.
    return {kOpenDialogX + kButtonX + kButtonWidth / 2, kOpenDialogY + kOpenButtonY + kButtonHeight / 2};
}
ScreenPoint openDialogCancelButton() {
    return {kOpenDialogX + kButtonX + kButtonWidth / 2, kOpenDialogY + kCancelButtonY + kButtonHeight / 2};
}
ScreenPoint openDialogListLine(int line) {
    return {kOpenDialogX + kOpenListX + 40, kOpenDialogY + kOpenListY + kOpenListLineHeight * line + kOpenListLineHeight / 2};
}

void addEditorOpenInterface(InterfaceSource& s, bool screenMarks) {
    addOpenDialog(s, screenMarks);
    addPreviewScreen(s, screenMarks);
}

std::vector<CatalogueGraphic> editorOpenGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> editorOpenPictures() { return {}; }
std::map<int, std::string> editorOpenGameTexts() { return {{editor::kDeleteQuestionText, "Delete this scenario for good?"}}; }

bool writeRandomMapTemplates(const std::string& folder) {
    const std::string target = folder + "/" + kGrassTemplateFolder;
    // The folders are created from the outermost inwards. The two outer paths are spelled out
    // here, so a change to kGrassTemplateFolder needs them changed as well.
    if (!platform::createFolder(folder + "/RANDOM") || !platform::createFolder(folder + "/RANDOM/GRASS") ||
        !platform::createFolder(target))
        return false;
    const std::pair<const char*, const char*> copies[] = {{kTwoRiversTitle, kGrassFordTemplate},
                                                          {kSixCrownsTitle, kGrassCrownsTemplate}};
    // The scenario titles double as file names, so a renamed title changes the path read here. The
    // first failed read or write ends the copying, and a copy already written stays.
    for (const auto& [source, name] : copies) {
        std::vector<unsigned char> bytes;
        if (!platform::readWholeFile(folder + "/Scenario/" + source + ".SCN", bytes) ||
            !platform::writeFileAtomically(target + "/" + name + ".SCN", bytes.data(), bytes.size()))
            return false;
    }
    return true;
}

// ok is passed on from step to step: when it comes in false, nothing is created, read or written,
// and a failure here turns it false for the caller.
void editorOpenSeeds(const std::string& root, const std::string& demo, bool& ok) {
    const std::string folder = root + "/editor_open_fuzz";
    ok = ok && platform::createFolder(folder);
    std::vector<unsigned char> rivers, crowns;
    ok = ok && platform::readWholeFile(demo + "/Scenario/" + kTwoRiversTitle + ".SCN", rivers) &&
         platform::readWholeFile(demo + "/" + kGrassTemplateFolder + "/" + kGrassCrownsTemplate + ".SCN", crowns);
    // The size limit covers the edits below: the highest byte patched is 668 + 4 + 3 = 675, and
    // both cuts stay within the file.
    if (!ok || rivers.size() < 1024) return;
    // Takes the file by value, so each seed is a separate copy and rivers stays intact for the
    // next one. The value goes in low byte first: 512 becomes 0, 2, 0, 0.
    const auto put32 = [](std::vector<unsigned char> bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        return bytes;
    };
    const auto cut = [](std::vector<unsigned char> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const std::vector<std::pair<std::string, std::pair<uint8_t, std::vector<unsigned char>>>> seeds = {
        {"two_rivers", {0, rivers}},
        {"grass_crowns_template", {1, crowns}},
        {"width_100", {0, put32(rivers, 76, 100)}},
        {"width_512", {0, put32(rivers, 76, 512)}},
        {"sides_size_7", {0, put32(rivers, 352 + 4, 7)}},
        {"settings_size_264", {0, put32(rivers, 668 + 4, 264)}},
        {"no_end_mark", {0, cut(rivers, rivers.size() - 8)}},
        {"half_header", {1, cut(rivers, 200)}},
        {"protected_two_rivers", {0, protectedScenarioBytes(rivers)}},
    };
    for (const auto& [name, seed] : seeds) {
        // The braces make a vector of one byte holding the kind. Parentheses would read the number
        // as a length and give no byte at all for kind 0.
        std::vector<uint8_t> bytes{seed.first};
        bytes.insert(bytes.end(), seed.second.begin(), seed.second.end());
        ok = ok && platform::writeFileAtomically(folder + "/" + name, bytes.data(), bytes.size());
    }
}

}  // namespace datakit
