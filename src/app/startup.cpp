/*
 * Brings the program up, runs its main loop and takes it down again. Phase one prepares texts,
 * command line and the desktop check; phase two builds settings, archives, window, sound,
 * interface, fonts and rule data, then starts the frame timer and opens the first screen. The
 * subsystems hang on core::appGlobals(), and their pointers are nulled when freed, so the teardown
 * can run after a partial start. The first failure is kept as text and shown to the user once.
 * After a failed phase two the pieces are taken down by abandonStartup; the normal end goes
 * through shutdownApplication.
 */
#include "app/startup.h"

#include "app/first_run.h"
#include "app/main_loop.h"
#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "audio/talking_head.h"
#include "audio/video_player.h"
#include "campaign/province_map.h"
#include "campaign/game_outcome.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/file_helpers.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/log_file.h"
#include "core/program_heap.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/system_info.h"
#include "core/text_format.h"
#include "core/text_metrics.h"
#include "core/user_folders.h"
#include "editor/editor_session.h"
#include "frontend/campaign_services.h"
#include "frontend/credits_screen.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/hero_info.h"
#include "frontend/retinue.h"
#include "frontend/setup_room_wiring.h"
#include "frontend/setup_screen.h"
#include "gfx/decals.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/font_system.h"
#include "gfx/sprite_set.h"
#include "net/net_session.h"
#include "net/world_command_handlers.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/multimedia_timer.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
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
#include "ui/custom_draw.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "ui/options_window.h"
#include "world/world_records.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

void separator() { core::startupLog().logControl(core::kLogSeparator); }

// The first failure of this start-up and whether its message was already shown.
std::string failure;
bool failureShown = false;

// The first reason wins: a later failure is often a result of the earlier one, so it does not
// replace the text or the shown mark. An empty string stands for no failure.
void noteFailure(const std::string& reason, bool shown = false) {
    if (!failure.empty()) return;
    failure = reason;
    failureShown = shown;
}

// Records and shows a start-up error; the game's own message when its texts are loaded, else
// the fallback (without game data there are no texts to show).
bool failWith(int code, const char* name, const std::string& fallback) {
    // Showing comes first, then the record is examined: with a caption and a message the user has
    // seen a box, so reportStartupFailure must not open a second one. Otherwise only the fallback
    // is noted, and that routine shows it later. The result is false in both cases, so callers can
    // return it directly.
    core::setStartupError(code, name);
    core::showStartupError();
    const core::StartupError& error = core::startupError();
    if (error.pending && error.caption[0] && error.message[0]) {
        noteFailure(error.message, true);
    } else {
        noteFailure(fallback);
    }
    return false;
}

// A null text gives a pair of quotes with nothing between them.
std::string quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

std::string archiveFailure(const char* path) {
    return "cannot open the archive " + quoted(path) + " in " + platform::currentFolder() +
           " (missing or damaged; the game starts from its data folder)";
}

// The display's failure as a user reads it.
std::string displayFailure(const gfx::Display& display) {
    // The number goes into each message, so a failure that falls to the default case can still be
    // told apart.
    const std::string code = " (display error " + std::to_string(display.lastError) + ")";
    const std::string catalogue = quoted(gfx::catalogueFileName());
    switch (display.lastError) {
    case gfx::kErrorCatalogueOpen: return "cannot open the graphics catalogue " + catalogue + code;
    case gfx::kErrorCatalogueFormat: return "the graphics catalogue " + catalogue + " is damaged" + code;
    case gfx::kErrorNoMemory: return "out of memory while reading the graphics catalogue " + catalogue + code;
    case gfx::kErrorImage: return "a picture of the graphics catalogue " + catalogue + " is damaged" + code;
    case gfx::kErrorMainWindow: return "cannot create the main window" + code;
    default: return "cannot open the display" + code;
    }
}

// Copies at most size - 1 characters and terminates.
void copyField(char* out, size_t size, const char* text) {
    // The text is passed as an argument and not as the format, so a percent sign in a file name is
    // copied as it is.
    std::snprintf(out, size, "%s", text ? text : "");
}

