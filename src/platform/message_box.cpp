#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

void presentOnStderr(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}

std::atomic<MessageBoxPresenter> presenter{presentOnStderr};

}  // namespace

void showMessageBox(const char* caption, const char* text) { presenter.load()(caption, text); }

void setMessageBoxPresenter(MessageBoxPresenter replacement) {
    presenter.store(replacement ? replacement : presentOnStderr);
}

}  // namespace platform
