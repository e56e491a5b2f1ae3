// The level-up windows: places by width, the buttons' squares, spending and enabling, what the
// close button and Escape leave alone, the commits (records, pending byte, the 700 on the wire,
// the skill window after the attribute window) and the close when the hero dies.
#include "building_card_fixture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "net/control_authority.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "support/user_hero_archive.h"
#include "ui/card_services.h"
#include "ui/level_up_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace testsupport {
namespace {

using Bytes = std::vector<uint8_t>;
using ui::LevelUpWindow;

// Index of the hero's side record and unit, and the first value inside message 700.
constexpr int16_t kSide = 1;
// Short names that keep the tables of button states below readable, one entry per button.
constexpr int kD = LevelUpWindow::kDisabled;
constexpr int kN = LevelUpWindow::kNormal;

// The windows work on process-wide state: the current hero's record, the side's copy of it, the
// local side and the archive manager. SetUp saves these and puts a known hero in place, with a
// living unit behind it, and TearDown puts them back. The tests then drive the window through the
// popup slot with press, release, move and key events, as a player would, and look at the records
// and the messages sent.
class LevelUpWindowTest : public BuildingCardTest {
protected:
    void SetUp() override {
        BuildingCardTest::SetUp();
        savedHero_ = rules::currentHero();
        savedSide_ = rules::sideHeroRecord(kSide);
        savedLocal_ = game::controlState().localSide;
        savedArchives_ = core::appGlobals().archives;
        core::appGlobals().archives = nullptr;  // no hero archive: every store fails
        game::controlState().localSide = kSide;

        // A level-3 hero with attributes 12 9 7 5, one skill of level 2 in slot 0 and a skill
        // that needs level 5 in slot 3; its side record holds the same values.
        rules::HeroRecord& record = rules::currentHero();
        // Cleared first because the record is shared by the whole process and a leftover skill or
        // point would change which buttons are enabled.
        record.clear();
        record.setName("Brand");
        record.setLevel(3);
        record.setLevelUpPending(true);
        const int32_t attributes[4] = {12, 9, 7, 5};
        rules::SideHeroRecord& side = rules::sideHeroRecord(kSide);
        side = rules::SideHeroRecord{};
        for (int i = 0; i < 4; ++i) {
            record.setAttribute(i, attributes[i]);
            side.attributes[i] = static_cast<int16_t>(attributes[i]);
        }
        // In a skill's three values the second is the hero level it needs and the third its
        // present level. At hero level 3, slot 0 can be raised and slot 3 cannot.
        record.setSkill(0, {12, 1, 2});
        record.setSkill(3, {40, 5, 0});
        side.skills[0] = {12, 1, 2};
        side.skills[3] = {40, 5, 0};
        side.level = 3;

        world::Unit& u = hero(20, 30, kSide);
        u.setHitPoints(100);
        // The window follows the side's hero through the registry and closes once this unit has no
        // hit points, so the unit must be registered and alive before a window opens.
        registry().sideHero[kSide] = &u;
        heroUnit_ = &u;
    }
    void TearDown() override {
        // The popup goes first, while the hero, the side record and the view it belongs to are
        // still in place.
        slot().closePopup();
        registry().sideHero[kSide] = nullptr;
        core::appGlobals().archives = savedArchives_;
        game::controlState().localSide = savedLocal_;
        rules::sideHeroRecord(kSide) = savedSide_;
        rules::currentHero() = savedHero_;
        BuildingCardTest::TearDown();
    }

