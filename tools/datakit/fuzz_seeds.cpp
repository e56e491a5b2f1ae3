#include "datakit/fuzz_seeds.h"

#include "core/archive_manager.h"
#include "core/revision.h"
#include "core/settings.h"
#include "datakit/ability_command_writer.h"
#include "datakit/ai_settings_writer.h"
#include "datakit/ai_state_writer.h"
#include "datakit/archive_writer.h"
#include "datakit/building_command_writer.h"
#include "datakit/building_life_command_writer.h"
#include "datakit/building_record_writer.h"
#include "datakit/campaign_hints_writer.h"
#include "datakit/cast_command_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/cfg_table_writer.h"
#include "datakit/conversation_writer.h"
#include "datakit/creation_command_writer.h"
#include "datakit/demo_campaign.h"
#include "datakit/demo_game_data.h"
#include "datakit/demo_save_writer.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/demo_triggers.h"
#include "datakit/effect_chunk_writer.h"
#include "datakit/effect_command_writer.h"
#include "datakit/emitter_record_writer.h"
#include "datakit/feature_record_writer.h"
#include "datakit/fog_picture_writer.h"
#include "datakit/game_text_writer.h"
#include "datakit/spell_texts_writer.h"
#include "datakit/handshake_command_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/id_repair_writer.h"
#include "datakit/editor_open_writer.h"
#include "datakit/image_writers.h"
#include "datakit/ingame_window_data.h"
#include "datakit/interface_writer.h"
#include "datakit/item_command_writer.h"
#include "datakit/key_map_writer.h"
#include "datakit/loading_screen_writer.h"
#include "datakit/options_screen_writer.h"
#include "datakit/particle_writer.h"
#include "datakit/player_command_writer.h"
#include "datakit/random_data_writer.h"
#include "datakit/screen_help_writer.h"
#include "datakit/screen_state_chunk_writer.h"
#include "datakit/sprite_writer.h"
#include "datakit/terrain_writer.h"
#include "datakit/trigger_command_writer.h"
#include "datakit/tutorial_texts.h"
#include "datakit/unit_profile_writer.h"
#include "datakit/weather_chunk_writer.h"
#include "datakit/world_list_writer.h"
#include "datakit/campaign_progress_writer.h"
#include "datakit/province_map_writer.h"
#include "frontend/saved_game.h"
#include "frontend/setup_room.h"
#include "game/scenario_header.h"
#include "net/command_table.h"
#include "net/game_command.h"
#include "net/net_transport.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/peer_packets.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/video_library.h"
#include "rules/quests.h"
#include "rules/type_code.h"
#include "world/figures/animated_effect.h"
#include "world/net_step.h"
#include "world/record_list.h"
#include "world/save_chunk.h"
#include "world/timed_effects.h"
#include "world/unit_commands.h"
#include "world/unit_record.h"
#include "world/world_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "datakit/demo_video_writer.h"
#include "datakit/journal_screen_writer.h"

namespace datakit {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The seeds of one target, written into its folder as they are added.
class SeedFolder {
public:
    SeedFolder(const std::string& root, const std::string& target, bool& ok) : folder_(root + "/" + target), ok_(ok) {
        ok_ = ok_ && platform::createFolder(folder_);
    }
    void add(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_ + "/" + name;
        ok_ = ok_ && platform::writeFileAtomically(path, bytes.data(), bytes.size());
        if (!ok_) std::fprintf(stderr, "datakit: could not write %s\n", path.c_str());
    }

private:
    std::string folder_;
    bool& ok_;
};

// Every entry of an archive of the demo set, by name (plain bytes).
std::map<std::string, Bytes> archiveEntries(const std::string& path) {
    std::map<std::string, Bytes> out;
    core::ArchiveManager archives;
    archives.initArchiveManager();
    const int32_t slot = archives.openArchive(path.c_str(), false, false);
    for (int16_t i = 0; slot >= 0 && i < archives.archiveEntryCount(slot); ++i) {
        const std::string name = archives.archiveEntryName(slot, i);
        const int32_t handle = archives.openArchiveEntryInSlot(slot, name.c_str());
        if (handle < 0) continue;
        Bytes data(static_cast<size_t>(std::max(archives.archiveEntrySize(handle), 0)));
        if (archives.readArchiveEntry(handle, data.data(), static_cast<uint32_t>(data.size())) == static_cast<int32_t>(data.size())) {
            out[name] = std::move(data);
        }
        archives.closeArchiveEntry(handle);
    }
    archives.closeAllArchives();
    return out;
}

Bytes fileBytes(const std::string& path) {
    std::vector<unsigned char> data;
    platform::readWholeFile(path, data);
    return data;
}

// A picture of palette indexes with a transparent border, shadow pixels and a long run.
std::vector<uint8_t> testPixels(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x * 7 + y * 3) % 250);
    }
    if (width > 4 && height > 4) pixels[static_cast<size_t>(2) * width + 2] = 250;
    return pixels;
}

std::vector<uint16_t> testPalettes() {
    std::vector<uint16_t> palettes;
    for (int i = 0; i < 8 * 256; ++i) palettes.push_back(static_cast<uint16_t>(i * 0x9E37u));
    return palettes;
}

Bytes rleFile(int width, int height, bool shadows) {
    return rleFrameFileBytes(width, height, testPixels(width, height), shadows, testPalettes());
}

Bytes bitmapFile(int width, int height) {
    std::vector<uint32_t> table;
    for (uint32_t i = 0; i < 256; ++i) table.push_back(i * 0x010305u);
    return bitmap8Bytes(width, height, table, testPixels(width, height));
}

gfx::AniHeader aniHeader(int frameWidth, int frameHeight, int frames) {
    gfx::AniHeader header;
    for (int action : {0, 1}) {
        gfx::AniActionRecord& r = header.actions[action];
        r.present = 1;
        r.frameCount = static_cast<uint8_t>(frames);
        r.defaultMode1 = static_cast<uint8_t>(action * 12);
        r.hotSpotX = static_cast<int16_t>(frameWidth / 2);
        r.hotSpotY = static_cast<int16_t>(frameHeight - 1);
        r.frameWidth = static_cast<int16_t>(frameWidth);
        r.frameHeight = static_cast<int16_t>(frameHeight);
        r.sizeClass = 1;
    }
    return header;
}

void spriteSeeds(const std::string& root, bool& ok) {
    SeedFolder frames(root, "sprite_frame_fuzz", ok);
    frames.add("rl_565", joined({{0}, rleFile(24, 10, false)}));
    frames.add("rs_555", joined({{1}, rleFile(140, 4, true)}));
    frames.add("bitmap", joined({{0}, bitmapFile(12, 6)}));

    SeedFolder ani(root, "ani_header_fuzz", ok);
    ani.add("rl", joined({aniHeaderBytes(aniHeader(8, 5, 3)), rleFile(24, 40, false)}));
    ani.add("rs", joined({aniHeaderBytes(aniHeader(6, 4, 2)), rleFile(12, 32, true)}));
    ani.add("bitmap", joined({aniHeaderBytes(aniHeader(4, 3, 2)), bitmapFile(8, 24)}));

    // Draw records of the drawing target (see fuzz/sprite_draw_fuzz.cpp): action, ramp, frame row
    // and column, position, clip rectangle (x -1: the default), the two modes and the palette.
    Bytes draws;
    platform::ByteWriter out(draws);
    struct Draw {
        uint8_t action, ramp, row, column;
        int16_t x, y, clipX, clipY;
        uint16_t clipWidth, clipHeight;
        uint8_t mode1, mode2, palette;
    };
    const Draw records[] = {{0, 0xFF, 0, 0, 100, 80, -1, 0, 0, 0, 0, 0, 0},   {1, 2, 3, 1, 5, 5, 0, 0, 40, 30, 12, 3, 4},
                            {0, 1, 7, 2, -3, 598, -1, 0, 0, 0, 16, 0, 0xFF}, {8, 0, 0, 0, 790, 10, 700, 0, 100, 50, 31, 11, 7}};
    out.u8(static_cast<uint8_t>(std::size(records)));
    for (const Draw& d : records) {
        for (uint8_t b : {d.action, d.ramp, d.row, d.column}) out.u8(b);
        for (int16_t v : {d.x, d.y, d.clipX, d.clipY}) out.i16(v);
        out.u16(d.clipWidth);
        out.u16(d.clipHeight);
        for (uint8_t b : {d.mode1, d.mode2, d.palette, uint8_t{0}}) out.u8(b);
    }
    SeedFolder drawing(root, "sprite_draw_fuzz", ok);
    drawing.add("rl", joined({aniHeaderBytes(aniHeader(8, 5, 3)), draws, rleFile(24, 40, false)}));
    drawing.add("rs", joined({aniHeaderBytes(aniHeader(6, 4, 2)), draws, rleFile(12, 32, true)}));
    drawing.add("bitmap", joined({aniHeaderBytes(aniHeader(4, 3, 2)), draws, bitmapFile(8, 24)}));
}

void imageSeeds(const std::string& root, bool& ok) {
    SeedFolder images(root, "image_fuzz", ok);
    std::vector<uint16_t> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(static_cast<uint16_t>(i * 257));
    images.add("paletted", joined({{0}, palettedImageBytes(6, 4, drawingPalette(colours), testPixels(6, 4), 224, 238)}));
    images.add("bitmap8", joined({{1}, bitmapFile(5, 3)}));
    std::vector<uint16_t> words;
    for (int i = 0; i < 15; ++i) words.push_back(static_cast<uint16_t>(i * 0x0842));
    images.add("bitmap16", joined({{0}, bitmap16Bytes(5, 3, words)}));
    std::vector<uint32_t> rgb;
    for (uint32_t i = 0; i < 15; ++i) rgb.push_back(i * 0x112233u);
    images.add("bitmap24", joined({{1}, bitmap24Bytes(5, 3, rgb)}));
}

void catalogueSeeds(const std::string& root, bool& ok) {
    CatalogueSource source;
    source.graphics = {{1, "Cursors", "Graphixs.xcr", "Cursors.bmp", 64, 32, 0, true, true, 0},
                       {2, "Backdrop", "Graphixs.xcr", "", 32, 32, 1, false, false, 1}};
    CatalogueCursor cursor;
    cursor.graphic = 1;
    cursor.width = cursor.height = 16;
    cursor.frameCount = 2;
    cursor.frames = {{0, 0, 100}, {16, 0, 100}};
    source.cursors = {cursor};
    CatalogueFont font;
    font.graphic = 2;
    font.baseline = 10;
    font.spaceWidth = 4;
    font.spacing = 1;
    font.glyphs['A'] = {0, 0, 6, 8, 1, 7, 0};
    source.fonts = {font};
    CatalogueAnimation animation;
    animation.graphic = 1;
    animation.frameCount = 2;
    animation.frameWidth = animation.frameHeight = 8;
    animation.frames = {{0, 0, 50}, {8, 0, 50}};
    source.animations = {animation};
    SeedFolder catalogue(root, "catalogue_fuzz", ok);
    catalogue.add("small", catalogueBytes(source));
    source.fonts.clear();
    source.animations.clear();
    catalogue.add("cursors_only", catalogueBytes(source));
}

void interfaceSeeds(const std::string& root, bool& ok) {
    InterfaceSource source;
    XciControl button;
    button.id = 1;
    button.name = "OK";
    button.kind = 1;
    button.width = 80;
    button.height = 20;
    button.captionGroup = 0;
    button.helpGroup = 1;
    XciControl label;
    label.id = 2;
    label.name = "Title";
    label.kind = 5;
    label.textGroup = 0;
    label.textIndex = 1;
    XciControl list;
    list.id = 3;
    list.name = "List";
    list.kind = 4;
    list.lineCount = 4;
    list.lineHeight = 12;
    source.controls = {button, label, list};
    XciScreen screen;
    screen.number = 1;
    screen.name = "Main";
    screen.placements = {{1, 0, 10, 10, 1, 0, 0}, {2, 0, 10, 40, 2, 1, 1}, {3, 0, 10, 60, 3, 0, 0}};
    source.screens = {screen};
    XciBackdrop backdrop;
    backdrop.number = 1;
    backdrop.name = "Back";
    backdrop.graphics = {1, 1, 1, 1};
    source.backdrops = {backdrop};
    source.groups = {{"OK", "Title"}, {"Press to go on"}};
    const Bytes file = interfaceFileBytes(source);
    const Bytes strings = bytesOf(interfaceStringsContent(source));
    SeedFolder xci(root, "xci_file_fuzz", ok);
    xci.add("with_strings", joined({{static_cast<uint8_t>(strings.size()), static_cast<uint8_t>(strings.size() >> 8)}, strings, file}));
    xci.add("no_strings", joined({{0xFF, 0xFF}, file}));
}

void archiveSeeds(const std::string& root, const std::string& demo, bool& ok) {
    SeedFolder archive(root, "archive_fuzz", ok);
    archive.add("plain_and_coded", archiveFileBytes({archiveTextEntry("A.txt", "first entry\r\n"),
                                                     archiveTextEntry("B.cfg", "[SECTION]\r\nkey value\r\n", true)}));
    archive.add("empty", archiveFileBytes({}));
    archive.add("quests", fileBytes(demo + "/Quest.xcr"));
}

void textSeeds(const std::string& root, const std::string& demo, bool& ok) {
    SeedFolder text(root, "game_text_fuzz", ok);
    std::map<int, std::string> few;
    for (const auto& [number, value] : demoGameTexts(false)) {
        if (few.size() < 24) few[number] = value;
    }
    few[3] = "[A]\tfirst\tsecond words in a longer line to wrap";
    text.add("texts", bytesOf(gameTextFileContent(few)));
    text.add("texts_lf", bytesOf(gameTextFileContent({{0, "one"}, {1, "two words"}, {2, "[K] value"}}, 4, false)));
    text.add("game", fileBytes(demo + "/English/GAME.TXT"));
    // The start of the demo spell texts (the whole file is larger than the target's inputs).
    std::string spells = spellTextFileContent(demoSpellTextLines(false));
    spells.resize(spells.rfind("\r\n", 3800) + 2);
    text.add("spells", bytesOf(spells));

    SeedFolder ini(root, "ini_cfg_fuzz", ok);
    ini.add("font_ini", fileBytes(demo + "/English/Font.ini"));
    ini.add("items_cfg", bytesOf(cfgFileContent({{"[ITEMS]", {"T Item one", "TITLE Two"}}, {"[SETS]", {"S001 Guard set"}}})));
    ini.add("help", fileBytes(demo + "/English/Help.cfg"));

    SeedFolder font(root, "font_ini_fuzz", ok);
    Bytes glyphs;
    platform::ByteWriter out(glyphs);
    for (int32_t v : {1, 10, 4, 1}) out.i32(v);
    for (int glyph = 0; glyph < 9; ++glyph) {
        for (int32_t v : {glyph * 8, 0, 7, 9, 1, 8, 0}) out.i32(v);
    }
    font.add("ini_and_font", joined({fileBytes(demo + "/English/Font.ini"), {0}, glyphs, bytesOf("Ag\\n text")}));
    font.add("one_font", bytesOf("[FONTSYSTEM]\r\nNumFonts=1\r\n[FONT.1]\r\nPointSize=12\r\nFile=Missing.ttf\r\nStyle=KeyLine\r\n"));

    SeedFolder quests(root, "quests_fuzz", ok);
    for (const auto& [name, data] : archiveEntries(demo + "/Quest.xcr")) quests.add(name, data);
    quests.add("skills", fileBytes(demo + "/English/Skills.cfg"));
    quests.add("quest_texts", fileBytes(demo + "/English/Quest.cfg"));
}

