// Interim hero record.
#include "rules/hero_record.h"

namespace rules {

HeroRecord& currentHero() {
    static HeroRecord hero;
    return hero;
}

}  // namespace rules
