// Quest files, quest texts, saved quest records and Skills.cfg from arbitrary bytes.
#include "platform/byte_io.h"
#include "fuzz_files.h"
#include "rules/quests.h"
#include "rules/special_skills.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile memory;
    const std::string& path = fuzzfiles::asMemoryFile(memory, data, size);
    rules::QuestFile file;
    if (rules::readQuestFile(data, size, file)) {
        // The same bytes serve as the quest texts.
        rules::QuestSite site;
        site.code = rules::makeTypeCode("BQST");
        for (int player : {0, 3, 6}) rules::drawQuestOfferFrom(site, player, file, path);
        for (const rules::QuestFileRecord& quest : file.quests) rules::questAvailable(1, quest);
    }
    platform::ByteReader in(data, size);
    rules::QuestRecord record;
    rules::readQuestRecord(in, record);
    rules::questFulfilled(0, record.offer);

    rules::loadSpecialSkillsFrom(path);
    rules::resetSpecialSkills();
    return 0;
}
