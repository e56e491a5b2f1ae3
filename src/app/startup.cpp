#include "app/startup.h"

#include "app/archive_manager.h"
#include "app/command_line.h"
#include "app/file_helpers.h"
#include "app/first_run.h"
#include "app/game_clock.h"
#include "app/game_text.h"
#include "app/log_file.h"
#include "app/main_loop.h"
#include "app/program_heap.h"
#include "app/revision.h"
#include "app/settings.h"
#include "app/system_info.h"
#include "app/text_format.h"
#include "app/user_folders.h"
#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/video_player.h"
#include "campaign/campaign_shell.h"
#include "frontend/front_end.h"
#include "gfx/decals.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/font_system.h"
#include "gfx/sprite_set.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/multimedia_timer.h"
#include "platform/paths.h"
#include "platform/window_backend.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/help_texts.h"
#include "rules/hero_record.h"
#include "rules/item_config.h"
#include "rules/item_table.h"
#include "rules/mercenary_table.h"
#include "rules/special_skills.h"
#include "spells/spell_texts.h"
#include "ui/interface_manager.h"
#include "world/world_records.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

StartupError errorRecord;

void separator() { startupLog().logControl(kLogSeparator); }

// Copies at most size - 1 characters and terminates.
void copyField(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// Opens every archive of a pack folder ("Assets\Terrain" and the like); false after reporting
// error 1 with the pack's bare file name.
bool openPackArchives(const char* heading, const char* folder) {
    LogFile& log = startupLog();
    logPrintf(log, "%s", heading);
    char pattern[kMaxPath];
    std::snprintf(pattern, sizeof pattern, "%s\\*.xcr", folder);
    for (const char* name = findFirstFile(pattern); name; name = findNextFile()) {
        char fileName[kMaxPath];
        copyField(fileName, sizeof fileName, name);
        logPrintf(log, "   Adding: %s", fileName);
        char path[kMaxPath];
        if (!joinPath(path, folder, fileName) || appGlobals().archives->openArchive(path, false, true) < 0) {
            findClose();
            setStartupError(1, fileName);
            showStartupError();
            return false;
        }
    }
    findClose();
    return true;
}

// Opens one archive; false after reporting error 1 naming it.
bool openNamedArchive(const char* heading, const char* path, bool baseNameFlag) {
    if (heading) logPrintf(startupLog(), "%s", heading);
    if (appGlobals().archives->openArchive(path, false, baseNameFlag) >= 0) return true;
    setStartupError(1, path);
    showStartupError();
    return false;
}

bool openArchivesInOrder() {
    const char* language = languageSelection().folder;
    char path[kMaxPath];
    if (!openPackArchives("Adding Terrain Packs", "Assets\\Terrain")) return false;
    if (!openPackArchives("Adding Feature Packs", "Assets\\Features")) return false;
    if (!openPackArchives("Adding Side Packs", "Assets\\Sides")) return false;
    appGlobals().archives->openArchive("PatchData.xcr", false, true);  // optional
    if (!openPackArchives("Adding Effect Packs", "Assets\\Effects")) return false;
    std::snprintf(path, sizeof path, "%sGameSpeech.xcr", language);
    if (!openNamedArchive("Adding GameSpeech.xcr", path, false)) return false;
    if (!openNamedArchive("Adding Assets\\SoundFX.xcr", "Assets\\SoundFX.xcr", false)) return false;
    if (!openNamedArchive("Adding Quest.xcr", "Quest.xcr", false)) return false;
    const bool earlier = revision().id == RevisionId::Earlier;
    if (!openNamedArchive(earlier ? "Adding Graphics.xcr" : "Adding Graphixs.xcr", revision().graphicsArchive, true)) return false;
    std::snprintf(path, sizeof path, "%s%s", language, revision().languageTextArchive);
    if (!openNamedArchive(earlier ? "Adding GText.xcr" : "Adding GTexx.xcr", path, true)) return false;
    return openNamedArchive("Adding Portraits.xcr", "Assets\\Heroes\\Portraits.xcr", true);
}

void openMainMenuNow() { frontend::openMainMenu(1, 0); }

void enterThroughLobby() {
    LogFile& log = startupLog();
    logPrintf(log, "Enter through lobby...");
    uint8_t connection[52] = {};
    appGlobals().session->getLobbyConnectSettings(connection);
    rules::HeroRecord hero;
    frontend::loadPreselectedHero(hero);
    rules::currentHero() = hero;
    logPrintf(log, "Preselected hero loaded: <%s>", rules::currentHero().name());
    frontend::gameMode() = frontend::kMultiplayer;
    appGlobals().lobbyLaunch = true;
    if (appGlobals().interface) appGlobals().interface->openBackdrop(0, onFrontEndBackdropEvent);
    audio::playMusicTrack(0);
    appGlobals().startingUp = false;
    frontend::enterGameSetup(connection, &rules::currentHero(), true);
}

void enterThroughMainMenu() {
    LogFile& log = startupLog();
    logPrintf(log, "Enter through main menu...");
    if (preferences().timesSkippedThroughIntro >= 2 || !supportedModes().mode[0]) {
        logPrintf(log, "   Skip video and go straight there");
        openMainMenuNow();
        return;
    }
    logPrintf(log, "   Play video first");
    char path[kMaxPath];
    if (!findVideoFile("Logo.bik", path, sizeof path)) {
        logPrintf(log, "   Did not find Logo.bik anywhere");
        openMainMenuNow();
        return;
    }
    logPrintf(log, "   Playing Logo.bik from <%s>", path);
    audio::VideoPlayer* player = audio::constructVideoPlayer(path, 0x37fe, nullptr);
    if (!player) {
        logPrintf(log, "   Playing has failed to start");
        openMainMenuNow();
        return;
    }
    player->setSize(640, 480);
    player->setEndCallback(onLogoVideoEnd);
    if (player->openVideo(0, 0, 0)) {
        logPrintf(log, "   Playing has started successfully");
        return;
    }
    audio::destroyVideoPlayer(player);
    logPrintf(log, "   Playing has started UNsuccessfully");
    openMainMenuNow();
}

// Takes down whatever a failed start-up had built, threads first, without logging, so that
// nothing is left running or allocated when the program ends.
void abandonStartup() {
    AppGlobals& globals = appGlobals();
    if (globals.frameTimer) {
        platform::timeKillEvent(globals.frameTimer);
        globals.frameTimer = 0;
    }
    audio::shutdownMusic();
    if (globals.sound) {
        globals.sound->shutdownSoundEngine();
        deleteObject(globals.sound);
        globals.sound = nullptr;
    }
    if (globals.interface) {
        globals.interface->closeInterface();
        deleteObject(globals.interface);
        globals.interface = nullptr;
    }
    if (globals.display) {
        globals.display->closeDisplay();
        deleteObject(globals.display);
        globals.display = nullptr;
    }
    deleteObject(globals.archives);
    globals.archives = nullptr;
    net::destroyNetSession(globals.session);
    globals.session = nullptr;
    deleteObject(globals.multiplayerLog);
    globals.multiplayerLog = nullptr;
    gfx::destroyFontSystem(globals.fonts);
    globals.fonts = nullptr;
    freeGameText();
}

}  // namespace

