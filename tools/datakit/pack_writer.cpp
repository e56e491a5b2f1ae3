/*
 * Serialises type records into byte vectors through the rules writers, and builds pack
 * descriptions as XML text by string concatenation. Each XML function starts from the shared head,
 * adds a root element, then one self-closing child per item in the caller's order. Values pass
 * through one escaping helper, while element names go in raw and so must already be valid XML
 * names. An empty list still gives a well-formed root with no children.
 */
#include "datakit/pack_writer.h"

namespace datakit {

namespace {

// The leading space lets calls be chained straight after an element name. Each source character is
// replaced once, so an added ampersand is not escaped again: A&B becomes A&amp;B.
std::string attribute(const char* name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '&') escaped += "&amp;";
        else if (c == '"') escaped += "&quot;";
        else if (c == '<') escaped += "&lt;";
        else escaped += c;
    }
    return std::string(" ") + name + "=\"" + escaped + "\"";
}

// No encoding is declared, so XML readers assume UTF-8 and names must be passed in as that.
const char* kXmlHead = "<?xml version=\"1.0\"?>\r\n";

}  // namespace

std::vector<uint8_t> armyTypeBytes(const rules::ArmyType& type) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    rules::writeArmyType(out, type);
    return bytes;
}

std::vector<uint8_t> buildingTypeBytes(const rules::BuildingType& type) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    rules::writeBuildingType(out, type);
    return bytes;
}

std::vector<uint8_t> featureTypeBytes(const rules::FeatureType& type) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    rules::writeFeatureType(out, type);
    return bytes;
}

// Sets only the size, leaving the cells as a new Footprint has them. Sizes must be 0 to 255, as
// 256 would wrap to 0.
rules::Footprint solidFootprint(int width, int height) {
    rules::Footprint footprint;
    footprint.width = static_cast<uint8_t>(width);
    footprint.height = static_cast<uint8_t>(height);
    return footprint;
}

std::string sidePackXml(const std::string& sideName, const std::vector<PackItem>& items) {
    std::string out = kXmlHead;
    out += "<Side" + attribute("name", sideName) + ">\r\n";
    for (const PackItem& item : items) {
        out += "  <" + item.element + attribute("name", item.name) + attribute("id", item.id) + "/>\r\n";
    }
    return out + "</Side>\r\n";
}

std::string featurePackXml(const std::string& packName, const std::vector<FeatureItem>& features) {
    std::string out = kXmlHead;
    out += "<Features" + attribute("name", packName) + ">\r\n";
    for (const FeatureItem& f : features) {
        out += "  <Feature" + attribute("name", f.name) + attribute("id", f.id) + attribute("delay", std::to_string(f.delay)) +
               attribute("frame1", std::to_string(f.frame1)) + attribute("icon", std::to_string(f.icon)) + "/>\r\n";
    }
    return out + "</Features>\r\n";
}

std::string terrainPackXml(const std::vector<TerrainItem>& items) {
    std::string out = kXmlHead;
    out += "<Terrain>\r\n";
    for (const TerrainItem& item : items) {
        // Tiles drop their type; any other element keeps only type and name. All are written as
        // flat siblings, so list order matters.
        if (item.element == "Tile") {
            out += "  <Tile" + attribute("id", item.id) + attribute("name", item.name) + attribute("palette", item.palette) +
                   attribute("edge", item.edge) + attribute("smooth", item.smooth) + attribute("useinsmooth", item.useInSmooth) +
                   attribute("big", item.big) + "/>\r\n";
        } else {
            out += "  <" + item.element + attribute("type", std::to_string(item.type)) + attribute("name", item.name) + "/>\r\n";
        }
    }
    return out + "</Terrain>\r\n";
}

std::string effectPackXml(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out = kXmlHead;
    out += "<Effects>\r\n";
    for (const auto& [element, id] : items) out += "  <" + element + attribute("id", id) + "/>\r\n";
    return out + "</Effects>\r\n";
}

}  // namespace datakit
