/*
 * Loads the mercenary bands from an XML file and draws one at random by weight. Loading extracts
 * the file to a temporary path, parses it into a fixed array and deletes the copy. Bands are
 * numbered from 1 in file order, so a count of 1 means an empty table, which is also the state
 * after a failed load.
 */
#include "rules/mercenary_table.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/xml_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/text_field.h"
#include "rules/weighted_pick.h"

#include <cstdio>
#include <cstring>

namespace rules {

uint32_t fourLetterCode(const char* text) {
    // Only the first four characters are compared, so a longer text that begins with "----" also
    // gives 0.
    if (text && std::strncmp(text, "----", 4) == 0) return 0;
    uint32_t code = 0;
    // Each character fills the next higher byte: "IDLG" gives 0x474C4449, and a shorter text
    // leaves the upper bytes 0. The cast to uint8_t keeps characters above 127 from spreading sign
    // bits over the other bytes.
    for (int i = 0; text && i < 4 && text[i]; ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return code;
}

MercenaryTable& mercenaryTable() {
    static MercenaryTable table;
    return table;
}

bool loadMercenaries() { return mercenaryTable().loadMercenaries(); }

void MercenaryTable::clearMercenaryTable() {
    count_ = 0;
    for (MercenaryRecord& record : bands_) record = MercenaryRecord{};
}

bool MercenaryTable::loadMercenaries() {
    clearMercenaryTable();
    core::ArchiveManager* archives = core::appGlobals().archives;
    char archive[300];
    std::snprintf(archive, sizeof archive, "%sMercenaries.xcr", core::languageSelection().folder);
    const std::string temp = core::tempDataFilePath();
    if (!archives || !core::extractArchiveEntry(*archives, archive, "Mercenaries.xml", temp)) {
        // Index 0 counts as taken even now, so band() returns null for every index.
        count_ = 1;
        return false;
    }
    readMercenariesFile(temp.c_str());
    platform::deleteFile(temp);
    return true;
}

void MercenaryTable::readMercenariesFile(const char* path) {
    // Reset before parsing, so a file that does not parse or lacks the top element leaves an empty
    // table rather than old bands.
    clearMercenaryTable();
    count_ = 1;
    core::XmlReader reader;
    reader.setXmlFile(path);
    if (!reader.loadXmlFile()) return;
    core::XmlNode* top = reader.findXmlElement("Mercenaries");
    if (!top) return;
    // Index 0 is skipped, so at most 255 bands are kept; further elements are not read.
    for (core::XmlNode* node = reader.firstXmlChildNamed(top, "Mercenary"); node && count_ < kMaxBands;
         node = reader.nextXmlChildNamed()) {
        MercenaryRecord& band = bands_[count_];
        band = MercenaryRecord{};
        band.cost = static_cast<int16_t>(reader.getXmlAttributeInt(node, "cost"));
        band.rarity = static_cast<int16_t>(reader.getXmlAttributeInt(node, "rarity"));
        band.race = static_cast<int16_t>(reader.getXmlAttributeInt(node, "race"));
        band.quality = static_cast<int16_t>(reader.getXmlAttributeInt(node, "quality"));
        for (core::XmlNode* child = reader.firstXmlChild(node); child; child = reader.nextXmlChild()) {
            const char* name = child->name ? child->name : "";
            if (platform::equalsNoCase(name, "Name")) {
                copyTextField(band.name, sizeof band.name, reader.getXmlText(child));
            } else if (platform::equalsNoCase(name, "Unit") && band.unitCount < MercenaryRecord::kGroups) {
                // The condition above admits three groups, which keeps g between 0 and 2; further
                // Unit elements are ignored. The count is raised only once the group is stored.
                const int g = band.unitCount;
                band.unitTypes[g] = fourLetterCode(reader.getXmlAttribute(child, "id"));
                copyTextField(band.unitTexts[g], sizeof band.unitTexts[g], reader.getXmlText(child));
                band.numbers[g] = static_cast<int16_t>(reader.getXmlAttributeInt(child, "number"));
                band.levels[g] = static_cast<int16_t>(reader.getXmlAttributeInt(child, "level"));
                // The name attribute is optional; without it the unit name stays empty from the
                // reset of the record.
                if (reader.hasXmlAttribute(child, "name")) {
                    copyTextField(band.unitNames[g], sizeof band.unitNames[g], reader.getXmlAttribute(child, "name"));
                }
                ++band.unitCount;
            }
        }
        ++count_;
    }
}

const MercenaryRecord* MercenaryTable::band(int index) const {
    return index >= 1 && index < count_ ? &bands_[index] : nullptr;
}

int MercenaryTable::randomMercenary(bool quality0, bool quality1, bool quality2, int race) const {
    const bool allowed[] = {quality0, quality1, quality2};
    WeightedPick pick;
    for (int i = 1; i < count_; ++i) {
        const MercenaryRecord& band = bands_[i];
        // The quality comes unchecked from the file, so its range is tested before it indexes the
        // array; a band with another quality is never drawn.
        if (band.quality < 0 || band.quality > 2 || !allowed[band.quality]) continue;
        if (race != -1 && band.race != race) continue;
        pick.add(i, band.rarity);
    }
    return pick.pick();
}

}  // namespace rules
