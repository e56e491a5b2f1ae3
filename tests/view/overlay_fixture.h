#pragma once
// A game view without a display for the overlays' logic: built for a screen width, its world
// loaded, the game and real clocks at known times, the local side 0, the overlays' drawing
// recorded (sprites and texts, view pixels). Everything the overlays read is put back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "campaign/trigger_runtime.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "frontend/front_end.h"
#include "game/game_rules_state.h"
#include "platform/clock.h"
#include "view/game_view.h"
#include "view/info_popup.h"
#include "view/overlay_glyphs.h"
#include "view/trigger_switches.h"
#include "view/view_overlays.h"
#include "world/world_state.h"

namespace view {
inline void PrintTo(const OverlayDraw& d, std::ostream* os) {
    static const char* const kNames[] = {"ERIX", "ERNX", "EMDH", "icon"};
    *os << kNames[static_cast<int>(d.sprite)] << " " << d.frame << " at (" << d.x << ", " << d.y << ")";
}
}  // namespace view

namespace viewtest {

using view::OverlayDraw;
using view::OverlaySprite;

class OverlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedPreferences_ = core::preferences();
        platform::setClock(&clock);
        core::resetGameClock();
        game::resetGameRulesState();
        game::gameMode() = game::kSinglePlayer;
        view::resetTriggerVictoryValues();
        view::infoPopupHideTime() = 0;
        world::setCurrentWorld(&world);
        campaign::createTriggerRuntime();
        view::recordOverlayDraws(&sprites, &texts);
        build(800);
    }
    void TearDown() override {
        view::recordOverlayDraws(nullptr);
        if (view::gameView() == view_.get()) view::gameView() = nullptr;
        world::setCurrentWorld(nullptr);
        view::infoPopupHideTime() = 0;
        campaign::freeTriggerRuntime();
        view::resetTriggerVictoryValues();
        game::resetGameRulesState();
        game::gameMode() = game::kSinglePlayer;
        core::gameTextTable().clear();
        core::resetGameClock();
        platform::setClock(nullptr);
        core::preferences() = savedPreferences_;
    }

    // A new view for a screen width (the view as wide as the screen), its redraw list empty.
    void build(int screenWidth) {
        view_ = std::make_unique<view::GameView>();
        view_->constructGameView(0, 0, screenWidth, 1200, 0, 0, screenWidth, 1056, 64, 64);
        view_->setWorldLoaded();
        clearRedraw();
    }
    void clearRedraw() {
        view_->redrawList().clear();
        sprites.clear();
        texts.clear();
    }
    view::ViewOverlays& overlays() { return view_->overlays(); }
    // Whether a rectangle of the redraw list covers the box.
    bool redrawCovers(const view::ViewRect& box) const {
        const view::RedrawList& list = view_->redrawList();
        for (int i = 0; i < list.count; ++i) {
            const view::RedrawRect& r = list.rects[i];
            if (list.active[i] && r.left <= box.x && r.top <= box.y && r.right >= box.x + box.width &&
                r.bottom >= box.y + box.height)
                return true;
        }
        return false;
    }
    static view::ViewRect whole() { return {0, 0, 1600, 1056}; }

    platform::ManualClock clock{50000};
    world::WorldState world;
    std::unique_ptr<view::GameView> view_;
    std::vector<view::OverlayDraw> sprites;
    std::vector<view::OverlayText> texts;

private:
    core::Preferences savedPreferences_;
};

inline OverlayDraw box(int frame, int x, int y) { return {OverlaySprite::Boxes, frame, x, y}; }
inline OverlayDraw glyph(int frame, int x, int y) { return {OverlaySprite::Glyphs, frame, x, y}; }

}  // namespace viewtest