    view::PopupSlot& slot() { return view_.overlays().popup(); }
    // Gives null when the popup that is open is of another type, so tests check the pointer before
    // using it.
    LevelUpWindow* window() { return dynamic_cast<LevelUpWindow*>(slot().openPopupWindow()); }
    // Opens a variant with these points (at (185, 20) or (80, 2) on the 800-pixel view).
    LevelUpWindow& open(int variant, int16_t attributePoints, int16_t skillPoints) {
        rules::currentHero().setAttributePoints(attributePoints);
        rules::currentHero().setSkillPoints(skillPoints);
        EXPECT_TRUE(ui::openLevelUpWindow(variant));
        LevelUpWindow* w = window();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Screen and relative position get the same value, so the coordinates passed in are screen
    // coordinates. For a key event, control carries the key code, such as 27 for Escape.
    static ui::InterfaceEvent event(int kind, int px, int py, int control = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.x = e.relativeX = px;
        e.y = e.relativeY = py;
        e.control = control;
        return e;
    }
    // A press and release at a point relative to the open window.
    void click(int rx, int ry) {
        // The screen position is worked out once, before the press, since the release may close
        // the window or put another in its place. Both events must be taken by the popup even when
        // the button under them is disabled.
        const LevelUpWindow* w = window();
        ASSERT_NE(w, nullptr);
        const int px = w->x + rx, py = w->y + ry;
        EXPECT_TRUE(slot().buttonDown(event(ui::kEventPress, px, py)));
        EXPECT_TRUE(slot().buttonUp(event(ui::kEventClick, px, py)));
    }
    void move(int rx, int ry) {
        const LevelUpWindow* w = window();
        slot().pointerMove(event(ui::kEventMove, w->x + rx, w->y + ry));
    }
    // Copies the entries in use: 8 for the attribute window (minus and plus for four rows), 20 for
    // the skill window (the same for ten slots).
    std::vector<int> states() {
        const LevelUpWindow* w = window();
        return std::vector<int>(w->buttonStates, w->buttonStates + w->buttonCount);
    }
    // Puts the message number back in front of each payload, low byte first: 700 is 0x02BC, so the
    // bytes are BC 02.
    std::vector<Bytes> wire700() const {
        std::vector<Bytes> out;
        for (const Bytes& p : sentOf(700)) {
            Bytes b{0xBC, 0x02};
            b.insert(b.end(), p.begin(), p.end());
            out.push_back(b);
        }
        return out;
    }

    world::Unit* heroUnit_ = nullptr;
    rules::HeroRecord savedHero_;
    rules::SideHeroRecord savedSide_;
    int16_t savedLocal_ = 0;
    core::ArchiveManager* savedArchives_ = nullptr;
};

// The x centres the window: (1600 - 430) / 2 = 585. The 640-wide screen gets 80, the centred place
// on an 800-wide one. The views are all 1200 high, yet y differs from case to case, so it follows
// the width and not the height.
TEST_F(LevelUpWindowTest, PlacedByTheScreenWidth) {
    struct Case {
        int variant, screenWidth, x, y, width, height;
    };
    const Case cases[] = {
        {0, 1600, 585, 360, 430, 417}, {0, 1280, 425, 200, 430, 417}, {0, 1024, 297, 100, 430, 417},
        {0, 800, 185, 20, 430, 417},   {1, 1600, 480, 305, 640, 440}, {1, 1280, 320, 217, 640, 440},
        {1, 1024, 192, 89, 640, 440},  {1, 640, 80, 2, 640, 440},
    };
    view::GameView* testView = view::gameView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        view::GameView sized;
        sized.constructGameView(0, 0, c.screenWidth, 1200, 0, 0, c.screenWidth, 1056, 64, 64);
        // The constructor reads the current view, so the sized one is put in place just for that
        // line. The test's own view has to be back before sized goes out of scope at the end of
        // the round.
        view::gameView() = &sized;
        const LevelUpWindow w(c.variant);
        view::gameView() = testView;
        EXPECT_EQ(w.popupKind, ui::kPopupLevelUp);
        EXPECT_EQ(w.x, c.x);
        EXPECT_EQ(w.y, c.y);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.buttonCount, c.variant ? 20 : 8);
    }
}

