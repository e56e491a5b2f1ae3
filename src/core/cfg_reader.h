#pragma once
// The line reader of sectioned ".cfg" text files: sections begin with a line "[NAME]", lines
// beginning with "/" are comments, lines of nothing but spaces are blank; every other line is a
// content line. All operations take a stream opened for reading in text mode and move its read
// position.
#include "platform/files.h"

#include <cstdint>

namespace core {

constexpr int kCfgLineSize = 512;  // buffers for readCfgLine hold at least this many characters

// Rewinds and reads raw lines until one begins with exactly the characters of header
// (case-sensitive); the read position is then at the line after it. False at the end of the file.
bool seekCfgSection(platform::Stream* file, const char* header);

// The next content line (comment and blank lines skipped) without its line break, into line
// (kCfgLineSize characters). Lines longer than 511 characters come back in pieces. False at the
// end of the file.
bool readCfgLine(platform::Stream* file, char* line);

// Counts the content lines of a section up to the next line that begins with "[". False when the
// section is missing (count untouched) or the file ends first (count holds the lines counted).
// The count is 32-bit: a section of more than 32,767 rows is counted in full, and the table
// readers keep what their tables can hold.
bool countCfgSection(platform::Stream* file, const char* header, int32_t& count);

// Finds the first content line of the file that begins with key (case-sensitive, or not when
// ignoreCase is set) and copies the text after the key and one separator character into out:
// with outLength 1 just that one character, otherwise at most outLength - 1 characters padded
// with terminators up to out[outLength - 1]. False, with out empty, when no line begins with key.
bool readKeyedLine(platform::Stream* file, const char* key, char* out, uint16_t outLength, bool ignoreCase);

}  // namespace core
