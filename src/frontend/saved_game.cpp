// Saved games: the writer, the file check that comes before any load, the header reader and the
// thumbnail.
#include "frontend/saved_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "ai/computer_player_set.h"
#include "ai/computer_player_state.h"
#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_data.h"
#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/log_file.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/game_state_region.h"
#include "frontend/retinue.h"
#include "frontend/saved_game_load.h"
#include "frontend/scenario_file.h"
#include "frontend/scenario_list.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/surfaces.h"
#include "rules/fixed_state_region.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/resources.h"
#include "rules/special_skills.h"
#include "ui/screen_state.h"
#include "ui/screen_state_chunk.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "view/view_overlays.h"
#include "view/weather_chunk.h"
#include "view/world_effects.h"
#include "world/figures/figure_map.h"
#include "world/item_piles.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/world_state.h"

namespace frontend {
namespace {

using world::chunkTag;
constexpr uint32_t kIdTableTag = chunkTag("SDIS");
// The largest map a saved game's places are checked against before its world exists.
constexpr int kLargestStateMap = 512;

std::string joined(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// The widest threshold is tested first and each is inclusive: 1366 gives 2, exactly 1024 gives 1,
// and 800 falls through to 0.
int16_t displayClassOfWidth(int width) {
    if (width >= 1600) return 3;
    if (width >= 1280) return 2;
    if (width >= 1024) return 1;
    return 0;
}

// An empty vector counts as written without touching the file; a short write counts as a failure.
bool writeBytes(platform::File& file, const std::vector<uint8_t>& bytes) {
    return bytes.empty() || file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

// A chunk made in memory: the head's size word patched once the body is written.
template <typename Body>
std::vector<uint8_t> chunk(uint32_t tag, Body body) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeChunkHead(out, tag, 0);
    body(out);
    // The size word follows the four tag bytes and counts the head as well as the body.
    // saveChunkExtent relies on that when it takes the word as the step to the next chunk.
    out.patchU32(4, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Ten bytes in a fixed order: four flags, the 16-bit points, three flags and a zero byte.
// readAdvancedOptions takes them in the same order, so a change here needs the same change there.
void writeAdvancedOptions(platform::ByteWriter& out, const core::AdvancedOptions& o) {
    out.u8(o.randomWeather);
    out.u8(o.resignationKillsSide);
    out.u8(o.aiCanResign);
    out.u8(o.tournamentMode);
    out.i16(o.tournamentModePoints);
    out.u8(o.iAmTheGreatest);
    out.u8(o.thoughTowers);
    out.u8(o.noItems);
    out.zeros(1);
}

// It does not test for a short body; the caller must ask the reader's ok() before it uses the
// options, as applyLateChunks does.
void readAdvancedOptions(platform::ByteReader& in, core::AdvancedOptions& o) {
    o.randomWeather = in.u8();
    o.resignationKillsSide = in.u8();
    o.aiCanResign = in.u8();
    o.tournamentMode = in.u8();
    o.tournamentModePoints = in.i16();
    o.iAmTheGreatest = in.u8();
    o.thoughTowers = in.u8();
    o.noItems = in.u8();
    in.skip(1);
}

// Each skill slot takes three bytes, a flag and a 16-bit index, for all kSavedSkillSides sides
// whether or not they play. The options come last.
void writePlaySettingsBody(platform::ByteWriter& out) {
    for (int side = 0; side < kSavedSkillSides; ++side) {
        const rules::SideSpecialSkills& skills = rules::sideSpecialSkills(side);
        for (int slot = 0; slot < rules::kSpecialSkillSlots; ++slot) {
            out.u8(skills.active[slot]);
            out.i16(skills.index[slot]);
        }
    }
    writeAdvancedOptions(out, core::advancedOptions());
}

// The two state words let the loaded game go on with the dice where the saved one stopped. The
// income schedule shares the chunk, in the order readDiceBody expects.
void writeDiceBody(platform::ByteWriter& out) {
    out.u32(core::dice().getDiceWord0());
    out.u32(core::dice().getDiceWord1());
    const rules::IncomeSlices& income = rules::incomeSlices();
    for (const rules::IncomeSlice& slice : income.slices) {
        out.u8(slice.done);
        out.i32(slice.due);
        for (int16_t amount : slice.amounts) out.i16(amount);
    }
    out.u8(income.active);
    out.i32(income.nextIncome);
}

bool readDiceBody(platform::ByteReader& in) {
    const uint32_t word0 = in.u32(), word1 = in.u32();
    rules::IncomeSlices income;
    for (rules::IncomeSlice& slice : income.slices) {
        slice.done = in.u8();
        slice.due = in.i32();
        for (int16_t& amount : slice.amounts) amount = in.i16();
    }
    income.active = in.u8();
    income.nextIncome = in.i32();
    // Everything was read into locals up to here, so a short chunk leaves the dice and the income
    // as they were.
    if (!in.ok()) return false;
    core::dice().setDiceState(word0, word1);
    rules::incomeSlices() = income;
    return true;
}

// Where a unique item is, as stored.
constexpr size_t kStoredPlaceBytes = 15;

// The world and the figure map are used without a null test; writePlainSave makes sure of both
// before it builds any chunk.
void writeItemBookBody(platform::ByteWriter& out) {
    const world::ItemPiles& book = world::currentWorld()->itemPiles();
    out.i16(book.pileCount);
    out.i16(book.uniqueCounter);
    for (int number = 0; number < world::uniqueItemLimit(); ++number) {
        const world::UniqueItemPlace& place = book.place(number);
        // One place takes 2 + 2 + 4 + 1 + 4 + 2 = 15 bytes, the kStoredPlaceBytes with which
        // checkSaveBytes works out the least size of this chunk.
        out.i16(place.tileX);
        out.i16(place.tileY);
        out.i32(place.holderId);
        out.u8(place.inPile ? 1 : 0);
        out.u32(place.figureCode);
        out.i16(place.slot);
    }
    std::vector<int32_t> ids;
    // The ids are listed in the order of the figure walk, with nothing to say which figure each
    // belongs to. Reading them back depends on the same walk and the same filter.
    world::figureMap()->forEachFigure([&ids](world::Figure& figure) {
        if (figure.type == world::kItemFigure && figure.owner && figure.owner->kind == world::kItem) ids.push_back(figure.owner->id);
    });
    out.u32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) out.i32(id);
}

// The bookkeeping and the piles' ids back; false on a short chunk or a pile id outside the piles'
// range (the world is kept as it is then).
bool readItemBookBody(platform::ByteReader& in) {
    world::WorldState* state = world::currentWorld();
    world::FigureMap* figures = world::figureMap();
    if (!state || !figures) return false;
    // The values go into a copy, so that a refusal further down has not yet changed the world's
    // own book.
    world::ItemPiles book = state->itemPiles();
    book.pileCount = in.i16();
    book.uniqueCounter = in.i16();
    for (int number = 0; number < world::uniqueItemLimit(); ++number) {
        world::UniqueItemPlace& place = book.place(number);
        place.tileX = in.i16();
        place.tileY = in.i16();
        place.holderId = in.i32();
        place.inPile = in.u8() != 0;
        place.figureCode = in.u32();
        place.slot = in.i16();
    }
    const uint32_t count = in.u32();
    // The count is held against the bytes left before the vector is made, so a damaged count
    // cannot ask for a huge allocation. Dividing avoids an overflow: ten bytes left allow two ids.
    if (!in.ok() || count > in.remaining() / 4) return false;
    std::vector<int32_t> ids(count);
    for (int32_t& id : ids) {
        id = in.i32();
        // An id of -1 is accepted beside the piles' range; one other value outside it refuses the
        // whole list before a figure is touched.
        if (id != -1 && !world::pileIdInRange(id)) return false;
    }
    // Ids are handed out by position, so the item figures must already be in the map. If the
    // numbers differ, surplus figures keep their id and surplus ids are ignored.
    size_t next = 0;
    figures->forEachFigure([&](world::Figure& figure) {
        if (figure.type == world::kItemFigure && figure.owner && figure.owner->kind == world::kItem && next < ids.size())
            figure.owner->id = ids[next++];
    });
    state->itemPiles().pileCount = book.pileCount;
    state->itemPiles().uniqueCounter = book.uniqueCounter;
    for (int number = 0; number < world::uniqueItemLimit(); ++number) state->itemPiles().place(number) = book.place(number);
    return true;
}

// Every owner's chunks after "SGDC", in their order, "MAPH" aside (it writes to the file).
struct Tail {
    std::vector<uint8_t> beforeMap, afterMap;
    bool ok = true;
};

// The calls below fix the order of the chunks in the file, and checkSaveBytes expects that same
// order, so moving or adding one means changing both. The world, figure map, effects and fog map
// must exist.
Tail buildTail() {
    Tail tail;
    {
        platform::ByteWriter out(tail.beforeMap);
        ui::writeScreenStateChunk(ui::screenState(), out);
    }
    platform::ByteWriter out(tail.afterMap);
    world::WorldState& state = *world::currentWorld();
    state.registry().writeIdTable(out);
    state.ambientActivity().writeActivityList(out);
    state.merchantStock().writeStockList(out);
    tail.ok = world::figureMap()->saveFigures(out);
    // With no trigger runtime a fresh one is written in its place, because the check before a load
    // demands this chunk at its full size.
    campaign::TriggerRuntime fresh;
    const campaign::TriggerRuntime* runtime = campaign::triggerRuntime();
    campaign::saveTriggerRuntime(runtime ? *runtime : fresh, out);
    saveRetinueChunk(out);
    std::vector<uint8_t> weather;
    view::encodeWeatherChunk(view::weatherChunkOf(*view::worldEffects()), weather);
    out.bytes(weather.data(), weather.size());
    // The fog chunk is written first and the earlier result joined after it, so a figure failure
    // is not lost and does not skip the call.
    tail.ok = view::fogMap()->writeFogChunk(out) && tail.ok;
    state.markerGroups().writeMarkerGroups(out);
    // The last three chunks are optional to checkSaveBytes, which accepts a file without them, but
    // when present they must stand in this order after the marker groups.
    const std::vector<uint8_t> play = chunk(kPlaySettingsTag, writePlaySettingsBody);
    out.bytes(play.data(), play.size());
    const std::vector<uint8_t> dice = chunk(kGameDiceTag, writeDiceBody);
    out.bytes(dice.data(), dice.size());
    const std::vector<uint8_t> items = chunk(kItemBookTag, writeItemBookBody);
    out.bytes(items.data(), items.size());
    return tail;
}

// The buffer is static so that a pointer into it stays valid after the return; the next call for a
// random map writes over it.
const char* mapTitleOfGame() {
    static char text[64];
    if (game::randomMapFlag()) return core::gameText(kRandomMapTitleText, text, sizeof text);
    return game::gameHeader().title;
}

}  // namespace

// The path depends on the hero's name alone, so a hero has one saved game. A name that leaves
// nothing usable gives an empty path, which the callers test before they touch a file.
std::string savedGamePath() {
    const std::string safe = rules::safeHeroName(rules::currentHero().name());
    if (safe.empty()) return {};
    return joined(core::savedGamesFolder(), safe + ".ZQ3");
}

// Saving, reading a header and loading all use this one path, so they must not overlap: each would
// overwrite or delete the other's work file.
std::string saveWorkFilePath() { return joined(core::tempFolder(), kSaveWorkFileName); }

// ---- the header's title, time and thumbnail

void formatSaveTitle(char* out, size_t size, const char* heroName, const char* mapTitle) {
    // A null name or title counts as empty, and a text too long for the field is cut with its
    // terminator kept.
    std::snprintf(out, size, "%s  -  %s", heroName ? heroName : "", mapTitle ? mapTitle : "");
}

void formatSaveTime(char* out, size_t size, const struct ::tm& time, bool english) {
    char text[80];
    // strftime answers 0 and leaves the buffer undefined when the text does not fit, so the buffer
    // is emptied then. The copy below cuts to the caller's size, which strftime would not do.
    if (std::strftime(text, sizeof text, english ? "%H:%M:%S  -  %a, %b %d, %Y" : "%H:%M:%S  -  %d/%m/%Y", &time) == 0)
        text[0] = '\0';
    std::snprintf(out, size, "%s", text);
}

// Three passes: each thumbnail pixel averages a 2 by 2 block of the picture starting at (left,
// top), the frame is laid over it, and 5-5-5 pixels become 5-6-5. Either source may be null; with
// neither the thumbnail is all zero.
void shrinkThumbnail(const uint16_t* pixels, int pitchPixels, int width, int height, int left, int top, bool rgb555,
                     const uint16_t* frame, int framePitchPixels, int frameWidth, int frameHeight,
                     uint16_t (&thumbnail)[ui::kThumbnailHeight][ui::kThumbnailWidth]) {
    std::memset(thumbnail, 0, sizeof thumbnail);
    // Only red's position and green's width differ between the two formats; green starts at bit 5
    // and blue fills the low five bits in both.
    const int greenBits = rgb555 ? 5 : 6;
    const int redShift = rgb555 ? 10 : 11;
    const uint32_t greenMask = (1u << greenBits) - 1;
    if (pixels) {
        for (int row = 0; row < ui::kThumbnailHeight; ++row) {
            for (int column = 0; column < ui::kThumbnailWidth; ++column) {
                uint32_t r = 0, g = 0, b = 0;
                int count = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int x = left + column * 2 + dx, y = top + row * 2 + dy;
                        // The corner can be negative or the block run past the picture:
                        // buildSaveHeader takes 242 from half the view width, so a view 400 wide
                        // starts at -42. Such pixels are left out instead of read.
                        if (x < 0 || y < 0 || x >= width || y >= height) continue;
                        const uint16_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(pitchPixels) + static_cast<size_t>(x)];
                        r += p >> redShift;
                        g += (p >> 5) & greenMask;
                        b += p & 0x1F;
                        ++count;
                    }
                if (count == 0) continue;
                // The channels are summed apart so that none carries into its neighbour, and the
                // division drops the fraction: reds of 10, 11, 12 and 14 add up to 47 and give 11.
                thumbnail[row][column] =
                    static_cast<uint16_t>((r / 4) << redShift | (g / 4) << 5 | (b / 4));
            }
        }
    }
    if (frame) {
        // The frame may be smaller or larger than the thumbnail; only the part common to both is
        // laid over, from the top left corner.
        const int rows = std::min(frameHeight, ui::kThumbnailHeight);
        const int columns = std::min(frameWidth, ui::kThumbnailWidth);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const uint16_t p = frame[static_cast<size_t>(row) * static_cast<size_t>(framePitchPixels) + static_cast<size_t>(column)];
                // A zero pixel of the frame is transparent and lets the picture show through.
                if (p != 0) thumbnail[row][column] = p;
            }
    }
    // This has to come last, as picture and frame are both 5-5-5 until here. Red and green move up
    // one bit, green's new low bit is 0 and blue stays: 0x03E0 becomes 0x07C0.
    if (rgb555)
        for (auto& row : thumbnail)
            for (uint16_t& p : row) p = static_cast<uint16_t>(((p << 1) & 0xFFC0) | (p & 0x1F));
}

