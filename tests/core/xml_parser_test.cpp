/*
 * Checks the XML parser by feeding it texts and comparing the whole result. In the table-driven
 * test, dump turns a parsed tree into one line of text for comparison, while a failed parse must
 * give null with the expected code, line and column. Both outcomes then go through the same
 * cleanup, after which the heap's block count must be back at its value from before the parse.
 * Separate tests cover extreme nesting and the lookups by path, attribute name and cursor on a
 * finished tree.
 */
#include "core/xml_parser.h"

#include "core/program_heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A compact picture of a tree: elements as name{...} (a declaration element with a leading
// "?"), attributes as @name or @name=value, texts in double quotes, clear blocks between "!".
std::string dump(const core::XmlNode* node) {
    std::string out;
    // Entries are visited in their stored order, so attributes, texts and children in the wrong
    // order change the string. Child elements recurse, one call of dump for each level of nesting.
    for (int32_t i = 0; i < node->count; ++i) {
        if (i) out += ',';
        const core::XmlEntry& e = node->entries[i];
        switch (e.kind) {
        case core::kXmlEntryAttribute:
            out += "@" + std::string(e.attribute->name);
            // A null value prints as @b and an empty one as @b=, which keeps the two apart.
            if (e.attribute->value) out += "=" + std::string(e.attribute->value);
            break;
        case core::kXmlEntryElement:
            out += (e.element->declaration ? "?" : "") + std::string(e.element->name) + "{" + dump(e.element) + "}";
            break;
        // The text goes in unescaped, which is why the Entities case expects bare double quotes
        // inside a quoted text.
        case core::kXmlEntryText: out += "\"" + std::string(e.text) + "\""; break;
        case core::kXmlEntryClear: out += "!" + std::string(e.clear->text) + "!"; break;
        // An entry of another kind leaves a mark in the dump, so it upsets the comparison instead
        // of going unnoticed.
        default: out += "?";
        }
    }
    return out;
}

// One row of the table. Rows that expect success leave code at 0 and give the tree; rows that
// expect an error leave the tree empty and fill the three numbers, of which line and column are
// compared only on failure.
struct Case {
    const char* name;
    std::string text;
    std::string tree;  // expected dump, when the parse succeeds
    int32_t code = 0;  // expected error otherwise
    int32_t line = 0;
    int32_t column = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the raw bytes of the struct instead of the case name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class XmlParse : public testing::TestWithParam<Case> {};

TEST_P(XmlParse, GivesTheTreeOrTheError) {
    const Case& c = GetParam();
    // Taken before the parse, so that blocks left behind by a failed parse count as leaks too.
    const size_t blocksBefore = core::programHeapBlockCount();
    core::XmlError error;
    core::XmlNode* document = core::parseXml(c.text.c_str(), &error);
    EXPECT_EQ(error.code, c.code);
    if (c.code == 0) {
        ASSERT_NE(document, nullptr);
        // The node returned is a nameless container above the top-level elements. That is how a
        // text can have two of them, and why the empty text gives a document without entries
        // rather than null.
        EXPECT_EQ(document->name, nullptr);
        EXPECT_EQ(dump(document), c.tree);
    } else {
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
    }
    // In the failing cases document is null here, so this call also relies on deleteXmlNode
    // accepting null.
    core::deleteXmlNode(document);
    EXPECT_EQ(core::programHeapBlockCount(), blocksBefore) << "every block of the tree is freed";
}

// Elements nested depth deep. Their names are all of one length, so none begins with another
// (a start tag whose name begins with the open element's name would close it instead).
std::string elementName(int i) {
    // Room for "n", six digits and the terminator. The names keep one length for indexes up to
    // 999999, which covers the deepest text built below.
    char name[16];
    std::snprintf(name, sizeof name, "n%06d", i);
    return name;
}

// The tags are opened and never closed: nested(2) gives <n000000><n000001>x.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<" + elementName(i) + ">";
    return text + "x";
}

