// The in-game options window: placement and the open-bounded hit areas, each option's setting
// and its effect (gamma ramps, live help level, music volume), the frames around the current
// values in both pixel formats, the labels with and without gamma control, and closing, which
// writes the settings and reopens the game menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "datakit/archive_writer.h"
#include "datakit/game_text_writer.h"
#include "datakit/options_screen_writer.h"
#include "datakit/popup_sprite_writer.h"
#include "gfx/images.h"
#include "gfx/display_fixture.h"
#include "gfx/sprite_set.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"
#include "ui/card_services.h"
#include "ui/interface_manager.h"
#include "ui/options_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

// Records the game menu being opened, and whether the options window had left the slot by then.
class MenuRecorder : public ui::CardServices {
public:
    // Adds one entry per opening, so a list holding a single true proves both that the menu opened
    // once and that the slot was already empty.
    void openGameMenuWindow() override { menus.push_back(ui::openPopupWindow() == nullptr); }
    std::vector<bool> menus;
};

// A display of the chosen pixel format with the demo popup sprites, an 800-pixel game view, the
// demo game texts and a registry of the test's own.
class OptionsWindowBase : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences, language and live help level are process-wide, so their old values are kept
        // for TearDown.
        saved = core::preferences();
        savedLanguage = core::languageSelection().number;
        // Must precede whatever reads or writes settings, so that they land in the test's
        // temporary folder.
        platform::setConfigFolderOverride(config.path());
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 8, 8)};
        // The format comes from a virtual method. That works here because SetUp runs after the
        // derived fixture is fully constructed.
        ASSERT_TRUE(harness.open(catalogue, {}, format(), 0, 1));
        core::appGlobals().display = harness.display.get();
        harness.folder.makeFolder("Assets/Effects");
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const std::string& code : datakit::demoPopupSpriteCodes())
            for (auto& e : datakit::demoPopupSpriteEntries(code)) entries.push_back(std::move(e));
        ASSERT_TRUE(datakit::writeArchive(harness.folder / "Assets/Effects/Effects1.xcr", entries));
        // The pack is opened by a relative path, so the working folder has to be the harness
        // folder first, and the archive must already be written there.
        working = std::make_unique<testsupport::ScopedWorkingFolder>(harness.folder.path());
        core::appGlobals().archives = &harness.archives;
        const char* pack = "Assets\\Effects\\Effects1.xcr";
        ASSERT_GE(harness.archives.openArchive(pack, false, true), 0);
        gfx::SpriteSet& sprites = gfx::createMainSpriteSet(64, 16 << 20);
        const std::vector<std::string>& codes = datakit::demoPopupSpriteCodes();
        // Reserves the slots of set 4 before they are registered. An animation's index is the
        // position of its code in the demo list, so that order matters.
        sprites.addAnimationCount(4, static_cast<int>(codes.size()));
        for (size_t i = 0; i < codes.size(); ++i)
            sprites.registerAnimation(4, static_cast<int>(i), gfx::spriteCode(codes[i]), pack);
        // At a view width of 800 the window is placed at (175, 12), the offset the helpers and
        // checks below add.
        view.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
        savedView = view::gameView();
        view::gameView() = &view;
        const std::string texts = datakit::gameTextFileContent(datakit::optionsGameTexts(), 1000);
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        ui::setCardServices(&recorder);
        // Known starting values for the tests: scroll rate 3 is option 2 and help level 1 is
        // option 21. The live help level is a separate variable and is set to match.
        core::preferences().scrollRate = 3;
        core::preferences().helpLevel = 1;
        savedLiveHelp = ui::helpTextLevel();
        ui::helpTextLevel() = 1;
        // Comes last because the labels are built from the parsed game texts and depend on whether
        // there is a display.
        ui::buildOptionTexts();
    }
    // Undoes SetUp with the window first, while the view pointer, sprites and display it was
    // opened with are still in place. The config folder override is cleared before the temporary
    // folder it names is destroyed.
    void TearDown() override {
        view.overlays().popup().closePopup();
        view::gameView() = savedView;
        ui::setCardServices(nullptr);
        gfx::releaseMainSpriteSet();
        core::appGlobals().display = nullptr;
        core::appGlobals().archives = nullptr;
        working.reset();
        core::gameTextTable().clear();
        core::preferences() = saved;
        ui::helpTextLevel() = savedLiveHelp;
        core::languageSelection().number = savedLanguage;
        platform::setConfigFolderOverride("");
    }
    virtual platform::PixelFormat format() const { return platform::PixelFormat::Rgb565; }

    // The popup slot owns the window, so the reference is good until the window closes. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    ui::OptionsWindow& open() {
        EXPECT_TRUE(ui::constructOptionsWindow());
        auto* window = dynamic_cast<ui::OptionsWindow*>(ui::openPopupWindow());
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Takes a point relative to the window and stores the screen point in both coordinate pairs:
    // (68, 93) becomes (243, 105).
    static ui::InterfaceEvent at(int kind, int rx, int ry) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.x = e.relativeX = 175 + rx;
        e.y = e.relativeY = 12 + ry;
        return e;
    }
    // A click at a window-relative point, through the slot as the game screen sends it.
    bool click(int rx, int ry) {
        view::PopupSlot& slot = view.overlays().popup();
        // The press has to come first: a release on the close button closes the window just when
        // the press was on it too. The release's answer is what the caller gets.
        slot.buttonDown(at(ui::kEventPress, rx, ry));
        return slot.buttonUp(at(ui::kEventClick, rx, ry));
    }
    // A click in the middle of an option's hit area.
    void choose(int option) {
        // The corner itself is outside the hit area, so the click moves inwards. Option 0 has its
        // corner at (67, 92) and is clicked at (97, 100), within 68 to 126 and 93 to 108.
        int hx = 0, hy = 0;
        ASSERT_TRUE(ui::optionCorner(option, hx, hy));
        EXPECT_TRUE(click(hx + 30, hy + 8)) << option;
    }
    static std::string stored(const char* name) {
        char bytes[16] = {};
        // Goes in as the buffer's capacity and comes back as the number of bytes stored, which
        // sets the length of the result.
        uint32_t size = sizeof bytes;
        if (platform::queryRegistryValue(platform::HKEY_CURRENT_USER, core::kOptionsKey, name, nullptr, bytes, &size) != 0)
            return "missing";
        return std::string(bytes, size);
    }

    testsupport::TempFolder config;
    gfxtest::DisplayHarness harness;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working;
    view::GameView view;
    view::GameView* savedView = nullptr;
    MenuRecorder recorder;
    core::Preferences saved;
    int16_t savedLanguage = 0;
    int16_t savedLiveHelp = 0;
};

