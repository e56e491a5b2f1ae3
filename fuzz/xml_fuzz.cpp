// The XML parser and its look-ups over arbitrary text.
#include "app/xml_parser.h"

#include <cstdint>
#include <string>

namespace {

// Walks every element, reading its attributes and looking up paths made from its names.
void walk(app::XmlNode* root, app::XmlNode* node, int depth) {
    int32_t cursor = 0;
    while (app::XmlAttribute* attribute = app::nextAttribute(node, cursor)) {
        app::findAttribute(node, attribute->name);
    }
    cursor = 0;
    while (app::XmlNode* child = app::nextChildElement(node, cursor)) {
        if (child->name) app::findElement(root, (std::string(child->name) + "/" + child->name + "/").c_str());
        walk(root, child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::XmlError error;
    app::XmlNode* document = app::parseXml(text.c_str(), &error);
    if (document) {
        walk(document, document, 0);
        app::findElement(document, text.c_str());
    }
    app::xmlErrorText(error.code);
    app::deleteXmlNode(document);
    return 0;
}
