// Feeds arbitrary files to the editor's open dialog on the demo installation: the picked line's
// preview and the open routine, as a scenario of the user's folder (first byte even) or as a
// random-map template (odd). A file is opened whole or refused with the editor's box; a refused
// header leaves the map the editor held, a file that breaks while loading leaves no map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/user_folders.h"
#include "editor/editor_open_dialog.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/game_start_harness.h"
#include "view/game_view.h"

namespace {

struct Setup {
    testsupport::GameStartHarness harness;
    std::string path;
    Setup() {
        if (!harness.ready()) std::abort();
        harness.fillRecords(testsupport::GameStartHarness::battleOf(2));
        game::gameMode() = game::kEditor;
        game::setPlayMode(0);
        path = platform::resolvePath(std::string(core::scenarioFolder(1)) + "\\Fuzz.SCN");
    }
};

Setup* setupOnce = nullptr;

}  // namespace

// The demo installation is written before the first input, outside the inputs' time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setupOnce = new Setup;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !setupOnce) return 0;
    const Setup& setup = *setupOnce;
    const bool asTemplate = (data[0] & 1) != 0;
    if (!platform::writeFileAtomically(setup.path, data + 1, size - 1)) std::abort();

    editor::EditorState& state = editor::editorState();
    state.dialogOpen = 0;
    state.templateList = 1;
    state.templatePaths = {setup.path};
    editor::showScenarioPreview(0);

    const view::GameView* before = view::gameView();
    const bool opened = editor::openScenarioInEditor(setup.path, asTemplate);
    if (opened) {
        if (state.scenarioLoaded != 1 || !view::gameView() || state.dialogOpen != 0) __builtin_trap();
        if (editor::mapSizeTiles(state.mapSizeIndex) != state.header.width) __builtin_trap();
        if (asTemplate && std::string(state.header.title) != "Fuzz") __builtin_trap();
    } else {
        // The box says so; the map stays unless the load itself broke, which leaves none.
        if (state.dialogOpen != 1) __builtin_trap();
        if (view::gameView() != before && view::gameView() != nullptr) __builtin_trap();
        if (state.scenarioLoaded == 0 && view::gameView()) __builtin_trap();
    }
    state.pendingAction = nullptr;
    return 0;
}
