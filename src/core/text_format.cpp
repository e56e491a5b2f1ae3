/*
 * Scans the format once from left to right, copying plain text and passing a number or character
 * conversion to snprintf only after checking it against the kind of the next argument. What is
 * passed on is rebuilt from the parsed parts, so that it matches the stored 64-bit or double
 * value. Text arguments bypass snprintf and go straight to the bounded output. Arguments are taken
 * in order, and a refused conversion uses none up.
 */
#include "core/text_format.h"

#include <cstdio>
#include <cstring>

namespace core {
namespace {

constexpr int kMaxFieldWidth = 512;

// Bounded writer over the caller's buffer. Characters past capacity - 1 are dropped silently,
// which keeps a byte free for finish(), and length_ counts only what was stored: offered ten
// characters, a capacity of 8 keeps 7. The capacity must be at least 1.
class Output {
public:
    Output(char* out, size_t capacity) : out_(out), capacity_(capacity) {}
    void put(const char* text, size_t n) {
        for (size_t i = 0; i < n && length_ + 1 < capacity_; ++i) out_[length_++] = text[i];
    }
    void finish() { out_[length_] = '\0'; }
    size_t length() const { return length_; }

private:
    char* out_;
    size_t capacity_;
    size_t length_ = 0;
};

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

}  // namespace

size_t formatText(char* out, size_t capacity, const char* format, std::initializer_list<TextArg> args) {
    if (!out || capacity == 0) return 0;
    Output result(out, capacity);
    if (!format) {
        result.finish();
        return 0;
    }
    const TextArg* next = args.begin();
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* start = p;
            while (*p && *p != '%') ++p;
            result.put(start, static_cast<size_t>(p - start));
            continue;
        }
        const char* start = p++;
        // Only an adjacent pair gives a percent sign; "%5%" reaches the default case below and is
        // copied unchanged.
        if (*p == '%') {
            result.put("%", 1);
            ++p;
            continue;
        }
        while (isFlag(*p)) ++p;
        // Once the value reaches 10000, further digits are skipped without being added, so a long
        // run of digits cannot overflow the int.
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width < 10000 ? width * 10 + (*p++ - '0') : (++p, width);
        // -1 means no precision was given, while a dot without digits means 0, so "%.s" writes
        // nothing.
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') precision = precision < 10000 ? precision * 10 + (*p++ - '0') : (++p, precision);
        }
        // Length modifiers are accepted and ignored: every argument carries its own width.
        while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'I') ++p;
        const char conversion = *p;
        // The format ends inside a conversion, so the unfinished part is copied as text.
        if (conversion == '\0') {
            result.put(start, static_cast<size_t>(p - start));
            break;
        }
        ++p;
        TextArg::Kind wanted;
        switch (conversion) {
            case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
                wanted = TextArg::Kind::Integer; break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
                wanted = TextArg::Kind::Real; break;
            case 's':
                wanted = TextArg::Kind::Text; break;
            // Copies up to and including the unknown character and resumes after it: "%*d" yields
            // "%*", then "d" as plain text.
            default:
                result.put(start, static_cast<size_t>(p - start));
                continue;
        }
        // next does not move here, so the argument waits for a later conversion: "%s %d" with the
        // single integer 5 gives "%s 5".
        if (next == args.end() || next->kind() != wanted || width > kMaxFieldWidth || precision > kMaxFieldWidth) {
            result.put(start, static_cast<size_t>(p - start));
            continue;
        }
        // Rebuild a clean conversion: flags, width, precision and the conversion.
        char clean[48];
        size_t n = 0;
        clean[n++] = '%';
        // Stops at seven flags, so repeated flags cannot fill clean.
        for (const char* f = start + 1; isFlag(*f) && n < 8; ++f) clean[n++] = *f;
        n += static_cast<size_t>(std::snprintf(clean + n, sizeof clean - n, "%d", width > 0 ? width : 0));
        // Steps back over the "0" just written, which would otherwise be read as a flag; the next
        // part overwrites it.
        if (width == 0) --n;  // no width written
        if (precision >= 0) n += static_cast<size_t>(std::snprintf(clean + n, sizeof clean - n, ".%d", precision));
        // Sized for the longest real: 309 digits before the point, 512 after it, the point and a
        // sign.
        char piece[kMaxFieldWidth * 2 + 64];
        int written = 0;
        switch (wanted) {
            case TextArg::Kind::Integer: {
                if (conversion == 'c') {
                    clean[n++] = 'c';
                    clean[n] = '\0';
                    written = std::snprintf(piece, sizeof piece, clean, static_cast<int>(next->integer()));
                } else {
                    // Integers are stored as 64 bits, so "%5d" and "%5hd" both become "%5lld".
                    clean[n++] = 'l';
                    clean[n++] = 'l';
                    clean[n++] = conversion;
                    clean[n] = '\0';
                    written = std::snprintf(piece, sizeof piece, clean, static_cast<long long>(next->integer()));
                }
                break;
            }
            case TextArg::Kind::Real:
                clean[n++] = conversion;
                clean[n] = '\0';
                written = std::snprintf(piece, sizeof piece, clean, next->real());
                break;
            case TextArg::Kind::Text: {
                // Texts are copied directly so that long texts are not limited by the piece buffer.
                const char* text = next->text();
                size_t length = std::strlen(text);
                // Precision caps the bytes copied: "%5.1s" with "ab" gives four blanks and "a".
                if (precision >= 0 && static_cast<size_t>(precision) < length) length = static_cast<size_t>(precision);
                // A minus can stand only among the flags, so searching the whole conversion is
                // enough.
                const bool left = std::memchr(start, '-', static_cast<size_t>(p - start)) != nullptr;
                const size_t pad = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
                for (size_t i = 0; !left && i < pad; ++i) result.put(" ", 1);
                result.put(text, length);
                for (size_t i = 0; left && i < pad; ++i) result.put(" ", 1);
                ++next;
                // Continues the outer loop, skipping the shared step after the switch; that is why
                // next is advanced just above.
                continue;
            }
        }
        ++next;
        // snprintf returns the full length even when it had to cut, so the count is held to what
        // piece really contains.
        if (written > 0) result.put(piece, static_cast<size_t>(written) < sizeof piece ? static_cast<size_t>(written) : sizeof piece - 1);
    }
    result.finish();
    return result.length();
}

std::string formatText(const char* format, std::initializer_list<TextArg> args) {
    char buffer[4096];
    const size_t n = formatText(buffer, sizeof buffer, format, args);
    // Built from the length, so a zero character written by "%c" does not end the string early.
    // The result holds at most 4095 characters.
    return std::string(buffer, n);
}

}  // namespace core
