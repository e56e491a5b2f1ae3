#pragma once
// printf-style formatting for formats that are data (game texts used as formats). Only the
// conversions that match the given arguments are substituted; a conversion without a fitting
// argument, "%n" and anything unknown are copied as they stand. The output is always bounded
// and terminated.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace core {

class TextArg {
public:
    enum class Kind : uint8_t { Integer, Real, Text };
    TextArg(int value) : kind_(Kind::Integer), integer_(value) {}
    TextArg(unsigned value) : kind_(Kind::Integer), integer_(value) {}
    TextArg(long value) : kind_(Kind::Integer), integer_(value) {}
    TextArg(unsigned long value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
    TextArg(long long value) : kind_(Kind::Integer), integer_(value) {}
    TextArg(double value) : kind_(Kind::Real), real_(value) {}
    TextArg(const char* value) : kind_(Kind::Text), text_(value ? value : "(null)") {}
    TextArg(const std::string& value) : kind_(Kind::Text), text_(value.c_str()) {}

    Kind kind() const { return kind_; }
    int64_t integer() const { return integer_; }
    double real() const { return real_; }
    const char* text() const { return text_; }

private:
    Kind kind_;
    int64_t integer_ = 0;
    double real_ = 0.0;
    const char* text_ = nullptr;
};

// Formats into out (capacity bytes, at least 1) and returns the length written.
size_t formatText(char* out, size_t capacity, const char* format, std::initializer_list<TextArg> args);
std::string formatText(const char* format, std::initializer_list<TextArg> args);

}  // namespace core