void xmlSeeds(const std::string& root, const std::string& demo, bool& ok) {
    SeedFolder xml(root, "xml_fuzz", ok);
    SeedFolder items(root, "items_heroes_fuzz", ok);
    for (const char* archive : {"/English/Items35.xcr", "/English/Mercenaries.xcr"}) {
        for (const auto& [name, data] : archiveEntries(demo + archive)) {
            if (data.size() <= 4096) xml.add(name, data);  // within the XML target's input limit
            items.add(name, data);
        }
    }
    for (const char* pack : {"/Assets/Sides/Humans.en", "/Assets/Features/Nature.en", "/Assets/Terrain/Grassland.en",
                             "/Assets/Effects/Effects1.en", "/English/Credits.xml"}) {
        xml.add(pack + std::string(pack).rfind('/') + 1, fileBytes(demo + pack));
    }
    items.add("naming_set", fileBytes(demo + "/NamingSets/Standard.nam"));
    const rules::HeroRecord hero = listHero("Fuzz", "Secret");
    items.add("hero_record", Bytes(hero.raw, hero.raw + rules::HeroRecord::size()));
}

void rulesSeeds(const std::string& root, const std::string& demo, bool& ok) {
    SeedFolder rules(root, "rules_cfg_fuzz", ok);
    for (const ArchiveEntrySource& entry : demoSystemArchiveEntries()) {
        const std::string& name = entry.name;
        const std::string extension = name.substr(name.find('.') + 1);
        if (name == "Army.cfg") rules.add(name, joined({{0}, entry.data}));
        else if (name == "Building.cfg") rules.add(name, joined({{1}, entry.data}));
        else if (extension == "ARM" || extension == "BUI" || extension == "FEA") rules.add(name, joined({{4}, entry.data}));
    }
    rules.add("names", joined({{2}, fileBytes(demo + "/English/Names35.cfg")}));
    rules.add("help", joined({{3}, fileBytes(demo + "/English/Help.cfg")}));
}

void registrySeeds(const std::string& root, bool& ok) {
    // The settings stores write a registry file of their own in a scratch configuration folder.
    const std::string config = root + "/.registry";
    ok = ok && platform::createFolder(config);
    platform::setConfigFolderOverride(config);
    core::MultiplayerOptions multiplayer;
    multiplayer.mode = 3;
    std::snprintf(multiplayer.gameName, sizeof multiplayer.gameName, "%s", "Skirmish");
    std::snprintf(multiplayer.tcpipAddress, sizeof multiplayer.tcpipAddress, "%s", "127.0.0.1");
    core::saveMultiplayerOptions(multiplayer);
    core::saveRandomMapSettings(core::RandomMapSettings{});
    core::saveHelpScreenFlags();
    core::saveCampaignDifficultyHelpSeen();
    core::savePreselectedHero("Lord");
    core::saveOptions();
    SeedFolder registry(root, "registry_fuzz", ok);
    registry.add("settings", fileBytes(platform::registryFilePath()));
    platform::setConfigFolderOverride("");
    platform::removeFolderTree(config);
}

// A message of the command target and the session target: sender, 16-bit length, bytes.
Bytes framed(uint8_t head, uint8_t sender, const Bytes& message, bool operation) {
    Bytes out = operation ? Bytes{head, sender} : Bytes{sender};
    out.push_back(static_cast<uint8_t>(message.size()));
    out.push_back(static_cast<uint8_t>(message.size() >> 8));
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

Bytes command(uint16_t code, const Bytes& payload) {
    Bytes out(net::kMaxCommandBytes);
    out.resize(net::buildCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), out.data()));
    return out;
}

Bytes playerList(std::initializer_list<int32_t> ids) {
    Bytes payload;
    platform::ByteWriter out(payload);
    for (int i = 0; i < 8; ++i) out.i32(i < static_cast<int>(ids.size()) ? ids.begin()[i] : 0);
    out.i16(static_cast<int16_t>(ids.size()));
    out.zeros(2);
    return command(net::kPlayerListCode, payload);
}

// Operations of the peer target: an operation byte, then its arguments (see fuzz/peer_fuzz.cpp).
Bytes peerSend(uint8_t link, bool reliable, const Bytes& packet) {
    return joined({{1, link, static_cast<uint8_t>(reliable), static_cast<uint8_t>(packet.size()), static_cast<uint8_t>(packet.size() >> 8)},
                   packet});
}

void peerSeeds(const std::string& root, const std::vector<std::pair<std::string, Bytes>>& packets,
               const platform::PeerIdentity& application, bool& ok) {
    auto packet = [&](const std::string& name) {
        for (const auto& [key, bytes] : packets) {
            if (key == name) return bytes;
        }
        return Bytes{};
    };
    auto lengthPrefixed = [](uint8_t op, const Bytes& bytes) {
        return joined({{op, static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)}, bytes});
    };
    const Bytes pump{5, 9};
    SeedFolder peer(root, "peer_fuzz", ok);
    // The raw machine joins the host (its link is the second: the joining peer's comes first), then
    // talks as a member.
    peer.add("join_host", joined({pump, {0}, pump, pump, peerSend(1, true, packet("join_request")), pump, pump,
                                  peerSend(1, true, packet("data")), peerSend(1, false, packet("data")),
                                  peerSend(1, true, packet("peer_info")), pump, lengthPrefixed(6, bytesOf("all")), pump,
                                  peerSend(1, true, packet("leave")), pump}));
    // The joining peer's link comes up and the raw machine answers as its host.
    platform::MemberRecord host{2, 0, 0, 0, 0, bytesOf("host")};
    const Bytes accept = platform::encodeJoinAccept({application, 7, 1, 0x77, 2, 4, "Raw", {host}});
    peer.add("reply_to_joiner", joined({pump, pump, peerSend(0, true, accept), pump, peerSend(0, true, packet("data")),
                                        peerSend(0, true, packet("player_added")), pump, {4, 0}, pump}));
    peer.add("refuse_joiner", joined({pump, pump, peerSend(0, true, packet("join_refused")), pump}));
    // Enumeration both ways.
    peer.add("enumeration", joined({pump, pump, lengthPrefixed(3, packet("enum_answer")), lengthPrefixed(2, packet("enum_query")),
                                    pump, pump}));
}

// The world commands of the command target, naming its fixture units: ids 0-2 of side 0, 3-4 of
// side 1, 5 of side 2, 6-7 neutral (see fuzz/command_fuzz.cpp).
Bytes worldCommand(uint16_t code, const std::function<void(platform::ByteWriter&)>& write) {
    Bytes payload;
    platform::ByteWriter out(payload);
    write(out);
    return command(code, payload);
}

// A group of critical effect targets: the count, 32 ids, 32 sides.
void unitGroup(platform::ByteWriter& out, std::initializer_list<std::pair<int16_t, int32_t>> units) {
    constexpr int kGroupMax = 32;
    out.i16(static_cast<int16_t>(units.size()));
    for (int i = 0; i < kGroupMax; ++i) out.i16(i < static_cast<int>(units.size()) ? units.begin()[i].first : 0);
    for (int i = 0; i < kGroupMax; ++i) out.i32(i < static_cast<int>(units.size()) ? units.begin()[i].second : 0);
}

Bytes moveStep(int side, int speed, int16_t id, int x, int y) {
    return worldCommand(310, [&](platform::ByteWriter& out) {
        out.u8(static_cast<uint8_t>(side | speed << 3));
        out.i16(id);
        out.u8(static_cast<uint8_t>(x));
        out.u8(static_cast<uint8_t>(y));
    });
}

// An attack step: attacker, target, damage and the tiles of both; a melee blow facing east.
Bytes attackStep(uint32_t attacker, uint32_t attackerSide, uint32_t target, uint32_t targetSide, uint32_t damage,
                 uint32_t ax, uint32_t ay, uint32_t tx, uint32_t ty, uint32_t effectKind = 0, uint32_t effectValue = 0) {
    return worldCommand(311, [&](platform::ByteWriter& out) {
        out.u32(attacker | target << 14 | attackerSide << 28);
        out.u32(damage | 1u << 10 | 50u << 18 | 10u << 25);
        out.u32(ax | ay << 8 | tx << 16 | ty << 24);
        out.u32(effectKind | effectValue << 5 | 2u << 22 | targetSide << 25);
    });
}

Bytes hitPoints(int16_t target, int targetSide, int16_t attacker, int attackerSide, int16_t left, int16_t damage,
                uint32_t stamp) {
    return worldCommand(312, [&](platform::ByteWriter& out) {
        out.i16(target);
        out.u8(static_cast<uint8_t>(targetSide));
        out.u8(static_cast<uint8_t>(attackerSide));
        out.i16(attacker);
        out.i16(left);
        out.i16(damage);
        out.u32(stamp);
        out.u8(0);
    });
}

Bytes unitTarget(uint16_t code, int16_t id, int32_t side, uint8_t value) {
    return worldCommand(code, [&](platform::ByteWriter& out) {
        out.i16(id);
        out.i32(side);
        out.u8(value);
    });
}