// Opens every archive of a pack folder ("Assets\Terrain" and the like); false after reporting
// error 1 with the pack's bare file name.
bool openPackArchives(const char* heading, const char* folder) {
    // A folder with no matching archive is no error: the loop is not entered and the result is
    // true. The first archive that cannot be opened ends the search.
    core::LogFile& log = core::startupLog();
    core::logPrintf(log, "%s", heading);
    char pattern[core::kMaxPath];
    // For "Assets\Terrain" the pattern becomes "Assets\Terrain\*.xcr".
    std::snprintf(pattern, sizeof pattern, "%s\\*.xcr", folder);
    for (const char* name = core::findFirstFile(pattern); name; name = core::findNextFile()) {
        char fileName[core::kMaxPath];
        copyField(fileName, sizeof fileName, name);
        logPrintf(log, "   Adding: %s", fileName);
        char path[core::kMaxPath];
        // The join is tested first, so an archive is not opened under a path that did not fit. A
        // negative result from openArchive means failure.
        if (!core::joinPath(path, folder, fileName) || core::appGlobals().archives->openArchive(path, false, true) < 0) {
            // The search has to be closed on this way out as well as after the loop.
            core::findClose();
            return failWith(1, fileName, archiveFailure(path[0] ? path : fileName));
        }
    }
    core::findClose();
    return true;
}

// Opens one archive; false after reporting error 1 naming it.
bool openNamedArchive(const char* heading, const char* path, bool baseNameFlag) {
    // A null heading opens the archive without a log line.
    if (heading) core::logPrintf(core::startupLog(), "%s", heading);
    if (core::appGlobals().archives->openArchive(path, false, baseNameFlag) >= 0) return true;
    return failWith(1, path, archiveFailure(path));
}

// Stops at the first required archive that fails, leaving its reason noted. The result of
// PatchData.xcr is ignored, so the game starts with or without it. The packs take their names from
// what lies in their folders, while the later archives are named one by one.
bool openArchivesInOrder() {
    const char* language = core::languageSelection().folder;
    char path[core::kMaxPath];
    if (!openPackArchives("Adding Terrain Packs", "Assets\\Terrain")) return false;
    if (!openPackArchives("Adding Feature Packs", "Assets\\Features")) return false;
    if (!openPackArchives("Adding Side Packs", "Assets\\Sides")) return false;
    core::appGlobals().archives->openArchive("PatchData.xcr", false, true);  // optional
    if (!openPackArchives("Adding Effect Packs", "Assets\\Effects")) return false;
    // The language folder is put directly before the file name with nothing between, so a folder
    // that is not empty has to bring its own trailing separator.
    std::snprintf(path, sizeof path, "%sGameSpeech.xcr", language);
    if (!openNamedArchive("Adding GameSpeech.xcr", path, false)) return false;
    if (!openNamedArchive("Adding Assets\\SoundFX.xcr", "Assets\\SoundFX.xcr", false)) return false;
    if (!openNamedArchive("Adding Quest.xcr", "Quest.xcr", false)) return false;
    // The revision decides the logged headings here; the names of the files opened come from the
    // revision record itself.
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    if (!openNamedArchive(earlier ? "Adding Graphics.xcr" : "Adding Graphixs.xcr", core::revision().graphicsArchive, true)) return false;
    std::snprintf(path, sizeof path, "%s%s", language, core::revision().languageTextArchive);
    if (!openNamedArchive(earlier ? "Adding GText.xcr" : "Adding GTexx.xcr", path, true)) return false;
    return openNamedArchive("Adding Portraits.xcr", "Assets\\Heroes\\Portraits.xcr", true);
}

// The front end's backdrop with the shell's handler, its two mouse-button flags cleared first.
void openFrontEndBackdrop() {
    // A press whose release went to another screen would otherwise still count as held when the
    // backdrop opens.
    mainLoopState().leftButtonHeld = 0;
    mainLoopState().rightButtonHeld = 0;
    if (core::appGlobals().interface) core::appGlobals().interface->openBackdrop(0, onFrontEndBackdropEvent);
}

void openMainMenuNow() { frontend::openMainMenu(1, 0); }

