/*
 * Turns a text into a tree of nodes and searches that tree. Parser::next cuts the text into
 * tokens; parseContent and parseElement call each other for nested elements, and a Result carries
 * upward a tag that a child met but could not use. Each node owns its entries (attributes, child
 * elements, texts and clear sections) in the order of the text. Names and texts are decoded heap
 * copies, so the source may go once parsing ends. An error discards the whole tree, and a finished
 * tree is freed through deleteXmlNode on its root.
 */
#include "core/xml_parser.h"

#include "core/program_heap.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace core {

// Parser::next takes the first marker that fits and stops at an entry whose open text is empty, so
// new markers belong before that entry. Tags between the open and close texts are not parsed.
const XmlClearMarker kXmlClearMarkers[] = {
    {"<![CDATA[", "]]>"}, {"<PRE>", "</PRE>"}, {"<Script>", "</Script>"},
    {"<!--", "-->"},      {"<!DOCTYPE", ">"},  {"", ""},
};

namespace {

struct ErrorText {
    int32_t code;
    const char* text;
};

// xmlErrorText stops at the null text, not at a particular code, so that entry must stay last.
const ErrorText kErrorTexts[] = {
    {kXmlNoError, "No error"},
    {kXmlNoData, "No XML data"},
    {kXmlFirstTokenNotStartTag, "First token not start tag"},
    {kXmlMissingStartTagName, "Missing start tag name"},
    {kXmlMissingEndTagName, "Missing end tag name"},
    {kXmlUnmatchedQuote, "Unmatched quote"},
    {kXmlUnmatchedEndTag, "Unmatched end tag"},
    {kXmlUnexpectedToken, "Unexpected token found"},
    {kXmlInvalidTag, "Invalid tag found"},
    {kXmlNoElements, "No elements found"},
    {kXmlFileNotFound, "File not found"},
    {kXmlTooDeep, "Elements nested too deeply"},
    {0, nullptr},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when text begins with prefix, compared without regard to case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// The five entities, and the characters that are dropped where they stand.
struct Entity {
    const char* written;
    size_t length;
    char value;
};
// The length must match the written text, because decodeInto uses it both for comparing and for
// stepping on. The comparison is exact in case, so "&LT;" is left as it stands.
const Entity kEntities[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}, {"&amp;", 5, '&'}};

// Decodes [begin, end) into out (when given) and returns the decoded length. An "&" that begins
// none of the five entities is copied as it stands.
size_t decodeInto(const char* begin, const char* end, char* out) {
    size_t n = 0;
    for (const char* p = begin; p < end;) {
        const char c = *p;
        // This is also how a quoted value loses its quotes, which are part of its token: "a &lt;
        // b" written in quotes decodes to the 5 characters a < b.
        if (c == '"' || c == '\'' || c == '<' || c == '>') {
            ++p;
            continue;
        }
        char value = c;
        size_t step = 1;
        if (c == '&') {
            for (const Entity& e : kEntities) {
                // The length is tested first so that memcmp does not read past end. A decoded
                // character is not looked at again: "&amp;lt;" becomes "&lt;", not "<".
                if (static_cast<size_t>(end - p) >= e.length && std::memcmp(p, e.written, e.length) == 0) {
                    value = e.value;
                    step = e.length;
                    break;
                }
            }
        }
        if (out) out[n] = value;
        ++n;
        p += step;
    }
    return n;
}

// A decoded heap copy of [begin, end); null when memory runs out.
char* decodeCopy(const char* begin, const char* end) {
    // The first pass only counts and the second writes, so both must make the same choices. An
    // empty range gives an empty string, which leaves null to mean that memory ran out.
    const size_t n = decodeInto(begin, end, nullptr);
    char* out = static_cast<char*>(allocObject(n + 1));
    if (!out) return nullptr;
    decodeInto(begin, end, out);
    out[n] = '\0';
    return out;
}

// Frees an entry's record with what it owns. A text's record is the characters themselves, and a
// clear section owns only its text, since its open and close texts point into the marker table.
void freeEntry(XmlEntry& entry) {
    switch (entry.kind) {
    case kXmlEntryAttribute:
        freeObject(entry.attribute->name);
        freeObject(entry.attribute->value);
        break;
    case kXmlEntryElement:
        deleteXmlNode(entry.element);
        // deleteXmlNode has already freed the node, which is the record itself, so going on to the
        // last line would free it twice.
        return;
    case kXmlEntryText:
        break;
    case kXmlEntryClear:
        freeObject(entry.clear->text);
        break;
    default:
        return;
    }
    freeObject(entry.record);
}

// Appends an entry; false when memory runs out. The array grows by 5 entries, or by half its
// size once that is more, so an element with many entries is built in linear time.
bool addEntry(XmlNode* node, int32_t kind, void* record) {
    // Whenever this function returns false, the record still belongs to the caller, who must free
    // it.
    if (!record) return false;
    if (node->count == node->capacity) {
        // Keeps the sum below within int32_t, as the capacity grows by no more than half at this
        // size.
        if (node->capacity > INT32_MAX / 2) return false;
        // The capacity goes 0, 5, 10, 15, 22, 33: steps of 5 until half the size is more.
        const int32_t capacity = node->capacity + std::max<int32_t>(5, node->capacity / 2);
        auto* grown = static_cast<XmlEntry*>(allocObject(sizeof(XmlEntry) * static_cast<size_t>(capacity)));
        if (!grown) return false;
        for (int32_t i = 0; i < node->count; ++i) grown[i] = node->entries[i];
        // The old array goes only after the copy, so a failed allocation leaves the node as it
        // was.
        freeObject(node->entries);
        node->entries = grown;
        node->capacity = capacity;
    }
    XmlEntry& entry = node->entries[node->count++];
    entry.kind = kind;
    entry.record = record;
    return true;
}

// In element content, a quote whose partner lies beyond the next "<" (or that has none while a
// "<" follows) is an apostrophe or a quotation mark of the text, not the start of quoted text:
// quoted text never runs across a tag. Only a quote with neither a partner nor a "<" after it
// runs to the end of the text.
bool quoteCrossesTag(const char* quote) {
    // In "it's <b>" the "<" comes before a second apostrophe, so the quote belongs to the text. In
    // "'a' <b>" the partner comes first, and the quote begins quoted text.
    for (const char* p = quote + 1; *p; ++p) {
        if (*p == *quote) return false;
        if (*p == '<') return true;
    }
    return false;
}

enum class Token { End, Clear, Quoted, ShortClose, EndTag, Declaration, Tag, Equals, Close, Word, Error };

class Parser {
public:
    explicit Parser(const char* text) : text_(text), pos_(text) {}

