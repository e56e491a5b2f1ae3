// The hero list and the hero selection screen (316) with its dialogs over the demo interface: which
// heroes an archive lists, the selection's wrap-around and preselected hero, the buttons by route
// and list size, deleting, the password, and the saved game's thumbnail.
#include "hero_screens_fixture.h"

#include "core/archive_manager.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "datakit/hero_select_writer.h"
#include "frontend/connection_screen.h"
#include "frontend/front_end.h"
#include "frontend/hero_select.h"
#include "frontend/hero_select_list.h"
#include "frontend/message_screen.h"
#include "frontend/saved_game.h"
#include "platform/files.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using datakit::ListedHero;
using datakit::listHero;

// Keeps the list's order and copies each name, so a whole list can be compared with a vector of
// expected strings in one check.
std::vector<std::string> names(const frontend::HeroList& list) {
    std::vector<std::string> out;
    for (const rules::HeroRecord& hero : list.heroes) out.emplace_back(hero.name());
    return out;
}

// Builds heroes that the list reader is expected to accept. Tests that need a rejected hero append
// it by hand, with the first flag set for a bad checksum or with another version given to
// listHero.
std::vector<ListedHero> plain(const std::vector<const char*>& heroNames) {
    std::vector<ListedHero> heroes;
    for (const char* name : heroNames) heroes.push_back({listHero(name), false, true});
    return heroes;
}

class HeroSelect : public frontendtest::HeroScreensFixture {
protected:
    // The hero list and the preselected hero are cleared before the base class runs, while the
    // folder overrides still stand and the display and interface are still open.
    void TearDown() override {
        frontend::freeHeroList();
        core::savePreselectedHero("");
        HeroScreensFixture::TearDown();
    }
    // Writes to the same path as the base fixture's archive, so the heroes given here take the
    // place of "Aldric" and "Hidden".
    bool writeHeroes(const std::vector<ListedHero>& heroes) {
        return datakit::writeHeroListArchive(platform::resolvePath(rules::heroArchivePath()), heroes);
    }
    // Four bytes are enough for the saved game to exist, which enables the Continue button, but
    // too few to be read as a header. Tests use this both for a save that only has to be present
    // and for an unreadable one.
    static void writeSave(const char* heroName) {
        const std::string path = platform::resolvePath(std::string(core::savedGamesFolder()) + "\\" + heroName + ".ZQ3");
        ASSERT_TRUE(platform::writeFileAtomically(path, "save", 4));
    }
    // A saved game of the hero that holds its header alone: the continue dialog shows it, the
    // loader refuses it.
    static void writeHeaderSave(const char* heroName, const ui::SaveHeader& header) {
        // The buffer is exactly one header long, so the finished save has nothing after the header
        // for the loader to read as a game.
        std::vector<uint8_t> plainBytes(ui::kSaveHeaderSize);
        frontend::writeSaveHeader(plainBytes.data(), header);
        // savedGamePath takes no name, so the target file is chosen through the current hero. The
        // record is copied first and put back at the end, which leaves the test's own current hero
        // as it was.
        const rules::HeroRecord kept = rules::currentHero();
        rules::currentHero().setName(heroName);
        const std::string plainPath = frontend::saveWorkFilePath();
        ASSERT_TRUE(platform::writeFileAtomically(platform::resolvePath(plainPath), plainBytes.data(), plainBytes.size()));
        // The header is first written as a plain work file, then encrypted into the saved game's
        // place; the work file is deleted afterwards.
        ASSERT_TRUE(frontend::encryptSaveFile(plainPath.c_str(), frontend::savedGamePath().c_str()));
        platform::deleteFile(plainPath);
        rules::currentHero() = kept;
    }
    // A missing control reads as an empty string, so a comparison only proves that the label
    // exists when the expected text is not empty.
    std::string labelText(int screen, int control, int index) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        return c ? c->text : "";
    }
    // Opens the selection and requires it to be both open and taking events. It suits only
    // archives with at least one readable hero, because an empty list leads to the create-hero
    // screen instead. Tests also call it while the selection is already open, to start again with
    // changed files or another route.
    void open(bool multiplayer = false, bool campaign = false) {
        frontend::openHeroSelect(multiplayer, false, campaign);
        ASSERT_TRUE(frontend::isHeroSelectOpen());
        ASSERT_TRUE(frontend::heroSelectActive());
    }
    // Hands the click straight to the screen's handler, without going through the manager's mouse
    // handling.
    void press(int control) {
        ui::InterfaceEvent e = click(control);
        frontend::onHeroSelectEvent(e);
    }
    // Reads the name from the screen's label and not from the hero list, so the checks cover what
    // the player sees.
    std::string shownName() {
        const ui::ControlInstance* c = manager.findControl(frontend::kHeroSelectScreen, frontend::kHeroSelectName, 0);
        return c ? c->text : "";
    }
    // The name index as stored.
    std::vector<std::string> rawIndex() {
        // Reads the index entry itself, including the lines of heroes that the list reader skips.
        // The archive is closed by name first so that it is opened afresh here. An archive that
        // cannot be opened gives an empty result.
        core::ArchiveManager& archives = harness.archives;
        const std::string path = rules::heroArchivePath();
        archives.closeArchiveByName(path.c_str());
        const int32_t slot = archives.openArchive(path.c_str(), false, false);
        if (slot < 0) return {};
        std::vector<uint8_t> bytes(rules::HeroNameIndex::kSize);
        const int32_t handle = archives.openArchiveEntryInSlot(slot, "data.dat");
        if (handle >= 0) archives.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (handle >= 0) archives.closeArchiveEntry(handle);
        archives.closeArchive(slot);
        return rules::HeroNameIndex::decode(bytes).names;
    }
    // Despite its name, this gives the heroes that could be read through the index, not the index
    // lines. An entry with a bad checksum is missing here but present in rawIndex().
    std::vector<std::string> indexNames() {
        return names(frontend::readHeroArchiveList());
    }
};

