// The built program started as a user starts it, without a display: every start-up failure is
// shown on stderr, logged and ends with a non-zero status; a second instance leaves the first
// one's files alone; a termination signal during start-up shuts down in order.
#include "datakit/demo_set.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr const char* kProgram = VALDREKON_PROGRAM;
constexpr int kExitTimeoutMs = 60000;  // sanitizer builds start slowly on a busy machine

// One user's machine: an installation folder, documents, settings, temporary and runtime folders.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run"}) root.makeFolder(name);
    }

    std::map<std::string, std::string> environment() const {
        return {{"HOME", root / "home"},        {"XDG_DOCUMENTS_DIR", documents},     {"XDG_CONFIG_HOME", root / "home/config"},
                {"TMPDIR", root / "tmp"},       {"XDG_RUNTIME_DIR", root / "run"},    {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},                {"LSAN_OPTIONS", testsupport::programLeakOptions()}};
    }
    bool start(testsupport::ProgramProcess& process, const std::string& errorFile, const std::string& word = "NOSOUND") {
        return process.start(kProgram, {word}, root / "install", environment(), root / errorFile);
    }
    std::string read(const std::string& path) const {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string log() const { return read(documents + "/Morvanth Valdrekon III/Startup.log"); }
    static std::string lastLine(const std::string& text) {
        const size_t end = text.find_last_not_of('\n');
        if (end == std::string::npos) return {};
        const size_t begin = text.rfind('\n', end);
        return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1) + 1);
    }

    testsupport::TempFolder root;
    std::string documents = root / "home/Documents";
};

TEST_F(ProgramTest, StartUpFailuresAreShownLoggedAndEndWithAFailureStatus) {
    enum Setup { kNoData, kMissingLanguage, kDamagedCatalogue, kDamagedArchive, kUnwritableDocuments };
    struct Case {
        const char* name;
        Setup setup;
        const char* word;
        const char* said;  // a part of the message on stderr (and in the log when it can be written)
        bool logged;
    };
    const Case cases[] = {
        {"no data", kNoData, "NOSOUND", "GameSpeech.xcr", true},
        {"language folder missing", kMissingLanguage, "GERMAN", "German\\GameSpeech.xcr", true},
        {"damaged catalogue", kDamagedCatalogue, "NOSOUND", "graphics catalogue \"Orm4Gfx35.xcg\" is damaged", true},
        {"damaged archive", kDamagedArchive, "NOSOUND", "Quest.xcr", true},
        {"unwritable documents", kUnwritableDocuments, "NOSOUND", "documents folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::removeFolderTree(root / "install");
        platform::removeFolderTree(root / "home/Documents");
        root.makeFolder("install");
        root.makeFolder("home/Documents");
        if (c.setup != kNoData) {
            ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
        }
        if (c.setup == kDamagedCatalogue) root.write("install/Orm4Gfx35.xcg", "not a catalogue");
        if (c.setup == kDamagedArchive) root.write("install/Quest.xcr", "not an archive header at all");
        if (c.setup == kUnwritableDocuments) {
            // A plain file where the documents folder should be: no one, not even root, makes the
            // game's folder in it.
            platform::removeFolderTree(root / "home/Documents");
            root.write("home/Documents", "");
        }
        testsupport::ProgramProcess program;
        ASSERT_TRUE(start(program, "stderr.txt", c.word));
        const std::optional<int> status = program.wait(kExitTimeoutMs);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_EQ(*status, 1);
        const std::string errors = read(root / "stderr.txt");
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        if (c.logged) {
            const std::string line = lastLine(log());
            EXPECT_EQ(line.rfind("Start-up failed: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.said), std::string::npos) << line;
        }
    }
}

TEST_F(ProgramTest, SecondInstanceSaysSoAndLeavesTheFirstOnesLogAlone) {
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    testsupport::ProgramProcess first;
    ASSERT_TRUE(start(first, "first.txt"));
    ASSERT_TRUE(testsupport::waitUntil(kExitTimeoutMs, [&] { return log().find("Enter through main menu...") != std::string::npos; }))
        << read(root / "first.txt") << log();
    const std::string running = log();

    testsupport::ProgramProcess second;
    ASSERT_TRUE(start(second, "second.txt"));
    EXPECT_EQ(second.wait(kExitTimeoutMs), std::optional<int>(1));
    EXPECT_NE(read(root / "second.txt").find("already running"), std::string::npos) << read(root / "second.txt");
    EXPECT_EQ(log(), running) << "the running instance's log was not touched";

    ASSERT_TRUE(first.signal(SIGTERM));
    EXPECT_EQ(first.wait(kExitTimeoutMs), std::optional<int>(0));
    const std::string closed = log();
    EXPECT_EQ(closed.rfind(running, 0), 0u) << "the first run's lines stay in front";
    EXPECT_NE(closed.find("Game Successfully shut down!"), std::string::npos);
}

TEST_F(ProgramTest, TerminationDuringStartUpShutsDownInOrder) {
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        platform::removeFolderTree(documents + "/Morvanth Valdrekon III");  // the last run's log
        testsupport::ProgramProcess program;
        ASSERT_TRUE(start(program, "stderr.txt"));
        // The log's header is written in the program's first moments; phase one then waits half a
        // second, so the signal most likely comes before the window exists.
        ASSERT_TRUE(testsupport::waitUntil(kExitTimeoutMs, [&] { return !log().empty(); }));
        ASSERT_TRUE(program.signal(signal));
        EXPECT_EQ(program.wait(kExitTimeoutMs), std::optional<int>(0));
        const std::string text = log();
        EXPECT_NE(text.find("Closing game down"), std::string::npos) << text;
        EXPECT_EQ(lastLine(text), std::string(80, '-'));
        EXPECT_NE(text.find("Game Successfully shut down!"), std::string::npos);
    }
}

}  // namespace
