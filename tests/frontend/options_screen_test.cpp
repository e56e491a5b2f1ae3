// The options screen: what each row shows for the stored values, what each pick stores, gamma and
// music volume taking effect at once and Cancel putting everything back, the soundtrack list, OK
// restarting the music only for another soundtrack, and the EAX row without a provider.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/music.h"
#include "core/command_line.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/options_screen.h"
#include "platform/messages.h"
#include "platform/sound_library.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"
#include "ui/help_fixture.h"

namespace {

using frontend::kGamePage;
using frontend::kGraphicsPage;
using frontend::kSoundPage;

// The demo interface and a game folder of the test's own whose "Music" holds soundtrack files.
class OptionsScreen : public uitest::HelpFixture {
protected:
    // The base fixture goes first because its harness owns the display handed over further down.
    void SetUp() override {
        HelpFixture::SetUp();
        // Copied before the two path fields are overwritten, so that TearDown can put the whole
        // structure back.
        savedPaths = core::folderPaths();
        core::resetCommandLineState();
        std::snprintf(core::folderPaths().install, sizeof core::folderPaths().install, "%s", install.path().c_str());
        std::snprintf(core::folderPaths().user, sizeof core::folderPaths().user, "%s", user.path().c_str());
        install.makeFolder("Music");
        // The globals get a bare pointer while the harness keeps ownership. TearDown must
        // therefore clear it before the base fixture goes down.
        core::appGlobals().display = harness.display.get();
    }
    // The order mirrors SetUp: the screen is closed while the manager and display still exist,
    // then the shared state is put back, and the base fixture comes down last.
    void TearDown() override {
        // Some tests end with the screen still open, so closing depends on what the manager
        // reports.
        if (manager.isScreenOpen(frontend::kOptionsScreen)) manager.closeScreen(frontend::kOptionsScreen);
        frontend::optionsScreenState() = {};
        core::appGlobals().display = nullptr;
        core::folderPaths() = savedPaths;
        core::resetCommandLineState();
        HelpFixture::TearDown();
    }
    // A soundtrack file in the music folder; its full path.
    std::string soundtrack(const std::string& name, const std::string& title, const std::string& intro = "Intro.mp3") {
        // With "First.ini", "First" and "First.mp3" the file reads "[SOUNDTRACK]", "Title=First",
        // "Intro=\First.mp3". The returned path can be stored directly as the chosen soundtrack.
        return install.write("Music/" + name, "[SOUNDTRACK]\nTitle=" + title + "\nIntro=\\" + intro + "\n");
    }
    // Hands the click straight to the screen's event handler, so no pointer position is needed.
    // The index tells apart controls that share one identifier, such as the option rows.
    static void click(int control, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventClick;
        e.control = control;
        e.index = index;
        frontend::optionsScreenEvent(e);
    }
    // A missing control gives -99, which matches neither state the tests expect (0 for an enabled
    // row, 3 for a disabled one), so the comparison fails instead of a null pointer being read.
    int rowState(int row) {
        ui::ControlInstance* c = manager.findControl(frontend::kOptionsScreen, frontend::kOptionsRows, row);
        return c ? c->state : -99;
    }

