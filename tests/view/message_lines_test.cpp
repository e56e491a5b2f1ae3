// The message lines and chat over a headless display in both pixel formats: showing, timing and
// hiding the lines, the save-under that leaves the view as it was, the boxes' colours and text
// placement, typing and composing a chat line, and the chat command's bytes and reception.
#include "world_effects_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datakit/catalogue_writer.h"
#include "datakit/message_sprite_writer.h"
#include "game/game_setup.h"
#include "gfx/font_system.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "platform/files.h"
#include "world/game_services.h"

namespace {

using view::MessageLine;
using view::MessageLines;

// Both the opening of the archive and the registering of the animations name the pack by this one
// string, so the sprite set can look the animations up in the archive opened under it.
constexpr const char* kEffectsPack = "Assets\\Effects\\Effects1.xcr";

// The line boxes registered in the main sprite set and, where the system has the DejaVu fonts,
// the demo's outline fonts behind font numbers 1-8.
class MessageLinesTest : public viewtest::WorldEffectsFixture {
protected:
    // Eight blank font entries go into the catalogue here, so that the font numbers exist. The
    // archive entries passed in are left alone, since SetUp writes the line boxes into a pack of
    // their own.
    void addGraphics(datakit::CatalogueSource& catalogue, std::vector<datakit::ArchiveEntrySource>&) override {
        catalogue.fonts.resize(8);
    }
    void SetUp() override {
        WorldEffectsFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the code below would go on with a harness that is only half built.
        if (HasFatalFailure()) return;
        harness.folder.makeFolder("Assets/Effects");
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const std::string& code : datakit::demoMessageLineSpriteCodes())
            for (auto& entry : datakit::demoMessageLineSpriteEntries(code)) entries.push_back(std::move(entry));
        // The order counts: the pack is written to disk, then opened, and only then are its
        // sprites registered under the pack's name.
        ASSERT_TRUE(datakit::writeArchive(harness.folder / "Assets/Effects/Effects1.xcr", entries));
        ASSERT_GE(harness.archives.openArchive(kEffectsPack, false, true), 0);
        gfx::SpriteSet& sprites = gfx::createMainSpriteSet(64, 16 << 20);
        sprites.addAnimationCount(4, 4);
        for (int i = 0; i < 4; ++i)
            sprites.registerAnimation(4, i, gfx::spriteCode(datakit::demoMessageLineSpriteCodes()[static_cast<size_t>(i)]),
                                      kEffectsPack);
        // The conditions run from left to right: the demo fonts are written only where the system
        // font exists, and loaded only once written. If a step fails, fontsLoaded stays false, and
        // the tests that measure text skip that part instead of failing.
        if (platform::fileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") &&
            datakit::writeDemoFonts(harness.folder.path()) && fonts.loadFonts("English\\Font.ini")) {
            display->setFontSystem(&fonts);
            fontsLoaded = true;
        }
        lines().construct();
    }
    // The display holds a pointer to this fixture's fonts, so it is taken back before they are
    // destroyed. The display is checked first because SetUp may have ended before there was one.
    // The sprite set, game setup, services and control state are global and would otherwise carry
    // over into the next test.
    void TearDown() override {
        if (display) display->setFontSystem(nullptr);
        gfx::releaseMainSpriteSet();
        game::resetGameSetup();
        world::resetGameServicesForTest();
        game::ownControlState() = game::ControlState{};
        WorldEffectsFixture::TearDown();
    }

    MessageLines& lines() { return effects->messageLines(); }
    // One frame's share of the message lines: the old boxes go, the shown ones are drawn, and the
    // answer whether the whole view is copied.
    bool frame() {
        // Restoring comes before drawing. The other way round, a box still in the view would be
        // saved as part of the background and never leave it.
        lines().restoreMessageLineBackgrounds(*view_);
        lines().drawMessageLines(*view_);
        // The timers step after the drawing, so a line whose time runs out in this frame has still
        // been drawn in it.
        return lines().stepMessageLineTimers();
    }
    // The frames, from now, in which the whole view is copied, up to the first that is not.
    int wholeViewFrames() {
        // The limit of 1000 ends the loop for a line that is shown without a time, which asks for
        // the whole view each frame. The frame that answers false has also been run, though it is
        // not counted.
        int n = 0;
        while (n < 1000 && frame()) ++n;
        return n;
    }
    void typeText(const std::string& text) {
        // Going through unsigned char keeps bytes above 127 as 128-255. As plain char they could
        // arrive negative and be refused as keys.
        for (unsigned char c : text) lines().typeChatChar(c);
    }

