/*
 * Builds a small working front end for each test: temporary folders, written demo data, a display,
 * an interface manager and a hero archive. SetUp creates them in order of dependency and publishes
 * the display, manager and archives through the application globals. Tests then send events and
 * read control states back from the manager. TearDown resets the process-wide settings, since
 * later tests may run in the same process.
 */
#pragma once
// The demo interface and graphics over a headless display, a documents folder whose hero archive
// holds "Aldric" (listed) and "Hidden" (an entry the name index does not list), for the hero
// screens' tests. Typing goes through the interface as character messages.
#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/hero_file_writer.h"
#include "datakit/interface_writer.h"
#include "frontend/create_hero_screen.h"
#include "frontend/hero_appearance_screen.h"
#include "frontend/message_screen.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace frontendtest {

class HeroScreensFixture : public ::testing::Test {
protected:
    // The folder overrides come first, so paths resolved later in the setup already lead into the
    // temporary folders. A failed ASSERT leaves SetUp early; GoogleTest then skips the test body
    // but still runs TearDown, which can therefore meet a half-built fixture.
    void SetUp() override {
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        platform::setConfigFolderOverride(config.path());
        const std::string root = harness.folder.path();
        harness.folder.makeFolder("English");
        ASSERT_TRUE(datakit::writeDemoGraphics(root) && datakit::writeDemoInterface(root));
        ASSERT_TRUE(harness.archives.initArchiveManager());
        ASSERT_GE(harness.archives.openArchive((harness.folder / "Assets/Graphixs.xcr").c_str(), false, true), 0);
        here = std::make_unique<testsupport::ScopedWorkingFolder>(root);
        harness.display = std::make_unique<gfx::Display>();
        const std::string catalogue = harness.folder / "Orm4Gfx35.xcg";
        gfx::DisplayOpenParams params;
        params.catalogue = catalogue.c_str();
        params.mode = 1;
        params.archives = &harness.archives;
        params.cacheBudget = 18000000;
        params.windowClass = "KTRClass";
        params.title = "Hero screens";
        ASSERT_TRUE(harness.display->openDisplay(params));
        harness.display->stopPresentThread();
        manager.setLanguageFolder((root + "/English/").c_str());
        ASSERT_TRUE(manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw));
        core::appGlobals().display = harness.display.get();
        core::appGlobals().interface = &manager;
        core::appGlobals().archives = &harness.archives;
        core::setupUserFolders(true);
        ASSERT_TRUE(writeHeroArchive());
        rules::currentHero().clear();
    }
    void TearDown() override {
        if (frontend::isHeroAppearanceOpen()) frontend::closeHeroAppearance();
        manager.closeInterface();
        // The globals point at members of this fixture, which GoogleTest destroys after each test,
        // so they are nulled before they can dangle.
        core::appGlobals().display = nullptr;
        core::appGlobals().interface = nullptr;
        core::appGlobals().archives = nullptr;
        // A test may have switched the revision, and with it the record size; the next SetUp
        // writes its heroes under whatever is set here.
        core::setRevision(core::RevisionId::Current);
        core::languageSelection().number = 0;
        here.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
        platform::setConfigFolderOverride("");
    }

    static bool writeHeroArchive() {
        const int32_t attributes[4] = {5, 5, 5, 5};
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const char* name : {"Aldric", "Hidden"}) {
            const rules::HeroRecord hero = datakit::readyMadeHero(name, 0, 0, 0x01020304u, attributes);
            // Only the first size() bytes of the raw record are stored, and that length depends on
            // the revision in force.
            entries.push_back({std::string(name) + ".hro", {hero.raw, hero.raw + rules::HeroRecord::size()}});
        }
        entries.push_back({"data.dat", datakit::heroNameIndexBytes({"Aldric.hro"})});
        return datakit::writeArchive(platform::resolvePath(rules::heroArchivePath()), entries);
    }

    void type(const char* text) {
        for (const char* p = text; *p; ++p) {
            // The cast to an unsigned byte keeps a character above 0x7F from being sign-extended:
            // 0xE4 arrives as 228, not as a huge value made from -28.
            manager.translateWindowMessage(harness.display->mainWindowHandle(), platform::WM_CHAR,
                                           static_cast<uint8_t>(*p), 0);
        }
    }
    static ui::InterfaceEvent click(int control, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventClick;
        e.control = control;
        e.index = index;
        e.x = 300;
        e.y = 300;
        return e;
    }
    // A missing control gives -99, so a test expecting state 0 or 3 fails instead of passing by
    // accident.
    int state(int screen, int control, int index = 0) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        return c ? c->state : -99;
    }

    // Members are destroyed in reverse order, so the manager goes before the harness that owns its
    // display and folder.
    gfxtest::DisplayHarness harness;
    testsupport::TempFolder documents, temp, config;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    ui::InterfaceManager manager;
};

}  // namespace frontendtest
