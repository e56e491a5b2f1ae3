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
    // Only the codes with a text fill the record; any other code (3 and those outside 1-7) only
    // marks an error as pending, so an error recorded earlier keeps its caption and message and
    // nothing half-filled is ever shown.
    int text = 0;
    switch (code) {
        case 1: text = 352; break;
        case 2: text = 353; break;
        case 4: text = 354; break;
        case 5: text = 356; break;
        case 6: text = revision().errorTextFontSettings; break;
        case 7: text = revision().errorTextSettingsKey; break;
        default: return;
    }
    copyField(errorRecord.caption, sizeof errorRecord.caption, gameText(351));
    if (code == 1) {
        formatText(errorRecord.message, sizeof errorRecord.message, gameText(text), {name ? name : ""});
    } else {
        copyField(errorRecord.message, sizeof errorRecord.message, gameText(text));
    }
}
void showStartupError() {
    if (!errorRecord.pending || !errorRecord.caption[0] || !errorRecord.message[0]) return;
    platform::showMessageBox(errorRecord.caption, errorRecord.message);
}

}  // namespace core