    gfx::FontSystem fonts;
    bool fontsLoaded = false;
};

TEST_P(MessageLinesTest, ShowingTakesAKindOnlyForTheGlobalLineAndAColourOnlyFromTheRamps) {
    struct Case {
        const char* what;
        int kind, time, colour, player;
        int line;  // whose line is looked at (-1 the global one)
        // The values expected after the call. One unit of time is 18 frames, so 3 units give a
        // counter of 54, while a time of -1 stays -1 and never counts down.
        int wantKind, wantShown, wantColour, wantCounter, wantHide;
    };
    // Before each case the global line was shown as kind 3 in colour 3 for one unit, then hidden.
    const Case cases[] = {
        {"kind 5 leaves the global line", 5, 3, 2, -1, -1, 3, 0, 3, 18, 4},
        {"kind -1 likewise", -1, 3, 2, -1, -1, 3, 0, 3, 18, 4},
        {"kind 2 for 3 units", 2, 3, 4, -1, -1, 2, 1, 4, 54, 0},
        {"time -1 stays, colour -2 kept", 0, -1, -2, -1, -1, 0, 1, 3, -1, 0},
        {"colour 9 is no ramp: kept", 0, 1, 9, -1, -1, 0, 1, 3, 18, 0},
        {"colour 7 is", 0, 1, 7, -1, -1, 0, 1, 7, 18, 0},
        {"player 7 is the global line", 1, 2, 5, 7, -1, 1, 1, 5, 36, 0},
        {"player 4's line: any kind", 9, 2, 5, 4, 4, -1, 1, 0, 36, 0},
    };
    for (const Case& c : cases) {
        lines().construct();
        lines().showMessageLine(3, 1, 3, -1);
        // Hiding leaves the counter at 18 and starts the hide countdown at 4. A refused kind
        // leaves both as they are, which is why the first two cases expect 18 and 4; an accepted
        // one sets the countdown back to 0.
        lines().hideMessageLine(-1);
        lines().showMessageLine(c.kind, c.time, c.colour, c.player);
        // A line number of -1 gives the global line here. For player 4 the kind stays -1 and the
        // colour 0 as constructed: a player's line takes the time but stores neither of the other
        // two.
        const MessageLine& line = lines().playerLine(c.line);
        EXPECT_EQ(line.kind, c.wantKind) << c.what;
        EXPECT_EQ(line.shown, c.wantShown) << c.what;
        EXPECT_EQ(line.colour, c.wantColour) << c.what;
        EXPECT_EQ(line.displayCounter, c.wantCounter) << c.what;
        EXPECT_EQ(line.hideCountdown, c.wantHide) << c.what;
    }
}

