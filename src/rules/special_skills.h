#pragma once
// The special skills as start-up loads them.
//
// Interim: until the special skills are built, nothing is read.

namespace rules {

void loadSpecialSkills();

}  // namespace rules
