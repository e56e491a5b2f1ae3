// Fuzzes the game text reader, the value look-ups and the text fitting over the texts read, and
// the spell texts loader over the same input as either revision's spell text file (with a
// narrow or a wide text measure, so that lines reach the fields' limits both ways).
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/text_fitting.h"
#include "core/text_metrics.h"
#include "fuzz_files.h"
#include "spells/spell_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

platform::MemoryFile lookUpFile;

// The language folder becomes a fresh scratch folder whose look-up file is the input.
void useScratchLanguageFolder() {
    const auto folder = fuzzfiles::scratchFolder("game-text");
    fuzzfiles::linkTo(lookUpFile, folder / "Items.txt");
    fuzzfiles::linkTo(lookUpFile, folder / "Spells35.txt");
    fuzzfiles::linkTo(lookUpFile, folder / "Spells.txt");
    const std::string path = folder.string() + "/";
    char* target = core::languageSelection().folder;
    if (path.size() >= sizeof core::languageSelection().folder) std::abort();  // a shorter TMPDIR is needed
    std::memcpy(target, path.c_str(), path.size() + 1);
}

void exerciseText(const char* text, const char* other, uint8_t knobs) {
    const int width = 20 + knobs * 3;
    core::WrappedLines lines;
    core::wrapText(text, {other, other, nullptr, "", text, other, other}, 0, width, knobs % 20 - 2, knobs & 1, lines);
    core::wrapText(text, 0, width, 16, (knobs & 2) != 0, lines);

    char joined[1100];
    core::wrapTextJoined(0, text, joined, sizeof joined, width);

    char line[64];
    const char* rest = text;
    for (int i = 0; rest && i < 40; ++i) rest = core::fitWordsToWidth(0, rest, width, line, sizeof line);
    for (int i = 0; i < 4; ++i) core::nthWord(text, i * knobs, line, sizeof line);

    char replaced[512];
    std::strncpy(replaced, text, sizeof replaced - 1);
    replaced[sizeof replaced - 1] = '\0';
    std::string pattern(other, std::min<size_t>(std::strlen(other), 3));
    core::replaceAllInText(replaced, sizeof replaced, pattern.c_str(), text);
    core::replaceAllInText(replaced, 16, " ", other);
}

// Looks keys up in the input read as look-up files (a few, as each look-up reads the file).
void lookUp(const char* key, const char* other) {
    char value[48];
    core::lookupBracketedValue("Items.txt", key, value, sizeof value);
    core::lookupTabbedValue("Items.txt", other, value, static_cast<int>(sizeof value) - 1);
}

int narrowWidth(int, const char* text) { return static_cast<int>(std::strlen(text)) * 2; }

template <size_t N>
void requireTerminated(const char (&field)[N], size_t limit = N - 1) {
    if (strnlen(field, N) > limit) std::abort();
}

// Every field of the loaded texts is terminated within what it may hold.
void loadSpellTexts(uint8_t knobs) {
    static spells::SpellTexts texts;
    core::setTextWidthSource(knobs & 8 ? narrowWidth : nullptr);
    spells::loadSpellTexts(texts, knobs & 16 ? core::RevisionId::Earlier : core::RevisionId::Current);
    core::setTextWidthSource(nullptr);
    for (int i = 0; i < spells::kSpellSchoolMax; ++i) {
        requireTerminated(texts.schoolPlural[i]);
        requireTerminated(texts.schoolSingular[i]);
    }
    for (const spells::SpellText& spell : texts.spells) {
        requireTerminated(spell.name);
        for (const auto& line : spell.lines) requireTerminated(line);
    }
    for (int i = 0; i < spells::kSpellDialogTextCount; ++i)
        requireTerminated(texts.dialogTexts[i], static_cast<size_t>(spells::spellDialogTextCapacity(i)));
    requireTerminated(texts.hotkeyText);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useScratchLanguageFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::asMemoryFile(lookUpFile, data, size);
    core::parseGameText(reinterpret_cast<const char*>(data), size);
    const uint8_t spellKnobs = size > 1 ? data[size - 2] : 0;
    // One input in eight: the loader looks each of its 370 keys up in the whole file.
    if ((spellKnobs & 0xE0) == 0xE0) loadSpellTexts(spellKnobs);

    const int count = core::gameTextTable().count();
    const uint8_t knobs = size > 0 ? data[size - 1] : 0;
    char copy[80];
    for (int number : {-1, count, count + 1, 65536, -2147483647 - 1, 2147483647}) core::gameText(number, copy, 79);
    int exercised = 0;
    const int checked = std::min(count, 2048);
    for (int number = 0; number < checked; ++number) {
        const char* text = core::gameText(number);
        core::gameText(number, copy, number % 80);
        if (!*text || exercised >= 24) continue;
        const char* other = core::gameText((number * 7 + 1) % count);
        exerciseText(text, other, static_cast<uint8_t>(knobs + number));
        if (exercised < 3) lookUp(text, other);
        ++exercised;
    }
    core::freeGameText();
    return 0;
}
