// The message window of the scenario steps: its text from the data folder or the language's cfg
// (cut to 399 characters, trailing blanks gone, bare names only), the two layouts beside and under
// the picture, and its answer (command 460) when closed in play but not when swept away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_line.h"
#include "support/temp_folder.h"
#include "ui/game_screen.h"
#include "ui/popup_fixture.h"
#include "ui/tutorial_window.h"
#include "world/unit_services.h"

namespace {

constexpr int kPress = 1, kRelease = 2, kKey = 5, kEscape = 27;

class SentCommands : public world::UnitServices {
public:
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    struct Sent {
        uint16_t code;
        std::vector<uint8_t> payload;
    };
    std::vector<Sent> sent;
};

class TutorialMessageWindow : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        folder_.write("English/Tutorial.cfg", "[CFGONLY_TEXT] From the cfg.  \n[TWICE_TEXT] The cfg line.\n");
        world::setUnitServices(&commands_);
        ui::gameScreen().screenOpen = 1;
    }
    void TearDown() override {
        if (view_) slot().closePopup();
        world::setUnitServices(nullptr);
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    static std::string textOf(const std::string& name) {
        char text[ui::kTutorialTextSize];
        ui::readTutorialText(name, text);
        return text;
    }

    testsupport::TempFolder folder_;
    testsupport::ScopedWorkingFolder inFolder_{folder_.path()};
    SentCommands commands_;
};

TEST_F(TutorialMessageWindow, ReadsItsTextFromTheDataFolderOrTheCfg) {
    std::string words;
    while (words.size() < 1000) words += "word ";
    words.resize(1000);
    folder_.write("Data/LONG.txt", words);
    folder_.write("Data/TWICE.txt", "The data file.\r\n \t\n  ");
    folder_.write("Data/BLANK.txt", "   \n\n");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"LONG", words.substr(0, 399)},
        {"TWICE", "The data file."},  // the data folder first, trailing blanks and breaks gone
        {"CFGONLY", "From the cfg."},
        {"BLANK", ""},
        {"MISSING", ""},
        {"../Data/TWICE", ""},  // not a bare name
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(textOf(c.name), c.text) << c.name;
}

TEST_F(TutorialMessageWindow, LaysItsTextOutBesideAndUnderThePicture) {
    // Eight pixels a character: three words of "abcd" fit beside the picture, seven across.
    const auto text = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += "abcd ";
        return t;
    };
    struct Line {
        int index, x, y;
    };
    const struct {
        const char* name;
        int language;
        int words;
        int font, count;
        std::vector<Line> lines;
    } cases[] = {
        {"13 lines, full", 0, 60, 19, 13, {{0, 217, 72}, {8, 217, 232}, {9, 70, 252}, {12, 70, 312}}},
        {"13 lines, one word under the picture stays beside it", 0, 28, 19, 10, {{9, 217, 252}}},
        {"16 lines", 1, 60, 20, 15, {{10, 217, 232}, {11, 70, 248}, {12, 70, 262}, {14, 70, 294}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::languageSelection().number = static_cast<int16_t>(c.language);
        folder_.write("Data/LAYOUT.txt", text(c.words));
        ui::TutorialWindow window("LAYOUT", false, 0, 0);
        EXPECT_EQ(window.layout.font, c.font);
        EXPECT_EQ(window.layout.count, c.count);
        for (const Line& l : c.lines) {
            EXPECT_EQ(window.layout.lines[l.index].x, l.x) << l.index;
            EXPECT_EQ(window.layout.lines[l.index].y, l.y) << l.index;
        }
    }
}

TEST_F(TutorialMessageWindow, AnswersWhenClosedInPlayAndNotWhenSweptAway) {
    const std::vector<uint8_t> answer = {7, 0, 0, 0, 2, 0, 0, 0};  // trigger 7, slot 2
    ASSERT_NE(ui::openTutorialWindow("TWICE", true, 7, 2), nullptr);
    const ui::PopupWindow* window = ui::openPopupWindow();
    EXPECT_EQ(window->x, 350);
    EXPECT_EQ(window->y, 24);
    // A click inside, off the close button, keeps it.
    slot().buttonDown(event(kPress, window->x + 200, window->y + 200));
    slot().buttonUp(event(kRelease, window->x + 200, window->y + 200));
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupTutorial);
    slot().key(event(kKey, 0, 0, kEscape));
    EXPECT_EQ(ui::openPopupKind(), -1);
    ASSERT_EQ(commands_.sent.size(), 1u);
    EXPECT_EQ(commands_.sent[0].code, 460);
    EXPECT_EQ(commands_.sent[0].payload, answer);

    // The close button of a window that asks nothing; then one swept away with the game.
    ASSERT_NE(ui::openTutorialWindow("TWICE", false, 7, 2), nullptr);
    window = ui::openPopupWindow();
    slot().buttonDown(event(kPress, window->x + 90, window->y + 355));
    slot().buttonUp(event(kRelease, window->x + 90, window->y + 355));
    EXPECT_EQ(ui::openPopupKind(), -1);
    ASSERT_NE(ui::openTutorialWindow("TWICE", true, 7, 2), nullptr);
    ui::gameScreen().screenOpen = 0;
    view_.reset();
    view::gameView() = nullptr;
    EXPECT_EQ(commands_.sent.size(), 1u);
}

}  // namespace
