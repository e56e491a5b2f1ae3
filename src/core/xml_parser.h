#pragma once
// A small, tolerant XML parser: turns a whole text into a tree of nodes whose entries
// (attributes, child elements, texts and clear blocks such as comments and CDATA sections) keep
// their document order. Missing end tags, end tags that close several elements and unquoted
// attribute values are accepted. Strings in the tree are copies on the program heap.
#include <cstdint>

namespace core {

enum XmlEntryKind : int32_t {
    kXmlEntryEmpty = 0,
    kXmlEntryAttribute = 1,
    kXmlEntryElement = 2,
    kXmlEntryText = 3,
    kXmlEntryClear = 4,
};

// Error codes of a parse (and of XmlReader).
enum XmlErrorCode : int32_t {
    kXmlNoError = 0,
    kXmlNoData = 1,
    kXmlFirstTokenNotStartTag = 2,
    kXmlMissingStartTagName = 3,
    kXmlMissingEndTagName = 4,
    kXmlUnmatchedQuote = 5,
    kXmlUnmatchedEndTag = 6,
    kXmlUnexpectedToken = 7,
    kXmlInvalidTag = 8,
    kXmlNoElements = 9,
    kXmlFileNotFound = 10,
    kXmlTooDeep = 11,  // elements nested deeper than kXmlMaxDepth
};

constexpr int kXmlMaxDepth = 256;  // elements nested inside the document, at most

struct XmlAttribute {
    char* name = nullptr;
    char* value = nullptr;  // null for an attribute written without "="
};

struct XmlClearMarker {
    const char* open;
    const char* close;
};

struct XmlClear {
    const char* open = nullptr;   // the markers, from the marker table
    char* text = nullptr;
    const char* close = nullptr;
};

struct XmlNode;

struct XmlEntry {
    int32_t kind = kXmlEntryEmpty;
    union {
        void* record;
        XmlAttribute* attribute;
        XmlNode* element;
        char* text;
        XmlClear* clear;
    };
};

struct XmlNode {
    char* name = nullptr;  // null for the document node
    int32_t count = 0;
    int32_t capacity = 0;  // grows by 5 entries, or by half once that is more
    int32_t declaration = 0;
    XmlEntry* entries = nullptr;
    XmlNode* parent = nullptr;
};

struct XmlError {
    int32_t code = 0;
    int32_t line = 0;    // 1-based, where parsing stopped (for a nonzero code)
    int32_t column = 0;
};

// The clear block markers in the order they are tried, ended by an empty pair.
extern const XmlClearMarker kXmlClearMarkers[];

// The text of an error code ("No error" ... "File not found"), or null for an unknown code.
const char* xmlErrorText(int32_t code);

// Parses a NUL-terminated text; the document node, or null (the partial tree freed) on error.
XmlNode* parseXml(const char* text, XmlError* error);
void deleteXmlNode(XmlNode* node);

// Cursors are indexes into a node's entries, starting at 0.
XmlEntry* nextXmlEntry(XmlNode* node, int32_t& cursor);
XmlNode* nextChildElement(XmlNode* node, int32_t& cursor);
XmlAttribute* nextAttribute(XmlNode* node, int32_t& cursor);

// A "/"-separated path of name prefixes (case-insensitive), each step taking the first child
// whose name begins with it.
XmlNode* findElement(XmlNode* node, const char* path);
// The first attribute of that name (case-insensitive), or null.
XmlAttribute* findAttribute(XmlNode* node, const char* name);

}  // namespace core
