#pragma once
// Runs a test's scope under a revision of the program and puts the one before back afterwards.
#include "core/revision.h"

namespace testsupport {

class RevisionScope {
public:
    explicit RevisionScope(core::RevisionId id) : old_(core::revision().id) { core::setRevision(id); }
    ~RevisionScope() { core::setRevision(old_); }
    RevisionScope(const RevisionScope&) = delete;
    RevisionScope& operator=(const RevisionScope&) = delete;

private:
    core::RevisionId old_;
};

}  // namespace testsupport
