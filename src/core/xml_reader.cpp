/*
 * Wraps the tree parser for one named file at a time and answers queries through its cursor and
 * look-up functions. The order is setXmlFile, loadXmlFile, then queries. The pointers handed out
 * belong to the tree, so they end with the next setXmlFile, the next load or the reader itself.
 * Plain and named child iteration each keep their own parent and cursor, so one can run inside the
 * other, but neither can be nested in itself.
 */
#include "core/xml_reader.h"

#include "core/program_heap.h"
#include "core/user_folders.h"
#include "platform/paths.h"

#include <cstring>
#include <limits>

namespace core {

XmlReader::~XmlReader() { setXmlFile(nullptr); }

bool XmlReader::setXmlFile(const char* name) {
    deleteXmlNode(tree_);
    tree_ = nullptr;
    fileName_.destroyHeapString();
    tag_.destroyHeapString();
    // The cursors and parents go with the tree, since the parents may point to nodes just freed.
    childCursor_ = namedCursor_ = 0;
    childParent_ = namedParent_ = nullptr;
    lastError_ = 0;
    if (name) fileName_.assignHeapString(name);
    return true;
}

bool XmlReader::loadXmlFile() {
    deleteXmlNode(tree_);
    tree_ = nullptr;
    FileHandle file;
    if (fileName_.empty() || !file.openFileHandle(fileName_.c_str(), 1)) {
        lastError_ = kXmlFileNotFound;
        return false;
    }
    const int64_t size = file.fileHandleSize();
    // The size must leave room for one more byte within 32 bits; that zeroed byte is the NUL
    // parseXml needs. An empty file thus becomes an empty text.
    char* text = size >= 0 && size < std::numeric_limits<uint32_t>::max()
                     ? static_cast<char*>(heapAllocZeroed(static_cast<size_t>(size) + 1))
                     : nullptr;
    // A short read counts as a failure, so a truncated text is never parsed.
    if (!text || file.readFileHandle(text, static_cast<uint32_t>(size)) != static_cast<uint32_t>(size)) {
        freeObject(text);
        lastError_ = kXmlFileNotFound;  // the file cannot be read
        return false;
    }
    file.closeFileHandle();
    XmlError error;
    tree_ = parseXml(text, &error);
    // The tree holds copies of its strings, so the text can go at once.
    freeObject(text);
    lastError_ = error.code;
    return tree_ != nullptr;
}

XmlNode* XmlReader::findXmlElement(const char* path) const { return findElement(tree_, path); }

XmlNode* XmlReader::firstXmlChild(XmlNode* parent) {
    childParent_ = parent;
    childCursor_ = 0;
    return nextXmlChild();
}

XmlNode* XmlReader::nextXmlChild() { return nextChildElement(childParent_, childCursor_); }

bool XmlReader::matchesTag(const XmlNode* child) const {
    if (!tag_.buffer()) return false;  // no tag stored
    return std::strcmp(child->name ? child->name : "", tag_.buffer()) == 0;
}

XmlNode* XmlReader::firstXmlChildNamed(XmlNode* parent, const char* tag) {
    tag_.assignHeapString(tag);
    namedParent_ = parent;
    namedCursor_ = 0;
    return nextXmlChildNamed();
}

XmlNode* XmlReader::nextXmlChildNamed() {
    // The cursor is kept between calls, so the next call goes on after the child returned here.
    while (XmlNode* child = nextChildElement(namedParent_, namedCursor_)) {
        if (matchesTag(child)) return child;
    }
    return nullptr;
}

int32_t XmlReader::countXmlChildrenNamed(XmlNode* parent, const char* tag) const {
    if (!tag) return 0;
    int32_t count = 0;
    // A local cursor leaves a running child iteration undisturbed.
    int32_t cursor = 0;
    while (XmlNode* child = nextChildElement(parent, cursor)) {
        count += std::strcmp(child->name ? child->name : "", tag) == 0;
    }
    return count;
}

bool XmlReader::hasXmlAttribute(XmlNode* element, const char* name) const {
    return findAttribute(element, name) != nullptr;
}

const char* XmlReader::getXmlAttribute(XmlNode* element, const char* name) const {
    const XmlAttribute* attribute = findAttribute(element, name);
    // Null has two meanings here; hasXmlAttribute tells a valueless attribute from a missing one.
    return attribute ? attribute->value : nullptr;
}

int32_t XmlReader::getXmlAttributeInt(XmlNode* element, const char* name) const {
    return leadingInteger(getXmlAttribute(element, name));
}

const char* XmlReader::getXmlText(XmlNode* element) const {
    int32_t cursor = 0;
    while (XmlEntry* entry = nextXmlEntry(element, cursor)) {
        if (entry->kind == kXmlEntryText) return entry->text;
    }
    return nullptr;
}

int32_t leadingInteger(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // The magnitude is held at 2147483648 after each digit, so no run of digits can overflow
        // the 64-bit value. That is one above the positive limit because -2147483648 must stay
        // reachable.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative) value = -value;
    // Only a positive value can still be too large: "2147483648" gives 2147483647, while
    // "-9999999999" gives -2147483648.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

}  // namespace core
