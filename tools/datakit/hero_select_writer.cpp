/*
 * Builds the data for the hero selection and its three dialogs, their pictures, and hero archives
 * to fill the list. For the interface it puts texts, controls and screens into one shared
 * InterfaceSource; placements name controls by id and buttons name captions by their position in a
 * group, so those numbers have to agree across the functions. The pictures share their size
 * constants with the controls that show them. For the archives, ListedHero records become entries
 * plus a name index, and the entries marked as spoilt are damaged only after the whole archive has
 * been laid out as bytes.
 */
#include "datakit/hero_select_writer.h"

#include "datakit/hero_file_writer.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "frontend/create_hero_screen.h"
#include "frontend/hero_select.h"
#include "platform/files.h"
#include "rules/hero_files.h"
#include "rules/hero_password.h"

#include <algorithm>
#include <numeric>

namespace datakit {

namespace {

// The panels and the thumbnail use their id twice, with the control and again in a screen's
// placement. A new control here needs an id that none of these has taken.
constexpr int32_t kSelectBackdrop = 31601, kHeroSelectMarkControl = 31602, kContinueOrNewPanel = 31603,
                  kContinueOrNewMarkControl = 31604, kContinuePanel = 31605, kContinueMarkControl = 31606,
                  kPasswordPanel = 31607, kPasswordMarkControl = 31608, kThumbnailPicture = 31609;
// Groups of their own: 316 and 317 hold the campaign battle dialog's texts.
constexpr int32_t kButtonCaptionGroup = 356, kDialogCaptionGroup = 357;
// One size serves the caption buttons of all four screens. The arrows leave no slack: Previous
// starts at x 220 and ends at 340, exactly where Next begins, so a wider button would make them
// overlap.
constexpr int kButtonWidth = 120, kButtonHeight = 28;
// Used for the emblem's control, its catalogue record and its pixels alike, so the three stay in
// step.
constexpr int kEmblemSide = 64;
// The frame's size is also the size of the thumbnail control on the saved battle dialog, so a
// change here moves the centring of that picture too.
constexpr int kFrameWidth = 242, kFrameHeight = 173, kFrameBorder = 2;

// Starts a dialog with its panel as the first placement. The callers append the mark and the
// controls afterwards, in whole-screen coordinates and not relative to the panel. Both panels
// placed this way are 420 wide and stand at x 190, which centres them on an 800 wide screen.
XciScreen dialogScreen(int32_t number, const char* name, int32_t panelId, int panelX, int panelY) {
    XciScreen screen;
    screen.number = number;
    screen.name = name;
    screen.keys = true;
    screen.placements = {XciPlacement{panelId, 0, panelX, panelY, 0, 0, 0}};
    return screen;
}

// Sets the texts before any control refers to them. The position of a text in its list is what
// counts, so texts must not be inserted or dropped in the middle: the question "Continue this
// battle?" has to stay the eighth of its list.
void addStrings(InterfaceSource& s) {
    using namespace frontend;
    setStringEntries(s, kHeroSelectTextGroup, 0, {"Choose your hero", "", "", "", "", "", "", "Continue this battle?"});
    setStringEntries(s, kContinueOrNewTextGroup, 0,
                     {"A saved battle", "This hero has a saved battle.", "Continue it, or start", "a new battle and leave",
                      "the saved one behind?"});
    setStringEntries(s, kHeroLevelFormatGroup, 4, {"Level %d"});
    setStringEntries(s, kDeleteHeroTextGroup, 0,
                     {"Delete hero", "The hero and its saved battles are deleted.", "Delete it?"});
    setStringEntries(s, kPasswordTextGroup, 4, {"Type the hero's password:"});
    // The order is the caption numbering of the button table in addSelectScreen: Play is 0 and
    // Hero info is 7.
    setStringGroup(s, kButtonCaptionGroup, {"Play", "Back", "Continue", "Next", "Previous", "New hero", "Delete", "Hero info"});
    // The dialogs' buttons pick these by position: 0 and 1 for continue or new, 2 and 3 for the
    // saved battle, 4 and 5 for the password. "Cancel" therefore stands here twice, once for each
    // dialog that has it.
    setStringGroup(s, kDialogCaptionGroup, {"Start anew", "Continue", "Cancel", "Load", "OK", "Cancel"});
}

// Adds the controls of the hero list and then places them on one screen: the backdrop first, the
// mark next, the rest after it. The screen is gathered in a local variable and handed over at the
// end.
void addSelectScreen(InterfaceSource& s, bool screenMarks) {
    using namespace frontend;
    addControlOnce(s, colourPanelControl(kSelectBackdrop, "Hero selection backdrop", 800, 600, XciColour{40, 34, 60}));
    addControlOnce(s, labelControl(kHeroSelectTitle, "Hero selection title", 380, 2));
    addControlOnce(s, labelControl(kHeroSelectName, "Hero name", 300, 2));
    addControlOnce(s, labelControl(kHeroSelectDetails, "Hero details", 300, 1));
    XciControl emblem = pictureControl(frontend::kHeroSelectPanel, "Hero selection emblem", kHeroSelectGraphic,
                                       kEmblemSide, kEmblemSide);
    addControlOnce(s, emblem);
    XciControl portrait = pictureControl(kHeroPortraitPicture, "Hero portrait", kHeroPortraitGraphic, 98, 98);
    portrait.style = 22;
    addControlOnce(s, portrait);
    // A button's id, the position of its caption in kButtonCaptionGroup, and its top-left corner.
    struct Button {
        int32_t id, caption, x, y;
    };
    // The bottom row holds five buttons at x 40, 180, 320, 500 and 640. Each is 120 wide, so the
    // nearest neighbours are 20 apart and the last one ends at 760, inside the 800 wide backdrop.
    const Button buttons[] = {
        {kHeroPlayButton, 0, kHeroPlayX, kHeroSelectButtonY},      {kHeroBackButton, 1, kHeroBackX, kHeroSelectButtonY},
        {kHeroContinueButton, 2, kHeroContinueX, kHeroContinueY}, {kHeroNextButton, 3, kHeroNextX, kHeroArrowsY},
        {kHeroPreviousButton, 4, kHeroPreviousX, kHeroArrowsY},    {kHeroNewButton, 5, kHeroNewX, kHeroSelectButtonY},
        {kHeroDeleteButton, 6, kHeroDeleteX, kHeroSelectButtonY},  {kHeroInfoButton, 7, kHeroInfoX, kHeroSelectButtonY},
    };
    XciScreen screen;
    screen.number = kHeroSelectScreen;
    screen.name = "Hero selection";
    screen.keys = true;
    screen.placements = {{kSelectBackdrop, 0, 0, 0, 0, 0, 0}};
    // The mark is added to this screen, so the call has to come before the screen is copied into
    // the source.
    addScreenMark(s, screen, screenMarks, kHeroSelectMarkControl, "Hero selection mark", kHeroSelectMark);
    screen.placements.insert(screen.placements.end(), {
        {frontend::kHeroSelectPanel, 0, 700, 20, 1, 0, 0},
        {kHeroSelectTitle, 0, 210, 40, 1, 0, 0},
        {kHeroPortraitPicture, 0, 60, 120, 1, 0, 0},
        {kHeroSelectName, 0, 220, 120, 1, 0, 0},
    });
    // One label control serves all three detail lines; the placement's second value selects the
    // line. They stand at y 150, 176 and 202, below the name at 120.
    for (int32_t line = 0; line < 3; ++line) screen.placements.push_back({kHeroSelectDetails, line, 220, 150 + 26 * line, 1, 0, 0});
    for (const Button& b : buttons) {
        addControlOnce(s, captionButtonControl(b.id, "Hero selection button", kButtonWidth, kButtonHeight, kButtonCaptionGroup, b.caption));
        screen.placements.push_back({b.id, 0, b.x, b.y, 1, 0, 0});
    }
    // This stores a copy, so placements added to the local screen after this point would be lost.
    s.screens.push_back(screen);
}

// Adds the three dialogs in turn, each with its controls first and its finished screen last. The
// first and third use whole-screen coordinates, the second measures from its own corner.
void addDialogs(InterfaceSource& s, bool screenMarks) {
    using namespace frontend;
    // Screen 1: continue or start anew.
    addControlOnce(s, colourPanelControl(kContinueOrNewPanel, "Continue or new panel", 420, 240, XciColour{24, 40, 30}));
    addControlOnce(s, labelControl(kContinueOrNewTitle, "Dialog title", 380, 4));
    addControlOnce(s, labelControl(kContinueOrNewLines, "Continue or new line", 380, 5));
    addControlOnce(s, captionButtonControl(kStartAnewButton, "Start anew", kButtonWidth, kButtonHeight, kDialogCaptionGroup, 0));
    addControlOnce(s, captionButtonControl(kContinueSaveButton, "Continue saved battle", kButtonWidth, kButtonHeight, kDialogCaptionGroup, 1));
    XciScreen choice = dialogScreen(kContinueOrNewScreen, "Continue or new", kContinueOrNewPanel, 190, 180);
    addScreenMark(s, choice, screenMarks, kContinueOrNewMarkControl, "Continue or new mark", kContinueOrNewMark);
    choice.placements.push_back({kContinueOrNewTitle, 0, 210, 195, 1, 0, 0});
    // The group's first text is the title and the other four are these lines, at y 240, 264, 288
    // and 312, clear of the buttons at 380.
    for (int32_t line = 0; line < 4; ++line) choice.placements.push_back({kContinueOrNewLines, line, 210, 240 + 24 * line, 1, 0, 0});
    choice.placements.push_back({kStartAnewButton, 0, kDialogLeftX, kDialogButtonY, 1, 0, 0});
    choice.placements.push_back({kContinueSaveButton, 0, kDialogRightX, kDialogButtonY, 1, 0, 0});
    s.screens.push_back(choice);

    // Screen 2: the saved battle with its thumbnail, title and time (moved to (207, 80)).
    addControlOnce(s, colourPanelControl(kContinuePanel, "Continue panel", 400, 420, XciColour{30, 24, 40}));
    addControlOnce(s, pictureControl(kThumbnailPicture, "Saved battle thumbnail", kThumbnailGraphic, kFrameWidth, kFrameHeight));
    addControlOnce(s, labelControl(kContinueTexts, "Saved battle text", 380, 2));
    addControlOnce(s, labelControl(kContinueQuestion, "Continue question", 380, 4));
    addControlOnce(s, captionButtonControl(kContinueCancelButton, "Continue cancel", kButtonWidth, kButtonHeight, kDialogCaptionGroup, 2));
    addControlOnce(s, captionButtonControl(kContinueLoadButton, "Continue load", kButtonWidth, kButtonHeight, kDialogCaptionGroup, 3));
    // The panel stands at (0, 0) because the whole dialog is moved later. The Load button at (250,
    // 360) therefore ends up at (457, 440) on the display, which is where a click has to land.
    XciScreen saved;
    saved.number = kContinueScreen;
    saved.name = "Continue";
    saved.keys = true;
    saved.placements = {{kContinuePanel, 0, 0, 0, 0, 0, 0}};
    addScreenMark(s, saved, screenMarks, kContinueMarkControl, "Continue mark", kContinueDialogMark);
    // The thumbnail's x of 79 centres it: 79 + 242 + 79 is the panel's width of 400.
    saved.placements.insert(saved.placements.end(), {
                        {kThumbnailPicture, 0, 79, 20, 1, 0, 0},
                        {kContinueTexts, 0, 10, 210, 1, 0, 0},
                        {kContinueTexts, 1, 10, 240, 1, 0, 0},
                        {kContinueQuestion, 0, 10, 300, 1, 0, 0},
                        {kContinueCancelButton, 0, kContinueDialogLeftX, kContinueDialogButtonY, 1, 0, 0},
                        {kContinueLoadButton, 0, kContinueDialogRightX, kContinueDialogButtonY, 1, 0, 0}});
    s.screens.push_back(saved);

    // Screen 260: the password.
    addControlOnce(s, colourPanelControl(kPasswordPanel, "Password panel", 420, 220, XciColour{40, 24, 24}));
    addControlOnce(s, labelControl(kHeroPasswordLabel, "Password question", 380, 4));
    XciControl field = xciControl(kHeroPasswordField, "Password field", 1, 6, 220, 22);
    field.fonts = {2, 0, 0};
    field.colours = {XciColour{20, 16, 12}, XciColour{230, 210, 160}, XciColour{199, 145, 100}};
    // The limit follows the record's password size and stays one below it, so a change of the
    // record carries over to the field.
    field.maxLength = rules::HeroRecord::kPasswordSize - 1;
    addControlOnce(s, field);
    addControlOnce(s, captionButtonControl(kHeroPasswordOk, "Password OK", kButtonWidth, kButtonHeight, kDialogCaptionGroup, 4));
    addControlOnce(s, captionButtonControl(kHeroPasswordCancel, "Password cancel", kButtonWidth, kButtonHeight, kDialogCaptionGroup, 5));
    XciScreen password = dialogScreen(kHeroPasswordScreen, "Hero password", kPasswordPanel, 190, 190);
    addScreenMark(s, password, screenMarks, kPasswordMarkControl, "Password mark", kHeroPasswordMark);
    password.placements.push_back({kHeroPasswordLabel, 0, 210, 210, 1, 0, 0});
    password.placements.push_back({kHeroPasswordField, 0, 290, 270, 1, 0, 0});
    // This panel is 20 shorter than the one of the first dialog and begins 10 lower, so the shared
    // button row is raised by 20 to y 360 and ends at 388, above the panel's lower edge at 410.
    password.placements.push_back({kHeroPasswordOk, 0, kDialogLeftX, kDialogButtonY - 20, 1, 0, 0});
    password.placements.push_back({kHeroPasswordCancel, 0, kDialogRightX, kDialogButtonY - 20, 1, 0, 0});
    s.screens.push_back(password);
}

}  // namespace

void addHeroSelectInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addSelectScreen(s, screenMarks);
    addDialogs(s, screenMarks);
}

