/*
 * Checks a log file that opens with a description of the machine and then takes indented lines,
 * and checks how log folders and numbered names are chosen. The fixture supplies a temporary
 * documents folder, a made-up machine and a manual clock, so header texts can be compared
 * literally. Tests write through a log object and read the file back from disk while that object
 * still exists, so a line has to reach the file without waiting for the log to close. Text after
 * the header is compared apart from it, which relies on the header's fixed number of lines.
 */
#include "core/log_file.h"

#include "platform/files.h"
#include "support/fake_system_probe.h"

#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::SystemFixture;

// The same rule opens and closes the header and is what the separator operation writes.
const std::string kDashes(80, '-');
// Two rules with nine lines of facts between them. A line added to the header must be counted here
// too, or body() would return part of the header.
constexpr int kHeaderLines = 11;

// A newline at the very end adds no empty last element, so the size equals the number of lines
// written. Whether the last line was terminated does not show here; body() is for that.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// '#' stands for a digit and '?' for a letter.
bool matchesLayout(const std::string& text, const std::string& layout) {
    // Layouts have a fixed width, so "9:05" does not pass for "##:##".
    if (text.size() != layout.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character tests are undefined for negative values, which a plain char can hold.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (layout[i] == '#' ? !std::isdigit(c) : layout[i] == '?' ? !std::isalpha(c) : c != layout[i]) return false;
    }
    return true;
}

class LogFileTest : public ::testing::Test {
protected:
    SystemFixture machine;

    std::string logText(const char* name) const { return machine.documents.read(std::string(core::kProductFolderName) + "/" + name); }
    // What follows the header.
    std::string body(const char* name) const {
        const std::string text = logText(name);
        size_t pos = 0;
        // Steps past one newline per header line. With fewer lines than that the result is empty,
        // and with nothing after the header pos equals the text's size, which substr accepts.
        for (int i = 0; i < kHeaderLines && pos != std::string::npos; ++i) {
            pos = text.find('\n', pos);
            if (pos != std::string::npos) ++pos;
        }
        return pos == std::string::npos ? std::string() : text.substr(pos);
    }
};

TEST_F(LogFileTest, HeaderDescribesTheMachineAndMeasuresWithoutRealSleep) {
    // Taken before the log is built, because building it writes the header and so runs the
    // measurement that moves the clock.
    const uint32_t before = machine.clock.milliseconds();
    core::LogFile log("Test.log", 3, true);
    const std::vector<std::string> lines = splitLines(logText("Test.log"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeaderLines));
    EXPECT_EQ(lines[0], kDashes);
    EXPECT_EQ(lines[1], "Logfile:    " + machine.documents.path() + "/Morvanth Valdrekon III/Test.log") << "the path on this system";
    // The file shows the path as this system spells it, while path() keeps the backslash form.
    EXPECT_EQ(log.path(), machine.documents.path() + "\\Morvanth Valdrekon III\\Test.log");
    // The local time of the manual clock's wall time; seconds do not depend on the time zone.
    EXPECT_TRUE(matchesLayout(lines[2], "Created on: ##:##:##  -  ???, ??? ##, 2004")) << lines[2];
    EXPECT_EQ(lines[3], "CPU Type:   Intel(R) Test Processor 2.50GHz");
    EXPECT_EQ(lines[4], "CPU Speed:  Intel 2.5 GHz");
    EXPECT_EQ(lines[5], "CPU MMX:    1");
    EXPECT_EQ(lines[6], "CPU Dual:   0");
    EXPECT_EQ(lines[7], "Memory:     256 Mb");
    EXPECT_EQ(lines[8], "OS:         Windows XP");
    EXPECT_EQ(lines[9], "DirectX:    DirectX 9.0");
    EXPECT_EQ(lines[10], kDashes);
    // The clock was measured over at least a second of the manual clock.
    EXPECT_GE(machine.clock.milliseconds() - before, 1000u);
}