AppGlobals& appGlobals() {
    static AppGlobals globals;
    return globals;
}

StartupError& startupError() { return errorRecord; }

void setStartupError(int code, const char* name) {
    errorRecord.pending = true;
    copyField(errorRecord.caption, sizeof errorRecord.caption, gameText(351));
    switch (code) {
        case 1: formatText(errorRecord.message, sizeof errorRecord.message, gameText(352), {name ? name : ""}); break;
        case 2: copyField(errorRecord.message, sizeof errorRecord.message, gameText(353)); break;
        case 4: copyField(errorRecord.message, sizeof errorRecord.message, gameText(354)); break;
        case 5: copyField(errorRecord.message, sizeof errorRecord.message, gameText(356)); break;
        case 6: copyField(errorRecord.message, sizeof errorRecord.message, gameText(revision().errorTextFontSettings)); break;
        case 7: copyField(errorRecord.message, sizeof errorRecord.message, gameText(revision().errorTextSettingsKey)); break;
        default: break;
    }
}

void showStartupError() {
    if (!errorRecord.pending || !errorRecord.caption[0] || !errorRecord.message[0]) return;
    platform::showMessageBox(errorRecord.caption, errorRecord.message);
}

bool findVideoFile(const char* name, char* outPath, int outSize) {
    char path[kMaxPath];
    std::snprintf(path, sizeof path, "VIDEO\\%s", name ? name : "");
    if (name && platform::isSafeFileName(name) && platform::fileExists(path)) {
        copyField(outPath, static_cast<size_t>(outSize), path);
        return true;
    }
    if (outSize > 0) outPath[0] = '\0';
    return false;
}