// Fills the title, the time and the thumbnail and leaves the other fields to writePlainSave.
void buildSaveHeader(ui::SaveHeader& header) {
    formatSaveTitle(header.title, sizeof header.title, rules::currentHero().name(), mapTitleOfGame());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    formatSaveTime(header.time, sizeof header.time, local, core::languageSelection().number == 0);

    gfx::Display* display = core::appGlobals().display;
    platform::Surface* back = display ? display->backBufferSurface() : nullptr;
    const view::GameView* gameView = view::gameView();
    // A missing back buffer is no failure: the save goes on with an empty thumbnail.
    if (!back) {
        std::memset(header.thumbnail, 0, sizeof header.thumbnail);
        return;
    }
    const bool rgb555 = back->format() == platform::PixelFormat::Rgb555;
    const int viewWidth = gameView ? gameView->viewWidthPixels() : back->width();
    const int viewHeight = gameView ? gameView->viewHeightPixels() : back->height();
    uint16_t* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, null goes to shrinkThumbnail in place of the picture and the thumbnail
    // shows the frame alone.
    const bool locked = back->lock(nullptr, pixels, pitch) == platform::SurfaceResult::Ok;
    // The frame graphic: only what it holds is laid over.
    int frameWidth = 0, frameHeight = 0, framePitch = 0;
    uint16_t* frame = nullptr;
    if (display->graphicSize(ui::kThumbnailGraphic, frameWidth, frameHeight))
        frame = display->lockGraphic(ui::kThumbnailGraphic, nullptr, &framePitch);
    // The pitches are in bytes and are halved into 16-bit pixels. For a view of 800 by 600 the
    // picture is taken from (158, 127).
    shrinkThumbnail(locked ? pixels : nullptr, pitch / 2, back->width(), back->height(), viewWidth / 2 - 242,
                    viewHeight / 2 - 173, rgb555, frame, framePitch / 2, frameWidth, frameHeight, header.thumbnail);
    // The locks are released after the shrinking, which reads through both pointers, and just
    // those that were obtained.
    if (frame) display->unlockGraphic(ui::kThumbnailGraphic);
    if (locked) back->unlock();
}