void worldCommandSeeds(SeedFolder& commands) {
    // Bit 0 of the set-up byte: the host receives; 2 launched, 4 the world runs, 8 multiplayer.
    constexpr uint8_t kGuestGame = 2 | 4 | 8, kHostGame = 1 | 2 | 4 | 8;
    constexpr uint8_t kHost = 0, kGuest = 1, kSecondGuest = 2;
    auto seed = [](uint8_t setup, std::initializer_list<std::pair<uint8_t, Bytes>> messages) {
        Bytes out{setup};
        for (const auto& [sender, message] : messages) out = joined({out, framed(0, sender, message, false)});
        return out;
    };
    const Bytes condition = worldCommand(518, [](platform::ByteWriter& out) {
        out.u16(3);
        out.i32(1);
        const uint8_t block[16] = {2, 40, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        out.bytes(block, sizeof block);
        out.u8(30);
        out.u8(0);
        out.u16(2);
        out.u32(9000);
    });
    // A fight as the guest sees it: steps of both sides, the host's blows, healing and the
    // condition state.
    commands.add("world_guest", seed(kGuestGame, {
        {kHost, moveStep(0, 5, 1, 4, 3)},
        {kHost, attackStep(0, 0, 3, 1, 12, 2, 2, 9, 9)},
        {kGuest, moveStep(1, 5, 3, 8, 8)},
        {kHost, hitPoints(3, 1, 0, 0, 108, 12, 6000)},
        {kHost, hitPoints(2, 0, 4, 1, 0, 30, 6100)},
        {kHost, worldCommand(506, [](platform::ByteWriter& out) {
             out.i16(4);
             out.u16(static_cast<uint16_t>(60 << 4 | 1));
             out.u32(6200);
         })},
        {kHost, worldCommand(508, [](platform::ByteWriter& out) {
             out.i16(1);
             out.i32(0);
             out.i16(80);
             out.u32(6300);
         })},
        {kHost, condition},
    }));
    // The host receives the guests' steps and the commands only it may send, from a guest.
    commands.add("world_host", seed(kHostGame, {
        {kGuest, attackStep(3, 1, 0, 0, 20, 9, 9, 2, 2, 3, 4)},
        {kSecondGuest, moveStep(2, 3, 5, 12, 4)},
        {kGuest, moveStep(0, 5, 0, 3, 3)},
        {kGuest, hitPoints(0, 0, 3, 1, 1, 99, 7000)},
        {kGuest, condition},
        {kHost, hitPoints(1, 0, 3, 1, 10, 30, 7100)},
        {kHost, hitPoints(6, 6, 6, 6, 0, 50, 7200)},
    }));
    // The critical effects, each on a unit of another side.
    // Creations: requests (-1) from the guests and the host's resends with ids, a repeated id,
    // an unterminated name, a construction by unit 1 and a spawned building.
    const int16_t costs[4] = {100, 0, 50, 0};
    commands.add("world_creations", seed(kHostGame, {
        {kGuest, command(250, spawnUnitPayload(-1, 1, "ADFM", 4, 4))},
        {kHost, command(250, spawnUnitPayload(2010, 1, "ADFM", 4, 4, "Brannoc"))},
        {kHost, command(250, spawnUnitPayload(2010, 1, "ADFM", 4, 4))},
        {kHost, command(250, spawnUnitPayload(12010, 6, "ANWF", 9, 9, std::string(24, 'N')))},
        {kHost, command(250, spawnUnitPayload(20, 0, "AHFM", 2, 2, "_L@1R8055_", 30))},
        {kGuest, command(270, startConstructionPayload(-1, "BHBA", costs, 60000, 0, 1, 10, 10))},
        {kHost, command(270, startConstructionPayload(21, "BHBA", costs, 60000, 0, 1, 10, 10))},
        {kSecondGuest, command(505, spawnBuildingPayload(-1, 2, "BPSP", 12, 3, "EZ40", 5000))},
        {kHost, command(505, spawnBuildingPayload(12011, 6, "BPSP", 12, 3, "EZ40", 5000))},
    }));
    commands.add("world_critical", seed(kGuestGame, {
        {kHost, worldCommand(514, [](platform::ByteWriter& out) { unitGroup(out, {{3, 1}, {4, 1}}); })},
        {kHost, worldCommand(516, [](platform::ByteWriter& out) {
             unitGroup(out, {{5, 2}});
             out.u8(3);
         })},
        {kHost, unitTarget(542, 3, 1, 10)},
        {kHost, unitTarget(543, 7, 6, 20)},
        {kHost, worldCommand(544, [](platform::ByteWriter& out) {
             out.i32(1);
             out.i16(4);
             out.i16(0);
             out.u16(0);
             out.i32(0);
             out.u8(15);
         })},
        {kHost, unitTarget(545, 5, 2, 4)},
        {kHost, unitTarget(547, 7, 6, 50)},
        {kHost, unitTarget(548, 3, 1, 2)},
        {kHost, worldCommand(526, [](platform::ByteWriter& out) {
             unitGroup(out, {{4, 1}, {6, 6}});
             out.i16(0);
             out.i16(0);
             out.i16(25);
         })},
        {kHost, worldCommand(532, [](platform::ByteWriter& out) {
             unitGroup(out, {{3, 1}});
             out.i16(0);
             out.i16(1);
             out.i16(10);
         })},
        {kGuest, unitTarget(545, 0, 0, 4)},
    }));
}

// The id repair: a guest's questions to the host (a living unit, a dead id, ids outside the
// table, an owner side), and the host's answers and death notices as a guest receives them, with
// a death notice and a resend from a guest among them.
void idRepairSeeds(SeedFolder& commands) {
    constexpr uint8_t kGuestGame = 2 | 4 | 8, kHostGame = 1 | 2 | 4 | 8;
    constexpr uint8_t kHost = 0, kGuest = 1;
    const auto seed = [](uint8_t setup, std::initializer_list<std::pair<uint8_t, Bytes>> messages) {
        Bytes out{setup};
        for (const auto& [sender, message] : messages) out = joined({out, framed(0, sender, message, false)});
        return out;
    };
    commands.add("id_repair_host", seed(kHostGame, {
        {kGuest, command(320, idQueryPayload(3, 1))},
        {kGuest, command(320, idQueryPayload(2000, 1))},
        {kGuest, command(320, idQueryPayload(5, 0))},
        {kGuest, command(320, idQueryPayload(-1, 1))},
        {kGuest, command(320, idQueryPayload(14000, 0))},
        {kGuest, command(322, idSlotStatePayload(4, 100))},
    }));
    commands.add("id_repair_guest", seed(kGuestGame, {
        {kHost, command(322, idSlotStatePayload(3, 5000, 0))},
        {kHost, command(322, idSlotStatePayload(3, 5100))},
        {kHost, command(254, unitResentPayload(3, 1, "AHFX", 300, 228, 90, 4000))},
        {kHost, command(254, unitResentPayload(9, 0, "AHFX", 48, 36, 50, 4000))},
        {kHost, command(275, buildingResentPayload(12020, 6, "BHBA", 400, 348, 300, 4000))},
        {kHost, command(322, idSlotStatePayload(13999, 1, 7))},
        {kGuest, command(254, unitResentPayload(10, 0, "AHFX", 48, 36, 50, 4000))},
    }));
}

void networkSeeds(const std::string& root, bool& ok) {
    // Commands: each message of the table with a payload of its length, from the host and a guest.
    SeedFolder commands(root, "command_fuzz", ok);
    const int tableSize = net::commandTableSize();
    for (int setup : {0, 1, 3, 7}) {
        Bytes seed{static_cast<uint8_t>(setup)};
        for (int i = setup; i < tableSize; i += 4) {
            const auto entry = net::findCommandEntry(net::commandCodeAt(i));
            if (!entry) continue;
            Bytes payload(entry->length);
            for (size_t b = 0; b < payload.size(); ++b) payload[b] = static_cast<uint8_t>(b % 3);
            const Bytes message = command(entry->code, payload);
            seed = joined({seed, framed(0, static_cast<uint8_t>(i % 2), message, false)});
        }
        commands.add("table_" + std::to_string(setup), seed);
    }
    commands.add("recording", joined({{6}, framed(0, 0xFF, {}, false), framed(0, 0, playerList({100, 200, 300}), false),
                                      framed(0, 0xFF, {}, false)}));
    worldCommandSeeds(commands);
    idRepairSeeds(commands);

    SeedFolder session(root, "net_session_fuzz", ok);
    const auto block = net::buildPeerDataBlock("Alda", "Brun");
    const Bytes peerData(block.begin(), block.end());
    session.add("join_list_leave", joined({framed(1, 2, peerData, true), framed(0, 0, playerList({100, 200, 300}), true),
                                           framed(2, 1, {}, true), framed(3, 0, peerData, true)}));
    session.add("list_from_guest", joined({framed(0, 1, playerList({200, 100}), true), framed(0, 0, command(9, {}), true)}));

    SeedFolder lists(root, "player_list_fuzz", ok);
    lists.add("three", joined({{3, 0x11}, playerList({100, 200, 300})}));
    lists.add("eight", joined({{8, 0x02}, playerList({100, 200, 300, 400, 500, 600, 700, 800})}));

    SeedFolder packets(root, "peer_packet_fuzz", ok);
    const platform::PeerIdentity application{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    platform::EnumAnswer answer{application, 7, application, 8, 2, "Skirmish"};
    platform::MemberRecord member{5, 2, 0x0A000002, 23975, 0x1234, bytesOf("info")};
    platform::JoinAccept accept{application, 6, 3, 0x5678, 2, 8, "Skirmish", {member}};
    const std::vector<std::pair<std::string, Bytes>> packetSeeds = {
        {"enum_query", platform::encodeEnumQuery({application, 7})},
        {"enum_answer", platform::encodeEnumAnswer(answer)},
        {"join_request", platform::encodeJoinRequest({application, bytesOf("peer data")})},
        {"join_accept", platform::encodeJoinAccept(accept)},
        {"join_refused", platform::encodeJoinRefused(platform::JoinRefusal::SessionFull)},
        {"player_added", platform::encodePlayerAdded(member)},
        {"mesh_hello", platform::encodeMeshHello({application, 5, 0x1234})},
        {"peer_info", platform::encodePeerInfo(peerData)},
        {"data", platform::encodeData(command(9, {}))},
        {"leave", platform::encodeBare(platform::LinkPacketKind::Leave)},
    };
    for (const auto& [name, bytes] : packetSeeds) packets.add(name, bytes);
    peerSeeds(root, packetSeeds, application, ok);
}

void dataFileSeeds(const std::string& root, bool& ok) {
    SeedFolder files(root, "data_files_fuzz", ok);
    files.add("command_line", joined({{0}, bytesOf("valdrekon35.exe NOSOUND nomusic LOG SIMPLESOUND NODELETE GERMAN")}));
    files.add("ipv4", joined({{1}, bytesOf("192.168.1.20")}));
    const Bytes itemCfg = bytesOf(cfgFileContent({{"[TREASURES]", {"T001 100 GOLD", "T002 5 ITEM"}}, {"[SETS]", {"S001 Guard set"}}}));
    files.add("item_cfg", joined({{2}, itemCfg}));
    files.add("system_archive", joined({{3}, archiveFileBytes({{"Item.cfg", itemCfg, "", true, true, 0}})}));
    files.add("profiles", joined({{4}, bytesOf("Aggressive"), {0}, bytesOf("Defensive"), {0}, bytesOf(std::string(300, 'x'))}));
}

void worldSeeds(const std::string& root, bool& ok) {
    auto world = std::make_unique<world::WorldState>();
    for (int side : {0, 1, 3}) {
        for (int i = 0; i <= side; ++i) world->registry().nextFreeId(side);
    }
    Bytes ids;
    platform::ByteWriter idWriter(ids);
    world->registry().writeIdTable(idWriter);
    world::RecordList queue;
    for (int16_t type : {1, 4, 7}) {
        world::Order order;
        order.type = type;
        order.x = static_cast<int16_t>(type * 3);
        order.y = 5;
        order.targetId = type * 11;
        queue.appendRecord(order);
    }
    Bytes orders;
    platform::ByteWriter orderWriter(orders);
    queue.writeRecordListChunk(orderWriter);
    SeedFolder chunks(root, "world_chunks_fuzz", ok);
    chunks.add("id_table", ids);
    chunks.add("order_queue", orders);

    // A unit's record with one timed effect and the queue behind it, and a bare payload with
    // both steps filled (the target checks it against a 64 x 64 map).
    world::UnitRecord record;
    record.id = 2003;
    record.resumeOrders = 1;
    record.mana = 25;
    record.rememberedTargetId = 4001;
    record.rememberedTargetSide = 2;
    Bytes unit;
    platform::ByteWriter unitWriter(unit);
    world::writeChunkHead(unitWriter, world::chunkTag("SDAA"), world::kUnitRecordSize);
    world::writeUnitRecordPayload(unitWriter, record);
    world::TimedEffect effect;
    world::initTimedEffect(effect, {7, 1500, 0, 0, 0, 0}, 60000, nullptr, nullptr, 36);
    world::saveTimedEffect(effect, unitWriter);
    queue.writeRecordListChunk(unitWriter);
    chunks.add("unit_record", unit);

    // Timed effects alone: three chunks naming the figures 0, 1 and none (the target's unit has
    // looping child effects 0-2 and a one-shot 3), then an order queue.
    Bytes effects;
    platform::ByteWriter effectsWriter(effects);
    const struct {
        int16_t key;
        world::EffectRecord record;
        int32_t serial;
    } saved[] = {{12, {5, 2}, 0}, {255, {23, 12, 30, 2, 14, 0x31304345}, 1}, {-1, {70, 10}, -1}};
    for (const auto& e : saved) {
        world::initTimedEffect(effect, e.record, 90000, nullptr, nullptr, e.key);
        world::saveTimedEffect(effect, effectsWriter);
        effectsWriter.patchU32(effects.size() - 4, static_cast<uint32_t>(e.serial));
    }
    queue.writeRecordListChunk(effectsWriter);
    chunks.add("timed_effects", effects);
    record.steps[0].kind = world::kStepAct;
    record.steps[0].x = 10;
    record.steps[0].y = 12;
    record.steps[0].targetX = 12;
    record.steps[0].targetY = 12;
    record.steps[0].direction = 2;
    record.steps[1].kind = world::kStepMove;
    record.steps[1].x = 11;
    record.steps[1].y = 12;
    Bytes payload;
    platform::ByteWriter payloadWriter(payload);
    world::writeUnitRecordPayload(payloadWriter, record);
    chunks.add("unit_payload", payload);

    // Attack steps for the missile target (see fuzz/missile_fuzz.cpp): the 30-byte step, then the
    // code byte, the choice bits and the game clock.
    SeedFolder missiles(root, "missile_fuzz", ok);
    struct MissileSeed {
        const char* name;
        int16_t range, roll, x, y, targetX, targetY, direction;
        uint8_t code, choice;
    };
    const MissileSeed missileSeeds[] = {
        {"arrow_at_unit", 8, 30, 4, 10, 14, 10, 2, 0, 0x01},
        {"miss_at_walking_flier", 8, 120, 4, 10, 14, 12, 3, 1, 0x31},
        {"max_range_at_tile", 12, 0, 4, 4, 7, 5, 2, 2, 0x00},
        {"lightning_from_tile", 0, 0, 2, 2, 30, 20, 0, 14, 0x06},
        {"breath", 0, 0, 10, 10, 12, 8, 1, 17, 0x01},
        {"trail_splash", 0, 0, 1, 1, 38, 28, 5, 7, 0x09},
    };
    for (const MissileSeed& m : missileSeeds) {
        world::PendingNetStep step;
        step.kind = world::kStepAct;
        step.damage = 40;
        step.damageKind = 3;
        step.range = m.range;
        step.roll = m.roll;
        step.targetSide = 1;
        step.x = m.x;
        step.y = m.y;
        step.value18 = 12;
        step.value20 = 4;
        step.direction = m.direction;
        step.targetX = m.targetX;
        step.targetY = m.targetY;
        Bytes seed;
        platform::ByteWriter writer(seed);
        world::writeNetStep(writer, step);
        writer.u8(m.code);
        writer.u8(m.choice);
        writer.u32(5000);
        missiles.add(m.name, seed);
    }
}

// The building and removal commands: buildings handed over, a change of side, a warning, removals,
// destructions and a conversion start, each from the host and from a guest (21 bytes a command:
// selector, sender, 19 payload bytes).
void buildingCommandSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "building_commands_fuzz", ok);
    const auto framed = [](uint8_t selector, uint8_t sender, Bytes payload) {
        payload.resize(19, 0);
        Bytes out = {selector, sender};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    const std::vector<Bytes> commands = {framed(0, 1, convertBuildingsPayload(0, {1, 2000, 4})),
                                         framed(0, 0, convertBuildingsPayload(1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1)),
                                         framed(1, 1, sideChangePayload(2000, 0, 1234)),
                                         framed(1, 1, sideChangePayload(4, 9)),
                                         framed(2, 0, conversionWarningPayload(0)),
                                         framed(3, 1, removeObjectPayload(2000, 1, 0x20)),
                                         framed(3, 0, removeObjectPayload(6000, 6, 0x70)),
                                         framed(4, 1, objectDestroyedPayload(4, 2000)),
                                         framed(4, 1, objectDestroyedPayload(1, -1)),
                                         framed(5, 0, conversionStartPayload(0, 300, 7))};
    for (uint8_t host : {0, 1}) {
        Bytes seed = {host};
        for (const Bytes& c : commands) seed.insert(seed.end(), c.begin(), c.end());
        seeds.add(host ? "as_host" : "as_guest", seed);
    }
}

// The building life, transport and garrison commands: each handler once or twice with the
// world's objects (36 bytes a command: selector, 35 payload bytes).
void buildingLifeSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "building_life_fuzz", ok);
    const auto framed = [](uint8_t selector, Bytes payload) {
        payload.resize(35, 0);
        Bytes out = {selector};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    const std::vector<Bytes> commands = {
        framed(0, upgradePayload(2, 0, rules::makeTypeCode("BKH3"))),
        framed(1, constructionStatePayload(3, 150, 2, 5000, 9000, false, 5, 1)),
        framed(1, constructionStatePayload(3, 150, 2, 0, 0, true, 5, 1)),
        framed(2, constructionCompletePayload(3, 1, 290)),
        framed(3, startRepairPayload(0, 0, 0, 40, 90, {5, 0, 0, 0})),
        framed(4, unitIntoBuildingPayload(5, 1)),
        framed(5, boardPayload(10, 1, 6, 0)),
        framed(6, unloadRequestPayload(6, 0, {4, 9, 10}, {0, 1, 1}, 12, 12)),
        framed(7, unloadUnitPayload(6, 0, 4, 0, 23, 15)),
        framed(8, unitIntoBuildingPayload(11, 0)),
        framed(9, ejectRequestPayload(0, 3, 7, false, 0, 2, {7, 8})),
        framed(9, ejectRequestPayload(0, 3, 7, true, 0, 4, {7, 8, 4, 11})),
        framed(10, leaveGarrisonPayload(0, 0, 7, 255, 255)),
        framed(11, placeOutsidePayload(8, 0, 0)),
        framed(12, unitInsidePayload(9, 5, 5, 1)),
        framed(13, carriedCapPayload(6, 1))};
    for (uint8_t host : {0, 1}) {
        Bytes seed = {host};
        for (const Bytes& c : commands) seed.insert(seed.end(), c.begin(), c.end());
        seeds.add(host ? "as_host" : "as_guest", seed);
    }
}

// Each record of features, items, effects and the world's lists behind its selector byte.
void effectRecordSeeds(const std::string& root, bool& ok) {
    SeedFolder files(root, "effect_records_fuzz", ok);
    const world::MapItemRecord item = demoMapItem(7, 9, {3, 5});
    files.add("saved_feature", joined({{0}, savedFeatureBytes("FTR1", 4, 6, 2)}));
    files.add("saved_item", joined({{1}, savedItemBytes(item, 0)}));
    files.add("scenario_feature", joined({{2}, scenarioFeatureBytes("FTR1", 4, 6)}));
    files.add("scenario_item", joined({{3}, scenarioItemBytes(item, 0)}));
    const Bytes children = demoChildEffectChunks(320, 240);
    files.add("child_effect", joined({{4}, children}));
    if (children.size() > world::kChildEffectChunkSize)
        files.add("child_emitter", joined({{5}, Bytes(children.begin() + world::kChildEffectChunkSize, children.end())}));
    files.add("saved_emitter", joined({{6}, scenarioEmitterBytes("Smoke", 100, 200)}));
    files.add("scenario_emitter", joined({{7}, scenarioEmitterBytes("Smoke", 100, 200)}));
    files.add("activity", joined({{8}, activityChunkBytes(1, 4000, {{1, 6001, 0, 2000, 2000, 152000, 12, 9}})}));
    StockNodeSpec shop;
    shop.buildingId = 6002;
    shop.items[0] = 3;
    files.add("stock", joined({{9}, stockChunkBytes(1, 4000, {shop})}));
    MarkerGroupSpec group;
    group.targetIds[0] = 2005;
    group.targetSides[0] = 1;
    group.ownerId = 10;
    files.add("markers", joined({{10}, markerChunkBytes({group})}));
}

