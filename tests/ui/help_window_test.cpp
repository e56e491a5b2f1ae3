// The help viewer program in a real window on a virtual X screen, started on a freshly written
// demo set: help screen 0's three boxes stand at the page's places (y 150, 207 and 278 with a
// line height of 14, else what the demo fonts' line height gives), the box under the pointer is
// framed in green and the others are not, and a click once the help is ready closes it and ends
// the program with 0. Once per back-buffer format.
#include "datakit/demo_set.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

struct Box {
    int x = 0, y = 0, width = 0, height = 0, lines = 0;
};

// What the viewer wrote: its line height, its boxes and whether it is ready for the click.
struct Report {
    int lineHeight = -1;
    std::vector<Box> boxes;
    bool ready = false;
};

Report readReport(const std::string& text) {
    Report report;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "line") {
            words >> word >> report.lineHeight;
        } else if (word == "box") {
            int n = 0;
            Box b;
            words >> n >> b.x >> b.y >> b.width >> b.height >> b.lines;
            report.boxes.push_back(b);
        } else if (word == "ready") {
            report.ready = true;
        }
    }
    return report;
}

bool isGreen(int64_t colour) {
    const int red = static_cast<int>(colour >> 16 & 0xFF), green = static_cast<int>(colour >> 8 & 0xFF),
              blue = static_cast<int>(colour & 0xFF);
    return colour >= 0 && green >= 0xF0 && red <= 0x10 && blue <= 0x10;
}

// Points along the top and left edges of a box.
std::vector<testsupport::ScreenPoint> edgePoints(const Box& b) {
    std::vector<testsupport::ScreenPoint> points;
    for (int x = b.x + 4; x < b.x + b.width - 4; x += 16) points.push_back({x, b.y});
    for (int y = b.y + 2; y < b.y + b.height - 2; y += 4) points.push_back({b.x, y});
    return points;
}

int greenCount(const std::vector<int64_t>& colours) {
    return static_cast<int>(std::count_if(colours.begin(), colours.end(), isGreen));
}

class HelpWindow : public ::testing::TestWithParam<bool> {
protected:
    std::string errors() const { return root.read("stderr.txt"); }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

TEST_P(HelpWindow, BoxesStandInPlaceTheHoveredOneFramedGreenAndAClickCloses) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    ASSERT_TRUE(screen.start(root / "screen", 800, 600));
    std::vector<std::string> words = {root / "install", "0"};
    if (GetParam()) words.push_back("RGB555");
    ASSERT_TRUE(program.start(VALDREKON_HELPVIEW, words, root / "tmp",
                              testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt"));

    // The click counts only once the help is ready for it (250 ms after it opened).
    Report report;
    const bool ready = testsupport::waitUntil(kWaitMs, [&] {
        report = readReport(errors());
        return report.ready;
    });
    ASSERT_TRUE(ready) << "the viewer never became ready; " << errors();
    ASSERT_EQ(report.boxes.size(), 3u) << errors();

    // Heights from the line counts, the gap capped at 23, the first box at 150.
    const int lineHeight = report.lineHeight;
    ASSERT_GT(lineHeight, 2);
    EXPECT_EQ(report.boxes[0].lines, 2);
    EXPECT_EQ(report.boxes[1].lines, 3);
    EXPECT_EQ(report.boxes[2].lines, 2);
    int total = 0;
    for (const Box& b : report.boxes) total += b.lines * lineHeight + 6;
    const int gap = std::min(23, (290 - total) / 2);
    int y = 150;
    for (const Box& b : report.boxes) {
        EXPECT_EQ(b.x, 208);
        EXPECT_EQ(b.width, 375);
        EXPECT_EQ(b.height, b.lines * lineHeight + 6);
        EXPECT_EQ(b.y, y);
        y += b.height + gap;
    }
    if (lineHeight == 14) {
        EXPECT_EQ(report.boxes[1].y, 207);
        EXPECT_EQ(report.boxes[2].y, 278);
    }

    // The pointer over the second (boxed) text frames it in green; the plain and the arrow box
    // stay unframed.
    const Box& hovered = report.boxes[1];
    ASSERT_EQ(screen.run("xdotool mousemove " + std::to_string(hovered.x + hovered.width / 2) + " " +
                         std::to_string(hovered.y + hovered.height / 2)),
              0);
    const std::vector<testsupport::ScreenPoint> frame = edgePoints(hovered);
    std::vector<int64_t> shown;
    const bool framed = testsupport::waitUntil(kWaitMs, [&] {
        shown = screen.pixels(frame);
        return greenCount(shown) * 10 >= static_cast<int>(frame.size()) * 9;
    });
    EXPECT_TRUE(framed) << greenCount(shown) << " of " << frame.size() << " edge points green; " << errors();
    for (const size_t other : {size_t{0}, size_t{2}}) {
        EXPECT_EQ(greenCount(screen.pixels(edgePoints(report.boxes[other]))), 0) << "box " << other;
    }

    // A click closes the help and the viewer ends.
    ASSERT_EQ(screen.run("xdotool click 1"), 0);
    EXPECT_EQ(program.wait(10000), std::optional<int>(0)) << errors();
}

INSTANTIATE_TEST_SUITE_P(Formats, HelpWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Rgb555" : "Rgb565"; });

}  // namespace