void onLogoVideoEnd(bool finished) {
    Preferences& options = preferences();
    const int16_t count = finished ? appGlobals().introSkipCounter : static_cast<int16_t>(options.timesSkippedThroughIntro + 1);
    if (count != options.timesSkippedThroughIntro) {
        options.timesSkippedThroughIntro = count;
        saveOptions();
    }
    openMainMenuNow();
}

int startupPhaseOne() {
    LogFile& log = startupLog();
    appGlobals().fonts = gfx::constructFontSystem();
    platform::sleepMs(500);
    logPrintf(log, "Starting Morvanth Valdrekon III");
    net::createObjectIdMutex();
    logPrintf(log, "Parsing the command line: <%s>", appGlobals().commandLine ? appGlobals().commandLine : "");
    parseCommandLine(appGlobals().commandLine);
    logPrintf(log, "Initializing string library");
    loadGameText();
    reportGraphicsAdapter(supportedModes());
    const platform::DesktopSize desktop = platform::desktopFullScreenSize();
    logPrintf(log, "Testing game resolution (desktop res = %dx%d)", desktop.width, desktop.height);
    if (desktop.width < 700) {
        logPrintf(log, "Displaying Res-too-low message");
        char text[1024];
        std::snprintf(text, sizeof text, "%s\n%s", gameText(387), gameText(388));
        platform::showMessageBox(gameText(386), text);
        freeGameText();
        return -1;
    }
    return 0;
}

int initSoundSystem(void* /*window*/) {
    LogFile& log = startupLog();
    log.logControl(kLogIndent);
    logPrintf(log, "Main Window has been created");
    logPrintf(log, "Initializing sound system");
    AppGlobals& globals = appGlobals();
    globals.sound = newObject<audio::SoundEngine>(16, switches().soundOn);
    if (!globals.sound) {
        setStartupError(2, nullptr);
        logPrintf(log, "Failed!");
        log.logControl(kLogOutdent);
        return -1;
    }
    logPrintf(log, "Opening channels");
    if (globals.sound->openSoundChannels(1, -1, onSoundEnd) != 0) {
        globals.sound->shutdownSoundEngine();
        deleteObject(globals.sound);
        globals.sound = nullptr;
        setStartupError(4, nullptr);
        logPrintf(log, "Failed!");
        log.logControl(kLogOutdent);
        return -1;
    }
    logPrintf(log, "Checking for 3d provider");
    const Preferences& options = preferences();
    if (options.provider3D[0] && options.sound3D == 1) {
        logPrintf(log, "Using provider: <%s>", options.provider3D);
        globals.sound->select3DProvider(options.provider3D);
        logPrintf(log, "Checking for EAX");
        if (options.eaxOn == 0) {
            logPrintf(log, "Setting EAX off");
            globals.sound->setEaxEnvironment(-1);
        } else {
            logPrintf(log, "Setting EAX on");
        }
        globals.sound->setEaxEnabled(options.eaxOn != 0);
    }
    logPrintf(log, "Initializing music system");
    audio::startMusic();
    logPrintf(log, "Sound system complete");
    log.logControl(kLogOutdent);
    return 0;
}

