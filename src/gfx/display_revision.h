#pragma once
// What the display does differently in the two revisions of the program.
#include "app/revision.h"

namespace gfx {

// The graphics catalogue beside the program.
inline const char* catalogueFileName() {
    return app::revision().id == app::RevisionId::Earlier ? "Orm4Gfx.xcg" : "Orm4Gfx35.xcg";
}

}  // namespace gfx
