#pragma once
// An empty hero archive in a user folder of the test's own (documents and temporary folders set
// aside for the test), opened through an archive manager that the program uses meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "support/temp_folder.h"

namespace testsupport {

struct UserHeroArchive {
    // Call from SetUp (it asserts).
    void open() {
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        core::setupUserFolders(true);
        ASSERT_TRUE(archives.initArchiveManager());
        core::appGlobals().archives = &archives;
        path = platform::resolvePath(rules::heroArchivePath());
        ASSERT_TRUE(datakit::writeArchive(path, {}));
    }
    void close() {
        core::appGlobals().archives = nullptr;
        archives.closeAllArchives();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> content;
        EXPECT_TRUE(platform::readWholeFile(path, content));
        return content;
    }

    TempFolder documents, temp;
    core::ArchiveManager archives;
    std::string path;
};

}  // namespace testsupport