    XmlNode* parseDocument();
    int32_t error() const { return error_; }
    const char* position() const { return pos_; }

private:
    // What an element hands to its parent when it ends.
    enum class Handoff { None, EndTag, NewTag };
    // EndTag passes up an end tag that does not fit the element. NewTag passes up a start tag that
    // closes it: in "<li>a<li>b" the second li ends the first and becomes its sibling.
    struct Result {
        Handoff handoff = Handoff::None;
        std::string name;           // the end tag's or the new tag's decoded name
        bool declaration = false;   // the new tag is a declaration token
    };

    // The next token; inContent marks the content of an element, where a quote begins quoted
    // text only when its partner comes before the next "<".
    Token next(bool inContent = false);
    // Records the first error; a later one (after an unmatched quote, say) does not replace it.
    bool fail(int32_t code) {
        if (error_ == 0) error_ = code;
        return false;
    }
    void flushText(XmlNode* node, const char*& pending, const char* end);
    bool parseStartTag(XmlNode* element, bool& hasContent);
    bool parseContent(XmlNode* node, int depth, Result& result);
    bool parseElement(XmlNode* node, int depth, const std::string& name, bool declaration, Result& result);
    std::string decodedWord() const;
    bool addAttribute(XmlNode* element, std::string_view name, const char* valueBegin, const char* valueEnd,
                      bool hasValue);

