#include "datakit/demo_set.h"

#include "datakit/campaign_options_writer.h"
#include "datakit/editor_file_writer.h"
#include "datakit/editor_open_writer.h"
#include "datakit/editor_screens_writer.h"
#include "datakit/terrain_panel_writer.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/journal_screen_writer.h"
#include "datakit/retinue_dialogs_writer.h"
#include "datakit/trade_screens_writer.h"

#include "datakit/ai_settings_writer.h"
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/ingame_window_data.h"
#include "datakit/demo_game_data.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_campaign.h"
#include "datakit/demo_scenarios.h"
#include "datakit/transfer_scenarios.h"
#include "datakit/demo_sound_writer.h"
#include "datakit/demo_video_writer.h"
#include "datakit/hero_file_writer.h"
#include "datakit/hero_screens_writer.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/key_map_writer.h"
#include "datakit/level_up_texts.h"
#include "datakit/loading_screen_writer.h"
#include "datakit/hero_info_writer.h"
#include "datakit/level_up_window_data.h"
#include "datakit/tribute_pick_list_data.h"
#include "datakit/message_texts.h"
#include "datakit/object_info_writer.h"
#include "datakit/options_screen_writer.h"
#include "datakit/overlay_sprite_writer.h"
#include "datakit/panel_texts.h"
#include "datakit/main_menu_writer.h"
#include "datakit/popup_sprite_writer.h"
#include "datakit/production_window_writer.h"
#include "datakit/screen_help_writer.h"
#include "datakit/shop_window_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/particle_writer.h"
#include "datakit/random_data_writer.h"
#include "datakit/rules_data_writer.h"
#include "datakit/scenario_text_writer.h"
#include "datakit/spell_texts_writer.h"
#include "datakit/sprite_writer.h"
#include "datakit/tutorial_texts.h"
#include "datakit/weather_sound_writer.h"
#include "datakit/unit_profile_writer.h"
#include "datakit/game_text_writer.h"
#include "datakit/room_screens_writer.h"
#include "datakit/victory_screen_writer.h"
#include "datakit/campaign_progress_writer.h"
#include "datakit/province_map_writer.h"
#include "platform/files.h"

#include <cstdio>