// Describes the emblem for the catalogue. The image name and the size must match the bitmap that
// heroSelectPictures makes, and the archive must be the one that bitmap is stored in.
CatalogueGraphic heroSelectGraphic(const std::string& archive) {
    CatalogueGraphic g;
    g.number = frontend::kHeroSelectGraphic;
    g.name = "Hero selection emblem";
    g.archive = archive;
    g.image = kHeroSelectImage;
    g.width = kEmblemSide;
    g.height = kEmblemSide;
    return g;
}

std::vector<uint32_t> saveFramePixels() {
    std::vector<uint32_t> rgb(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            // The light pixels are columns 0, 1, 240 and 241 and rows 0, 1, 171 and 172, which
            // leaves 238 by 169 black ones inside.
            const bool border = x < kFrameBorder || y < kFrameBorder || x >= kFrameWidth - kFrameBorder || y >= kFrameHeight - kFrameBorder;
            if (border) rgb[static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x)] = 0xE0C080;
        }
    }
    return rgb;
}

std::vector<ArchiveEntrySource> heroSelectPictures() {
    std::vector<uint32_t> emblem(static_cast<size_t>(kEmblemSide) * kEmblemSide, 0x8050C0);
    return {ArchiveEntrySource{kHeroSelectImage, bitmap24Bytes(kEmblemSide, kEmblemSide, emblem)},
            ArchiveEntrySource{kSaveFrameImage, bitmap24Bytes(kFrameWidth, kFrameHeight, saveFramePixels())}};
}