// A button is 32 x 32 pixels: row 0's minus covers x 69 to 100 and y 172 to 203, and its plus
// starts at 101. Rows are 37 apart, which leaves five pixels between them that answer -1. The
// button number is twice the row or slot, plus one for the plus button, so (101, 283) in row 3 is
// 7. The skill window has two columns 237 apart, slots counted across: slot 3 is the right one in
// the second row.
TEST_F(LevelUpWindowTest, ButtonsAnswerInTheirSquaresOnly) {
    struct Case {
        int variant, rx, ry, button;
    };
    const Case cases[] = {
        {0, 69, 172, 0},  {0, 100, 203, 0},  {0, 101, 172, 1},  {0, 132, 203, 1}, {0, 68, 172, -1},
        {0, 69, 171, -1}, {0, 133, 180, -1}, {0, 69, 204, -1},  {0, 69, 209, 2},  {0, 101, 283, 7},
        {1, 75, 166, 0},  {1, 107, 166, 1},  {1, 106, 197, 0},  {1, 75, 203, 4},  {1, 107, 203, 5},
        {1, 312, 203, 6},  // slot 3, the skill that needs level 5
        {1, 344, 234, 7},
        {1, 312, 166, -1},  // slot 1 has no skill: no buttons
        {1, 344, 197, -1},
        {1, 75, 240, -1},   // nor slots 4 and 5
        {1, 312, 240, -1},
    };
    rules::HeroRecord& hero = rules::currentHero();
    // Must be set before the windows are built in the loop: a slot without a skill has no buttons,
    // and the cases at (75, 203) and (107, 203) need slot 2.
    hero.setSkill(2, {30, 1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " at " << c.rx << "," << c.ry);
        const LevelUpWindow w(c.variant);
        // buttonAt takes screen coordinates, hence the window's own corner is added.
        EXPECT_EQ(w.buttonAt(w.x + c.rx, w.y + c.ry), c.button);
    }
}

// A minus is enabled only while its row holds points added in this window, and the plus buttons
// only while points are left. Three clicks on row 1 take 3 points to 0 and shut off every plus;
// one minus brings back 1 and enables them all again.
TEST_F(LevelUpWindowTest, SpendingDisablesThePlusButtonsAndMinusGivesBack) {
    open(ui::kLevelUpAttributes, 3, 0);
    EXPECT_EQ(states(), (std::vector<int>{kD, kN, kD, kN, kD, kN, kD, kN}));
    click(101, 172 + 37);  // row 1 plus
    click(101, 172 + 37);
    EXPECT_EQ(states(), (std::vector<int>{kD, kN, kN, kN, kD, kN, kD, kN}));
    click(101, 172 + 37);
    EXPECT_EQ(window()->pointsLeft, 0);
    EXPECT_EQ(window()->added[1], 3);
    EXPECT_EQ(states(), (std::vector<int>{kD, kD, kN, kD, kD, kD, kD, kD}));
    click(101, 172);  // a disabled plus does nothing
    EXPECT_EQ(window()->added[0], 0);
    click(69, 172 + 37);  // row 1 minus
    EXPECT_EQ(window()->pointsLeft, 1);
    EXPECT_EQ(states(), (std::vector<int>{kD, kN, kN, kN, kD, kN, kD, kN}));
    // Three plus clicks and one minus make four sounds; the click on the disabled plus made none.
    EXPECT_EQ(play.clicks, 4);
    // Nothing is committed yet.
    EXPECT_EQ(rules::currentHero().attribute(1), 9);
    EXPECT_TRUE(sentOf(700).empty());
}

// A button applies its change on release, and only when the pointer is still over the button that
// was pressed. Here the press is on row 0's plus and the release on row 1's, so neither row gains
// a point.
TEST_F(LevelUpWindowTest, AReleaseOffThePressedButtonAppliesNothing) {
    open(ui::kLevelUpAttributes, 2, 0);
    LevelUpWindow* w = window();
    ASSERT_TRUE(slot().buttonDown(event(ui::kEventPress, w->x + 101, w->y + 172)));
    EXPECT_EQ(w->buttonStates[1], LevelUpWindow::kPressed);
    move(101, 172 + 37);  // another plus does not react while the button is held
    EXPECT_EQ(w->buttonStates[3], kN);
    move(10, 10);  // off every button the pressed one shows hovered
    EXPECT_EQ(w->buttonStates[1], LevelUpWindow::kHovered);
    EXPECT_TRUE(slot().buttonUp(event(ui::kEventClick, w->x + 101, w->y + 172 + 37)));
    EXPECT_EQ(w->pointsLeft, 2);
    // -1 means that no button is held; a number left behind would keep the other buttons from
    // reacting to the pointer.
    EXPECT_EQ(w->pressedButton, -1);
    EXPECT_EQ(states(), (std::vector<int>{kD, kN, kD, kN, kD, kN, kD, kN}));
}