    const char* text_;
    // After an error this stays where reading stopped, and parseXml works out the line and column
    // from it.
    const char* pos_;
    const char* tokenStart_ = nullptr;
    // Set only for Word and Quoted tokens; after other tokens it still holds an older value.
    const char* tokenEnd_ = nullptr;
    const XmlClearMarker* marker_ = nullptr;
    int32_t error_ = 0;
};

Token Parser::next(bool inContent) {
    while (isBlank(*pos_)) ++pos_;
    tokenStart_ = pos_;
    const char c = *pos_;
    if (c == '\0') return Token::End;
    // The markers come before the "<" test, which would otherwise read "<!--" or "<PRE>" as an
    // ordinary tag.
    for (const XmlClearMarker* m = kXmlClearMarkers; *m->open; ++m) {
        // strnlen keeps the view from running past the end of the text when fewer characters are
        // left than the marker has.
        if (startsWithNoCase(std::string_view(pos_, strnlen(pos_, std::strlen(m->open))), m->open)) {
            marker_ = m;
            pos_ += std::strlen(m->open);
            return Token::Clear;
        }
    }
    const bool quoted = (c == '"' || c == '\'') && !(inContent && quoteCrossesTag(pos_));
    if (quoted) {
        const char* close = std::strchr(pos_ + 1, c);
        if (!close) {
            pos_ += std::strlen(pos_);
            fail(kXmlUnmatchedQuote);
            return Token::Error;
        }
        // The token includes both quotes; they drop out when it is decoded.
        pos_ = close + 1;
        tokenEnd_ = pos_;
        while (isBlank(*pos_)) ++pos_;
        return Token::Quoted;
    }
    if (c == '/' && pos_[1] == '>') return pos_ += 2, Token::ShortClose;
    if (c == '<') {
        if (pos_[1] == '/') return pos_ += 2, Token::EndTag;
        if (pos_[1] == '?') return pos_ += 2, Token::Declaration;
        return pos_ += 1, Token::Tag;
    }
    if (c == '=') return pos_ += 1, Token::Equals;
    if (c == '>') return pos_ += 1, Token::Close;
    // A "/" ends the word only when ">" follows, so "a/b/>" gives the word "a/b" and then a short
    // close. The tests above have dealt with the characters that stop this loop, so at least one
    // is consumed and the parser moves on.
    while (*pos_ && !isBlank(*pos_) && *pos_ != '<' && *pos_ != '=' && *pos_ != '>' && !(*pos_ == '/' && pos_[1] == '>')) {
        ++pos_;
    }
    tokenEnd_ = pos_;
    return Token::Word;
}

bool Parser::addAttribute(XmlNode* element, std::string_view name, const char* valueBegin, const char* valueEnd,
                          bool hasValue) {
    auto* attribute = static_cast<XmlAttribute*>(allocObject(sizeof(XmlAttribute)));
    if (!attribute) return fail(kXmlNoData);
    *attribute = XmlAttribute{};
    attribute->name = decodeCopy(name.data(), name.data() + name.size());
    // An attribute without "=" keeps a null value, while one written with empty quotes gets an
    // empty string; readers can tell the two apart.
    attribute->value = hasValue ? decodeCopy(valueBegin, valueEnd) : nullptr;
    const bool ok = attribute->name && (!hasValue || attribute->value);
    if (!ok || !addEntry(element, kXmlEntryAttribute, attribute)) {
        // The attribute is not in the node at this point, so a temporary entry lets freeEntry
        // release it with its name and value.
        XmlEntry entry;
        entry.kind = kXmlEntryAttribute;
        entry.attribute = attribute;
        freeEntry(entry);
        return fail(kXmlNoData);
    }
    return true;
}

// The attributes of a start tag, up to its close token (content follows) or short-close token.
bool Parser::parseStartTag(XmlNode* element, bool& hasContent) {
    const bool declaration = element->declaration != 0;
    // A word waits here until the next token shows whether it has a value. In "<a b c=1>", reading
    // c adds b without a value, and the "=" then gives c the value 1.
    std::string_view pending;
    bool havePending = false;
    for (;;) {
        const Token token = next();
        if (token == Token::Error) return false;
        if (!havePending) {
            if (token == Token::Word) {
                pending = std::string_view(tokenStart_, static_cast<size_t>(tokenEnd_ - tokenStart_));
                havePending = true;
            } else if (token == Token::Close || token == Token::ShortClose) {
                hasContent = token == Token::Close;
                return true;
            } else {
                return fail(kXmlUnexpectedToken);
            }
            continue;
        }
        if (token == Token::Word) {
            if (!addAttribute(element, pending, nullptr, nullptr, false)) return false;
            pending = std::string_view(tokenStart_, static_cast<size_t>(tokenEnd_ - tokenStart_));
        } else if (token == Token::Close || token == Token::ShortClose) {
            // In "<?note a="1"?>" the "?" after the quoted value is a word of its own. Removing it
            // leaves an empty name, and the next test then adds no attribute.
            if (declaration && !pending.empty() && pending.back() == '?') pending.remove_suffix(1);
            if ((!declaration || !pending.empty()) && !addAttribute(element, pending, nullptr, nullptr, false)) {
                return false;
            }
            hasContent = token == Token::Close;
            return true;
        } else if (token == Token::Equals) {
            const Token value = next();
            if (value == Token::Error) return false;
            if (value != Token::Word && value != Token::Quoted) return fail(kXmlUnexpectedToken);
            const char* end = tokenEnd_;
            // In "<?note a=1?>" the value is read as "1?" and must lose the mark. A quoted value
            // ends in its quote, so a "?" inside it stays.
            if (declaration && end > tokenStart_ && end[-1] == '?') --end;
            if (!addAttribute(element, pending, tokenStart_, end, true)) return false;
            havePending = false;
        } else {
            return fail(kXmlUnexpectedToken);
        }
    }
}

// Takes the source from the first text token up to end as one text: inner blanks stay and those
// around it go, so "  x   y  " becomes "x   y". Clearing pending keeps the text from being added
// twice. A failure shows only in error_, which callers test afterwards.
void Parser::flushText(XmlNode* node, const char*& pending, const char* end) {
    if (!pending) return;
    while (end > pending && isBlank(end[-1])) --end;
    char* text = decodeCopy(pending, end);
    pending = nullptr;
    if (!text || !addEntry(node, kXmlEntryText, text)) {
        freeObject(text);
        fail(kXmlNoData);
    }
}

// Adds a child element of that name to node and parses its start tag and content.
bool Parser::parseElement(XmlNode* node, int depth, const std::string& name, bool declaration, Result& result) {
    // Each level of nesting uses stack through parseElement and parseContent, so the depth is
    // bounded. Top-level elements have depth 0.
    if (depth >= kXmlMaxDepth) return fail(kXmlTooDeep);
    auto* child = static_cast<XmlNode*>(allocObject(sizeof(XmlNode)));
    if (!child) return fail(kXmlNoData);
    *child = XmlNode{};
    child->parent = node;
    child->declaration = declaration ? 1 : 0;
    child->name = static_cast<char*>(allocObject(name.size() + 1));
    if (child->name) std::memcpy(child->name, name.c_str(), name.size() + 1);
    // Once addEntry succeeds, the parent owns the child. Later failures therefore just return, and
    // parseDocument frees the child with the whole tree.
    if (!child->name || !addEntry(node, kXmlEntryElement, child)) {
        deleteXmlNode(child);
        return fail(kXmlNoData);
    }
    bool hasContent = false;
    // Reset here because an element without content skips parseContent, which would otherwise do
    // it.
    result = Result{};
    if (!parseStartTag(child, hasContent)) return false;
    return !hasContent || parseContent(child, depth + 1, result);
}

// The decoded word just read.
std::string Parser::decodedWord() const {
    std::string out(decodeInto(tokenStart_, tokenEnd_, nullptr), '\0');
    decodeInto(tokenStart_, tokenEnd_, out.data());
    return out;
}

bool Parser::parseContent(XmlNode* node, int depth, Result& result) {
    const std::string_view own = node->name ? std::string_view(node->name) : std::string_view();
    // A tag closes this element when its name begins with this element's name.
    const auto closesThis = [&](const std::string& name) { return node->name && startsWithNoCase(name, own); };
    const char* pending = nullptr;
    result = Result{};
    for (;;) {
        const Token token = next(true);
        switch (token) {
        case Token::Error:
            return false;
        case Token::End:
            return true;  // whatever is still open; a pending text is dropped
        case Token::Word:
        case Token::Quoted:
        case Token::Equals:
            // Only the start is noted; later words, quotes and "=" signs are covered because
            // flushText copies everything up to the next tag.
            if (!pending) pending = tokenStart_;
            break;
        case Token::Tag:
        case Token::Declaration: {
            // Must come before the next call of next(), which moves tokenStart_ away from the "<"
            // that ends the text.
            flushText(node, pending, tokenStart_);
            if (error_) return false;
            if (next() != Token::Word) return fail(kXmlMissingStartTagName);
            std::string name = decodedWord();
            bool declaration = token == Token::Declaration;
            // Repeats while a child ends by handing back a new tag. In "<ul><li>a<li>b</ul>" the
            // first li hands back the second, which becomes another child of ul; the second hands
            // back the end tag of ul, which closes ul below.
            for (;;) {
                // Names are compared by their beginning: inside "<item>", both "<Item>" and
                // "<items>" close the element.
                if (closesThis(name)) {
                    result = Result{Handoff::NewTag, std::move(name), declaration};
                    return true;
                }
                Result child;
                if (!parseElement(node, depth, name, declaration, child)) return false;
                if (child.handoff == Handoff::EndTag) {
                    // An end tag that reaches the nameless document node has passed the open
                    // elements above it without fitting one, so it is an error.
                    if (!node->name) return fail(kXmlUnmatchedEndTag);
                    if (!closesThis(child.name)) result = std::move(child);  // handed on upward
                    return true;
                }
                // No handoff means the child ended by itself, and reading goes on with the next
                // token of this element.
                if (child.handoff != Handoff::NewTag) break;
                name = std::move(child.name);  // a further child of this element
                declaration = child.declaration;
            }
            break;
        }
        case Token::EndTag: {
            flushText(node, pending, tokenStart_);
            if (error_) return false;
            if (next() != Token::Word) return fail(kXmlMissingEndTagName);
            std::string name = decodedWord();
            // Blanks may stand before the ">", but another word may not: "</a >" is accepted and
            // "</a b>" fails.
            if (next() != Token::Close) return fail(kXmlMissingEndTagName);
            if (!node->name) return fail(kXmlUnmatchedEndTag);
            if (!closesThis(name)) result = Result{Handoff::EndTag, std::move(name), false};
            return true;
        }
        case Token::Clear: {
            flushText(node, pending, tokenStart_);
            if (error_) return false;
            const XmlClearMarker* marker = marker_;
            // pos_ is just behind the open text here, so the search begins at the first character
            // of the section.
            const char* close = std::strstr(pos_, marker->close);
            if (!close) {
                pos_ += std::strlen(pos_);
                return fail(kXmlUnmatchedEndTag);
            }
            auto* clear = static_cast<XmlClear*>(allocObject(sizeof(XmlClear)));
            if (!clear) return fail(kXmlNoData);
            *clear = XmlClear{marker->open, decodeCopy(pos_, close), marker->close};
            if (!clear->text || !addEntry(node, kXmlEntryClear, clear)) {
                freeObject(clear->text);
                freeObject(clear);
                return fail(kXmlNoData);
            }
            pos_ = close + std::strlen(marker->close);
            break;
        }
        case Token::Close:
        // A bare ">" or "/>" between tags is an error, not text.
        case Token::ShortClose:
            return fail(kXmlUnexpectedToken);
        }
    }
}

XmlNode* Parser::parseDocument() {
    auto* document = static_cast<XmlNode*>(allocObject(sizeof(XmlNode)));
    if (!document) {
        fail(kXmlNoData);
        return nullptr;
    }
    *document = XmlNode{};
    // Declarations at the very start produce no node.
    for (;;) {
        // Remembered because next() must consume a token to classify it; what is not a declaration
        // is read again as content.
        const char* start = pos_;
        if (next() != Token::Declaration) {
            pos_ = start;
            break;
        }
        Token token;
        // Skipping by tokens keeps a ">" inside a quoted value from ending the declaration early.
        do token = next();
        while (token != Token::Close && token != Token::End && token != Token::Error);
        if (token == Token::Error) break;
    }
    Result result;
    // The returned value and the result can be ignored: failures are kept in error_, and the
    // nameless document node hands nothing on.
    if (error_ == 0) parseContent(document, 0, result);
    if (error_ != 0) {
        deleteXmlNode(document);
        return nullptr;
    }
    return document;
}

}  // namespace

