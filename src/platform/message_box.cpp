#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {
namespace {

std::atomic<MessageBoxPresenter> presenter{nullptr};

// One line of the text (no line breaks in it) broken into lines of at most `columns` characters.
void wrapLine(const std::string& line, size_t columns, std::string& out) {
    size_t at = 0;
    while (true) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (line.size() - at <= columns) {
            out += line.substr(at);
            return;
        }
        // The last space that ends a line of at most `columns` characters.
        size_t end = line.rfind(' ', at + columns);
        if (end == std::string::npos || end <= at) {
            // One word longer than a line: after a folder separator, else at the line's end.
            end = at + columns;
            const size_t slash = line.find_last_of("/\\", end - 1);
            if (slash != std::string::npos && slash > at) end = slash + 1;
        }
        size_t last = end;
        while (last > at && line[last - 1] == ' ') --last;
        out += line.substr(at, last - at);
        out += '\n';
        at = end;
    }
}

}  // namespace

std::string wrapMessageText(const std::string& text, int columns) {
    const size_t width = columns > 0 ? static_cast<size_t>(columns) : 1;
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        wrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), width, out);
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

void showMessageBox(const char* caption, const char* text) {
    // Whoever started the program from a terminal or a script reads it there as well.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    if (MessageBoxPresenter shown = presenter.load()) {
        shown(caption, wrapMessageText(text ? text : "", kMessageBoxColumns).c_str());
    }
}

void setMessageBoxPresenter(MessageBoxPresenter replacement) { presenter.store(replacement); }

}  // namespace platform