// Command streams into running worlds: a receiver byte, then commands of a sender byte (0 the
// host, 1 and 2 the guests, 3 and 4 nobody), a code index, a shape byte (below 224: the exact
// length; its low bits the frames run afterwards) and the payload. The units of the target's world
// have ids 0-2 (side 0), 2000-2001 (side 1), 4000 (side 2) and 12000 (neutral).
void worldCommandStreamSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "world_command_fuzz", ok);
    const int tableSize = net::commandTableSize();
    const auto indexOf = [&](uint16_t code) {
        for (int i = 0; i < tableSize; ++i)
            if (net::commandCodeAt(i) == code) return static_cast<uint8_t>(i);
        return uint8_t{0};
    };
    const auto streamed = [](uint8_t sender, uint8_t index, uint8_t shape, const Bytes& payload) {
        Bytes out = {sender, index, shape};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    // Every code with its exact length, the payload naming small ids, from each sender in turn.
    for (uint8_t receiver : {0, 1}) {
        Bytes seed{receiver};
        for (int i = 0; i < tableSize; ++i) {
            const auto entry = net::findCommandEntry(net::commandCodeAt(i));
            if (!entry) continue;
            Bytes payload(entry->length);
            for (size_t b = 0; b < payload.size(); ++b) payload[b] = static_cast<uint8_t>(b % 4 == 0 ? i % 3 : 0);
            seed = joined({seed, streamed(static_cast<uint8_t>((i + receiver) % 5), static_cast<uint8_t>(i), 1, payload)});
        }
        seeds.add("table_to_" + std::to_string(receiver), seed);
    }
    // A skirmish: steps of the host's and a guest's units, a blow, and a few wrong lengths.
    const auto move = [](int side, int32_t id, int x, int y) {
        const auto p = world::packMoveStep(side, 5, id, x, y);
        return Bytes(p.begin(), p.end());
    };
    world::AttackStep blow;
    blow.attackerId = 0;
    blow.targetId = 2000;
    blow.attackerSide = 0;
    blow.targetSide = 1;
    blow.damage = 12;
    blow.range = 1;
    blow.attackerX = 8;
    blow.attackerY = 9;
    blow.targetX = 9;
    blow.targetY = 9;
    const auto attack = world::packAttackStep(blow);
    seeds.add("skirmish", joined({{1}, streamed(0, indexOf(310), 3, move(0, 0, 3, 3)),
                                  streamed(1, indexOf(310), 3, move(1, 2000, 8, 9)),
                                  streamed(0, indexOf(311), 3, Bytes(attack.begin(), attack.end())),
                                  streamed(1, indexOf(311), 2, Bytes(attack.begin(), attack.end())),
                                  streamed(3, indexOf(310), 1, move(0, 1, 4, 2)),
                                  streamed(0, indexOf(310), 240, move(0, 2, 3, 4)),
                                  streamed(2, indexOf(311), 230, Bytes(attack.begin(), attack.end()))}));
    // Departures (a sender byte of 248 + the machine): a guest leaves mid-skirmish, then the host;
    // the remaining guest hosts the game and goes on sending its steps.
    constexpr uint8_t kLeaves = 248;
    seeds.add("departures", joined({{1}, streamed(1, indexOf(310), 3, move(1, 2000, 8, 9)),
                                    Bytes{static_cast<uint8_t>(kLeaves + 2)},
                                    streamed(0, indexOf(311), 3, Bytes(attack.begin(), attack.end())),
                                    Bytes{kLeaves}, streamed(1, indexOf(310), 3, move(1, 2001, 9, 10)),
                                    streamed(0, indexOf(310), 1, move(0, 0, 3, 4))}));
    // Trigger actions: the host's outcome, weather, view and reveal, its message window answered
    // by the guest, the guest's answer repeated, and a countdown past the trigger table. The
    // target's triggers: 1 holds a sound (slot 0), a switch-setting message (1) and a plain one
    // (2); 2 a switch-clearing message (0), a sound (1), a countdown (2) and a message (3).
    seeds.add("trigger_table_actions",
              joined({{1}, streamed(0, indexOf(453), 0, playerTriggerActionPayload(0, 1, 1)),
                      streamed(0, indexOf(453), 0, playerTriggerActionPayload(1, 1, 2)),
                      streamed(0, indexOf(453), 0, playerTriggerActionPayload(1, 1, 1)),
                      streamed(0, indexOf(459), 0, messageWindowPayload(1, 1, 1, 0, 22, "Ask", 1)),
                      streamed(1, indexOf(460), 0, triggerCallPayload(1, 1)),
                      streamed(0, indexOf(459), 0, messageWindowPayload(1, 0, 2, 1, 22, "Close", 1)),
                      streamed(1, indexOf(460), 0, triggerCallPayload(2, 0)),
                      streamed(0, indexOf(460), 0, triggerCallPayload(1, 3)),
                      streamed(0, indexOf(459), 0, messageWindowPayload(0, -1, -1, 1, 21, "Hint", 1)),
                      streamed(0, indexOf(463), 0, triggerFiredPayload(2, 0, 1)),
                      streamed(0, indexOf(464), 0, countdownAddPayload(30, 2)),
                      streamed(0, indexOf(464), 0, countdownAddPayload(30, 128))}));
    seeds.add("trigger_actions",
              joined({{1}, streamed(0, indexOf(451), 0, giveResourcesPayload(1, 10, 20, 30, 40)),
                      streamed(0, indexOf(455), 0, addManaPayload(0, 5, 0, 1)),
                      streamed(0, indexOf(456), 0, startRainPayload(1, 2)), streamed(0, indexOf(457), 0, lightningPayload()),
                      streamed(0, indexOf(458), 0, dayNightPayload(1, 3)),
                      streamed(0, indexOf(454), 1, spawnFeaturePayload(0, 7, 7)),
                      streamed(0, indexOf(461), 0, moveViewPayload(15, 15, 1, 1)),
                      streamed(0, indexOf(462), 0, revealAreaPayload(4, 4, 40, 6)),
                      streamed(0, indexOf(459), 0, messageWindowPayload(1, 4, 7, 0, 22, "..\\Intro", 1)),
                      streamed(1, indexOf(460), 0, triggerCallPayload(7, 4)),
                      streamed(1, indexOf(460), 0, triggerCallPayload(7, 4)),
                      streamed(0, indexOf(463), 0, triggerFiredPayload(3, 1, 2)),
                      streamed(0, indexOf(464), 0, countdownAddPayload(30, 99)),
                      streamed(0, indexOf(450), 2, sideOutcomePayload(2, 0)),
                      streamed(0, indexOf(450), 2, sideOutcomePayload(2, 0)),
                      streamed(1, indexOf(450), 1, sideOutcomePayload(1, 1))}));
    // A game's players: resources, the ready flags, stocks and mines, the host's timer, names,
    // counters, a resignation, and the host's 8 naming a new host (shape 244: four payload bytes).
    std::array<int, 36> counters{};
    for (size_t i = 0; i < counters.size(); ++i) counters[i] = static_cast<int>(i);
    seeds.add("players", joined({{0}, streamed(1, indexOf(509), 0, resourceAmountsPayload(1, {1, 2, 3, 4})),
                                 streamed(1, indexOf(510), 0, resourceAmountsPayload(1, {1, 0, 9, 0})),
                                 streamed(0, indexOf(511), 0, wordPayload(12)),
                                 streamed(0, indexOf(512), 0, wordPayload(0)),
                                 streamed(1, indexOf(512), 0, wordPayload(1)),
                                 streamed(2, indexOf(512), 1, wordPayload(2)),
                                 streamed(1, indexOf(530), 0, resourceStockPayload(1, {5, 6, 7, 8})),
                                 streamed(1, indexOf(531), 0, mineAmountsPayload(1, {2030, 12030}, {9, 9})),
                                 streamed(0, indexOf(533), 0, timerStatePayload(counters, true, 60000, 1000)),
                                 streamed(0, indexOf(541), 1, wordPayload(2030)),
                                 streamed(1, indexOf(598), 0, playerStatisticsPayload({1, 2, 3, 4}, 1, 1)),
                                 streamed(1, indexOf(599), 0, playerNamePayload("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 3)),
                                 streamed(0, indexOf(601), 0, playerTypePayload(2, 3)),
                                 streamed(0, indexOf(602), 0, victoryCounterPayload(1, 2, -1)),
                                 streamed(2, indexOf(540), 1, wordPayload(2)),
                                 streamed(0, indexOf(8), 244, hostChangedPayload(1))}));
}

// Item piles and items in the command stream: piles made by the host and announced, items put,
// taken (requests and contested takes), hidden, counted, moved, dropped by a fallen hero and
// cleared, and the hero records; one stream sends a pile's state before the pile.
void itemCommandStreamSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "world_command_fuzz", ok);
    const int tableSize = net::commandTableSize();
    const auto item = [&](uint8_t sender, uint16_t code, const Bytes& payload) {
        uint8_t index = 0;
        for (int i = 0; i < tableSize; ++i)
            if (net::commandCodeAt(i) == code) index = static_cast<uint8_t>(i);
        Bytes out = {sender, index, 1};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    PutItemFields put;
    put.item = itemSlotOf(2, -1);
    put.holderId = 12005;
    SideHeroFields hero;
    hero.side = 1;
    hero.name = "Fuzz";
    hero.level = 3;
    seeds.add("items", joined({{1}, item(0, 401, itemPilePayload(6, 6, -1, false, 0, 0)),
                               item(0, 401, itemPilePayload(7, 7, 12005, false, 0, 0)),
                               item(0, 403, putItemPayload(put)), item(1, 405, pileHiddenPayload(true, 12005, -1)),
                               item(2, 404, takeItemPayload(true, 12005, 0, -1, 0)),
                               item(0, 407, pileCountPayload(12005, 0)), item(0, 407, pileCountPayload(12005, 2)),
                               item(1, 406, pileValuePayload(1, 12005)),
                               item(0, 400, itemFromTablePayload(1, 1, 12005, -1, 1, 2)),
                               item(0, 402, itemTransferPayload(false, 2000, 8, 1, 0, false, 0)),
                               item(1, 408, dropItemsPayload(1, 9, 9)), item(0, 408, dropItemsPayload(-1, 6, 12)),
                               item(0, 409, clearCarriedPayload(1)),
                               item(1, 300, sideHeroRecordPayload(hero, false)),
                               item(1, 700, heroStatsPayload(1, {5, 5, 5, 5}, {1, 1}, 3))}));
    seeds.add("items_before_pile", joined({{0}, item(0, 405, pileHiddenPayload(true, 12010, 0)),
                                           item(0, 407, pileCountPayload(12010, 3)),
                                           item(0, 401, itemPilePayload(2, 9, 12010, false, 0, 0)),
                                           item(2, 405, pileHiddenPayload(false, 12010, -1))}));
}

// Two guests' item requests to the host (item_host_fuzz): each command a sender byte (0 or 1:
// the guests), the index of its code among 401, 403, 404, 405, 406, 410, 510 and its payload;
// byte 0 the start (bit 0: near 50 piles, bit 1: full packs). Piles 12000 (items in places 0
// and 2) and 12001 (a chest) and the heroes 5, 2005, 4005 exist; shop 12900 sells items 1, 2.
void itemHostSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "item_host_fuzz", ok);
    const auto ask = [](uint8_t guest, uint8_t code, const Bytes& payload) {
        Bytes out = {guest, code};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    const auto sale = [](int entry, int item, int buyer) {
        Bytes out;
        platform::ByteWriter w(out);
        w.i32(12900);
        w.i16(static_cast<int16_t>(entry));
        w.i16(static_cast<int16_t>(item));
        w.i16(static_cast<int16_t>(buyer));
        return out;
    };
    const auto pay = [](int side, int amount) {
        Bytes out;
        platform::ByteWriter w(out);
        w.i16(static_cast<int16_t>(side));
        for (int r = 0; r < 4; ++r) w.i16(static_cast<int16_t>(amount));
        return out;
    };
    const auto put = [](int item, int number, int slot, int32_t holder, bool pile, bool keep, int count) {
        PutItemFields f;
        f.item = itemSlotOf(item, number);
        f.unique = number;
        f.slot = slot;
        f.holderId = holder;
        f.holderIsPile = pile;
        f.keepUnique = keep;
        f.count = count;
        return putItemPayload(f);
    };
    // Both guests open pile 12000 and take its first item; the first puts it in its pack and
    // releases the pile, the second releases it without placing anything.
    seeds.add("contested_take", joined({{0}, ask(0, 3, pileHiddenPayload(true, 12000, -1)),
                                        ask(1, 3, pileHiddenPayload(true, 12000, -1)),
                                        ask(0, 2, takeItemPayload(true, 12000, 0, -1, 1)),
                                        ask(1, 2, takeItemPayload(true, 12000, 0, -1, 1)),
                                        ask(0, 1, put(1, -1, 8, 2005, false, true, 0)),
                                        ask(0, 4, pileValuePayload(0, 12000)), ask(1, 4, pileValuePayload(0, 12000))}));
    // A take from a guest's own pack put down in a new pile asked for at the hero's tile.
    seeds.add("drop", joined({{0}, ask(0, 2, takeItemPayload(false, 2005, 7, -1, 0)),
                              ask(0, 0, itemPilePayload(10, 12, -1, false, 1, 1)),
                              ask(0, 1, put(2, -1, 0, 12002, true, true, 1)), ask(0, 4, pileValuePayload(0, 12002))}));
    // The chest taken by both guests at once.
    seeds.add("chest", joined({{0}, ask(1, 3, pileHiddenPayload(true, 12001, -1)),
                               ask(0, 3, pileHiddenPayload(true, 12001, -1))}));
    // Both guests buy one entry; one pays; a sale given back and answers only the host sends.
    seeds.add("sales", joined({{0}, ask(0, 5, sale(1, 2, -1)), ask(1, 5, sale(1, 2, -1)), ask(0, 6, pay(1, 10)),
                               ask(1, 5, sale(0, 1, -1)), ask(1, 5, sale(1, 2, -3)), ask(0, 5, sale(0, 1, -4)),
                               ask(0, 5, sale(0, 1, 1))}));
    // Full packs near the pile limit: purchases go to the ground, or back to the stock.
    seeds.add("full", joined({{3}, ask(0, 5, sale(0, 1, -1)), ask(1, 5, sale(1, 2, -1)),
                              ask(0, 0, itemPilePayload(3, 3, -1, false, 0, 1)),
                              ask(1, 0, itemPilePayload(4, 3, -1, false, 0, 2))}));
    // Puts a guest may not make: keeping a number it never took, a number of its own, into an
    // occupied place, and the answers' refusal forms from a guest.
    seeds.add("unfounded", joined({{0}, ask(1, 1, put(3, -1, 1, 12000, true, true, 3)),
                                   ask(1, 1, put(3, 0, 1, 12000, true, true, 3)),
                                   ask(0, 1, put(2, -1, 0, 12000, true, false, 2)),
                                   ask(0, 1, put(2, -2, 1, 12000, true, false, 2)),
                                   ask(0, 2, takeItemPayload(true, 12000, 2, -2, 1)),
                                   ask(1, 3, pileHiddenPayload(true, 12000, -2)),
                                   ask(1, 0, itemPilePayload(3, 3, -2, false, 0, 2))}));
}