// The two bad entries stand between two good ones, so a reader that stopped at the first failure
// would return Anna alone and lose Dora.
TEST_F(HeroSelect, ListSkipsUnreadableAndOtherVersionsAndKeepsReading) {
    // A, B (bad checksum), C (version 3), D: the later hero is read although two before it fell.
    std::vector<ListedHero> heroes = plain({"Anna"});
    heroes.push_back({listHero("Bert"), true, true});
    heroes.push_back({listHero("Carl", nullptr, 3), false, true});
    heroes.push_back({listHero("Dora"), false, true});
    ASSERT_TRUE(writeHeroes(heroes));
    const frontend::HeroList list = frontend::readHeroArchiveList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"Anna", "Dora"}));
    EXPECT_EQ(list.count(), 2);
}

TEST_F(HeroSelect, OnlyTheFirstHundredNamesAreRead) {
    std::vector<std::string> entries;
    std::vector<datakit::ArchiveEntrySource> archive;
    // Writes Hero0 to Hero100, which is 101 heroes. With a limit of 100 the last one read is
    // Hero99, and Hero100 is left out although its entry is in the archive.
    for (int i = 0; i < 101; ++i) {
        const std::string name = "Hero" + std::to_string(i);
        const rules::HeroRecord hero = listHero(name.c_str());
        archive.push_back({name + ".hro", {hero.raw, hero.raw + rules::HeroRecord::size()}});
        entries.push_back(name + ".hro");
    }
    archive.push_back({"data.dat", datakit::heroNameIndexBytes(entries)});
    ASSERT_TRUE(datakit::writeArchive(platform::resolvePath(rules::heroArchivePath()), archive));
    const frontend::HeroList list = frontend::readHeroArchiveList();
    ASSERT_EQ(list.count(), 100);
    EXPECT_STREQ(list.heroes.back().name(), "Hero99");
}

