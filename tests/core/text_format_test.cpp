/*
 * Checks formatText, which fills a format from a typed argument list, with formats that do not
 * match their arguments. Each table row is written into a buffer with guard bytes behind its
 * capacity, and the returned length is compared with the text really stored. The last checks cover
 * a null format and the form that returns a string.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FormatCase {
    const char* format;
    std::vector<core::TextArg> args;
    size_t capacity;
    std::string expected;
};

// Formats with up to three arguments (initializer lists cannot be built at run time).
std::string format(const FormatCase& c, std::vector<char>& buffer) {
    const auto& a = c.args;
    size_t n = 0;
    switch (a.size()) {
        case 0: n = core::formatText(buffer.data(), c.capacity, c.format, {}); break;
        case 1: n = core::formatText(buffer.data(), c.capacity, c.format, {a[0]}); break;
        case 2: n = core::formatText(buffer.data(), c.capacity, c.format, {a[0], a[1]}); break;
        default: n = core::formatText(buffer.data(), c.capacity, c.format, {a[0], a[1], a[2]}); break;
    }
    EXPECT_EQ(n, std::strlen(buffer.data()));
    return buffer.data();
}

TEST(FormatText, GameTextsAsFormatsAreData) {
    const std::string wide(80, 'x');
    // A conversion is carried out only when an argument of the fitting kind is there; otherwise
    // its characters are copied as they stand, as with %n, %q or a text given to %d. Huge widths
    // and precisions are copied in the same way. %200d is accepted but cut: in 10 bytes only 9 of
    // its leading blanks remain.
    for (const FormatCase& c : std::vector<FormatCase>{
             {"%d of %d units", {3, 10}, 64, "3 of 10 units"},
             {"%s\n%s", {"Resolution", "too low"}, 64, "Resolution\ntoo low"},
             {"Missing %s and %d", {}, 64, "Missing %s and %d"},
             {"Counted %n here", {5}, 64, "Counted %n here"},
             {"%s %s", {"one"}, 64, "one %s"},
             {"%d", {"text for a number"}, 64, "%d"},
             {"%s", {7}, 64, "%s"},
             {"100%% sure %", {}, 64, "100% sure %"},
             {"%5d|%-4s|%.2f", {42, "ab", 1.5}, 64, "   42|ab  |1.50"},
             {"%99999999d", {1}, 64, "%99999999d"},
             {"%.99999999s", {"abc"}, 64, "%.99999999s"},
             {"%q", {1}, 64, "%q"},
             {"abcdef", {}, 4, "abc"},
             {"%s", {wide.c_str()}, 16, std::string(15, 'x')},
             {"%200d", {1}, 10, std::string(9, ' ')},
             {"%s", {static_cast<const char*>(nullptr)}, 64, "(null)"},
         }) {
        // Eight bytes follow the capacity, and the first of them must stay untouched.
        std::vector<char> buffer(c.capacity + 8, '#');
        EXPECT_EQ(format(c, buffer), c.expected) << c.format;
        EXPECT_EQ(buffer[c.capacity], '#') << c.format;
    }
    char out[8] = "stale";
    EXPECT_EQ(core::formatText(out, sizeof out, nullptr, {1}), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(core::formatText("%s%%", {"all"}), "all%");
}

}  // namespace