class OptionsWindowTest : public OptionsWindowBase {};

TEST_F(OptionsWindowTest, PlacedByWidthWithOpenBoundedHitAreas) {
    struct Place {
        int width, x, y;
    };
    // The view height stays at 1200 throughout, so the differing positions can come from the width
    // alone.
    for (const Place& p : {Place{1600, 950, 350}, Place{1280, 750, 195}, Place{1024, 550, 95}, Place{800, 175, 12}}) {
        view::GameView other;
        other.constructGameView(0, 0, p.width, 1200, 0, 0, p.width, 1056, 64, 64);
        // The window reads the current view when it is constructed, so the pointer is switched
        // first. It goes back to the fixture's view after the loop, since this one lives for a
        // single pass.
        view::gameView() = &other;
        const ui::OptionsWindow window;
        EXPECT_EQ(window.x, p.x) << p.width;
        EXPECT_EQ(window.y, p.y) << p.width;
        EXPECT_EQ(window.width, 450);
        EXPECT_EQ(window.height, 431);
        EXPECT_EQ(window.popupKind, ui::kPopupTribute);
    }
    view::gameView() = &view;
    const ui::OptionsWindow window;
    struct Hit {
        int rx, ry, option;
    };
    // Option 0 at (67, 92), option 19 at (311, 273), option 20 at (128, 335), 22 at (250, 335).
    for (const Hit& h : {Hit{68, 93, 0}, Hit{126, 108, 0}, Hit{67, 93, -1}, Hit{68, 92, -1}, Hit{127, 100, -1},
                         Hit{68, 109, -1}, Hit{312, 274, 19}, Hit{370, 289, 19}, Hit{371, 280, -1},
                         Hit{129, 336, 20}, Hit{251, 340, 22}, Hit{128, 340, -1}, Hit{70, 340, -1},
                         Hit{190, 213, 12}, Hit{249, 160, -1}}) {
        // Both edges are excluded. Option 0 with corner (67, 92) takes x 68 to 126 and y 93 to
        // 108, so 67, 127, 92 and 109 miss. Columns are 61 apart, which leaves x 249 between
        // options 7 and 8 belonging to neither.
        EXPECT_EQ(window.optionAt(175 + h.rx, 12 + h.ry), h.option) << h.rx << ", " << h.ry;
    }
    // Unlike the options, the close button includes its edge points: 203 to 232 across and 369 to
    // 398 down, so 233 is already outside.
    EXPECT_TRUE(window.onCloseButton(175 + 203, 12 + 369));
    EXPECT_TRUE(window.onCloseButton(175 + 232, 12 + 398));
    EXPECT_FALSE(window.onCloseButton(175 + 233, 12 + 398));
}