// ---- the campaign chunk

std::vector<uint8_t> campaignChunkBytes() {
    // The code goes into a zeroed field of fixed length, so the chunk has the same size for a
    // short code; checkSaveBytes accepts no other size.
    return chunk(kCampaignTag, [](platform::ByteWriter& out) {
        char code[campaign::kSavedBattleMapCodeBytes] = {};
        campaign::copyField(code, campaign::currentBattleMapCode());
        out.bytes(reinterpret_cast<const uint8_t*>(code), sizeof code);
    });
}

// The body starts after the chunk head, and bytes past the code are ignored. A short body is
// refused before the campaign is touched.
bool readCampaignChunk(const uint8_t* body, size_t count) {
    if (!body || count < static_cast<size_t>(campaign::kSavedBattleMapCodeBytes)) return false;
    // The campaign is named after the current hero, so that hero must be the saved game's by now.
    // The campaign is loaded before the battle map is set in it.
    campaign::setCampaignName(rules::currentHero().name());
    campaign::loadCampaign(false);
    // One byte more than the stored field, so a code that fills the field still ends in a zero.
    char code[campaign::kSavedBattleMapCodeBytes + 1] = {};
    std::memcpy(code, body, campaign::kSavedBattleMapCodeBytes);
    campaign::setCurrentBattleMap(code);
    return true;
}

