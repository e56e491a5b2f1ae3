// The information popup: where it sits, what HelpLevel and the editor do to it, its hide time,
// the texts and value line it keeps (cut to their fields) and where it draws them.
#include "overlay_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "datakit/game_text_writer.h"
#include "frontend/game_lifecycle.h"
#include "view/info_popup.h"

namespace {

using view::OverlayText;
using viewtest::OverlayDraw;

class InfoPopupTest : public viewtest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        core::preferences().helpLevel = 2;
        useValueFormat("Value: %d");
    }
    view::InfoPopup& popup() { return overlays().infoPopup(); }
    static void useValueFormat(const std::string& format) {
        const std::string file = datakit::gameTextFileContent({{view::kInfoPopupValueFormatText, format}});
        ASSERT_TRUE(core::gameTextTable().parse(file.data(), file.size()));
    }
    void fill(int icon = 7) { popup().setInfoPopup(icon, "Footman", "Level 2", nullptr, "Humans", "", 0, 0); }
};

TEST_F(InfoPopupTest, SitsAtTheTopByScreenWidth) {
    struct Case {
        int width, x;
    };
    for (const Case& c : {Case{800, 70}, Case{1024, 182}, Case{1280, 310}, Case{1600, 470}, Case{640, 70}}) {
        build(c.width);
        EXPECT_EQ(popup().rect().x, c.x) << c.width;
        EXPECT_EQ(popup().rect().y, 5);
        EXPECT_EQ(popup().rect().width, 500);
        EXPECT_EQ(popup().rect().height, 50);
        fill();
        EXPECT_TRUE(redrawCovers(popup().rect())) << c.width;
    }
}

TEST_F(InfoPopupTest, LowHelpLevelsAndTheEditorNeverShowIt) {
    struct Case {
        const char* what;
        int16_t helpLevel;
        int16_t mode;
        bool shown;
    };
    const Case cases[] = {
        {"help level 0", 0, game::kSinglePlayer, false},
        {"help level 1", 1, game::kSinglePlayer, false},
        {"help level 2", 2, game::kSinglePlayer, true},
        {"help level 3", 3, game::kMultiplayer, true},
        {"the editor", 2, game::kEditor, false},
    };
    for (const Case& c : cases) {
        core::preferences().helpLevel = c.helpLevel;
        game::gameMode() = c.mode;
        game::setPlayMode(c.mode == game::kEditor ? 0 : 1);
        clearRedraw();
        fill();
        popup().drawInfoPopup(whole());
        EXPECT_EQ(popup().shown(), c.shown) << c.what;
        EXPECT_EQ(!sprites.empty(), c.shown) << c.what;
        EXPECT_EQ(!texts.empty(), c.shown) << c.what;
        // Invalidating hides it below HelpLevel 2 instead of redrawing it.
        fill();
        clearRedraw();
        popup().invalidateInfoPopup();
        EXPECT_EQ(popup().shown(), c.helpLevel >= 2) << c.what;
        EXPECT_EQ(view_->redrawList().count > 0, c.helpLevel >= 2) << c.what;
    }
    game::setPlayMode(1);
}

TEST_F(InfoPopupTest, HidesWhen2200MsOfGameTimeHavePassedSinceItWasArmed) {
    // The caller refills it only for another object: the same key leaves it as it is.
    fill(7);
    EXPECT_TRUE(popup().shown() && popup().icon() == 7);
    const int32_t armed = 40000;
    core::setGameClock(armed);
    popup().armInfoPopupTimeout();
    EXPECT_EQ(view::infoPopupHideTime(), static_cast<uint32_t>(armed + 2200));
    core::setGameClock(armed + 1000);
    popup().armInfoPopupTimeout();  // arming again does not move the hide time
    EXPECT_EQ(view::infoPopupHideTime(), static_cast<uint32_t>(armed + 2200));
    // Real time alone moves nothing: the popup keeps to the game clock.
    clock.advance(5000);

    struct Step {
        int32_t at;
        bool shown;
    };
    for (const Step& s : {Step{2199, true}, Step{2200, false}}) {
        core::setGameClock(armed + s.at);
        sprites.clear();
        texts.clear();
        popup().drawInfoPopup(whole());
        EXPECT_EQ(popup().shown(), s.shown) << s.at;
        ASSERT_FALSE(sprites.empty());  // the box is drawn either way
        EXPECT_EQ(!texts.empty(), s.shown) << s.at;
    }
    EXPECT_EQ(view::infoPopupHideTime(), 0u);

    // A hidden popup is not armed.
    popup().armInfoPopupTimeout();
    EXPECT_EQ(view::infoPopupHideTime(), 0u);
}

TEST_F(InfoPopupTest, TextsAndValueLineAreCutToTheirFields) {
    const std::string longText(300, 'x');
    useValueFormat(std::string(60, 'v') + " %d");
    popup().setInfoPopup(3, longText.c_str(), "b", "c", "d", longText.c_str(), 250, 2);
    EXPECT_EQ(std::strlen(popup().text(0)), 255u);
    EXPECT_EQ(std::strlen(popup().text(4)), 255u);
    EXPECT_STREQ(popup().text(1), "b");
    EXPECT_EQ(std::string(popup().valueText()), std::string(31, 'v'));

    // A format longer than 79 characters is taken only up to there.
    useValueFormat(std::string(70, 'w') + "%d" + std::string(20, 'z'));
    popup().setInfoPopup(3, "a", nullptr, nullptr, nullptr, nullptr, 5, 0);
    EXPECT_EQ(std::string(popup().valueText()), std::string(31, 'w'));
    EXPECT_STREQ(popup().text(1), "");

    useValueFormat("Gold: %d");
    popup().setInfoPopup(3, "a", nullptr, nullptr, nullptr, nullptr, -12, 0);
    EXPECT_STREQ(popup().valueText(), "Gold: -12");
}

TEST_F(InfoPopupTest, DrawsItsBoxTextsAndValueLineInPlace) {
    build(1024);
    popup().setInfoPopup(9, "one", "two", "three", "four", "five", 0, 0);
    popup().drawInfoPopup(whole());
    EXPECT_EQ(sprites, (std::vector<OverlayDraw>{{view::OverlaySprite::InfoBox, 0, 182, 5}}));
    const std::vector<OverlayText> plain = {
        {14, 187, 6, 0, "one"}, {14, 187, 22, 0, "two"}, {14, 682, 22, 2, "four"}, {14, 187, 38, 0, "three"},
        {14, 682, 38, 2, "five"},
    };
    EXPECT_EQ(texts, plain);

    // With a value the third text moves right of the value text and its icon (the value text's
    // width is 0 without fonts).
    clearRedraw();
    popup().setInfoPopup(9, "one", nullptr, "three", nullptr, nullptr, 40, 3);
    popup().drawInfoPopup(whole());
    EXPECT_EQ(sprites, (std::vector<OverlayDraw>{{view::OverlaySprite::InfoBox, 0, 182, 5},
                                                 {view::OverlaySprite::ValueIcon, 3, 182 + 7, 34}}));
    const std::vector<OverlayText> valued = {
        {14, 187, 6, 0, "one"}, {14, 187, 38, 0, "Value: 40"}, {14, 182 + 37, 38, 0, "three"}};
    EXPECT_EQ(texts, valued);

    // Outside the rectangle nothing is drawn.
    sprites.clear();
    popup().drawInfoPopup({0, 60, 1024, 100});
    EXPECT_TRUE(sprites.empty());
}

}  // namespace
