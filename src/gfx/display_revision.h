#pragma once
// What the display does differently in the two revisions of the program.
#include "core/revision.h"

namespace gfx {

// The graphics catalogue beside the program.
inline const char* catalogueFileName() {
    return core::revision().id == core::RevisionId::Earlier ? "Orm4Gfx.xcg" : "Orm4Gfx35.xcg";
}

}  // namespace gfx