// The start handshake in the command stream target: each machine's three stages (sender byte =
// slot), then a late 5000, a number past the slots and a number that is not the sender's.
void handshakeSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "world_command_fuzz", ok);
    const int tableSize = net::commandTableSize();
    const auto streamed = [&](uint8_t sender, uint16_t code, const Bytes& payload) {
        uint8_t index = 0;
        for (int i = 0; i < tableSize; ++i)
            if (net::commandCodeAt(i) == code) index = static_cast<uint8_t>(i);
        return joined({{sender, index, 0}, payload});
    };
    Bytes stream{1};
    for (uint16_t code : {uint16_t{5000}, uint16_t{5001}, uint16_t{5002}}) {
        for (uint8_t slot = 0; slot < 3; ++slot) {
            const Bytes payload = code == 5001 ? playerRetinuePayload(slot, {1, 0, 1, 0, 0, 0, 0, 1}, {3, 0, 7, 0, 0, 0, 0, 2})
                                               : playerStagePayload(slot);
            stream = joined({stream, streamed(slot, code, payload)});
        }
    }
    stream = joined({stream, streamed(2, 5000, playerStagePayload(2)), streamed(0, 5002, playerStagePayload(6)),
                     streamed(1, 5001, playerRetinuePayload(0, {}, {}))});
    seeds.add("handshake", stream);
}

// Ability commands streamed into the running worlds (the same frame as above): a guest's morph,
// transform and group requests for its own units with the host's resends, cleared effects, mana,
// an assassination, a shout, a special state, and a group of 31 and a fear level of 7 that do
// nothing.
void abilityCommandStreamSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "world_command_fuzz", ok);
    const auto streamed = [](uint8_t sender, uint16_t code, const Bytes& payload) {
        Bytes out = {sender, static_cast<uint8_t>(net::commandIndexOf(code)), 1};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    const auto group = [](std::initializer_list<std::pair<int16_t, int32_t>> units, int level) {
        Bytes payload;
        platform::ByteWriter out(payload);
        unitGroup(out, units);
        if (level >= 0) out.u8(static_cast<uint8_t>(level));
        return payload;
    };
    const int16_t costs[4] = {20, 0, 10, 0};
    Bytes groupOf31 = morphGroupPayload({2000, 2001}, {-1}, 1, 31, "AHAR", {9, 10}, {9, 9}, costs);
    for (uint8_t receiver : {0, 1}) {
        seeds.add("abilities_to_" + std::to_string(receiver),
                  joined({{receiver}, streamed(1, 500, morphUnitPayload(2000, -1, 1, true, "AHAR", 9, 9, costs)),
                          streamed(0, 500, morphUnitPayload(2001, 2010, 1, false, "AHAR", 10, 9, costs)),
                          streamed(1, 501, transformUnitPayload(2001, 1, -1, "AHAR", 10, 9, costs)),
                          streamed(1, 502, morphGroupPayload({2000, 2001}, {-1}, 1, 2, "AHAR", {9, 10}, {9, 9}, costs)),
                          streamed(1, 502, groupOf31), streamed(0, 504, clearEffectsPayload(0, 0)),
                          streamed(1, 517, unitManaPayload(2000, 1, 40)),
                          streamed(0, 527, assassinationPayload(9, 9, 4, -2, 0, 0, 100)),
                          streamed(0, 546, unitShoutPayload(4000)), streamed(1, 514, group({{2000, 1}}, -1)),
                          streamed(1, 516, group({{2001, 1}}, 7))}));
    }
}

}  // namespace

// Each building reader behind its selector byte: 0 a saved building, 1 a building figure with a
// flame, 2 a scenario building.
void buildingSeeds(const std::string& root, bool& ok) {
    SeedFolder files(root, "building_records_fuzz", ok);
    const world::BuildingStats stats = demoBuildingStats(0, 1, 400);
    files.add("saved_building", joined({{0}, savedBuildingBytes(2005, 1, {2010, 2011})}));
    files.add("building_figure", joined({{1}, buildingFigureBytes("BHBA", 1, stats)}));
    files.add("scenario_building", joined({{2}, scenarioBuildingBytes("BHBA", 12, 9, stats)}));
}

// The fog picture reader: a slot byte, then the bitmap (the demo pictures, one with padded rows
// and one larger than the budget allows).
void fogBitmapSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "fog_bitmap_fuzz", ok);
    for (int i : {0, 5, 9, 10}) {
        seeds.add(fogPictureName(i), joined({{static_cast<uint8_t>(i)}, fogPictureBytes(i)}));
    }
    std::vector<uint8_t> padded(97 * 73);
    for (size_t i = 0; i < padded.size(); ++i) padded[i] = static_cast<uint8_t>(i % 13);
    seeds.add("padded_rows", joined({{3}, bitmap8Bytes(97, 73, fogPictureColours(), padded)}));
    seeds.add("over_budget", joined({{7}, bitmap8Bytes(200, 120, fogPictureColours(), std::vector<uint8_t>(200 * 120, 4))}));
}

// The terrain readers: ".ter" records (selector 0) and tileset bitmaps (selector 1, 3, 5, 7 for
// terrain types 1-4).
void terrainSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "terrain_fuzz", ok);
    TerrainTypeData ground = plainTerrainType("TGX0", 0, {3, 5, 1});
    seeds.add("ter_ground", joined({{0}, terrainTypeBytes(ground)}));
    TerrainTypeData water = plainTerrainType("TGW9", 1, {0, 6, 0});
    water.animated = 1;
    water.frameCount = 9;
    for (int i = 0; i < 9; ++i) water.durations[i] = 200 + 10 * i;
    seeds.add("ter_water", joined({{0}, terrainTypeBytes(water)}));
    TerrainTypeData none = plainTerrainType("TNUL", 3);
    none.frameCount = 0;
    seeds.add("ter_no_frames", joined({{0}, terrainTypeBytes(none)}));
    std::vector<uint8_t> small(5 * 3);
    for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint8_t>(i * 17);
    seeds.add("bitmap_padded", joined({{1}, tilesetBitmapBytes(5, 3, small, proceduralTerrainColours(1))}));
    std::vector<uint8_t> block(64 * 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) block[static_cast<size_t>(y) * 64 + x] = proceduralTerrainIndex(0, x / 32 + (y / 24) * 2, 0, x / 8, y / 6);
    }
    seeds.add("bitmap_quadrants", joined({{3}, tilesetBitmapBytes(64, 48, block, proceduralTerrainColours(0))}));
    seeds.add("bitmap_large", joined({{5}, tilesetBitmapBytes(80, 60, std::vector<uint8_t>(80 * 60, 255), proceduralTerrainColours(2))}));
}

// Fog chunks: the first byte 0 takes the rest as a length field and a body, 1 repeats the rest
// over a whole body of the earlier revision's grids.
// The saved game target: an enciphered file of three blocks and one with a damaged block (reader
// 0), chunk sequences after the header (reader 1), and a whole header (reader 2); and a demo
// battle saved by the game's saver for each reader: the file, its chunks and its plain bytes.
void savedGameSeeds(const std::string& root, const std::string& demo, bool& ok) {
    SeedFolder seeds(root, "saved_game_fuzz", ok);
    const std::string user = root + "/.demo_user";
    platform::removeFolderTree(user);  // the demo save adds to a documents folder and replaces nothing
    const DemoSave save = writeDemoSave(demo, user);
    Bytes saved, savedPlain;
    if (!save.ok || !platform::readWholeFile(save.savePath, saved) ||
        !frontend::decryptSaveBytes(saved.data(), saved.size(), SIZE_MAX, savedPlain) ||
        savedPlain.size() < frontend::kSaveHeaderSizeBytes) {
        std::fprintf(stderr, "datakit: no demo save for the seeds: %s\n", save.error.c_str());
        ok = false;
    } else {
        seeds.add("demo_save", joined({{0}, saved}));
        seeds.add("demo_save_chunks", joined({{1}, Bytes(savedPlain.begin() + frontend::kSaveHeaderSizeBytes, savedPlain.end())}));
        seeds.add("demo_save_plain", joined({{2}, savedPlain}));
    }
    platform::removeFolderTree(user);
    Bytes plain(5000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
    Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    seeds.add("envelope", joined({{0}, file}));
    file[2100] ^= 1;
    seeds.add("envelope_damaged", joined({{0}, file}));
    Bytes chunks = {1};
    {
        platform::ByteWriter out(chunks);
        world::writeChunkHead(out, frontend::kScenarioHeaderTag, 360);
        out.zeros(352);
        world::writeChunkHead(out, world::chunkTag("SGDC"), 64);
        out.zeros(56);
        world::writeChunkHead(out, frontend::kPlaySettingsTag, 20);
        out.zeros(12);
    }
    seeds.add("chunks", chunks);
    auto header = std::make_unique<ui::SaveHeader>();
    header->die = 17;
    std::snprintf(header->title, sizeof header->title, "%s", "Hero  -  Map");
    Bytes headerBytes(1 + frontend::kSaveHeaderSizeBytes, 2);
    frontend::writeSaveHeader(headerBytes.data() + 1, *header);
    seeds.add("header", headerBytes);
    // A campaign game's chunks: the battle map's code in its 64 bytes before the map's header.
    Bytes campaignChunks = {1};
    {
        platform::ByteWriter out(campaignChunks);
        world::writeChunkHead(out, frontend::kCampaignTag, frontend::kCampaignChunkSize);
        Bytes code(frontend::kCampaignChunkSize - 8, 0);
        const char name[] = "mire_fight";
        std::copy(name, name + sizeof name - 1, code.begin());
        out.bytes(code.data(), code.size());
        world::writeChunkHead(out, frontend::kScenarioHeaderTag, 360);
        out.zeros(352);
        world::writeChunkHead(out, world::chunkTag("SGDC"), 64);
        out.zeros(56);
    }
    seeds.add("campaign_chunks", campaignChunks);
}

void fogChunkSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "fog_chunk_fuzz", ok);
    Bytes shortBody = {0};
    platform::ByteWriter out(shortBody);
    out.u32(824336);
    for (int i = 0; i < 64; ++i) out.u8(static_cast<uint8_t>(i & 1));
    seeds.add("short_body", shortBody);
    // Cells (visible, explored, recheck, confirmed) repeated: a whole chunk of explored fog, and
    // one cut a byte short.
    seeds.add("explored_cells", {1, 0, 1, 1, 0, 1, 1, 0, 0});
    seeds.add("cut_short", {1, 1, 1, 1, 1});
}

// The screen help target: the demo help and tips files, a help file with every prefix shape and
// more than ten texts, and saved victory counters (the first 14 bytes of its input).
void screenHelpSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "screen_help_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    seeds.add("help", bytes(demoScreenHelpFile()));
    seeds.add("tips", bytes(demoTipsFile()));
    std::string shapes = "[CLICKTOCONTINUE] Go on.\r\n";
    const char* const texts[] = {"<050,120>xArrow", "<>xBox", "<>", "<050,120>", "<05,120>xy", "Plain", "",
                                 "<999,999>x", "<000,001>xNo arrow", "<>x", "<1", "word", "last"};
    int n = 0;
    for (const char* text : texts) {
        char key[32];
        std::snprintf(key, sizeof key, "[SCREEN00_TEXT%02d] ", n++);
        shapes += key + std::string(text) + "\r\n";
    }
    seeds.add("help_shapes", bytes(shapes));
    seeds.add("tips_none", bytes("<Tips number=\"0\"><Tip>a</Tip></Tips>"));
    seeds.add("tips_empty", bytes("<Tips number=\"2\"><Tip/><Tip></Tip></Tips>"));
    Bytes counters = {1, 0, 0x0F, 0x27, 0xFF, 0xFF, 0x10, 0x27, 0, 0x80, 0xFF, 0x7F, 5, 0};
    seeds.add("victory_counters", counters);
}

// The loading screen: the history texts for the tip reader; and the progress commands in the
// command target in a network game, each machine for its own side, then a guest naming the
// host's side, the stranger, sides outside 0-5 and percentages outside 0-100.
// The credits file: the demo one, headings at a column's foot and in a row, blanks, an empty
// root and a file that is not XML.
void creditsSeeds(const std::string& root, bool& ok) {
    SeedFolder credits(root, "credits_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    credits.add("demo", bytes(demoCreditsXml()));
    std::string column = "<Credits>";
    for (int i = 0; i < 15; ++i) column += "<L>n</L>";
    column += "<L type=\"heading\">H</L><L type=\"blank\"/><L type=\"heading\">H</L><L type=\"heading\">H</L></Credits>";
    credits.add("heading_at_foot", bytes(column));
    credits.add("empty", bytes("<Credits/>"));
    credits.add("broken", bytes("<Credits><L type=\"blank\">x</L"));
}

// Conversation scripts: the demo one, characters past seven and negative, a speaker past seven,
// cut fields, conditions with prefixes only, a flag out of range, no root and a broken file.
void conversationSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "conversation_script_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    seeds.add("demo", bytes(conversationScriptText(demoConversation())));
    ConversationScriptSource odd;
    odd.characters = {{9, 1, "Ninth"}, {-3, 2, "Negative"}, {7, 99, std::string(90, 'n')}};
    odd.messages = {{12, "", "Past seven."}, {7, "or ", std::string(1200, 'm')}, {0, "not and or x", "Prefixes."},
                    {3, std::string(300, 'c'), "Long condition."}};
    odd.flag = 40;
    seeds.add("odd", bytes(conversationScriptText(odd)));
    seeds.add("no_root", bytes("<Talk><Message character=\"0\">Hello</Message></Talk>"));
    seeds.add("broken", bytes("<NIS><Character id=\"1\">A</Character><Message character=\"1\">B"));
}

