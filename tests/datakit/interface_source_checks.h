#pragma once
// Looking up the windows and controls of an interface source, and the check that a window holds
// the controls its code addresses, each on the 800 x 600 screen where the window opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "datakit/interface_writer.h"

namespace datakittest {

inline const datakit::XciScreen* screenOf(const datakit::InterfaceSource& s, int number) {
    for (const datakit::XciScreen& screen : s.screens)
        if (screen.number == number) return &screen;
    return nullptr;
}

inline const datakit::XciControl* controlOf(const datakit::InterfaceSource& s, int id) {
    for (const datakit::XciControl& c : s.controls)
        if (c.id == id) return &c;
    return nullptr;
}

inline bool placesControl(const datakit::XciScreen& screen, int id) {
    return std::any_of(screen.placements.begin(), screen.placements.end(), [&](const datakit::XciPlacement& p) { return p.control == id; });
}

// The window opened at (x, y).
inline void expectWindowHoldsControls(const datakit::InterfaceSource& s, const datakit::XciScreen& screen, int x, int y,
                                      const std::vector<int>& controls) {
    for (int id : controls) EXPECT_TRUE(placesControl(screen, id)) << id;
    for (const datakit::XciPlacement& p : screen.placements) {
        const datakit::XciControl* c = controlOf(s, p.control);
        ASSERT_NE(c, nullptr) << p.control;
        EXPECT_GE(p.x, 0) << p.control;
        EXPECT_GE(p.y, 0) << p.control;
        EXPECT_LE(x + p.x + c->width, 800) << p.control;
        EXPECT_LE(y + p.y + c->height, 600) << p.control;
    }
}

}  // namespace datakittest
