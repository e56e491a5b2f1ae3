#pragma once
// A game view of a chosen screen width installed as the program's, for the popup windows: the
// help level, language and game texts are put back afterwards, and any popup left open is closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "frontend/front_end.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/info_popup.h"
#include "view/view_overlays.h"

namespace popuptest {

class PopupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedView_ = view::gameView();
        savedPreferences_ = core::preferences();
        savedLanguage_ = core::languageSelection().number;
        game::gameMode() = game::kSinglePlayer;
        view::infoPopupHideTime() = 0;
        build(800);
    }
    void TearDown() override {
        if (view_) view_->overlays().popup().closePopup();
        view::gameView() = savedView_;
        view_.reset();
        view::infoPopupHideTime() = 0;
        core::preferences() = savedPreferences_;
        core::languageSelection().number = savedLanguage_;
        core::gameTextTable().clear();
    }
    // A new game view for a screen width, installed as the program's.
    void build(int screenWidth) {
        if (view_) view_->overlays().popup().closePopup();
        view_ = std::make_unique<view::GameView>();
        view_->constructGameView(0, 0, screenWidth, 1200, 0, 0, screenWidth, 1056, 64, 64);
        view::gameView() = view_.get();
    }
    view::PopupSlot& slot() { return view_->overlays().popup(); }
    static ui::InterfaceEvent event(int kind, int x, int y, int control = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.x = e.relativeX = x;
        e.y = e.relativeY = y;
        e.control = control;
        return e;
    }

    std::unique_ptr<view::GameView> view_;

private:
    view::GameView* savedView_ = nullptr;
    core::Preferences savedPreferences_;
    int16_t savedLanguage_ = 0;
};

}  // namespace popuptest
