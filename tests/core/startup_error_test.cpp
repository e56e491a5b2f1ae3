/*
 * Checks which message box a recorded start-up error produces. The fixture parses a small set of
 * game texts into the global text table and installs a presenter that stores boxes in a shared
 * vector instead of opening windows. A test records a code with setStartupError, calls
 * showStartupError and then reads the vector. The error record, texts, revision and presenter are
 * process-wide, so TearDown puts them back for the next test.
 */
#include "core/startup_error.h"

#include "core/game_text.h"
#include "core/revision.h"
#include "datakit/game_text_writer.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> shown;
void recordBox(const char* caption, const char* text) { shown.emplace_back(caption, text); }

class StartupErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Codes 6 and 7 have two wordings here, 747 and 748 for the current revision and 735 and
        // 736 for the earlier one, so the text shown tells which id was picked.
        const std::string texts = datakit::gameTextFileContent(
            {{351, "Start-up failed"}, {352, "Cannot open %s"}, {353, "No sound engine"}, {354, "No sound channels"},
             {356, "No interface"}, {735, "Old fonts"}, {736, "Old key"}, {747, "No fonts"}, {748, "No key"}},
            800);
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        core::startupError() = core::StartupError{};
        shown.clear();
        platform::setMessageBoxPresenter(recordBox);
    }
    void TearDown() override {
        platform::setMessageBoxPresenter(nullptr);
        core::startupError() = core::StartupError{};
        core::setRevision(core::RevisionId::Current);
        core::freeGameText();
    }
    // The box shown for a fresh record of the code, or an empty pair when none is shown.
    static std::pair<std::string, std::string> boxFor(int code, const char* name = nullptr) {
        core::startupError() = core::StartupError{};
        shown.clear();
        core::setStartupError(code, name);
        // Pending must be set even for a code that has no text and therefore shows no box.
        EXPECT_TRUE(core::startupError().pending) << code;
        core::showStartupError();
        return shown.empty() ? std::pair<std::string, std::string>{} : shown.back();
    }
};

TEST_F(StartupErrorTest, EachCodeShowsItsTextAndOthersOnlyMarkAnErrorPending) {
    struct Case {
        int code;
        const char* message;  // empty: no box
    };
    const Case cases[] = {{1, "Cannot open Quest.xcr"}, {2, "No sound engine"}, {4, "No sound channels"}, {5, "No interface"},
                          {6, "No fonts"}, {7, "No key"}, {3, ""}, {0, ""}, {8, ""}, {-1, ""}};
    for (const Case& c : cases) {
        const auto box = boxFor(c.code, "Quest.xcr");
        EXPECT_EQ(box.second, c.message) << c.code;
        EXPECT_EQ(box.first, c.message[0] ? "Start-up failed" : "") << c.code;
        if (!c.message[0]) {
            EXPECT_STREQ(core::startupError().caption, "") << c.code;
            EXPECT_STREQ(core::startupError().message, "") << c.code;
        }
    }
    // The two codes are recorded again after the switch; TearDown returns the revision to Current.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(boxFor(6).second, "Old fonts");
    EXPECT_EQ(boxFor(7).second, "Old key");
}

TEST_F(StartupErrorTest, ACodeWithoutTextKeepsTheErrorRecordedBefore) {
    core::setStartupError(2, nullptr);
    // Code 9 has no text, so the caption and message of code 2 must survive and the single box
    // still shows them.
    core::setStartupError(9, nullptr);
    core::showStartupError();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Start-up failed");
    EXPECT_EQ(shown[0].second, "No sound engine");
}

}  // namespace
