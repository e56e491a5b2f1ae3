/*
 * Holds the demo's tutorial messages and writes them as a cfg file and as separate text files, and
 * draws one numbered picture per message. The text constants feed both the written files and
 * tutorialTextOf, which gives the text a reader should end up with, so the two agree as long as
 * both use the same constants. The pictures go another way: they are returned as archive entries
 * for the caller to store.
 */
#include "datakit/tutorial_texts.h"

#include <cstdio>

#include "datakit/cfg_table_writer.h"
#include "datakit/image_writers.h"
#include "datakit/pixel_font.h"
#include "platform/files.h"

namespace datakit {

namespace {

// Colours are 0xRRGGBB; this one marks the corner pixels that are keyed out.
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kFrameColour = 0x3A2614;
constexpr uint32_t kNumberColour = 0xF0E6C8;
constexpr uint32_t kPictureColours[3] = {0x2E6E9E, 0x4E8A3A, 0x9E3A2E};

const char* const kOpeningText =
    "Welcome, commander. Your footmen wait by the keep. Click one of them to choose it.";
const char* const kWalkText = "Well done. Now lead the footman to the marked ground west of the keep.";
const char* const kFightText =
    "Three miners of the enemy dig past the lake to the south-east. Strike them down to win.";
const char* const kOpeningBalloon = "At(120,380) Corner(1) To(340,300) \"Your footmen stand here.\"";
const char* const kFightBalloon = "At(90,420) Corner(3) To(360,330) \"The miners are south-east of you.\"";

// Pads the number to two digits: message 1 gives "TUT01.bmp". The name must match between the
// catalogue graphic and the archive entries, so both take it from here.
std::string pictureName(int message) {
    char name[16];
    std::snprintf(name, sizeof name, "TUT%02d.bmp", message);
    return name;
}

bool writeText(const std::string& path, const std::string& content) {
    return platform::writeFileAtomically(path, content.data(), content.size());
}

}  // namespace

std::vector<std::pair<std::string, std::string>> tutorialCfgLines() {
    return {
        // Stands behind the data folder's text of the same name.
        {"[TUT01_TEXT]", "This line is not shown: the data folder holds the opening's text."},
        {"[TUT02_TEXT]", kWalkText},
        {"[TUT03_TEXT]", kFightText},
        {"[TUT01B_TEXT]", kOpeningBalloon},
    };
}

// The comment line ends in CR LF, so the first key starts on a line of its own.
std::string tutorialCfgText() { return "// Tutorial messages\r\n" + keyedFileContent(tutorialCfgLines()); }

std::vector<std::pair<std::string, std::string>> tutorialDataTexts() {
    // Both end in blanks and line breaks, which the readers leave out.
    return {{"TUT01.txt", std::string(kOpeningText) + " \r\n\r\n"}, {"TUT03B.txt", std::string(kFightBalloon) + "\r\n"}};
}

// The names kept in the data folder are tested first, as their files take the place of cfg lines.
// Without that test "TUT01" would return the cfg's stand-behind line. Other names are wrapped into
// a key, "TUT02" into "[TUT02_TEXT]", and the result carries none of the blanks added to the
// files.
std::string tutorialTextOf(const std::string& name) {
    if (name == "TUT01") return kOpeningText;
    if (name == "TUT03B") return kFightBalloon;
    for (const auto& [key, text] : tutorialCfgLines())
        if (key == "[" + name + "_TEXT]") return text;
    return "";
}

CatalogueGraphic tutorialPictureGraphic(const std::string& archive) {
    return keyedPictureGraphic(kTutorialPictureGraphic, "Tutorial picture", archive, pictureName(1), kTutorialPictureWidth,
                               kTutorialPictureHeight);
}

uint32_t tutorialPictureColour(int message) {
    // Messages count from 1 but the table from 0; a number outside 1 to 3 gets the frame colour
    // instead of reading past the table.
    return message >= 1 && message <= 3 ? kPictureColours[message - 1] : kFrameColour;
}

std::vector<ArchiveEntrySource> tutorialPictures() {
    std::vector<ArchiveEntrySource> entries;
    constexpr int w = kTutorialPictureWidth, h = kTutorialPictureHeight;
    for (int message = 1; message <= 3; ++message) {
        // Keyed corners, a frame and the message's colour with its number in the middle.
        std::vector<uint32_t> rgb(static_cast<size_t>(w) * h, kFrameColour);
        // Drops points outside the picture, so the drawing below cannot write beyond the buffer.
        auto put = [&](int x, int y, uint32_t colour) {
            if (x >= 0 && y >= 0 && x < w && y < h) rgb[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = colour;
        };
        // The buffer starts in the frame colour, so leaving out four pixels on each side makes the
        // frame; the inner field is 120 x 152.
        for (int y = 4; y < h - 4; ++y)
            for (int x = 4; x < w - 4; ++x) put(x, y, tutorialPictureColour(message));
        // Keys three pixels at each end of the top and bottom rows: x 0 to 2 and 125 to 127, in
        // rows 0 and 159.
        for (int i = 0; i < 3; ++i)
            for (const int x : {i, w - 1 - i})
                for (const int y : {0, h - 1}) put(x, y, kKey);
        constexpr int scale = 6;
        // Half of the space left over on each axis centres the number, whatever its width.
        drawPixelNumber(message, (w - pixelNumberWidth(message, scale)) / 2, (h - kPixelGlyphHeight * scale) / 2, scale,
                        [&](int x, int y) { put(x, y, kNumberColour); });
        ArchiveEntrySource entry{pictureName(message), bitmap24Bytes(w, h, rgb)};
        entry.verify = false;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool writeDemoTutorialTexts(const std::string& installFolder) {
    const std::string root = installFolder + "/";
    // The install folder is made before the two folders inside it, and a failure skips the rest.
    bool ok = platform::createFolder(installFolder) && platform::createFolder(root + "English") &&
              platform::createFolder(root + "Data");
    ok = ok && writeText(root + kTutorialCfgFile, tutorialCfgText());
    // After a failure the remaining texts are skipped, but files already written stay.
    for (const auto& [name, text] : tutorialDataTexts()) ok = ok && writeText(root + "Data/" + name, text);
    return ok;
}

}  // namespace datakit