namespace {

int runPhaseTwo() {
    LogFile& log = startupLog();
    AppGlobals& globals = appGlobals();
    rankingsSettings() = RankingsSettings{};
    advancedOptions() = AdvancedOptions{};
    mainLoopState().interfaceTicks = 0;
    setWorldViewActive(1);
    setupMemoryBudgets();

    separator();
    logPrintf(log, "Initializing files & directories");
    setupUserFolders(true);
    if (!ensureSettingsKey()) {
        setStartupError(7, nullptr);
        showStartupError();
        return -1;
    }
    logPrintf(log, "Reading Help Status");
    loadHelpScreenFlags();
    logPrintf(log, "Reading Advanced Options");
    loadAdvancedOptions(advancedOptions());
    advancedOptions().tournamentMode = 0;
    advancedOptions().iAmTheGreatest = 0;
    logPrintf(log, "Reading Standard Options");
    loadOptions();
    Preferences& options = preferences();
    if (switches().simpleSound) {
        options.sound3D = 0;
        options.eaxOn = 0;
        options.eaxAvailable = 0;
        options.environmentalSounds = 0;
        options.provider3D[0] = '\0';
    }
    globals.introSkipCounter = options.timesSkippedThroughIntro;
    setGameSpeed(static_cast<int16_t>(options.gameSpeed + 1));
    ui::helpTextLevel() = options.helpLevel;

    logPrintf(log, "Checking hero data file");
    char from[kMaxPath];
    char to[kMaxPath];
    if (joinPath(from, installFolder(), "Data\\Data.xcr") && joinPath(to, userFolder(), revision().heroArchiveName)) {
        platform::copyFile(from, to, true);  // an existing hero archive is never overwritten
    }
    logPrintf(log, "Files have been successfully initialized");

    separator();
    logPrintf(log, "Initializing Comms System");
    globals.session = net::constructNetSession(nullptr);
    if (switches().multiplayerLog) {
        logPrintf(log, "Comms System logging is active");
        std::string name;
        numberedLogName("Valdrekon_Multiplayer_%03d.log", name);
        globals.multiplayerLog = newObject<LogFile>(name.c_str(), int16_t{3}, true);
        if (!globals.multiplayerLog) {
            switches().multiplayerLog = false;
        } else {
            globals.multiplayerLog->logControl(kLogSeparator);
            globals.multiplayerLog->logControl(kLogSeparator);
        }
    }
    logPrintf(log, "Comms System been successfully initialized");
    separator();

    logPrintf(log, "Initializing Resources");
    globals.archives = newObject<ArchiveManager>(revision().archiveSlots);
    if (!globals.archives || !globals.archives->initArchiveManager()) return -1;
    if (!openArchivesInOrder()) return -1;
    logPrintf(log, "Resources have been successfully initialized");
    separator();

    logPrintf(log, "Initializing the graphics system");
    globals.display = newObject<gfx::Display>();
    if (!globals.display) return -1;
    gfx::DisplayOpenParams params;
    params.catalogue = gfx::catalogueFileName();
    params.mode = 1;
    params.archives = globals.archives;
    params.cacheBudget = memoryBudgets().frontEndGraphicsCache;
    params.instance = globals.instance;
    params.windowProc = mainWindowProc;
    params.icon = "IDI_VALDREKON";
    params.windowClass = "KTRClass";
    params.title = "Morvanth Valdrekon III";
    params.showCommand = globals.showCommand;
    params.presentPeriodMs = 40;
    params.windowed = false;
    params.afterWindow = initSoundSystem;
    if (!globals.display->openDisplay(params)) {
        showStartupError();
        return -1;
    }
    platform::installCloseSignals(globals.display->mainWindowHandle());

    logPrintf(log, "Setting gamma levels");
    const int gamma = 65535 - options.gammaCorrection * 8191;
    globals.display->setGammaRamp(gamma, gamma, gamma, 0);
    separator();

    logPrintf(log, "Initializing the interface system");
    globals.interface = newObject<ui::InterfaceManager>();
    if (!globals.interface) {
        return -1;
    }
    logPrintf(log, "Using the following language directory: <%s>", languageSelection().folder);
    globals.interface->setLanguageFolder(languageSelection().folder);
    if (!globals.interface->openInterface("Orm4Int35.xci", globals.display, onCustomDraw)) {
        setStartupError(5, nullptr);
        showStartupError();
        return -1;
    }
    globals.interface->setInterfaceTimerCallback(onInterfaceTimer);
    logPrintf(log, "Interface system successfully initialized");
    separator();

    logPrintf(log, "Initializing the font system");
    char fontSettings[kMaxPath];
    std::snprintf(fontSettings, sizeof fontSettings, "%sFont.ini", languageSelection().folder);
    if (!globals.fonts || !globals.fonts->loadFontSettings(fontSettings)) {
        setStartupError(6, nullptr);
        showStartupError();
        return -1;
    }
    logPrintf(log, "Font system successfully initialized");

    logPrintf(log, "Initial file caching");
    globals.display->loadGraphic(3);
    globals.display->setCursorShape(2);
    audio::resetInterfaceVoices();
    audio::loadInterfaceSounds(false);
    spells::loadSpellTexts();
    rules::loadDisplayNames();

    logPrintf(log, "Defining font families");
    constexpr int kFontPairs[][2] = {{1, 5}, {3, 7}, {5, 2}, {8, 6}, {6, 2}, {7, 2}, {13, 14}, {29, 28}};
    for (const auto& pair : kFontPairs) ui::addFontSubstitution(pair[0], pair[1]);

    logPrintf(log, "Performing state initialization");
    setTaskSwitching(false);
    logPrintf(log, "Task switching is OFF");
    audio::initVideoSystem();
    logPrintf(log, "Video System Initialized");
    world::initParticlePaths();
    logPrintf(log, "Particle Paths Initialized");
    resetGameClock();
    logPrintf(log, "Game Timer Initialized");
    ui::initOptionTexts();
    logPrintf(log, "Options Data Initialized");
    rules::loadSpecialSkills();
    logPrintf(log, "Ability Data Initialized");
    rules::loadAttitudeProfiles();
    logPrintf(log, "Attitude Configuration Initialized");
    if (!rules::loadItems()) {
        logPrintf(log, "Item Manager Failed");
        return -1;
    }
    logPrintf(log, "Item Manager Initialized");
    rules::loadMercenaries();

    globals.frameTimer = platform::timeSetEvent(25, 10, onFrameTimer, nullptr, true);
    logPrintf(log, "Timer Event Initialized");
    if (globals.session) globals.session->initLobbyClient();

    if (globals.session && globals.session->launchedFromLobby()) {
        enterThroughLobby();
    } else {
        enterThroughMainMenu();
    }
    return 0;
}

}  // namespace

