// Arrays that grow one entry at a time (an XML element's entries, the strings of an INI section)
// must grow geometrically: the bytes allocated while building them stay proportional to their
// length. A fixed step makes them grow with its square, and the time with it.
#include "core/ini_file.h"
#include "core/xml_parser.h"
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kItems = 20'000;

// Bytes requested from the heap while `work` runs.
size_t bytesAllocatedBy(const std::function<void()>& work) {
    size_t total = 0;
    platform::setAllocFaultHook(
        [](size_t size, void* context) {
            *static_cast<size_t*>(context) += size;
            return false;
        },
        &total);
    work();
    platform::setAllocFaultHook(nullptr);
    return total;
}

std::string repeated(const char* head, const char* unit, const char* tail) {
    std::string text = head;
    char piece[48];
    for (int n = 0; n < kItems; ++n) {
        std::snprintf(piece, sizeof piece, unit, n);
        text += piece;
    }
    return text + tail;
}

TEST(EntryGrowth, BytesAllocatedStayProportionalToTheEntries) {
    struct Case {
        const char* name;
        std::function<void()> work;
    };
    const auto parse = [](std::string text) {
        return [text] {
            core::XmlNode* document = core::parseXml(text.c_str(), nullptr);
            ASSERT_NE(document, nullptr);
            core::deleteXmlNode(document);
        };
    };
    const Case cases[] = {
        {"sibling elements", parse(repeated("<r>", "<e/>", "</r>"))},
        {"attributes of one tag", parse(repeated("<r ", "a%d=1 ", "/>"))},
        {"comments in one element", parse(repeated("<r>", "<!--%d-->", "</r>"))},
        {"strings of an INI section", [] {
             core::StringArray strings(4);  // the step the INI reader gives its sections
             for (int n = 0; n < kItems; ++n) ASSERT_EQ(strings.addString("k"), n);
         }},
    };
    for (const Case& c : cases) {
        const size_t bytes = bytesAllocatedBy(c.work);
        EXPECT_LT(bytes / kItems, 400u) << c.name << ": " << bytes << " bytes";
    }
}

}  // namespace
