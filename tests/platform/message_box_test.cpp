// Message boxes: the window's text broken into lines that fit a small screen, stderr's whole.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(MessageBoxText, BreaksAtSpacesThenAfterFolderSeparatorsThenAnywhere) {
    struct Case {
        const char* text;
        int columns;
        const char* wrapped;
    };
    const Case cases[] = {
        {"short enough", 20, "short enough"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"one two  three", 7, "one two\nthree"},             // spaces at a break go
        {"first line\nsecond", 40, "first line\nsecond"},     // the text's own breaks stay
        {"see /home/someone/Documents/Game/Startup.log now", 16, "see\n/home/someone/\nDocuments/Game/\nStartup.log now"},
        {"C:\\My Documents\\Game", 12, "C:\\My\nDocuments\\\nGame"},
        {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
        {"", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::wrapMessageText(c.text, c.columns), c.wrapped) << c.text;
}

std::string& shownText() {
    static std::string text;
    return text;
}

// The documents folder's message as the start-up gives it: the window's lines fit, and every
// word of it is there.
TEST(MessageBoxText, TheWindowGetsLinesThatFitAndStderrTheWholeText) {
    const std::string text =
        "Cannot write /home/someone/Documents/Morvanth Valdrekon III/Startup.log: the documents folder "
        "/home/someone/Documents must be writable (it keeps the log, saved games and heroes; XDG_DOCUMENTS_DIR "
        "names another).";
    platform::setMessageBoxPresenter([](const char*, const char* shown) { shownText() = shown; });
    testing::internal::CaptureStderr();
    platform::showMessageBox("Morvanth Valdrekon III", text.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::setMessageBoxPresenter(nullptr);
    EXPECT_EQ(errors, "Morvanth Valdrekon III: " + text + "\n");
    std::istringstream lines(shownText());
    std::string joined;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_LE(line.size(), static_cast<size_t>(platform::kMessageBoxColumns)) << line;
        const bool glued = !joined.empty() && (joined.back() == '/' || joined.back() == '\\');
        joined += (joined.empty() || glued ? "" : " ") + line;
    }
    EXPECT_GE(count, 4);
    EXPECT_EQ(joined, text);
}

}  // namespace
