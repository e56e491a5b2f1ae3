// The interface definition file and its strings: the writer's output read back, the error codes
// of the reader, the strings file's line rules and the limits a hostile file must not break.
#include "datakit/interface_writer.h"
#include "gfx/display.h"
#include "support/temp_folder.h"
#include "ui/interface_manager.h"
#include "ui/xci_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using datakit::InterfaceSource;
using datakit::XciControl;
using datakit::XciPlacement;
using datakit::XciScreen;

// Overwrites four bytes in place, lowest byte first: 5000 (0x1388) becomes 88 13 00 00. The vector
// is not grown, so offset + 3 must already lie inside it.
void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One source for the read-back, failure and manager tests. The failure cases compute byte offsets
// from its five controls and its highest screen number, so adding a control or a screen means
// changing those offsets too.
InterfaceSource sampleSource() {
    InterfaceSource s;
    XciControl button;
    button.id = 10;
    button.name = "OK";
    button.kind = 0;
    button.style = 3;
    button.width = 80;
    button.height = 20;
    button.graphic = 7;
    button.fonts = {1, 2, 3};
    // Group 1, index 1 is "Caption"; the help reference below, group 2, index 0, is "Help".
    button.captionGroup = 1;
    button.captionIndex = 1;
    button.helpGroup = 2;
    button.helpIndex = 0;
    button.hotkey = 'o';
    XciControl field;
    field.id = 11;
    field.kind = 1;
    field.style = 6;
    field.width = 60;
    field.height = 16;
    // The absent colour stands between two real ones, so a reader that closed the gap would show
    // up.
    field.colours = {datakit::XciColour{1, 2, 3}, datakit::kNoXciColour, datakit::XciColour{9, 9, 9}};
    field.maxLength = 5;
    field.numeric = true;
    field.hasSlider = true;
    // No control has id 12: the link is kept as a plain number and reading does not fail over it.
    field.linkedId = 12;
    field.minimum = -5;
    field.maximum = 500;
    XciControl label;
    label.id = 13;
    label.kind = 4;
    label.style = 12;
    label.width = 100;
    label.height = 12;
    label.textGroup = 2;
    label.textIndex = 1;
    label.fonts = {4, 0, 0};
    // Differs from the label only in its text, "Help" against "Label text", which shows which of
    // the two a lookup returned.
    XciControl duplicate = label;
    duplicate.textIndex = 0;  // a second definition with id 13 is never found
    // Copied from the button, so that only its two text references are wrong.
    XciControl badCaption = button;
    badCaption.id = 14;
    badCaption.captionGroup = 9;  // no such group
    badCaption.helpGroup = 1;
    badCaption.helpIndex = 5;  // beyond the group's texts
    s.controls = {button, field, label, duplicate, badCaption};
    XciScreen screen;
    // The only screen described, yet numbers are positions in the table, so screens 0 and 1 are
    // filled in before it.
    screen.number = 2;
    screen.x = 5;
    screen.y = 6;
    screen.moves = screen.keys = true;
    // Each placement gives control id, index, x, y, depth, help group and help index. The first
    // takes its help from group 1, the second has group 0 and so none, and the third names an id
    // that no control has.
    screen.placements = {XciPlacement{10, 0, 1, 2, 3, 1, 0}, XciPlacement{13, 4, 5, 6, 7, 0, 0}, XciPlacement{99, 0, 0, 0, 0, 0, 0}};
    s.screens = {screen};
    datakit::XciBackdrop backdrop;
    // As with the screens, number 1 makes a table of two backdrops.
    backdrop.number = 1;
    backdrop.kind = 2;
    backdrop.graphics = {1, 2, 3, 4};
    backdrop.colours[0] = datakit::XciColour{10, 20, 30};
    backdrop.ticks = true;
    // Resolved on reading to the definition with id 11, the field above.
    backdrop.control = 11;
    s.backdrops = {backdrop};
    // Group 0 stays empty because a help group of 0 in a placement means no help.
    s.groups = {{}, {"Zero", "Caption"}, {"Help", "Label text"}};
    return s;
}