TEST_F(OptionsWindowTest, EachOptionSetsItsSettingAtOnce) {
    open();
    struct Case {
        int option;
        int16_t scrollRate, overallVolume, gamma, helpLevel;
        int ramp;
    };
    // Rows build on one another: each holds the full state after the clicks so far, which also
    // shows that the other settings stay put. Overall volume is (option - 5) * 30, so option 8
    // gives 90. Gamma is option - 15, and a step lowers the ramp's value by 8191: 65535, 57344,
    // 49153 and so on. The first row relies on volume and gamma starting at 0.
    const Case cases[] = {
        {0, 1, 0, 0, 1, 65535},       {4, 5, 0, 0, 1, 65535},      {5, 5, 0, 0, 1, 65535},
        {8, 5, 90, 0, 1, 65535},      {9, 5, 120, 0, 1, 65535},    {15, 5, 120, 0, 1, 65535},
        {16, 5, 120, 1, 1, 57344},    {17, 5, 120, 2, 1, 49153},   {18, 5, 120, 3, 1, 40962},
        {19, 5, 120, 4, 1, 32771},    {20, 5, 120, 4, 0, 32771},   {22, 5, 120, 4, 2, 32771},
    };
    for (const Case& c : cases) {
        choose(c.option);
        const core::Preferences& p = core::preferences();
        EXPECT_EQ(p.scrollRate, c.scrollRate) << c.option;
        EXPECT_EQ(p.overallVolume, c.overallVolume) << c.option;
        EXPECT_EQ(p.gammaCorrection, c.gamma) << c.option;
        EXPECT_EQ(p.helpLevel, c.helpLevel) << c.option;
        EXPECT_EQ(ui::helpTextLevel(), c.helpLevel) << "the live help level follows";
        EXPECT_EQ(harness.display->gammaLevel(), c.ramp) << c.option;
        EXPECT_NE(ui::openPopupWindow(), nullptr) << "the window stays open";
    }
    // Music volume is the position within its group of five, 0 to 4, without the factor the
    // overall volume has.
    for (int option = 10; option < 15; ++option) {
        choose(option);
        EXPECT_EQ(core::preferences().musicVolume, option - 10);
    }
    EXPECT_TRUE(recorder.menus.empty());
    // Choices change the preferences in memory at once, but the registry value must not exist yet.
    EXPECT_EQ(stored("ScrollRate"), "missing") << "nothing is written before the window closes";
}

TEST_F(OptionsWindowTest, MusicVolumeZeroStopsTheMusicAtOnce) {
    testsupport::SoundRig rig;
    rig.makeEngine();
    // Starts from a clean music state with a nonzero volume, so that the track is really playing
    // before the window is opened. Otherwise the stop checked below would prove nothing.
    audio::resetMusicState();
    core::preferences().musicVolume = 3;
    audio::startMusic();
    audio::playMusicFile(rig.addFile("Track.mp3", "not really a track").c_str());
    ASSERT_TRUE(audio::isMusicPlaying());
    open();
    choose(10);
    EXPECT_EQ(core::preferences().musicVolume, 0);
    EXPECT_EQ(audio::musicState().volume, 0);
    EXPECT_FALSE(audio::isMusicPlaying());
    // Choosing a volume again after silence must reach the music state too, not just the
    // preference.
    choose(12);
    EXPECT_EQ(audio::musicState().volume, 2);
    // The sound rig is a local, so music is shut down while its engine still exists.
    audio::shutdownMusic();
    audio::resetMusicState();
}