TEST_F(HeroSelect, EarlierRevisionReadsItsShorterRecords) {
    // The revision has to be set before the heroes are built, because the record size follows it
    // and the writer and reader must agree on 4328 bytes. The base TearDown switches back.
    core::setRevision(core::RevisionId::Earlier);
    ASSERT_EQ(rules::HeroRecord::size(), 4328);
    ASSERT_TRUE(writeHeroes(plain({"Old", "Older"})));
    EXPECT_EQ(indexNames(), (std::vector<std::string>{"Old", "Older"}));
}

TEST_F(HeroSelect, SelectionWrapsAndFollowsThePreselectedHero) {
    ASSERT_TRUE(writeHeroes(plain({"Anna", "Bert", "Dora"})));
    struct Case {
        const char* preselected;
        const char* first;
    };
    // The preselected name is matched without regard to case, so "bERT" finds Bert. An empty or
    // unknown name falls back to the first hero in the list.
    for (const Case& c : {Case{"", "Anna"}, Case{"bERT", "Bert"}, Case{"Nobody", "Anna"}}) {
        SCOPED_TRACE(c.preselected);
        core::savePreselectedHero(c.preselected);
        open();
        EXPECT_EQ(shownName(), c.first);
    }
    // Dora is the last of three, so Next has to wrap to Anna and Previous has to wrap back to
    // Dora. The wheel turned down then acts like Next and wraps once more.
    core::savePreselectedHero("dora");
    open();
    press(frontend::kHeroNextButton);
    EXPECT_EQ(shownName(), "Anna");
    press(frontend::kHeroPreviousButton);
    EXPECT_EQ(shownName(), "Dora");
    ui::InterfaceEvent wheel;
    wheel.kind = ui::kEventWheelDown;
    frontend::onHeroSelectEvent(wheel);
    EXPECT_EQ(shownName(), "Anna");
    // With three heroes the button is in state 0; with a single hero the next test expects state 3
    // for the same button.
    EXPECT_EQ(state(frontend::kHeroSelectScreen, frontend::kHeroNextButton), 0);
}

TEST_F(HeroSelect, ButtonsByListSizeAndRoute) {
    ASSERT_TRUE(writeHeroes(plain({"Solo"})));
    // The saved game is there for all three routes, so a difference in the Continue button can
    // only come from the route.
    writeSave("Solo");
    struct Case {
        bool multiplayer, campaign;
        int continueState;
    };
    // The multiplayer case must stay last: the Play press after the loop acts on the screen that
    // this last round opened. Only there is Continue expected in state 3, even though a saved game
    // exists.
    for (const Case& c : {Case{false, false, 0}, Case{false, true, 0}, Case{true, false, 3}}) {
        SCOPED_TRACE(testing::Message() << "multiplayer " << c.multiplayer << " campaign " << c.campaign);
        open(c.multiplayer, c.campaign);
        EXPECT_EQ(state(frontend::kHeroSelectScreen, frontend::kHeroPreviousButton), 3);
        EXPECT_EQ(state(frontend::kHeroSelectScreen, frontend::kHeroNextButton), 3);
        EXPECT_EQ(state(frontend::kHeroSelectScreen, frontend::kHeroContinueButton), c.continueState);
    }
    // Play on the multiplayer route never asks about the saved game: the connection screen opens.
    press(frontend::kHeroPlayButton);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kContinueOrNewScreen));
    EXPECT_TRUE(manager.isScreenOpen(frontend::kConnectionScreen));
    EXPECT_STREQ(rules::currentHero().name(), "Solo");
    EXPECT_EQ(frontend::heroOutcomeFlag(), 1);
    // A single battle's Play asks.
    frontend::closeConnectionScreen();
    // The same hero and saved game on the single-battle route now bring up the continue-or-new
    // question, and the selection stops taking events while it is shown.
    open();
    press(frontend::kHeroPlayButton);
    EXPECT_TRUE(manager.isScreenOpen(frontend::kContinueOrNewScreen));
    EXPECT_FALSE(frontend::heroSelectActive());
}

