/*
 * Holds one program-wide candidate list, created on first use and emptied by assignment.
 */
#include "frontend/veteran_candidates.h"

namespace frontend {

VeteranCandidates& veteranCandidates() {
    static VeteranCandidates candidates;
    return candidates;
}

void resetVeteranCandidates() { veteranCandidates() = VeteranCandidates{}; }

}  // namespace frontend
