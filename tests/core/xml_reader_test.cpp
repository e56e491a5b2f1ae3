/*
 * Checks the reader that loads an XML file and then answers questions about its tree. A file name
 * is set first, the load follows, and a failed load leaves an error code and no tree. After a good
 * load the second test walks one small file by path, by child name and by plain child order, and
 * reads attributes and texts from the nodes it finds.
 */
#include "core/xml_reader.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlReader, LoadFailuresReportTheirCodes) {
    testsupport::TempFolder folder;
    core::XmlReader reader;
    // With no file name set, the load fails with the same code as for a file that does not exist.
    EXPECT_FALSE(reader.loadXmlFile());
    EXPECT_EQ(reader.xmlLastError(), core::kXmlFileNotFound);
    reader.setXmlFile((folder / "Missing.xml").c_str());
    EXPECT_FALSE(reader.loadXmlFile());
    EXPECT_EQ(reader.xmlLastError(), core::kXmlFileNotFound);
    reader.setXmlFile(folder.write("Bad.xml", "<Items><Item name=\"open>\n</Items>").c_str());
    EXPECT_FALSE(reader.loadXmlFile());
    EXPECT_EQ(reader.xmlLastError(), core::kXmlUnmatchedQuote);
    EXPECT_EQ(reader.xmlTree(), nullptr);
    // Setting a null name also clears the error of the previous load, and the name reads back as
    // an empty string rather than null.
    reader.setXmlFile(nullptr);
    EXPECT_EQ(reader.xmlLastError(), 0);
    EXPECT_STREQ(reader.xmlFileName(), "");
}

TEST(XmlReader, WalksTheTree) {
    testsupport::TempFolder folder;
    core::XmlReader reader;
    reader.setXmlFile(folder.write("Items.xml",
        "<?xml version=\"1.0\"?>\r\n"
        "<ITEMSET><Item n=\"1\" v=\"12ab\" flag>first<!-- not a text -->more</Item>"
        "<item n=\"2\"/><Items n=\"3\"/><Item n=\"4\" v=\" -5\"><!--c-->only</Item></ITEMSET>").c_str());
    ASSERT_TRUE(reader.loadXmlFile());
    EXPECT_EQ(reader.xmlLastError(), 0);
    core::XmlNode* top = reader.findXmlElement("Items");
    ASSERT_NE(top, nullptr) << "a path step is a case-insensitive prefix";
    EXPECT_STREQ(top->name, "ITEMSET");

    // Named children compare names with case: "item" and "Items" are skipped.
    EXPECT_EQ(reader.countXmlChildrenNamed(top, "Item"), 2);
    core::XmlNode* first = reader.firstXmlChildNamed(top, "Item");
    ASSERT_NE(first, nullptr);
    // The plain child cursor runs independently of the named one.
    int seen = 0;
    for (core::XmlNode* child = reader.firstXmlChild(top); child; child = reader.nextXmlChild()) ++seen;
    EXPECT_EQ(seen, 4);
    // Continues from the first Item although the plain walk has run to its end in between. It
    // passes over "item" and "Items" and lands on the child with n="4".
    core::XmlNode* fourth = reader.nextXmlChildNamed();
    ASSERT_NE(fourth, nullptr);
    EXPECT_STREQ(reader.getXmlAttribute(fourth, "N"), "4");
    EXPECT_EQ(reader.nextXmlChildNamed(), nullptr);

    // The number is read from the front of the value: "12ab" gives 12, and the leading space in "
    // -5" is skipped.
    EXPECT_EQ(reader.getXmlAttributeInt(first, "v"), 12);
    EXPECT_EQ(reader.getXmlAttributeInt(fourth, "v"), -5);
    EXPECT_EQ(reader.getXmlAttributeInt(first, "flag"), 0) << "written without a value";
    EXPECT_EQ(reader.getXmlAttributeInt(first, "missing"), 0);
    EXPECT_TRUE(reader.hasXmlAttribute(first, "FLAG"));
    EXPECT_EQ(reader.getXmlAttribute(first, "flag"), nullptr);
    // Only the first text is returned; "more", which follows the comment block, is not joined to
    // it.
    EXPECT_STREQ(reader.getXmlText(first), "first");
    EXPECT_STREQ(reader.getXmlText(fourth), "only") << "clear blocks are not texts";
    // The top element holds only child elements, and their texts do not count as its own.
    EXPECT_EQ(reader.getXmlText(top), nullptr);

    EXPECT_EQ(reader.firstXmlChildNamed(top, nullptr), nullptr);
    EXPECT_EQ(reader.firstXmlChildNamed(top, ""), nullptr) << "every child here has a name";
    EXPECT_EQ(reader.countXmlChildrenNamed(top, "item"), 1);
}

}  // namespace
