/*
 * Turns the bands into one XML text and packs such a text into an archive; the two steps are
 * separate, so the caller carries the text from the first to the second.
 */
#include "datakit/mercenaries_writer.h"

#include "datakit/archive_writer.h"
#include "datakit/items_writer.h"

namespace datakit {

// Names, ids and unit texts pass through xmlEscaped; the numbers hold no markup characters and go
// in as they are.
std::string mercenariesXml(const std::vector<MercenarySpec>& bands) {
    std::string out = "<?xml version=\"1.0\"?>\r\n<Mercenaries>\r\n";
    for (const MercenarySpec& band : bands) {
        out += "  <Mercenary cost=\"" + std::to_string(band.cost) + "\" rarity=\"" + std::to_string(band.rarity) +
               "\" race=\"" + std::to_string(band.race) + "\" quality=\"" + std::to_string(band.quality) + "\">\r\n";
        out += "    <Name>" + xmlEscaped(band.name) + "</Name>\r\n";
        for (const MercenaryUnitSpec& unit : band.units) {
            out += "    <Unit id=\"" + xmlEscaped(unit.id) + "\" number=\"" + std::to_string(unit.number) + "\" level=\"" +
                   std::to_string(unit.level) + "\"";
            // An empty name leaves the attribute out instead of writing an empty one.
            if (!unit.name.empty()) out += " name=\"" + xmlEscaped(unit.name) + "\"";
            out += ">" + xmlEscaped(unit.text) + "</Unit>\r\n";
        }
        out += "  </Mercenary>\r\n";
    }
    return out + "</Mercenaries>\r\n";
}

bool writeMercenariesArchive(const std::string& path, const std::string& xml) {
    return writeArchive(path, {archiveTextEntry("Mercenaries.xml", xml)});
}

}  // namespace datakit
