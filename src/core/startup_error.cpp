#include "core/startup_error.h"

#include "core/game_text.h"
#include "core/revision.h"
#include "core/text_format.h"
#include "platform/message_box.h"

#include <cstddef>
#include <cstdio>

namespace core {
namespace {

StartupError errorRecord;

// Copies at most size - 1 characters and terminates.
void copyField(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

StartupError& startupError() { return errorRecord; }

void setStartupError(int code, const char* name) {
    errorRecord.pending = true;
    copyField(errorRecord.caption, sizeof errorRecord.caption, gameText(351));
    switch (code) {
        case 1: formatText(errorRecord.message, sizeof errorRecord.message, gameText(352), {name ? name : ""}); break;
        case 2: copyField(errorRecord.message, sizeof errorRecord.message, gameText(353)); break;
        case 4: copyField(errorRecord.message, sizeof errorRecord.message, gameText(354)); break;
        case 5: copyField(errorRecord.message, sizeof errorRecord.message, gameText(356)); break;
        case 6: copyField(errorRecord.message, sizeof errorRecord.message, gameText(revision().errorTextFontSettings)); break;
        case 7: copyField(errorRecord.message, sizeof errorRecord.message, gameText(revision().errorTextSettingsKey)); break;
        default: break;
    }
}
void showStartupError() {
    if (!errorRecord.pending || !errorRecord.caption[0] || !errorRecord.message[0]) return;
    platform::showMessageBox(errorRecord.caption, errorRecord.message);
}

}  // namespace core