// The hero's level is 3 and the skill in slot 3 needs 5, so its plus stays disabled although 2
// points are left. Its help still appears when the pointer is over it.
TEST_F(LevelUpWindowTest, ASkillAboveTheHerosLevelStaysDisabledWithTheRaiseHelp) {
    open(ui::kLevelUpSkills, 0, 2);
    const std::vector<int> s = states();
    // Nothing has been added yet, so there is nothing for slot 0's minus to take back.
    EXPECT_EQ(s[0], kD);
    EXPECT_EQ(s[1], kN);  // slot 0: needs level 1
    EXPECT_EQ(s[6], kD);
    EXPECT_EQ(s[7], kD);  // slot 3: needs level 5
    for (int b = 8; b < 20; ++b) EXPECT_EQ(s[b], kD) << b;  // no skill
    click(344, 203);
    EXPECT_EQ(window()->added[3], 0);
    EXPECT_EQ(window()->pointsLeft, 2);

    move(344, 203);  // the raise help
    EXPECT_TRUE(window()->tooltipShown);
    EXPECT_EQ(window()->tooltipRow, 3);
    // For a skill at level 0 the help describes the next level alone. Slot 0, already at level 2,
    // gets both levels and a box 30 pixels higher, 106 instead of 76.
    EXPECT_EQ(window()->tooltipHeight, 76);
    EXPECT_TRUE(std::string(window()->tooltipLines[0]).ends_with(" +1"));  // the next level of 0
    move(107, 166);  // a skill the hero may raise: this level and the next
    EXPECT_EQ(window()->tooltipRow, 0);
    EXPECT_EQ(window()->tooltipHeight, 106);
    EXPECT_TRUE(std::string(window()->tooltipLines[0]).ends_with(" +2"));
    EXPECT_TRUE(std::string(window()->tooltipLines[2]).ends_with(" +3"));
    move(75, 166);  // a minus shows none
    EXPECT_FALSE(window()->tooltipShown);
}

// Points spent in the window stay in the window until they are accepted, so leaving it either way
// has nothing to undo in the records.
TEST_F(LevelUpWindowTest, EscapeAndTheCloseButtonDiscardThePoints) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way ? "close button" : "Escape");
        open(ui::kLevelUpAttributes, 2, 1);
        // Copied after open(), which itself writes the points into the record; a copy taken
        // earlier would differ for that reason alone.
        const rules::HeroRecord before = rules::currentHero();
        const rules::SideHeroRecord sideBefore = rules::sideHeroRecord(kSide);
        // Spends a point first, so that there is something to discard.
        click(101, 172);
        if (way == 0)
            EXPECT_TRUE(slot().key(event(ui::kEventKey, 0, 0, 27)));
        else
            click(80, 348);
        EXPECT_FALSE(slot().isOpen());
        EXPECT_EQ(std::memcmp(rules::currentHero().raw, before.raw, sizeof before.raw), 0);
        EXPECT_EQ(std::memcmp(&rules::sideHeroRecord(kSide), &sideBefore, sizeof sideBefore), 0);
        // Looks at everything sent, not just message 700.
        EXPECT_TRUE(host.sent.empty());
    }
}

// Accepting writes the added points to the hero's record and the side's copy, sends message 700
// and, as a skill point is still unspent, opens the skill window in place of this one. The
// level-up stays pending until that point is used too.
TEST_F(LevelUpWindowTest, AcceptingAttributesSendsTheStatsAndOpensTheSkillWindow) {
    LevelUpWindow& first = open(ui::kLevelUpAttributes, 1, 1);
    const LevelUpWindow* firstAddress = &first;
    click(101, 172);
    move(161, 344);
    EXPECT_EQ(window()->buttonLook, LevelUpWindow::kLookAcceptHover);
    // The accept button is 180 x 36, so the pointer hovers over its first pixel and the click
    // lands on its last.
    click(161 + 179, 344 + 35);

    const rules::HeroRecord& hero = rules::currentHero();
    EXPECT_EQ(hero.attribute(0), 13);
    EXPECT_EQ(hero.attributePoints(), 0);
    EXPECT_TRUE(hero.levelUpPending());  // a skill point is left
    EXPECT_EQ(rules::sideHeroRecord(kSide).attributes[0], 13);

    // After the number 700 come 16-bit values, low byte first: the side 1, the attributes 13, 9, 7
    // and 5, the ten skill levels (2 in slot 0, then nine zeros in 18 bytes) and the hero's level
    // 3. The attributes are those after the accept, so the 12 has become 13.
    Bytes stats = {0xBC, 0x02, 0x01, 0x00, 0x0D, 0x00, 0x09, 0x00, 0x07, 0x00, 0x05, 0x00, 0x02, 0x00};
    stats.insert(stats.end(), 18, 0);
    stats.insert(stats.end(), {0x03, 0x00});
    EXPECT_EQ(wire700(), std::vector<Bytes>{stats});

    LevelUpWindow* next = window();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, firstAddress);
    EXPECT_EQ(next->variant, ui::kLevelUpSkills);
    EXPECT_EQ(next->pointsLeft, 1);
}