// ---- the writer

bool writePlainSave(const char* workPath) {
    // Only a game with its world records makes a file the loader takes.
    if (!world::currentWorld() || !world::figureMap() || !view::gameView() || !view::worldEffects() || !view::fogMap())
        return false;
    platform::File file;
    // A work file left from before is replaced, and nobody else can open it until it is closed.
    if (!file.open(workPath, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways))
        return false;
    const auto owner = std::make_unique<ui::SaveHeader>();
    ui::SaveHeader& header = *owner;
    header.gameMode = game::gameMode();
    header.gameClock = core::gameTime();
    const view::GameView* gameView = view::gameView();
    if (gameView) {
        header.countdownElapsed = gameView->overlays().countdown().countdownElapsed();
        header.countdownDuration = gameView->overlays().countdown().countdownDuration();
        header.viewColumn = static_cast<int16_t>(gameView->viewCentreX());
        header.viewRow = static_cast<int16_t>(gameView->viewCentreY());
        gameView->overlays().victoryCounters().saveVictoryCounters(header.victoryCounters);
    }
    header.savedMark = 1;
    header.formatValue = 3;
    // The width the game plays at, which its view was made for.
    header.displayClass = displayClassOfWidth(gameView ? gameView->viewWidthPixels() : 800);
    header.localSide = static_cast<int16_t>(net::localSide());
    header.setupPlayerCount = static_cast<int16_t>(setupRoomPlayerCount());
    // This machine's roll: the shared game dice stay where every machine has them.
    header.die = static_cast<int16_t>(core::rollMachineDice(1, 32000, 0));
    buildSaveHeader(header);
    std::vector<uint8_t> head(kSaveHeaderSizeBytes);
    writeSaveHeader(head.data(), header);
    // From here on ok carries the first failure forward: later writes are skipped, but the play
    // time is still brought up to date and the file is still closed.
    bool ok = writeBytes(file, head);

    // The chunk is written in campaign mode only; its presence is what makes checkSaveBytes mark
    // the file as a campaign game.
    if (ok && game::gameMode() == game::kCampaign) ok = writeBytes(file, campaignChunkBytes());
    if (ok) ok = writeScenarioHeaderChunk(file);
    // Play time up to now; the start of play moves so the end of the game does not count it again.
    const int32_t now = core::gameTime();
    // With 500 counted, a start at 1000 and the clock at 4000, the total becomes 3500 and the
    // start 4000. Moving both together keeps the sum right even if the save fails.
    game::elapsedPlayTime() += now - game::playStartClock();
    game::playStartClock() = now;
    if (ok) ok = writeBytes(file, chunk(rules::kFixedStateRegionTag, writeGameStateRegion));
    if (ok) {
        // The tail is built whole before any of it is written, so a refused figure or fog chunk
        // keeps all of it out of the file. The map chunk's writer answers 0 for success, unlike
        // the others.
        const Tail tail = buildTail();
        // The computer players' states follow "SDIG"; every write of them counts.
        ok = tail.ok && writeBytes(file, tail.beforeMap) && ai::saveComputerPlayers(ai::computerPlayerSet(), file) &&
             view::writeMapChunk(file) == 0 && writeBytes(file, tail.afterMap);
    }
    // The file was opened without sharing, so it must be closed before saveGame has it enciphered
    // by name.
    file.close();
    return ok;
}

