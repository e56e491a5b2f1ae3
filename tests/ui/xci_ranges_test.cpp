// Sizes and positions in the interface definition file are checked when it is read: values that
// the controls would overflow with refuse the file as a bad file.
#include "datakit/interface_writer.h"
#include "ui/xci_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using datakit::XciControl;
using datakit::XciPlacement;

struct Case {
    const char* name;
    // A std::function and not a function pointer, because some of the patches capture the limit or
    // the kind helper.
    std::function<void(XciControl&, XciPlacement&)> patch;
    // The part that refuses the value: 2 for a control, 3 for a placement.
    int detail;  // -1: read
};

TEST(XciRanges, SizesAndPositionsOutsideTheirRangesRefuseTheFile) {
    // The limit itself is accepted, also as a negative position; one more in either direction is
    // refused.
    constexpr int32_t kMax = ui::kMaxControlExtent;
    // Returns a patch that sets kind and style, which the cases call at once before they set their
    // own value. Both numbers are captured by value because the patch outlives this call.
    auto kind = [](int32_t k, int32_t style) { return [k, style](XciControl& c, XciPlacement&) { c.kind = k, c.style = style; }; };
    // Several values are picked for the arithmetic done with them later: three thicknesses of
    // 0x40000000 make 3221225472, past the 32-bit maximum of 2147483647; 0x10000 times 0x10000 is
    // 2 to the 32nd; and INT32_MIN has no positive counterpart. The same large number passes in a
    // field that is no size for that style, such as a radio button's group.
    const Case cases[] = {
        {"ordinary sizes", [](XciControl&, XciPlacement&) {}, -1},
        {"largest sizes", [&](XciControl& c, XciPlacement& p) { c.width = c.height = kMax, p.x = p.y = -kMax; }, -1},
        {"huge width", [](XciControl& c, XciPlacement&) { c.width = 0x40000000; }, 2},
        {"negative height", [](XciControl& c, XciPlacement&) { c.height = -1; }, 2},
        {"slider whose three thicknesses pass 32 bits",
         [](XciControl& c, XciPlacement&) { c.kind = ui::kSlider, c.style = ui::kHorizontalSlider, c.height = 0x40000000; }, 2},
        {"slider page step that cannot be negated",
         [](XciControl& c, XciPlacement&) { c.kind = ui::kSlider, c.style = ui::kHorizontalSlider, c.pageStep = INT32_MIN; }, 2},
        {"slider range upside down",
         [](XciControl& c, XciPlacement&) { c.kind = ui::kSlider, c.style = ui::kHorizontalSlider, c.minimum = 5, c.maximum = 1; }, 2},
        {"slider with its widest range and step",
         [](XciControl& c, XciPlacement&) {
             // The step is one above INT32_MIN and can still be negated. Minimum and maximum only
             // have to be in order; their distance may pass 32 bits.
             c.kind = ui::kSlider, c.style = ui::kHorizontalSlider, c.minimum = INT32_MIN, c.maximum = INT32_MAX, c.pageStep = -INT32_MAX;
         }, -1},
        {"picture column times the width",
         [](XciControl& c, XciPlacement&) { c.style = ui::kPictureButton, c.radioGroup = 0x10000, c.width = 0x10000; }, 2},
        {"radio group of a radio button is no size", [](XciControl& c, XciPlacement&) { c.style = ui::kRadioButton, c.radioGroup = INT32_MAX; }, -1},
        {"list line height", [&](XciControl& c, XciPlacement& p) { kind(ui::kList, ui::kDrawnList)(c, p), c.lineHeight = INT32_MAX; }, 2},
        {"bar caption offset", [&](XciControl& c, XciPlacement& p) { kind(ui::kBar, ui::kVerticalBar)(c, p), c.captionX = INT32_MIN; }, 2},
        {"picture part", [&](XciControl& c, XciPlacement& p) { kind(ui::kPicture, ui::kPicturePart)(c, p), c.partY = kMax + 1; }, 2},
        {"placement x", [](XciControl&, XciPlacement& p) { p.x = INT32_MAX; }, 3},
        {"placement y", [](XciControl&, XciPlacement& p) { p.y = -kMax - 1; }, 3},
        {"placement depth", [](XciControl&, XciPlacement& p) { p.depth = INT32_MIN; }, 3},
    };
    // Each case starts from a valid text button with a valid placement, so a refusal can only come
    // from what its patch changed.
    for (const Case& c : cases) {
        datakit::InterfaceSource source;
        XciControl control;
        control.id = 7;
        control.kind = ui::kButton;
        control.style = ui::kTextButton;
        control.width = 120;
        control.height = 30;
        XciPlacement placement;
        placement.control = 7;
        placement.x = 10;
        placement.y = 20;
        placement.depth = 3;
        // Has to run before the control and the placement are copied into the source below; a
        // later change would not reach the file.
        c.patch(control, placement);
        source.controls = {control};
        source.screens = {{0, "Screen", 0, 0, false, false, false, {placement}, -1}};
        const std::vector<uint8_t> bytes = datakit::interfaceFileBytes(source);
        ui::InterfaceTables tables;
        // The source has no groups, so the missing strings are no error and cannot hide the one
        // under test.
        const ui::ReadResult result = ui::parseInterfaceData(bytes.data(), bytes.size(), nullptr, 0, false, tables);
        if (c.detail < 0) {
            EXPECT_EQ(result.error, 0) << c.name;
            EXPECT_EQ(tables.controls.size(), 1u) << c.name;
        } else {
            EXPECT_EQ(result.error, ui::kErrorBadFile) << c.name;
            EXPECT_EQ(result.detail, c.detail) << c.name;
            // For a bad placement the controls had already been read without fault, and they are
            // dropped as well.
            EXPECT_TRUE(tables.controls.empty() && tables.screens.empty()) << c.name << ": nothing is kept";
        }
    }
}

}  // namespace
