// helpview: opens an 800 x 600 window on a demo data folder and shows one help screen's page over
// the front end's black backdrop, forced, as the first visit of that screen would show it.
//   helpview [data folder] [help screen 0-14] [RGB555] [LIGHTING] [TIP]
// The data folder defaults to the working folder, the help screen to 0 (the main menu's).
// RGB555 draws into a 5-5-5 back buffer instead of 5-6-5; LIGHTING draws the picture with its
// shadow; TIP shows the tip of the day instead, until its close button is clicked. The page's
// boxes are written to standard error as "box <n> <x> <y> <width> <height> <lines>", then
// "ready" once a click or key may close the help (after 250 ms). A click, Enter, Escape or Space
// then closes it and the program ends with 0; so does closing the window.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/text_metrics.h"
#include "frontend/front_end.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/font_system.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window_backend.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"
#include "ui/tip_of_the_day.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// Set by windowProc and read by both message loops; it is a global because the window procedure is
// a free function with no Viewer at hand.
bool windowClosed = false;

// Destruction is handled first, whether or not an interface exists. Other messages go to the
// interface once Viewer::open has published it, and to the default handling before that and after
// the destructor has cleared it.
intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace platform;
    if (message == WM_DESTROY) {
        windowClosed = true;
        messageQueue().postQuit(0);
        return 0;
    }
    // A nonzero answer tells the window system that the cursor is dealt with, so the default
    // handling does not set the window class's own.
    if (message == WM_SETCURSOR) return 1;
    if (ui::InterfaceManager* interface = core::appGlobals().interface) {
        return interface->translateWindowMessage(window, message, wParam, lParam);
    }
    return messageQueue().defaultWindowProc(window, message, wParam, lParam);
}

int onBackdropEvent(ui::InterfaceEvent&) { return 0; }

// Returns 1 so that "return fail(...)" both reports the reason and gives the exit code.
int fail(const std::string& text) {
    std::fprintf(stderr, "helpview: %s\n", text.c_str());
    return 1;
}

// Owns what the program opens, while the application globals hold plain pointers to the same
// objects. Call open first, and runTip or run only when it returned 0, since both use the
// interface unchecked.
struct Viewer {
    std::unique_ptr<core::ArchiveManager> archives;
    std::unique_ptr<gfx::Display> display;
    std::unique_ptr<ui::InterfaceManager> interface;
    gfx::FontSystem* fonts = nullptr;

    // Also runs after an open that stopped halfway, hence the null checks. The order matters: the
    // help closes while its interface still exists, the interface before the display it was opened
    // on, and the text width source is unset before the fonts go. Each global is cleared before
    // its object is freed, so none is left dangling.
    ~Viewer() {
        core::AppGlobals& globals = core::appGlobals();
        ui::closeScreenHelp();
        if (interface) interface->closeInterface();
        globals.interface = nullptr;
        if (display) display->closeDisplay();
        globals.display = nullptr;
        core::setTextWidthSource(nullptr);
        globals.fonts = nullptr;
        if (fonts) gfx::destroyFontSystem(fonts);
        globals.archives = nullptr;
    }

    // Returns 0, or 1 at the first step that fails; what was opened by then stays for the
    // destructor to close.
    int open(bool rgb555) {
        core::AppGlobals& globals = core::appGlobals();
        archives = std::make_unique<core::ArchiveManager>();
        if (!archives->initArchiveManager()) return fail("cannot set up the archives");
        const char* pictures = core::revision().id == core::RevisionId::Current ? "Assets\\Graphixs.xcr" : "Assets\\Graphics.xcr";
        if (archives->openArchive(pictures, false, true) < 0) {
            return fail(std::string("cannot open ") + pictures + " (is this the demo data folder?)");
        }
        globals.archives = archives.get();
        core::loadGameText();

        fonts = gfx::constructFontSystem();
        globals.fonts = fonts;
        // Reads the whole configuration, changes the pixel format and writes it back, so the other
        // device settings keep their values. This has to come before the display opens.
        platform::DeviceConfig device = platform::deviceConfig();
        device.format = rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
        platform::setDeviceConfig(device);
        display = std::make_unique<gfx::Display>();
        core::setTextWidthSource(gfx::programDisplayTextWidth);
        gfx::DisplayOpenParams params;
        params.catalogue = gfx::catalogueFileName();
        params.mode = 1;  // 800 x 600
        params.archives = archives.get();
        params.cacheBudget = 18000000;
        params.windowProc = windowProc;
        params.windowClass = "HelpViewClass";
        params.title = "Help view";
        params.presentPeriodMs = 40;
        params.windowed = false;
        if (!display->openDisplay(params)) return fail("cannot open the display (error " + std::to_string(display->lastError) + ")");
        globals.display = display.get();
        // The call in main had no window to give; this one passes the handle now that it exists.
        platform::installCloseSignals(display->mainWindowHandle());

        interface = std::make_unique<ui::InterfaceManager>();
        interface->setLanguageFolder("English\\");
        if (!interface->openInterface("Orm4Int35.xci", display.get(), ui::onCustomDraw)) {
            return fail("cannot load the interface file Orm4Int35.xci (error " + std::to_string(interface->lastError) + ")");
        }
        // Published only after the interface file has loaded, so windowProc never hands a message
        // to a half-opened interface.
        globals.interface = interface.get();
        // The font system made earlier is checked only here, together with its settings; the
        // display gets it once they are read.
        if (!fonts || !fonts->loadFontSettings("English\\Font.ini")) return fail("cannot read the font settings English/Font.ini");
        display->setFontSystem(fonts);
        interface->openBackdrop(0, onBackdropEvent);
        return 0;
    }