TEST_F(LogFileTest, HeaderIsCompletedWhenTheProcessorMeasurementEndsKeepingLaterLines) {
    machine.probe.processors = 8;
    std::mutex guard;
    std::condition_variable released;
    bool go = false;
    // Holds the measurement until the test sets go, so the log is sure to be opened while it is
    // unfinished. It has to run on a thread of its own, or starting it would block right here.
    machine.probe.onIdentify = [&] {
        std::unique_lock<std::mutex> hold(guard);
        // The condition covers a wake-up without cause, and also go being set before the wait
        // begins.
        released.wait(hold, [&] { return go; });
    };
    core::startCpuIdentification(nullptr);
    core::LogFile log("Test.log", 3, true);
    logPrintf(log, "written while measuring");
    std::vector<std::string> lines = splitLines(logText("Test.log"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeaderLines + 1));
    EXPECT_EQ(lines[3], "CPU Type:   (being measured)");
    EXPECT_EQ(lines[4], "CPU Speed:  (being measured)");
    EXPECT_EQ(lines[5], "CPU MMX:    (being measured)");
    // The processor count does not depend on the measurement, so this line is final from the
    // start.
    EXPECT_EQ(lines[6], "CPU Dual:   1") << "eight processors";
    log.completeHeader();  // nothing to put in yet
    EXPECT_EQ(splitLines(logText("Test.log")), lines);
    {
        // go is changed under the mutex that the waiting thread checks it with; otherwise the
        // notification could fall between its check and its sleep and be lost.
        std::lock_guard<std::mutex> hold(guard);
        go = true;
    }
    released.notify_all();
    // The measurement has to be over before completeHeader() is called, since an earlier call
    // leaves the placeholders in place, as shown above.
    core::finishCpuIdentification();
    log.completeHeader();
    logPrintf(log, "written after");
    lines = splitLines(logText("Test.log"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kHeaderLines + 2));
    // The 16-character placeholder gives way to a name of 31 characters, so the lines logged in
    // the meantime have to move along and not be overwritten.
    EXPECT_EQ(lines[3], "CPU Type:   Intel(R) Test Processor 2.50GHz");
    EXPECT_EQ(lines[4], "CPU Speed:  Intel 2.5 GHz");
    EXPECT_EQ(lines[5], "CPU MMX:    1");
    EXPECT_EQ(lines[kHeaderLines], "written while measuring");
    EXPECT_EQ(lines[kHeaderLines + 1], "written after");
}

TEST_F(LogFileTest, HeaderRewritesTheFileAndResetsTheIndent) {
    core::LogFile log("Test.log", 4, true);
    logPrintf(log, "first");
    log.logControl(core::kLogIndent);
    // Starts the file over: "first" is gone, and "second" is written without the indent set before
    // this call.
    log.writeLogHeader();
    EXPECT_EQ(log.currentIndent(), 0);
    EXPECT_EQ(splitLines(logText("Test.log")).size(), static_cast<size_t>(kHeaderLines));
    logPrintf(log, "second");
    EXPECT_EQ(body("Test.log"), "second\n");
}

struct NewlineCase {
    bool autoNewline;
    const char* text;
    const char* written;
};

// With automatic newlines on, one is added only where the text does not already end in one, so an
// empty text still makes a line. With them off, the text is written as it is.
TEST_F(LogFileTest, NewlineRules) {
    const NewlineCase cases[] = {
        {true, "plain", "plain\n"},
        {true, "ends in newline\n", "ends in newline\n"},
        {true, "", "\n"},
        {false, "no newline", "no newline"},
        {false, "own newline\n", "own newline\n"},
    };
    for (const NewlineCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Opening the same name again starts a new file, so nothing of the previous case is left
        // in the body.
        core::LogFile log("Lines.log", 3, true);
        log.logControl(c.autoNewline ? core::kLogAutoNewlineOn : core::kLogAutoNewlineOff);
        logPrintf(log, "%s", c.text);
        EXPECT_EQ(body("Lines.log"), c.written);
    }
}

TEST_F(LogFileTest, IndentIsClampedAndPutBeforeEveryLineAndTheSeparator) {
    struct Case {
        int16_t step;
        std::vector<int> operations;
        int16_t indent;
    };
    // Operation 1 adds the step and 2 takes it away. The limit is applied at every operation and
    // the excess is forgotten: three steps of 100 stop at 255, and one step back gives 155, not
    // 200.
    const Case cases[] = {
        {3, {1, 1}, 6},
        {3, {1, 2, 2, 2}, 0},         // outdenting below zero stops at 0
        {100, {1, 1, 1}, 255},        // never more than 255 spaces
        {100, {1, 1, 1, 2}, 155},
        {3, {1, 0, 6, -1, 99}, 3},    // unknown operations do nothing
        {-5, {1}, 0},                 // a negative step cannot make the indent negative
    };
    for (const Case& c : cases) {
        core::LogFile log("Indent.log", c.step, true);
        for (int op : c.operations) log.logControl(op);
        EXPECT_EQ(log.currentIndent(), c.indent) << "step " << c.step;
    }

    core::LogFile log("Indent.log", 3, true);
    logPrintf(log, "top %d", 1);
    log.logControl(core::kLogIndent);
    logPrintf(log, "nested");
    log.logControl(core::kLogSeparator);
    log.logControl(core::kLogOutdent);
    logPrintf(log, "back");
    // The separator was written before the outdent, so it carries the three blanks of the nested
    // line.
    EXPECT_EQ(body("Indent.log"), "top 1\n   nested\n   " + kDashes + "\nback\n");
}

TEST_F(LogFileTest, LongTextIsCutAndStillGetsItsNewline) {
    core::LogFile log("Long.log", 2, true);
    log.logControl(core::kLogIndent);
    const std::string longText(6000, 'x');
    logPrintf(log, "%s", longText.c_str());
    // The limit covers the text alone: the two blanks of indent and the newline come on top of it.
    EXPECT_EQ(body("Long.log"), "  " + std::string(core::kMaxLogText, 'x') + "\n");
}