void loadingScreenSeeds(const std::string& root, bool& ok) {
    SeedFolder tips(root, "history_tip_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    tips.add("history", bytes(demoHistoryXml()));
    tips.add("history_none", bytes("<History number=\"0\"><Entry><Title>a</Title><P>b</P></Entry></History>"));
    tips.add("history_skips", bytes("<History number=\"3\"><Note/><entry><TITLE>t</TITLE><P/><P>x</P></entry><Entry/></History>"));
    SeedFolder commands(root, "command_fuzz", ok);
    const uint8_t networkGuest = 1 << 3, networkHost = 1 << 3 | 1;
    Bytes stream;
    for (uint8_t sender = 0; sender < 3; ++sender) {
        const int16_t side = static_cast<int16_t>(sender);
        stream = joined({stream, framed(0, sender, command(4000, loadingProgressPayload(45, side)), false),
                         framed(0, sender, command(4000, loadingProgressPayload(100, side)), false),
                         framed(0, sender, command(4001, playerLoadedPayload(side)), false)});
    }
    const Bytes wrong = joined({framed(0, 1, command(4000, loadingProgressPayload(90, 0)), false),
                                framed(0, 1, command(4001, playerLoadedPayload(0)), false),
                                framed(0, 3, command(4000, loadingProgressPayload(10, 2)), false),
                                framed(0, 0, command(4000, loadingProgressPayload(50, 6)), false),
                                framed(0, 0, command(4001, playerLoadedPayload(-1)), false),
                                framed(0, 2, command(4000, loadingProgressPayload(101, 2)), false),
                                framed(0, 2, command(4000, loadingProgressPayload(-7, 2)), false)});
    commands.add("loading_guest", joined({{networkGuest}, stream, wrong}));
    commands.add("loading_host", joined({{networkHost}, wrong, stream}));
}

// The game screen's chunk: the first byte 0 takes the rest as a whole chunk, 1 repeats the rest
// over a body behind a well-formed head.
void screenStateSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "screen_state_fuzz", ok);
    const auto whole = [](const ScreenStateFields& fields) {
        Bytes out = {0};
        const Bytes chunk = screenStateChunkBytes(fields);
        out.insert(out.end(), chunk.begin(), chunk.end());
        return out;
    };
    seeds.add("empty", whole({}));
    ScreenStateFields full;
    full.heroSightRings = 1;
    for (size_t n = 0; n < full.groups.size(); n += 2) {
        full.groups[n].used = 1;
        for (size_t slot = 0; slot < 32; slot += 5) {
            full.groups[n].ids[slot] = static_cast<int32_t>(2000 * (n % 7) + slot);
            full.groups[n].sides[slot] = static_cast<int16_t>(n % 7);
        }
    }
    full.hotkeys = {0, 3, -1, 7, -1, -1, 23, 1};
    full.placeUsed = {1, 1, 1, 0, 0, 0, 0, 0};
    full.placeX = {5, 40, 95, 0, 0, 0, 0, 0};
    full.placeY = {5, 70, 79, 0, 0, 0, 0, 0};
    full.lastJumpTime = 60000;
    full.lastJumpIndex = 2;
    seeds.add("groups_places", whole(full));
    ScreenStateFields damaged = full;
    damaged.groups[0].ids[0] = 14000;
    damaged.groups[2].sides[5] = 7;
    damaged.hotkeys[0] = 24;
    damaged.placeX[1] = -1;
    damaged.lastJumpIndex = 8;
    seeds.add("out_of_range", whole(damaged));
    ScreenStateFields wrongSize = full;
    wrongSize.sizeWord = 2060;
    seeds.add("wrong_size", whole(wrongSize));
    Bytes cut = whole(full);
    cut.pop_back();
    seeds.add("cut_short", cut);
    seeds.add("repeated_body", {1, 0xFF, 0x7F, 0x00, 0x80, 0x01});
}

// The effect command: the first byte's bit 0 picks the earlier revision, bit 1 repeats the rest
// over a whole payload; without it the rest is the payload as it stands.
void effectCommandSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "effect_command_fuzz", ok);
    const auto whole = [](uint8_t head, const EffectCommandFields& fields) {
        Bytes out = {head};
        const Bytes payload = effectCommandPayload(fields);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    EffectCommandFields heal;  // a healing potion's request: the hero as caster and only target
    heal.casterId = 812;
    heal.casterSide = 2;
    heal.spellKey = 3;
    heal.soundNumber = 11;
    heal.casterVisual = 0x33355A45;
    heal.action = 20;
    heal.values[0] = 110;
    heal.values[1] = 1;
    seeds.add("request", whole(0, heal));
    EffectCommandFields resolved = heal;  // a search resolved into 24 targets with two records
    resolved.resolveOnHost = 0;
    resolved.radius = 15;
    resolved.sideFilter = 2;
    resolved.kindFilter = 1;
    resolved.hpFilter = 4;
    resolved.recordCount = 2;
    resolved.targetCount = 24;
    for (size_t i = 0; i < 24; ++i) {
        resolved.targetSides[i] = static_cast<uint8_t>(i % 7);
        resolved.targetIds[i] = static_cast<int16_t>(900 + i);
        resolved.targetX[i] = static_cast<int16_t>(300 + i);
        resolved.targetY[i] = static_cast<int16_t>(270 - i);
        resolved.values[i] = static_cast<int16_t>(50 * i);
    }
    resolved.records[0] = {23, 10, 40, 3, 7, 0x324D4D45};
    resolved.records[1] = {24, 10, 0, 0, 0, 0};
    resolved.action = 16;
    resolved.duration = 30000;
    resolved.typeCode = 0x324D4D45;
    resolved.requireFlags = 0x08000000;
    seeds.add("resolved_full", whole(0, resolved));
    EffectCommandFields casterless;
    casterless.casterId = -1;
    casterless.casterSide = 200;
    casterless.action = 999;
    casterless.casterVisual = 0x34355A45;
    casterless.soundNumber = 7;
    casterless.pointX = 300;
    casterless.pointY = 270;
    seeds.add("casterless", whole(0, casterless));
    EffectCommandFields earlier = heal;
    earlier.action = 41;
    seeds.add("earlier_action_41", whole(1, earlier));
    EffectCommandFields damaged = resolved;
    damaged.targetCount = 25;
    damaged.recordCount = 3;
    damaged.targetSides[5] = 7;
    seeds.add("out_of_range", whole(0, damaged));
    Bytes cut = whole(0, heal);
    cut.pop_back();
    seeds.add("cut_short", cut);
    seeds.add("repeated", {2, 0x18, 0x02, 0x00, 0x06, 0x2F, 0x00, 0x64});
}

// The cast command: the first byte's bit 0 picks the earlier revision; then commands of a route
// byte (bit 0 the guest receives, bits 1-2 the sender: host, guest, stranger; bit 7 cuts the
// payload to what follows) and 28 payload bytes.
void castCommandSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "cast_command_fuzz", ok);
    const auto route = [](Bytes& out, uint8_t how, const CastCommandFields& fields) {
        out.push_back(how);
        const Bytes payload = castCommandPayload(fields);
        out.insert(out.end(), payload.begin(), payload.end());
    };
    CastCommandFields bolt;  // the host's hero casts at level 2
    bolt.spellId = 23;
    bolt.casterId = 10;
    bolt.level = 2;
    CastCommandFields failed = bolt;  // every try missed
    failed.level = -1;
    CastCommandFields summon;  // the guest's hero summons by a building, with a reserved id
    summon.spellId = 10;
    summon.casterSide = 1;
    summon.casterId = 2010;
    summon.level = 2;
    summon.targetObject = 2100;
    summon.tileX = 9;
    summon.tileY = 10;
    CastCommandFields point = summon;  // a building placed at a picked point
    point.spellId = 11;
    point.targetMode = 7;
    point.targetModeSide = 1;
    point.targetObject = 0x50434D42;
    point.choice = 2101;
    Bytes mixed = {0};
    route(mixed, 0, bolt);      // the host's own cast, received by the host
    route(mixed, 1, bolt);      // and by the guest
    route(mixed, 3, summon);    // the guest's cast for its side, received by the guest
    route(mixed, 2, summon);    // and by the host
    route(mixed, 2, bolt);      // the guest for the host's side: dropped
    route(mixed, 5, failed);    // a stranger: dropped
    seeds.add("casts", mixed);
    Bytes failing = {0};
    route(failing, 0, failed);
    route(failing, 1, failed);
    seeds.add("failed_everywhere", failing);
    Bytes picked = {0};
    route(picked, 2, point);
    route(picked, 3, point);
    seeds.add("picked_point", picked);
    CastCommandFields wild = bolt;  // no spell, no side
    wild.spellId = 500;
    wild.casterSide = 9;
    Bytes earlier = {1};
    route(earlier, 0, wild);
    bolt.spellId = 135;  // beyond the earlier revision's spells
    route(earlier, 0, bolt);
    seeds.add("earlier_out_of_range", earlier);
    Bytes cut = {0};
    route(cut, 0x80, bolt);
    cut.resize(cut.size() - 3);
    seeds.add("cut_short", cut);
}

// The key map files of both revisions (the first byte picks the revision) and lines of every
// kind the reader reports.
void keyMapSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "key_map_fuzz", ok);
    const auto withRevision = [](uint8_t revision, const std::string& text) {
        Bytes out = {revision};
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    seeds.add("current", withRevision(0, keyMapFileText(false)));
    seeds.add("earlier", withRevision(1, keyMapFileText(true)));
    const std::string odd = "CTRL ?\nF5\n\nPageDown b\n" + std::string(100, 'w') + "\nk\nALT \nCTRL\nx comment\r\n";
    seeds.add("odd", withRevision(0, odd));
    seeds.add("odd_earlier", withRevision(1, odd));
}

// The help balloon target: a language byte, then a balloon text as a scenario gives it: whole,
// with numbers missing, unterminated, and longer than the balloon holds.
// A selector byte, then a text.
Bytes selectedText(uint8_t selector, const std::string& text) {
    Bytes out{selector};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

void helpBalloonSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "help_balloon_fuzz", ok);
    const auto seed = selectedText;  // the language, then the balloon
    seeds.add("english", seed(0, "At(10,20) Corner(3) To(100,5) \"three short words\""));
    seeds.add("other_language", seed(1, "At(0,0) Corner(1) To(40,90) \"Press the button to train a unit.\""));
    seeds.add("numbers_missing", seed(0, "At(5) To(,) \"open"));
    seeds.add("long", seed(0, "At(1,2) Corner(2) To(3,4) \"" + std::string(400, 'w') + " " + std::string(300, 'x')));
}

void tutorialTextSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "tutorial_text_fuzz", ok);
    // The first byte picks the name: 0 the data folder's text, 1-4 the cfg's lines.
    const auto seed = selectedText;
    for (const auto& [file, text] : tutorialDataTexts()) seeds.add("data_" + file, seed(0, text));
    const std::string cfg = tutorialCfgText();
    for (uint8_t name = 1; name <= 4; ++name) seeds.add("cfg_" + std::to_string(name), seed(name, cfg));
    seeds.add("data_long", seed(0, std::string(600, 'a')));
    seeds.add("cfg_long", seed(2, "[TUT02_TEXT] " + std::string(700, 'b') + "\r\n"));
}

void ingameWindowSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "ingame_windows_fuzz", ok);
    // The first byte picks the window, the second a condition or a mode; the rest is its input.
    const auto seed = [](uint8_t what, uint8_t value, const Bytes& rest) {
        Bytes out{what, value};
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    seeds.add("message_459", seed(0, 0, messageWindowPayload(1, 2, 7, 1, 21, "TUT01", 1)));
    seeds.add("message_459_path", seed(0, 0, messageWindowPayload(0, -1, -1, 0, 22, "..\\TUT01", 1)));
    seeds.add("message_text", seed(1, 0, text("Press the button to train a unit.   \r\n")));
    seeds.add("message_text_long", seed(1, 0, text(std::string(1000, 'w'))));
    seeds.add("victory_cfg", seed(2, kDemoBriefedCondition, text(victoryCfgText())));
    seeds.add("victory_cfg_long", seed(2, 12, text("[Victory12_Text00] " + std::string(300, 'v') + "\n")));
    rules::QuestOffer riddle;
    std::snprintf(riddle.name, sizeof riddle.name, "%s", "The Riddle");
    std::snprintf(riddle.person, sizeof riddle.person, "%s", "Aldren");
    std::snprintf(riddle.texts[0], sizeof riddle.texts[0], "%s", "What walks on four legs at dawn?");
    std::snprintf(riddle.target, sizeof riddle.target, "%s", "Man");
    riddle.kind = rules::kQuestAnswer;
    Bytes offer;
    platform::ByteWriter out(offer);
    rules::writeQuestOffer(out, riddle);
    Bytes typed = offer;
    for (char c : std::string("MAN and more letters than fit")) typed.push_back(static_cast<uint8_t>(c));
    typed.push_back(8);
    seeds.add("quest_riddle", seed(3, 0, typed));
    riddle.kind = rules::kQuestResource;
    std::snprintf(riddle.target, sizeof riddle.target, "%s", "G");
    Bytes gold;
    platform::ByteWriter goldOut(gold);
    rules::writeQuestOffer(goldOut, riddle);
    seeds.add("quest_gold_under_way", seed(3, 1, gold));
}

void soundImageSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "sound_image_fuzz", ok);
    const auto put = [](Bytes& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // A RIFF WAVE image: format tag, channels, rate, bits, block size, the extra format bytes
    // and the data.
    const auto wave = [&](uint16_t formatTag, int channels, uint32_t rate, int bits, int block, const Bytes& extra,
                          const Bytes& data) {
        Bytes out = bytesOf("RIFF");
        put(out, static_cast<uint32_t>(4 + 8 + 16 + extra.size() + 8 + data.size()), 4);
        out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put(out, static_cast<uint32_t>(16 + extra.size()), 4);
        put(out, formatTag, 2);
        put(out, static_cast<uint32_t>(channels), 2);
        put(out, rate, 4);
        put(out, rate * static_cast<uint32_t>(block) / static_cast<uint32_t>(formatTag == 0x11 ? 65 : 1), 4);
        put(out, static_cast<uint32_t>(block), 2);
        put(out, static_cast<uint32_t>(bits), 2);
        out.insert(out.end(), extra.begin(), extra.end());
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        put(out, static_cast<uint32_t>(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    Bytes pcm16, pcm8, stereo;
    for (int i = 0; i < 400; ++i) {
        const int level = (i % 50 < 25 ? i % 25 : 25 - i % 25) * 1200 - 15000;
        put(pcm16, static_cast<uint32_t>(level), 2);
        pcm8.push_back(static_cast<uint8_t>(128 + level / 256));
        put(stereo, static_cast<uint32_t>(level), 2);
        put(stereo, static_cast<uint32_t>(-level), 2);
    }
    seeds.add("pcm16_mono_22050.wav", wave(1, 1, 22050, 16, 2, {}, pcm16));
    seeds.add("pcm16_stereo_44100.wav", wave(1, 2, 44100, 16, 4, {}, stereo));
    seeds.add("pcm8_mono_11025.wav", wave(1, 1, 11025, 8, 1, {}, pcm8));
    // IMA ADPCM: blocks of 36 bytes holding 65 samples, with varied codes.
    Bytes adpcm;
    for (int block = 0; block < 4; ++block) {
        put(adpcm, static_cast<uint32_t>(block * 3000 - 4000), 2);
        adpcm.push_back(static_cast<uint8_t>(block * 20));
        adpcm.push_back(0);
        for (int i = 0; i < 32; ++i) adpcm.push_back(static_cast<uint8_t>(i * 37 + block));
    }
    seeds.add("ima_adpcm.wav", wave(0x11, 1, 44100, 4, 36, {2, 0, 65, 0}, adpcm));
    // MP3: MPEG-1 layer III frames of 417 bytes (128 kbit/s, 44,100 Hz, mono), silent and not.
    Bytes mp3;
    for (int frame = 0; frame < 4; ++frame) {
        mp3.insert(mp3.end(), {0xFF, 0xFB, 0x90, 0xC0});
        for (int i = 0; i < 413; ++i) mp3.push_back(frame < 2 ? 0 : static_cast<uint8_t>(i * 131 + frame));
    }
    seeds.add("mpeg1_layer3.mp3", mp3);
}

// The music configuration target: soundtrack files as the options screen lists them, one with
// too many tracks, one with none and one with names longer than their fields.
void musicConfigSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "music_config_fuzz", ok);
    seeds.add("soundtrack", bytesOf("[SOUNDTRACK]\r\nTitle=Soundtrack: Valdrekon III\r\nFile=Valdrekon3.ini\r\nTracks=3\r\n"
                                    "Intro=\\KTR3_Theme.mp3\r\nVictory=\\Victory.mp3\r\nDefeat=\\Defeat.mp3\r\n"
                                    "Ambient0=\\Ambient1.mp3\r\nAmbient1=\\Ambient2.mp3\r\nAmbient2=Music\\Ambient3.mp3 ; loose\r\n"));
    seeds.add("many_tracks", bytesOf("[SOUNDTRACK]\nTracks=25\nAmbient19=\\Last.mp3\nAmbient24=\\Past.mp3\n"));
    seeds.add("no_tracks", bytesOf("[Soundtrack]\nTracks=-4\nTitle=\n[OTHER]\nTracks=2\n"));
    seeds.add("long_names", bytesOf("[SOUNDTRACK]\nTitle=" + std::string(120, 'T') + "\nIntro=\\" + std::string(300, 'i') +
                                    "\nTracks=1\nAmbient0=" + std::string(280, 'a') + "\n"));
}

void subtitleBoxSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "subtitle_box_fuzz", ok);
    // Clock start, width, height, spacing, font, display time, interval (16 ms units), six steps.
    const auto seed = [](int16_t width, int16_t height, int8_t spacing, uint16_t shown, int16_t interval,
                         const std::string& steps, const std::string& text) {
        Bytes out{0x10, 0x00};
        for (int16_t v : {width, height}) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
        out.push_back(static_cast<uint8_t>(spacing));
        out.push_back(5);
        for (int v : {static_cast<int>(shown), static_cast<int>(interval)}) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
        out.insert(out.end(), steps.begin(), steps.end());
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    const std::string steps("\x10\x20\x40\x80\xff\x01", 6);
    seeds.add("cut_scene", seed(480, 72, 20, 9000, 187, steps, "The river ran red that night, and the towers fell one by one."));
    seeds.add("five_lines", seed(480, 72, 20, 3000, 187, steps, std::string(50, 'a') + " " + std::string(50, 'b') + " " +
                                                                std::string(50, 'c') + " " + std::string(50, 'd') + " " + std::string(50, 'e')));
    seeds.add("no_interval", seed(480, 72, 20, 100, 0, steps, "one two three four five six seven eight nine ten"));
    seeds.add("odd_box", seed(-3, 0, -20, 0, -1, steps, std::string(300, 'x')));
}

// The video image target: tiny videos in the encoder's format, silent and with a sound track,
// and one whose picture changes every frame.
void videoImageSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "video_image_fuzz", ok);
    auto video = [](int width, int height, int frames, size_t soundSamples) {
        platform::VideoEncodeInput input;
        input.width = width;
        input.height = height;
        input.framesPerSecond = 15;
        for (int k = 0; k < frames; ++k) {
            platform::VideoEncodeFrame frame;
            frame.rgb.resize(size_t(width) * size_t(height) * 3);
            for (size_t i = 0; i < frame.rgb.size(); ++i) frame.rgb[i] = static_cast<uint8_t>(i * 13 + size_t(k) * 71);
            input.frames.push_back(std::move(frame));
        }
        input.soundRate = 8000;
        for (size_t i = 0; i < soundSamples; ++i) input.sound.push_back(static_cast<int16_t>((i % 16) * 1000 - 8000));
        Bytes image;
        return platform::encodeVideo(input, image) ? image : Bytes{};
    };
    seeds.add("silent_8x6.avi", video(8, 6, 3, 0));
    seeds.add("sound_4x4.avi", video(4, 4, 2, 600));
    seeds.add("changing_16x12.avi", video(16, 12, 5, 0));
}

// The scenario list's filter: scenario headers of several widths and numbers of sides, a
// protected copy, an old-form header and a file cut inside its header.
void scenarioListSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "scenario_list_fuzz", ok);
    const auto header = [](const char* tag, int32_t width, int32_t players) {
        game::ScenarioHeader h;
        h.tag = static_cast<uint32_t>(tag[0] | tag[1] << 8 | tag[2] << 16 | tag[3] << 24);
        h.size = game::kScenarioHeaderBytes;
        h.width = width;
        h.height = width;
        h.playerCount = players;
        Bytes bytes;
        platform::ByteWriter out(bytes);
        game::writeScenarioHeader(out, h);
        return bytes;
    };
    seeds.add("width64_players2", header("SCNH", 64, 2));
    seeds.add("width384_players6", header("SCNH", 384, 6));
    seeds.add("width512_players3", header("SCNH", 512, 3));
    seeds.add("old_form", header("SCNU", 128, 4));
    Bytes guarded = header("SCNH", 192, 5);
    for (uint8_t& b : guarded) b = static_cast<uint8_t>(~b);
    guarded.insert(guarded.begin(), {'Z', 'Q', '2', 'A', 0, 0, 0, 0});
    seeds.add("protected", guarded);
    Bytes cut = header("SCNH", 64, 2);
    cut.resize(100);
    seeds.add("cut_short", cut);
}

// The setup room's message streams (see fuzz/setup_room_fuzz.cpp): a flags byte, then records of
// receiver, sender, code index, length (255: the code's table length) and payload.
void setupRoomSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "setup_room_fuzz", ok);
    const std::vector<uint16_t>& codes = frontend::setupRoomCodes();
    const auto record = [&codes](uint8_t receiver, uint8_t sender, uint16_t code, const Bytes& payload) {
        const auto index = static_cast<uint8_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
        const uint8_t length = payload.size() >= 255 ? 255 : static_cast<uint8_t>(payload.size());
        return joined({{receiver, sender, index, length}, payload});
    };
    using namespace frontend;
    seeds.add("join_walk", joined({{0}, record(0, 1, kJoinRequestCode, SlotNumber{1}.encode())}));
    seeds.add("seat_request_and_ready",
              joined({{1}, record(0, 1, kSeatRequestCode, SeatRequest{1, 2, "Brann", 4}.encode()),
                      record(1, 1, kSeatUpdateCode, SeatUpdate{2, 5, 1, "", 1, -1, -1, 0}.encode()),
                      record(0, 0, kOptionChangeCode, OptionChange{4, 9}.encode()),
                      record(1, 0, kChatCode, RoomChatLine{"Host - ready?", 1}.encode())}));
    ScenarioChunk chunk{2, 0, {}, 1002, 1};
    ScenarioChunk last{2, 1, {}, 17, 1};
    seeds.add("scenario_pieces", joined({{0x11}, record(1, 0, kScenarioChunkCode, chunk.encode()),
                                         record(1, 0, kScenarioChunkCode, last.encode())}));
    seeds.add("roll_call_and_vote",
              joined({{0x11}, record(0, 0, kRollCallCode, {}), record(0, 0, kRankingsVoteStartCode, {}),
                      record(0, 2, kRollCallAnswerCode, RollCallAnswer{2, 2}.encode())}));
    AdvancedOptionsMessage greatest;
    greatest.options.tournamentModePoints = 10;
    greatest.options.iAmTheGreatest = 1;
    // A hero answer to machine 0's question about seat 1 (machine 1's), and a question that
    // machine 1 answers with its own hero.
    HeroSummary hero;
    std::snprintf(hero.name, sizeof hero.name, "%s", "Brannoc");
    hero.value28 = 3;
    hero.value30 = 10;
    hero.heroLevel = 7;
    hero.values40[0] = 20;
    hero.skills[0] = 1;
    hero.skills[6] = 2;
    seeds.add("hero_view_answer", joined({{0x70}, record(0, 1, kHeroSummaryCode, hero.encode())}));
    seeds.add("hero_view_question", joined({{0x71}, record(1, 0, kHeroQueryCode, HeroQuery{0, 1, 0}.encode()),
                                            record(0, 2, kHeroSummaryCode, hero.encode())}));
    seeds.add("one_player_preset", joined({{0x04}, record(0, 0, kAdvancedOptionsCode, greatest.encode()),
                                           record(0, 0, kOptionChangeCode, OptionChange{1, 2}.encode())}));
    // With the rooms running their sequences: a scenario chosen, asked for and sent in pieces; a
    // random map launched and acknowledged; a guest sent away and the host leaving.
    RoomScenarioInfo named;
    std::snprintf(named.name, sizeof named.name, "%s", "Two Rivers");
    named.checksum = 0x1234;
    RoomScenarioInfo random;
    std::snprintf(random.name, sizeof random.name, "%s", "Random");
    seeds.add("sequences_scenario_file",
              joined({{0x31}, record(1, 0, kScenarioChoiceCode, named.encode()), record(0, 1, kWantsFileCode, SlotNumber{1}.encode()),
                      record(0, 1, kSendFileNowCode, SlotNumber{1}.encode()), record(1, 0, kScenarioChunkCode, chunk.encode()),
                      record(1, 0, kScenarioChunkCode, last.encode())}));
    seeds.add("sequences_random_launch",
              joined({{0x31}, record(1, 0, kScenarioChoiceCode, random.encode()),
                      record(1, 0, kRandomMapLaunchCode, RandomMapLaunch{77, 1, 2, 0, 1, 3}.encode()),
                      record(0, 1, kLaunchAckCode, SlotNumber{1}.encode())}));
    seeds.add("sequences_leaving", joined({{0x32}, record(0, 1, kJoinRequestCode, SlotNumber{1}.encode()),
                                          record(1, 0, kSendAwayCode, SlotNumber{1}.encode()),
                                          record(2, 0, kHostLeavesCode, {})}));
    // Found games: two, the first's counts changed, and a name that fills its whole field.
    std::vector<uint8_t> games{0x80};
    const auto game = [&](uint8_t event, const std::string& name, uint8_t host, uint16_t players, uint16_t maximum) {
        games.push_back(event);
        std::string field = name;
        field.resize(32, '\0');
        games.insert(games.end(), field.begin(), field.end());
        for (int i = 0; i < 16; ++i) games.push_back(static_cast<uint8_t>(host + i));
        for (uint16_t v : {players, maximum}) {
            games.push_back(static_cast<uint8_t>(v & 0xFF));
            games.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    game(0, "Walk Game", 1, 1, 6);
    game(0, std::string(32, 'W'), 2, 6, 6);
    game(1, "Walk Game", 1, 2, 6);
    seeds.add("found_games", games);
}

// Pieces of the random map generator (see fuzz/random_piece_fuzz.cpp): the set, the seed, then
// each entry as its 16-bit length and bytes, from piece 0 on.
// The trigger target: a flags byte (a loaded game, a random-map game, a multiplayer game, a
// paused clock), the key pressed, the "SEVC" chunk, then trigger records.
void triggerTableSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "trigger_table_fuzz", ok);
    auto seed = [](uint8_t flags, uint8_t key, const campaign::TriggerRuntime& runtime,
                   const std::vector<campaign::Trigger>& records) {
        Bytes bytes = {flags, key};
        const Bytes chunk = triggerRuntimeChunkBytes(runtime);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        platform::ByteWriter out(bytes);
        for (const campaign::Trigger& t : records) campaign::writeTrigger(out, t);
        return bytes;
    };
    campaign::TriggerTable tutorial;
    fillTutorialTriggers(tutorial);
    const std::vector<campaign::Trigger> steps(tutorial.triggers, tutorial.triggers + tutorial.count);
    campaign::TriggerRuntime saved;
    saved.enabled = 1;
    saved.elapsed = 8;
    saved.callCounter = 2;
    saved.switches = 5;
    seeds.add("tutorial", seed(0, 7, saved, steps));
    seeds.add("tutorial_loaded", seed(1, 7, saved, steps));
    seeds.add("tutorial_random_map", seed(2 | 4, 10, saved, steps));
    // Every condition's fixture, nine to a seed after the standard trigger.
    const campaign::TriggerTable fixtures = conditionFixtureTable();
    for (int first = 1; first < fixtures.count; first += 9) {
        std::vector<campaign::Trigger> records = {fixtures.triggers[0]};
        for (int i = first; i < std::min<int>(first + 9, fixtures.count); ++i) records.push_back(fixtures.triggers[i]);
        seeds.add("conditions_" + std::to_string(first - 1), seed(static_cast<uint8_t>(first % 16), 7, saved, records));
    }
}

void randomPieceSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "random_piece_fuzz", ok);
    auto pieces = [](int set, int count, uint8_t seed) {
        Bytes bytes = {static_cast<uint8_t>(set), seed};
        platform::ByteWriter out(bytes);
        for (int n = 0; n < count; ++n) {
            const Bytes entry = terrainPieceBytes(demoTerrainPiece(set, n), demoPieceFeatures(set, n));
            out.u16(static_cast<uint16_t>(entry.size()));
            out.bytes(entry.data(), entry.size());
        }
        return bytes;
    };
    seeds.add("grass", pieces(1, 16, 3));
    seeds.add("water", pieces(8, 30, 9));
    // Pieces that never join: every right edge differs from every left edge.
    Bytes apart = {1, 5};
    platform::ByteWriter out(apart);
    for (int n = 0; n < 8; ++n) {
        frontend::TerrainPiece piece = plainTerrainPiece("TGX0", 1);
        piece.right = 2;
        const Bytes entry = terrainPieceBytes(piece, {});
        out.u16(static_cast<uint16_t>(entry.size()));
        out.bytes(entry.data(), entry.size());
    }
    seeds.add("apart", apart);
}