// Used when a lobby started the program. The caller has checked that the session exists, and it is
// used here without a further test.
void enterThroughLobby() {
    core::LogFile& log = core::startupLog();
    core::logPrintf(log, "Enter through lobby...");
    uint8_t connection[52] = {};
    core::appGlobals().session->getLobbyConnectSettings(connection);
    rules::HeroRecord hero;
    frontend::loadPreselectedHero(hero);
    // The hero is copied into the shared record, and the setup screen is given a pointer to that
    // record, not to the local one that ends with this routine.
    rules::currentHero() = hero;
    logPrintf(log, "Preselected hero loaded: <%s>", rules::currentHero().name());
    game::gameMode() = game::kMultiplayer;
    core::appGlobals().lobbyLaunch = true;
    if (core::appGlobals().interface) core::appGlobals().interface->openBackdrop(0, onFrontEndBackdropEvent);
    audio::playMusicTrack(0);
    // Cleared before the setup screen opens; from here on onActivateApp reacts when the player
    // switches away.
    core::appGlobals().startingUp = false;
    frontend::enterGameSetup(connection, &rules::currentHero(), true);
}

// Plays the logo video or opens the main menu. Every way in which the video cannot be played leads
// to the menu, so a missing or broken logo does not stop the start-up. When playing does start,
// this returns without a menu and onLogoVideoEnd opens it.
void enterThroughMainMenu() {
    core::LogFile& log = core::startupLog();
    core::logPrintf(log, "Enter through main menu...");
    // With a count of 0 or 1 the logo is tried; from 2 on it is left out. It is also left out when
    // the first display mode is not supported.
    if (core::preferences().timesSkippedThroughIntro >= 2 || !core::supportedModes().mode[0]) {
        logPrintf(log, "   Skip video and go straight there");
        openMainMenuNow();
        return;
    }
    logPrintf(log, "   Play video first");
    char path[core::kMaxPath];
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
    // Set before the video is opened, so the end cannot come without a routine to open the menu.
    player->setEndCallback(onLogoVideoEnd);
    if (player->openVideo(0, 0, 0)) {
        logPrintf(log, "   Playing has started successfully");
        return;
    }
    // Nothing started, so the player is destroyed here and the menu opened directly; the end
    // callback is not relied on.
    audio::destroyVideoPlayer(player);
    logPrintf(log, "   Playing has started UNsuccessfully");
    openMainMenuNow();
}

// Takes down whatever a failed start-up had built, threads first, without logging, so that
// nothing is left running or allocated when the program ends.
void abandonStartup() {
    core::AppGlobals& globals = core::appGlobals();
    // The timer goes first because onFrameTimer reads the display from its own thread, and the
    // display is deleted further down.
    if (globals.frameTimer) {
        platform::timeKillEvent(globals.frameTimer);
        globals.frameTimer = 0;
    }
    audio::shutdownMusic();
    if (globals.sound) {
        globals.sound->shutdownSoundEngine();
        core::deleteObject(globals.sound);
        globals.sound = nullptr;
    }
    // The interface was opened on the display, so it is closed while the display still exists.
    if (globals.interface) {
        globals.interface->closeInterface();
        core::deleteObject(globals.interface);
        globals.interface = nullptr;
    }
    if (globals.display) {
        globals.display->closeDisplay();
        core::deleteObject(globals.display);
        globals.display = nullptr;
    }
    core::deleteObject(globals.archives);
    globals.archives = nullptr;
    net::destroyNetSession(globals.session);
    globals.session = nullptr;
    deleteObject(globals.multiplayerLog);
    globals.multiplayerLog = nullptr;
    gfx::destroyFontSystem(globals.fonts);
    globals.fonts = nullptr;
    core::freeGameText();
}

}  // namespace

// Looks only in the VIDEO folder below the current one: "Logo.bik" gives "VIDEO\Logo.bik". On
// failure outPath becomes empty if it has room. A path longer than outPath is cut to fit and still
// reported as found, so callers should pass a full path buffer.
bool findVideoFile(const char* name, char* outPath, int outSize) {
    char path[core::kMaxPath];
    std::snprintf(path, sizeof path, "VIDEO\\%s", name ? name : "");
    if (name && platform::isSafeFileName(name) && platform::fileExists(path)) {
        copyField(outPath, static_cast<size_t>(outSize), path);
        return true;
    }
    if (outSize > 0) outPath[0] = '\0';
    return false;
}