// All four attributes are 5 and the other inputs are fixed, so heroes differ only by name,
// password and version. A null password skips the hashing step altogether.
rules::HeroRecord listHero(const char* name, const char* password, uint32_t version) {
    const int32_t attributes[4] = {5, 5, 5, 5};
    rules::HeroRecord hero = readyMadeHero(name, 0, 0, 0x01020304u, attributes);
    if (password) rules::setHeroPassword(hero, password, 0x5A17u);
    // The version fills the record's first four bytes, replacing what readyMadeHero left there.
    hero.put32(0, version);
    return hero;
}

// Makes one entry per hero in the given order and the index after them, so entry i belongs to
// heroes[i] and the index has the number heroes.size(). The data may be laid out in another order
// than the entries.
std::vector<uint8_t> heroListArchiveBytes(const std::vector<ListedHero>& heroes) {
    std::vector<ArchiveEntrySource> entries;
    std::vector<std::string> names;
    for (const ListedHero& h : heroes) {
        ArchiveEntrySource entry;
        entry.name = rules::heroEntryName(h.record.name());
        const auto bytes = h.record.bytes();
        entry.data.assign(bytes.begin(), bytes.end());
        entry.coded = true;
        // The name is taken before the entry is moved away on the next line. An unlisted hero
        // still gets its entry and is only left out of the index.
        if (h.listed) names.push_back(entry.name);
        entries.push_back(std::move(entry));
    }
    ArchiveEntrySource index;
    index.name = "data.dat";
    index.data = heroNameIndexBytes(names);
    index.coded = true;
    entries.push_back(std::move(index));
    // The spoilt entries' data goes last, so each one's last byte can be found from the end.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The partition is stable, so both groups keep their order. With five heroes of which number 2
    // is spoilt, the index is number 5 and the order becomes 0, 1, 3, 4, 5, 2. The test against
    // heroes.size() comes first because the index has no element in heroes.
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return i >= heroes.size() || !heroes[i].badChecksum; });
    std::vector<uint8_t> out = archiveFileBytesInLayout(entries, order, 0);
    size_t end = out.size();
    // Walks back from the end of the file, one spoilt entry at a time, and stops at the first
    // sound one. This relies on the data blocks ending the file without gaps and on a coded block
    // being as long as its source data.
    for (size_t k = order.size(); k-- > 0;) {
        const size_t i = order[k];
        if (i >= heroes.size() || !heroes[i].badChecksum) break;
        // An exclusive or with a value other than zero changes the byte whatever it was.
        out[end - 1] ^= 0x5A;
        end -= entries[i].data.size();
    }
    return out;
}

// The archive is complete in memory before the file is touched, and the result is that of the
// write.
bool writeHeroListArchive(const std::string& path, const std::vector<ListedHero>& heroes) {
    const std::vector<uint8_t> bytes = heroListArchiveBytes(heroes);
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

// The order here is also the order of the entries and of the index. "Cedric" is spoilt but still
// listed, so the index names an entry that fails its check.
std::vector<ListedHero> demoListHeroes() {
    std::vector<ListedHero> heroes;
    heroes.push_back({demoHero(), false, true});
    heroes.push_back({listHero("Brenna", "Secret"), false, true});
    heroes.push_back({listHero("Cedric"), true, true});
    heroes.push_back({listHero("Corwin", nullptr, 3), false, true});
    heroes.push_back({listHero("Dorian"), false, true});
    return heroes;
}

}  // namespace datakit