TEST_P(MessageLinesTest, TextsAreCutAt79CharactersAndTheGlobalLinesBoxFollowsTheScreenWidth) {
    const std::string longText(120, 'a');
    // 9 is no player's line, so the text lands on the global line, as it does for player 7 when
    // showing. Of the 120 characters 79 are kept.
    lines().setMessageLineText(longText.c_str(), 9);
    EXPECT_EQ(std::string(lines().globalLine().text), std::string(79, 'a'));
    lines().setMessageLineText("short", 2);
    EXPECT_STREQ(lines().playerLine(2).text, "short");
    EXPECT_EQ(lines().playerLine(2).x, 20);
    // The players' lines stand 30 pixels apart from 60 down, so player 2's is at 60 + 30 * 2 =
    // 120.
    EXPECT_EQ(lines().playerLine(2).y, 120);

    struct Case {
        int screenWidth, kind, x, y;
    };
    // Kinds 0 and 2 are centred on the width: at 1600, kind 0 begins at 560 and ends as far from
    // the right edge, with a box 480 wide. Kinds 1 and 3 stay at x 20. A 640 screen takes the
    // position for 800, 240 for kind 2, and not a centred 160.
    for (const Case& c : {Case{800, 0, 160, 275}, Case{800, 2, 240, 275}, Case{1024, 1, 20, 480}, Case{1280, 2, 480, 475},
                          Case{1600, 0, 560, 555}, Case{1600, 3, 20, 910}, Case{1400, 1, 20, 730}, Case{640, 2, 240, 275}}) {
        // Each width gets a view of its own, with the other arguments unchanged, so a different
        // answer can come only from the width.
        view::GameView other;
        other.constructGameView(0, 0, c.screenWidth, 600, 0, 0, 800, 456, viewtest::kEffectsMapTiles,
                                viewtest::kEffectsMapTiles);
        view::WorldEffects made(other, rgb555);
        // Starting from -1, which no case expects, makes a position that was not written fail the
        // test.
        int x = -1, y = -1;
        made.messageLines().globalLinePosition(c.kind, x, y);
        EXPECT_EQ(x, c.x) << c.screenWidth << " kind " << c.kind;
        EXPECT_EQ(y, c.y) << c.screenWidth << " kind " << c.kind;
    }
}

TEST_P(MessageLinesTest, ALineShowsForItsTimeAndTheWholeViewIsCopiedFourFramesAfterItGoes) {
    struct Case {
        const char* what;
        int player;
        bool hiddenByCall;  // else its time runs out
    };
    for (const Case& c : {Case{"the global line runs out", -1, false}, Case{"player 3's line runs out", 3, false},
                          Case{"the global line hidden", -1, true}, Case{"player 0's line hidden", 0, true}}) {
        lines().construct();
        lines().setMessageLineText("Over the river", c.player);
        // One unit runs for 18 frames. The lines to be hidden by a call get -1, so that no timer
        // can end them first.
        lines().showMessageLine(0, c.hiddenByCall ? -1 : 1, 2, c.player);
        int shownFrames = 0;
        for (int f = 0; f < (c.hiddenByCall ? 40 : 18); ++f) {
            EXPECT_TRUE(frame()) << c.what;
            // The flag is read after the frame's timer step. In the 18th frame the line is drawn
            // but already marked as gone, which leaves 17 frames counted as shown.
            shownFrames += lines().playerLine(c.player).shown ? 1 : 0;
        }
        if (c.hiddenByCall) {
            EXPECT_EQ(shownFrames, 40) << c.what;
            lines().hideMessageLine(c.player);
        } else {
            EXPECT_EQ(shownFrames, 17) << c.what << ": gone after its 18th frame";
            EXPECT_EQ(lines().playerLine(c.player).displayCounter, -1) << c.what;
            EXPECT_EQ(lines().playerLine(c.player).drawnLastFrame, 1) << c.what << ": drawn in its 18th frame";
        }
        EXPECT_FALSE(lines().playerLine(c.player).shown) << c.what;
        // Expired: the frame it went already counted one of the four.
        EXPECT_EQ(wholeViewFrames(), c.hiddenByCall ? 4 : 3) << c.what;
        // By now the frames that copied the whole view, and the one after them, have restored the
        // background, so nothing is left to take away.
        EXPECT_FALSE(lines().playerLine(c.player).drawnLastFrame) << c.what;
    }
}