// Counts skipped logos. With a stored count of 1, a skip makes it 2 and saves it, so the next
// start goes straight to the menu. A logo watched to its end takes the counter that phase two
// copied from the options; if the two are equal, nothing is written.
void onLogoVideoEnd(int finished) {
    core::Preferences& options = core::preferences();
    const int16_t count = finished ? core::appGlobals().introSkipCounter : static_cast<int16_t>(options.timesSkippedThroughIntro + 1);
    if (count != options.timesSkippedThroughIntro) {
        options.timesSkippedThroughIntro = count;
        core::saveOptions();
    }
    openMainMenuNow();
}

// Gives the core, interface and front-end code the routines they call back into. It runs at the
// start of phase one, so the first-run defaults are in place before phase two loads the settings.
void installServiceRoutines() {
    core::setFirstRunRoutines({applyFirstRunOptionDefaults, applyFirstRunAdvancedDefaults});
    core::setCloseRoutine(requestClose);
    ui::setWorldViewRoutine(setWorldViewActive);
    frontend::setFrontEndBackdropRoutine(openFrontEndBackdrop);
}

// Returns 0, or -1 when the desktop is too narrow. The failure record is cleared first, so a
// reason left from an earlier attempt cannot hide a new one.
int startupPhaseOne() {
    failure.clear();
    failureShown = false;
    installServiceRoutines();
    core::LogFile& log = core::startupLog();
    // Only the object is made here; its settings are read in phase two, from the language folder.
    core::appGlobals().fonts = gfx::constructFontSystem();
    platform::sleepMs(500);
    core::logPrintf(log, "Starting Morvanth Valdrekon III");
    net::createObjectIdMutex();
    logPrintf(log, "Parsing the command line: <%s>", core::appGlobals().commandLine ? core::appGlobals().commandLine : "");
    core::parseCommandLine(core::appGlobals().commandLine);
    logPrintf(log, "Initializing string library");
    core::loadGameText();
    core::reportGraphicsAdapter(core::supportedModes());
    const platform::DesktopSize desktop = platform::desktopFullScreenSize();
    // Without a display the desktop size below is only the size the game assumes.
    if (!platform::windowSystemStarted()) logPrintf(log, "No display: running without a window");
    logPrintf(log, "Testing game resolution (desktop res = %dx%d)", desktop.width, desktop.height);
    // A width of 699 is refused and 700 accepted; the height is logged but not tested. The texts
    // are loaded by now, so the message can be shown in the game's own words.
    if (desktop.width < 700) {
        logPrintf(log, "Displaying Res-too-low message");
        char text[1024];
        std::snprintf(text, sizeof text, "%s\n%s", core::gameText(387), core::gameText(388));
        platform::showMessageBox(core::gameText(386), text);
        // Marked as shown because the box above has already told the user.
        noteFailure("the desktop is " + std::to_string(desktop.width) + " pixels wide; the game needs at least 700", true);
        core::freeGameText();
        return -1;
    }
    return 0;
}

// Called by openDisplay through afterWindow, once the main window exists. It returns 0 on success
// and -1 on failure. Errors are only recorded here; runPhaseTwo shows them after openDisplay has
// returned. Each return has to undo the log indent set at the top.
int initSoundSystem(void* /*window*/) {
    core::LogFile& log = core::startupLog();
    log.logControl(core::kLogIndent);
    core::logPrintf(log, "Main Window has been created");
    logPrintf(log, "Initializing sound system");
    core::AppGlobals& globals = core::appGlobals();
    globals.sound = core::newObject<audio::SoundEngine>(16, core::switches().soundOn);
    if (!globals.sound) {
        core::setStartupError(2, nullptr);
        logPrintf(log, "Failed!");
        log.logControl(core::kLogOutdent);
        return -1;
    }
    logPrintf(log, "Opening channels");
    if (globals.sound->openSoundDriver(true, -1, onSoundEnd) != 0) {
        // An engine without a driver is taken down at once and its pointer nulled, so neither the
        // later cleanup nor the null checks elsewhere meet a half-open one.
        globals.sound->shutdownSoundEngine();
        core::deleteObject(globals.sound);
        globals.sound = nullptr;
        core::setStartupError(4, nullptr);
        logPrintf(log, "Failed!");
        log.logControl(core::kLogOutdent);
        return -1;
    }
    // The end-of-game sequences wait for their sound's end through the main loop's handler.
    campaign::setSoundEndRegistrar(&setSoundEndHandler);
    logPrintf(log, "Checking for 3d provider");
    const core::Preferences& options = core::preferences();
    // Needs both a provider name and a sound3D of exactly 1. The simple sound switch clears both
    // in runPhaseTwo, which also skips the EAX settings below.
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
    log.logControl(core::kLogOutdent);
    return 0;
}

