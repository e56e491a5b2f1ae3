/*
 * Builds the demo data for the options and credits screens: their strings, controls and
 * placements, a round-mark picture for the page buttons, a table of game texts, a credits document
 * and a retitled soundtrack file. addOptionsInterfaces sets the strings, then appends the controls
 * and last the two screens, whose placements refer to those controls by id. The page buttons'
 * catalogue entry and their picture come from separate functions that have to agree on file name
 * and size. Nothing is kept between calls.
 */
#include "datakit/options_screen_writer.h"

#include <cstdint>
#include <vector>

#include "datakit/demo_sound_writer.h"
#include "datakit/image_writers.h"

namespace datakit {
namespace {

constexpr int32_t kOptionsScreen = 281, kCreditsScreen = 360;
// The captions of the screens' OK, Cancel and Credits buttons.
constexpr int32_t kButtonCaptionGroup = 261;
// Each id is used twice, once to define the control and once or more to place it, so both uses go
// through the constant.
constexpr int32_t kOk = 75, kCancel = 76, kCredits = 315, kPageButtons = 239, kRows = 328, kPageFrame = 224;
constexpr int32_t kSystemLabels = 12007, kTitleLabel = 12026;
constexpr int32_t kOptionsPanel = 28101, kCreditsPanel = 36001, kCreditsDraw = 21530;
constexpr int32_t kPageRadioGroup = 9;

XciControl textButton(int32_t id, const char* name, int width, int group, int index) {
    XciControl c = xciControl(id, name, 0, 4, width, 26);
    c.fonts = {2, 8, 7};
    c.captionGroup = group;
    c.captionIndex = index;
    return c;
}

// The screen's mark goes into the first colour, so a screenshot shows which backdrop was drawn;
// the other two colours are the same for both screens.
XciControl panel(int32_t id, const char* name, XciColour mark) {
    XciControl c = xciControl(id, name, 6, 21, 800, 600);
    c.colours = {mark, XciColour{199, 145, 100}, kNoXciColour};
    return c;
}


void addStrings(InterfaceSource& s) {
    setStringEntries(s, 0, 1, {"", "", "Options"});
    setStringGroup(s, 171, {"800 x 600", "1024 x 768"});
    setStringGroup(s, 258, {"1280 x 1024", "1600 x 1200"});
    // The order is fixed by the textButton calls below, which ask for index 0 for OK, 1 for Cancel
    // and 2 for Credits.
    setStringGroup(s, kButtonCaptionGroup, {"OK", "Cancel", "Credits"});
    setStringGroup(s, 259, {"Game", "Graphics", "Sound"});
    // Memory takes a whole number (%d) while processor and version take text (%s), so whatever
    // fills these in has to pass matching types.
    setStringEntries(s, 260, 0, {"", "", "", "", "Processor: %s", "Memory: %d MB", "Version %s"});
    // Settings with a value have one text with a %s; on/off settings have a complete text for each
    // state.
    setStringGroup(s, 263, {"Help: full", "Help: some", "Help: none", "Scroll rate: %s", "Game speed: %s",
                      "Group movement: on", "Group movement: off"});
    setStringGroup(s, 264, {"1", "2", "3", "4", "5", "off", "on"});
    setStringGroup(s, 265, {"silent", "low", "medium", "high", "full"});
    // The empty text holds index 5, so that particles and decals stay at 6 and 7.
    setStringGroup(s, 266, {"Resolution: %s", "Shadows: %s", "Animation: %s", "Blood: %s", "Gamma: %s", "",
                      "Particles: %s", "Decals: %s"});
    setStringGroup(s, 267, {"Lighting: %s", "Mouse effects: on", "Mouse effects: off"});
    setStringGroup(s, 268, {"", "Ambience: %s", "Footsteps: %s", "Volume: %s", "Music: %s", "Combat sounds: %s",
                      "Reverb: %s"});
    setStringGroup(s, 269, {"Speech: none", "Speech: some", "Speech: all", "Build-up: on", "Build-up: off",
                      "Heartbeat: on", "Heartbeat: off"});
    setStringGroup(s, 270, {"1", "2", "3", "4", "5", "low", "medium", "high"});
    setStringGroup(s, 274, {"Space pauses: on", "Space pauses: off", "Right-click menu: on", "Right-click menu: off"});
    setStringEntries(s, 312, 2, {"Tips: on", "Tips: off"});
    setStringGroup(s, 346, {"Floating text: on", "Floating text: off"});
}

}  // namespace

// Appends to the source without looking for earlier entries, so a second call on the same source
// would add the controls and screens again.
void addOptionsInterfaces(InterfaceSource& s) {
    addStrings(s);
    s.controls.push_back(panel(kOptionsPanel, "Options backdrop", kOptionsScreenMark));
    s.controls.push_back(panel(kCreditsPanel, "Credits backdrop", kCreditsScreenMark));
    // Takes its height from the constant that also sets the height of one picture row, so that
    // button and mark stay the same size.
    XciControl page = xciControl(kPageButtons, "Options page", 0, 0, 120, kOptionsPageHeight);
    page.fonts = {2, 8, 7};
    page.graphic = kOptionsPageGraphic;
    page.radioGroup = kPageRadioGroup;
    s.controls.push_back(page);
    XciControl row = textButton(kRows, "Options row", 360, -1, 0);
    // Lower than the 26 of the other text buttons: the rows are placed 25 apart, which leaves one
    // pixel between them.
    row.height = 24;
    s.controls.push_back(row);
    XciControl frame = xciControl(kPageFrame, "Options page frame", 6, 18, 400, 260);
    frame.colours = {XciColour{199, 145, 100}, kNoXciColour, kNoXciColour};
    s.controls.push_back(frame);
    XciControl info = xciControl(kSystemLabels, "System information", 4, 0, 300, 20);
    info.fonts = {1, 0, 0};
    s.controls.push_back(info);
    XciControl title = xciControl(kTitleLabel, "Options title", 4, 0, 300, 24);
    title.fonts = {4, 0, 0};
    s.controls.push_back(title);
    s.controls.push_back(textButton(kOk, "OK", 100, kButtonCaptionGroup, 0));
    s.controls.push_back(textButton(kCancel, "Cancel", 100, kButtonCaptionGroup, 1));
    s.controls.push_back(textButton(kCredits, "Credits", 100, kButtonCaptionGroup, 2));
    s.controls.push_back(xciControl(kCreditsDraw, "Credits page", 7, 25, 800, 600));

    XciScreen options;
    options.number = kOptionsScreen;
    options.name = "Options";
    options.moves = options.ticks = options.keys = true;
    options.placements = {XciPlacement{kOptionsPanel, 0, 0, 0, 0, 0, 0},
                          XciPlacement{kTitleLabel, 0, 250, 30, 1, 0, 0},
                          XciPlacement{kPageFrame, 0, 40, 110, 1, 0, 0}};
    // One control placed three times, told apart by the second number. The buttons start at x 50,
    // 180 and 310; at 120 wide they leave gaps of 10.
    for (int32_t i = 0; i < 3; ++i) options.placements.push_back(XciPlacement{kPageButtons, i, 50 + 130 * i, 75, 2, 0, 0});
    // The tops run from 118 to 343, so the last row ends at 367, inside the frame that spans 110
    // to 370.
    for (int32_t i = 0; i < 10; ++i) options.placements.push_back(XciPlacement{kRows, i, 60, 118 + 25 * i, 2, 0, 0});
    for (int32_t i = 0; i < 3; ++i) options.placements.push_back(XciPlacement{kSystemLabels, i, 470, 130 + 24 * i, 2, 0, 0});
    options.placements.push_back(XciPlacement{kOk, 0, 470, 500, 2, 0, 0});
    options.placements.push_back(XciPlacement{kCancel, 0, 590, 500, 2, 0, 0});
    options.placements.push_back(XciPlacement{kCredits, 0, 530, 440, 2, 0, 0});
    s.screens.push_back(options);

    XciScreen credits;
    credits.number = kCreditsScreen;
    credits.name = "Credits";
    credits.moves = credits.ticks = credits.keys = true;
    // The OK button is the same control as on the options screen, placed at another position.
    credits.placements = {XciPlacement{kCreditsPanel, 0, 0, 0, 0, 0, 0}, XciPlacement{kCreditsDraw, 0, 0, 0, 1, 0, 0},
                          XciPlacement{kOk, 0, 350, 540, 2, 0, 0}};
    s.screens.push_back(credits);
}

// The height covers all eight rows, 8 x 26 = 208 pixels, as in optionsPagePicture.
CatalogueGraphic optionsPageGraphic(const std::string& archive) {
    return keyedPictureGraphic(kOptionsPageGraphic, "Options page mark", archive, "OptionsPage.bmp", kOptionsPageMarkWidth,
                               kOptionsPageHeight * 8);
}

ArchiveEntrySource optionsPagePicture() {
    constexpr uint32_t kKey = 0xFF00FF;
    const int width = kOptionsPageMarkWidth, height = kOptionsPageHeight;
    std::vector<uint32_t> rgb(static_cast<size_t>(width * height * 8), kKey);
    // The row number is the state plus 4 when the mark is set: row 6 is state 2, pressed, with the
    // mark set.
    for (int row = 0; row < 8; ++row) {
        const int state = row % 4;
        const bool set = row >= 4;
        // Normal gold, highlighted light, pressed dark, disabled grey.
        const uint32_t ring = state == 0 ? 0xC79164 : state == 1 ? 0xFFE0A0 : state == 2 ? 0x8C6440 : 0x707070;
        const uint32_t dot = state == 3 ? 0x909090 : 0xFFDC78;
        // Both sizes are even, so the centre falls between pixels, at (8.5, 12.5), and the mark
        // comes out symmetrical.
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                uint32_t colour = kKey;
                // Later tests overwrite earlier ones: first the dark disc, then the ring from 5.5
                // to 7, then the dot up to 3.5. Between dot and ring the disc stays visible, and
                // beyond 7 the colour key remains. Pixel (8, 12) has d2 = 0.5, so it is dark in a
                // clear row and dot-coloured in a set one.
                if (d2 <= 7.0 * 7.0) colour = 0x281C10;
                if (d2 <= 7.0 * 7.0 && d2 >= 5.5 * 5.5) colour = ring;
                if (set && d2 <= 3.5 * 3.5) colour = dot;
                rgb[static_cast<size_t>((row * height + y) * width + x)] = colour;
            }
        }
    }
    ArchiveEntrySource entry{"OptionsPage.bmp", bitmap24Bytes(width, height * 8, rgb)};
    entry.verify = false;
    return entry;
}

