/*
 * Produces the loading screen's demo data: caption groups, controls and placements, the two
 * pictures with their catalogue entries, two message payloads and the history file.
 * addLoadingScreenInterface defines each control once and then places it, several of them
 * repeatedly under rising indexes. The pictures are painted into plain pixel vectors with fill and
 * turned into bitmaps in loadingScreenPictures, whose names must match those in
 * loadingScreenGraphics. The history text takes its own path, from historyEntries through
 * demoHistoryXml to disk.
 */
#include "datakit/loading_screen_writer.h"

#include "datakit/image_writers.h"
#include "platform/files.h"

namespace datakit {
namespace {

constexpr int32_t kLoadingScreen = 278;
constexpr int32_t kBackground = 27801;  // the demo's own backdrop panel of the screen
constexpr int32_t kBar = 21342, kCaption = 12048, kNoteLines = 12035, kHistoryTitle = 12061, kHistoryRows = 12090;
constexpr int32_t kPlayersPanel = 21418, kPlayerName = 12009, kPlayerPercent = 12005, kPlayerColour = 21029;
constexpr int32_t kCaptionGroup = 194, kSecondCaptionGroup = 195;
// The 26 rows of 18 pixels take 468 pixels, from y = 64 down to 532, which stays inside the
// 600-pixel backdrop.
constexpr int kHistoryRowCount = 26, kHistoryRowHeight = 18, kHistoryX = 590, kHistoryY = 64;
constexpr int kPlayerRowHeight = 26, kStripWidth = 25, kStripHeight = 12;
constexpr int32_t kStripGraphic = 572;

// Text control with one font and a height of 20; a caller that needs another height changes the
// returned copy.
XciControl label(int32_t id, const char* name, int width, int font) {
    XciControl c;
    c.id = id;
    c.name = name;
    c.kind = 4;
    c.width = width;
    c.height = 20;
    c.fonts = {font, 0, 0};
    return c;
}

// The part size equals the control size. For the loading bar that is one frame, although its
// graphic holds a whole column of frames.
XciControl picture(int32_t id, const char* name, int32_t graphic, int width, int height) {
    XciControl c;
    c.id = id;
    c.name = name;
    c.kind = 7;
    c.style = 22;
    c.graphic = graphic;
    c.width = c.partWidth = width;
    c.height = c.partHeight = height;
    return c;
}

// The group number is the index into groups, so the list grows until that index exists: group 194
// needs at least 195 elements. Groups in between stay empty, a longer list is not shortened, and
// texts already in the group are replaced. The number must not be negative.
void setGroup(InterfaceSource& source, int32_t group, std::vector<std::string> texts) {
    if (source.groups.size() <= static_cast<size_t>(group)) source.groups.resize(static_cast<size_t>(group) + 1);
    source.groups[static_cast<size_t>(group)] = std::move(texts);
}

// width is the length of a picture row, w that of the rectangle. Nothing is clipped, so the
// rectangle must lie inside the picture; a zero w or h paints nothing.
void fill(std::vector<uint32_t>& rgb, int width, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) rgb[static_cast<size_t>(y * width + x)] = colour;
}

// An entry of the history texts: a title and its paragraphs.
struct HistoryEntry {
    // Points to a string literal, so the entry owns nothing here.
    const char* title;
    std::vector<std::string> paragraphs;
};

// Words of four letters: at 8 pixels a character four of them fill a 170-pixel row, so that a
// paragraph of 4n of them takes n rows.
std::string fourLetterWords(int count) {
    // A comma counts as one of the four characters. Four words and three spaces are 19 characters
    // or 152 pixels, and a fifth word would make it 192, past the 170 of a row.
    static const char* const words[] = {"Long", "ago,", "when", "iron", "rang", "over", "each", "dark", "hill",
                                        "came", "from", "east", "with", "fire"};
    std::string out;
    int used = 0;
    // The list repeats after its fourteen words, so count may be larger than the list; zero gives
    // an empty string.
    for (size_t i = 0; used < count; ++i) {
        const std::string word = words[i % std::size(words)];
        if (!out.empty()) out += ' ';
        out += word;
        ++used;
    }
    return out;
}

std::vector<HistoryEntry> historyEntries() {
    return {
        {"The First Crowning",
         {"Before the realms had names, the river folk chose a chieftain by the light of seven fires.",
          "Her crown was a ring of river reeds, and it was said to bend but never break."}},
        {"The Long Winter",
         {"For three years the snow did not leave the passes, and the mountain clans came down to trade "
          "their steel for the valley's grain."}},
        // Eleven rows, a separator and one row: exactly thirteen.
        {"The Iron Riders", {fourLetterWords(44), fourLetterWords(4)}},
        {"The Broken Tower",
         {"The mages of the tower quarrelled over a single word of an old spell.",
          "The tower fell, and the word was never spoken again.", "Its stones still mark the border."}},
    };
}

// Quotes stay as they are because the result is used only as element content, never inside an
// attribute.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

// A group number other than the two above gives an empty list.
std::vector<std::string> loadingCaptions(int group) {
    if (group == kCaptionGroup) {
        return {"Preparing the battle", "Reading the map", "Raising the land", "Reading the game data",
                "Gathering the armies", "Placing the sides", "Loading the pictures", "Sounding the horns"};
    }
    if (group == kSecondCaptionGroup) return {"Drawing the fog", "Almost ready", "Ready"};
    return {};
}

// Controls and the screen are appended without looking for existing ones, so this should run once
// for each source. Only the two string groups are replaced when it runs again.
void addLoadingScreenInterface(InterfaceSource& s) {
    setGroup(s, kCaptionGroup, loadingCaptions(kCaptionGroup));
    setGroup(s, kSecondCaptionGroup, loadingCaptions(kSecondCaptionGroup));
    XciControl background;
    background.id = kBackground;
    background.name = "Loading backdrop";
    background.kind = 6;
    background.style = 21;
    background.width = 800;
    background.height = 600;
    background.colours = {XciColour{16, 12, 8}, XciColour{120, 90, 50}, kNoXciColour};
    s.controls.push_back(background);
    // The control shows an area of one square frame, while percentagePicture stacks all frames in
    // one image.
    s.controls.push_back(picture(kBar, "Loading bar", kPercentageGraphic, kPercentageFrameSize, kPercentageFrameSize));
    s.controls.push_back(label(kCaption, "Loading caption", 300, 2));
    s.controls.push_back(label(kNoteLines, "Loading note", 400, 1));
    s.controls.push_back(label(kHistoryTitle, "History title", 190, 4));
    XciControl row = label(kHistoryRows, "History row", 180, 23);
    // Lowered from the label's 20 to the row spacing, so that neighbouring rows do not overlap.
    row.height = kHistoryRowHeight;
    s.controls.push_back(row);
    s.controls.push_back(picture(kPlayersPanel, "Loading players panel", kLoadingPlayersGraphic, kLoadingPlayersWidth,
                                 kLoadingPlayersHeight));
    s.controls.push_back(label(kPlayerName, "Loading player name", 150, 1));
    s.controls.push_back(label(kPlayerPercent, "Loading player percent", 60, 1));
    s.controls.push_back(picture(kPlayerColour, "Loading player colour", kStripGraphic, kStripWidth, kStripHeight));

    XciScreen screen;
    screen.number = kLoadingScreen;
    screen.name = "Loading";
    screen.ticks = true;
    // The two note lines share one control and lie 20 pixels apart, exactly a label's height. The
    // history title stands 30 pixels above the first row.
    screen.placements = {XciPlacement{kBackground, 0, 0, 0, 0, 0, 0},
                         XciPlacement{kBar, 0, kPercentageX, kPercentageY, 1, 0, 0},
                         XciPlacement{kCaption, 0, 250, 250, 1, 0, 0},
                         XciPlacement{kNoteLines, 0, 200, 280, 1, 0, 0},
                         XciPlacement{kNoteLines, 1, 200, 300, 1, 0, 0},
                         XciPlacement{kHistoryTitle, 0, kHistoryX, kHistoryY - 30, 1, 0, 0},
                         XciPlacement{kPlayersPanel, 0, kLoadingPlayersX, kLoadingPlayersY, 1, 0, 0}};
    for (int32_t i = 0; i < kHistoryRowCount; ++i)
        screen.placements.push_back(XciPlacement{kHistoryRows, i, kHistoryX, kHistoryY + i * kHistoryRowHeight, 2, 0, 0});
    // Six player rows, each with a colour strip, a name and a percentage. Row 5 begins 12 + 5 * 26
    // = 142 pixels below the panel's top.
    for (int32_t side = 0; side < 6; ++side) {
        const int y = kLoadingPlayersY + 12 + side * kPlayerRowHeight;
        // The strip is 12 pixels high and the labels are 20, so an offset of 4 centres it on the
        // text.
        screen.placements.push_back(XciPlacement{kPlayerColour, side, kLoadingPlayersX + 12, y + 4, 2, 0, 0});
        // The columns do not overlap: the strip ends at 37, the name runs from 48 to 198 and the
        // percentage starts at 210.
        screen.placements.push_back(XciPlacement{kPlayerName, side, kLoadingPlayersX + 48, y, 2, 0, 0});
        screen.placements.push_back(XciPlacement{kPlayerPercent, side, kLoadingPlayersX + 210, y, 2, 0, 0});
    }
    s.screens.push_back(screen);
}

// Paints the frames below one another in a single picture, frame k standing for k tenths. The
// picture starts in the border colour, so the six pixels around each inside need no drawing of
// their own.
std::vector<uint32_t> percentagePicture() {
    constexpr int size = kPercentageFrameSize;
    std::vector<uint32_t> rgb(static_cast<size_t>(size * size * kPercentageFrames), kPercentageBorder);
    // The last notch of frame k ends at x = 12 * k + 4, and fill does not clip. The frame size
    // must be at least that for the last frame, or notches run into the next pixel row.
    for (int k = 0; k < kPercentageFrames; ++k) {
        const int top = k * size;
        fill(rgb, size, 6, top + 6, size - 12, size - 12, kPercentageEmpty);
        // The lowest k tenths of the inside filled.
        const int inside = size - 12;
        // Multiplying before dividing keeps the precision: an inside of 52 at k = 5 gives 26,
        // while 52 / 10 * 5 would give 25. Frame 0 gives 0 and stays empty.
        const int filled = inside * k / 10;
        // The top edge moves up as filled grows, so the level rises from the bottom.
        fill(rgb, size, 6, top + 6 + inside - filled, size - 12, filled, kPercentageFill);
        // k notches along the top border.
        for (int notch = 0; notch < k; ++notch) fill(rgb, size, 8 + notch * 12, top + 1, 8, 4, kPercentageFill);
    }
    return rgb;
}

std::vector<CatalogueGraphic> loadingScreenGraphics(const std::string& archive) {
    CatalogueGraphic bar;
    bar.number = kPercentageGraphic;
    bar.name = "Loading bar";
    bar.archive = archive;
    bar.image = "Percentage.bmp";
    bar.width = kPercentageFrameSize;
    // The height covers every frame, unlike the control's height, which is one frame.
    bar.height = kPercentageFrameSize * kPercentageFrames;
    bar.cacheClass = 2;
    // Copied from the bar to keep the same archive and cache class; the fields that differ are set
    // below.
    CatalogueGraphic players = bar;
    players.number = kLoadingPlayersGraphic;
    players.name = "Loading players";
    players.image = "LoadingPlayers.bmp";
    players.width = kLoadingPlayersWidth;
    players.height = kLoadingPlayersHeight;
    return {bar, players};
}

std::vector<ArchiveEntrySource> loadingScreenPictures() {
    std::vector<uint32_t> panel(static_cast<size_t>(kLoadingPlayersWidth * kLoadingPlayersHeight), kPercentageBorder);
    // Leaves a border of three pixels on each side.
    fill(panel, kLoadingPlayersWidth, 3, 3, kLoadingPlayersWidth - 6, kLoadingPlayersHeight - 6, kLoadingPlayersColour);
    std::vector<ArchiveEntrySource> entries(2);
    entries[0].name = "Percentage.bmp";
    entries[0].data = bitmap24Bytes(kPercentageFrameSize, kPercentageFrameSize * kPercentageFrames, percentagePicture());
    entries[1].name = "LoadingPlayers.bmp";
    entries[1].data = bitmap24Bytes(kLoadingPlayersWidth, kLoadingPlayersHeight, panel);
    return entries;
}

// Two 16-bit values, low byte first. Percent 50 and side 3 give the bytes 50, 0, 3, 0.
std::vector<uint8_t> loadingProgressPayload(int16_t percent, int16_t side) {
    // The unsigned casts keep the bit pattern of a negative value, so a side of -1 becomes 255,
    // 255.
    const auto p = static_cast<uint16_t>(percent), s = static_cast<uint16_t>(side);
    return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8)};
}

