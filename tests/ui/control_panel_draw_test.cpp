// The control panel's drawing: only pending rectangles change and their flags clear, nothing while
// drawing is held; the hero's bars and digits, the quest seconds, the command card's buttons, the
// hover and focus boxes' pips and gauge, the unit badge, the tooltip's cost line, the panel
// buttons and the minimap's first draw. Both pixel formats.
#include "panel_draw_fixture.h"

#include <cstring>
#include <string>

#include "core/game_clock.h"

namespace paneltest {
namespace {

using ui::PanelRect;

TEST(ControlPanelDrawText, ValueWithBonus) {
    struct Case {
        int base, current;
        const char* shown;
    };
    for (const Case& c : {Case{10, 13, "10 +3"}, Case{10, 7, "10 -3"}, Case{10, 10, "10"}, Case{0, -4, "0 -4"}}) {
        char out[16];
        ui::formatValueWithBonus(c.base, c.current, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.base << " " << c.current;
    }
    char tiny[4];
    ui::formatValueWithBonus(100, 250, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "100");
}

class ControlPanelDraw : public PanelDrawTest {
protected:
    // A tooltip over the card with a title and the given costs.
    void showTip(std::initializer_list<int16_t> costs) {
        panel.tipShown = 1;
        panel.tipRect = PanelRect{700, 640, 200, 50};
        std::strcpy(panel.tip.title, "Archer");
        size_t i = 0;
        for (int16_t c : costs) panel.tip.costs[i++] = c;
    }
    // The digits drawn from x on a row, read from the values of the pieces (6 pixels apart).
    std::string digitsAt(int x, int y, bool small) {
        std::string out;
        for (;; x += 6) {
            const uint16_t v = pixel(x + 2, y + 2);
            int found = -1;
            for (int d = 0; d < 10; ++d)
                if (v == (small ? smallDigit(d) : barDigit(d))) found = d;
            if (found < 0) return out;
            out += static_cast<char>('0' + found);
        }
    }
    void drawOnly(int region) {
        panel.drawPending[static_cast<size_t>(region)] = 1;
        ui::drawControlPanel(panel);
    }
};

// With exactly one region, the tooltip or the erase rectangle pending, only that rectangle's
// pixels change and its flag clears.
TEST_P(ControlPanelDraw, OnlyThePendingRectangleChanges) {
    makeHero();
    world::Unit& hovered = soldier(7, 7, 1);
    world::Unit& focused = soldier(9, 9, 0);
    ui::setCardButton(0, nullptr, 3, true);
    ui::setCardButton(4, nullptr, 5, false);
    struct Case {
        const char* what;
        int region;  // -1 the tooltip, -2 the erase rectangle
    };
    for (const Case& c : {Case{"card", ui::kRegionCard}, Case{"minimap", ui::kRegionMinimap}, Case{"hero", ui::kRegionHero},
                          Case{"hover", ui::kRegionHover}, Case{"focus", ui::kRegionFocus}, Case{"tooltip", -1},
                          Case{"erase", -2}}) {
        SCOPED_TRACE(c.what);
        panel.hoverId = static_cast<int16_t>(hovered.side);
        panel.hoverSerial = hovered.id;
        panel.focusSide = static_cast<int16_t>(focused.side);
        panel.focusId = focused.id;
        panel.tipShown = 0;
        fillBackBuffer();
        PanelRect r;
        if (c.region >= 0) {
            r = ui::panelRegionRect(panel, c.region);
            drawOnly(c.region);
            EXPECT_EQ(panel.drawPending[static_cast<size_t>(c.region)], 0);
        } else if (c.region == -1) {
            showTip({100, 0, 0, 20, 0});
            r = panel.tipRect;
            panel.tipDrawPending = 1;
            ui::drawControlPanel(panel);
            EXPECT_EQ(panel.tipDrawPending, 0);
        } else {
            r = PanelRect{330, 700, 120, 40};
            panel.eraseRect = r;
            panel.eraseDrawPending = 1;
            ui::drawControlPanel(panel);
            EXPECT_EQ(panel.eraseDrawPending, 0);
        }
        EXPECT_EQ(changedOutside(r.x, r.y, r.width, r.height), 0);
        EXPECT_TRUE(changedInside(r.x, r.y, r.width, r.height));
    }
}

// While the display holds drawing or a random map is being made, nothing is drawn and every
// pending draw waits.
TEST_P(ControlPanelDraw, NothingWhileDrawingIsHeld) {
    makeHero();
    for (int held = 0; held < 2; ++held) {
        SCOPED_TRACE(held ? "random map" : "display suspended");
        display().drawingSuspended = held == 0;
        ui::randomMapProgressScreenOpen() = held == 1;
        fillBackBuffer();
        panel.drawPending = {1, 1, 1, 1, 1, 1};
        panel.eraseRect = PanelRect{330, 700, 120, 40};
        panel.eraseDrawPending = panel.tipDrawPending = 1;
        ui::drawControlPanel(panel);
        EXPECT_EQ(changedOutside(0, 0, 0, 0), 0);
        EXPECT_EQ(panel.drawPending, (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(panel.eraseDrawPending, 1);
    }
    display().drawingSuspended = false;
    ui::randomMapProgressScreenOpen() = false;
}

// The hit-point and mana values in 6 x 9 digits, at most four (the thousands taken modulo 10),
// from the highest that is not 0; a negative value shows 0. The bars' fills with an empty bar
// for a maximum of 0.
TEST_P(ControlPanelDraw, HeroBarsAndTheirDigits) {
    struct Case {
        int hitPoints, maxHitPoints, mana, maxMana, experience, levelStart, nextLevel;
        const char* hitDigits;
        const char* manaDigits;
        int hitFill, manaFill, experienceFill;
    };
    const Case cases[] = {
        {1500, 3000, 80, 160, 150, 100, 200, "1500", "80", 49, 49, 49},
        {12345, 20000, 10000, 10000, 0, 0, 0, "2345", "0", 60, 98, 0},
        {50, 100, -5, 100, 300, 100, 200, "50", "0", 49, 0, 98},
        {100, 100, 0, 0, 100, 200, 200, "100", "0", 98, 0, 0},
    };
    world::Unit& hero = makeHero();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitDigits);
        hero.stats.hitPoints = static_cast<int16_t>(c.hitPoints);
        hero.stats.maxHitPoints = static_cast<int16_t>(c.maxHitPoints);
        rules::SideHeroRecord& record = rules::sideHeroRecord(0);
        record.mana = static_cast<int16_t>(c.mana);
        record.maxMana = static_cast<int16_t>(c.maxMana);
        record.experience = c.experience;
        record.levelExperience = c.levelStart;
        record.nextLevelExperience = c.nextLevel;
        fillBackBuffer();
        drawOnly(ui::kRegionHero);
        const PanelRect& hit = panel.barRects[1];
        const PanelRect& mana = panel.barRects[0];
        const PanelRect& experience = panel.barRects[2];
        EXPECT_EQ(digitsAt(hit.x + 4, hit.y + 1, false), c.hitDigits);
        EXPECT_EQ(digitsAt(mana.x + 4, mana.y + 1, false), c.manaDigits);
        // The bottom rows lie below the digits.
        const auto fillOf = [&](const PanelRect& bar, uint16_t full) {
            int n = 0;
            while (n < bar.width && pixel(bar.x + n, bar.y + bar.height - 1) == full) ++n;
            return n;
        };
        EXPECT_EQ(fillOf(hit, kBarRows[0]), c.hitFill);
        EXPECT_EQ(fillOf(mana, kBarRows[2]), c.manaFill);
        EXPECT_EQ(fillOf(experience, kBarRows[4]), c.experienceFill);
        EXPECT_EQ(pixel(experience.x + experience.width - 1, experience.y), c.experienceFill == 98 ? kBarRows[4] : kBarRows[5]);
        EXPECT_EQ(pixel(panel.portraitRect.x + 50, panel.portraitRect.y + 50), kPortrait);
    }
}

// Without a living hero: the empty portrait, empty bars with their marks, disabled buttons and
// the page back at 0; a pending level-up shows its picture instead of the portrait.
TEST_P(ControlPanelDraw, HeroAreaWithoutAHeroAndWithALevelUp) {
    panel.panelValues[ui::kHeroPage] = 2;
    fillBackBuffer();
    drawOnly(ui::kRegionHero);
    EXPECT_EQ(panel.panelValues[ui::kHeroPage], 0);
    const PanelRect& p = panel.portraitRect;
    EXPECT_EQ(pixel(p.x + 50, p.y + 50), kEmptyPortrait);
    EXPECT_EQ(pixel(p.x - 1, p.y + 1), kPortraitFrame);
    for (int bar : {0, 1}) {
        const PanelRect& r = panel.barRects[static_cast<size_t>(bar)];
        EXPECT_EQ(pixel(r.x + 5, r.y + 5), kEmptyMark);
        EXPECT_EQ(pixel(r.x + 50, r.y + 5), kBarRows[bar == 1 ? 1 : 3]);
    }
    EXPECT_EQ(pixel(panel.inventoryButtonRect.x + 5, panel.inventoryButtonRect.y + 5), panelButton(2, 3));
    EXPECT_EQ(pixel(panel.spellBookButtonRect.x + 5, panel.spellBookButtonRect.y + 5), panelButton(3, 3));

    makeHero();
    panel.inventoryButtonState = 1;
    rules::currentHero().raw[64] = 1;
    drawOnly(ui::kRegionHero);
    EXPECT_EQ(pixel(p.x + 50, p.y + 50), kLevelUpPicture);
    EXPECT_EQ(pixel(panel.inventoryButtonRect.x + 5, panel.inventoryButtonRect.y + 5), panelButton(2, 1));
    EXPECT_EQ(pixel(panel.spellBookButtonRect.x + 5, panel.spellBookButtonRect.y + 5), panelButton(3, 0));
}

// Pages 1 and 2 lay a gradient over the portrait and 27 rows below it, under the frame.
TEST_P(ControlPanelDraw, HeroValuePages) {
    makeHero();
    const PanelRect& p = panel.portraitRect;
    for (int16_t page : {1, 2}) {
        panel.panelValues[ui::kHeroPage] = page;
        fillBackBuffer();
        drawOnly(ui::kRegionHero);
        EXPECT_EQ(panel.panelValues[ui::kHeroPage], page);
        for (int y : {p.y + 50, p.y + p.height + 26}) {
            EXPECT_NE(pixel(p.x + 50, y), kPortrait) << page;
            EXPECT_NE(pixel(p.x + 50, y), kSentinel) << page;
        }
        EXPECT_EQ(pixel(p.x - 1, p.y + 1), kPortraitFrame);
    }
}

// The quest marker and the seconds left in 6 x 8 digits, at most three.
TEST_P(ControlPanelDraw, QuestSeconds) {
    makeHero();
    core::setGameClock(10000);
    struct Case {
        int seconds;
        const char* shown;
    };
    for (const Case& c : {Case{45, "45"}, Case{1234, "234"}, Case{-3, "0"}}) {
        SCOPED_TRACE(c.seconds);
        rules::QuestRecord& quest = rules::questRecord(0);
        quest.active = 1;
        quest.deadline = 10000 + c.seconds * 1000;
        fillBackBuffer();
        drawOnly(ui::kRegionHero);
        const PanelRect& p = panel.portraitRect;
        EXPECT_EQ(pixel(p.x + 3, p.y + 77), kQuestMarker);
        EXPECT_EQ(digitsAt(p.x + 24, p.y + 83, true), c.shown);
    }
    core::resetGameClock();
}

// An empty button shows its well; a disabled one the well and the icon's disabled row; the
// held active button the pressed row over the sheet's column for it in the pressed row.
TEST_P(ControlPanelDraw, CardButtons) {
    ui::setCardButton(1, nullptr, 7, false);
    ui::setCardButton(4, nullptr, 9, true);
    ui::setCardButton(5, nullptr, 11, true);
    const auto at = [&](int b, int dx, int dy) {
        return pixel(panel.cardRect.x + 8 + 43 * (b % 3) + dx, panel.cardRect.y + 8 + 43 * (b / 3) + dy);
    };
    struct Case {
        int16_t active, pressed;
        uint16_t corner;  // the card background's corner
        uint16_t button4;
    };
    for (const Case& c : {Case{-1, 0, cardBlock(0, 0), icon(9, 0)}, Case{4, 1, cardBlock(5, 1), icon(9, 32)},
                          Case{4, 0, cardBlock(5, 0), icon(9, 0)}}) {
        SCOPED_TRACE(c.active * 10 + c.pressed);
        panel.activeButton = c.active;
        panel.buttonPressed = c.pressed;
        fillBackBuffer();
        drawOnly(ui::kRegionCard);
        EXPECT_EQ(pixel(panel.cardRect.x, panel.cardRect.y), c.corner);
        EXPECT_EQ(at(0, 10, 10), kWell);
        EXPECT_EQ(at(1, 0, 0), kWell);
        EXPECT_EQ(at(1, 10, 10), icon(7, 64));
        EXPECT_EQ(at(4, 10, 10), c.button4);
        EXPECT_EQ(at(5, 10, 10), icon(11, 0));
    }
}

// The hover box of a unit of level 7: one five-level pip, then three; the gauge by damage, with
// step 15 for a maximum of 0. A unit with no hit points left clears the box.
TEST_P(ControlPanelDraw, BoxPipsAndGauge) {
    world::Unit& unit = soldier(7, 7, 1);
    unit.stats.level = 7;
    struct Case {
        int hitPoints, maximum, step;
    };
    for (const Case& c : {Case{100, 100, 0}, Case{50, 100, 8}, Case{1, 100, 15}, Case{40, 0, 15}}) {
        SCOPED_TRACE(c.hitPoints * 1000 + c.maximum);
        unit.stats.hitPoints = static_cast<int16_t>(c.hitPoints);
        unit.stats.maxHitPoints = static_cast<int16_t>(c.maximum);
        panel.hoverId = static_cast<int16_t>(unit.side);
        panel.hoverSerial = unit.id;
        fillBackBuffer();
        drawOnly(ui::kRegionHover);
        const PanelRect box = ui::panelRegionRect(panel, ui::kRegionHover);
        EXPECT_EQ(pixel(box.x + 30, box.y + 112), gaugeStep(c.step));
        const uint16_t pips[] = {kFivePip, kLevelPip, kLevelPip, kLevelPip};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel(box.x + 5 + 12 * i + 6, box.y + 124), pips[i]) << i;
        EXPECT_NE(pixel(box.x + 5 + 12 * 4 + 6, box.y + 124), kLevelPip);
    }
    unit.stats.hitPoints = 0;
    drawOnly(ui::kRegionHover);
    EXPECT_EQ(panel.hoverId, -1);
    EXPECT_EQ(panel.dirty[ui::kRegionHover], 1);
}

// The badge's frame by damage and veterancy; a maximum of 0 draws the most damaged frame.
TEST_P(ControlPanelDraw, UnitBadgeFrames) {
    world::Unit& unit = soldier(7, 7, 0);
    struct Case {
        int hitPoints, maximum, level;
        uint16_t frame;
    };
    for (const Case& c : {Case{100, 100, 0, smallBadge(0, 0)}, Case{50, 100, 0, smallBadge(0, 4)},
                          Case{50, 100, 4, smallBadge(1, 4)}, Case{30, 0, 0, smallBadge(0, 7)}}) {
        SCOPED_TRACE(c.hitPoints * 1000 + c.maximum);
        unit.stats.hitPoints = static_cast<int16_t>(c.hitPoints);
        unit.stats.maxHitPoints = static_cast<int16_t>(c.maximum);
        unit.stats.level = static_cast<int16_t>(c.level);
        fillBackBuffer();
        ui::drawUnitBadge(unit, 400, 650);
        EXPECT_EQ(pixel(400, 650), c.frame);
        EXPECT_EQ(pixel(427, 677), c.frame);
        EXPECT_EQ(pixel(428, 650), kSentinel);
    }
}

// The cost line takes the costs in the order 0, 3, 1, 2, 4, each non-zero one 68 pixels after
// the last; costs all 0 draw no line.
TEST_P(ControlPanelDraw, TooltipCostLine) {
    const auto iconsIn = [&](const PanelRect& r) {
        std::vector<std::pair<int, int>> found;  // (resource icon, x from the tooltip's left)
        for (int x = r.x; x < r.x + r.width; ++x)
            for (int i = 0; i < 5; ++i)
                if (pixel(x, r.y + 15) == resourceIcon(i) && pixel(x - 1, r.y + 15) != resourceIcon(i))
                    found.push_back({i, x - r.x});
        return found;
    };
    showTip({100, 0, 0, 20, 0});
    fillBackBuffer();
    panel.tipDrawPending = 1;
    ui::drawControlPanel(panel);
    EXPECT_EQ(iconsIn(panel.tipRect), (std::vector<std::pair<int, int>>{{0, 12}, {1, 80}}));
    showTip({0, 5, 7, 0, 3});
    panel.tipDrawPending = 1;
    ui::drawControlPanel(panel);
    EXPECT_EQ(iconsIn(panel.tipRect), (std::vector<std::pair<int, int>>{{2, 12}, {3, 80}, {4, 148}}));
    showTip({0, 0, 0, 0, 0});
    panel.tipDrawPending = 1;
    ui::drawControlPanel(panel);
    EXPECT_TRUE(iconsIn(panel.tipRect).empty());
}

// The tribute button is disabled in a campaign or tutorial game; otherwise both buttons show
// their states.
TEST_P(ControlPanelDraw, TributeAndMenuButtons) {
    struct Case {
        int16_t mode;
        uint16_t tribute;
    };
    panel.tributeButtonState = 1;
    panel.menuButtonState = 2;
    for (const Case& c : {Case{game::kSinglePlayer, panelButton(0, 1)}, Case{game::kCampaign, panelButton(0, 3)},
                          Case{game::kTutorial, panelButton(0, 3)}}) {
        game::gameMode() = c.mode;
        fillBackBuffer();
        drawOnly(ui::kRegionInfo);
        EXPECT_EQ(pixel(panel.tributeButtonRect.x + 5, panel.tributeButtonRect.y + 5), c.tribute) << c.mode;
        EXPECT_EQ(pixel(panel.menuButtonRect.x + 5, panel.menuButtonRect.y + 5), panelButton(1, 2));
    }
}

// While a speech video plays in the information area its background is left to the video.
TEST_P(ControlPanelDraw, SpeechVideoKeepsTheInformationBackground) {
    struct Speaking : testsupport::RecordingScreenServices {
        using RecordingScreenServices::RecordingScreenServices;
        bool speechVideoPlaying() const override { return true; }
    } speaking{figures};
    const PanelRect info = ui::panelRegionRect(panel, ui::kRegionInfo);
    for (bool video : {false, true}) {
        ui::setGameScreenServices(video ? static_cast<ui::GameScreenServices*>(&speaking) : &screen);
        fillBackBuffer();
        drawOnly(ui::kRegionInfo);
        EXPECT_EQ(pixel(info.x + 1, info.y + info.height - 2), video ? kSentinel : kBackground);
    }
    ui::setGameScreenServices(&screen);
}

// The minimap's first draw picks the layer step of the fog options and opens the minimap once;
// the layers are then copied over the region.
TEST_P(ControlPanelDraw, MinimapFirstDraw) {
    struct Case {
        int16_t fog;
        uint8_t hidden;
        int16_t step;
    };
    // The terrain shows where no other layer draws (the map covers the top left of the minimap).
    fillBackBuffer();
    drawOnly(ui::kRegionMinimap);
    EXPECT_EQ(pixel(panel.minimapRect.x + 125, panel.minimapRect.y + 125), kTerrain);
    for (const Case& c : {Case{1, 1, 14}, Case{2, 0, 13}, Case{0, 1, 12}, Case{0, 0, 15}}) {
        SCOPED_TRACE(c.step);
        view::closeMinimap();
        game::gameOptions().fogOfWar = c.fog;
        game::gameOptions().hiddenMap = c.hidden;
        panel.minimapOpened = 0;
        panel.panelValues[ui::kMinimapStep] = 5;
        fillBackBuffer();
        drawOnly(ui::kRegionMinimap);
        EXPECT_EQ(panel.panelValues[ui::kMinimapStep], c.step);
        EXPECT_EQ(panel.minimapOpened, 1);
        EXPECT_TRUE(view::minimapState().open);
        EXPECT_NE(pixel(panel.minimapRect.x + 64, panel.minimapRect.y + 127), kSentinel);
    }
    // Later draws leave the step to the frame update.
    panel.panelValues[ui::kMinimapStep] = 17;
    drawOnly(ui::kRegionMinimap);
    EXPECT_EQ(panel.panelValues[ui::kMinimapStep], 17);
}

INSTANTIATE_TEST_SUITE_P(ControlPanelDrawFormats, ControlPanelDraw, ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1]),
                         gfxtest::deviceCaseName);

}  // namespace
}  // namespace paneltest
