#pragma once
// The start-up error record: the code of the first failure sets its caption and message from the
// game texts, and the message box shows them.

namespace core {

struct StartupError {
    bool pending = false;
    char caption[80] = {};
    char message[512] = {};
};
StartupError& startupError();
void setStartupError(int code, const char* name);
void showStartupError();

}  // namespace core
