// The equipment screen over the demo interface: which slots a picked slot can exchange with, the
// pick undone, whole slots exchanged, the hover and tick, and closing, which hands the map its
// input back and stores the hero.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "campaign/campaign_equipment.h"
#include "campaign_dialog_fixture.h"
#include "datakit/items_writer.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "rules/item_table.h"

namespace {

using namespace campaign;

constexpr int kSword = 1, kMail = 2, kRing = 3, kAxe = 4;
// Worn slot 2 takes the sword; the mail goes to worn slot 1, the ring to worn slot 6.
const rules::ItemSlot kWornSword{{0x00070000u | kSword, 111, 222, 333}};
const rules::ItemSlot kCarriedAxe{{0x00090000u | kAxe, 444, 555, 666}};

class CampaignEquipmentTest : public campaigntest::CampaignDialogFixture {
protected:
    void SetUp() override {
        CampaignDialogFixture::SetUp();
        std::vector<datakit::ItemSpec> items;
        for (const auto& [name, row] : std::vector<std::pair<const char*, int>>{{"Sword", 0}, {"Mail", 2}, {"Ring", 9}, {"Axe", 0}}) {
            datakit::ItemSpec item;
            item.name = name;
            item.iconRow = row;
            items.push_back(item);
        }
        rules::itemTable().readItemsFile(install.write("Items.xml", datakit::itemsXml(items, {})).c_str());
        const int32_t attributes[4] = {5, 6, 7, 8};
        rules::currentHero() = datakit::readyMadeHero("Brand", 1, 2, 0x11223344u, attributes);
        for (int slot = 0; slot < kEquipmentScreenSlots; ++slot) hero().setEquipment(slot, rules::ItemSlot{});
        hero().setEquipment(2, kWornSword);
        hero().setEquipment(7, kCarriedAxe);
        hero().setEquipment(8, rules::makeItemSlot(kMail));
        hero().setEquipment(11, rules::makeItemSlot(kRing));
        equipmentScreen() = EquipmentScreen{};
    }
    void TearDown() override {
        rules::itemTable().clearItemTable();
        CampaignDialogFixture::TearDown();
    }
    static rules::HeroRecord& hero() { return rules::currentHero(); }
    static void send(ui::InterfaceEvent e) { equipmentEvents(e); }
    static void clickSlot(int slot) { send(event(ui::kEventClick, slotButton(slot), slot)); }
    int slotState(int slot) { return state(kEquipmentWindow, slotButton(slot), slot); }
    // The slots whose buttons are enabled.
    std::set<int> enabledSlots() {
        std::set<int> out;
        for (int slot = 0; slot < kEquipmentScreenSlots; ++slot)
            if (slotState(slot) == 0) out.insert(slot);
        return out;
    }
    static std::set<int> range(int first, int last, std::set<int> more = {}) {
        for (int slot = first; slot <= last; ++slot) more.insert(slot);
        return more;
    }
};

TEST_F(CampaignEquipmentTest, APickedSlotOffersTheSlotsBothItemsFit) {
    struct Case {
        const char* name;
        int picked;
        std::set<int> targets;
    };
    const Case cases[] = {
        // The worn sword: its own slot, and the carried and storage slots that are empty or hold
        // a weapon (the axe), not the mail or the ring.
        {"a worn weapon", 2, range(12, 22, {2, 7, 9, 10})},
        // The carried mail: the empty worn slot of its type and every carried and storage slot.
        {"a carried armour", 8, range(7, 22, {1})},
        // The ring in storage: the empty ring slot, not the sword's (its sword would not fit there).
        {"a stored ring", 11, range(7, 22, {6})},
    };
    openEquipment();
    ASSERT_TRUE(manager.isScreenOpen(kEquipmentWindow));
    EXPECT_EQ(enabledSlots(), (std::set<int>{2, 7, 8, 11})) << "the filled slots";
    for (const Case& k : cases) {
        clickSlot(k.picked);
        EXPECT_EQ(equipmentScreen().picked, k.picked) << k.name;
        EXPECT_EQ(enabledSlots(), k.targets) << k.name;
        for (int slot = 0; slot < kEquipmentScreenSlots; ++slot)
            EXPECT_EQ(equipmentScreen().targets[slot] != 0, k.targets.count(slot) != 0) << k.name << " slot " << slot;
        // The background lets go of the pick.
        send(event(ui::kEventClick, kEquipmentBackground, kEquipmentBackgroundIndex));
        EXPECT_EQ(equipmentScreen().picked, -1) << k.name;
        EXPECT_EQ(enabledSlots(), (std::set<int>{2, 7, 8, 11})) << k.name;
    }
}

TEST_F(CampaignEquipmentTest, ThePickedSlotAgainCancelsAndAnotherExchangesWholeSlots) {
    openEquipment();
    send(event(ui::kEventClick, kEquipmentBackground, kEquipmentBackgroundIndex));
    EXPECT_EQ(equipmentScreen().picked, -1) << "the background picks nothing";

    clickSlot(2);
    clickSlot(2);
    EXPECT_EQ(equipmentScreen().picked, -1);
    EXPECT_EQ(hero().equipment(2), kWornSword);
    EXPECT_EQ(enabledSlots(), (std::set<int>{2, 7, 8, 11}));

    // The axe is worn and the sword carried, each with the numbers that belong to it.
    clickSlot(2);
    clickSlot(7);
    EXPECT_EQ(hero().equipment(2), kCarriedAxe);
    EXPECT_EQ(hero().equipment(7), kWornSword);
    EXPECT_EQ(equipmentScreen().picked, -1);

    // Into an empty storage slot: the worn slot is left empty and its button disabled.
    clickSlot(2);
    clickSlot(20);
    EXPECT_TRUE(hero().equipment(2).empty());
    EXPECT_EQ(hero().equipment(20), kCarriedAxe);
    EXPECT_EQ(enabledSlots(), (std::set<int>{7, 8, 11, 20}));
}

TEST_F(CampaignEquipmentTest, HoverAndTicksDriveThePicture) {
    openEquipment();
    send(event(ui::kEventHighlightChanged, kTallSlotButton, 9));
    EXPECT_EQ(equipmentScreen().hovered, 9);
    send(event(ui::kEventHighlightChanged, kEquipmentCloseButton));
    EXPECT_EQ(equipmentScreen().hovered, 9) << "the close button leaves the hovered slot";
    send(event(ui::kEventHighlightChanged, kEquipmentBackground, kEquipmentBackgroundIndex));
    EXPECT_EQ(equipmentScreen().hovered, -1);

    equipmentScreen().blink = 148;
    equipmentScreen().frame = 6;
    for (int tick = 0; tick < 2; ++tick) send(event(ui::kEventTick, 0));
    EXPECT_EQ(equipmentScreen().blink, 0);
    EXPECT_EQ(equipmentScreen().frame, 0);
}

TEST_F(CampaignEquipmentTest, OpeningTakesTheMapsInputAndClosingStoresTheHero) {
    const int closers[][2] = {{ui::kEventClick, kEquipmentCloseButton}, {ui::kEventKey, kKeyEscape}};
    for (const auto& [kind, control] : closers) {
        openEquipment();
        EXPECT_FALSE(campaignMapView().inputEnabled);
        EXPECT_EQ(state(kCampaignMapScreen, kCampaignMenuButton), 3);
        EXPECT_EQ(statusLine(), "Click an item, then the place to move it to.");
        EXPECT_EQ(state(kEquipmentWindow, kEquipmentCloseButton), 0);

        clickSlot(2);
        clickSlot(kind == ui::kEventClick ? 7 : 2);
        send(event(kind, control));
        EXPECT_FALSE(manager.isScreenOpen(kEquipmentWindow));
        EXPECT_TRUE(campaignMapView().inputEnabled);
        EXPECT_EQ(state(kCampaignMapScreen, kCampaignMenuButton), 0);
        EXPECT_NE(statusLine(), "Click an item, then the place to move it to.");
        EXPECT_TRUE(rules::lastHeroStoreSucceeded());
    }

    // Read back from the hero archive: the exchange made before the first closing.
    const rules::HeroRecord stored = hero();
    rules::currentHero().clear();
    std::strcpy(rules::rememberedHero().name, "Brand");
    rules::rememberedHero().heroKey = stored.heroKey();
    rules::loadHero();
    EXPECT_STREQ(hero().name(), "Brand");
    EXPECT_EQ(hero().equipment(2), kCarriedAxe);
    EXPECT_EQ(hero().equipment(7), kWornSword);
}

}  // namespace