TEST_P(MessageLinesTest, TheViewIsAsItWasOnceTheBoxesGoEvenWhenTheGlobalLineMovedAndTheTextIsTooWide) {
    const std::vector<uint16_t> before = viewPixels();
    // 79 wide letters are the longest text a line holds, and wider than the box. Text running past
    // the box would change pixels the saved background does not cover, and the last comparison
    // would find them.
    const std::string wide(79, 'W');
    game::playerHeader(0).colour = 2;
    game::playerHeader(5).colour = 4;
    lines().setMessageLineText(wide.c_str(), -1);
    lines().setMessageLineText(wide.c_str(), 0);
    lines().setMessageLineText("Ready", 5);
    lines().showMessageLine(2, -1, 1, -1);
    lines().showMessageLine(1, -1, 0, 0);
    lines().showMessageLine(1, -1, 0, 5);
    frame();
    // Without this check the final comparison would also pass if nothing had been drawn at all.
    EXPECT_FALSE(firstDifference(before, viewPixels()).empty()) << "the boxes are drawn";
    // The kind changes while the box of kind 2 is still in the view. The next restore has to go by
    // the kind last drawn, which kindDrawn keeps, or it would put the background back in the wrong
    // place.
    lines().showMessageLine(0, -1, 1, -1);  // the global line moves to kind 0
    frame();
    lines().showMessageLine(3, -1, 1, -1);
    frame();
    EXPECT_EQ(lines().globalLine().kindDrawn, 3);
    lines().hideMessageLine(-1);
    lines().hideMessageLine(0);
    lines().hideMessageLine(5);
    // Hiding alone does not touch the view; it takes one more frame to put the three backgrounds
    // back.
    frame();
    EXPECT_EQ(firstDifference(before, viewPixels()), "");
}

TEST_P(MessageLinesTest, TheFrameDrawsALineOverTheWorldAndTakesItAwayAgain) {
    view_->renderFrame(-1, -1, -1, -1);  // the first frame draws the whole world
    const std::vector<uint16_t> world = viewPixels();
    lines().setMessageLineText("The gates are open", -1);
    lines().showMessageLine(0, -1, 3, -1);
    view_->renderFrame(-1, -1, -1, -1);
    int x = 0, y = 0;
    lines().globalLinePosition(0, x, y);
    // This pixel is the top left corner of the box, drawn in colour 12 of ramp 3, the colour the
    // line was shown with.
    EXPECT_EQ(backPixel(x, y), gfx::teamColourRamps()[3][12]);
    lines().hideMessageLine(-1);
    view_->renderFrame(-1, -1, -1, -1);
    EXPECT_EQ(firstDifference(world, viewPixels()), "");
}