const char* xmlErrorText(int32_t code) {
    for (const ErrorText* e = kErrorTexts; e->text; ++e) {
        if (e->code == code) return e->text;
    }
    return nullptr;
}

XmlNode* parseXml(const char* text, XmlError* error) {
    // Reset first, so that after a success the caller does not see an earlier error.
    if (error) *error = XmlError{};
    if (!text) {
        if (error) *error = XmlError{kXmlNoData, 1, 1};
        return nullptr;
    }
    Parser parser(text);
    XmlNode* document = parser.parseDocument();
    if (error && parser.error() != 0) {
        error->code = parser.error();
        error->line = 1;
        error->column = 1;
        for (const char* p = text; p < parser.position(); ++p) {
            if (*p == '\n') {
                ++error->line;
                error->column = 1;
            } else {
                ++error->column;
            }
        }
    }
    return document;
}

// Frees the node and everything below it, but does not remove it from its parent's entries. Call
// it on a root or on a node that was not added; a child deleted alone would leave its parent with
// a dangling pointer.
void deleteXmlNode(XmlNode* node) {
    if (!node) return;
    for (int32_t i = 0; i < node->count; ++i) freeEntry(node->entries[i]);
    freeObject(node->entries);
    freeObject(node->name);
    freeObject(node);
}

