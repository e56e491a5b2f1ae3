#include "rules/hero_revision.h"

#include "core/revision.h"

namespace rules {

const HeroRevision kCurrentHeroRevision = {
    {4456, 268, 348, 352, 356, 380, 382, 384, 401, 532, 902, 924, 2140, 4278, 4252, 4260, 4452},
    300, 20, 32, 16, true, 128,
};

// The earlier record is 128 bytes shorter. The skill slots, the key, the special skills and the
// progress lock lie where that program keeps them; the fields between those keep their order
// and move with the field before them.
const HeroRevision kEarlierHeroRevision = {
    {4328, 252, 332, 336, 340, 364, 366, 368, 384, 515, 885, 907, 2123, 4210, 4184, 4192, 4326},
    256, 16, 28, 13, false, -1,
};

const HeroRevision& heroRevision() {
    return core::revision().id == core::RevisionId::Earlier ? kEarlierHeroRevision : kCurrentHeroRevision;
}

}  // namespace rules