    testsupport::TempFolder install, user;
    core::FolderPaths savedPaths;
};

// No screen is opened here: the row texts are worked out from the shared preferences, which p
// refers to, so a change to p shows in the next call.
TEST_F(OptionsScreen, RowsShowTheStoredValues) {
    core::Preferences& p = core::preferences();
    p.helpLevel = 0;
    p.scrollRate = 2;
    // Game speed is stored from zero but shown from one, so 4 reads as "5". The scroll rate above
    // is shown as stored.
    p.gameSpeed = 4;
    p.defaultGroupMovement = 1;
    p.spacebarPauses = 0;
    // Gamma is also stored from zero: 3 is shown as "4".
    p.gammaCorrection = 3;
    p.particleEffectLevel = 0;
    p.lightingEffects = 2;
    p.unitSpeech = 1;
    p.heroHeartbeat = 0;
    p.resolutionSelected = 1;
    // Rows 8 of the game page and 9 of the sound page expect an empty text; the latter is the
    // soundtrack row, for which no list has been built yet.
    struct Case {
        int page, row;
        const char* text;
    };
    for (const Case& c : {Case{kGamePage, 0, "Help: none"}, Case{kGamePage, 1, "Scroll rate: 2"},
                          Case{kGamePage, 2, "Game speed: 5"}, Case{kGamePage, 3, "Group movement: on"},
                          Case{kGamePage, 4, "Space pauses: off"}, Case{kGamePage, 8, ""},
                          Case{kGraphicsPage, 0, "Resolution: 1024 x 768"}, Case{kGraphicsPage, 4, "Gamma: 4"},
                          Case{kGraphicsPage, 6, "Particles: off"}, Case{kGraphicsPage, 8, "Lighting: medium"},
                          Case{kSoundPage, 5, "Speech: some"}, Case{kSoundPage, 8, "Heartbeat: off"},
                          Case{kSoundPage, 9, ""}}) {
        EXPECT_EQ(frontend::optionRowText(c.page, c.row), c.text) << c.page << "/" << c.row;
    }
    // The overall volume shows as a level, whatever value was stored elsewhere.
    struct Volume {
        int16_t value;
        const char* text;
    };
    // The values sit on the borders of the levels: 0 alone is silent, 30 is still low, 60 still
    // medium, 90 still high, and 91 already full. Values between the picks thus still have a level
    // to show.
    for (const Volume& v : {Volume{0, "Volume: silent"}, Volume{1, "Volume: low"}, Volume{30, "Volume: low"},
                            Volume{45, "Volume: medium"}, Volume{60, "Volume: medium"}, Volume{90, "Volume: high"},
                            Volume{91, "Volume: full"}, Volume{127, "Volume: full"}}) {
        p.overallVolume = v.value;
        EXPECT_EQ(frontend::optionRowText(kSoundPage, 2), v.text) << v.value;
    }
    // Values outside their tables show an empty choice, never a stray text.
    p.scrollRate = 0;
    // The help row's whole text comes from its choice, so an unknown value leaves nothing, whereas
    // the scroll rate row keeps its label and loses just the value.
    p.helpLevel = 9;
    EXPECT_EQ(frontend::optionRowText(kGamePage, 1), "Scroll rate: ");
    EXPECT_EQ(frontend::optionRowText(kGamePage, 0), "");
}

TEST_F(OptionsScreen, PicksStoreTheirEncodings) {
    core::Preferences& p = core::preferences();
    struct Case {
        int page, row, line;
        // A lambda without captures converts to this plain function pointer, and returning int
        // lets fields of different widths share one table.
        int (*read)(const core::Preferences&);
        int expected;
    };
    const Case cases[] = {
        {kGamePage, 0, 2, [](const core::Preferences& q) -> int { return q.helpLevel; }, 2},
        {kGamePage, 1, 0, [](const core::Preferences& q) -> int { return q.scrollRate; }, 1},
        {kGamePage, 1, 4, [](const core::Preferences& q) -> int { return q.scrollRate; }, 5},
        {kGamePage, 2, 0, [](const core::Preferences& q) -> int { return q.gameSpeed; }, 0},
        {kGamePage, 3, 0, [](const core::Preferences& q) -> int { return q.defaultGroupMovement; }, 1},
        {kGamePage, 3, 1, [](const core::Preferences& q) -> int { return q.defaultGroupMovement; }, 0},
        {kGamePage, 6, 1, [](const core::Preferences& q) -> int { return q.systemVoice; }, 1},
        {kGamePage, 7, 1, [](const core::Preferences& q) -> int { return q.tipOfTheDay; }, 0},
        {kGraphicsPage, 0, 3, [](const core::Preferences& q) -> int { return q.resolutionSelected; }, 3},
        {kGraphicsPage, 3, 0, [](const core::Preferences& q) -> int { return q.blood; }, 1},
        {kGraphicsPage, 6, 3, [](const core::Preferences& q) -> int { return q.particleEffectLevel; }, 3},
        {kGraphicsPage, 8, 1, [](const core::Preferences& q) -> int { return q.lightingEffects; }, 1},
        {kGraphicsPage, 9, 0, [](const core::Preferences& q) -> int { return q.mouseEffects; }, 1},
        {kSoundPage, 2, 0, [](const core::Preferences& q) -> int { return q.overallVolume; }, 0},
        {kSoundPage, 2, 3, [](const core::Preferences& q) -> int { return q.overallVolume; }, 90},
        {kSoundPage, 2, 4, [](const core::Preferences& q) -> int { return q.overallVolume; }, 120},
        {kSoundPage, 5, 2, [](const core::Preferences& q) -> int { return q.unitSpeech; }, 2},
        {kSoundPage, 7, 0, [](const core::Preferences& q) -> int { return q.victoryDefeatBuildup; }, 1},
        // Lines past a row's menu, and the empty rows, store nothing.
        {kGamePage, 1, 5, [](const core::Preferences& q) -> int { return q.scrollRate; }, 5},
        {kGamePage, 0, -1, [](const core::Preferences& q) -> int { return q.helpLevel; }, 2},
    };
    for (const Case& c : cases) {
        frontend::pickOption(c.page, c.row, c.line);
        EXPECT_EQ(c.read(p), c.expected) << c.page << "/" << c.row << " line " << c.line;
    }
    // This has to be a copy, since p is a reference and would change along with the preferences.
    const core::Preferences before = p;
    // Neither a row without a menu nor page number 3 may change a preference.
    frontend::pickOption(kGamePage, 8, 0);
    frontend::pickOption(3, 0, 0);
    EXPECT_EQ(p, before);

    // The resolution menu lists only the modes the adapter reports.
    const core::SupportedModes savedModes = core::supportedModes();
    // The mode table is indexed one above the stored resolution: entry 2 is 1024 x 768, which the
    // preferences hold as 1. The table is shared, hence the saved copy that is put back below.
    core::supportedModes().mode[2] = false;  // no 1024 x 768
    EXPECT_EQ(frontend::optionRowChoices(kGraphicsPage, 0),
              (std::vector<std::string>{"Resolution: 800 x 600", "Resolution: 1280 x 1024", "Resolution: 1600 x 1200"}));
    frontend::pickOption(kGraphicsPage, 0, 1);
    EXPECT_EQ(p.resolutionSelected, 2);
    core::supportedModes() = savedModes;
}

TEST_F(OptionsScreen, GammaTakesEffectAtOnceAndCancelPutsEverythingBack) {
    // Both values must be set before the screen opens, because opening it fixes what Cancel goes
    // back to.
    core::preferences().gammaCorrection = 1;
    core::preferences().musicVolume = 2;
    frontend::openOptionsScreen();
    ASSERT_TRUE(manager.isScreenOpen(frontend::kOptionsScreen));
    // The counter is compared by difference, so openings counted earlier do not matter.
    const int menus = frontend::mainMenuOpenings();
    frontend::pickOption(kGraphicsPage, 4, 4);
    EXPECT_EQ(harness.display->gammaLevel(), 32771);
    frontend::pickOption(kSoundPage, 3, 0);
    frontend::pickOption(kGamePage, 1, 4);
    EXPECT_EQ(core::preferences().musicVolume, 0);
    click(frontend::kOptionsCancel);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kOptionsScreen));
    EXPECT_EQ(frontend::mainMenuOpenings(), menus + 1);
    EXPECT_EQ(harness.display->gammaLevel(), 65535 - 8191);
    EXPECT_EQ(core::preferences().gammaCorrection, 1);
    EXPECT_EQ(core::preferences().musicVolume, 2);
    EXPECT_EQ(core::preferences().scrollRate, 0);
    EXPECT_EQ(storedOption("ScrollRate"), "missing") << "Cancel writes nothing";

    // OK writes the settings.
    frontend::openOptionsScreen();
    frontend::pickOption(kGamePage, 1, 4);
    click(frontend::kOptionsOk);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kOptionsScreen));
    EXPECT_EQ(frontend::mainMenuOpenings(), menus + 2);
    // Wiping the preferences first means that the 5 checked below can come only from what OK
    // stored.
    core::preferences() = {};
    ASSERT_TRUE(core::loadOptions());
    EXPECT_EQ(core::preferences().scrollRate, 5);
}