// Parses from memory, without a folder. The separate flag is needed because a missing strings file
// and an empty one are different inputs.
ui::ReadResult parse(const std::vector<uint8_t>& bytes, const std::string& strings, ui::InterfaceTables& out,
                     bool stringsPresent = true) {
    return ui::parseInterfaceData(bytes.data(), bytes.size(), reinterpret_cast<const unsigned char*>(strings.data()),
                                  strings.size(), stringsPresent, out);
}

TEST(InterfaceFile, WriterOutputReadsBack) {
    testsupport::TempFolder folder;
    folder.makeFolder("English");
    const InterfaceSource source = sampleSource();
    // The strings go into the language folder under the name the reader looks for, since the
    // reader is given only the folder and not the file.
    ASSERT_TRUE(datakit::writeInterface(folder / "Test.xci", folder / "English/XCIStrings35DR.txt", source));
    ui::InterfaceTables t;
    const ui::ReadResult result = ui::readInterfaceFile(folder / "Test.xci", folder / "English/", t);
    ASSERT_EQ(result.error, 0) << result.detail;
    ASSERT_EQ(t.controls.size(), 5u);
    ASSERT_EQ(t.screens.size(), 3u);  // padded up to screen 2
    ASSERT_EQ(t.backdrops.size(), 2u);
    ASSERT_EQ(t.groups.size(), 3u);

    const ui::ControlDef* button = t.findControlDef(10);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->style, 3);
    EXPECT_EQ(button->graphic, 7);
    EXPECT_EQ(button->fonts[2], 3);
    EXPECT_EQ(button->hotkey, 'o');
    EXPECT_STREQ(button->caption, "Caption");
    EXPECT_STREQ(button->helpText, "Help");
    const ui::ControlDef* field = t.findControlDef(11);
    EXPECT_EQ(field->colours[0].red, 1);
    EXPECT_FALSE(field->colours[1].present());
    EXPECT_TRUE(field->numeric && field->hasSlider);
    EXPECT_EQ(field->minimum, -5);
    EXPECT_EQ(field->maximum, 500);
    EXPECT_EQ(field->linkedId, 12);
    // The first definition with an id wins.
    EXPECT_STREQ(t.findControlDef(13)->labelText, "Label text");
    // References outside the tables resolve to nothing.
    EXPECT_EQ(t.findControlDef(14)->caption, nullptr);
    EXPECT_EQ(t.findControlDef(14)->helpText, nullptr);

    const ui::ScreenRecord& screen = t.screens[2];
    EXPECT_EQ(screen.number, 2);
    EXPECT_EQ(t.screens[0].number, 0);
    EXPECT_EQ(screen.x, 5);
    EXPECT_TRUE(screen.moves && screen.keys && !screen.ticks);
    ASSERT_EQ(screen.instances.size(), 3u);
    // Compared as pointers: a placement refers to the table's own definition and holds no copy, so
    // the controls must not move in memory once they are linked.
    EXPECT_EQ(screen.instances[0].def, button);
    EXPECT_EQ(screen.instances[0].depth, 3);
    // The placement's own help, which differs from the "Help" of its control's definition.
    EXPECT_STREQ(screen.instances[0].helpText, "Zero");
    EXPECT_EQ(screen.instances[1].index, 4);
    EXPECT_EQ(screen.instances[1].helpText, nullptr);  // help group 0 is no help
    EXPECT_EQ(screen.instances[2].def, nullptr);       // no definition with that id

    const ui::BackdropRecord& backdrop = t.backdrops[1];
    EXPECT_EQ(backdrop.kind, 2);
    EXPECT_EQ(backdrop.graphics[3], 4);
    EXPECT_EQ(backdrop.colours[0].blue, 30);
    EXPECT_TRUE(backdrop.ticks);
    EXPECT_EQ(backdrop.def, field);
    // One past the end in each direction: group 1 has texts 0 and 1, and the groups run from 0 to
    // 2.
    EXPECT_EQ(t.interfaceString(1, 2), nullptr);
    EXPECT_EQ(t.interfaceString(3, 0), nullptr);
}

