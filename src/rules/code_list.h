#pragma once
// Built-in lists of type codes written as one text: four-letter codes separated by one blank.
#include "rules/type_code.h"

#include <string_view>

namespace rules {

inline bool codeInList(std::string_view list, TypeCode code) {
    char text[5];
    typeCodeText(code, text);
    for (size_t at = 0; at + 4 <= list.size(); at += 5)
        if (list.compare(at, 4, text) == 0) return true;
    return false;
}

}  // namespace rules