TEST_F(OptionsScreen, TheScreenShowsItsPagesAndSystemInformation) {
    frontend::openOptionsScreen();
    ASSERT_TRUE(manager.isScreenOpen(frontend::kOptionsScreen));
    // The scroll rate is 0 here, outside its table, so the label stands without a value.
    EXPECT_STREQ(manager.findControl(frontend::kOptionsScreen, frontend::kOptionsRows, 1)->text, "Scroll rate: ");
    // State 0 is an enabled row and 3 a disabled one. The game page has options down to row 7, so
    // rows 8 and 9 are disabled.
    EXPECT_EQ(rowState(7), 0);
    EXPECT_EQ(rowState(8), 3);
    EXPECT_EQ(rowState(9), 3);
    EXPECT_STREQ(manager.findControl(frontend::kOptionsScreen, frontend::kOptionsSystemLabels, 2)->text, "Version 1035 MOD");
    EXPECT_EQ(manager.selectedRadioButton(frontend::kOptionsScreen, frontend::kOptionsPageRadioGroup), 0);
    // A click on the graphics page's button, as the pointer gives it, shows that page.
    const ui::ControlInstance* graphics = manager.findControl(frontend::kOptionsScreen, frontend::kOptionsPageButtons, 1);
    ASSERT_NE(graphics, nullptr);
    // The message carries y in the upper 16 bits and x in the lower. A button at x 100, y 50 gives
    // 60 << 16 | 110, a point ten pixels inside its corner.
    const intptr_t at = (graphics->y + 10) << 16 | (graphics->x + 10);
    const platform::WindowHandle window = harness.display->mainWindowHandle();
    // The press and the release go through the manager at the same point, unlike click(), so the
    // radio group itself changes as well as the page.
    manager.translateWindowMessage(window, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
    manager.translateWindowMessage(window, platform::WM_LBUTTONUP, 0, at);
    EXPECT_EQ(manager.selectedRadioButton(frontend::kOptionsScreen, frontend::kOptionsPageRadioGroup), 1);
    // The pages share the same row controls: row 1 held the scroll rate a moment ago.
    EXPECT_STREQ(manager.findControl(frontend::kOptionsScreen, frontend::kOptionsRows, 1)->text, "Shadows: off");
    // Row 9 was disabled on the game page but has an option on this one, so switching pages must
    // also renew the states.
    EXPECT_EQ(rowState(9), 0);
    // A row's click opens its pick menu; a pick there stores and redraws.
    click(frontend::kOptionsRows, 1);
    EXPECT_TRUE(manager.isScreenOpen(ui::kPopupMenuScreen));
}

TEST_F(OptionsScreen, TwentySoundtracksOfTwentyFiveAreOfferedNewestFirst) {
    // Zero padding keeps the file names in number order, "Track09" before "Track10". The titles
    // are not padded.
    for (int i = 0; i < 25; ++i) soundtrack("Track" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ini", "Title " + std::to_string(i));
    install.write("Music/Untitled.ini", "[SOUNDTRACK]\nIntro=\\a.mp3\n");
    // This name sorts ahead of the "Track" files, so accepting it would put it at the back of the
    // list in place of "Title 0".
    install.write("Music/Other.ini", "[OTHER]\nTitle=x\n");
    // The folder and file name are written in another letter case than the file on disk, so the
    // stored choice can be found only by a comparison that ignores case.
    std::snprintf(core::preferences().musicIniFile, sizeof core::preferences().musicIniFile, "%s",
                  (install / "music/TRACK03.INI").c_str());
    frontend::buildSoundtrackList();
    const frontend::OptionsScreenState& state = frontend::optionsScreenState();
    ASSERT_EQ(state.soundtracks.size(), 20u);
    // The twenty places go to the first names in order, 00 to 19, and the list is then turned
    // round. Title n thus stands at index 19 - n, which puts "Title 3" at 16.
    EXPECT_EQ(state.soundtracks.front().title, "Title 19");
    EXPECT_EQ(state.soundtracks.back().title, "Title 0");
    EXPECT_EQ(state.selectedSoundtrack, 16) << "the stored file, whatever its case";
    EXPECT_EQ(frontend::optionRowText(kSoundPage, 9), "Title 3");
    frontend::pickOption(kSoundPage, 9, 0);
    // The preference holds the file's path, while the row shows its title.
    EXPECT_EQ(std::string(core::preferences().musicIniFile), state.soundtracks[0].path);
    EXPECT_EQ(frontend::optionRowText(kSoundPage, 9), "Title 19");
}

TEST_F(OptionsScreen, OkRestartsTheMusicOnlyForAnotherSoundtrack) {
    // The rig records the calls made to the sound library, which is how the test counts started
    // samples. The engine has to exist before the music starts.
    testsupport::SoundRig rig;
    rig.makeEngine();
    install.write("Music/First.mp3", "first");
    install.write("Music/Second.mp3", "second");
    const std::string first = soundtrack("First.ini", "First", "First.mp3");
    soundtrack("Second.ini", "Second", "Second.mp3");
    core::preferences().musicVolume = 2;
    std::snprintf(core::preferences().musicIniFile, sizeof core::preferences().musicIniFile, "%s", first.c_str());
    audio::resetMusicState();
    audio::startMusic();
    audio::readMusicConfig(true);  // the first soundtrack's intro plays
    ASSERT_TRUE(audio::isMusicPlaying());
    // "First" has to come first: it is the soundtrack already playing, so picking it again must
    // start nothing. "Second" then differs from what is playing and must start one sample.
    for (const char* title : {"First", "Second"}) {
        SCOPED_TRACE(title);
        // Cleared so that starts from the preparation or the previous turn are not counted.
        rig.library.clearCalls();
        frontend::openOptionsScreen();
        const frontend::OptionsScreenState& state = frontend::optionsScreenState();
        // The line is looked up by title because the list does not follow the order in which the
        // files were written. It stays -1 for a missing title, and the check below then stops the
        // test before the pick.
        int line = -1;
        for (size_t i = 0; i < state.soundtracks.size(); ++i)
            if (state.soundtracks[i].title == title) line = static_cast<int>(i);
        ASSERT_GE(line, 0);
        frontend::pickOption(kSoundPage, 9, line);
        EXPECT_EQ(rig.library.count("startSample"), 0u) << "nothing plays before OK";
        // What OK applies (the main menu it then opens starts its own music).
        frontend::applyOptions(true);
        EXPECT_EQ(rig.library.count("startSample"), std::string(title) == "Second" ? 1u : 0u);
        click(frontend::kOptionsCancel);
    }
    // The music has to stop while the rig is still alive, since the rig goes away at the end of
    // this function.
    audio::shutdownMusic();
    audio::resetMusicState();
}

TEST_F(OptionsScreen, WithoutAnEaxProviderTheRowIsOffAndDisabled) {
    testsupport::SoundRig rig;
    rig.library.providerList = {{"Plain 3D", 7}, {"Reverb 3D", 9}};
    // Provider 9 alone has an entry for the environment attribute, which makes it the one with
    // reverb; provider 7 has none.
    rig.library.attributes[{9, platform::kEnvironmentAttribute}] = 0;
    rig.makeEngine();
    struct Case {
        bool simpleSound, reverbProvider;
        int16_t eaxOn;  // afterwards
        int state;
    };
    // The order matters: the last case clears the attributes and nothing puts them back. The
    // middle case still has the reverb provider, but simple sound rules it out.
    for (const Case& c : {Case{false, true, 1, 0}, Case{true, true, 0, 3}, Case{false, false, 0, 3}}) {
        SCOPED_TRACE(std::to_string(c.simpleSound) + std::to_string(c.reverbProvider));
        core::switches().simpleSound = c.simpleSound;
        if (!c.reverbProvider) rig.library.attributes.clear();
        // Stored as on before each opening, so that a 0 afterwards must come from opening the
        // screen.
        core::preferences().eaxOn = 1;
        frontend::openOptionsScreen();
        EXPECT_EQ(core::preferences().eaxOn, c.eaxOn);
        EXPECT_EQ(core::preferences().eaxAvailable, c.eaxOn);
        if (c.eaxOn) {
            EXPECT_STREQ(core::preferences().provider3D, "Reverb 3D");
        }
        // The row controls show one page at a time, so the sound page has to be up before the
        // state of row 6 is read.
        frontend::showOptionsPage(kSoundPage);
        EXPECT_EQ(rowState(6), c.state);
        frontend::pickOption(kSoundPage, 6, 0);
        EXPECT_EQ(core::preferences().eaxOn, c.eaxOn) << "a disabled row takes no pick";
        EXPECT_EQ(frontend::optionRowText(kSoundPage, 6), c.eaxOn ? "Reverb: on" : "Reverb: off");
        click(frontend::kOptionsCancel);
    }
}

}  // namespace