bool saveGame() {
    const std::string path = savedGamePath();
    if (path.empty()) return false;
    const std::string work = saveWorkFilePath();
    // The hero's existing save is not involved yet: its path is first handed on after the plain
    // file is complete, so a failure here costs only the work file.
    if (!writePlainSave(work.c_str())) {
        platform::deleteFile(work);
        return false;
    }
    const bool ok = encryptSaveFile(work.c_str(), path.c_str());
    platform::deleteFile(work);
    return ok;
}

// ---- the check before a load

size_t saveChunkExtent(const uint8_t* plain, size_t count, size_t at, uint32_t previous) {
    // Testing at against count first keeps the subtraction from wrapping around.
    if (!plain || at > count || count - at < world::kChunkHeadSize) return 0;
    platform::ByteReader in(plain + at, count - at);
    world::SaveChunk head;
    world::readChunkHead(in, head);
    size_t extent = head.size;
    if (previous == ui::kScreenStateChunkTag && (head.tag == ai::kPlayerHeadTag || head.tag == ai::kPlayersEndTag)) {
        // The computer players' heads carry no length: the whole sequence is parsed, on the
        // largest map, and stands as one chunk.
        extent = ai::computerPlayersExtent(plain + at, count - at, {kLargestStateMap, kLargestStateMap});
    } else if (head.tag == kIdTableTag) {
        // The id table's size word is a fixed value that does not count its body.
        if (head.size != world::kIdTableSizeWord) return 0;
        extent = world::kChunkHeadSize + world::kIdTablePayloadSize;
    }
    // The lower bound makes the caller's walk move on with each chunk. The upper one is compared
    // with the bytes left, not with a sum that could overflow: at 90 of 100 bytes, an extent of 12
    // gives 0.
    return extent >= world::kChunkHeadSize && extent <= count - at ? extent : 0;
}

