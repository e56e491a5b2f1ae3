#pragma once
// The seat rows' screen marks in the demo set: one colour per row, at the row's top-left corner.
#include "datakit/interface_writer.h"

namespace datakit {

// The mark of row i (seat i), when the screens carry marks.
XciColour seatRowMark(int seat);

}  // namespace datakit