// A prepared file and a change that makes the reader fail with a code and a detail.
struct FailureCase {
    const char* name;
    int error;
    // Tells which part was being read: 0 the header, 1 the magic, 2 the controls, 3 the screens, 5
    // the backdrops, 6 the groups and their strings.
    int detail;
    // A plain function pointer, so the lambdas in the table cannot capture; everything they change
    // comes in by reference.
    void (*spoil)(std::vector<uint8_t>& bytes, std::string& strings, bool& stringsPresent);
};

// The counts of controls, screens and backdrops lie at 36, 40 and 44 in a header of 308 bytes. A
// control takes 284 bytes and a screen 5940, so screen 2 starts at 308 + 1420 + 11880 = 13608 and
// its placement count is at 13656. The last group is the final 44 bytes. Cutting the strings at
// the last "G002" leaves fewer lines than the groups ask for.
const FailureCase kFailures[] = {
    {"ShortHeader", 6005, 0, [](std::vector<uint8_t>& b, std::string&, bool&) { b.resize(300); }},
    {"MagicCase", 6005, 1, [](std::vector<uint8_t>& b, std::string&, bool&) { b[0] = 'X'; }},
    {"MagicLonger", 6005, 1, [](std::vector<uint8_t>& b, std::string&, bool&) { b[13] = '0'; }},
    {"ShortControls", 6005, 2, [](std::vector<uint8_t>& b, std::string&, bool&) { put32(b, 36, 5000); }},
    {"HugeControlCount", 6005, 2, [](std::vector<uint8_t>& b, std::string&, bool&) { put32(b, 36, 0xFFFFFFFFu); }},
    {"HugeScreenCount", 6005, 3, [](std::vector<uint8_t>& b, std::string&, bool&) { put32(b, 40, 0x80000000u); }},
    {"TooManyPlacements", 6005, 3,
     [](std::vector<uint8_t>& b, std::string&, bool&) { put32(b, 308 + 5 * 284 + 2 * 5940 + 48, 65); }},
    {"ShortBackdrops", 6005, 5, [](std::vector<uint8_t>& b, std::string&, bool&) { put32(b, 44, 4); }},
    {"ShortGroups", 6005, 6, [](std::vector<uint8_t>& b, std::string&, bool&) { b.resize(b.size() - 1); }},
    {"GroupAboveEight", 6005, 6,
     [](std::vector<uint8_t>& b, std::string&, bool&) { put32(b, b.size() - 44 + 36, 9); }},
    {"StringsMissing", 6007, 6, [](std::vector<uint8_t>&, std::string&, bool& present) { present = false; }},
    {"StringsTooFew", 6007, 6, [](std::vector<uint8_t>&, std::string& s, bool&) { s.resize(s.rfind("G002")); }},
};

// Found by googletest through the type's namespace, so a failure prints the case's name and not
// its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class InterfaceFileFailure : public ::testing::TestWithParam<FailureCase> {};