// The campaign route's Play leaves the selection for the campaign map: no message in between.
TEST_F(HeroSelect, CampaignPlayClosesTheSelectionForTheCampaignMap) {
    // No saved game is written for Solo here, unlike in the test before, so Play has nothing to
    // ask about.
    ASSERT_TRUE(writeHeroes(plain({"Solo"})));
    open(false, true);
    press(frontend::kHeroPlayButton);
    EXPECT_FALSE(frontend::isHeroSelectOpen());
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMessageScreen));
    EXPECT_STREQ(rules::currentHero().name(), "Solo");
}

TEST_F(HeroSelect, NoHeroOpensTheCreateHeroScreen) {
    ASSERT_TRUE(writeHeroes({}));
    // Calls the front end directly because the open() helper requires the selection to end up
    // open, which must not happen with an empty list.
    frontend::openHeroSelect(false, false, false);
    EXPECT_FALSE(frontend::isHeroSelectOpen());
    EXPECT_TRUE(frontend::isCreateHeroOpen());
}

TEST_F(HeroSelect, DeletingRemovesTheSelectedHerosOwnLine) {
    struct Case {
        std::vector<ListedHero> heroes;
        const char* deleted;
        std::vector<std::string> left;
    };
    // Bert and Carl are skipped by the reader, so Dora is second in the hero list but fourth in
    // the stored index. Deleting by list position would strike out Bert's line instead of hers.
    std::vector<ListedHero> skipped = plain({"Anna"});
    skipped.push_back({listHero("Bert"), true, true});
    skipped.push_back({listHero("Carl", nullptr, 3), false, true});
    skipped.push_back({listHero("Dora"), false, true});
    // The case with skipped entries has to stay last, because the raw index checked after the loop
    // is the one that it leaves behind.
    const Case cases[] = {
        {plain({"Anna", "Bert", "Carl", "Dora"}), "Bert", {"Anna", "Carl", "Dora"}},
        {skipped, "Dora", {"Anna"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        ASSERT_TRUE(writeHeroes(c.heroes));
        writeSave(c.deleted);
        // Preselecting the hero makes the selection open on the one to be deleted, which is the
        // hero that deleteHeroFiles acts on.
        core::savePreselectedHero(c.deleted);
        open();
        ASSERT_EQ(shownName(), c.deleted);
        // Calls the deletion itself, without the question and the password that come before it on
        // the screen; other tests cover those.
        frontend::deleteHeroFiles();
        EXPECT_EQ(indexNames(), c.left);
        EXPECT_FALSE(rules::heroArchiveHolds(c.deleted));
        EXPECT_FALSE(platform::fileExists(std::string(core::savedGamesFolder()) + "\\" + c.deleted + ".ZQ3"));
        // The selection moves to the first hero left, Anna in both cases, and keeps taking events.
        EXPECT_EQ(shownName(), c.left.front());
        EXPECT_TRUE(frontend::heroSelectActive());
    }
    // The index lines of the skipped entries stay.
    EXPECT_EQ(rawIndex(), (std::vector<std::string>{"Anna.hro", "Bert.hro", "Carl.hro"}));
    // Deleting the last hero leads to the create-hero screen.
    ASSERT_TRUE(writeHeroes(plain({"Last"})));
    open();
    frontend::deleteHeroFiles();
    EXPECT_FALSE(frontend::isHeroSelectOpen());
    EXPECT_TRUE(frontend::isCreateHeroOpen());
}

TEST_F(HeroSelect, DeleteAsksFirst) {
    ASSERT_TRUE(writeHeroes(plain({"Anna", "Bert"})));
    open();
    ui::InterfaceEvent key;
    key.kind = ui::kEventKey;
    key.control = frontend::kKeyDelete;
    // The Delete key may only bring up the question. Both heroes must still be in the archive
    // while it waits for an answer.
    frontend::onHeroSelectEvent(key);
    EXPECT_TRUE(manager.isScreenOpen(frontend::kInfoDialogScreen));
    EXPECT_EQ(indexNames(), (std::vector<std::string>{"Anna", "Bert"}));
}

TEST_F(HeroSelect, PasswordIsComparedWithoutCase) {
    std::vector<ListedHero> heroes = plain({"Anna"});
    heroes.push_back({listHero("Brenna", "Secret"), false, true});
    ASSERT_TRUE(writeHeroes(heroes));
    // Puts the selection on Brenna, the only hero here with a password; Anna comes first in the
    // list and would otherwise be shown.
    core::savePreselectedHero("Brenna");
    open();
    press(frontend::kHeroPlayButton);
    ASSERT_TRUE(manager.isScreenOpen(frontend::kHeroPasswordScreen));
    EXPECT_FALSE(frontend::heroSelectActive());
    // Sets the field's text directly and sends the OK click to the dialog's handler, so the result
    // depends on the comparison alone and not on key handling.
    const auto tryPassword = [&](const char* typed) {
        manager.setEditFieldText(frontend::kHeroPasswordScreen, frontend::kHeroPasswordField, 0, typed);
        ui::InterfaceEvent ok = click(frontend::kHeroPasswordOk);
        frontend::onHeroPasswordEvent(ok);
    };
    // "Secrets" begins with the right password but is one letter longer, so a comparison that
    // stopped at the end of the stored word would wrongly accept it. "sECRET" has the right length
    // and differs only in case.
    tryPassword("Secrets");
    EXPECT_TRUE(manager.isScreenOpen(frontend::kHeroPasswordScreen)) << "a wrong password keeps the dialog";
    tryPassword("sECRET");
    EXPECT_FALSE(manager.isScreenOpen(frontend::kHeroPasswordScreen));
    EXPECT_STREQ(rules::currentHero().name(), "Brenna");
    EXPECT_FALSE(frontend::isHeroSelectOpen()) << "the hero goes on to the setup room";
    // Cancel on the delete password leaves the hero and the screen taking events.
    open();
    ui::InterfaceEvent cancel = click(frontend::kHeroPasswordCancel);
    press(frontend::kHeroPlayButton);
    frontend::onHeroPasswordEvent(cancel);
    EXPECT_TRUE(frontend::heroSelectActive());
}

// A saved game whose header cannot be read (no saved game at all, or bytes of its header
// changed, which its check values catch) says so over the selection and in the start-up log; the
// selection takes events again once the message is closed.
TEST_F(HeroSelect, ContinueOfAnUnreadableSaveSaysSoAndTheScreenTakesEventsAgain) {
    ASSERT_TRUE(writeHeroes(plain({"Anna"})));
    // The header is kept on the heap because its thumbnail alone takes more than 80 KB: at least
    // 173 rows of 242 two-byte pixels.
    auto header = std::make_unique<ui::SaveHeader>();
    std::snprintf(header->title, sizeof header->title, "Anna  -  Green Vale");
    const struct {
        const char* what;
        bool flipped;
    } cases[] = {{"not a saved game", false}, {"header bytes changed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log starts anew for each case, so the text searched for below cannot be a line left
        // by the case before.
        core::restartStartupLog();
        if (c.flipped) {
            writeHeaderSave("Anna", *header);
            const std::string path = platform::resolvePath(std::string(core::savedGamesFolder()) + "\\Anna.ZQ3");
            std::vector<unsigned char> bytes;
            ASSERT_TRUE(platform::readWholeFile(path, bytes));
            // Changes ten bytes of the finished, encrypted file. XOR with 0xFF flips every bit, so
            // each byte is certain to differ whatever it held.
            for (size_t at = 100; at < 110; ++at) bytes[at] ^= 0xFF;
            ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
        } else {
            writeSave("Anna");
        }
        open();
        press(frontend::kHeroContinueButton);
        EXPECT_FALSE(manager.isScreenOpen(frontend::kContinueScreen));
        ASSERT_TRUE(manager.isScreenOpen(frontend::kMessageScreen));
        EXPECT_EQ(labelText(frontend::kMessageScreen, frontend::kMessageLinesLabel, 1),
                  frontend::loadFailureText(frontend::SaveLoadResult::Unreadable));
        EXPECT_FALSE(frontend::heroSelectActive());
        std::vector<unsigned char> log;
        ASSERT_TRUE(platform::readWholeFile(core::startupLog().realPath(), log));
        // The quotation mark after the file name belongs to the log line, which puts the path in
        // quotes.
        EXPECT_NE(std::string(log.begin(), log.end()).find("Anna.ZQ3\" could not be read"), std::string::npos);
        ui::InterfaceEvent ok = click(frontend::kMessageCentreButton);
        // Closing the message is what gives the selection its events back; before this click
        // heroSelectActive() is false although the screen is still there.
        frontend::onMessageScreenEvent(ok);
        EXPECT_FALSE(manager.isScreenOpen(frontend::kMessageScreen));
        EXPECT_TRUE(frontend::heroSelectActive());
        EXPECT_EQ(shownName(), "Anna");
    }
}

TEST_F(HeroSelect, ContinueShowsTheSavedGameAndLoadsIt) {
    ASSERT_TRUE(writeHeroes(plain({"Anna", "Bert"})));
    core::savePreselectedHero("Bert");
    // Bert's saved game: a header alone, which shows but does not load.
    auto header = std::make_unique<ui::SaveHeader>();
    std::snprintf(header->title, sizeof header->title, "Bert  -  Green Vale");
    std::snprintf(header->time, sizeof header->time, "12:34 1.2.2026");
    // Marks two far corners, full red at the start and full green at row 172, column 241, so a
    // wrong row length or a copy cut short shows up in the pixels read back.
    header->thumbnail[0][0] = 0xF800;
    header->thumbnail[172][241] = 0x07E0;
    writeHeaderSave("Bert", *header);

    open();
    ASSERT_EQ(state(frontend::kHeroSelectScreen, frontend::kHeroContinueButton), 0);
    press(frontend::kHeroContinueButton);
    ASSERT_TRUE(manager.isScreenOpen(frontend::kContinueScreen));
    EXPECT_FALSE(frontend::heroSelectActive());
    EXPECT_EQ(labelText(frontend::kContinueScreen, frontend::kContinueTexts, 0), "Bert  -  Green Vale");
    EXPECT_EQ(labelText(frontend::kContinueScreen, frontend::kContinueTexts, 1), "12:34 1.2.2026");
    gfx::Display& d = *harness.display;
    int pitch = 0;
    const uint16_t* pixels = d.lockGraphic(frontend::kThumbnailGraphic, nullptr, &pitch);
    ASSERT_NE(pixels, nullptr);
    const uint16_t first = pixels[0];
    // The pitch is in bytes, so the address is worked out on a byte pointer: 172 rows down, then 2
    // * 241 = 482 bytes along. Both pixels are copied out before the graphic is unlocked, since
    // the pointer counts only during the lock.
    const uint16_t last = *reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + 172 * pitch + 2 * 241);
    d.unlockGraphic(frontend::kThumbnailGraphic);
    // A display with five bits of green stores the colours in other places: red 0xF800 moves down
    // one bit to 0x7C00, and green 0x07E0 loses its lowest bit and becomes 0x03E0.
    EXPECT_EQ(first, d.isRgb555() ? 0x7C00 : 0xF800);
    EXPECT_EQ(last, d.isRgb555() ? 0x03E0 : 0x07E0);

    // Cancel: the screen takes events again.
    ui::InterfaceEvent cancel = click(frontend::kContinueCancelButton);
    frontend::onContinueEvent(cancel);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kContinueScreen));
    EXPECT_TRUE(frontend::heroSelectActive());
    // Load: the hero becomes current and the loader takes over. This file holds no game, so the
    // loader refuses it: the selection shows again on the same hero with the reason over it, and
    // takes events once the message is closed.
    press(frontend::kHeroContinueButton);
    ui::InterfaceEvent load = click(frontend::kContinueLoadButton);
    frontend::onContinueEvent(load);
    // The hero stays current even though the load is refused, and the front end returns to the
    // selection rather than to the main menu.
    EXPECT_STREQ(rules::currentHero().name(), "Bert");
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMainMenuScreen));
    ASSERT_TRUE(frontend::isHeroSelectOpen());
    EXPECT_EQ(shownName(), "Bert");
    ASSERT_TRUE(manager.isScreenOpen(frontend::kMessageScreen));
    const std::string reason = frontend::loadFailureText(frontend::lastLoadResult());
    // Without this check the comparison below could pass with two empty strings, because labelText
    // also returns one for a missing label.
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(labelText(frontend::kMessageScreen, frontend::kMessageLinesLabel, 1), reason);
    EXPECT_FALSE(frontend::heroSelectActive());
    ui::InterfaceEvent ok = click(frontend::kMessageCentreButton);
    frontend::onMessageScreenEvent(ok);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMessageScreen));
    EXPECT_TRUE(frontend::heroSelectActive());
    // The refused saved game has not been removed, so Continue can be pressed again.
    EXPECT_EQ(state(frontend::kHeroSelectScreen, frontend::kHeroContinueButton), 0);
}