// Builds from the innermost element outwards. For depth 2 the first pass gives n000001{} and the
// second wraps it as n000000{n000001{}}.
std::string nestedTree(int depth) {
    std::string tree;  // the text at the very end is dropped
    for (int i = depth - 1; i >= 0; --i) tree = elementName(i) + "{" + tree + "}";
    return tree;
}

// Expected lines and columns count from 1 and give the place just past what was read: <a></b> has
// 7 characters and fails at column 8. In DepthLimitPassed each tag takes 9 characters, so the
// refused one starts at column 9 * kXmlMaxDepth + 1, and the expected column, 8 further on, is
// that of its ">". The lambda makes each case name part of a test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParse,
    testing::Values(
        Case{"NestedElements", "<Items><Item>a</Item></Items>", "Items{Item{\"a\"}}"},
        Case{"EndTagClosesSeveral", "<a><b>text</a>", "a{b{\"text\"}}"},
        Case{"UnmatchedEndTagAtTopLevel", "<a></b>", "", core::kXmlUnmatchedEndTag, 1, 8},
        Case{"StartTagWithTheSameNameClosesTheCurrent", "<Item><Item>t</Item>", "Item{},Item{\"t\"}"},
        Case{"LongerNameStartingWithTheCurrentAlsoCloses", "<Item><Items>t</Items>", "Item{},Items{\"t\"}"},
        Case{"AttributeForms", "<a b c=\"1\" d='2' e=3/>", "a{@b,@c=1,@d=2,@e=3}"},
        Case{"Entities", "<a>It&apos;s &lt;b&gt; &quot;q&quot; &amp; &unknown;</a>",
             "a{\"It's <b> \"q\" & &unknown;\"}"},
        Case{"LiteralQuotesAreDropped", "<a>It's \"so\"</a>", "a{\"Its so\"}"},
        // A quote in content whose partner lies past the next tag is a character of the text; in a
        // start tag a quoted value may hold "<" and ">".
        Case{"QuoteInTextNeverRunsAcrossTags", "<r><d>TamilNet '99</d><x/><d>TamilNet '99 numerals</d></r>",
             "r{d{\"TamilNet 99\"},x{},d{\"TamilNet 99 numerals\"}}"},
        Case{"QuotedValuesAndQuotedTextBeforeATag", "<r a='1<2' b=\"x>y\"><d>say \"hi\" 'there</d>it's</r>",
             "r{@a=12,@b=xy,d{\"say hi there\"},\"its\"}"},
        Case{"UnmatchedQuoteInTextAtTheEnd", "<a>x 'y", "", core::kXmlUnmatchedQuote, 1, 8},
        Case{"CdataInLowerCaseAndComment", "<a><![cdata[<raw> & stuff]]><!-- note --></a>",
             "a{!raw & stuff!,! note !}"},
        Case{"PreInLowerCaseNeverCloses", "<a><pre>x</pre></a>", "", core::kXmlUnmatchedEndTag, 1, 20},
        Case{"DeclarationMakesNoNode", "<?xml version=\"1.0\"?>\n<r/>", "r{}"},
        Case{"LaterDeclarationIsAnElement", "<r><?pi a=1?></r>", "r{?pi{@a=1}}"},
        Case{"EqualsWhereANameIsExpected", "<a =", "", core::kXmlUnexpectedToken, 1, 5},
        Case{"UnmatchedQuote", "<a b=\"x>\n</a>", "", core::kXmlUnmatchedQuote, 2, 5},
        Case{"MissingStartTagName", "<a>\n  < >", "", core::kXmlMissingStartTagName, 2, 6},
        Case{"MissingEndTagName", "<a></>", "", core::kXmlMissingEndTagName, 1, 7},
        Case{"CloseTokenInContent", "<a>x ></a>", "", core::kXmlUnexpectedToken, 1, 7},
        Case{"UnclosedElementsAndTrailingTextAreFine", "<a><b>text", "a{b{}}"},
        Case{"TextIsTrimmedAtTheEnd", "<a>  one two \n </a>", "a{\"one two\"}"},
        Case{"MixedContentKeepsOrder", "<a x=1>t1<b/>t2<!--c--></a>", "a{@x=1,\"t1\",b{},\"t2\",!c!}"},
        Case{"EmptyText", "", ""},
        Case{"DepthLimitReached", nested(core::kXmlMaxDepth), nestedTree(core::kXmlMaxDepth)},
        Case{"DepthLimitPassed", nested(core::kXmlMaxDepth + 1), "", core::kXmlTooDeep, 1,
             9 * core::kXmlMaxDepth + 9}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The parser has to give up at its own limit and report an error, however much deeper the text
// goes on.
TEST(XmlParser, DeepNestingOfUserTextsIsRefusedWithoutExhaustingTheStack) {
    const std::string text = nested(200000);
    core::XmlError error;
    EXPECT_EQ(core::parseXml(text.c_str(), &error), nullptr);
    EXPECT_EQ(error.code, core::kXmlTooDeep);
    EXPECT_STREQ(core::xmlErrorText(error.code), "Elements nested too deeply");
    EXPECT_STREQ(core::xmlErrorText(core::kXmlFileNotFound), "File not found");
}

TEST(XmlParser, PathsAndAttributes) {
    const char* text = "<Itemset><Items a=1 B=2><Item n=x/><Item n=y/></Items><ItemsToo/></Itemset>";
    // The error argument is optional; null is passed here.
    core::XmlNode* document = core::parseXml(text, nullptr);
    ASSERT_NE(document, nullptr);
    struct PathCase {
        const char* path;
        const char* attribute;  // the "n" or "a" attribute of the element found, or "" / null
    };
    // In "Item/Item" the first step matches Itemset and the second matches Items, whose a is 1. An
    // empty step at the start or in the middle of a path finds nothing, unlike the one after a
    // trailing slash.
    const PathCase cases[] = {
        {"ITEMSET/items", "1"},       // case-insensitive
        {"Item/Item", "1"},           // prefixes: the first child whose name begins with the step
        {"Itemset/Items/Item", "x"},  // the first match only; no backtracking
        {"Itemset/Items/", "1"},      // a trailing slash is ignored
        {"/Itemset", nullptr},
        {"Itemset//Items", nullptr},
        {"", nullptr},
        {"Itemset/Missing", nullptr},
    };
    for (const PathCase& c : cases) {
        core::XmlNode* found = core::findElement(document, c.path);
        if (!c.attribute) {
            EXPECT_EQ(found, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.path;
        // The upper-case names show that attribute lookup ignores case. Items has no n, so the
        // search falls back to its a.
        core::XmlAttribute* attribute = core::findAttribute(found, "N");
        if (!attribute) attribute = core::findAttribute(found, "A");
        ASSERT_NE(attribute, nullptr) << c.path;
        EXPECT_STREQ(attribute->value, c.attribute) << c.path;
    }
    core::XmlNode* items = core::findElement(document, "Itemset/Items");
    EXPECT_STREQ(core::findAttribute(items, "b")->value, "2");
    EXPECT_EQ(core::findAttribute(items, "c"), nullptr);
    // The cursor is an index into the entries of Items, which are a, B and the two Item elements.
    // Reading a moves it to 1; the child search then passes over B, returns entry 2 and leaves the
    // cursor at 3.
    int32_t cursor = 0;
    EXPECT_STREQ(core::nextAttribute(items, cursor)->name, "a");
    EXPECT_STREQ(core::nextChildElement(items, cursor)->name, "Item");
    EXPECT_EQ(cursor, 3) << "after the element found";
    EXPECT_NE(core::nextChildElement(items, cursor), nullptr);
    EXPECT_EQ(core::nextChildElement(items, cursor), nullptr);
    EXPECT_EQ(core::nextXmlEntry(items, cursor), nullptr);
    // Frees the whole tree, so the nodes and attributes found above must not be used after it.
    core::deleteXmlNode(document);
}

}  // namespace
