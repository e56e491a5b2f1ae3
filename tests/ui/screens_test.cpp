// Screens over a headless display: their layers at the placements' rectangles and depths, the
// stack's limit, modality and hit tests by depth, closing and the backdrop.
#include "ui_fixture.h"

namespace {

using namespace uitest;

// Adds nothing of its own: the manager, the harness with its display, the mouse helpers and the
// recorded events are all inherited, and the name only groups these tests.
class Screens : public InterfaceFixture {};

// Each control's layer is checked against the screen's origin and depth plus the placement's own
// offsets. The same picture layer is then followed through a move, a new depth and a placement,
// and closing must give every layer back.
TEST_F(Screens, OpenScreenMakesLayersAtPlacementsAndDepths) {
    ASSERT_TRUE(manager.openScreen(kMain, 50, 60, 100, record<kMain>));
    struct Expected {
        int id, index, x, y, width, height, depth;
        bool transparent;
    };
    // Positions are absolute. With the origin at (50, 60) the button's offset (10, 10) gives (60,
    // 70), and the picture's depth offset 9 on the base 100 gives 109, in front of the controls
    // around it.
    const Expected expected[] = {{kButton, 0, 60, 70, 80, 20, 100, true},   {kSlider, 0, 250, 70, 16, 100, 100, true},
                                 {kNumber, 0, 60, 180, 60, 16, 100, true},  {kList, 0, 150, 210, 100, 60, 100, true},
                                 {kPicture, 0, 55, 65, 30, 30, 109, true},  {kRadio, 1, 350, 100, 20, 20, 100, true}};
    for (const Expected& e : expected) {
        const ui::ControlInstance* c = manager.findControl(kMain, e.id, e.index);
        // A fatal check, because the next line reads the control's layer number through this
        // pointer.
        ASSERT_NE(c, nullptr) << e.id;
        const gfx::DisplayLayer* layer = harness.display->layer(c->layer);
        ASSERT_NE(layer, nullptr) << e.id;
        EXPECT_EQ(layer->x, e.x) << e.id;
        EXPECT_EQ(layer->y, e.y) << e.id;
        EXPECT_EQ(layer->width, e.width) << e.id;
        EXPECT_EQ(layer->height, e.height) << e.id;
        EXPECT_EQ(layer->depth, e.depth) << e.id;
        EXPECT_EQ(layer->transparent, e.transparent) << e.id;
        EXPECT_TRUE(layer->visible && c->visible) << e.id;
    }
    // Moving and re-depthing the screen carries every layer along.
    ASSERT_TRUE(manager.moveScreen(kMain, 0, 0));
    ASSERT_TRUE(manager.setScreenDepth(kMain, 7));
    // The pointer is fetched once and read again after placeControl, so the test also relies on
    // the layer being changed in place, not made anew.
    const gfx::DisplayLayer* picture = harness.display->layer(manager.findControl(kMain, kPicture, 0)->layer);
    EXPECT_EQ(picture->x, 5);
    EXPECT_EQ(picture->depth, 16);
    // The -1 keeps the old y of 5. The last argument replaces the picture's depth offset 9 by 1,
    // so the depth goes from 7 + 9 = 16 to 7 + 1 = 8.
    ASSERT_TRUE(manager.placeControl(kMain, kPicture, 0, 100, -1, 1));
    EXPECT_EQ(picture->x, 100);
    EXPECT_EQ(picture->y, 5);
    EXPECT_EQ(picture->depth, 8);

    const int layersOpen = usedLayers();
    ASSERT_TRUE(manager.closeScreen(kMain));
    // The screen owns ten layers, more than the six controls looked at above, and all must be
    // freed.
    EXPECT_EQ(usedLayers(), layersOpen - 10);
    // Closing or moving a screen that is no longer open reports false.
    EXPECT_FALSE(manager.closeScreen(kMain));
    EXPECT_FALSE(manager.moveScreen(kMain, 1, 1));
}

TEST_F(Screens, OpenFailsCleanly) {
    ASSERT_TRUE(manager.openScreen(kMain, 0, 0, 0, record<kMain>));
    // An open screen keeps its place and callback.
    EXPECT_FALSE(manager.openScreen(kMain, 9, 9, 9, record<kOverlay>));
    // The refused call passed 9 for the place and another callback, so a partial overwrite would
    // show in either of these two checks.
    EXPECT_EQ(manager.screenRecord(kMain)->x, 0);
    EXPECT_EQ(manager.screenRecord(kMain)->callback, &record<kMain>);
    // Numbers outside the table and a placement without a definition open nothing.
    const int layers = usedLayers();
    EXPECT_FALSE(manager.openScreen(-1, 0, 0, 0, nullptr));
    EXPECT_FALSE(manager.openScreen(50, 0, 0, 0, nullptr));
    // This number is in the table but its opening fails on the way, so the layer count below also
    // proves that nothing made before the failure is left behind.
    EXPECT_FALSE(manager.openScreen(kBroken, 0, 0, 0, nullptr));
    EXPECT_FALSE(manager.isScreenOpen(kBroken));
    EXPECT_EQ(usedLayers(), layers);
    EXPECT_EQ(manager.openScreenCount(), 1);
    EXPECT_EQ(manager.findControl(99, kButton, 0), nullptr);
    // The button exists but has no index 7, so the lookup fails on the index alone.
    EXPECT_FALSE(manager.setControlState(kMain, kButton, 7, 0));
}

TEST_F(Screens, StackHoldsThirtyTwoScreens) {
    // Thirty-two copies of an empty screen are made by writing a file with many screens.
    datakit::InterfaceSource source;
    // Screens 0 to 32 are one more than the stack holds. Number 32 is thus a valid screen, and its
    // refusal below can only come from the full stack.
    for (int n = 0; n < 33; ++n) source.screens.push_back(datakit::XciScreen{n, "", 0, 0, false, false, false, {}, -1});
    const std::string file = harness.folder / "Many.xci";
    ASSERT_TRUE(datakit::writeInterface(file, harness.folder / "XCIStrings35DR.txt", source));
    manager.closeInterface();
    ASSERT_TRUE(manager.openInterface(file.c_str(), harness.display.get(), nullptr));
    for (int n = 0; n < 32; ++n) ASSERT_TRUE(manager.openScreen(n, 0, 0, 0, nullptr)) << n;
    EXPECT_FALSE(manager.openScreen(32, 0, 0, 0, nullptr));
    // A screen from the middle of the stack is closed, not the last one opened, and its place must
    // be usable again at once.
    ASSERT_TRUE(manager.closeScreen(17));
    EXPECT_TRUE(manager.openScreen(32, 0, 0, 0, nullptr));
}

// The overlay's origin is (400, 300), so (430, 330) is its own (30, 30). The main screen lies at
// (0, 0), and its points near the corner are outside the overlay.
TEST_F(Screens, HitTestsByDepthAndModality) {
    ASSERT_TRUE(manager.openScreen(kMain, 0, 0, 0, record<kMain>));
    ASSERT_TRUE(manager.openScreen(kOverlay, 400, 300, 0, record<kOverlay>));
    // State 0 makes a control take input. The hits expected below are all on controls given that
    // state here or on the next line.
    for (auto [id, index] : {std::pair{kWide, 0}, {kWide, 1}, {kHigh, 0}}) manager.setControlState(kOverlay, id, index, 0);
    manager.setControlState(kMain, kButton, 0, 0);
    int screen = -1;
    // Equal depth: the earlier placement; greater depth wins over both.
    EXPECT_EQ(manager.controlAtPoint(430, 330, &screen), manager.findControl(kOverlay, kWide, 0));
    EXPECT_EQ(screen, kOverlay);
    EXPECT_EQ(manager.controlAtPoint(445, 345, nullptr), manager.findControl(kOverlay, kHigh, 0));
    EXPECT_EQ(manager.controlAtPoint(510, 410, nullptr), manager.findControl(kOverlay, kWide, 1));
    // Inactive controls (state -1) and pictures take no input.
    EXPECT_EQ(manager.controlAtPoint(12, 42, nullptr), nullptr);
    // The picture covers (5, 5) to (35, 35) at a greater depth than the button, so this point lies
    // in both. The button still wins, and (6, 6), which is in the picture alone, hits nothing.
    EXPECT_EQ(manager.controlAtPoint(15, 15, nullptr), manager.findControl(kMain, kButton, 0));
    EXPECT_EQ(manager.controlAtPoint(6, 6, nullptr), nullptr);
    // Below a modal screen nothing is hit, and a click there goes to the backdrop.
    manager.makeTopScreenModal();
    EXPECT_EQ(manager.controlAtPoint(15, 15, &screen), nullptr);
    // A miss writes -1 over the number left by the earlier hit.
    EXPECT_EQ(screen, -1);
    ASSERT_TRUE(manager.openBackdrop(0, record<0>));
    click(15, 15);
    EXPECT_TRUE(of(kMain, ui::kEventPress).empty());
    EXPECT_EQ(of(0, ui::kEventPress).size(), 1u);
    EXPECT_EQ(of(0, ui::kEventClick).size(), 1u);
    // Hidden screens are not hit either.
    ASSERT_TRUE(manager.hideScreen(kOverlay, 0, 0, false));
    EXPECT_EQ(manager.controlAtPoint(430, 330, nullptr), nullptr);
    ASSERT_TRUE(manager.closeScreen(kOverlay));
    EXPECT_EQ(manager.controlAtPoint(15, 15, nullptr), manager.findControl(kMain, kButton, 0));
}

TEST_F(Screens, BackdropLayersAndReplacement) {
    ASSERT_TRUE(manager.openBackdrop(0, record<0>));
    const gfx::DisplayLayer* picture = harness.display->layer(manager.backdropLayer(0));
    const gfx::DisplayLayer* input = harness.display->layer(manager.backdropLayer(1));
    ASSERT_TRUE(picture && input);
    EXPECT_EQ(picture->width, 800);
    EXPECT_EQ(picture->height, 600);
    EXPECT_FALSE(picture->transparent);
    EXPECT_EQ(picture->depth, 0);
    EXPECT_EQ(picture->content.kind, 0);  // solid black
    EXPECT_TRUE(input->transparent);
    EXPECT_EQ(input->depth, 1);
    const int layers = usedLayers();
    // Opening over an open backdrop must replace its two layers: a leak would leave layers + 2.
    ASSERT_TRUE(manager.openBackdrop(0, record<1>));
    EXPECT_EQ(usedLayers(), layers);
    manager.closeBackdrop();
    EXPECT_EQ(usedLayers(), layers - 2);
    EXPECT_EQ(manager.backdropCallback(), &record<1>);  // the callback stays set
}

TEST_F(Screens, SlidingOrHidingWithCloseLeavesTheStackAtOnce) {
    ASSERT_TRUE(manager.openScreen(kMain, 0, 0, 0, record<kMain>));
    ASSERT_TRUE(manager.openScreen(kOverlay, 0, 0, 0, record<kOverlay>));
    manager.makeTopScreenModal();
    const int layers = usedLayers();
    // The true asks for closing after the move. The screen leaves the stack now, but its layers
    // stay until the move ends.
    ASSERT_TRUE(manager.slideScreen(kOverlay, 300, 200, 200, true, nullptr));
    EXPECT_FALSE(manager.isScreenOpen(kOverlay));
    EXPECT_EQ(usedLayers(), layers);  // still drawn while it moves
    // Its modal byte went with it: the screen below takes input again.
    manager.setControlState(kMain, kButton, 0, 0);
    EXPECT_EQ(manager.controlAtPoint(15, 15, nullptr), manager.findControl(kMain, kButton, 0));
    // The limit of 100 steps keeps a move that never ends from hanging the test. The loop stops
    // once any layer is freed, and the next check wants all three gone.
    for (int i = 0; i < 100 && usedLayers() == layers; ++i) harness.display->stepLayerMoves();
    EXPECT_EQ(usedLayers(), layers - 3);
    ASSERT_TRUE(manager.openScreen(kOverlay, 0, 0, 0, record<kOverlay>));
    ASSERT_TRUE(manager.hideScreen(kOverlay, 1, 200, true));
    EXPECT_FALSE(manager.isScreenOpen(kOverlay));
    EXPECT_EQ(manager.openScreenCount(), 1);
    // Without a transition, hiding with close is closing.
    ASSERT_TRUE(manager.hideScreen(kMain, 1, 0, true));
    EXPECT_EQ(manager.openScreenCount(), 0);
}

// The held button is a pointer into the screen's controls, so closing must clear it or the release
// would act on a control that is gone.
TEST_F(Screens, ClosingAScreenForgetsItsHeldButton) {
    ASSERT_TRUE(manager.openScreen(kMain, 0, 0, 0, record<kMain>));
    manager.setControlState(kMain, kButton, 0, 0);
    move(15, 15);
    press(15, 15);
    EXPECT_EQ(manager.pressedControl(), manager.findControl(kMain, kButton, 0));
    ASSERT_TRUE(manager.closeScreen(kMain));
    EXPECT_EQ(manager.pressedControl(), nullptr);
    // Drops the events of the press, so that whatever is found afterwards comes from the release.
    recorded().clear();
    release(15, 15);
    EXPECT_TRUE(kinds(kMain).empty());
}

}  // namespace