namespace {

// The painter alone on a display: item pictures sit two pixels into their box, a short picture
// lower in a carried slot, and the frames of the picked slot and its targets over their boxes
// (the window lies 30 pixels down).
TEST(CampaignEquipmentPicture, PicturesAndFramesSitInTheirBoxes) {
    constexpr uint16_t kPictureColour = 0x07E0, kFrameColour = 0x001F;
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    // Graphic n is the catalogue's entry n - 1.
    catalogue.graphics.assign(731, gfxtest::picture("", 1, 1));
    catalogue.graphics[730] = gfxtest::picture("", 280, 1210);
    catalogue.graphics[101] = gfxtest::picture("", 800, 720);
    ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1));
    harness.fillGraphic(731, kPictureColour);
    harness.fillGraphic(102, kFrameColour);
    core::appGlobals().display = harness.display.get();
    testsupport::TempFolder folder;
    std::vector<datakit::ItemSpec> items(2);
    items[0].iconRow = 0;  // tall
    items[1].iconRow = 9;  // short
    rules::itemTable().readItemsFile(folder.write("Items.xml", datakit::itemsXml(items, {})).c_str());
    rules::currentHero().clear();
    rules::currentHero().setEquipment(2, rules::makeItemSlot(1));
    rules::currentHero().setEquipment(7, rules::makeItemSlot(2));
    rules::currentHero().setEquipment(6, rules::makeItemSlot(2));
    equipmentScreen() = EquipmentScreen{};

    drawEquipment();
    const auto at = [&](int x, int y) { return harness.backPixel(x, y); };
    // Slot 2 (264, 128): a tall picture from (266, 159).
    EXPECT_EQ(at(266, 159), kPictureColour);
    EXPECT_EQ(at(265, 159), 0);
    EXPECT_EQ(at(266, 158), 0);
    // Slot 7 (55, 356): the short picture 20 lower, from (57, 407); in worn slot 6 (170, 261) not.
    EXPECT_EQ(at(57, 407), kPictureColour);
    EXPECT_EQ(at(57, 406), 0);
    EXPECT_EQ(at(172, 292), kPictureColour);
    EXPECT_EQ(at(172, 291), 0);

    // Picked slot 2 and a target, empty storage slot 22 (661, 269): their frames cover the box.
    equipmentScreen().picked = 2;
    equipmentScreen().targets[2] = equipmentScreen().targets[22] = 1;
    drawEquipment();
    EXPECT_EQ(at(264, 158), kFrameColour);
    EXPECT_EQ(at(661, 299), kFrameColour);
    EXPECT_EQ(at(730, 408), kFrameColour);
    EXPECT_EQ(at(660, 299), 0);
    EXPECT_EQ(at(661, 409), 0);

    core::appGlobals().display = nullptr;
    rules::itemTable().clearItemTable();
    rules::currentHero().clear();
}

}  // namespace
