// The command cards of the demo's own objects, headless: the map viewer's game screen over the
// demo map (which makes the control panel), the battle mage selected, then the gatehouse. Each
// card is printed as "button icon enabled" triples for the record of what the demo shows.
#include "datakit/demo_codes.h"
#include "rules/type_code.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "view/demo_map_points.h"
#include "view/map_viewer_fixture.h"
#include "world/figures/figure.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <string>

namespace {

struct Shown {
    int16_t icon = 0;
    bool enabled = false;
    bool operator==(const Shown&) const = default;
};
using Card = std::array<Shown, ui::kCardButtons>;

Card shownCard() {
    Card card{};
    for (int b = 0; b < ui::kCardButtons; ++b) {
        const ui::CardButton& button = ui::commandCard().buttons[static_cast<size_t>(b)];
        card[static_cast<size_t>(b)] = {button.icon, button.enabled != 0};
    }
    return card;
}

std::string describe(const Card& card) {
    std::string text;
    for (int b = 0; b < ui::kCardButtons; ++b) {
        const Shown& s = card[static_cast<size_t>(b)];
        if (s.icon <= 0) continue;
        text += " " + std::to_string(b) + ":" + std::to_string(s.icon) + (s.enabled ? "" : "(off)");
    }
    return text;
}

world::GameObject* ownObject(const char* code) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return nullptr;
    for (world::GameObject* o = registry->sideList(0); o; o = o->sideNext)
        if (o->figure && o->figure->code == rules::makeTypeCode(code)) return o;
    return nullptr;
}

class DemoPanelCards : public viewtest::MapViewerTest {};

TEST_P(DemoPanelCards, TheBattleMageAndThenTheGatehouseGiveTheirCards) {
    mapview::MapViewerOptions options;
    options.game = true;
    ASSERT_NO_FATAL_FAILURE(openViewer(options));
    ASSERT_NE(ui::controlPanel(), nullptr) << "the game screen makes the panel";

    world::GameObject* mage = ownObject(datakit::kDemoManaUnitCode);
    ASSERT_NE(mage, nullptr);
    mage->selectAlone(false);
    ui::refreshCommandCard(true);
    const Card mageCard = shownCard();
    std::cout << "[ card ] " << datakit::kDemoManaUnitCode << ":" << describe(mageCard) << "\n";
    EXPECT_EQ(ui::controlPanel()->panelValues[ui::kPanelMode], ui::kModeOneUnit);
    // The orders of one own unit, then its two abilities, both within the mage's 40 mana.
    const Card expectedMage{{{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {21, true}, {49, true},
                             {57, true}, {0, false}}};
    EXPECT_EQ(mageCard, expectedMage) << describe(mageCard);

    world::GameObject* gatehouse = ownObject(datakit::kDemoRallyGarrisonCode);
    ASSERT_NE(gatehouse, nullptr);
    gatehouse->selectAlone(false);
    ui::refreshCommandCard(true);
    const Card gateCard = shownCard();
    std::cout << "[ card ] " << datakit::kDemoRallyGarrisonCode << ":" << describe(gateCard) << "\n";
    EXPECT_EQ(ui::controlPanel()->panelValues[ui::kPanelMode], ui::kModeBuilding);
    // Its rally point, the pick list that goes with it and the garrison's release (nobody inside).
    EXPECT_EQ(gateCard[2], (Shown{19, true}));
    EXPECT_EQ(gateCard[5], (Shown{21, true}));
    EXPECT_EQ(gateCard[7], (Shown{32, false}));
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoPanelCards, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
