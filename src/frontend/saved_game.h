#pragma once
// Saved games: one file per hero ("%s\%s.ZQ3" in the saved-games folder, by the hero's safe
// name), written plain into the work file "System.tmp" of the temporary folder as the 84,040-byte
// header and the chunks of the game in play, then enciphered block by block (2048 bytes, each
// behind the CRC-32 of its enciphered bytes) into a temporary file in the saves folder that is
// renamed over the saved game once complete, so a failed save keeps the old one.
//
// The loader deciphers and checks the whole file (every block, every chunk head, the chunk order,
// the fixed sizes, the revision) before it touches the game in play; a file refused then leaves
// the running game as it was.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "ui/save_header.h"
#include "world/save_chunk.h"

namespace core {
struct AdvancedOptions;
}

namespace frontend {

constexpr size_t kSaveBlockSize = 2048;
constexpr size_t kSaveHeaderSizeBytes = ui::kSaveHeaderSize;
constexpr const char* kSaveWorkFileName = "System.tmp";
// The chunks this file owns beside the header, with their size words.
constexpr uint32_t kCampaignTag = world::chunkTag("SGCC");
constexpr uint32_t kCampaignChunkSize = 72;
constexpr uint32_t kScenarioHeaderTag = world::chunkTag("SSHC");
constexpr uint32_t kComputerPlayersEndTag = world::chunkTag("SAIE");
constexpr uint32_t kRetinueTag = world::chunkTag("SREC");
constexpr uint32_t kPlaySettingsTag = world::chunkTag("SGPS");
constexpr uint32_t kPlaySettingsChunkSize = 8 + 178;
// After "SGPS": the shared game dice, the income slices and the next income time, so a loaded game
// goes on rolling and paying as the saved one would have.
constexpr uint32_t kGameDiceTag = world::chunkTag("SGDR");
constexpr uint32_t kGameDiceChunkSize = 8 + 8 + 16 * 13 + 1 + 4;
constexpr int kSavedSkillSides = 7;
// After the dice chunk: the world's item bookkeeping (the count of piles made, the unique-item
// counter and where each unique item is) and the ids of the item piles in the figure map's order,
// so a loaded pile answers the item commands that name it.
constexpr uint32_t kItemBookTag = world::chunkTag("SGIP");

// The key text of the envelope, the default of its setting.
constexpr const char* kDefaultSaveKey = "Rm4#Tq8vLx2@Wn6pZk9!Hc3s";

// The envelope key in use (the "SaveFileKey" setting, else the default); tests may set another.
const std::string& saveFileKey();
void setSaveFileKey(const std::string& key);

// The current hero's saved game path and the work file's path (empty when the hero's name gives no
// file name).
std::string savedGamePath();
std::string saveWorkFilePath();

// The envelope over files: the plain file enciphered into the file (written to a temporary file in
// the target's folder and renamed over it), the file deciphered into the plain file, and only the
// first count bytes of it deciphered. False on any failure (a mismatching check value included).
bool encryptSaveFile(const char* plainPath, const char* filePath);
bool decryptSaveFile(const char* filePath, const char* plainPath);
bool decryptSaveHeader(const char* filePath, const char* plainPath, size_t count);
// The same over bytes: each block of up to 2048 bytes behind its check value; the reader stops
// once limit bytes are deciphered (SIZE_MAX for all) and fails on a mismatching check value.
std::vector<uint8_t> encryptSaveBytes(const uint8_t* plain, size_t count);
bool decryptSaveBytes(const uint8_t* file, size_t count, size_t limit, std::vector<uint8_t>& plain);
// Tests: the nth write of the next enciphered file fails (0: none).
void failSaveWriteForTest(int n);

// The header's 84,040 bytes. The reader takes a display class outside 0-3 as 0 (800 pixels).
void writeSaveHeader(uint8_t* bytes, const ui::SaveHeader& header);
bool readSaveHeaderBytes(const uint8_t* bytes, size_t count, ui::SaveHeader& header);

// What the check of a deciphered save found: sound (every required chunk in its order, every
// fixed size right), a file of the other revision, or damaged; and where the chunks the loader
// reads itself begin.
enum class SaveCheckStatus : uint8_t { Damaged, OtherRevision, Sound };
struct SaveCheck {
    SaveCheckStatus status = SaveCheckStatus::Damaged;
    bool campaign = false;
    size_t regionOffset = 0;        // the body of "SGDC"
    size_t playSettingsOffset = 0;  // the head of "SGPS" (0: none)
    size_t diceOffset = 0;          // the head of the dice chunk (0: none)
    size_t itemsOffset = 0;         // the head of the item bookkeeping chunk (0: none)
};
SaveCheck checkSaveBytes(const uint8_t* plain, size_t count);
// The extent (head included) of the chunk at `at` that follows a chunk of tag `previous` (0 at
// the first): its size word, the id table's fixed extent, or after "SDIG" the whole computer
// players' sequence, whose heads carry no length. 0 when no whole chunk lies there.
size_t saveChunkExtent(const uint8_t* plain, size_t count, size_t at, uint32_t previous);

// Why the last load did not happen.
enum class SaveLoadResult : uint8_t { Ready, Unreadable, Damaged, OtherRevision };
SaveLoadResult& lastLoadResult();
// The message a refused load shows.
const char* loadFailureText(SaveLoadResult result);

// The title ("%s  -  %s" of the hero's name and the map title) and the time text (English or the
// numeric date), both cut to their fields.
void formatSaveTitle(char* out, size_t size, const char* heroName, const char* mapTitle);
void formatSaveTime(char* out, size_t size, const struct ::tm& time, bool english);
// The thumbnail of a rectangle of 484 x 346 pixels from (left, top): each pixel the per-channel
// average of a 2 x 2 block in the given pixel form, then every non-black pixel of the frame laid
// over it (as much of the frame as it holds), and a 5-5-5 result turned into 5-6-5.
void shrinkThumbnail(const uint16_t* pixels, int pitchPixels, int width, int height, int left, int top, bool rgb555,
                     const uint16_t* frame, int framePitchPixels, int frameWidth, int frameHeight,
                     uint16_t (&thumbnail)[ui::kThumbnailHeight][ui::kThumbnailWidth]);
// The advanced options after a "SGPS" chunk cut short: all back to their start but
// ResignationKillsSide 1, ThoughTowers kept.
void resetAdvancedOptionsAfterShortRead(core::AdvancedOptions& options);
// The chunks read after the world: "SGPS", the dice chunk and the item bookkeeping; false on a
// short dice or item chunk.
bool applyLateChunks(const uint8_t* plain, size_t count, const SaveCheck& check);
// "SGCC", written in a campaign game: the current battle map's code in 64 zero-padded bytes.
std::vector<uint8_t> campaignChunkBytes();
// Its body (the 64 bytes): the hero's name becomes the campaign's name, the campaign and its
// progress are loaded, and the battle map of the code (terminated) becomes current. False when
// fewer than 64 bytes are given.
bool readCampaignChunk(const uint8_t* body, size_t count);
// The plain save of the game in play into a file.
bool writePlainSave(const char* workPath);

// Fills the title, time text and thumbnail of a header whose leading fields are set.
void buildSaveHeader(ui::SaveHeader& header);
// Writes the game in play as the current hero's saved game; false when nothing was saved.
bool saveGame();
// Loads the current hero's saved game: fromGame 0 from the hero selection, 1 from inside a game.
// A file the check refuses leaves the running game as it was (false); a load refused after the
// running game was freed frees what it made and opens the main menu with the reason (false).
bool loadGame(int fromGame);
// The header of the current hero's saved game; false when it cannot be read.
bool readSaveHeader(ui::SaveHeader& header);

}  // namespace frontend
