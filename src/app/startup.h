#pragma once
// The program entry: the two start-up phases, the hand-over to the main loop and the shut-down
// sequence, every step written to the start-up log.
#include <cstdint>

namespace app {
class ArchiveManager;
class LogFile;
}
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

namespace app {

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

// Start-up error codes and the game texts of their messages.
struct StartupError {
    bool pending = false;
    char caption[80] = {};
    char message[512] = {};
};
StartupError& startupError();
void setStartupError(int code, const char* name);
void showStartupError();

int applicationMain(void* instance, char* commandLine, int showCommand);
int startupPhaseOne();
int startupPhaseTwo();
int initSoundSystem(void* window);
int shutdownApplication();
bool findVideoFile(const char* name, char* outPath, int outSize);
void onLogoVideoEnd(bool finished);

}  // namespace app
