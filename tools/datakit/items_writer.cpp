/*
 * Builds the item list's XML by appending to one string, then packs a finished string into an
 * archive. itemsXml walks the items first and the sets second, and both pass their powers to
 * powerXml. Texts go through xmlEscaped on the way in, while numbers are printed directly.
 * writeItemsArchive does not call itemsXml, so the caller builds the text and hands it over.
 */
#include "datakit/items_writer.h"

#include "datakit/archive_writer.h"

namespace datakit {

// Reads text and appends to out, so the ampersand that begins an inserted entity is not escaped
// again. Other bytes, including those of multi-byte characters, pass through unchanged.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {
// withId is true for an item's powers and false for a set's single power, whose id field is then
// ignored.
std::string powerXml(const ItemPowerSpec& power, bool withId) {
    std::string out = "    <Power";
    if (withId) out += " id=\"" + std::to_string(power.id) + "\"";
    out += " type=\"" + xmlEscaped(power.type) + "\" data=\"" + std::to_string(power.data) + "\" level=\"" +
           std::to_string(power.level) + "\" chance=\"" + std::to_string(power.chance) + "\"";
    // Without an own text the element closes itself; otherwise the text becomes its content.
    if (power.text.empty()) return out + "/>\r\n";
    return out + ">" + xmlEscaped(power.text) + "</Power>\r\n";
}
}  // namespace

std::string itemsXml(const std::vector<ItemSpec>& items, const std::vector<ItemSetSpec>& sets) {
    std::string out = "<?xml version=\"1.0\"?>\r\n<Items>\r\n";
    for (const ItemSpec& item : items) {
        out += "  <Item>\r\n    <Name>" + xmlEscaped(item.name) + "</Name>\r\n";
        if (!item.description.empty()) out += "    <Description>" + xmlEscaped(item.description) + "</Description>\r\n";
        out += "    <Image iconrow=\"" + std::to_string(item.iconRow) + "\" iconcol=\"" + std::to_string(item.iconColumn) +
               "\"/>\r\n";
        out += "    <Data value=\"" + std::to_string(item.value) + "\" rarity=\"" + std::to_string(item.rarity) +
               "\" level=\"" + xmlEscaped(item.level) + "\"/>\r\n";
        for (const ItemPowerSpec& power : item.powers) out += powerXml(power, true);
        out += "  </Item>\r\n";
    }
    out += "</Items>\r\n<Sets>\r\n";
    for (const ItemSetSpec& set : sets) {
        out += "  <Set>\r\n    <Name>" + xmlEscaped(set.name) + "</Name>\r\n" + powerXml(set.power, false);
        // Member ids are written as given, with no check that such an item exists.
        for (int id : set.members) out += "    <Item id=\"" + std::to_string(id) + "\"/>\r\n";
        out += "  </Set>\r\n";
    }
    return out + "</Sets>\r\n";
}

bool writeItemsArchive(const std::string& path, const std::string& xml) {
    return writeArchive(path, {archiveTextEntry("Items.xml", xml)});
}

}  // namespace datakit
