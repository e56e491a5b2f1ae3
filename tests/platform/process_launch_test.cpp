// Starting a program detached: it runs in the folder given, leads a session of its own, holds none
// of this program's descriptors beyond the standard three, and a program that cannot run says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process_launch.h"
#include "support/file_wait.h"
#include "support/temp_folder.h"

namespace {

constexpr int kOurDescriptor = 57;

using testsupport::waitForFile;

// A program that writes where it ran, whether it leads its session and whether it holds our
// descriptor, into a mark file of its working folder.
std::string writeReporter(const testsupport::TempFolder& folder, const char* name, mode_t mode) {
    const std::string path = folder.write(name,
                                          "#!/bin/sh\n"
                                          "{\n"
                                          "  pwd\n"
                                          "  if [ \"$(cut -d' ' -f6 /proc/$$/stat)\" = \"$$\" ]; then echo leader; else echo member; fi\n"
                                          "  if [ -e /proc/$$/fd/57 ]; then echo inherited; else echo closed; fi\n"
                                          "} > mark.tmp && mv mark.tmp mark.txt\n");
    chmod(path.c_str(), mode);
    return path;
}

TEST(ProcessLaunch, RunsDetachedInItsFolderWithoutOurDescriptors) {
    testsupport::TempFolder install, elsewhere;
    const std::string program = writeReporter(install, "Reporter.exe", 0755);
    // A descriptor of ours that a child would inherit unless it is closed for it.
    const int file = open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(dup2(file, kOurDescriptor), kOurDescriptor);
    close(file);
    testsupport::ScopedWorkingFolder moved(elsewhere.path());
    int error = -1;
    EXPECT_TRUE(platform::startDetachedProgram(program, install.path(), &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(waitForFile(install / "mark.txt"), install.path() + "\nleader\nclosed\n");
    close(kOurDescriptor);
}

TEST(ProcessLaunch, AProgramThatCannotRunIsReported) {
    testsupport::TempFolder install;
    const std::string runnable = writeReporter(install, "Runnable.exe", 0755);
    const std::string plain = writeReporter(install, "Plain.exe", 0644);
    struct Case {
        std::string program, folder;
        int error;
    };
    const Case cases[] = {
        {install / "Missing.exe", install.path(), ENOENT},
        {plain, install.path(), EACCES},
        {runnable, install / "no such folder", ENOENT},
        {"", install.path(), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " in " + c.folder);
        int error = 0;
        EXPECT_FALSE(platform::startDetachedProgram(c.program, c.folder, &error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
