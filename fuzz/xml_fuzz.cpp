// The XML parser and its look-ups over arbitrary text.
#include "core/xml_parser.h"

#include <cstdint>
#include <string>

namespace {

// Walks every element, reading its attributes and looking up paths made from its names.
void walk(core::XmlNode* root, core::XmlNode* node, int depth) {
    int32_t cursor = 0;
    while (core::XmlAttribute* attribute = core::nextAttribute(node, cursor)) {
        core::findAttribute(node, attribute->name);
    }
    cursor = 0;
    while (core::XmlNode* child = core::nextChildElement(node, cursor)) {
        if (child->name) core::findElement(root, (std::string(child->name) + "/" + child->name + "/").c_str());
        walk(root, child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    core::XmlError error;
    core::XmlNode* document = core::parseXml(text.c_str(), &error);
    if (document) {
        walk(document, document, 0);
        core::findElement(document, text.c_str());
    }
    core::xmlErrorText(error.code);
    core::deleteXmlNode(document);
    return 0;
}
