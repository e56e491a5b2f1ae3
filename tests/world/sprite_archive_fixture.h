#pragma once
// A test folder as the working folder, a manual clock and an archive manager of the test's own,
// for tests that write sprite archives and read them through the main sprite set.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"

namespace testsupport {

class SpriteArchiveTest : public ::testing::Test {
protected:
    SpriteArchiveTest() : working_(folder_.path()) {
        platform::setTempFolderOverride(folder_ / "");
        platform::setClock(&clock_);
        archives_.initArchiveManager();
        core::appGlobals().archives = &archives_;
    }
    ~SpriteArchiveTest() override {
        gfx::releaseMainSpriteSet();
        core::appGlobals().archives = nullptr;
        platform::setClock(nullptr);
        platform::setTempFolderOverride("");
    }

    TempFolder folder_;
    ScopedWorkingFolder working_;
    platform::ManualClock clock_{5000};
    core::ArchiveManager archives_;
};

}  // namespace testsupport