// A hero with a password asks for it before its saved game is shown or the hero is deleted; when
// the saved game cannot be read after the password, the selection takes events again once the
// message saying so is closed.
TEST_F(HeroSelect, ThePasswordGuardsContinueAndDelete) {
    enum class Start { Continue, Delete };
    struct Case {
        Start start;
        bool readableSave;
        int dialogAfter;  // the screen open after the password, -1 none
        bool heroKept;
    };
    // The readable save leads from the password to the continue dialog. The unreadable one has -1
    // because a message appears instead, and deleting has -1 because it goes straight back to the
    // selection.
    const Case cases[] = {
        {Start::Continue, true, frontend::kContinueScreen, true},
        {Start::Continue, false, -1, true},
        {Start::Delete, true, -1, false},
    };
    auto header = std::make_unique<ui::SaveHeader>();
    std::snprintf(header->title, sizeof header->title, "Brenna  -  Green Vale");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start == Start::Continue ? "continue" : "delete") << " readable " << c.readableSave);
        std::vector<ListedHero> heroes = plain({"Anna"});
        heroes.push_back({listHero("Brenna", "Secret"), false, true});
        // Each round writes the archive and the saved game again, so no case depends on what the
        // one before left.
        ASSERT_TRUE(writeHeroes(heroes));
        if (c.readableSave) writeHeaderSave("Brenna", *header);
        else writeSave("Brenna");
        core::savePreselectedHero("Brenna");
        open();
        if (c.start == Start::Continue) {
            press(frontend::kHeroContinueButton);
        } else {
            // Deleting takes two steps: the yes-or-no question first, and the password only after
            // Yes.
            press(frontend::kHeroDeleteButton);
            ASSERT_TRUE(manager.isScreenOpen(frontend::kInfoDialogScreen));
            ui::InterfaceEvent yes = click(frontend::kInfoYesButton);
            frontend::onInfoDialogEvent(yes);
        }
        ASSERT_TRUE(manager.isScreenOpen(frontend::kHeroPasswordScreen));
        EXPECT_FALSE(manager.isScreenOpen(frontend::kContinueScreen));
        // Neither the question nor the waiting password dialog may have touched the archive; the
        // hero goes only once the password is accepted.
        EXPECT_TRUE(rules::heroArchiveHolds("Brenna"));
        manager.setEditFieldText(frontend::kHeroPasswordScreen, frontend::kHeroPasswordField, 0, "sECRET");
        ui::InterfaceEvent ok = click(frontend::kHeroPasswordOk);
        frontend::onHeroPasswordEvent(ok);
        EXPECT_FALSE(manager.isScreenOpen(frontend::kHeroPasswordScreen));
        if (c.dialogAfter >= 0) {
            EXPECT_TRUE(manager.isScreenOpen(c.dialogAfter));
            EXPECT_FALSE(frontend::heroSelectActive());
            // Only the readable case gets this far, so its title proves that the header was read
            // after the password and belongs to Brenna's save.
            EXPECT_EQ(labelText(frontend::kContinueScreen, frontend::kContinueTexts, 0), "Brenna  -  Green Vale");
            ui::InterfaceEvent cancel = click(frontend::kContinueCancelButton);
            frontend::onContinueEvent(cancel);
        } else if (c.start == Start::Continue) {
            // The saved game cannot be read: the message says so until it is closed.
            ASSERT_TRUE(manager.isScreenOpen(frontend::kMessageScreen));
            EXPECT_FALSE(frontend::heroSelectActive());
            ui::InterfaceEvent closeMessage = click(frontend::kMessageCentreButton);
            frontend::onMessageScreenEvent(closeMessage);
        }
        EXPECT_TRUE(frontend::heroSelectActive());
        EXPECT_EQ(rules::heroArchiveHolds("Brenna"), c.heroKept);
        // After the deletion Anna is the only hero left, so the selection has to show her.
        EXPECT_EQ(shownName(), c.heroKept ? "Brenna" : "Anna");
    }
}

