// Quest files, quest texts, saved quest records and Skills.cfg from arbitrary bytes.
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/quests.h"
#include "rules/special_skills.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = platform::privateTempFolder() + "/fuzz.cfg";
    rules::QuestFile file;
    if (rules::readQuestFile(data, size, file)) {
        // The same bytes serve as the quest texts.
        if (platform::writeFileAtomically(path, data, size)) {
            rules::QuestSite site;
            site.code = rules::makeTypeCode("BQST");
            for (int player : {0, 3, 6}) rules::drawQuestOfferFrom(site, player, file, path);
        }
        for (const rules::QuestFileRecord& quest : file.quests) rules::questAvailable(1, quest);
    }
    platform::ByteReader in(data, size);
    rules::QuestRecord record;
    rules::readQuestRecord(in, record);
    rules::questFulfilled(0, record.offer);

    if (platform::writeFileAtomically(path, data, size)) rules::loadSpecialSkillsFrom(path);
    rules::resetSpecialSkills();
    return 0;
}