TEST_F(OptionsWindowTest, CloseButtonAndEscapeWriteTheSettingsAndReopenTheGameMenu) {
    // The two passes pick different options, so the second cannot succeed on values the first one
    // left in the registry.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        recorder.menus.clear();
        open();
        choose(escape ? 1 : 3);
        choose(escape ? 6 : 9);
        view::PopupSlot& slot = view.overlays().popup();
        // An ordinary letter must be refused by the slot and leave the window open for the real
        // closing that follows.
        ui::InterfaceEvent other = at(ui::kEventKey, 0, 0);
        other.control = 'a';
        EXPECT_FALSE(slot.key(other)) << "other keys pass on";
        if (escape) {
            ui::InterfaceEvent key = at(ui::kEventKey, 0, 0);
            // 27 is the character code of Escape.
            key.control = 27;
            EXPECT_TRUE(slot.key(key));
        } else {
            // Lies inside the close button, which spans 203 to 232 and 369 to 398.
            EXPECT_TRUE(click(210, 375));
        }
        EXPECT_EQ(ui::openPopupWindow(), nullptr);
        EXPECT_EQ(recorder.menus, std::vector<bool>{true}) << "the game menu opens once, after the window left";
        // Options 1 and 3 are scroll rates 2 and 4; options 6 and 9 are volumes 30 and 120.
        const int16_t rate = escape ? 2 : 4, volume = escape ? 30 : 120;
        // Wiping the preferences first makes sure that the values checked next were read from
        // storage.
        core::preferences() = {};
        ASSERT_TRUE(core::loadOptions());
        EXPECT_EQ(core::preferences().scrollRate, rate);
        EXPECT_EQ(core::preferences().overallVolume, volume);
    }
}

TEST_F(OptionsWindowTest, ReleaseOutsideIsNotTakenAndAPressOffTheCloseButtonDoesNotClose) {
    open();
    view::PopupSlot& slot = view.overlays().popup();
    // The window is 450 wide, so x 460 is beyond its right edge and the release is left to others.
    EXPECT_FALSE(slot.buttonUp(at(ui::kEventClick, 460, 10)));
    EXPECT_TRUE(click(10, 10)) << "inside, on no option: taken";
    // The press is inside the window but off the close button. The release on the button is still
    // taken, yet the window stays open.
    slot.buttonDown(at(ui::kEventPress, 100, 380));
    EXPECT_TRUE(slot.buttonUp(at(ui::kEventClick, 210, 375)));
    EXPECT_NE(ui::openPopupWindow(), nullptr);
    EXPECT_TRUE(recorder.menus.empty());
}

TEST_F(OptionsWindowTest, LabelsFollowTheGammaControlAndAreCutToNineCharacters) {
    EXPECT_STREQ(ui::optionLabel(0), "Slowest");
    EXPECT_STREQ(ui::optionLabel(7), "Medium");
    EXPECT_STREQ(ui::optionLabel(15), "1");
    EXPECT_STREQ(ui::optionLabel(19), "5");
    EXPECT_STREQ(ui::optionLabel(22), "All");
    // Replaces the whole text table with one long entry. Neither this nor the missing display
    // shows until buildOptionTexts runs again, so both changes come before it.
    const std::string texts = datakit::gameTextFileContent({{328, "Extremely slow"}}, 1000);
    ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    core::appGlobals().display = nullptr;
    ui::buildOptionTexts();
    EXPECT_STREQ(ui::optionLabel(0), "Extremely");
    for (int option = 15; option < 20; ++option) EXPECT_STREQ(ui::optionLabel(option), "-") << option;
    // Option 22 is the last one; a number past it gives an empty label.
    EXPECT_STREQ(ui::optionLabel(23), "");
}