// Works on plain memory and needs neither the fixture nor a display.
TEST(SaveThumbnail, CopiesWhatTheGraphicHolds) {
    std::vector<uint16_t> thumbnail(frontend::kThumbnailWidth * frontend::kThumbnailHeight);
    // The thumbnail is stored row by row, so pixel (0, 1) lies one full thumbnail width after
    // pixel (0, 0).
    const auto put = [&](int x, int y, uint16_t p) { thumbnail[static_cast<size_t>(y) * frontend::kThumbnailWidth + static_cast<size_t>(x)] = p; };
    put(0, 0, 0xFFFF);
    put(1, 0, 0xF81F);
    put(0, 1, 0x07E0);
    put(9, 0, 0x1234);  // past a 4-pixel-wide graphic
    struct Case {
        bool rgb555;
        uint16_t first, second, below;
    };
    // In the second case each pixel goes from 5-6-5 to 5-5-5 bits: red and green move down one
    // place, green drops its lowest bit and blue stays. So 0xF81F becomes 0x7C1F and 0xFFFF
    // becomes 0x7FFF.
    for (const Case& c : {Case{false, 0xFFFF, 0xF81F, 0x07E0}, Case{true, 0x7FFF, 0x7C1F, 0x03E0}}) {
        SCOPED_TRACE(c.rgb555);
        // A graphic of 4 x 2 pixels at a pitch of 6 pixels; the guard after each row stays.
        std::vector<uint16_t> pixels(6 * 2 + 6, 0xAAAA);
        // The pitch of 12 bytes is 6 pixels, so the second row starts at pixels[6], where
        // thumbnail pixel (0, 1) must land.
        frontend::copySaveThumbnail(thumbnail, pixels.data(), 12, 4, 2, c.rgb555);
        EXPECT_EQ(pixels[0], c.first);
        EXPECT_EQ(pixels[1], c.second);
        EXPECT_EQ(pixels[6], c.below);
        // Index 4 is the first guard pixel after the four visible ones, and index 12 is where a
        // third row would begin. The thumbnail holds 0 at both matching places, so a copy that ran
        // too far would replace the 0xAAAA.
        EXPECT_EQ(pixels[4], 0xAAAA);
        EXPECT_EQ(pixels[12], 0xAAAA);
    }
}

}  // namespace