// Behaviour profile files: every built-in profile of both revisions as a file, the demo's guard,
// a record with line-end bytes in its reserved places, and files the reader refuses (record size
// 1203, version 2, the magic in the wrong case, a cut record).
void unitProfileSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "unit_profile_fuzz", ok);
    for (const core::RevisionId revision : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        core::setRevision(revision);
        const std::vector<ai::UnitProfileInfo> builtIn = ai::builtInUnitProfiles();
        for (size_t i = 0; i < builtIn.size(); ++i) {
            UnitProfileFile file;
            file.name = "Profile" + std::to_string(i);
            file.profile = builtIn[i].profile;
            seeds.add((revision == core::RevisionId::Earlier ? "earlier_" : "current_") + std::to_string(i),
                      unitProfileFileBytes(file));
        }
    }
    core::setRevision(core::RevisionId::Current);
    UnitProfileFile guard;
    guard.name = kDemoProfileHeaderName;
    guard.icon = kDemoProfileIcon;
    guard.leash = 10;
    seeds.add("guard", unitProfileFileBytes(guard));
    UnitProfileFile lines = guard;
    lines.profile = ai::UnitProfile{};
    for (size_t i = 0; i < lines.profile->stored.size(); ++i) lines.profile->stored[i] = i % 2 ? 0x0A : 0x0D;
    ai::decodeUnitProfile(lines.profile->stored.data(), *lines.profile);
    seeds.add("line_ends", unitProfileFileBytes(lines));
    UnitProfileFile wrong = guard;
    wrong.recordSize = 1203;
    seeds.add("size_1203", unitProfileFileBytes(wrong));
    wrong = guard;
    wrong.version = 2;
    seeds.add("version_2", unitProfileFileBytes(wrong));
    wrong = guard;
    wrong.magic = "unitAIV1";
    seeds.add("magic_case", unitProfileFileBytes(wrong));
    wrong = guard;
    wrong.keptBytes = 254 + 600;
    seeds.add("cut", unitProfileFileBytes(wrong));
}

// The AI settings files of both revisions (the first byte: bit 0 the earlier revision, bits 1-3
// the player slot plus one), behind a 32-byte personality name that finds them as "Fuzz.ai" or
// is refused; whole, short, with a wrong header field, in the other revision and with a display
// name that fills its field.
void aiSettingsSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "ai_settings_fuzz", ok);
    const auto input = [](uint8_t selector, const std::string& name, const Bytes& file) {
        Bytes out{selector};
        Bytes field(32, 0);
        std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), field.size()));
        out.insert(out.end(), field.begin(), field.end());
        out.insert(out.end(), file.begin(), file.end());
        return out;
    };
    const auto slot = [](int s, bool earlier) { return static_cast<uint8_t>((s + 1) << 1 | (earlier ? 1 : 0)); };
    for (const bool earlier : {false, true}) {
        const core::RevisionId revision = earlier ? core::RevisionId::Earlier : core::RevisionId::Current;
        const std::string tag = earlier ? "earlier_" : "current_";
        const ai::AiSettings aggressive = demoAggressiveAi(revision);
        const Bytes whole = aiSettingsFileBytes(aggressive, kDemoAggressiveAiHeaderName);
        seeds.add(tag + "aggressive", input(slot(3, earlier), "Fuzz.ai", whole));
        seeds.add(tag + "cautious", input(slot(0, earlier), "fuzz.AI", aiSettingsFileBytes(demoCautiousAi(revision), "Cautious")));
        AiSettingsHeader header = aiSettingsHeader(revision, std::string(30, 'n'));
        seeds.add(tag + "short_body", input(slot(5, earlier), "Fuzz.ai", aiSettingsFileBytes(header, aggressive.body(), whole.size() - 1)));
        header.bodySize += 1;
        seeds.add(tag + "size_plus_one", input(slot(2, earlier), "Fuzz.ai", aiSettingsFileBytes(header, aggressive.body())));
        // The other revision's file under this revision.
        const core::RevisionId other = earlier ? core::RevisionId::Current : core::RevisionId::Earlier;
        seeds.add(tag + "other_revision", input(slot(1, earlier), "Fuzz.ai", aiSettingsFileBytes(demoCautiousAi(other), "Other")));
        seeds.add(tag + "outside_slot", input(slot(6, earlier), "Fuzz.ai", whole));
    }
    seeds.add("path_name", input(slot(2, false), "..\\CustomAI\\Fuzz.ai", aiSettingsFileBytes(demoAggressiveAi(core::RevisionId::Current), "x")));
    seeds.add("unterminated_name", input(slot(4, false), std::string(32, 'F'), Bytes(60, 0xFF)));
}

// The retinue's inputs (see fuzz/retinue_fuzz.cpp): a saved chunk body, a 5001 of player 0 and
// a hero with choices.
void retinueSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "retinue_fuzz", ok);
    const auto append32 = [](Bytes& out, int32_t value) {
        platform::ByteWriter writer(out);
        writer.i32(value);
    };
    Bytes chunk{0};
    for (int32_t count : {3, 0, 0, 0, 0, 0, 0, 1}) append32(chunk, count);
    for (int32_t type : {2, -1, -1, -1, -1, -1, -1, 0}) append32(chunk, type);
    chunk.insert(chunk.end(), {1, 0, 1, 0, 0, 0, 0, 0});
    seeds.add("saved_chunk", chunk);
    Bytes command{1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    append32(command, 0x00020003);
    for (int e = 0; e < 7; ++e) append32(command, static_cast<int32_t>(0xFFFF0000u));
    seeds.add("start_command", command);
    Bytes hero(1 + 4456, 0);
    hero[0] = 2;
    hero[1 + 112] = 12;                     // four places
    for (int slot = 0; slot < 3; ++slot) {
        const size_t at = 1 + 924 + 152 * static_cast<size_t>(slot);
        hero[at] = 1;
        hero[at + 16] = static_cast<uint8_t>(4 * slot);       // level
        hero[at + 16 + 40] = static_cast<uint8_t>(slot + 1);  // type index
    }
    hero.insert(hero.end(), {40, 0x80, 0x81, 0x40, 0x41, 0x01, 0x82});
    seeds.add("hero_choices", hero);
}

// The campaign progress target's inputs (see fuzz/campaign_progress_fuzz.cpp): progress files over
// its small campaign, and journals.
void campaignProgressSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "campaign_progress_fuzz", ok);
    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    ProgressValues full;
    full.currentLocation = 1;
    full.currentLocationCode = "LOC_FORD";
    full.day = 400;
    full.diplomacy[3] = -7;
    full.crowns = 900;
    full.options = {2, 1, 0, 3};
    full.pendingActionCode = "ACT_BATTLE";
    full.pendingLocationCode = "LOC_FORD";
    full.records = {progressVariable(true, -1, 1, "", "g1", 5), progressVariable(false, 1, 1, "LOC_FORD", "toll", 3),
                    {"XXXX", {}}, progressShown("LOC_TOWER")};
    seeds.add("progress", campaignProgressBytes(full));
    ProgressValues ambush;
    ambush.pendingKind = 1;
    ambush.pendingAmbushCode = "AMB_WOLVES";
    ambush.records = {progressVariable(false, 1, 0, "LOC_FORD", "bridge", -1)};
    ambush.endTag = false;
    seeds.add("ambush_no_end", campaignProgressBytes(ambush));
    ProgressValues earlier = full;
    earlier.earlier = true;
    seeds.add("earlier_block", campaignProgressBytes(earlier));
    seeds.add("journal", text(journalFileText({{true, "Intro.bik", "Day 1", {"one", "two"}}})));
    seeds.add("journal_template", text(journalTemplateText()));
    seeds.add("journal_unterminated", text("<Journal>\r\n</Journal>\r\n"));
}

void campaignHintSeeds(const std::string& root, bool& ok) {
    SeedFolder hints(root, "campaign_hints_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    HintConditionSpec quest;
    quest.id = "quest";
    quest.action = "ge";
    quest.value = 2;
    HintConditionSpec friends;
    friends.type = "diplomacy";
    friends.action = "gt";
    friends.side = 3;
    friends.rating = 5;
    hints.add("hints", bytes(campaignHintsXml({{2, {{0, "Seek the ford."}, {1, std::string(300, 'h')}}, {quest}},
                                               {1, {{0, "Make friends."}}, {friends}},
                                               {3, {{2, "Last."}}, {}}})));
    hints.add("hints_odd", bytes("<Hints><Hint levels=\"-4\"><Text>no level</Text><Condition/><Text level=\"0\"/>"
                                 "</Hint><hint/><Hint><Condition type=\"check\" id=\"\" action=\"zz\"/></Hint></Hints>"));
}

// The demo campaign's files, each behind the first byte that reads it as its own kind first.
void campaignDataSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "campaign_data_fuzz", ok);
    const DemoCampaignFiles demo = demoCampaignFiles();
    for (const auto* list : {&demo.archived, &demo.loose}) {
        for (const CampaignFile& file : *list) {
            const std::string extension = file.name.substr(file.name.size() - 3);
            const uint8_t kind = extension == "loc" ? 0 : extension == "act" ? 1 : extension == "amb" ? 2 : extension == "map" ? 3
                                 : file.name == "Global.var" ? 4 : 5;
            if (file.name == "Global.hnt") continue;
            seeds.add(file.name, joined({Bytes{kind}, bytesOf(file.text)}));
        }
    }
    seeds.add("earlier_location", joined({Bytes{0x80}, bytesOf(demo.archived.front().text)}));
}

void provinceMapSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "province_map_fuzz", ok);
    // Byte 0 bit 0: the copy comes from the input; then the lengths of the province file (and the
    // copy), the files, and the text file.
    const auto seed = [](bool withCopy, const Bytes& provinces, const Bytes& copy, const std::string& text) {
        Bytes out{static_cast<uint8_t>(withCopy ? 1 : 0)};
        platform::ByteWriter writer(out);
        writer.u16(static_cast<uint16_t>(provinces.size()));
        if (withCopy) writer.u16(static_cast<uint16_t>(copy.size()));
        out.insert(out.end(), provinces.begin(), provinces.end());
        if (withCopy) out.insert(out.end(), copy.begin(), copy.end());
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    const Bytes demo = provinceRecordsFile(demoProvinces());
    std::vector<ProvinceDescription> held = demoProvinces();
    held[2].state = 1;  // in the hero's copy the kind-11 province belongs to race 1
    Bytes copy = provinceRecordsFile(held);
    copy.insert(copy.end(), {17, 200, 3, 255});
    seeds.add("demo_made_copy", seed(false, demo, {}, demoProvinceCfgText()));
    seeds.add("demo_given_copy", seed(true, demo, copy, demoProvinceCfgText()));
    seeds.add("short_copy", seed(true, demo, Bytes(copy.begin(), copy.end() - 1), ""));
    const std::vector<ProvinceDescription> two = {{"A", 11, 0, 2, ""}, {"B", 11, 5, 0, ""}};
    const std::string lines = provinceTextLine("SCENVIC", 4, 1, "four") + provinceTextLine("SCENRUL", 3, -1, "negative") +
                              provinceTextLine("PROVNAME", 0, 999, "far") + "[CAMP_PROVDESC_1]\r\n" +
                              provinceTextLine("SCENVIC", 3, 1, std::string(500, 'v'));
    seeds.add("bad_lines", seed(false, provinceRecordsFile(two), {}, lines));
}

// Journal files: the data kit's five entries, a journal past the reader's bounds and a broken one.
void journalSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "journal_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    seeds.add("five_entries", bytes(journalFixtureText()));
    JournalFixtureEntry crowded{true, "..\\Intro.bik", "Crowded", {}};
    for (int i = 0; i < 6; ++i) crowded.paragraphs.push_back(std::string(1100, static_cast<char>('a' + i)));
    JournalFixtureEntry named{false, "AVeryLongCutSceneNameOfManyChars.bik", "", {"", "after an empty one"}};
    seeds.add("bounds", bytes(journalFileText({crowded, named, {true, "Ok.bik", "One", {"x"}}})));
    seeds.add("broken", bytes("<Journal><Entry important=yes><Heading><Paragraph>open<Entry/><entry/></Journal"));
}

// Subtitle files: the demo intro's, one past the reader's bounds and a broken one.
void cutSceneTextSeeds(const std::string& root, bool& ok) {
    SeedFolder seeds(root, "cutscene_text_fuzz", ok);
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    seeds.add("intro", bytes(demoIntroSubtitleText()));
    seeds.add("bounds", bytes("<CutScene voice=\"..\\..\\x.wav\" voicedelay=\"-7\"><Text time=\"99999999999\">" +
                              std::string(700, 't') + "</Text><Text/><Other>o</Other><Text time=\"x\">b</Text></CutScene>"));
    seeds.add("broken", bytes("<CutScene voice=C:\\x.wav><Text time=\"5\">open<Text>"));
}

bool writeFuzzSeeds(const std::string& folder) {
    bool ok = platform::createFolder(folder);
    // The text and archive formats come from the demo set, written beside the seeds for the while.
    const std::string demo = folder + "/.demo";
    ok = ok && writeDemoSet(demo);
    if (!ok) return false;
    spriteSeeds(folder, ok);
    imageSeeds(folder, ok);
    catalogueSeeds(folder, ok);
    interfaceSeeds(folder, ok);
    archiveSeeds(folder, demo, ok);
    textSeeds(folder, demo, ok);
    xmlSeeds(folder, demo, ok);
    rulesSeeds(folder, demo, ok);
    registrySeeds(folder, ok);
    networkSeeds(folder, ok);
    worldSeeds(folder, ok);
    buildingSeeds(folder, ok);
    effectRecordSeeds(folder, ok);
    dataFileSeeds(folder, ok);
    buildingCommandSeeds(folder, ok);
    worldCommandStreamSeeds(folder, ok);
    itemCommandStreamSeeds(folder, ok);
    itemHostSeeds(folder, ok);
    handshakeSeeds(folder, ok);
    abilityCommandStreamSeeds(folder, ok);
    fogBitmapSeeds(folder, ok);
    buildingLifeSeeds(folder, ok);
    terrainSeeds(folder, ok);
    fogChunkSeeds(folder, ok);
    savedGameSeeds(folder, demo, ok);
    mapChunkSeeds(folder, ok);
    particleSeeds(folder, ok);
    weatherChunkSeeds(folder, ok);
    screenHelpSeeds(folder, ok);
    screenStateSeeds(folder, ok);
    aiStateSeeds(folder, ok);
    loadingScreenSeeds(folder, ok);
    effectCommandSeeds(folder, ok);
    castCommandSeeds(folder, ok);
    keyMapSeeds(folder, ok);
    helpBalloonSeeds(folder, ok);
    tutorialTextSeeds(folder, ok);
    ingameWindowSeeds(folder, ok);
    soundImageSeeds(folder, ok);
    musicConfigSeeds(folder, ok);
    subtitleBoxSeeds(folder, ok);
    videoImageSeeds(folder, ok);
    scenarioListSeeds(folder, ok);
    setupRoomSeeds(folder, ok);
    scenarioReaderSeeds(folder, demo, ok);
    randomPieceSeeds(folder, ok);
    triggerTableSeeds(folder, ok);
    creditsSeeds(folder, ok);
    conversationSeeds(folder, ok);
    aiSettingsSeeds(folder, ok);
    unitProfileSeeds(folder, ok);
    retinueSeeds(folder, ok);
    campaignProgressSeeds(folder, ok);
    campaignHintSeeds(folder, ok);
    campaignDataSeeds(folder, ok);
    provinceMapSeeds(folder, ok);
    journalSeeds(folder, ok);
    cutSceneTextSeeds(folder, ok);
    editorOpenSeeds(folder, demo, ok);
    platform::removeFolderTree(demo);
    return ok;
}

}  // namespace datakit