// The fixture has no archive manager, so storing the hero fails. The accept still counts in the
// game: both records take the new level, the message goes out and the pending mark is cleared
// because no points are left.
TEST_F(LevelUpWindowTest, AcceptingEverySkillPointEndsTheLevelUpThoughTheStoreFails) {
    open(ui::kLevelUpSkills, 0, 1);
    click(107, 166);  // slot 0 plus
    click(318, 366);  // accept
    EXPECT_FALSE(slot().isOpen());
    const rules::HeroRecord& hero = rules::currentHero();
    EXPECT_FALSE(hero.levelUpPending());
    EXPECT_EQ(hero.skillPoints(), 0);
    EXPECT_EQ(hero.skill(0).level, 3);
    EXPECT_EQ(hero.skill(3).level, 0);
    EXPECT_EQ(rules::sideHeroRecord(kSide).skills[0].level, 3);
    EXPECT_FALSE(rules::lastHeroStoreSucceeded());  // no archive: the game values stand
    ASSERT_EQ(sentOf(700).size(), 1u);
    // The payload starts after the message number: 2 bytes for the side and 8 for the attributes
    // put slot 0's level at offset 10.
    EXPECT_EQ(sentOf(700)[0][10], 3);  // skill 0's level
}

// checkSubject leaves the window alone while the hero has hit points and closes it at 0. Closing
// this way is no accept, so the unspent point stays in the record.
TEST_F(LevelUpWindowTest, ClosesWhenTheHeroDies) {
    open(ui::kLevelUpAttributes, 1, 0);
    slot().checkSubject();
    EXPECT_TRUE(slot().isOpen());
    heroUnit_->setHitPoints(0);
    slot().checkSubject();
    EXPECT_FALSE(slot().isOpen());
    EXPECT_EQ(rules::currentHero().attributePoints(), 1);
}

// Goes through the card's default service instead of calling the window's opener: the argument 1
// is the skill variant, and the points come from the record.
TEST_F(LevelUpWindowTest, ThePanelsOpenerOpensTheWindowOfItsVariant) {
    ui::CardServices defaults;
    rules::currentHero().setSkillPoints(2);
    defaults.openLevelUpWindow(1);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->variant, ui::kLevelUpSkills);
    EXPECT_EQ(window()->pointsLeft, 2);
}