TEST_P(MessageLinesTest, BoxesShowTheirColourRampAndPlaceTheTextByKind) {
    // The box's corner pixel is the ramp's colour 12 (index 236 of the box sprite).
    struct ColourCase {
        const char* what;
        int player;  // -1: the global line shown with `colour`
        int colour;  // a player's header colour, or the colour given
        int ramp;
    };
    // The two kinds of line treat a bad colour differently. The global line refuses 12 and keeps
    // the 0 it was constructed with; a player's line reads the header's colour when drawn and
    // falls back to ramp 6 for 12 and for -1.
    for (const ColourCase& c : {ColourCase{"global, colour 5", -1, 5, 5}, ColourCase{"global, colour 12 not taken", -1, 12, 0},
                                ColourCase{"player 2 in colour 3", 2, 3, 3}, ColourCase{"player 2 in colour 12", 2, 12, 6},
                                ColourCase{"player 2 in colour -1", 2, -1, 6}}) {
        lines().construct();
        // Where a player's box stands: for player 2 that is y 120. For the global line these
        // values are replaced by its own position below.
        int x = 20, y = 60 + 30 * c.player;
        if (c.player < 0) {
            lines().showMessageLine(1, -1, c.colour, -1);
            lines().globalLinePosition(1, x, y);
        } else {
            game::playerHeader(c.player).colour = static_cast<int16_t>(c.colour);
            lines().showMessageLine(1, -1, 0, c.player);
        }
        frame();
        EXPECT_EQ(backPixel(x, y), gfx::teamColourRamps()[c.ramp][12]) << c.what;
        // The box is taken off the view before the next case constructs the lines anew; after that
        // nothing would know there was a box to remove.
        lines().hideMessageLine(c.player);
        frame();
    }

    if (!fontsLoaded) GTEST_SKIP() << "no DejaVu fonts";
    // The columns where a box with text differs from the same box without it.
    struct TextCase {
        int kind;
        int anchor;  // the text's left edge or centre relative to the box
        bool centred;
    };
    for (const TextCase& c : {TextCase{0, 240, true}, TextCase{1, 30, false}, TextCase{2, 160, true}, TextCase{3, 30, false}}) {
        // Each picture starts from freshly constructed lines and a repainted pattern, so two
        // pictures of the same kind differ only where the text is.
        const auto drawn = [&](const char* text) {
            lines().construct();
            paintPattern();
            lines().setMessageLineText(text, -1);
            lines().showMessageLine(c.kind, -1, 0, -1);
            frame();
            return viewPixels();
        };
        const std::vector<uint16_t> plain = drawn(""), text = drawn("Harbour");
        int x = 0, y = 0;
        lines().globalLinePosition(c.kind, x, y);
        // The bounds start crossed. If no pixel differs they stay so, and the assertion after the
        // loop reports the missing text before any placement is judged.
        int left = viewtest::kEffectsViewWidth, right = -1;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] == text[i]) continue;
            const int px = static_cast<int>(i % viewtest::kEffectsViewWidth), py = static_cast<int>(i / viewtest::kEffectsViewWidth);
            EXPECT_TRUE(py >= y + 5 && py < y + 30) << "kind " << c.kind << " row " << py;
            left = std::min(left, px);
            right = std::max(right, px);
        }
        ASSERT_LE(left, right) << "kind " << c.kind << ": no text drawn";
        // A few pixels of slack are left because a glyph's visible pixels need not begin or end
        // exactly where its advance does.
        if (c.centred) EXPECT_NEAR((left + right) / 2.0, x + c.anchor, 3.0) << "kind " << c.kind;
        else EXPECT_NEAR(left, x + c.anchor, 2) << "kind " << c.kind;
    }
}

TEST_P(MessageLinesTest, ChatTypingKeepsToItsCharactersLengthAndWidth) {
    game::ownControlState().localSide = 1;
    game::playerHeader(1).colour = 4;
    lines().typeChatChar(8);
    EXPECT_EQ(lines().chatLength(), 0) << "backspace on an empty line";
    EXPECT_STREQ(lines().chatText(), "");
    EXPECT_FALSE(lines().globalLine().shown);

    // Neighbours of the accepted keys and values outside a byte: each is dropped without changing
    // the length.
    for (int key : {9, 127, 200, 255, 300, -1}) lines().typeChatChar(key);
    EXPECT_EQ(lines().chatLength(), 0) << "keys outside the accepted characters";
    // 196 and 252 are accepted although 200 and 255 are not, so the upper half of the byte range
    // is taken by single characters and not as a whole. They are stored unchanged, as the bytes C4
    // and FC.
    for (int key : {int{'a'}, 196, 252, int{'~'}}) lines().typeChatChar(key);
    EXPECT_EQ(lines().chatLength(), 4);
    const MessageLine& global = lines().globalLine();
    EXPECT_TRUE(global.shown);
    EXPECT_EQ(global.kind, 1);
    EXPECT_EQ(global.colour, 4) << "the local side's colour";
    // While a line is being typed it has no time limit, so it stays until it is sent or hidden.
    EXPECT_EQ(global.displayCounter, -1);
    EXPECT_EQ(std::string(global.text), std::string(lines().chatText()));
    lines().typeChatChar(8);
    EXPECT_EQ(std::string(global.text), "a\xC4\xFC");

    lines().construct();
    // The letter i is narrow, so the limit on the length is reached before the one on the width.
    typeText(std::string(90, 'i'));
    EXPECT_EQ(lines().chatLength(), 78) << "at most 78 characters";

    if (!fontsLoaded) GTEST_SKIP() << "no DejaVu fonts";
    lines().construct();
    typeText(std::string(80, 'W'));
    const std::string typed = lines().chatText();
    ASSERT_LT(typed.size(), 78u) << "the width ends it first";
    EXPECT_LT(display->textWidth(view::kMessageLineFont, typed.c_str()), view::kChatMaxWidth);
    // The typed text is the longest that fits: it stays under the limit, and one more W would
    // reach or pass it.
    EXPECT_GE(display->textWidth(view::kMessageLineFont, (typed + "W").c_str()), view::kChatMaxWidth);
    EXPECT_EQ(std::string(lines().globalLine().text), typed);
}

