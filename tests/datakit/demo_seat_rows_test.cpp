// The seat rows as the demo set draws them: every badge of the sheet tells colour and team apart,
// and the window tests' rows carry their own marks.
// In both back-buffer formats; the 5-6-5 run leaves a picture of the rows ("seat_rows.png").
#include "datakit/demo_files_fixture.h"
#include "datakit/seat_rows_writer.h"
#include "datakit/main_menu_writer.h"
#include "frontend/seat_rows.h"
#include "core/app_globals.h"
#include "gfx/font_system.h"
#include "support/png_file.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace frontend;

constexpr int kBadgeColumns = 7, kBadgeRows = 5;  // six colours and the closed badge; five teams

class DemoSeatRows : public testsupport::DemoInstallFiles {
protected:
    // The starting folder is noted before the fixture's set-up runs, so the picture's path does
    // not depend on a working folder changed later. The demo set is written here with its marks
    // switched on, and writesInstall() answers false for the same reason.
    void SetUp() override {
        pictureFolder = std::filesystem::current_path().string();
        datakit::DemoSetOptions options;
        options.screenMarks = true;
        ASSERT_TRUE(datakit::writeDemoSet(installFolder(), options));
        DemoInstallFiles::SetUp();
        // A fatal failure inside the called SetUp ends only that function, so it has to be asked
        // for here; going on would use a display and a manager that may not be ready.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fonts.loadFonts("English\\Font.ini"));
        display->setFontSystem(&fonts);
        core::appGlobals().interface = &manager;
        core::appGlobals().display = display.get();
    }
    // GoogleTest runs this even when SetUp stopped early, hence the test of display. The display
    // must let go of the fonts before the fixture ends, because a derived class's members are
    // destroyed before those of its base.
    void TearDown() override {
        closeSeatRowScreens();
        installSetupRoom(nullptr);
        core::appGlobals().interface = nullptr;
        core::appGlobals().display = nullptr;
        if (display) display->setFontSystem(nullptr);
        DemoInstallFiles::TearDown();
    }
    bool writesInstall() const override { return false; }

    // Widens each 5-6-5 pixel to 0xRRGGBB, row by row from the top. The low bits stay zero, so
    // white, 0xFFFF, becomes 0xF8FCF8.
    std::vector<int64_t> screenRgb() const {
        std::vector<int64_t> rgb;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const uint16_t p = backPixel(x, y);
                rgb.push_back(int64_t{(p >> 11) & 31} << 19 | int64_t{(p >> 5) & 63} << 10 | int64_t{p & 31} << 3);
            }
        }
        return rgb;
    }

    gfx::FontSystem fonts;
    std::string pictureFolder;  // where the test was started
};

TEST_P(DemoSeatRows, EveryBadgeOfTheSheetDiffersFromTheOthers) {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    ASSERT_TRUE(graphicPixels(kBadgeGraphic, width, height, pixels));
    ASSERT_EQ(width, kBadgeColumns * kBadgeWidth);
    ASSERT_EQ(height, kBadgeRows * kBadgeHeight);
    std::set<std::vector<uint16_t>> badges;
    for (int team = 0; team < kBadgeRows; ++team) {
        // Only the first row has the seventh cell, the closed badge, so 7 + 4 * 6 = 31 cells are
        // compared.
        for (int column = 0; column < (team == 0 ? kBadgeColumns : kBadgeColumns - 1); ++column) {
            std::vector<uint16_t> cell;
            for (int y = 0; y < kBadgeHeight; ++y)
                for (int x = 0; x < kBadgeWidth; ++x)
                    cell.push_back(pixels[static_cast<size_t>((team * kBadgeHeight + y) * width + column * kBadgeWidth + x)]);
            // The whole cell is the set's key, so insert reports false as soon as two badges agree
            // in every pixel.
            EXPECT_TRUE(badges.insert(cell).second) << "colour " << column << " team " << team;
        }
    }
}

TEST_P(DemoSeatRows, EachRowShowsItsMark) {
    SetupRoom room;
    room.enter(true, false);
    room.localSeat = 0;
    room.kinds[0] = static_cast<int32_t>(SeatKind::Human);
    std::snprintf(room.localName, sizeof room.localName, "Hostia");
    const int32_t kinds[kRoomSeats] = {1, 2, 2, 3, 0, 2};
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        room.kinds[seat] = kinds[seat];
        // Turning the colours by two gives every seat a different one, none equal to its seat
        // number. Teams run out after five, so seat 5 is in team 0 again.
        room.seats[seat].colour = (seat + 2) % kRoomSeats;
        room.seats[seat].team = seat % kBadgeRows;
        room.computerLevels[seat] = seat;
    }
    installSetupRoom(&room);
    rebuildSeatRows(room, kRoomSeats);
    display->backBufferSurface()->fill(nullptr, 0);
    display->invalidateScreen();
    ASSERT_TRUE(display->presentFrame(false, true, true, false));
    // The picture is left to the 5-6-5 run because screenRgb() unpacks that layout only.
    if (!GetParam()) {
        EXPECT_TRUE(testsupport::PngFile::write(pictureFolder + "/seat_rows.png", 800, 600, screenRgb()));
    }

    for (int seat = 0; seat < kRoomSeats; ++seat) {
        SCOPED_TRACE(seat);
        const int rowX = kSeatRowX, rowY = kSeatRowY + kSeatRowStep * seat;
        const datakit::XciColour mark = datakit::seatRowMark(seat);
        // The probe lies five pixels in from the mark's corner, clear of its edge.
        EXPECT_EQ(backPixel(rowX + datakit::kScreenMarkX + 5, rowY + datakit::kScreenMarkY + 5),
                  colour(uint32_t{mark[0]} << 16 | uint32_t{mark[1]} << 8 | mark[2]));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoSeatRows, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