namespace {

// Returns -1 at the first failure with its reason noted and cleans up nothing itself;
// startupPhaseTwo does that. The order matters: options are read before sound uses them, archives
// are open before the display is given them, and the display is open before the interface is built
// on it.
int runPhaseTwo() {
    core::LogFile& log = core::startupLog();
    core::AppGlobals& globals = core::appGlobals();
    // Both records start from their defaults, so values of an earlier run do not linger.
    rankingsSettings() = RankingsSettings{};
    core::advancedOptions() = core::AdvancedOptions{};
    mainLoopState().interfaceTicks = 0;
    // This alone draws nothing: runFrame also needs a game view, which the menus do without.
    setWorldViewActive(1);
    core::setupMemoryBudgets();

    separator();
    core::logPrintf(log, "Initializing files & directories");
    core::setupUserFolders(true);
    // An empty folder here has two causes, told apart below: the private folder could not be made
    // at all, or it was made but its path does not fit. One character of kMaxPath is kept for the
    // terminator.
    if (!core::tempFolder()[0]) {
        // Work files go into the private temporary folder only, never into the installation.
        const std::string made = platform::privateTempFolder();
        noteFailure(made.empty() ? "cannot make the private temporary folder in " + platform::temporaryBaseFolder()
                                 : "the private temporary folder " + made + " is longer than the game's paths allow (" +
                                       std::to_string(core::kMaxPath - 1) + " characters); set TMPDIR to a shorter folder");
        return -1;
    }
    if (!core::ensureSettingsKey()) {
        failWith(7, nullptr, "cannot open or create the settings in " + platform::configFolder());
        return -1;
    }
    logPrintf(log, "Reading Help Status");
    core::loadHelpScreenFlags();
    logPrintf(log, "Reading Advanced Options");
    core::loadAdvancedOptions(core::advancedOptions());
    // Cleared after loading, so a stored value of either option does not carry over into this run.
    core::advancedOptions().tournamentMode = 0;
    core::advancedOptions().iAmTheGreatest = 0;
    logPrintf(log, "Reading Standard Options");
    core::loadOptions();
    core::Preferences& options = core::preferences();
    // Has to follow loadOptions, which would otherwise bring the stored sound settings back.
    if (core::switches().simpleSound) {
        options.sound3D = 0;
        options.eaxOn = 0;
        options.eaxAvailable = 0;
        options.environmentalSounds = 0;
        options.provider3D[0] = '\0';
    }
    // onLogoVideoEnd compares this copy with the options to decide whether there is anything to
    // save.
    globals.introSkipCounter = options.timesSkippedThroughIntro;
    // The option is stored one lower than the clock's speed: a stored 0 becomes speed 1. Speed 0
    // is the value onActivateApp treats as not running.
    core::setGameSpeed(static_cast<int16_t>(options.gameSpeed + 1));
    ui::helpTextLevel() = options.helpLevel;

    logPrintf(log, "Checking hero data file");
    char from[core::kMaxPath];
    char to[core::kMaxPath];
    // If either path does not fit, the copy is skipped and the start-up goes on.
    if (core::joinPath(from, core::installFolder(), "Data\\Data.xcr") && core::joinPath(to, core::userFolder(), core::revision().heroArchiveName)) {
        platform::copyFile(from, to, true);  // an existing hero archive is never overwritten
    }
    logPrintf(log, "Files have been successfully initialized");

    separator();
    logPrintf(log, "Initializing Comms System");
    globals.session = net::constructNetSession(nullptr);
    // The handlers and services are installed before the first screen opens at the end of this
    // routine, so the screens find them ready.
    net::registerWorldCommandHandlers();
    frontend::installSetupRoomServices();
    frontend::installSetupRoomScreens();
    frontend::installRetinue();
    frontend::installHeroInfoDraws();
    frontend::installCampaignServices();
    editor::installEditor();
    if (core::switches().multiplayerLog) {
        logPrintf(log, "Comms System logging is active");
        std::string name;
        core::numberedLogName("Valdrekon_Multiplayer_%03d.log", name);
        globals.multiplayerLog = core::newObject<core::LogFile>(name.c_str(), int16_t{3}, true);
        if (!globals.multiplayerLog) {
            // Without a log object the switch is turned off again, so it does not claim a log that
            // is not there.
            core::switches().multiplayerLog = false;
        } else {
            globals.multiplayerLog->logControl(core::kLogSeparator);
            globals.multiplayerLog->logControl(core::kLogSeparator);
        }
    }
    logPrintf(log, "Comms System been successfully initialized");
    separator();

    logPrintf(log, "Initializing Resources");
    globals.archives = core::newObject<core::ArchiveManager>(core::revision().archiveSlots);
    if (!globals.archives || !globals.archives->initArchiveManager()) {
        noteFailure("cannot set up the archives");
        return -1;
    }
    // The failing archive's reason has already been noted inside, so nothing is added here.
    if (!openArchivesInOrder()) return -1;
    logPrintf(log, "Resources have been successfully initialized");
    separator();

    logPrintf(log, "Initializing the graphics system");
    globals.display = core::newObject<gfx::Display>();
    if (!globals.display) {
        noteFailure("out of memory for the display");
        return -1;
    }
    core::setTextWidthSource(gfx::programDisplayTextWidth);
    gfx::DisplayOpenParams params;
    params.catalogue = gfx::catalogueFileName();
    params.mode = 1;
    params.archives = globals.archives;
    params.cacheBudget = core::memoryBudgets().frontEndGraphicsCache;
    params.instance = globals.instance;
    // The window procedure gets messages as soon as the window exists, before the interface
    // manager is built; it has to cope with that pointer being null.
    params.windowProc = mainWindowProc;
    params.icon = "IDI_VALDREKON";
    params.windowClass = "KTRClass";
    params.title = "Morvanth Valdrekon III";
    params.showCommand = globals.showCommand;
    params.presentPeriodMs = 40;
    params.windowed = false;
    // Sound is started from within openDisplay, so a failure reported below may belong to either
    // of the two.
    params.afterWindow = initSoundSystem;
    if (!globals.display->openDisplay(params)) {
        // An error of the sound start-up is shown; the display's own failures have no message.
        core::showStartupError();
        const core::StartupError& error = core::startupError();
        // A message with both texts comes from the recorded error and has been shown. Without one,
        // the display's own error number is turned into text for reportStartupFailure to show.
        if (error.pending && error.caption[0] && error.message[0]) {
            noteFailure(error.message, true);
        } else {
            noteFailure(displayFailure(*globals.display));
        }
        return -1;
    }
    // Needs the window's handle, so it comes only now. A close asked for earlier is caught by
    // applicationMain between the two phases.
    platform::installCloseSignals(globals.display->mainWindowHandle());

    logPrintf(log, "Setting gamma levels");
    // Each step lowers the ramp value by 8191: 0 gives 65535, 1 gives 57344 and 8 gives 7. A
    // setting of 9 would go below zero.
    const int gamma = 65535 - options.gammaCorrection * 8191;
    globals.display->setGammaRamp(gamma, gamma, gamma, 0);
    separator();

    logPrintf(log, "Initializing the interface system");
    globals.interface = core::newObject<ui::InterfaceManager>();
    if (!globals.interface) {
        noteFailure("out of memory for the interface");
        return -1;
    }
    logPrintf(log, "Using the following language directory: <%s>", core::languageSelection().folder);
    // Set before the interface file is opened, so the folder is known while that file loads.
    globals.interface->setLanguageFolder(core::languageSelection().folder);
    if (!globals.interface->openInterface("Orm4Int35.xci", globals.display, ui::onCustomDraw)) {
        failWith(5, nullptr, "cannot load the interface file \"Orm4Int35.xci\" (missing or damaged)");
        return -1;
    }
    // Installed only once the interface is open; the session and sound engine the routine uses
    // have been built by then.
    globals.interface->setInterfaceTimerCallback(onInterfaceTimer);
    logPrintf(log, "Interface system successfully initialized");
    separator();

    logPrintf(log, "Initializing the font system");
    char fontSettings[core::kMaxPath];
    std::snprintf(fontSettings, sizeof fontSettings, "%sFont.ini", core::languageSelection().folder);
    // The font object dates from phase one and may be null if it could not be made; both cases are
    // reported as the same failure.
    if (!globals.fonts || !globals.fonts->loadFontSettings(fontSettings)) {
        failWith(6, nullptr, "cannot read the font settings " + quoted(fontSettings) + " (missing or damaged)");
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
    // A font can stand in more than one pair: 5 is the second of {1, 5} and the first of {5, 2}.
    constexpr int kFontPairs[][2] = {{1, 5}, {3, 7}, {5, 2}, {8, 6}, {6, 2}, {7, 2}, {13, 14}, {29, 28}};
    for (const auto& pair : kFontPairs) ui::addFontSubstitution(pair[0], pair[1]);

    logPrintf(log, "Performing state initialization");
    // Switched off for the length of the run; shutdownApplication switches it on again.
    setTaskSwitching(false);
    logPrintf(log, "Task switching is OFF");
    audio::initVideoSystem();
    logPrintf(log, "Video System Initialized");
    world::initParticlePaths();
    logPrintf(log, "Particle Paths Initialized");
    core::resetGameClock();
    logPrintf(log, "Game Timer Initialized");
    ui::buildOptionTexts();
    frontend::registerCreditsDraws();
    logPrintf(log, "Options Data Initialized");
    rules::loadSpecialSkills();
    logPrintf(log, "Ability Data Initialized");
    rules::loadAttitudeProfiles();
    logPrintf(log, "Attitude Configuration Initialized");
    // Of the rule data read in this stretch, only the item table is checked, and its failure ends
    // the start-up.
    if (!rules::loadItems()) {
        logPrintf(log, "Item Manager Failed");
        noteFailure("cannot load the item table (missing or damaged)");
        return -1;
    }
    logPrintf(log, "Item Manager Initialized");
    rules::loadMercenaries();

    // A periodic timer of 25 ms, so at most 40 frames a second. It starts after the data and clock
    // are ready. Ticks from now on only raise the flag, and the first frame runs once runMainLoop
    // is reached. The handle is kept for the teardown.
    globals.frameTimer = platform::timeSetEvent(25, 10, onFrameTimer, nullptr, true);
    logPrintf(log, "Timer Event Initialized");
    if (globals.session) globals.session->initLobbyClient();

    // Asked after initLobbyClient, which has to have run first. With no session the program takes
    // the main menu route.
    if (globals.session && globals.session->launchedFromLobby()) {
        enterThroughLobby();
    } else {
        enterThroughMainMenu();
    }
    return 0;
}

}  // namespace

// Keeps the cleanup in one place: wherever runPhaseTwo stops, whatever had been built by then is
// taken down before -1 is returned.
int startupPhaseTwo() {
    if (runPhaseTwo() == 0) return 0;
    abandonStartup();
    return -1;
}

// Takes everything down and returns 0. It is also called after phase one alone, when display,
// sound and interface are still null, hence the tests. Whatever calls into a subsystem is stopped
// before that subsystem is freed.
int shutdownApplication() {
    core::LogFile& log = core::startupLog();
    core::AppGlobals& globals = core::appGlobals();
    separator();
    core::logPrintf(log, "Closing game down");
    char scratch[core::kMaxPath];
    // The work file is deleted only when there is a temporary folder; with none, the name alone
    // would point into the current folder.
    if (core::tempFolder()[0] && core::joinPath(scratch, core::tempFolder(), "SData.tmp")) platform::deleteFile(scratch);
    setTaskSwitching(true);
    logPrintf(log, "Stop Music");
    audio::stopMusic();
    audio::shutdownMusic();
    logPrintf(log, "Stop page flipping");
    // With the callback removed, the wait gives a call already under way time to end before the
    // things it draws are freed.
    if (globals.display) {
        globals.display->setPresentCallback(nullptr);
        platform::sleepMs(100);
    }
    // The talking head frees itself on its close (it is self-deleting): closed without calling
    // back, and forgotten.
    audio::closeTalkingHead();
    logPrintf(log, "Close video system");
    audio::closeAllVideos();
    logPrintf(log, "Kill timers");
    // Stopped while the display still exists, because onFrameTimer reads it from the timer thread.
    if (globals.frameTimer) {
        platform::timeKillEvent(globals.frameTimer);
        globals.frameTimer = 0;
    }
    logPrintf(log, "Free up display systems");
    // A game still running (the program closed during play) has its view, figure map and paths
    // over the movement grid; they go before the grid does.
    frontend::freeWorldDisplayRecords();
    world::freeWorldRecords();
    gfx::groundDecals().freeDecals();
    gfx::releaseMainSpriteSet();  // its frames live on the program heap
    logPrintf(log, "Close sound systems");
    audio::stopMusic();
    if (globals.sound) {
        globals.sound->shutdownSoundEngine();
        core::deleteObject(globals.sound);
        globals.sound = nullptr;
    }
    logPrintf(log, "Close interface system");
    // Closed before the display it was opened on.
    if (globals.interface) {
        globals.interface->closeInterface();
        core::deleteObject(globals.interface);
        globals.interface = nullptr;
    }
    logPrintf(log, "Close graphics system");
    if (globals.display) {
        globals.display->closeDisplay();
        core::deleteObject(globals.display);
        globals.display = nullptr;
    }
    logPrintf(log, "Close resource system");
    // The display was given a pointer to the archives, so they outlast it and go only now.
    core::deleteObject(globals.archives);
    globals.archives = nullptr;
    logPrintf(log, "Close comms system");
    net::destroyNetSession(globals.session);
    globals.session = nullptr;
    logPrintf(log, "Close database systems");
    // The running game's world state holds the object pool: it goes with the game's other world
    // records, so that nothing is left pointing into it.
    frontend::freeWorld();
    world::freeObjectPool();
    rules::freeArmyTables();
    rules::freeBuildingTables();
    rules::freeItemConfigTables();
    campaign::freeProvinceMap();
    rules::freeHelpTexts();
    rules::freeProfileList();
    rules::freeDisplayNames();
    core::freeGameText();
    net::releaseObjectIdMutex();
    deleteObject(globals.multiplayerLog);
    globals.multiplayerLog = nullptr;
    logPrintf(log, "Game Successfully shut down!");
    separator();
    gfx::destroyFontSystem(globals.fonts);
    globals.fonts = nullptr;
    // Comes last: objects freed above, such as the sprite frames, live on this heap, so nothing
    // may be released into it afterwards.
    core::destroyProgramHeap();
    return 0;
}

// Empty while no failure is noted. The reference is to the live string, so it changes if a failure
// is recorded later.
const std::string& startupFailure() { return failure; }

// Logs the reason on each call but opens a box only if the user has not seen one. A start that
// stopped without a noted reason gets a general text, so the message is not blank.
void reportStartupFailure() {
    if (failure.empty()) failure = "start-up stopped";
    core::logPrintf(core::startupLog(), "Start-up failed: %s", failure.c_str());
    if (!failureShown) platform::showMessageBox(kProgramTitle, ("Start-up failed: " + failure).c_str());
    failureShown = true;
}

// Uses a message box because the log, the usual place for such a report, is the very thing that
// cannot be written.
void reportUnwritableLogFolder(const std::string& logPath) {
    const std::string text = "Cannot write " + (logPath.empty() ? std::string("the start-up log") : logPath) +
                             ": the documents folder " + platform::documentsFolder() +
                             " must be writable (it keeps the log, saved games and heroes; XDG_DOCUMENTS_DIR names another).";
    platform::showMessageBox(kProgramTitle, text.c_str());
}

// Returns kExitStartupFailed when either phase fails, 0 when a close was asked for between them,
// and otherwise the value carried by the quit message. The three arguments go into the globals
// first, since both phases read them from there.
int applicationMain(void* instance, char* commandLine, int showCommand) {
    core::AppGlobals& globals = core::appGlobals();
    globals.instance = instance;
    globals.commandLine = commandLine;
    globals.showCommand = showCommand;
    platform::startWindowSystem();  // the real window when a display server is reachable
    if (startupPhaseOne() != 0) {
        reportStartupFailure();
        return kExitStartupFailed;
    }
    if (platform::closeSignalPending()) {
        // Asked to close before the window exists: what phase one built comes down in order.
        core::logPrintf(core::startupLog(), "Close requested during start-up");
        shutdownApplication();
        return 0;
    }
    if (startupPhaseTwo() != 0) {
        reportStartupFailure();
        return kExitStartupFailed;
    }
    const int exitCode = runMainLoop();  // a close asked for meanwhile is its first message
    // The shutdown runs before the exit code is returned, and as its result is 0, the loop's code
    // is passed on.
    return shutdownApplication() == 0 ? exitCode : 0;
}

}  // namespace app
