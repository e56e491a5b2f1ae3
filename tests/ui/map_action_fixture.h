#pragma once
// A world for the map actions: units that plan on an open 60 x 40 map and record their figure
// steps, the figure services and map recording sounds and popups, a game view with order lines,
// and game screen services recording the windows and triggers the actions reach. The game
// screen's state and the screen state start cleared.
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/map_action.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/figure_fixture.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_test_support.h"

namespace testsupport {

class RecordingScreenServices : public ui::GameScreenServices {
public:
    explicit RecordingScreenServices(RecordingFigureServices& figures) : figures_(figures) {}
    void openBuildingWindow() override {
        ++buildingWindows;
        if (figures_.popupKind < 0) figures_.popupKind = 1;
    }
    void openPickList() override { ++pickLists; }
    bool sceneRunning() const override { return scene; }
    void fireKeyTrigger(int key) override { keyTriggers.push_back(key); }
    bool triggerSetExists() const override { return triggers; }
    void resolveProfileWaits(int32_t id) override { profileWaits.push_back(id); }

    int buildingWindows = 0;
    int pickLists = 0;
    bool scene = false;
    bool triggers = false;
    std::vector<int> keyTriggers;
    std::vector<int32_t> profileWaits;

private:
    RecordingFigureServices& figures_;
};

class MapActionTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        openMap(60, 40);
        ui::resetGameScreen();
        ui::screenState().clearScreenState();
        ui::setGameScreenServices(&screen);
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 60, 40);
        savedView_ = view::gameView();
        view::gameView() = &view_;
        savedEffects_ = view::worldEffects();
        view::worldEffects() = &effects_;
    }
    void TearDown() override {
        view::worldEffects() = savedEffects_;
        view::gameView() = savedView_;
        ui::setGameScreenServices(nullptr);
        ui::resetGameScreen();
        ui::screenState().clearScreenState();
        stage_.map.releaseAllFigures();
        UnitTest::TearDown();
    }

    // Exactly these objects selected, the first one first.
    void select(const std::vector<world::GameObject*>& objects) {
        registry().deselectAll();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) registry().addToSelection(**it);
    }
    world::Unit& soldier(int x, int y, int16_t side = 0, int speed = 10, const char* code = "AFOO") {
        world::UnitStats stats;
        stats.speed = static_cast<int16_t>(speed);
        return placeUnit(striker(code), x, y, side, stats);
    }
    world::Unit& hero(int x, int y, int16_t side = 0) {
        world::UnitStats stats;
        stats.hero = 1;
        return placeUnit(striker("HERO"), x, y, side, stats);
    }
    // A building of a code on one tile (marked in the grid).
    world::Building& site(const char* code, int x, int y, int16_t side = 0) {
        world::Building* b = building(side);
        EXPECT_NE(b, nullptr);
        b->figure->code = rules::makeTypeCode(code);
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        grid().markBuildingCell(*b, x, y);
        return *b;
    }
    bool run(int16_t kind, world::GameObject* object = nullptr, int x = 0, int y = 0,
             world::GameObject* target = nullptr) {
        ui::MapAction a;
        a.kind = kind;
        a.object = object;
        a.x = static_cast<int16_t>(x);
        a.y = static_cast<int16_t>(y);
        a.target = target;
        return ui::runMapAction(a);
    }
    // The acknowledgement requests (event 5) made so far.
    std::vector<world::Figure*> acknowledged() const {
        std::vector<world::Figure*> out;
        for (const auto& r : figures.soundRequests)
            if (r.on == 1 && r.event == 5) out.push_back(r.figure);
        return out;
    }

    FigureStage stage_;
    RecordingFigureServices& figures = stage_.services;
    RecordingScreenServices screen{stage_.services};
    view::GameView view_;
    view::WorldEffects effects_{view_};
    view::GameView* savedView_ = nullptr;
    view::WorldEffects* savedEffects_ = nullptr;
};

}  // namespace testsupport
