// Interim special skills.
#include "rules/special_skills.h"

namespace rules {

void loadSpecialSkills() {}

}  // namespace rules