TEST_F(LogFileTest, DisabledLogWritesNothingAtAll) {
    core::LogFile log("Off.log", 3, false);
    logPrintf(log, "line");
    log.logControl(core::kLogSeparator);
    log.writeLogHeader();
    // The file must be absent, not merely empty, even after the header was asked for explicitly.
    EXPECT_FALSE(platform::fileExists(log.path()));
}

TEST_F(LogFileTest, LogFolderIsMadeInTheDocumentsFolderOnEveryRequest) {
    const std::string folder = core::logFolder();
    EXPECT_EQ(folder, machine.documents.path() + "\\Morvanth Valdrekon III");
    EXPECT_TRUE(platform::folderExists(machine.documents / core::kProductFolderName));
    // Removing the folder between the calls shows that the second call makes it again and does not
    // rely on the first.
    platform::removeFolderTree(machine.documents / core::kProductFolderName);
    EXPECT_EQ(core::logFolder(), folder);
    EXPECT_TRUE(platform::folderExists(machine.documents / core::kProductFolderName));
}

TEST_F(LogFileTest, MissingDocumentsFolderDropsLinesQuietly) {
    // The documents folder cannot be made below a plain file.
    const std::string blocker = machine.documents.write("blocker", "file");
    platform::setDocumentsFolderOverride(blocker + "/Documents");
    testsupport::TempFolder work;
    testsupport::ScopedWorkingFolder inWork(work.path());

    // The fallback path is returned even though no folder could be made for it, so callers still
    // get a usable text.
    EXPECT_EQ(core::logFolder(), "C:\\My Documents\\Morvanth Valdrekon III");
    core::LogFile log("Lost.log", 3, true);
    logPrintf(log, "lost");
    log.logControl(core::kLogSeparator);
    std::string name;
    // No number can be found taken without a folder, so the first one is given and the call still
    // succeeds.
    EXPECT_TRUE(core::numberedLogName("Valdrekon_Multiplayer_%03d.log", name));
    EXPECT_EQ(name, "Valdrekon_Multiplayer_000.log");
    // Nothing was written anywhere else, not in the working folder either.
    platform::FolderSearch search;
    platform::FindData found;
    // A drive-letter path is an ordinary relative name on some systems, so a stray file would turn
    // up here.
    EXPECT_FALSE(search.first(work.path() + "/*", found)) << found.name;
}

TEST_F(LogFileTest, NumberedLogNameTakesTheFirstFreeNumber) {
    struct Case {
        std::vector<int> present;
        const char* expected;
    };
    std::vector<int> all(1000);
    for (int i = 0; i < 1000; ++i) all[i] = i;
    // The search goes upwards and stops at the first gap: with 0 and 2 present it gives 001, not
    // 003.
    const Case cases[] = {
        {{}, "Valdrekon_Multiplayer_000.log"},
        {{0, 1, 2, 3, 4}, "Valdrekon_Multiplayer_005.log"},
        {{0, 2}, "Valdrekon_Multiplayer_001.log"},
        {all, "Valdrekon_Multiplayer_999.log"},  // all taken: the last is overwritten
    };
    for (const Case& c : cases) {
        // A new folder per case, so files made for one row do not occupy numbers in the next.
        testsupport::TempFolder documents;
        platform::setDocumentsFolderOverride(documents.path());
        for (int i : c.present) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/Valdrekon_Multiplayer_%03d.log", core::kProductFolderName, i);
            documents.write(name, "x");
        }
        std::string out = "stale";
        EXPECT_TRUE(core::numberedLogName("Valdrekon_Multiplayer_%03d.log", out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(LogFileTest, NumberedLogNameRefusesFormatsThatNameNoFile) {
    // A name with a separator would leave the log folder, and ".." names a folder. The output
    // starts as "stale" to show that a refusal clears it.
    for (const char* format : {"", "..", "sub\\Log_%03d.log", "sub/Log_%03d.log"}) {
        std::string out = "stale";
        EXPECT_FALSE(core::numberedLogName(format, out)) << format;
        EXPECT_EQ(out, "");
    }
    std::string out;
    EXPECT_FALSE(core::numberedLogName(nullptr, out));
}

TEST_F(LogFileTest, StartupLogIsOneObjectWithItsHeader) {
    core::LogFile& log = core::startupLog();
    // Equal addresses show that the second call hands back the same log and does not build
    // another.
    EXPECT_EQ(&log, &core::startupLog());
    EXPECT_EQ(log.path(), core::logFolder() + "\\Startup.log");
    EXPECT_EQ(log.indentStep(), 3);
    EXPECT_TRUE(log.enabled());
    EXPECT_EQ(splitLines(logText("Startup.log")).size(), static_cast<size_t>(kHeaderLines));
}

}  // namespace