TEST_P(MessageLinesTest, AChatLineGoesToAllAlliesOrEnemiesAndNotForNothing) {
    // Side 0 plays here; 1 and 3 are allies, 2 and 5 enemies; 3 and 5 are this machine's computer
    // players; 4 is not in the game, nor is the neutral side.
    game::ownControlState().localSide = 0;
    for (int side : {0, 1, 2, 3, 5}) game::playerHeader(side).active = 1;
    // Side 0 is made its own ally as well.
    for (int side : {0, 1, 3}) world::setAllianceForTest(0, side, true);
    net::computerSideFlags()[3] = net::computerSideFlags()[5] = 1;
    typeText("Hold the bridge");
    struct Case {
        int to;
        uint8_t flags[7];
    };
    // Line kind 0 sets all seven flags, even for side 4, which is not playing. Allies give sides 0
    // and 1, as side 3 is a computer player; enemies give side 2 without side 5. The sender is
    // included each time, so it sees its own line.
    for (const Case& c : {Case{0, {1, 1, 1, 1, 1, 1, 1}}, Case{1, {1, 1, 0, 0, 0, 0, 0}}, Case{2, {1, 0, 1, 0, 0, 0, 0}}}) {
        view::ChatLine line;
        ASSERT_TRUE(lines().composeChatLine(c.to, line)) << c.to;
        EXPECT_STREQ(line.text, "Hold the bridge");
        EXPECT_EQ(line.sender, 0);
        EXPECT_TRUE(std::equal(std::begin(c.flags), std::end(c.flags), line.recipients)) << "to " << c.to;
    }
    view::ChatLine line;
    EXPECT_FALSE(lines().composeChatLine(3, line));
    EXPECT_FALSE(lines().composeChatLine(-1, line));

    // Nothing is sent for an unknown recipient, an empty line or a lone space; the text stays.
    struct Unsent {
        const char* text;
        int to;
    };
    for (const Unsent& u : {Unsent{"Hold", 3}, Unsent{"", 0}, Unsent{" ", 1}}) {
        lines().construct();
        typeText(u.text);
        lines().sendChatLine(u.to);
        EXPECT_STREQ(lines().chatText(), u.text);
        EXPECT_FALSE(lines().playerLine(0).shown) << '"' << u.text << "\" to " << u.to;
        EXPECT_FALSE(lines().globalLine().shown);
        // Even when nothing is sent the typing line is hidden, and its countdown starts, also for
        // the empty text that never showed it.
        EXPECT_EQ(lines().globalLine().hideCountdown, view::kMessageHideFrames);
    }
    // Without a network session the line reaches this machine alone, and the typing starts over.
    std::strcpy(game::sideGameState(0).playerName, "Ysolde");
    lines().construct();
    typeText("Onward");
    lines().sendChatLine(1);
    EXPECT_EQ(lines().chatLength(), 0);
    // The line goes to the allies, among whom the sender counts, so it appears on side 0's own
    // line with the name put in front.
    EXPECT_STREQ(lines().playerLine(0).text, "Ysolde: Onward");
    EXPECT_TRUE(lines().playerLine(0).shown);
}