    // Switches the tip on in the preferences before asking for it. "ready" is written at once
    // here, without the delay that run waits for.
    int runTip() {
        core::preferences().tipOfTheDay = 1;
        if (!ui::showTipOfTheDay()) return fail("no tip of the day (English/TipOfTheDay.xml)");
        std::fprintf(stderr, "ready\n");
        platform::MessageQueue& queue = platform::messageQueue();
        while (!windowClosed && interface->isScreenOpen(ui::kTipScreen)) {
            platform::Message message;
            while (queue.peek(message, true)) {
                // The quit message that windowProc posts ends the program with 0 without being
                // dispatched.
                if (message.message == platform::WM_QUIT) return 0;
                queue.dispatch(message);
            }
            queue.waitForWork(20);
        }
        return 0;
    }

    int run(int helpScreen) {
        if (!ui::showScreenHelp(helpScreen, true)) return fail("help screen " + std::to_string(helpScreen) + " did not open");
        // Without a page no boxes are listed, but the loop below still runs.
        if (const ui::ScreenHelpPage* page = ui::screenHelpPage()) {
            std::fprintf(stderr, "line height %d\n", page->lineHeight);
            for (int i = 0; i < page->textCount; ++i) {
                const ui::ScreenHelpText& t = page->texts[i];
                std::fprintf(stderr, "box %d %d %d %d %d %d\n", i, t.x, t.y, t.width, t.height, t.lineCount);
            }
        }
        platform::MessageQueue& queue = platform::messageQueue();
        // Keeps "ready" to a single line, although the counter is tested on every pass.
        bool ready = false;
        while (!windowClosed && interface->isScreenOpen(ui::kScreenHelpScreen)) {
            platform::Message message;
            while (queue.peek(message, true)) {
                if (message.message == platform::WM_QUIT) return 0;
                queue.dispatch(message);
            }
            if (!ready && ui::screenHelpCloseCounter() >= ui::kHelpCloseTicks) {
                ready = true;
                std::fprintf(stderr, "ready\n");
            }
            queue.waitForWork(20);
        }
        return 0;
    }
};

}  // namespace

// Exits with 2 for a bad command line, 1 when something cannot be opened and 0 after a normal
// close.
int main(int argc, char** argv) {
    platform::installCloseSignals(nullptr);
    // Must precede Viewer::open, which picks the picture archive by the revision.
    core::setRevision(core::RevisionId::Current);
    // Unbuffered, so a program reading the output through a pipe gets each line as it is written.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::string folder;
    int helpScreen = 0;
    bool rgb555 = false, haveScreen = false, tip = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "RGB555") {
            rgb555 = true;
        } else if (word == "TIP") {
            tip = true;
        } else if (word == "LIGHTING") {
            core::preferences().lightingEffects = 1;
        } else if (!haveScreen && !folder.empty() && word.find_first_not_of("0123456789") == std::string::npos) {
            // A number counts as the screen only after a folder: "helpview . 3" shows screen 3,
            // but "helpview 3" takes "3" as the folder. A second number, or "-1" after the folder,
            // ends in the usage text.
            helpScreen = std::atoi(word.c_str());
            haveScreen = true;
        } else if (folder.empty()) {
            folder = word;
        } else {
            std::fprintf(stderr, "usage: helpview [data folder] [help screen 0-14] [RGB555] [LIGHTING] [TIP]\n");
            return 2;
        }
    }
    // Checked with TIP too, though the tip does not use the number.
    if (helpScreen < 0 || helpScreen >= ui::kHelpScreenCount) return fail("the help screens are 0-14");
    if (!folder.empty()) {
        std::error_code failed;
        // The asset paths in Viewer::open are relative, so the folder must be current before it
        // runs. The error_code form reports a bad folder instead of throwing.
        std::filesystem::current_path(folder, failed);
        if (failed) return fail("cannot go to the data folder " + folder + ": " + failed.message());
    }
    if (!platform::startWindowSystem()) return fail("no display to open a window on (DISPLAY or WAYLAND_DISPLAY)");
    game::gameMode() = game::kSinglePlayer;
    // A local object, so its destructor closes everything on each return below, after the exit
    // code has been worked out.
    Viewer viewer;
    if (const int failed = viewer.open(rgb555)) return failed;
    return tip ? viewer.runTip() : viewer.run(helpScreen);
}