// The bytes are built anew for each case, so one case's damage cannot reach the next. A failed
// read must also leave nothing half filled, even when the controls were fine and the fault lies in
// the last part.
TEST_P(InterfaceFileFailure, FailsWithItsCodeAndLeavesNoTable) {
    const InterfaceSource source = sampleSource();
    std::vector<uint8_t> bytes = datakit::interfaceFileBytes(source);
    std::string strings = datakit::interfaceStringsContent(source);
    bool present = true;
    GetParam().spoil(bytes, strings, present);
    ui::InterfaceTables t;
    const ui::ReadResult result = parse(bytes, strings, t, present);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(result.detail, GetParam().detail);
    EXPECT_TRUE(t.controls.empty() && t.screens.empty() && t.backdrops.empty() && t.groups.empty());
    EXPECT_EQ(t.textBlock, nullptr);
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, InterfaceFileFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

TEST(InterfaceFile, ManagerReportsOpenErrors) {
    testsupport::TempFolder folder;
    gfx::Display display;
    ui::InterfaceManager manager;
    // The file does not exist either, so 6003 shows that the display is checked before the file is
    // opened.
    EXPECT_FALSE(manager.openInterface("x.xci", nullptr, nullptr));
    EXPECT_EQ(manager.lastError, 6003);
    EXPECT_FALSE(manager.openInterface("", &display, nullptr));
    EXPECT_EQ(manager.lastError, 6004);
    EXPECT_FALSE(manager.openInterface((folder / "missing.xci").c_str(), &display, nullptr));
    EXPECT_EQ(manager.lastError, 6001);
    datakit::InterfaceSource source = sampleSource();
    // Without groups no strings are needed, so the file opens though no language folder was set.
    // The controls' text references then lead nowhere, which is no error.
    source.groups.clear();
    source.controls.resize(3);
    ASSERT_TRUE(datakit::writeInterface(folder / "a.xci", folder / "unused.txt", source));
    ASSERT_TRUE(manager.openInterface((folder / "a.xci").c_str(), &display, nullptr));
    // The source has backdrops 0 and 1, so 2 is the first number out of range, and the detail
    // reports it.
    EXPECT_FALSE(manager.openBackdrop(2, nullptr));
    EXPECT_EQ(manager.lastError, 6006);
    EXPECT_EQ(manager.errorDetail, 2);
    EXPECT_FALSE(manager.openBackdrop(-1, nullptr));
    manager.closeInterface();
}

// The first nine characters of a line are its prefix and are dropped; at most 70 characters are
// kept of the rest, so the 90 here lose 20.
TEST(InterfaceFile, StringLinesDropPrefixAndOnlyARealLineEnd) {
    const std::string long90(90, 'x');
    const std::string text = "123456789Word\r\n"  // the word alone
                             "short\n"             // under ten characters: empty
                             "123456789" + long90 + "\n"
                             "123456789Last";  // no line end: nothing is cut
    const auto lines = ui::splitStringLines(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Word");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], std::string(70, 'x'));
    // Cutting the final characters without looking for a line end would damage this word.
    EXPECT_EQ(lines[3], "Last");
}

TEST(InterfaceFile, GroupsWithoutTextsTakeNoLinesAndAtMost4096Texts) {
    InterfaceSource source;
    // The three texts make three lines. The empty group uses none, so "B" is the second line and
    // not the third.
    source.groups = {{"A"}, {}, {"B", "C"}};
    ui::InterfaceTables t;
    ASSERT_EQ(parse(datakit::interfaceFileBytes(source), datakit::interfaceStringsContent(source), t).error, 0);
    EXPECT_STREQ(t.interfaceString(0, 0), "A");
    EXPECT_EQ(t.groups[1].count, 0);
    EXPECT_STREQ(t.interfaceString(2, 0), "B");
    EXPECT_STREQ(t.interfaceString(2, 1), "C");

    // 513 groups of 8 go just past the limit of 4096 texts, so the refusal comes from the total,
    // each group being within its own limit of eight.
    source.groups.assign(513, std::vector<std::string>(8, "t"));  // 4104 texts
    const ui::ReadResult result = parse(datakit::interfaceFileBytes(source), datakit::interfaceStringsContent(source), t);
    EXPECT_EQ(result.error, 6005);
    source.groups.resize(512);  // exactly 4096
    EXPECT_EQ(parse(datakit::interfaceFileBytes(source), datakit::interfaceStringsContent(source), t).error, 0);
}

}  // namespace
