// The scenario file writer, its reader and the readers of the header, side records, side
// settings and preview at their fixed places.
#include "frontend/scenario_file.h"

#include <cstring>
#include <vector>

#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_files.h"
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "view/minimap.h"
#include "game/scenario_side_settings.h"
#include "world/figures/figure_map.h"
#include "world/save_chunk.h"

namespace frontend {

namespace {

using world::chunkTag;

// Turns the map and side data in memory into a chunked scenario file and back again, and picks
// single parts out of a file without loading it. Writing fills a temporary file, stamps the
// checksum into its header and renames it over the target. Loading first restores a protected file
// to an ordinary copy, checks the header before a world is created, then hands on chunk after
// chunk until the end mark. The partial readers take offsets of the ordinary file and let one
// helper shift them and restore the bytes. The last path, the load hooks and the current header
// are shared state that outlives a call.
constexpr uint32_t kHeadBytes = static_cast<uint32_t>(world::kChunkHeadSize);
constexpr uint32_t kHeaderTag = chunkTag("SCNH");
// The tags ending in U are the older forms. The reader still takes them, while the writer stamps
// its own header, side settings and triggers with the H forms.
constexpr uint32_t kOldHeaderTag = chunkTag("SCNU");
constexpr uint32_t kSidesTag = chunkTag("SIDH");
constexpr uint32_t kSideSettingsTag = chunkTag("SAIH");
constexpr uint32_t kOldSideSettingsTag = chunkTag("SAIU");
constexpr uint32_t kPreview24Tag = chunkTag("SM24");
constexpr uint32_t kPreview16Tag = chunkTag("SMAP");
constexpr uint32_t kItemSetTag = chunkTag("ITSH");
constexpr uint32_t kTriggersTag = chunkTag("EVSH");
constexpr uint32_t kOldTriggersTag = chunkTag("EVSU");
constexpr uint32_t kEndTag = chunkTag("ENDX");
// Used for the header chunk of a saved game, not inside a scenario file. The chunk wraps a
// complete scenario header, which carries its own tag as well.
constexpr uint32_t kHeaderChunkTag = chunkTag("SSHC");

// The size field of a chunk counts its head too, so these totals are compared directly with the
// size read from a file.
constexpr uint32_t kSideSettingsSize =
    kHeadBytes + game::kScenarioSideSettingsBytes * game::kScenarioSideSettingsCount;  // 260
constexpr uint32_t kPreview16Bytes = kPreviewPixels * 2;  // 32,768
constexpr uint32_t kPreview24Bytes = kPreviewPixels * 3;  // 49,152
constexpr uint32_t kTriggerTableSize = kHeadBytes + campaign::kTriggerTableBytes;  // 153,096

// The chunks every file gives the same size.
uint32_t fixedChunkSize(uint32_t tag) {
    // Sizes include the head, and 0 means that the tag has no fixed size. The old side settings
    // and old triggers are not listed, so the chunk loop applies only its general limits to them,
    // plus a minimum body for the triggers.
    switch (tag) {
        case kSidesTag: return kHeadBytes + game::kSideRecordBytes;
        case kSideSettingsTag: return kSideSettingsSize;
        case kPreview24Tag: return kHeadBytes + kPreview24Bytes;
        case kPreview16Tag: return kHeadBytes + kPreview16Bytes;
        case kItemSetTag: return kHeadBytes + kItemSetBytes;
        case kTriggersTag: return kTriggerTableSize;
        default: return 0;
    }
}

// The chunks the map reader takes.
constexpr uint32_t kMapReaderTags[] = {chunkTag("SIDH"), chunkTag("SAIH"), chunkTag("SAIU"), chunkTag("MAPH"),
                                       chunkTag("ARMH"), chunkTag("ARMU"), chunkTag("BLDH"), chunkTag("BLDU"),
                                       chunkTag("FTRH"), chunkTag("FTRU"), chunkTag("ITMH"), chunkTag("ITMU"),
                                       chunkTag("EFFH"), chunkTag("EFFU")};

bool mapReaderTag(uint32_t tag) {
    // Chunks with these tags are passed on with the file standing at the body, so the map reader
    // does its own reading. The side records and side settings go this way too, although this file
    // also has separate readers for them.
    for (uint32_t taken : kMapReaderTags)
        if (tag == taken) return true;
    return false;
}

// Holds the path as the caller gave it, which for a protected file is not the restored copy. It
// lives inside a function, so it is built on first use.
std::string& lastScenarioPath() {
    static std::string path;
    return path;
}

bool readExact(platform::File& file, void* out, size_t count) {
    // A short read counts as a failure, but bytes that did arrive may already be in the buffer.
    return file.read(out, count) == static_cast<int64_t>(count);
}

bool writeExact(platform::File& file, const std::vector<uint8_t>& bytes) {
    return file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

void invert(uint8_t* bytes, size_t count) {
    // Inversion is its own reverse, so the same loop would protect or restore. The letter S, 0x53,
    // is stored as 0xAC, and inverting 0xAC gives 0x53 again.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}

// Whether the open file is protected (its first four bytes "ZQ2A").
bool isProtectedFile(platform::File& file) {
    uint8_t tag[4] = {};
    // A file shorter than four bytes counts as an ordinary one. The test moves the file position,
    // so whoever reads next must seek first, as readAt does.
    if (file.seek(0, platform::SeekBegin) != 0 || !readExact(file, tag, sizeof tag)) return false;
    platform::ByteReader in(tag, sizeof tag);
    return in.u32() == kProtectedScenarioTag;
}

// Reads count bytes at a place of the ordinary scenario, restoring them in a protected file.
bool readAt(platform::File& file, bool protectedFile, int64_t offset, uint8_t* out, size_t count) {
    // A protected file is its own head followed by the inverted scenario, so ordinary offset 0
    // lies at kProtectedHeadBytes. Callers give offsets as if the file were ordinary and never add
    // the head themselves.
    const int64_t at = offset + (protectedFile ? kProtectedHeadBytes : 0);
    if (file.seek(at, platform::SeekBegin) != at || !readExact(file, out, count)) return false;
    if (protectedFile) invert(out, count);
    return true;
}

world::SaveChunk chunkHeadAt(platform::File& file, bool protectedFile, int64_t offset) {
    uint8_t head[kHeadBytes] = {};
    world::SaveChunk chunk;
    // A failed read has no error of its own: the caller gets a default chunk. Callers therefore
    // test both the tag and the size before they use the body.
    if (!readAt(file, protectedFile, offset, head, sizeof head)) return chunk;
    platform::ByteReader in(head, sizeof head);
    world::readChunkHead(in, chunk);
    return chunk;
}

// Decodes the 352 header bytes as the reader takes them: an old "SCNU" header whole, an "SCNH"
// header through the field copy into an empty header. False for any other tag.
bool takeHeader(const uint8_t* bytes, game::ScenarioHeader& header) {
    platform::ByteReader in(bytes, game::kScenarioHeaderBytes);
    // Decoding goes into a local header, so the caller's header stays unchanged when the bytes are
    // refused.
    game::ScenarioHeader read;
    if (!game::readScenarioHeaderBytes(in, read)) return false;
    if (read.tag == kOldHeaderTag) {
        header = read;
        return true;
    }
    if (read.tag != kHeaderTag) return false;
    game::ScenarioHeader fresh;
    game::copyScenarioHeaderFields(read, fresh);
    header = fresh;
    return true;
}

bool headerSizeAccepted(const game::ScenarioHeader& header) {
    // The fixed limits hold in every case. The view's own limit is asked only when a view exists,
    // which need not be so before the first world is created.
    if (!scenarioHeaderInRange(header)) return false;
    const view::GameView* view = view::gameView();
    return !view || view->mapSizeFits(header.width, header.height);
}

// Restores a protected file into "SData.tmp" of the temporary folder: 0 and its path, -1 when
// the old copy cannot be deleted or the new one written, -2 for a file too short for its head.
int8_t restoreProtected(const std::string& path, std::string& restored) {
    char target[core::kMaxPath];
    if (!core::joinPath(target, core::tempFolder(), kRestoredScenarioName)) return kScenarioNotOpened;
    if (platform::fileExists(target) && !platform::deleteFile(target)) return kScenarioNotOpened;
    std::vector<unsigned char> bytes;
    if (!platform::readWholeFile(path, bytes)) return kScenarioNotOpened;
    // The length is tested before the head is cut off, because the iterator past the head would
    // otherwise lie beyond the end of the bytes.
    if (bytes.size() < static_cast<size_t>(kProtectedHeadBytes)) return kScenarioBadHeader;
    std::vector<uint8_t> plain(bytes.begin() + kProtectedHeadBytes, bytes.end());
    invert(plain.data(), plain.size());
    platform::File out;
    if (!out.open(target, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways) ||
        !writeExact(out, plain)) {
        // The file is closed before it is deleted, since Windows does not delete a file that is
        // still held open without delete sharing. No half-written copy is left for a later load.
        out.close();
        platform::deleteFile(target);
        return kScenarioNotOpened;
    }
    restored = target;
    return 0;
}

// The chunk loop of the reader over an open file positioned after the header.
int8_t readChunks(platform::File& file) {
    const int64_t fileSize = file.size();
    // The position is the start of the next chunk head. The first chunk follows the header
    // directly, and each round adds the full chunk size.
    int64_t at = game::kScenarioHeaderBytes;
    std::vector<uint8_t> body;
    for (;;) {
        if (fileSize - at < static_cast<int64_t>(kHeadBytes)) return kScenarioDamaged;  // no end mark
        uint8_t head[kHeadBytes];
        // Seeking afresh in each round makes the loop independent of how far the previous chunk's
        // reader went. After the head is read, the file stands at the body, where the readers
        // below expect it.
        if (file.seek(at, platform::SeekBegin) != at || !readExact(file, head, sizeof head)) return kScenarioDamaged;
        platform::ByteReader in(head, sizeof head);
        world::SaveChunk chunk;
        world::readChunkHead(in, chunk);
        // A size below the head would make the body size wrap around and could leave the loop on
        // the same chunk. A size beyond the remaining bytes would carry the position past the end.
        // With both refused, the remaining length never goes negative.
        if (chunk.size < kHeadBytes || static_cast<int64_t>(chunk.size) > fileSize - at) return kScenarioDamaged;
        const uint32_t fixed = fixedChunkSize(chunk.tag);
        // The item set is read below by its constant length alone, so this comparison is what ties
        // that length to the chunk in the file.
        if (fixed != 0 && chunk.size != fixed) return kScenarioDamaged;
        const size_t bodySize = chunk.size - kHeadBytes;

        if (chunk.tag == kEndTag) {
            // The end mark goes to the map reader as well, so that it learns the map is complete.
            // This is the only way out with 0: a file that merely stops has failed.
            if (view::readScenarioChunks(chunk.tag, chunk.size, file) != 0) return kScenarioDamaged;
            return 0;
        }
        if (mapReaderTag(chunk.tag)) {
            if (view::readScenarioChunks(chunk.tag, chunk.size, file) != 0) return kScenarioDamaged;
        } else if (chunk.tag == kItemSetTag) {
            if (!readExact(file, itemSetTable().data(), kItemSetBytes)) return kScenarioDamaged;
        } else if (chunk.tag == kTriggersTag || chunk.tag == kOldTriggersTag) {
            // Both forms carry the whole table; reading packs the in-use triggers to the front.
            if (bodySize < static_cast<size_t>(campaign::kTriggerTableBytes)) return kScenarioDamaged;
            // Only the table's own length is read. The old form has no fixed size, so its body may
            // be longer, and the step by the chunk size passes over the rest.
            body.resize(campaign::kTriggerTableBytes);
            if (!readExact(file, body.data(), body.size())) return kScenarioDamaged;
            platform::ByteReader table(body.data(), body.size());
            if (!campaign::readTriggerTable(table, campaign::triggerTable())) return kScenarioDamaged;
        }
        // The previews, "ITSU" and unlisted tags ("GBDH", "GAMH" among them) are passed over.
        at += chunk.size;
    }
}

}  // namespace

ScenarioLoadHooks& scenarioLoadHooks() {
    // The hooks are set from outside and shared by all loads. Each one may be unset, so the
    // loaders test it before calling.
    static ScenarioLoadHooks hooks;
    return hooks;
}

const std::string& currentScenarioPath() { return lastScenarioPath(); }

std::string scenarioReadPath(const char* baseName, bool randomTemplate) {
    // An empty path stands for a missing or refused name, and loadScenarioFile turns it into
    // kScenarioNotOpened. The name comes without its extension.
    if (!baseName || !platform::isSafeFileName(baseName)) return {};
    const std::string fileName = std::string(baseName) + ".SCN";
    if (randomTemplate) return platform::currentFolder() + "\\RANDOM\\" + fileName;
    const int16_t mode = game::gameMode();
    // The game mode selects the folder kind for reading, so the same base name can lead to
    // different files in a campaign, a tutorial and other games. Random templates bypass this
    // choice.
    const int kind = mode == game::kCampaign ? 7 : mode == game::kTutorial ? 6 : 1;
    return core::locateFile(fileName.c_str(), kind, false);
}

std::string scenarioWritePath(const char* title, bool randomTemplate) {
    if (!title) return {};
    // The title doubles as the file name after unsuitable characters have been dealt with. A title
    // that leaves nothing gives an empty path, which stops the writer before it touches the disk.
    const std::string safe = rules::safeHeroName(title);
    if (safe.empty()) return {};
    if (randomTemplate) return platform::currentFolder() + "\\RANDOM\\" + safe + ".SCN";
    char path[core::kMaxPath];
    // Writing uses folder kind 1 whatever the game mode is, unlike reading. A path too long for
    // the buffer also comes back empty.
    if (!core::joinPath(path, core::scenarioFolder(1), (safe + ".SCN").c_str())) return {};
    return path;
}

uint32_t scenarioChecksum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; i += 4) {
        uint32_t word = 0;
        // Words are put together low byte first, and a short last word is filled up with zeros.
        // The bytes 01 02 03 04 05 give 0x04030201 and 0x00000005, so the sum is 0x04030204.
        for (size_t b = 0; b < 4 && i + b < count; ++b) word |= static_cast<uint32_t>(bytes[i + b]) << (8 * b);
        sum ^= word;
    }
    return sum;
}

// Gives 1 for a file written with its checksum, 0 for one written whose checksum could not be
// stored, and kScenarioNotOpened when the target was not replaced. The header is taken by value,
// so the stamps below do not reach the caller's header.
int8_t writeScenario(game::ScenarioHeader header, bool randomTemplate) {
    const std::string path = scenarioWritePath(header.title, randomTemplate);
    if (path.empty()) return kScenarioNotOpened;
    if (randomTemplate) platform::createFolder(platform::currentFolder() + "\\RANDOM");
    if (const view::GameView* view = view::gameView()) view->storeMapSize(header.width, header.height);
    header.tag = kHeaderTag;
    header.size = game::kScenarioHeaderBytes;
    // Clearing the field first and copying at most one byte less than its size keeps the text
    // terminated and leaves no old characters behind it.
    std::memset(header.format, 0, sizeof header.format);
    std::strncpy(header.format, game::kScenarioFormatText, sizeof header.format - 1);
    // The field must be 0 in the first pass, because the sum is taken over the whole file with the
    // header in it.
    header.checksum = 0;

    // Everything goes into a file beside the target, which replaces the target only when whole.
    const std::string temporary = path + ".tmp";
    platform::File file;
    if (!file.open(temporary, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways))
        return kScenarioNotOpened;
    // Shared by the failures up to the closing of the file. It removes the temporary file, and a
    // scenario already at the target stays as it was.
    auto fail = [&] {
        file.close();
        platform::deleteFile(temporary);
        return kScenarioNotOpened;
    };

    std::vector<uint8_t> front;
    {
        // The order is part of the format: side records directly after the header, then side
        // settings, then the preview. The readers for players, settings and preview look at those
        // fixed places, so a chunk put in between would hide the later ones from them.
        platform::ByteWriter out(front);
        game::writeScenarioHeader(out, header);
        world::writeChunkHead(out, kSidesTag, kHeadBytes + game::kSideRecordBytes);
        game::writeSideRecords(out);
        world::writeChunkHead(out, kSideSettingsTag, kSideSettingsSize);
        for (int side = 0; side < game::kScenarioSideSettingsCount; ++side)
            game::writeScenarioSideSettings(out, game::getScenarioSideSettings(side));
    }
    // The buffer has to reach the file before the preview and the map, because those two write
    // straight to the file at its current position.
    if (!writeExact(file, front)) return fail();
    // The preview: nothing when no minimap exists; a write that stopped halfway fails the file.
    const int64_t beforePreview = file.seek(0, platform::SeekCurrent);
    // The position tells the two kinds of failure apart. If it has not moved, the chunk is simply
    // absent and the file is still well formed. If it has, a broken chunk would stand in the
    // middle of the file.
    if (!view::writeMinimapThumbnail(file) && file.seek(0, platform::SeekCurrent) != beforePreview) return fail();
    if (view::writeMapChunk(file) != 0) return fail();
    std::vector<uint8_t> back;
    {
        platform::ByteWriter out(back);
        // Without a figure map no figure chunks are written. The reader does not require them, so
        // the file still loads.
        if (const world::FigureMap* figures = world::figureMap()) figures->writeScenarioFigures(out);
        world::writeChunkHead(out, kTriggersTag, kTriggerTableSize);
        campaign::writeTriggerTable(out, campaign::triggerTable());
        // The end mark has no body, so its size is just the head. Without it, readChunks would
        // report the file as damaged.
        world::writeChunkHead(out, kEndTag, kHeadBytes);
    }
    if (!writeExact(file, back)) return fail();
    // Closed before the checksum pass, because this handle shares the file with nobody and the
    // file is opened again by name below.
    file.close();

    // The checksum: the XOR of all words with the field at 0, stored in the field.
    int8_t result = 1;
    std::vector<unsigned char> bytes;
    platform::File over;
    if (!platform::readWholeFile(temporary, bytes)) {
        result = 0;
    } else {
        header.checksum = scenarioChecksum(bytes.data(), bytes.size());
        // OpenExisting keeps the contents, where CreateAlways would empty the file. The header is
        // written a second time with the same length, so only the bytes at the start change and
        // the chunks behind it stay in place.
        if (!over.open(temporary, platform::Access::Write, platform::Share::None, platform::Disposition::OpenExisting)) {
            result = 0;
        } else {
            std::vector<uint8_t> head;
            platform::ByteWriter out(head);
            game::writeScenarioHeader(out, header);
            if (!writeExact(over, head)) {
                over.close();
                platform::deleteFile(temporary);
                return kScenarioNotOpened;
            }
            over.close();
        }
    }
    // The target changes only here, after both handles on the temporary file have been closed. A
    // failed rename removes the temporary file and leaves the target alone.
    if (!platform::renameFile(temporary, path)) {
        platform::deleteFile(temporary);
        return kScenarioNotOpened;
    }
    return result;
}

int8_t loadScenario(const char* baseName, bool createWorldFirst, bool randomTemplate) {
    // The view's jump-to-event tile starts at the local side's start.
    if (ScenarioLoadHooks& hooks = scenarioLoadHooks(); hooks.resetLastAlert) {
        const game::PlayerHeader& local = game::playerHeader(game::localPlayer());
        // The hook is called before the path is looked up, so it also runs for a scenario that
        // then fails to open.
        hooks.resetLastAlert(-1, static_cast<int16_t>(local.startX), static_cast<int16_t>(local.startY));
    }
    return loadScenarioFile(scenarioReadPath(baseName, randomTemplate), createWorldFirst);
}

int8_t loadScenarioFile(const std::string& path, bool createWorldFirst) {
    // Recorded before any test, so currentScenarioPath names the last attempt, even a failed one,
    // and is empty after a refused name.
    lastScenarioPath() = path;
    if (path.empty()) return kScenarioNotOpened;

    std::string readPath = path;
    {
        platform::File probe;
        if (!probe.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
            return kScenarioNotOpened;
        const bool protectedFile = isProtectedFile(probe);
        // The probe only decides the form of the file. restoreProtected reads the file again by
        // its path, and from then on the load works on a plain copy and needs no inversion.
        probe.close();
        if (protectedFile) {
            if (const int8_t restored = restoreProtected(path, readPath); restored != 0) return restored;
        }
    }

    platform::File file;
    if (!file.open(readPath, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return kScenarioNotOpened;
    uint8_t bytes[game::kScenarioHeaderBytes];
    if (!readExact(file, bytes, sizeof bytes)) return kScenarioBadHeader;
    platform::ByteReader tagReader(bytes, 4);
    if (tagReader.u32() == kOldHeaderTag) {
        // The old header is read again from the start and taken whole.
        if (file.seek(0, platform::SeekBegin) != 0 || !readExact(file, bytes, sizeof bytes))
            return kScenarioOldHeaderUnread;
    }
    game::ScenarioHeader header;
    // Both tests come before any shared state of the game is changed, so a file refused here
    // leaves the world and the current header as they were.
    if (!takeHeader(bytes, header) || !headerSizeAccepted(header)) return kScenarioBadHeader;

    // From here on a failure no longer leaves things untouched: the world, the current header and
    // the tables may be partly replaced. The caller has to treat a failed load as an unfinished
    // world.
    if (createWorldFirst && !createWorld(header.width, header.height, 0)) return kScenarioBadHeader;
    if (view::GameView* view = view::gameView()) view->setMapSize(header.width, header.height);
    // The shared header is set before the chunks are read, so code that runs during the chunk loop
    // already finds the new scenario's header.
    game::currentScenarioHeader() = header;
    if (ScenarioLoadHooks& hooks = scenarioLoadHooks(); hooks.resetPlayerStatistics) hooks.resetPlayerStatistics();

    const int8_t result = readChunks(file);
    file.close();
    if (result != 0) return result;
    // Wall figures are joined only after a complete read, when every figure of the file that could
    // be a neighbour is present.
    if (ScenarioLoadHooks& hooks = scenarioLoadHooks(); hooks.joinWallFigures) hooks.joinWallFigures();
    return 0;
}

bool readScenarioHeader(platform::File& file, game::ScenarioHeader& header) {
    const bool protectedFile = isProtectedFile(file);
    uint8_t bytes[game::kScenarioHeaderBytes];
    // Works on an already open file of either form, wherever its position is. Only the tag is
    // judged, so a caller that depends on the map size or player count applies
    // scenarioHeaderInRange itself.
    if (!readAt(file, protectedFile, 0, bytes, sizeof bytes)) return false;
    return takeHeader(bytes, header);
}

bool readScenarioHeaderByName(const char* baseName, game::ScenarioHeader& header) {
    const std::string path = scenarioReadPath(baseName, false);
    if (path.empty()) return false;
    platform::File file;
    if (!file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    return readScenarioHeader(file, header);
}

bool readScenarioPlayers(platform::File& file, uint8_t* records) {
    if (!records) return false;
    const bool protectedFile = isProtectedFile(file);
    const world::SaveChunk head = chunkHeadAt(file, protectedFile, game::kScenarioHeaderBytes);
    // Expects the side records directly after the header and gives up otherwise.
    // findScenarioPlayers is the one to use when other chunks may come first.
    if (head.tag != kSidesTag || head.size != kHeadBytes + game::kSideRecordBytes) return false;
    std::vector<uint8_t> bytes(game::kSideRecordBytes);
    if (!readAt(file, protectedFile, kScenarioPlayersOffset, bytes.data(), bytes.size())) return false;
    // The caller's buffer must hold kSideRecordBytes. It is filled from a local copy, so a failed
    // read leaves it unchanged.
    std::memcpy(records, bytes.data(), bytes.size());
    return true;
}

bool scenarioHeaderInRange(const game::ScenarioHeader& header) {
    // Both ends of each range are allowed, and a player count of 0 passes.
    return header.width >= kScenarioMinMapSize && header.width <= kScenarioMaxMapSize &&
           header.height >= kScenarioMinMapSize && header.height <= kScenarioMaxMapSize && header.playerCount >= 0 &&
           header.playerCount <= kScenarioMaxPlayerCount;
}

bool findScenarioPlayers(platform::File& file, uint8_t* records) {
    if (!records) return false;
    const bool protectedFile = isProtectedFile(file);
    // The walk counts in ordinary offsets, so the protected head is taken off the length.
    // Otherwise the end would lie that many bytes too far.
    const int64_t end = file.size() - (protectedFile ? kProtectedHeadBytes : 0);
    // Every step moves on by at least a chunk head, so the walk ends at the file's end.
    for (int64_t at = game::kScenarioHeaderBytes; end - at >= static_cast<int64_t>(kHeadBytes);) {
        const world::SaveChunk head = chunkHeadAt(file, protectedFile, at);
        // A head that could not be read, a size that does not fit and the end mark all mean that
        // no side records were found.
        if (head.size < kHeadBytes || static_cast<int64_t>(head.size) > end - at || head.tag == kEndTag) return false;
        if (head.tag == kSidesTag) {
            if (head.size != kHeadBytes + game::kSideRecordBytes) return false;
            std::vector<uint8_t> bytes(game::kSideRecordBytes);
            if (!readAt(file, protectedFile, at + kHeadBytes, bytes.data(), bytes.size())) return false;
            std::memcpy(records, bytes.data(), bytes.size());
            return true;
        }
        at += head.size;
    }
    return false;
}

bool readScenarioSideSettings(platform::File& file, uint8_t* settings) {
    if (!settings) return false;
    const bool protectedFile = isProtectedFile(file);
    const world::SaveChunk head = chunkHeadAt(file, protectedFile, kScenarioSideSettingsHeadOffset);
    // Both forms have the same chunk size, so the tag alone decides how the body is used below.
    if ((head.tag != kSideSettingsTag && head.tag != kOldSideSettingsTag) || head.size != kSideSettingsSize)
        return false;
    std::vector<uint8_t> bytes(kScenarioSideSettingsBytes);
    if (!readAt(file, protectedFile, kScenarioSideSettingsHeadOffset + kHeadBytes, bytes.data(), bytes.size()))
        return false;
    if (head.tag == kOldSideSettingsTag) {
        // The old form fills the whole settings buffer, while the current form further down writes
        // one record and leaves the rest of the buffer as it was. Callers provide room for the
        // larger case.
        std::memcpy(settings, bytes.data(), bytes.size());
        return true;
    }
    // The current form gives the first record only, its file name cut and terminated.
    platform::ByteReader in(bytes.data(), bytes.size());
    game::ScenarioSideSettings first;
    if (!game::readScenarioSideSettings(in, first)) return false;
    // A name that is refused is emptied instead of failing the read, so the other settings of the
    // record still reach the caller.
    if (first.aiFile[0] && !platform::isSafeFileName(first.aiFile)) first.aiFile[0] = '\0';
    std::vector<uint8_t> record;
    platform::ByteWriter out(record);
    // The record is encoded again so that the caller gets the file's byte layout with the changed
    // name, not the memory layout of the structure.
    game::writeScenarioSideSettings(out, first);
    std::memcpy(settings, record.data(), record.size());
    return true;
}

bool readScenarioPreview(platform::File& file, uint16_t* pixels, const PreviewFormat& format) {
    if (!pixels) return false;
    const bool protectedFile = isProtectedFile(file);
    // A file may lack the side settings, in which case the preview stands in their place. If they
    // are present, they must have their exact size, since the preview's fixed offset counts on it.
    int64_t at = kScenarioSideSettingsHeadOffset;
    world::SaveChunk head = chunkHeadAt(file, protectedFile, at);
    if (head.tag == kSideSettingsTag || head.tag == kOldSideSettingsTag) {
        if (head.size != kSideSettingsSize) return false;
        at = kScenarioPreviewHeadOffset;
        head = chunkHeadAt(file, protectedFile, at);
    }
    std::vector<uint8_t> bytes;
    if (head.tag == kPreview16Tag && head.size == kHeadBytes + kPreview16Bytes) {
        bytes.resize(kPreview16Bytes);
        if (!readAt(file, protectedFile, at + kHeadBytes, bytes.data(), bytes.size())) return false;
        platform::ByteReader in(bytes.data(), bytes.size());
        for (int i = 0; i < kPreviewPixels; ++i) pixels[i] = in.u16();
    } else if (head.tag == kPreview24Tag && head.size == kHeadBytes + kPreview24Bytes) {
        bytes.resize(kPreview24Bytes);
        if (!readAt(file, protectedFile, at + kHeadBytes, bytes.data(), bytes.size())) return false;
        for (int i = 0; i < kPreviewPixels; ++i) {
            // The bytes are stored blue, green, red. Green stays at eight bits here because the
            // two formats keep five or six of them. Blue 255, green 128 and red 64 give 0x441F in
            // 5-6-5, and 0xA21F in 5-5-5 with the top bit set.
            const int blue = bytes[static_cast<size_t>(i) * 3] >> 3;
            const int green = bytes[static_cast<size_t>(i) * 3 + 1];
            const int red = bytes[static_cast<size_t>(i) * 3 + 2] >> 3;
            pixels[i] = format.rgb555 ? static_cast<uint16_t>(0x8000 | red << 10 | (green >> 3) << 5 | blue)
                                      : static_cast<uint16_t>(red << 11 | (green >> 2) << 5 | blue);
        }
    } else {
        return false;
    }
    // Wherever the mask holds the key colour, the preview pixel becomes the key too. Ordinary
    // files are never masked, even when the caller supplies a mask.
    if (protectedFile && format.mask)
        for (int i = 0; i < kPreviewPixels; ++i)
            if (format.mask[i] == format.key) pixels[i] = format.key;
    return true;
}

bool readScenarioPreview(platform::File& file, uint16_t* pixels) {
    PreviewFormat format;
    gfx::Display* display = core::appGlobals().display;
    // Without a display the pixels are made in the 5-6-5 form, and the key is chosen to match.
    format.rgb555 = display ? display->isRgb555() : false;
    format.key = gfx::magentaKey(format.rgb555);
    std::vector<uint16_t> mask;
    int width = 0, height = 0;
    // The tests run from left to right, so the mask graphic is loaded only for a protected file.
    // If any of them fails, the preview is still read, just without a mask.
    if (display && isProtectedFile(file) && display->loadGraphic(kProtectedPreviewMaskSlot) &&
        display->graphicSize(kProtectedPreviewMaskSlot, width, height) && width >= kPreviewSize &&
        height >= kPreviewSize) {
        int pitch = 0;
        if (const uint16_t* base = display->lockGraphic(kProtectedPreviewMaskSlot, nullptr, &pitch)) {
            mask.resize(kPreviewPixels);
            for (int y = 0; y < kPreviewSize; ++y) {
                // The pitch counts bytes and may be larger than a row of pixels, so the row
                // address is worked out on a byte pointer. The copy packs the rows without gaps,
                // as the masking loop expects.
                const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(base) +
                                                                    static_cast<ptrdiff_t>(y) * pitch);
                std::memcpy(&mask[static_cast<size_t>(y) * kPreviewSize], row, kPreviewSize * sizeof(uint16_t));
            }
            display->unlockGraphic(kProtectedPreviewMaskSlot);
            // The format only points into the local vector, which therefore has to live until the
            // call below returns. The graphic itself is already unlocked by then.
            format.mask = mask.data();
        }
    }
    return readScenarioPreview(file, pixels, format);
}

void copyCurrentScenarioHeader(game::ScenarioHeader& out) { out = game::currentScenarioHeader(); }

bool writeScenarioHeaderChunk(platform::File& file) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The chunk head goes in front of the header here, while readScenarioHeaderChunk expects that
    // its caller has already read that head.
    world::writeChunkHead(out, kHeaderChunkTag, kScenarioHeaderChunkSize);
    game::writeScenarioHeader(out, game::currentScenarioHeader());
    return writeExact(file, bytes);
}

bool readScenarioHeaderChunk(platform::File& file) {
    uint8_t bytes[game::kScenarioHeaderBytes];
    if (!readExact(file, bytes, sizeof bytes)) return false;
    platform::ByteReader in(bytes, sizeof bytes);
    // The bytes are decoded straight into the current header, without the tag test and field copy
    // that scenario files go through.
    return game::readScenarioHeaderBytes(in, game::currentScenarioHeader());
}

}  // namespace frontend
