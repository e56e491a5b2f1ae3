#pragma once
// The colour marks of the connection screen and its dialogs in the demo interface (the square at
// each screen's top-left corner when the screens carry marks), for screenshots and window walks.
#include "datakit/interface_writer.h"

namespace datakit {

inline constexpr XciColour kConnectionScreenMark{40, 160, 120};
inline constexpr XciColour kHostOrJoinMark{160, 40, 120};
inline constexpr XciColour kGameListMark{120, 160, 40};
inline constexpr XciColour kGameNameMark{40, 120, 160};
inline constexpr XciColour kAddressMark{160, 120, 40};

}  // namespace datakit