namespace datakit {

namespace {
std::map<int, std::string> sharedGameTexts() {
    return {
        {79, "No building in range can be converted."},
        {185, "Flag %d"},
        {192, "%s has been defeated."},
        {237, "%s has left the game."},
        {351, "Morvanth Valdrekon III"},
        {352, "The archive %s could not be opened. Please reinstall the game."},
        {353, "The sound system could not be started."},
        {354, "The sound channels could not be opened."},
        {356, "The interface definition file could not be loaded."},
        {367, "The countdown has been extended."},
        {386, "Screen resolution too low"},
        {387, "Morvanth Valdrekon III needs a desktop at least 700 pixels wide."},
        {388, "Please raise the desktop resolution and start the game again."},
        {404, "%s has resigned."},
        {747, "The font settings could not be loaded."},
        {748, "The game settings could not be opened or created."},
        {902, "Attack weakened"},
        {903, "-%d experience"},
        {1138, "Waiting for the other players"},
        {1139, "The game starts when every player has loaded."},
        {1172, "For the side!"},
        {1174, "Struck"},
        {1175, "Crushed"},
        {1178, "Mana drained"},
        {1198, "Waiting for the other players"},
        {1199, "The game starts when every player has loaded."},
        {1206, "Assassinated"},
        {1207, "Turned to stone"},
        {1208, "Turned to crystal"},
    };
}
}  // namespace

std::map<int, std::string> demoGameTexts(bool earlier) {
    std::map<int, std::string> texts = sharedGameTexts();
    if (earlier) {
        // The earlier revision's start-up errors sit where the current one keeps its status texts.
        texts[735] = "The font settings could not be loaded.";
        texts[736] = "The game settings could not be opened or created.";
    }
    for (const auto& part : {heroInfoGameTexts(earlier), overlayGameTexts(earlier), objectInfoGameTexts(earlier), messageGameTexts(earlier),
                             popupGameTexts(earlier), ingameWindowGameTexts(earlier), levelUpGameTexts(earlier),
                             productionWindowGameTexts(earlier),
                             gameMenuGameTexts(earlier),
                             levelUpWindowGameTexts(earlier), panelGameTexts(earlier), tributePickListGameTexts(earlier),
                             unitProfileGameTexts(earlier),
                             scenarioListGameTexts(earlier), setupRoomGameTexts(earlier), connectionGameTexts(earlier),
                             setupScreenGameTexts(earlier), seatRowGameTexts(earlier), roomDialogGameTexts(earlier), shopWindowGameTexts(earlier), inventoryWindowGameTexts(), optionsGameTexts(), victoryScreenGameTexts(),
                             spellGameTexts(earlier), campaignScreenGameTexts(),
                             tradeScreenGameTexts(), retinueDialogGameTexts(earlier), journalScreenGameTexts(), campaignOptionsGameTexts(),
                             editorScreensGameTexts(), editorFileGameTexts(), editorOpenGameTexts(), terrainPanelGameTexts()}) {
        for (const auto& [number, text] : part) texts[number] = text;
    }
    return texts;
}

std::string demoCredits() { return demoCreditsXml(); }

namespace {
bool writeText(const std::string& path, const std::string& content) {
    return platform::writeFileAtomically(path, content.data(), content.size());
}
}  // namespace

bool writeDemoSet(const std::string& folder, const DemoSetOptions& options) {
    bool ok = platform::createFolder(folder);
    auto makeFolder = [&](const char* name) { ok = ok && platform::createFolder(folder + "/" + name); };
    for (const char* name : {"English", "Data", "Assets", "Assets/Terrain", "Assets/Features", "Assets/Sides", "Assets/Effects",
                             "Assets/Heroes", "Music", "Scenario", "CampaignScenario", "Tutorial", "Video", "CustomAI", "CustomUnitAI"}) {
        makeFolder(name);
    }
    const std::string language = folder + "/English";
    ok = ok && writeGameTextFile(language + "/GAME35.TXT", demoGameTexts(false), kDemoGameTextCount);
    ok = ok && writeGameTextFile(language + "/GAME.TXT", demoGameTexts(true), kDemoGameTextCount);
    ok = ok && writeText(language + "/Credits35.xml", demoCredits());
    ok = ok && writeText(language + "/Credits.xml", demoCredits());
    ok = ok && writeText(folder + "/" + kSecondSoundtrackFile, soundtrackIni(kSecondSoundtrackTitle));
    ok = ok && writeText(language + "/Font.ini", "[FONTSYSTEM]\r\n");
    // The archives that start-up opens, in both revisions' names; empty until their content
    // exists. The hero archive template is copied into the user folder on first start.
    for (const char* archive : {"Data/Data.xcr", "Quest.xcr",
                                "Assets/Graphixs.xcr", "Assets/Graphics.xcr", "English/GTexx.xcr", "English/GText.xcr",
                                "Assets/Heroes/Portraits.xcr"}) {
        ok = ok && writeEmptyArchive(folder + "/" + archive);
    }
    // The game database: races, creatures, features, terrain, effects and their tables.
    ok = ok && writeDemoGameData(folder);
    // The demo units' animation headers and frames, added to the side archives.
    ok = ok && writeDemoSprites(folder);
    // Items, mercenaries, naming sets and the installed hero archive with two heroes.
    ok = ok && writeDemoItemsAndHeroes(folder);
    // Quests, quest texts and the special skills' names.
    ok = ok && writeDemoRulesData(folder);
    // The graphics catalogues and their pictures.
    ok = ok && writeDemoGraphics(folder);
    // The interface definition file whose screens use those pictures, and its strings.
    ok = ok && writeDemoInterface(folder, options.screenMarks);
    // The loose files of the connection and setup room screens (pictures, computer settings).
    ok = ok && writeConnectionScreenFiles(folder) && writeSetupScreenFiles(folder) && writeSeatRowFiles(folder) &&
         writeRoomDialogFiles(folder);
    // The outline fonts and their settings (replacing the placeholder font settings above).
    ok = ok && writeDemoFonts(folder);
    // The particle definitions that scenarios place as effect emitters.
    ok = ok && writeDemoParticles(folder);
    // The demo map: its sides, ground and what stands on it, as scenario chunks.
    ok = ok && writeDemoMap(folder);
    // The sound effects, the announcer, the units' voices and the soundtrack.
    ok = ok && writeDemoSounds(folder);
    // The rain loop and the thunder claps.
    ok = ok && writeDemoWeatherSounds(folder);
    // The start-up logo video and the demo character's talking head.
    ok = ok && writeDemoVideos(folder);
    // The view overlays' sprites and the value icons.
    ok = ok && writeDemoOverlaySprites(folder);
    // The screen help picture and texts, and the tips.
    ok = ok && writeDemoScreenHelp(folder);
    // The key map files restating the built-in keys.
    ok = ok && writeDemoKeyMaps(folder);
    // The spell texts of both revisions.
    ok = ok && writeDemoSpellTexts(folder);
    // The tutorial's message texts and help balloons (its pictures come with the graphics).
    ok = ok && writeDemoTutorialTexts(folder);
    // The briefings of the victory conditions.
    ok = ok && writeDemoVictoryTexts(folder);
    // The scenarios' titles and descriptions, and the conversation scripts (one in the campaign
    // archive with the descriptions, one loose in the scenario folder).
    ok = ok && writeDemoScenarioTexts(folder);
    ok = ok && writeDemoLooseConversation(folder);
    // A unit behaviour profile file beside the built-in profiles.
    ok = ok && writeDemoUnitProfiles(folder);
    // Two computer-player personalities, one named by the names file.
    ok = ok && writeDemoAiSettings(folder);
    // The loading screen's history texts.
    ok = ok && writeDemoLoadingScreen(folder);
    // The scenarios, built over everything above as the editor builds them.
    ok = ok && writeDemoScenarios(folder);
    // Further versions of them for the setup room's file transfer, outside the scenario folder.
    ok = ok && writeTransferScenarios(folder);
    // The random map generator's terrain pieces.
    ok = ok && writeDemoRandomData(folder);
    // The hero screens' preview figures and voices.
    ok = ok && writeDemoHeroFigures(folder);
    // The journal a new campaign starts from.
    ok = ok && writeJournalTemplate(folder);
    // The campaign's data in both revisions' archives and loose, and its battle scenario.
    ok = ok && writeDemoCampaign(folder, false) && writeDemoCampaign(folder, true);
    // The province map: its raster, three provinces (one deciding a special recruit) and their names.
    ok = ok && writeDemoProvinceMap(folder);
    // The editor's random-map templates, copies of demo scenarios.
    ok = ok && writeRandomMapTemplates(folder);
    return ok;
}

}  // namespace datakit
