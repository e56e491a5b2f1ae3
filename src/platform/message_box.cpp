#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

std::atomic<MessageBoxPresenter> presenter{nullptr};

}  // namespace

void showMessageBox(const char* caption, const char* text) {
    // Whoever started the program from a terminal or a script reads it there as well.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    if (MessageBoxPresenter shown = presenter.load()) shown(caption, text);
}

void setMessageBoxPresenter(MessageBoxPresenter replacement) { presenter.store(replacement); }

}  // namespace platform
