/*
 * Describes the create-hero and appearance screens, and makes the demo files that go with them.
 * addHeroScreensInterface adds the strings and then both screens to one InterfaceSource; the
 * screens share the portrait picture and the race and class buttons under the same ids. The
 * remaining functions do not depend on it: heroScreenPortraits and voiceNameLines return data for
 * the caller to store, while writeDemoHeroFigures writes the unit sprites and the voice previews
 * to disk itself.
 */
#include "datakit/hero_screens_writer.h"

#include "datakit/image_writers.h"
#include "datakit/sprite_writer.h"
#include "datakit/wav_writer.h"
#include "rules/hero_record.h"
#include "frontend/create_hero_screen.h"
#include "frontend/hero_appearance_screen.h"
#include "frontend/hero_appearance_tables.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datakit {

namespace {

constexpr int32_t kCreateHeroBackdrop = 21601;
constexpr int32_t kAppearanceBackdrop = 21602;
constexpr int kPortraitSide = 98;
constexpr int kButtonWidth = 110, kButtonHeight = 28;

// Sets size, style and fonts but no caption, which stays at the control's default. The height is
// the same for each of these buttons; only the width varies.
XciControl textButton(int32_t id, const char* name, int width) {
    XciControl c;
    c.id = id;
    c.name = name;
    c.kind = 0;
    c.style = 4;
    c.width = width;
    c.height = kButtonHeight;
    c.fonts = {2, 8, 7};  // disabled: the grey label font
    return c;
}

// maxLength is the longest text the field takes. Callers pass the record's field size less one,
// which leaves room for the closing zero in the hero record.
XciControl editField(int32_t id, const char* name, int maxLength) {
    XciControl c;
    c.id = id;
    c.name = name;
    c.kind = 1;
    c.style = 6;
    c.width = 220;
    c.height = 22;
    c.fonts = {2, 0, 0};
    c.colours = {XciColour{20, 16, 12}, XciColour{230, 210, 160}, XciColour{199, 145, 100}};
    c.maxLength = maxLength;
    return c;
}

// Splits a 0xRRGGBB number into channels; the casts cut off the higher bits, so 0x102030 gives 16,
// 32 and 48. The full-screen size lets it cover what was shown before.
XciControl backdrop(int32_t id, const char* name, uint32_t rgb) {
    XciControl c;
    c.id = id;
    c.name = name;
    c.kind = 6;
    c.style = 21;
    c.width = 800;
    c.height = 600;
    const XciColour colour{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    c.colours = {colour, colour, kNoXciColour};
    return c;
}

// Builds on the common picture control and replaces its style: 22 for the portrait, 25 for the
// figure preview.
XciControl picture(int32_t id, const char* name, int32_t graphic, int width, int height, int32_t style) {
    XciControl c = pictureControl(id, name, graphic, width, height);
    c.style = style;
    return c;
}

// Entries are found by position, so the empty strings must stay. The death rules show this:
// captions are at entries 0 and 3, and each rule has two lines of text at twice its number, which
// puts the lines of rule 3 at 6 and 7.
void addStrings(InterfaceSource& s) {
    using namespace frontend;
    setStringEntries(s, kCreateHeroTextGroup, 0,
               {"Create a new hero", "", "Type your hero's name,", "choose a race and a class,", "then press OK.",
                "That name is taken", "A hero of this name already exists,", "or the name is reserved."});
    setStringEntries(s, kAttributeFormatGroup, 0, {"Might %d", "Agility %d", "Wisdom %d", "Spirit %d"});
    setStringEntries(s, kAppearanceTextGroup, 0,
               {"Hero appearance", "Choose a portrait and a figure", "with the arrows, a voice with", "the voice button,",
                "and how your hero dies.", "A password keeps the hero yours."});
    // The names are spread over three groups of eight, eight and four entries, twenty in all.
    setStringEntries(s, 15, 0, {"Human", "Dwarf", "Undead", "Minotaur", "Barbarian", "Orc", "Elf", "Wood elf"});
    setStringEntries(s, 104, 0, {"Kobold", "Fey", "Amazon", "Vampire", "Reaver", "Lizard", "Ratling", "Paladin"});
    setStringEntries(s, 347, 0, {"Jotun", "Quill", "Centaur", "Icari"});
    setStringEntries(s, 103, 0, {"Close", "Closed"});
    setStringEntries(s, 214, 0, kDemoReservedWords);
    setStringEntries(s, 355, 0, {"Open"});
    setStringEntries(s, kDeathRuleCaptionGroup, 0, {"Heroes return", "", "", "Death is final"});
    setStringEntries(s, kDeathRuleTextGroup, 0,
               {"A fallen hero comes back", "after the battle with everything it had.", "", "", "", "",
                "A fallen hero is gone for good,", "but earns double experience from a won battle."});
    setStringEntries(s, 285, 0, {"OK"});
}

// Describes the controls and then places them by id. The pick button is placed twice, number 0
// above number 1, so one description serves for the race and the class.
void addCreateHeroScreen(InterfaceSource& s) {
    using namespace frontend;
    addControlOnce(s, backdrop(kCreateHeroBackdrop, "Create hero backdrop", kCreateHeroColour));
    addControlOnce(s, labelControl(kCreateHeroTitle, "Create hero title", 380, 2));
    addControlOnce(s, labelControl(kCreateHeroNotes, "Create hero notes", 300, 1));
    addControlOnce(s, labelControl(kCreateHeroAttributes, "Hero attribute", 150, 1));
    // One character less than the record's name field, which keeps the last byte for the closing
    // zero.
    addControlOnce(s, editField(kHeroNameField, "Hero name", rules::HeroRecord::kNameSize - 1));
    addControlOnce(s, textButton(kHeroPickButton, "Race and class", 180));
    addControlOnce(s, textButton(kCreateHeroOk, "Create hero OK", kButtonWidth));
    addControlOnce(s, textButton(kCreateHeroBack, "Create hero back", kButtonWidth));
    addControlOnce(s, textButton(kCreateHeroLooks, "Hero appearance", kButtonWidth));
    addControlOnce(s, picture(kHeroPortraitPicture, "Hero portrait", kHeroPortraitGraphic, kPortraitSide, kPortraitSide, 22));
    XciScreen screen;
    screen.number = kCreateHeroScreen;
    screen.name = "Create hero";
    screen.keys = true;
    screen.placements = {
        {kCreateHeroBackdrop, 0, 0, 0, 0, 0, 0},
        {kCreateHeroTitle, 0, 210, 40, 1, 0, 0},
        {kHeroPortraitPicture, 0, kHeroPortraitX, kHeroPortraitY, 1, 0, 0},
        {kHeroNameField, 0, 220, 120, 1, 0, 0},
        {kHeroPickButton, 0, 220, 170, 1, 0, 0},
        {kHeroPickButton, 1, 220, 210, 1, 0, 0},
        {kCreateHeroNotes, 0, 460, 120, 1, 0, 0},
        {kCreateHeroNotes, 1, 460, 140, 1, 0, 0},
        {kCreateHeroNotes, 2, 460, 160, 1, 0, 0},
        {kCreateHeroLooks, 0, 220, 420, 1, 0, 0},
        {kCreateHeroBack, 0, 460, 520, 1, 0, 0},
        {kCreateHeroOk, 0, 600, 520, 1, 0, 0},
    };
    // The four attribute lines stand 24 pixels apart, from y 260 to 332, one for each entry of the
    // attribute format strings.
    for (int32_t i = 0; i < 4; ++i) screen.placements.push_back({kCreateHeroAttributes, i, 220, 260 + 24 * i, 1, 0, 0});
    s.screens.push_back(screen);
}

// Repeats the descriptions of the pick button and the portrait picture with the same values as
// addCreateHeroScreen. One id stands for one control, so a change to either description belongs in
// both places.
void addAppearanceScreen(InterfaceSource& s) {
    using namespace frontend;
    addControlOnce(s, backdrop(kAppearanceBackdrop, "Hero appearance backdrop", kHeroAppearanceColour));
    addControlOnce(s, labelControl(kAppearanceTitle, "Appearance title", 380, 2));
    addControlOnce(s, labelControl(kAppearanceNotes, "Appearance notes", 300, 1));
    addControlOnce(s, labelControl(kDeathRuleText, "Death rule text", 200, 1));
    // The password field follows the same rule as the name: one character less than its place in
    // the record.
    addControlOnce(s, editField(kPasswordField, "Hero password", rules::HeroRecord::kPasswordSize - 1));
    addControlOnce(s, textButton(kHeroPickButton, "Race and class", 180));
    addControlOnce(s, textButton(kAppearancePrevious, "Previous", 40));
    addControlOnce(s, textButton(kAppearanceNext, "Next", 40));
    addControlOnce(s, textButton(kAppearanceOk, "Appearance OK", kButtonWidth));
    addControlOnce(s, textButton(kAppearanceCancel, "Appearance cancel", kButtonWidth));
    addControlOnce(s, picture(kHeroPortraitPicture, "Hero portrait", kHeroPortraitGraphic, kPortraitSide, kPortraitSide, 22));
    addControlOnce(s, picture(kHeroPreviewDraw, "Hero figure preview", 0, 200, 200, 25));
    XciScreen screen;
    screen.number = kHeroAppearanceScreen;
    screen.name = "Hero appearance";
    screen.ticks = true;
    screen.keys = true;
    // Number 0 of the arrow buttons belongs to the portrait, number 1 to the figure. Below the 98
    // pixel portrait, Next starts at 98 - 40 = 58 so that its right edge meets the portrait's. The
    // 200 by 200 preview is centred across kPreviewX and reaches from 120 above kPreviewY to 80
    // below it; its arrows follow 20 pixels lower, one on either side of the centre.
    screen.placements = {
        {kAppearanceBackdrop, 0, 0, 0, 0, 0, 0},
        {kAppearanceTitle, 0, 210, 40, 1, 0, 0},
        {kHeroPortraitPicture, 0, kHeroPortraitX, kHeroPortraitY, 1, 0, 0},
        {kAppearancePrevious, 0, kHeroPortraitX, kHeroPortraitY + 110, 1, 0, 0},
        {kAppearanceNext, 0, kHeroPortraitX + 58, kHeroPortraitY + 110, 1, 0, 0},
        {kHeroPreviewDraw, 0, kPreviewX - 100, kPreviewY - 120, 1, 0, 0},
        {kAppearancePrevious, 1, kPreviewX - 60, kPreviewY + 100, 2, 0, 0},
        {kAppearanceNext, 1, kPreviewX + 20, kPreviewY + 100, 2, 0, 0},
        {kHeroPickButton, 0, 60, 290, 1, 0, 0},
        {kHeroPickButton, 1, 60, 330, 1, 0, 0},
        {kPasswordField, 0, 60, 380, 1, 0, 0},
        {kAppearanceCancel, 0, 460, 520, 1, 0, 0},
        {kAppearanceOk, 0, 600, 520, 1, 0, 0},
    };
    // Five notes for the five strings after the title, at y 80 to 160, and beside them in the same
    // loop five lines for the death rule, at y 330 to 410.
    for (int32_t i = 0; i < 5; ++i) {
        screen.placements.push_back({kAppearanceNotes, i, 200, 80 + 20 * i, 1, 0, 0});
        screen.placements.push_back({kDeathRuleText, i, 300, 330 + 20 * i, 1, 0, 0});
    }
    s.screens.push_back(screen);
}

}  // namespace

void addHeroScreensInterface(InterfaceSource& source) {
    addStrings(source);
    addCreateHeroScreen(source);
    addAppearanceScreen(source);
}

// Draws a simple bitmap for each demo portrait number and returns the entries without writing
// them.
std::vector<ArchiveEntrySource> heroScreenPortraits() {
    std::vector<ArchiveEntrySource> entries;
    for (int number : kDemoHeroScreenPortraits) {
        // A face whose shade follows the number, on a ground of the create-hero screen's colour.
        std::vector<uint32_t> rgb(static_cast<size_t>(kPortraitSide * kPortraitSide), kCreateHeroColour);
        // Changes the lowest channel alone: at most 63 is added to 0x60, so nothing carries over.
        // Number 2 gives 74 % 64 = 10 and the face 0xC0806A. As 37 is odd, up to 64 consecutive
        // numbers get different shades.
        const uint32_t face = 0xC08060 + static_cast<uint32_t>((number * 37) % 64);
        for (int y = 0; y < kPortraitSide; ++y) {
            for (int x = 0; x < kPortraitSide; ++x) {
                const int dx = x - kPortraitSide / 2, dy = y - 40;
                // A filled circle of radius 24 around x 49, y 40, a little above the middle;
                // comparing squares avoids the root.
                if (dx * dx + dy * dy <= 24 * 24) rgb[static_cast<size_t>(y * kPortraitSide + x)] = face;
            }
        }
        char name[32];
        // Pads to two digits, so number 7 becomes Portrait07.bmp.
        std::snprintf(name, sizeof name, "Portrait%02d.bmp", number);
        entries.push_back({name, bitmap24Bytes(kPortraitSide, kPortraitSide, rgb)});
    }
    return entries;
}

// Writes one sprite archive for each side and then one sound archive for each of the first two
// voice sets. Assets is created before Sides because the one lies in the other. After a failure
// the loops go on building data, but nothing more is written.
bool writeDemoHeroFigures(const std::string& installFolder) {
    const std::string sides = installFolder + "/Assets/Sides/";
    struct Figure {
        const char* archive;
        std::vector<const char*> codes;
    };
    bool ok = platform::createFolder(installFolder + "/Assets") && platform::createFolder(sides);
    for (const Figure& f : {Figure{"SideH.xcr", {"AHHX", "AHH0"}}, Figure{"SideD.xcr", {"ADHX"}}}) {
        std::vector<ArchiveEntrySource> entries;
        for (const char* code : f.codes) {
            std::vector<ArchiveEntrySource> files = demoUnitSpriteEntries(code, 2, false);
            // Gathers the files of several unit codes into one archive, as SideH.xcr holds both
            // AHHX and AHH0. They can be moved, since the list they come from ends with this pass.
            std::move(files.begin(), files.end(), std::back_inserter(entries));
        }
        ok = ok && writeArchive(sides + f.archive, entries);
    }
    // A short falling tone for each voice set's preview.
    for (int n : {0, 1}) {
        WavSound sound;
        for (int i = 0; i < 2205; ++i) {
            // The factor falls from 1 to about a half over the 2205 samples. Because it is
            // multiplied by the running time in the sine, the tone heard falls twice as fast, from
            // 440 or 330 Hz to almost nothing at the end.
            const double pitch = (n == 0 ? 440.0 : 330.0) * (1.0 - i / 4410.0);
            // The peak of 8000 stays well inside the 16-bit range, so the cast cannot overflow.
            sound.samples.push_back(static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * pitch * i / sound.sampleRate)));
        }
        char name[32];
        // The frontend supplies both the sound's name and, below, the archive's, so the files are
        // found under the names the game itself asks for. voiceSet(n) is used without a check and
        // must know sets 0 and 1.
        frontend::voicePreviewSound(n, name, sizeof name);
        ArchiveEntrySource entry{name, wavBytes(sound)};
        ok = ok && writeArchive(sides + frontend::voiceSet(n)->archive + "en.xcr", {entry});
    }
    return ok;
}

// Pairs a key with a name for each voice set, numbered from 0 with three digits: the first line is
// [VOICE_NAME000] with "Knight". The table has 24 names; if kMaxVoiceSets grows, it needs as many,
// because the missing ones would be null pointers and a string cannot be made from those.
std::vector<std::pair<std::string, std::string>> voiceNameLines() {
    static const char* const kNames[frontend::kMaxVoiceSets] = {
        "Knight",  "Thane",    "Ghoul",   "Bull",     "Chieftain", "Warboss", "Ranger", "Warden",
        "Tinker",  "Fey",      "Warrior", "Count",    "Deep",      "Gruff",   "Bright", "Calm",
        "Sly",     "Booming",  "Rasping", "Gentle",   "Stern",     "Eager",   "Weary",  "Proud",
    };
    std::vector<std::pair<std::string, std::string>> lines;
    char key[32];
    for (int n = 0; n < frontend::kMaxVoiceSets; ++n) {
        std::snprintf(key, sizeof key, "[VOICE_NAME%03d]", n);
        lines.push_back({key, kNames[n]});
    }
    return lines;
}

}  // namespace datakit
