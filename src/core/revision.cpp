/*
 * Holds two constant revision profiles and a pointer to the one in force; setRevision only moves
 * that pointer, so a reference taken from revision() before a switch goes on naming the profile
 * chosen back then.
 */
#include "core/revision.h"

namespace core {

const Revision kCurrentRevision{
    RevisionId::Current, "Valdrekon35", "1.0.3.5", "%sGAME35.TXT", "English\\Credits35.xml", 1024, 747, 748,
    "HeroData35.xcr", "Assets\\Graphixs.xcr", "GTexx.xcr", 128, "%sKeyMap35.txt", 65, 56,
};

const Revision kEarlierRevision{
    RevisionId::Earlier, "Valdrekon III", "1.0.3.0", "%sGAME.TXT", "English\\Credits.xml", 2048, 735, 736,
    "HeroData.xcr", "Assets\\Graphics.xcr", "GText.xcr", 256, "%sKeyMap.txt", 61, 48,
};

namespace {
const Revision* current = &kCurrentRevision;
}

const Revision& revision() { return *current; }

void setRevision(RevisionId id) { current = id == RevisionId::Earlier ? &kEarlierRevision : &kCurrentRevision; }

}  // namespace core