// The numbers are map keys, so a repeated one would lose a text. The two voice names each appear
// under two numbers.
std::map<int, std::string> optionsGameTexts() {
    return {{294, "None"},      {328, "Slowest"},   {329, "Slow"},     {330, "Medium"},   {331, "Fast"},
            {332, "Fastest"},   {333, "Off"},       {334, "Low"},      {335, "High"},     {336, "Full"},
            {337, "Some"},      {338, "All"},       {339, "Options"},  {340, "Scroll rate"}, {341, "Volume"},
            {342, "Music"},     {343, "Gamma"},     {344, "No gamma control"}, {345, "Help"},
            {751, "Announcer"}, {752, "Herald"},    {763, "Announcer"}, {764, "Herald"}};
}

std::string demoCreditsXml() {
    // Pairs of line type and text; an empty type marks a plain line.
    const char* const lines[][2] = {
        {"heading", "Morvanth Valdrekon III"}, {"", "Demo data set"}, {"blank", ""},
        {"heading", "Design"}, {"heading", "Lead"}, {"", "A. Fenwick"}, {"", "B. Harrow"}, {"", "C. Lisle"},
        {"blank", ""}, {"heading", "Programming"}, {"", "D. Marsh"}, {"", "E. Nolan"}, {"", "F. Orme"},
        {"", "G. Pryce"}, {"", "H. Quill"}, {"", "I. Rook"}, {"", "J. Sable"}, {"", "K. Thorne"},
        {"", "L. Umber"}, {"", "M. Vane"},
    };
    std::string xml = "<?xml version=\"1.0\"?>\r\n<Credits>\r\n";
    for (const auto& line : lines) {
        xml += "  <Line";
        // An empty type begins with the terminating zero, so such a line gets no type attribute at
        // all.
        if (line[0][0]) xml += std::string(" type=\"") + line[0] + "\"";
        // The text is written unescaped, so the table must not contain XML's special characters
        // such as the ampersand.
        xml += std::string(">") + line[1] + "</Line>\r\n";
    }
    return xml + "</Credits>\r\n";
}

// Replaces what stands between the first "Title=" and the next line end; the rest of the demo
// configuration is kept.
std::string soundtrackIni(const std::string& title) {
    std::string text = demoSoundtrackConfig();
    const size_t start = text.find("Title=");
    const size_t end = text.find("\r\n", start);
    // 6 is the length of "Title=". With start 10 and end 20, the 4 characters from 16 are
    // replaced. If the key or a line end after it is not found, the text is returned unchanged.
    if (start != std::string::npos && end != std::string::npos) text.replace(start + 6, end - start - 6, title);
    return text;
}

}  // namespace datakit
