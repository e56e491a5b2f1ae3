#pragma once
// What the interface system does differently in the two revisions of the program.
#include "core/revision.h"

namespace ui {

inline bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

// The interface strings file in the language folder.
inline const char* interfaceStringsFileName() { return earlierRevision() ? "XCIStrings.txt" : "XCIStrings35DR.txt"; }

// Lines a popup menu shows at most, and the height of one of them in pixels.
constexpr int kMaxPopupMenuLines = 33;
inline int popupMenuLines() { return earlierRevision() ? 30 : kMaxPopupMenuLines; }
inline int popupLineHeight() { return earlierRevision() ? 20 : 18; }

}  // namespace ui