TEST(ChatLine, IsNinetyBytesFieldByField) {
    view::ChatLine line;
    std::strcpy(line.text, "Hi");
    line.sender = 0x0304;
    for (int i = 0; i < 7; ++i) line.recipients[i] = static_cast<uint8_t>(i + 1);
    // The text takes bytes 0-79, the sender 80-81 with the low byte first, the recipients 82-88,
    // and byte 89 stays zero. The zeros after "Hi" also require a new ChatLine to start out
    // cleared.
    std::vector<uint8_t> want(90, 0);
    want[0] = 'H';
    want[1] = 'i';
    want[80] = 0x04;
    want[81] = 0x03;
    for (int i = 0; i < 7; ++i) want[82 + static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(view::packChatLine(line), want);

    view::ChatLine back;
    ASSERT_TRUE(view::unpackChatLine(want.data(), 90, back));
    EXPECT_STREQ(back.text, "Hi");
    EXPECT_EQ(back.sender, 0x0304);
    EXPECT_EQ(back.recipients[6], 7);
    // One byte too few is refused, as is a null pointer, instead of reading past what was
    // received.
    EXPECT_FALSE(view::unpackChatLine(want.data(), 89, back));
    EXPECT_FALSE(view::unpackChatLine(nullptr, 90, back));

    // With no zero in the 80 text bytes, the last one has to become the terminator, which leaves
    // 79 characters.
    std::vector<uint8_t> unterminated(90, 'x');
    ASSERT_TRUE(view::unpackChatLine(unterminated.data(), 90, back));
    EXPECT_EQ(std::string(back.text), std::string(79, 'x'));
}

TEST_P(MessageLinesTest, AReceivedLineShowsOnTheSendersLineOnlyForItsRecipients) {
    game::ownControlState().localSide = 2;
    std::strcpy(game::sideGameState(4).playerName, "Brannoc");
    std::memset(game::sideGameState(1).playerName, 'N', game::kPlayerNameBytes);  // no zero
    struct Case {
        const char* what;
        int sender;
        bool toUs;
        std::string text;
        uint32_t length;
        int line;  // the line that shows, -1 none
        std::string shows;
    };
    const std::string longText(90, 't');
    // In the last case the name gives 20 characters, the separator 2, and the text is cut to the
    // remaining 57 of 79.
    const Case cases[] = {
        {"to us", 4, true, "Well met", 90, 4, "Brannoc: Well met"},
        {"to others only", 4, false, "Well met", 90, -1, ""},
        {"the neutral side", 6, true, "Well met", 90, -1, ""},
        {"no side", -1, true, "Well met", 90, -1, ""},
        {"far outside", 300, true, "Well met", 90, -1, ""},
        {"a short payload", 4, true, "Well met", 89, -1, ""},
        {"a text without its zero, a name filling its field", 1, true, longText, 90, 1,
         (std::string(20, 'N') + ": " + longText).substr(0, 79)},
    };
    for (const Case& c : cases) {
        lines().construct();
        std::vector<uint8_t> payload(90, 0);
        // At most 80 bytes are copied, so the long text fills its field without a zero but does
        // not run into the sender's bytes.
        std::memcpy(payload.data(), c.text.data(), std::min<size_t>(c.text.size(), 80));
        // The sender is split into two bytes, low one first: 300 becomes 2C 01, and -1 becomes FF
        // FF and must be read back as no side.
        payload[80] = static_cast<uint8_t>(c.sender & 0xFF);
        payload[81] = static_cast<uint8_t>((c.sender >> 8) & 0xFF);
        // The other sides get the opposite flag, so a receiver looking at the wrong side's flag
        // would fail both when the line is for us and when it is not.
        for (int side = 0; side < 7; ++side) payload[82 + static_cast<size_t>(side)] = side == 2 ? c.toUs : !c.toUs;
        lines().receiveChatLine(payload.data(), c.length, 300);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(lines().playerLine(p).shown, p == c.line) << c.what << ", line " << p;
        }
        EXPECT_FALSE(lines().globalLine().shown) << c.what;
        if (c.line < 0) continue;
        EXPECT_EQ(std::string(lines().playerLine(c.line).text), c.shows) << c.what;
        // A received line stays for 270 frames, which is 15 units of 18.
        EXPECT_EQ(lines().playerLine(c.line).displayCounter, 270) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MessageLinesTest, WORLD_EFFECTS_FORMATS);

}  // namespace
