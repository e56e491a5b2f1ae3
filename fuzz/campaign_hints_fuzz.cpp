// The campaign's hints reader over arbitrary input: the input is the hints file, read for a level
// taken from its first byte into a small text field, at a location with a variable and a rated race.
// Whatever it holds, the text stays terminated within its field.
#include "campaign/campaign.h"
#include "campaign/campaign_rules.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);
    campaign::resetCampaign();
    campaign::Campaign& c = campaign::campaignState();
    c.globalCount = 1;
    campaign::copyField(c.globals[0].name, "quest");
    c.globals[0].value = 2;
    c.diplomacy[3] = 10;
    char text[24];
    std::memset(text, 'x', sizeof text);
    int count = -1;
    campaign::readCampaignHint(path.c_str(), size > 0 ? data[0] % 8 : 0, text, sizeof text, count);
    if (std::memchr(text, 0, sizeof text) == nullptr) __builtin_trap();
    return 0;
}