// With a hero archive in the user's folder: the accept stores the record, and a store that
// cannot finish leaves the archive as it was while the game keeps the spent points.
class LevelUpWindowStore : public LevelUpWindowTest {
protected:
    // Opened after the base SetUp, which sets the global archive manager to null, and closed
    // before the base TearDown puts the earlier manager back.
    void SetUp() override {
        LevelUpWindowTest::SetUp();
        archive.open();
    }
    void TearDown() override {
        archive.close();
        LevelUpWindowTest::TearDown();
    }
    Bytes archiveBytes() const {
        const std::vector<unsigned char> bytes = archive.bytes();
        return Bytes(bytes.begin(), bytes.end());
    }
    // Reads the hero back from the archive on disk rather than from the record in memory, under
    // the hero's name with .hro behind it. The result is empty when the entry is not there, which
    // then fails the comparison with the record.
    Bytes storedEntry() {
        const std::string stored = rules::heroArchivePath();
        const int32_t at = archives.openArchive(stored.c_str(), false, false);
        const int32_t handle = archives.openArchiveEntryInSlot(at, "Brand.hro");
        Bytes bytes;
        if (handle >= 0) {
            bytes.resize(static_cast<size_t>(std::max(0, archives.archiveEntrySize(handle))));
            archives.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        archives.closeArchive(at);
        return bytes;
    }

    testsupport::UserHeroArchive archive;
    // Refers to a member of archive and so has to be declared after it, since members are built in
    // the order of their declaration.
    core::ArchiveManager& archives = archive.archives;
};

// The first accept must leave the record's exact bytes in the archive. The second fails to store,
// and then the archive has to match its earlier bytes while the game goes on with the new
// attribute values.
TEST_F(LevelUpWindowStore, TheAcceptStoresTheRecordOrLeavesTheArchiveAsItWas) {
    open(ui::kLevelUpAttributes, 2, 0);
    click(101, 172);
    click(161, 344);
    ASSERT_TRUE(rules::lastHeroStoreSucceeded());
    const rules::HeroRecord& hero = rules::currentHero();
    const auto image = hero.bytes();
    EXPECT_EQ(storedEntry(), Bytes(image.begin(), image.end()));

    // A second level-up whose store is blocked: the archive stays byte for byte.
    const Bytes before = archiveBytes();
    // A folder standing under the name of the store's temporary file keeps that file from being
    // written, so the store fails before the archive is replaced.
    ASSERT_TRUE(std::filesystem::create_directory(archive.temp / "tempfile.xcr"));
    open(ui::kLevelUpAttributes, 1, 0);
    click(101, 172 + 37);
    click(161, 344);
    EXPECT_FALSE(rules::lastHeroStoreSucceeded());
    EXPECT_EQ(archiveBytes(), before);
    // Both level-ups stand in the game: 12 + 1 from the stored one and 9 + 1 from the one whose
    // store failed.
    EXPECT_EQ(rules::currentHero().attribute(0), 13);
    EXPECT_EQ(rules::currentHero().attribute(1), 10);
    EXPECT_FALSE(rules::currentHero().levelUpPending());
    // One message per accept; the failed store did not hold the second one back.
    EXPECT_EQ(sentOf(700).size(), 2u);
}

}  // namespace
}  // namespace testsupport

// --- pixels ----------------------------------------------------------------------------------------

namespace {

ui::InterfaceEvent moveEvent(int px, int py) {
    ui::InterfaceEvent e;
    e.kind = ui::kEventMove;
    e.x = e.relativeX = px;
    e.y = e.relativeY = py;
    return e;
}

// A headless 800 x 600 display whose catalogue holds the plus (133) and minus (134) sheets, each
// painted in one colour per state row; no sprites and no fonts.
class LevelUpWindowPixels : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        savedHero_ = rules::currentHero();
        datakit::CatalogueSource catalogue;
        // Graphic n is the catalogue's entry n - 1 (0 is the back buffer).
        catalogue.graphics.assign(134, gfxtest::picture("", 8, 8));
        catalogue.graphics[14 - 1] = gfxtest::picture("", 98, 98);
        catalogue.graphics[16 - 1] = gfxtest::picture("", 180, 108);
        // Four states of 32 x 32 pixels, one below the other, make a sheet 32 wide and 128 high.
        catalogue.graphics[133 - 1] = gfxtest::picture("", 32, 128);
        catalogue.graphics[134 - 1] = gfxtest::picture("", 32, 128);
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        core::appGlobals().display = harness.display.get();
        rgb555 = harness.display->isRgb555();
        for (int s = 0; s < 4; ++s) {
            // Green rises by 40 per state (40, 80, 120, 160) while red tells the plus sheet from
            // the minus sheet, so one pixel gives away both the button and its state.
            plus[s] = gfx::buildColour(10, 40 * s + 40, 20, rgb555);
            minus[s] = gfx::buildColour(200, 40 * s + 40, 20, rgb555);
        }
        paintStates(133, plus);
        paintStates(134, minus);
        for (int g : {14, 16}) harness.fillGraphic(g, gfx::buildColour(0, 0, 200, rgb555));
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 600, 64, 64);
        savedView_ = view::gameView();
        view::gameView() = &view_;
        sentinel = gfx::buildColour(40, 80, 120, rgb555);
        rules::currentHero().clear();
        // With one point to spend the plus buttons are enabled, and as nothing is added yet the
        // minus buttons are disabled.
        rules::currentHero().setAttributePoints(1);
    }
    void TearDown() override {
        // The popup is closed while its view and the display are still set, before either is taken
        // away.
        view_.overlays().popup().closePopup();
        view::gameView() = savedView_;
        core::appGlobals().display = nullptr;
        rules::currentHero() = savedHero_;
    }
    void paintStates(int graphic, const uint16_t (&colours)[4]) {
        harness.fillGraphic(graphic, 0);
        int graphicWidth = 0, graphicHeight = 0;
        ASSERT_TRUE(harness.display->graphicSize(graphic, graphicWidth, graphicHeight));
        ASSERT_EQ(graphicHeight, 128);
        int pitch = 0;
        uint16_t* pixels = harness.display->lockGraphic(graphic, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 128; ++y) {
            // The pitch counts bytes, not pixels, so the row's address is worked out on a byte
            // pointer.
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < 32; ++x) row[x] = colours[y / 32];
        }
        harness.display->unlockGraphic(graphic);
    }
    uint16_t pixel(int x, int y) const { return harness.backPixel(x, y); }

    gfxtest::DisplayHarness harness;
    view::GameView view_;
    view::GameView* savedView_ = nullptr;
    rules::HeroRecord savedHero_;
    bool rgb555 = false;
    uint16_t plus[4] = {}, minus[4] = {};
    uint16_t sentinel = 0;
};