// Works in two steps: a walk that lists the chunks with their offsets, then a pass of index i over
// that list in the order the writer uses. Sound is set only at the very end, and the running game
// is not changed.
SaveCheck checkSaveBytes(const uint8_t* plain, size_t count) {
    SaveCheck result;
    if (!plain || count < kSaveHeaderSizeBytes) return result;
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    // The 8 is the chunk head, which the size words include.
    const uint32_t regionSize = static_cast<uint32_t>(8 + gameStateRegionSize(core::revision().id));
    const uint32_t otherRegionSize = static_cast<uint32_t>(
        8 + gameStateRegionSize(earlier ? core::RevisionId::Current : core::RevisionId::Earlier));
    const uint32_t fogSize = earlier ? view::kFogChunkLengthEarlier : view::kFogChunkLength;
    const uint32_t markerSize = earlier ? world::kEarlierMarkerChunkSize : world::kMarkerChunkSize;

    // The chunk heads, each inside the file and at least a head long; the id table's size word
    // is a fixed value that does not count its body. A broken head ends the walk (the order check
    // below still finds another revision's region before it).
    std::vector<world::SaveChunk> heads;
    std::vector<size_t> offsets;
    bool headsBroken = false;
    for (size_t at = kSaveHeaderSizeBytes; at < count;) {
        const size_t extent = saveChunkExtent(plain, count, at, heads.empty() ? 0 : heads.back().tag);
        headsBroken = extent == 0;
        if (headsBroken) break;
        platform::ByteReader in(plain + at, count - at);
        world::SaveChunk head;
        world::readChunkHead(in, head);
        // The measured extent replaces the size word, so the size tests below also hold for chunks
        // whose head does not give their true length.
        head.size = static_cast<uint32_t>(extent);
        heads.push_back(head);
        offsets.push_back(at);
        at += extent;
    }

    size_t i = 0;
    // Looks at the chunk under i without stepping past it, so each accepted chunk needs its own
    // ++i. At the end of the list it answers false, and a missing chunk fails like a wrong one.
    auto next = [&](uint32_t tag) { return i < heads.size() && heads[i].tag == tag; };
    auto sized = [&](uint32_t tag, uint32_t size) { return next(tag) && heads[i].size == size; };
    // An absent campaign chunk is accepted, but one of the wrong size is not; the scenario header
    // below is treated the same way.
    if (next(kCampaignTag)) {
        if (heads[i].size != kCampaignChunkSize) return result;
        result.campaign = true;
        ++i;
    }
    if (next(kScenarioHeaderTag)) {
        if (heads[i].size != kScenarioHeaderChunkSize) return result;
        ++i;
    }
    if (!next(rules::kFixedStateRegionTag)) return result;
    // The region's size tells the revisions apart: the other revision's size gets its own status,
    // and with it a different message from a damaged file.
    if (heads[i].size != regionSize) {
        if (heads[i].size == otherRegionSize) result.status = SaveCheckStatus::OtherRevision;
        return result;
    }
    // This offset points at the region's body, past the head. The three offsets kept further down
    // point at the chunk's head instead.
    result.regionOffset = offsets[i] + world::kChunkHeadSize;
    ++i;
    if (!sized(ui::kScreenStateChunkTag, ui::kScreenStateChunkSize)) return result;
    ++i;
    // The mask leaves one character out of the comparison, so the related heads of the computer
    // players all pass. The end tag closes the run, and an empty run is accepted.
    while (i < heads.size() && (heads[i].tag & 0x00FFFFFFu) == (chunkTag("SAIH") & 0x00FFFFFFu)) {
        const bool end = heads[i].tag == kComputerPlayersEndTag;
        ++i;
        if (end) break;
    }
    if (!next(chunkTag("MAPH"))) return result;
    ++i;
    if (!next(kIdTableTag)) return result;
    ++i;
    if (next(chunkTag("SLRM"))) ++i;
    if (next(chunkTag("SSHM"))) ++i;
    // Chunks with these tags may come in any order and number, or be absent; they are stepped over
    // without a look at their contents.
    static constexpr uint32_t kFigureTags[] = {chunkTag("SDSA"), chunkTag("SDSB"), chunkTag("SDSF"), chunkTag("SDSI"),
                                               chunkTag("SPFX"), chunkTag("SDIE"), chunkTag("SEMC"), chunkTag("SDAA"),
                                               chunkTag("SSPC"), chunkTag("SDOO"), chunkTag("SDOE"), chunkTag("SBFR"),
                                               chunkTag("SDAB"), chunkTag("SDOQ")};
    while (i < heads.size() && std::find(std::begin(kFigureTags), std::end(kFigureTags), heads[i].tag) != std::end(kFigureTags)) ++i;
    if (!sized(campaign::kTriggerRuntimeChunk, campaign::kTriggerRuntimeChunkSize)) return result;
    ++i;
    // The size is tested first, so the body check never reads past the end of the file.
    if (!sized(kRetinueTag, kRetinueChunkBytes) ||
        !retinueChunkBodyValid(plain + offsets[i] + world::kChunkHeadSize, kRetinueChunkBodyBytes))
        return result;
    ++i;
    if (!sized(view::kWeatherChunkTag, view::kWeatherChunkSize)) return result;
    ++i;
    if (!sized(view::kFogChunkTag, fogSize)) return result;
    ++i;
    if (next(chunkTag("SGCL"))) {
        if (heads[i].size != markerSize) return result;
        ++i;
    }
    if (next(kPlaySettingsTag)) {
        // This is an upper limit, not an exact size: a shorter chunk passes here, and
        // applyLateChunks falls back to reset options when the body runs out.
        if (heads[i].size > kPlaySettingsChunkSize) return result;
        result.playSettingsOffset = offsets[i];
        ++i;
    }
    if (next(kGameDiceTag)) {
        if (heads[i].size != kGameDiceChunkSize) return result;
        result.diceOffset = offsets[i];
        ++i;
    }
    if (next(kItemBookTag)) {
        // The least size is the head, two 16-bit counters, the places and the 4-byte id count. The
        // ids come on top, so a longer chunk is accepted and readItemBookBody checks their number.
        if (heads[i].size < world::kChunkHeadSize + 4 + kStoredPlaceBytes * world::uniqueItemLimit() + 4) return result;
        result.itemsOffset = offsets[i];
        ++i;
    }
    // Every chunk must have been accounted for: an unknown tag, or a known one out of its place,
    // leaves i short of the end.
    if (headsBroken || i != heads.size()) return result;
    result.status = SaveCheckStatus::Sound;
    return result;
}

