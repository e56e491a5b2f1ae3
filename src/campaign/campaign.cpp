// The campaign object, its reset and its look-ups.
#include "campaign/campaign.h"

#include <cstring>
#include <new>

#include "campaign/campaign_hooks.h"
#include "core/revision.h"

namespace campaign {

namespace {
constexpr CampaignLimits kCurrentLimits{kMaxLocations, kMaxDiplomacyChanges, kCampaignRaces, "Campaign35.xcr"};
// Values follow the order locations, diplomacy changes, rated races, archive. The tables are sized
// by the k constants, so a revision's limits must not exceed them: here 50 of 60, 16 of 21 and 16
// of 20.
constexpr CampaignLimits kEarlierLimits{50, 16, 16, "Campaign.xcr"};

Campaign& storage() {
    // Built on the first call and never deleted, so references to it stay valid until the program
    // ends.
    static Campaign* the = new Campaign();  // about 10 MB: never on a stack
    return *the;
}
}  // namespace

const CampaignLimits& campaignLimits() {
    return core::revision().id == core::RevisionId::Earlier ? kEarlierLimits : kCurrentLimits;
}

Campaign& campaignState() { return storage(); }

void resetCampaign() {
    Campaign& c = storage();
    c.~Campaign();
    // Rebuilding in place keeps the address, so references from `campaignState()` still work.
    // Assigning a fresh `Campaign{}` could put a 10 MB temporary on the stack.
    new (&c) Campaign();
}

namespace {
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
}  // namespace

int findLocation(const char* code) {
    const Campaign& c = storage();
    // Rows past the count are ignored, and of duplicate codes the lowest index wins.
    for (int i = 0; i < c.locationCount; ++i)
        if (same(c.locations[i].code, code)) return i;
    return -1;
}

int findActionByCode(const char* code) {
    const Campaign& c = storage();
    for (int i = 0; i < c.actionCount; ++i)
        if (same(c.actions[i].code, code)) return i;
    return -1;
}

int findAmbushByCode(const char* code) {
    const Campaign& c = storage();
    for (int i = 0; i < c.ambushCount; ++i)
        if (same(c.ambushes[i].code, code)) return i;
    return -1;
}

int findCampaignMap(const char* code) {
    const Campaign& c = storage();
    for (int i = 0; i < c.mapCount; ++i)
        if (same(c.maps[i].code, code)) return i;
    return -1;
}

int findGlobalVariable(const char* name) {
    const Campaign& c = storage();
    for (int i = 0; i < c.globalCount; ++i)
        if (same(c.globals[i].name, name)) return i;
    return -1;
}

int findLocationVariable(int location, const char* name) {
    const Campaign& c = storage();
    // Lets callers pass a failed `findLocation` result (-1) straight in.
    if (location < 0 || location >= c.locationCount) return -1;
    const CampaignLocation& l = c.locations[location];
    for (int i = 0; i < l.variableCount; ++i)
        if (same(l.variables[i].name, name)) return i;
    return -1;
}

void setCampaignName(const char* name) { copyField(storage().name, name ? name : ""); }

// `text` must not point into `field`, which is zeroed before the copy. Null text leaves the field
// empty. With size 20 and 25 characters, 19 are copied and byte 19 stays the terminator.
void copyField(char* field, int size, const char* text) {
    if (size <= 0) return;
    std::memset(field, 0, static_cast<size_t>(size));
    if (!text) return;
    const size_t n = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(field, text, n);
}

CampaignHooks& campaignHooks() {
    static CampaignHooks hooks;
    return hooks;
}

}  // namespace campaign