TEST_P(LevelUpWindowPixels, ButtonsShowTheirStatesAndTheTooltipBoxItsFrame) {
    ASSERT_TRUE(ui::openLevelUpWindow(ui::kLevelUpAttributes));
    auto* w = dynamic_cast<ui::LevelUpWindow*>(ui::openPopupWindow());
    ASSERT_NE(w, nullptr);
    // Graphic 0 is the back buffer. Filled with a colour nothing else uses, it shows afterwards
    // which pixels the drawing left alone.
    harness.fillGraphic(0, sentinel);
    view_.overlays().popup().draw(-1, -1, -1, -1);
    // The window at (185, 20): row 0's minus is disabled, its plus normal.
    EXPECT_EQ(pixel(185 + 69 + 4, 20 + 172 + 4), minus[3]);
    EXPECT_EQ(pixel(185 + 101 + 4, 20 + 172 + 4), plus[0]);
    // The last pixel of row 1's plus, 31 to the right and 31 down from its corner, shows that the
    // whole square is painted.
    EXPECT_EQ(pixel(185 + 101 + 31, 20 + 172 + 37 + 31), plus[0]);
    EXPECT_EQ(pixel(185 + 161 + 4, 20 + 344 + 4), gfx::buildColour(0, 0, 200, rgb555)) << "the accept button";
    // These three points lie just outside the window: x 184 is left of 185, x 615 is the first
    // column past its width of 430, and y 437 the first line past its height of 417.
    EXPECT_EQ(pixel(184, 200), sentinel);
    EXPECT_EQ(pixel(185 + 430, 200), sentinel);
    EXPECT_EQ(pixel(300, 20 + 417), sentinel);

    // Over row 1's plus: hovered, with the black tooltip box framed in gold.
    view_.overlays().popup().pointerMove(moveEvent(185 + 101 + 4, 20 + 172 + 37 + 4));
    ASSERT_TRUE(w->tooltipShown);
    // The buffer is filled again so that the hovered button and the tooltip come from the second
    // drawing and not from the first.
    harness.fillGraphic(0, sentinel);
    view_.overlays().popup().draw(-1, -1, -1, -1);
    EXPECT_EQ(pixel(185 + 101 + 4, 20 + 172 + 37 + 4), plus[1]);
    const uint16_t gold = gfx::buildColour(210, 180, 100, rgb555);
    EXPECT_EQ(pixel(w->tooltipX, w->tooltipY + 3), gold);
    EXPECT_EQ(pixel(w->tooltipX + 2, w->tooltipY + 3), gfx::buildColour(0, 0, 0, rgb555));
    // Besides the frame, a gold line crosses the box at half its height; two pixels in from the
    // left edge is already past the frame, as the black pixel above shows.
    EXPECT_EQ(pixel(w->tooltipX + 2, w->tooltipY + w->tooltipHeight / 2), gold);
}

INSTANTIATE_TEST_SUITE_P(Formats, LevelUpWindowPixels,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),
                         gfxtest::deviceCaseName);

}  // namespace
