#pragma once
// The editor's open dialog on the demo installation: headless display and interface, the
// editor's game mode with play off, the scenario list as the editor builds it, and helpers for
// scenario files in the user's scenario folder (removed again at the end).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/user_folders.h"
#include "editor/editor_open_dialog.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_list.h"
#include "game/game_setup.h"
#include "game/scenario_side_settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/game_start_harness.h"
#include "ui/interface_manager.h"

namespace editortest {

using Bytes = std::vector<uint8_t>;

class EditorOpenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.ready()) << harness.error();
        harness.fillRecords(testsupport::GameStartHarness::battleOf(2));
        game::gameMode() = game::kEditor;
        game::setPlayMode(0);
        editor::resetEditorState();
        rebuildList();
    }
    void TearDown() override {
        for (int screen : {editor::kOpenScenarioScreen, editor::kPreviewScreen, 112, 255, 292})
            harness.interface().closeScreen(screen);
        for (const std::string& path : made) platform::deleteFile(path);
        frontend::resetGameLifecycle();
        editor::resetEditorState();
        game::resetScenarioSideSettings();
        game::setPlayMode(1);
        game::gameMode() = game::kSinglePlayer;
        frontend::buildScenarioList(frontend::scenarioList(), frontend::kListSortByTitle);
    }

    static void rebuildList() { frontend::buildScenarioList(frontend::scenarioList(), frontend::kListSortByTitle); }

    static std::string installed(const std::string& name) {
        return testsupport::GameStartHarness::installFolder() + "/Scenario/" + name + ".SCN";
    }
    std::string userScenario(const std::string& name) const {
        return platform::resolvePath(std::string(core::scenarioFolder(1)) + "\\" + name + ".SCN");
    }
    static Bytes bytesOf(const std::string& path) {
        Bytes bytes;
        EXPECT_TRUE(platform::readWholeFile(path, bytes)) << path;
        return bytes;
    }
    // A file the test removes at its end.
    std::string put(const std::string& path, const Bytes& bytes) {
        EXPECT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size())) << path;
        made.push_back(path);
        return path;
    }
    // The dialog as the file menu's open button leaves it. Until the session's dialog helper
    // opens screens, the dialog's screen is opened here where the helper would have.
    void openDialog() {
        editor::openScenarioDialog();
        ui::InterfaceManager& m = harness.interface();
        if (!m.isScreenOpen(editor::kOpenScenarioScreen)) {
            ASSERT_TRUE(m.openScreen(editor::kOpenScenarioScreen, 150, 452, 200, editor::openScenarioCallback));
            editor::fillOpenDialog();
        }
    }
    // The line of the dialog's list with this text; -1 when none.
    int lineOf(const std::string& text) {
        const ui::ControlInstance* list = listControl();
        if (!list) return -1;
        for (int n = 0; n < list->lineCount; ++n)
            if (text == list->line(n)) return n;
        return -1;
    }
    ui::ControlInstance* listControl() {
        return harness.interface().findControl(editor::kOpenScenarioScreen, editor::kScenarioListControl, 0);
    }
    int buttonState(int control) {
        const ui::ControlInstance* c = harness.interface().findControl(editor::kOpenScenarioScreen, control, 0);
        return c ? c->state : -99;
    }
    // The player's input on the dialog.
    int send(int kind, int control, int32_t flags = 0) {
        ui::InterfaceEvent event;
        event.kind = kind;
        event.control = control;
        event.flags = flags;
        return editor::openScenarioCallback(event);
    }
    void pick(int line) {
        harness.interface().selectListLine(editor::kOpenScenarioScreen, editor::kScenarioListControl, 0, line);
        send(ui::kEventListPick, editor::kScenarioListControl);
    }
    // The message box's answer, as its yes or no button gives it.
    static void answer(bool yes) {
        editor::EditorState& state = editor::editorState();
        state.dialogOpen = 0;
        state.lastAnswer = yes ? 1 : 0;
        if (void (*action)() = state.pendingAction) {
            state.pendingAction = nullptr;
            action();
        }
    }

    testsupport::GameStartHarness harness;
    std::vector<std::string> made;
};

}  // namespace editortest