// ---- the header reader and the load

bool readSaveHeader(ui::SaveHeader& header) {
    const std::string path = savedGamePath();
    if (path.empty()) return false;
    const std::string work = saveWorkFilePath();
    // Only the header's length is asked for, so showing a save's title and thumbnail does not need
    // the whole file deciphered.
    if (!decryptSaveHeader(path.c_str(), work.c_str(), kSaveHeaderSizeBytes)) return false;
    std::vector<unsigned char> bytes;
    const bool read = platform::readWholeFile(work, bytes);
    platform::deleteFile(work);
    return read && readSaveHeaderBytes(bytes.data(), bytes.size(), header);
}

// The current hero's saved game deciphered into the work file and read; the work file stays for
// the load (the caller deletes it).
bool readSaveFile(std::vector<uint8_t>& plain) {
    const std::string path = savedGamePath();
    if (path.empty()) return false;
    const std::string work = saveWorkFilePath();
    const bool deciphered = decryptSaveFile(path.c_str(), work.c_str());
    std::vector<unsigned char> bytes;
    // If deciphering failed, the work file is not read, so what an earlier run left there cannot
    // pass for this save.
    const bool read = deciphered && platform::readWholeFile(work, bytes);
    plain.assign(bytes.begin(), bytes.end());
    return read;
}

