#pragma once
// The program's managers and start-up state, reached from every subsystem, and the program-wide
// closing flag and close request.
#include <atomic>
#include <cstdint>

namespace audio {
class SoundEngine;
}
namespace gfx {
class Display;
class FontSystem;
}
namespace net {
class NetSession;
}
namespace ui {
class InterfaceManager;
}

namespace core {

class ArchiveManager;
class LogFile;

struct AppGlobals {
    void* instance = nullptr;
    char* commandLine = nullptr;  // upper-cased in place by the command-line parser
    int showCommand = 0;
    gfx::Display* display = nullptr;
    ArchiveManager* archives = nullptr;
    ui::InterfaceManager* interface = nullptr;
    audio::SoundEngine* sound = nullptr;
    net::NetSession* session = nullptr;
    gfx::FontSystem* fonts = nullptr;
    LogFile* multiplayerLog = nullptr;
    uint32_t frameTimer = 0;
    bool lobbyLaunch = false;
    bool startingUp = true;
    int16_t introSkipCounter = 0;
};

AppGlobals& appGlobals();

// Set once the program has begun to close; the present thread stops presenting then.
std::atomic<uint8_t>& closingFlag();

// Asks the program to close through the routine that start-up installs (the main loop's close);
// without one only the closing flag is set.
void requestProgramClose();
void setCloseRoutine(void (*routine)());

}  // namespace core