// The cursor starts at 0 and counts entries of all kinds. The two functions below step over the
// kinds they do not want, so use a fresh cursor to walk the same node for another kind.
XmlEntry* nextXmlEntry(XmlNode* node, int32_t& cursor) {
    if (!node || cursor < 0 || cursor >= node->count) return nullptr;
    return &node->entries[cursor++];
}

XmlNode* nextChildElement(XmlNode* node, int32_t& cursor) {
    while (XmlEntry* entry = nextXmlEntry(node, cursor)) {
        if (entry->kind == kXmlEntryElement) return entry->element;
    }
    return nullptr;
}

XmlAttribute* nextAttribute(XmlNode* node, int32_t& cursor) {
    while (XmlEntry* entry = nextXmlEntry(node, cursor)) {
        if (entry->kind == kXmlEntryAttribute) return entry->attribute;
    }
    return nullptr;
}

// Follows a path such as "list/item" downwards from node's children. One "/" at the end is
// ignored, while one at the start or a double one makes an empty step and gives null.
XmlNode* findElement(XmlNode* node, const char* path) {
    if (!node || !path) return nullptr;
    std::string_view rest(path);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty()) return nullptr;
    for (;;) {
        const size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        if (step.empty()) return nullptr;
        XmlNode* found = nullptr;
        int32_t cursor = 0;
        while (XmlNode* child = nextChildElement(node, cursor)) {
            // A step matches the beginning of a name, so "it" finds "Item". The first match is
            // final: if it lacks the next step, later siblings are not tried.
            if (child->name && startsWithNoCase(child->name, step)) {
                found = child;
                break;
            }
        }
        if (!found || slash == std::string_view::npos) return found;
        node = found;
        rest.remove_prefix(slash + 1);
    }
}

XmlAttribute* findAttribute(XmlNode* node, const char* name) {
    if (!name) return nullptr;
    int32_t cursor = 0;
    while (XmlAttribute* attribute = nextAttribute(node, cursor)) {
        // Here the whole name has to match apart from case, unlike the steps in findElement.
        if (platform::equalsNoCase(attribute->name, name)) return attribute;
    }
    return nullptr;
}

}  // namespace core