// Expects the offsets of a check that ended Sound. An offset of 0 means the chunk is absent, which
// is unambiguous because the save header occupies the start. A refusal does not undo the parts
// already applied.
bool applyLateChunks(const uint8_t* plain, size_t count, const SaveCheck& check) {
    if (check.playSettingsOffset != 0) {
        platform::ByteReader in(plain + check.playSettingsOffset, count - check.playSettingsOffset);
        world::SaveChunk head;
        world::readChunkHead(in, head);
        // The reader ends where the chunk ends, so a short body shows in ok() instead of running
        // into the next chunk. The check made the size at least a head long, so the subtraction
        // cannot wrap.
        platform::ByteReader body(plain + check.playSettingsOffset + world::kChunkHeadSize, head.size - world::kChunkHeadSize);
        rules::SideSpecialSkills skills[kSavedSkillSides];
        for (rules::SideSpecialSkills& side : skills)
            for (int slot = 0; slot < rules::kSpecialSkillSlots; ++slot) {
                side.active[slot] = body.u8();
                side.index[slot] = body.i16();
            }
        core::AdvancedOptions options;
        readAdvancedOptions(body, options);
        // Skills and options are taken together or not at all. After a short body the skills stay
        // as they are and only the options are reset.
        if (body.ok()) {
            for (int side = 0; side < kSavedSkillSides; ++side) rules::sideSpecialSkills(side) = skills[side];
            core::advancedOptions() = options;
        } else {
            resetAdvancedOptionsAfterShortRead(core::advancedOptions());
        }
    }
    if (check.diceOffset != 0) {
        platform::ByteReader in(plain + check.diceOffset + world::kChunkHeadSize, kGameDiceChunkSize - world::kChunkHeadSize);
        if (!readDiceBody(in)) return false;
    }
    if (check.itemsOffset != 0) {
        platform::ByteReader in(plain + check.itemsOffset, count - check.itemsOffset);
        world::SaveChunk head;
        world::readChunkHead(in, head);
        platform::ByteReader body(plain + check.itemsOffset + world::kChunkHeadSize, head.size - world::kChunkHeadSize);
        // The ids go into figures of the current map, so the figures have to be restored before
        // this is called.
        if (!readItemBookBody(body)) return false;
    }
    return true;
}

void resetAdvancedOptionsAfterShortRead(core::AdvancedOptions& options) {
    // Kept aside because the next line puts every option back to its default; this one keeps its
    // present value, while resignationKillsSide is switched on.
    const uint8_t thoughTowers = options.thoughTowers;
    options = core::AdvancedOptions{};
    options.resignationKillsSide = 1;
    options.thoughTowers = thoughTowers;
}

// Reads and judges the save without changing the running game. The work file is left behind
// whatever the result, and loadGame deletes it.
SaveLoadResult prepareLoad(std::vector<uint8_t>& plain, SaveCheck& check) {
    if (!readSaveFile(plain)) return SaveLoadResult::Unreadable;
    check = checkSaveBytes(plain.data(), plain.size());
    if (check.status == SaveCheckStatus::OtherRevision) return SaveLoadResult::OtherRevision;
    if (check.status != SaveCheckStatus::Sound) return SaveLoadResult::Damaged;
    return SaveLoadResult::Ready;
}

namespace {

// The reason comes from lastLoadResult, so the caller must set that before it logs.
void logRefusedLoad() {
    core::logPrintf(core::startupLog(), "Load: the saved game \"%s\" was refused: %s",
                    platform::resolvePath(savedGamePath()).c_str(),
                    loadFailureText(lastLoadResult()));
}

}  // namespace

// A refusal before the rebuild leaves the running game as it was; a failure during it ends in
// leaveFailedLoad. In both cases lastLoadResult holds the reason.
bool loadGame(int fromGame) {
    std::vector<uint8_t> plain;
    SaveCheck check;
    lastLoadResult() = prepareLoad(plain, check);
    const std::string work = saveWorkFilePath();
    // This second test runs only on a save that is already Ready, so it can rely on the offsets in
    // check.
    if (lastLoadResult() == SaveLoadResult::Ready && !acceptSavedGame(plain.data(), plain.size(), check))
        lastLoadResult() = SaveLoadResult::Damaged;
    if (lastLoadResult() != SaveLoadResult::Ready) {
        platform::deleteFile(work);
        logRefusedLoad();
        return false;
    }
    // From here on the running game is replaced: a chunk refused on the way leaves no game, and
    // the program goes back to the main menu with the reason.
    const bool loaded = rebuildGameFromSave(plain.data(), plain.size(), check, work, fromGame);
    // The rebuild is given the work file's path, so the file is deleted only after it returns,
    // whether it succeeded or not.
    platform::deleteFile(work);
    if (loaded) return true;
    lastLoadResult() = SaveLoadResult::Damaged;
    logRefusedLoad();
    leaveFailedLoad(lastLoadResult());
    return false;
}

const char* loadFailureText(SaveLoadResult result) {
    switch (result) {
    case SaveLoadResult::Unreadable: return "The saved game could not be read.";
    case SaveLoadResult::Damaged: return "The saved game is damaged and cannot be loaded.";
    case SaveLoadResult::OtherRevision:
        return "This saved game was made by another version of the game and cannot be loaded.";
    // Ready has no text; it and a value outside the enumeration both end at the empty string,
    // never at null.
    case SaveLoadResult::Ready: break;
    }
    return "";
}

// The reference lets loadGame store the result and others read it afterwards. It is Ready until a
// first load is tried.
SaveLoadResult& lastLoadResult() {
    static SaveLoadResult result = SaveLoadResult::Ready;
    return result;
}

}  // namespace frontend
