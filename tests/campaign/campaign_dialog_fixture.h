/*
 * Lets tests drive the campaign's dialogs with made-up events and read the outcome from control
 * states, texts and recorded questions. SetUp points the global archive and interface pointers at
 * the fixture's own members, and TearDown clears them again. A derived fixture calls this SetUp
 * before its own preparation and this TearDown after its own cleaning up.
 */
#pragma once
// The demo installation in a temporary folder as the working folder, a documents folder with the
// user's hero archive, the demo interface opened without a display, the campaign map's window
// open, and the front end's message screen replaced by a recorder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_screens.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "datakit/hero_file_writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "ui/interface_manager.h"

namespace campaigntest {

// One recorded call of the message hook. The texts are copied, so they stay readable after the
// caller's buffers are gone.
struct AskedQuestion {
    std::string title, lines[3], left, right;
    campaign::CampaignMessageResult result = nullptr;
};

class CampaignDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The overrides come before any folder is set up, so that user files land in temporary
        // folders rather than in the real ones.
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        platform::setConfigFolderOverride(config.path());
        ASSERT_TRUE(datakit::writeDemoSet(install.path()));
        ASSERT_TRUE(datakit::writeDemoItemsAndHeroes(install.path()));
        // Entered only once the demo files are written; the relative paths used from here on start
        // in the installation.
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        core::setupUserFolders(true);
        ASSERT_TRUE(platform::copyFile(install / "Data/Data.xcr", platform::resolvePath(rules::heroArchivePath()), true));
        ASSERT_TRUE(archives.initArchiveManager());
        core::appGlobals().archives = &archives;
        manager.setLanguageFolder((install.path() + "/English/").c_str());
        ASSERT_TRUE(manager.readInterfaceFile((install / "Orm4Int35.xci").c_str())) << manager.lastError;
        core::appGlobals().interface = &manager;
        // Campaign, map view, hero and recorder are global and outlive a test, so each is reset
        // here as well.
        campaign::resetCampaign();
        campaign::campaignMapView() = campaign::CampaignMapView{};
        campaign::campaignMapView().inputEnabled = true;
        rules::currentHero().clear();
        asked().clear();
        closedQuestions() = 0;
        campaign::CampaignHooks& hooks = campaign::campaignHooks();
        hooks.showMessage = [](const char* title, const char* l1, const char* l2, const char* l3, const char* left,
                               const char* right, campaign::CampaignMessageResult result) {
            // A question with one button may pass null for right, and a std::string can't be built
            // from null. The other texts are stored unchecked and must not be null.
            asked().push_back({title, {l1, l2, l3}, left, right ? right : "", result});
            return true;
        };
        hooks.closeMessage = [] { ++closedQuestions(); };
        campaign::installCampaignScreens();
        ASSERT_TRUE(manager.openScreen(campaign::kCampaignMapScreen, 0, 0, campaign::kCampaignMapDepth, campaign::campaignMapEvents));
    }
    void TearDown() override {
        // Screens are closed while the global pointers are still set, so that closing code can
        // still use them.
        manager.closeInterface();
        core::appGlobals().interface = nullptr;
        core::appGlobals().archives = nullptr;
        archives.closeAllArchives();
        campaign::campaignHooks() = campaign::CampaignHooks{};
        campaign::campaignDialogOpeners() = campaign::CampaignDialogOpeners{};
        campaign::resetCampaign();
        rules::currentHero().clear();
        // Leaves the installation folder before the fixture's members, and the folder with them,
        // are destroyed.
        here.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
        platform::setConfigFolderOverride("");
    }

    // A static inside a function, because the capture-free hooks have no fixture object to reach.
    // SetUp empties it for the next test.
    static std::vector<AskedQuestion>& asked() {
        static std::vector<AskedQuestion> questions;
        return questions;
    }
    static int& closedQuestions() {
        static int count = 0;
        return count;
    }
    // Only builds the event; the test passes it to the handler it wants to exercise.
    static ui::InterfaceEvent event(int kind, int control, int index = 0, int x = 0, int y = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        e.x = x;
        e.y = y;
        return e;
    }
    // A missing control gives -99, which matches neither 0 (enabled) nor 3, the state of the map's
    // menu button while a dialog is open.
    int state(int screen, int control, int index = 0) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        return c ? c->state : -99;
    }
    // "(none)" tells a missing control from one whose text is empty.
    std::string text(int screen, int control, int index = 0) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        return c ? c->text : "(none)";
    }
    std::string statusLine() { return text(campaign::kCampaignMapScreen, campaign::kMapStatusLine); }

    // The folders are declared first and so destroyed last, after the archives and the interface
    // that read from them.
    testsupport::TempFolder install, documents, temp, config;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    core::ArchiveManager archives;
    ui::InterfaceManager manager;
};

}  // namespace campaigntest