TEST_F(OptionsWindowTest, TheCurrentValueOfEachGroupIsFramed) {
    struct Case {
        int16_t volume;
        int option;
    };
    for (const Case& c : {Case{0, 5}, Case{1, 6}, Case{30, 6}, Case{31, 7}, Case{45, 7}, Case{60, 7}, Case{61, 8},
                          Case{90, 8}, Case{91, 9}, Case{120, 9}}) {
        // A volume between two steps belongs to the higher one: 1 to 30 is option 6, 31 to 60 is
        // option 7, so 45 frames option 7. Zero alone is option 5.
        core::preferences().overallVolume = c.volume;
        EXPECT_EQ(ui::currentOption(1), c.option) << c.volume;
    }
    core::preferences().musicVolume = 4;
    core::preferences().gammaCorrection = 2;
    // Group g starts at option 5 * g. Scroll rates count from 1, so rate 3 is option 2; the others
    // count from 0, so music 4 is 10 + 4 = 14, gamma 2 is 17 and help level 1 is 21.
    EXPECT_EQ(ui::currentOption(0), 2);
    EXPECT_EQ(ui::currentOption(2), 14);
    EXPECT_EQ(ui::currentOption(3), 17);
    EXPECT_EQ(ui::currentOption(4), 21);
    // The fonts are chosen when a window is constructed, so a new one is made after each language
    // change. Language 0 has separate fonts for hovered and other options; language 3 uses font 2
    // for both.
    core::languageSelection().number = 3;
    const ui::OptionsWindow other;
    EXPECT_EQ(ui::hoveredOptionFont(), 2);
    EXPECT_EQ(ui::optionFont(), 2);
    core::languageSelection().number = 0;
    const ui::OptionsWindow english;
    EXPECT_EQ(ui::hoveredOptionFont(), 6);
    EXPECT_EQ(ui::optionFont(), 5);
}

// --- pixels -----------------------------------------------------------------------------------

class OptionsWindowPixels : public OptionsWindowBase, public ::testing::WithParamInterface<gfxtest::DeviceCase> {
protected:
    // Chooses the display SetUp opens, so the whole fixture runs in the format of the current
    // case.
    platform::PixelFormat format() const override { return GetParam().format; }
};

TEST_P(OptionsWindowPixels, RedFramesMarkTheCurrentValues) {
    core::preferences().overallVolume = 45;  // set elsewhere: shown on option 7
    ui::OptionsWindow& window = open();
    // A colour that is neither black nor red, so untouched pixels can be told from drawn ones. It
    // is built for the display's own format, because the same colour has different bits in 555 and
    // 565.
    const uint16_t background = gfx::buildColour(1, 2, 3, harness.display->isRgb555());
    harness.fillGraphic(0, background);
    window.draw(-1, -1, -1, -1);
    const uint16_t red = gfx::buildColour(255, 0, 0, harness.display->isRgb555());
    // Reads the back buffer at a window-relative point by adding the window's position.
    const auto pixel = [&](int rx, int ry) { return harness.backPixel(175 + rx, 12 + ry); };
    // Option 7 at (189, 154): the inner 59 x 15 outline and the outer 61 x 17 one.
    EXPECT_EQ(pixel(189, 154), red);
    // The far corners follow from the sizes: 59 wide and 15 high ends at + 58 and + 14, while the
    // outer frame starts one pixel up and left and ends at + 60 and + 16.
    EXPECT_EQ(pixel(189 + 58, 154 + 14), red);
    EXPECT_EQ(pixel(188, 153), red);
    EXPECT_EQ(pixel(188 + 60, 153 + 16), red);
    EXPECT_NE(pixel(190, 160), red) << "the inside is not filled";
    // Scroll rate 3 (option 2 at (189, 92)); option 6 is not framed.
    EXPECT_EQ(pixel(189, 92), red);
    // Option 6 is the left neighbour with its corner at (128, 154); a frame there would mean that
    // 45 had been rounded down.
    EXPECT_NE(pixel(128, 154), red);
    EXPECT_NE(pixel(20, 20), background) << "the background sprite is drawn";
    // x 174 is the column just left of the window, which starts at 175.
    EXPECT_EQ(harness.backPixel(174, 100), background) << "nothing beside the window";
}

// Runs the pixel test once for each of the two device cases.
INSTANTIATE_TEST_SUITE_P(Formats, OptionsWindowPixels, ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1]),
                         gfxtest::deviceCaseName);

}  // namespace