std::vector<uint8_t> playerLoadedPayload(int16_t side) {
    const auto s = static_cast<uint16_t>(side);
    // The same layout as above with a fixed first value of 1, stored as 1, 0.
    return {1, 0, static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8)};
}

std::string demoHistoryXml() {
    const std::vector<HistoryEntry> entries = historyEntries();
    // The number attribute is taken from the list's size, so it follows when entries are added or
    // removed.
    std::string out = "<?xml version=\"1.0\"?>\r\n<History number=\"" + std::to_string(entries.size()) + "\">\r\n";
    for (const HistoryEntry& entry : entries) {
        out += "  <Entry>\r\n    <Title>" + escaped(entry.title) + "</Title>\r\n";
        for (const std::string& paragraph : entry.paragraphs) out += "    <Text>" + escaped(paragraph) + "</Text>\r\n";
        out += "  </Entry>\r\n";
    }
    return out + "</History>\r\n";
}

// Returns false if the folder or the file cannot be made; without the folder the file is not
// attempted.
bool writeDemoLoadingScreen(const std::string& installFolder) {
    const std::string text = demoHistoryXml();
    return platform::createFolder(installFolder + "/English") &&
           platform::writeFileAtomically(installFolder + "/English/History.xml", text.data(), text.size());
}

}  // namespace datakit
