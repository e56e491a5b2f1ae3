#pragma once
// The numbered game texts of the selected language, and two look-ups of values by key in
// other text files of the language folder.
//
// The game text file ("%sGAME35.TXT" in the language folder) holds the number of texts on its
// first line, then one line per text: "[NNNN] text". The text starts at the eighth character of
// its line; lines are read in pieces of at most 254 characters, as a 255-byte line buffer reads
// them, and pieces shorter than 7 characters are skipped.
#include <cstddef>

namespace core {

// Texts numbered 0 to count - 1; every entry is null or points into one block holding the
// texts one after another, each terminated.
class GameTextTable {
public:
    // The most texts a table holds; a larger count on the first line is cut to it.
    static constexpr int kMaxCount = 65536;

    GameTextTable() = default;
    ~GameTextTable();
    GameTextTable(const GameTextTable&) = delete;
    GameTextTable& operator=(const GameTextTable&) = delete;

    // Replaces the table with the texts of a game text file's content; false (and an empty
    // table) for empty content, a count of 0 or less, or an exhausted heap.
    bool parse(const char* data, size_t size);
    // The same for the content of a file; false also when it is missing or empty.
    bool load(const char* path);
    void clear();

    int count() const { return count_; }
    // The text, or the empty text when the number is missing or out of range.
    const char* text(int number) const;

private:
    bool takeContent(char* block, size_t size);

    int count_ = 0;
    const char** index_ = nullptr;
    char* block_ = nullptr;
};

// The program's table.
GameTextTable& gameTextTable();

// Fills the program's table from the game text file of the language folder; true on success.
bool loadGameText();
// Fills the program's table from a game text file's content (the core of loadGameText).
bool parseGameText(const char* data, size_t size);
void freeGameText();

// The text, or the empty text when it is missing.
const char* gameText(int number);
// Copies at most maxLength characters of the text into out (which holds maxLength + 1 bytes),
// always terminated, and returns out. A negative maxLength writes nothing.
char* gameText(int number, char* out, int maxLength);

// In the file fileName of the language folder, finds the first line "<key> <value>" whose key
// equals key without regard to case, copies the value into out (outSize bytes, cut and
// terminated) and returns true; false, with out unchanged, when no line matches. When the
// file cannot be opened, copies key itself and returns true.
bool lookupBracketedValue(const char* fileName, const char* key, char* out, size_t outSize);

// In the file fileName of the language folder, finds the first line "key<tab>value" whose key
// equals key exactly and copies the value, cut to maxLength characters (1023 when maxLength is
// negative), into out, which holds that many characters and the terminator. out is empty when
// the file or the key is missing. Returns out.
char* lookupTabbedValue(const char* fileName, const char* key, char* out, int maxLength);

}  // namespace core
