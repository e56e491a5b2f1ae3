#pragma once
// The one object through which XML data files are loaded and read: name the file, load it, walk
// the tree with path look-ups, child iteration and attribute reads, and destroy the reader,
// which frees the tree.
#include "core/heap_string.h"
#include "core/xml_parser.h"

#include <cstdint>

namespace core {

class XmlReader {
public:
    XmlReader() = default;
    virtual ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Frees the tree and resets everything, then keeps the new file name (null: none).
    bool setXmlFile(const char* name);
    // Reads and parses the whole file. False with error 10 when there is no name or the file
    // cannot be read, or with the parser's code.
    bool loadXmlFile();

    XmlNode* findXmlElement(const char* path) const;
    XmlNode* firstXmlChild(XmlNode* parent);
    XmlNode* nextXmlChild();
    // Children whose name equals tag exactly (with case).
    XmlNode* firstXmlChildNamed(XmlNode* parent, const char* tag);
    XmlNode* nextXmlChildNamed();
    int32_t countXmlChildrenNamed(XmlNode* parent, const char* tag) const;

    bool hasXmlAttribute(XmlNode* element, const char* name) const;
    // The decoded value; null when the attribute is missing or has no value.
    const char* getXmlAttribute(XmlNode* element, const char* name) const;
    // The value's leading decimal integer; 0 when missing, valueless or without digits.
    int32_t getXmlAttributeInt(XmlNode* element, const char* name) const;
    // The element's first text entry, or null.
    const char* getXmlText(XmlNode* element) const;

    int32_t xmlLastError() const { return lastError_; }
    const char* xmlFileName() const { return fileName_.c_str(); }
    XmlNode* xmlTree() const { return tree_; }

private:
    bool matchesTag(const XmlNode* child) const;

    HeapString fileName_;
    HeapString tag_;
    XmlNode* tree_ = nullptr;
    int32_t childCursor_ = 0;
    int32_t namedCursor_ = 0;
    XmlNode* childParent_ = nullptr;
    XmlNode* namedParent_ = nullptr;
    int32_t lastError_ = 0;
};

// The decimal integer at the start of a text: leading blanks and a sign allowed, reading stops
// at the first other character, 0 without digits; held within the 32-bit range.
int32_t leadingInteger(const char* text);

}  // namespace core