int startupPhaseTwo() {
    if (runPhaseTwo() == 0) return 0;
    abandonStartup();
    return -1;
}

int shutdownApplication() {
    LogFile& log = startupLog();
    AppGlobals& globals = appGlobals();
    separator();
    logPrintf(log, "Closing game down");
    char scratch[kMaxPath];
    if (joinPath(scratch, tempFolder(), "SData.tmp")) platform::deleteFile(scratch);
    setTaskSwitching(true);
    logPrintf(log, "Stop Music");
    audio::stopMusic();
    audio::shutdownMusic();
    logPrintf(log, "Stop page flipping");
    if (globals.display) {
        globals.display->setPresentCallback(nullptr);
        platform::sleepMs(100);
    }
    if (audio::VideoPlayer*& video = audio::controlPanelVideo()) {
        video->closeVideo(false);
        audio::destroyVideoPlayer(video);
        video = nullptr;
    }
    logPrintf(log, "Close video system");
    audio::closeAllVideos();
    logPrintf(log, "Kill timers");
    if (globals.frameTimer) {
        platform::timeKillEvent(globals.frameTimer);
        globals.frameTimer = 0;
    }
    logPrintf(log, "Free up display systems");
    world::freeWorldRecords();
    gfx::groundDecals().freeDecals();
    gfx::releaseMainSpriteSet();  // its frames live on the program heap
    logPrintf(log, "Close sound systems");
    audio::stopMusic();
    if (globals.sound) {
        globals.sound->shutdownSoundEngine();
        deleteObject(globals.sound);
        globals.sound = nullptr;
    }
    logPrintf(log, "Close interface system");
    if (globals.interface) {
        globals.interface->closeInterface();
        deleteObject(globals.interface);
        globals.interface = nullptr;
    }
    logPrintf(log, "Close graphics system");
    if (globals.display) {
        globals.display->closeDisplay();
        deleteObject(globals.display);
        globals.display = nullptr;
    }
    logPrintf(log, "Close resource system");
    deleteObject(globals.archives);
    globals.archives = nullptr;
    logPrintf(log, "Close comms system");
    net::destroyNetSession(globals.session);
    globals.session = nullptr;
    logPrintf(log, "Close database systems");
    world::freeObjectPool();
    rules::freeArmyTables();
    rules::freeBuildingTables();
    rules::freeItemConfigTables();
    campaign::freeProvinceMap();
    rules::freeHelpTexts();
    rules::freeProfileList();
    rules::freeDisplayNames();
    freeGameText();
    net::releaseObjectIdMutex();
    deleteObject(globals.multiplayerLog);
    globals.multiplayerLog = nullptr;
    logPrintf(log, "Game Successfully shut down!");
    separator();
    gfx::destroyFontSystem(globals.fonts);
    globals.fonts = nullptr;
    destroyProgramHeap();
    return 0;
}

int applicationMain(void* instance, char* commandLine, int showCommand) {
    AppGlobals& globals = appGlobals();
    globals.instance = instance;
    globals.commandLine = commandLine;
    globals.showCommand = showCommand;
    platform::startWindowSystem();  // the real window when a display server is reachable
    if (startupPhaseOne() != 0) return 0;
    if (startupPhaseTwo() != 0) return 0;
    const int exitCode = runMainLoop();
    return shutdownApplication() == 0 ? exitCode : 0;
}

}  // namespace app
