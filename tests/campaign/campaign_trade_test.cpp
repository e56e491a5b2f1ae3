// The merchant, the sale and discard list, the found item and the tavern on a small campaign built
// in memory, the trading windows of the demo interface (their strings replaced by "group/index"),
// a hero archive holding the current hero, and small item and mercenary tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screens.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_trade.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "datakit/hero_file_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/items_writer.h"
#include "datakit/mercenaries_writer.h"
#include "datakit/trade_screens_writer.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/equipment_slots.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "rules/mercenary_table.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace {

using namespace campaign;

// The items: a sword (class 0), a ring (class 5, worn in slot 4 or 5), a helm (class 3) and an
// artifact sword; two bands for hire.
constexpr int16_t kSword = 1, kRing = 2, kHelm = 3, kRelic = 4;
// Numbers start at 1 because entry 0 of each table is no real record: writeTables writes two bands
// and expects a count of 3, and four items and expects 5. A change to the order of the records
// there must be matched here.
constexpr int16_t kSpears = 1, kBows = 2;
constexpr uint32_t kHeroKey = 0x01020304u;

// One question put through the showMessage hook. The callback is kept so that a test can answer by
// itself, with result(button, tick): button 0 is the left one, 1 the right one. The two middle
// text lines are dropped.
struct MessageCall {
    std::string title, line, left, right;
    CampaignMessageResult result = nullptr;
};
// Kept outside the fixture so that the hook lambdas, which capture nothing, can reach it. It
// outlives each test, so SetUp empties it.
std::vector<MessageCall> asked;
// The colour last found by firstDrawn in a picture sheet, held for comparison with the back buffer
// after a paint.
uint16_t sheetPixel = 0;
int closedQuestions = 0;

// The caption expected for entry index of string group group, in the same form that openInterface
// writes: text(322, 1) is "322/1". The tests thus check which string a window picked, not its
// wording.
std::string text(int group, int index) { return std::to_string(group) + "/" + std::to_string(index); }

class CampaignTradeTest : public ::testing::Test {
protected:
    // The order matters. The folder overrides come before anything that resolves a path, the
    // archive manager before the hero archive is used, and the tables, hero and campaign before a
    // window is opened on them.
    void SetUp() override {
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        platform::setConfigFolderOverride(config.path());
        here = std::make_unique<testsupport::ScopedWorkingFolder>(root.path());
        ASSERT_TRUE(archives.initArchiveManager());
        core::appGlobals().archives = &archives;
        core::setupUserFolders(true);
        writeTables();
        ASSERT_TRUE(writeHeroArchive());
        // The hero in memory starts equal to the record just written to the archive, so a
        // difference seen after a reload comes from what the test did and stored.
        rules::currentHero() = heroRecord();
        // The remembered name and key stay set when reloadAsAFreshProcess clears the current hero.
        // The key is the same one the archived record carries.
        std::snprintf(rules::rememberedHero().name, sizeof rules::rememberedHero().name, "%s", "Aldric");
        rules::rememberedHero().heroKey = kHeroKey;
        resetCampaign();
        setCampaignName("Aldric");
        // The market must end up as location 0: addPlace, rowOf and the visit helpers all use that
        // number directly. This holds because the campaign has just been reset.
        const int place = c().locationCount++;
        copyField(c().locations[place].code, "LOC_MARKET");
        c().locations[place].shown = 1;
        setCurrentLocation(place, false);
        asked.clear();
        closedQuestions = 0;
        CampaignHooks& hooks = campaignHooks();
        // Nothing is shown and nothing is answered. The question is only recorded, so a sale,
        // discard or dismissal stays pending until the test calls the stored result. A null right
        // caption becomes an empty string, since std::string cannot be built from null.
        hooks.showMessage = [](const char* title, const char* l1, const char*, const char*, const char* left, const char* right,
                               CampaignMessageResult result) {
            asked.push_back({title, l1, left, right ? right : "", result});
            return true;
        };
        hooks.closeMessage = [] { ++closedQuestions; };
        installTradeScreens();
        openInterface();
        // A fixed starting state makes each test draw the same numbers on every run, whatever ran
        // before it.
        core::dice().setDiceState(0x12345678u, 0x9ABCDEF0u);
    }
    void TearDown() override {
        // The windows are closed while the interface pointer is still set. After that the global
        // state is put back, as the campaign, hooks, tables and hero are shared by all tests in
        // the process.
        for (int window : {kMerchantWindow, kItemSaleWindow, kFoundItemWindow, kTavernWindow}) manager.closeScreen(window);
        core::appGlobals().interface = nullptr;
        core::appGlobals().archives = nullptr;
        archives.closeAllArchives();
        campaignHooks() = CampaignHooks{};
        campaignDialogOpeners() = CampaignDialogOpeners{};
        resetCampaign();
        rules::itemTable().clearItemTable();
        rules::mercenaryTable().clearMercenaryTable();
        rules::currentHero().clear();
        rules::rememberedHero() = {};
        // The working folder is given back before the folder overrides are dropped and before the
        // root folder itself goes, which happens when the fixture's members are destroyed.
        here.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
        platform::setConfigFolderOverride("");
    }

    // Builds a new record on each call, so a test can undo every change to the hero by assigning
    // it again, as the loop over the refusal reasons does.
    static rules::HeroRecord heroRecord() {
        const int32_t attributes[4] = {5, 5, 5, 5};
        return datakit::readyMadeHero("Aldric", 0, 0, kHeroKey, attributes);
    }
    // The archive needs two entries: the raw hero record, and data.dat, the index that lists the
    // hero file by name. The name "Aldric.hro" must be the same in both.
    static bool writeHeroArchive() {
        const rules::HeroRecord hero = heroRecord();
        return datakit::writeArchive(platform::resolvePath(rules::heroArchivePath()),
                                     {{"Aldric.hro", {hero.raw, hero.raw + rules::HeroRecord::size()}},
                                      {"data.dat", datakit::heroNameIndexBytes({"Aldric.hro"})}});
    }
    // Writes both tables as XML files and reads them back through the game's own readers. The icon
    // row given to an item is its class: 0 for the swords, 5 for the ring, 3 for the helm. The
    // values 33 and 20 are the base of all the prices worked out below.
    void writeTables() {
        const auto item = [](const char* name, int row, int value, const char* level) {
            datakit::ItemSpec record;
            record.name = name;
            record.iconRow = row;
            record.value = value;
            record.rarity = 10;
            record.level = level;
            record.powers.push_back({0, "armor", 1, 0, 0, ""});
            return record;
        };
        const std::string items = root / "Items.xml";
        const std::string xml = datakit::itemsXml(
            {item("Sword", 0, 33, "minor"), item("Ring", 5, 33, "minor"), item("Helm", 3, 20, "lesser"), item("Relic", 0, 90, "artifact")},
            {});
        ASSERT_TRUE(platform::writeFileAtomically(items, xml.data(), xml.size()));
        rules::itemTable().readItemsFile(items.c_str());
        // Four items were written; the fifth entry is number 0, which stands for an empty slot.
        ASSERT_EQ(rules::itemTable().itemCount(), 5);
        const std::string bands = root / "Mercenaries.xml";
        const std::string mxml = datakit::mercenariesXml({{"Spears", 100, 10, 0, 0, {{"AHSX", 6, 1, "", "Spearmen"}}},
                                                          {"Bows", 150, 10, 0, 1, {{"AHAX", 4, 1, "", "Archers"}}}});
        ASSERT_TRUE(platform::writeFileAtomically(bands, mxml.data(), mxml.size()));
        rules::mercenaryTable().readMercenariesFile(bands.c_str());
        ASSERT_EQ(rules::mercenaryTable().count(), 3);
    }
    // The demo set's trading windows; every entry i of the groups they read shows "g/i".
    void openInterface() {
        datakit::InterfaceSource s;
        datakit::addTradeScreensInterface(s, false);
        // Eight entries are written for each group, so the highest index a test may ask for is 7,
        // as in text(328, 7). A window that reads a further group needs that group added here.
        for (int g : {285, 317, 321, 322, 323, 324, 328, 329}) {
            std::vector<std::string> texts;
            for (int i = 0; i < 8; ++i) texts.push_back(text(g, i));
            datakit::setStringGroup(s, static_cast<size_t>(g), texts);
        }
        ASSERT_TRUE(datakit::writeInterface(root / "Test.xci", root / "XCIStrings35DR.txt", s));
        // The folder is passed with a slash at its end, and before the interface file is read,
        // because the strings file lies in that folder.
        manager.setLanguageFolder((root.path() + "/").c_str());
        ASSERT_TRUE(manager.readInterfaceFile((root / "Test.xci").c_str())) << manager.lastError;
        core::appGlobals().interface = &manager;
    }

    static Campaign& c() { return campaignState(); }
    static rules::HeroRecord& hero() { return rules::currentHero(); }
    // A merchant (type 1) or tavern (type 2) row of the market; entries {random, index, chance}.
    struct Entry {
        // With random 0 the entry offers exactly the item or band given by index; with 1 the dice
        // choose it. The chance is a percentage that decides whether the entry offers anything at
        // all.
        uint8_t random;
        int16_t index, chance;
    };
    // Adds an action to the campaign and a row to location 0 that points to it by code and by
    // index. Type 1 fills the shop list, any other type the mercenary list. The returned reference
    // points into the campaign state, so a test can change prices through it between visits.
    static CampaignAction& addPlace(const char* code, int32_t type, const char* name, std::vector<Entry> entries) {
        const int i = c().actionCount++;
        CampaignAction& a = c().actions[i];
        copyField(a.code, code);
        a.type = type;
        copyField(a.name, name);
        OfferEntry* list = type == 1 ? a.shop.entries : a.mercenaries.entries;
        for (size_t j = 0; j < entries.size(); ++j) {
            list[j].random = entries[j].random;
            list[j].index = entries[j].index;
            list[j].chance = entries[j].chance;
            list[j].side = -1;
            list[j].maxQuality = 3;
        }
        (type == 1 ? a.shop.count : a.mercenaries.count) = static_cast<int16_t>(entries.size());
        // Prices are percentages of an item's value: by default the sword of 33 is sold to the
        // hero for 33 and bought back for 16.
        a.shop.buyPrice = 100;
        a.shop.sellPrice = 50;
        CampaignLocation& l = c().locations[0];
        copyField(l.actionCodes[l.actionCount], code);
        l.actionIndexes[l.actionCount++] = static_cast<int16_t>(i);
        return a;
    }
    // Gives the row within the location's own list, which is what openMerchant and openTavern
    // take, not the index into the campaign's actions. An unknown code gives -1.
    static int rowOf(const char* code) {
        const CampaignLocation& l = c().locations[0];
        for (int row = 0; row < l.actionCount; ++row)
            if (std::string(l.actionCodes[row]) == code) return row;
        return -1;
    }
    // Closing first turns each call into a new visit, so the offers and button states are worked
    // out again from the present campaign and hero.
    void visitMerchant(const char* code = "ACT_SHOP") {
        manager.closeScreen(kMerchantWindow);
        openMerchant(0, rowOf(code));
    }
    void visitTavern(const char* code = "ACT_INN") {
        manager.closeScreen(kTavernWindow);
        openTavern(0, rowOf(code));
    }
    static ui::InterfaceEvent event(int kind, int control, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        return e;
    }
    // Calls the window's event handler directly, without asking whether the button is enabled. A
    // click on a greyed or hidden button therefore still arrives, which lets the tests prove that
    // the handler itself refuses. The event needs a name because the handler takes it by non-const
    // reference.
    static void click(int (*events)(ui::InterfaceEvent&), int control, int index = 0) {
        ui::InterfaceEvent e = event(ui::kEventClick, control, index);
        events(e);
    }
    const ui::ControlInstance* control(int window, int id, int index = 0) { return manager.findControl(window, id, index); }
    // For a missing control the answer is -99, which differs from the states the tests expect: 0
    // for a usable button and 3 for a disabled one. A lost control thus fails the check without a
    // null access.
    int state(int window, int id, int index = 0) {
        const ui::ControlInstance* k = control(window, id, index);
        return k ? k->state : -99;
    }
    // A depth of -2 means that the control is hidden; -99 again means that it does not exist.
    int depth(int window, int id, int index = 0) {
        const ui::ControlInstance* k = control(window, id, index);
        return k ? k->depth : -99;
    }
    std::string caption(int window, int id, int index = 0) {
        const ui::ControlInstance* k = control(window, id, index);
        return k ? k->text : "(none)";
    }
    // Reads the progress file and the hero archive back as a fresh start of the program would.
    static void reloadAsAFreshProcess() {
        // Campaign and hero are both wiped first, so whatever the tests find afterwards can only
        // have come from the files. No test saves by itself, which is how they prove that each
        // trade stores its result at once.
        resetCampaign();
        setCampaignName("Aldric");
        ASSERT_TRUE(loadCampaignProgress());
        rules::currentHero().clear();
        rules::loadHero();
        ASSERT_STREQ(rules::currentHero().name(), "Aldric");
    }
    // Leaves values[0], the item number, at zero and fills the other words. Such a slot counts as
    // empty but is not equal to ItemSlot{}, so it reveals code that writes or clears only the item
    // number.
    static rules::ItemSlot junkSlot() {
        rules::ItemSlot s;
        s.values[1] = 0xDEADBEEFu;
        s.values[2] = 7;
        s.values[3] = 9;
        return s;
    }
    // Both ends are included: 0 to 10 covers every slot, 0 to 6 the worn ones and 7 to 10 the
    // pack.
    static void fillSlots(int from, int to, int16_t item) {
        for (int k = from; k <= to; ++k) hero().setEquipment(k, rules::makeItemSlot(item));
    }

    // Members are destroyed in reverse order, so the folders declared first outlast the archives
    // and the interface manager that work with files inside them.
    testsupport::TempFolder root, documents, temp, config;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    core::ArchiveManager archives;
    ui::InterfaceManager manager;
};

TEST(TradePriceTest, PricesAreComputedWideAndNeverPayTheBuyer) {
    // Prices are value times percentage over 100, rounded down: 33 x 150 / 100 = 49.5 gives 49. A
    // result below zero becomes 0, and one above the 32-bit range stops at INT32_MAX, as for 32767
    // x INT32_MAX / 100.
    const struct {
        int32_t value, percentage, price;
    } cases[] = {
        {33, 150, 49},                     // bought dear
        {33, 50, 16},                      // sold back cheap
        {33, 100, 33},
        {33, 0, 0},
        {100, -20, 0},                     // a negative percentage costs nothing and pays nothing
        {-5, 100, 0},                      // nor does a negative value
        {100, 42949673, 42949673},         // 32 bits would wrap this to 4 crowns
        {32767, INT32_MAX, INT32_MAX},     // beyond any gold
    };
    for (const auto& k : cases) EXPECT_EQ(tradePrice(k.value, k.percentage), k.price) << k.value << " at " << k.percentage;
}

TEST_F(CampaignTradeTest, TheSameMerchantShowsTheSameStockAndTheDiceMoveAsByOneRoll) {
    addPlace("ACT_SHOP", 1, "Old Tam's Wares", std::vector<Entry>(8, Entry{1, 0, 100}));
    // A copy of the generator, moved on by one roll. The visit rolls many times for its eight
    // random entries, yet the shared dice must end exactly where this copy stands, so the stock
    // has to be drawn without using up the shared dice.
    core::DiceGenerator plain = core::dice();
    plain.rollDice(1, 100, 0);

    visitMerchant();
    ASSERT_TRUE(manager.isScreenOpen(kMerchantWindow));
    const int first[2] = {merchantOffer(0), merchantOffer(1)};
    EXPECT_GT(first[0], 0);
    EXPECT_GT(first[1], 0);
    EXPECT_EQ(core::dice().getDiceWord0(), plain.getDiceWord0());
    EXPECT_EQ(core::dice().getDiceWord1(), plain.getDiceWord1());
    EXPECT_NE(c().diceWords[0], -1) << "the merchant seed is set on the first visit";
    EXPECT_EQ(c().diceWords[2], -1) << "the tavern seed is not touched";
    EXPECT_EQ(caption(kMerchantWindow, kTradeTitle), text(322, 1));
    EXPECT_EQ(caption(kMerchantWindow, kSellButton), text(322, 6));

    // Later, with the dice elsewhere, and after a fresh start from the progress file.
    core::dice().setDiceState(0x0BADF00Du, 0x600DCAFEu);
    // The dice now stand elsewhere, but the stock is the same because it follows from the two seed
    // words stored in the campaign on the first visit.
    visitMerchant();
    EXPECT_EQ(merchantOffer(0), first[0]);
    EXPECT_EQ(merchantOffer(1), first[1]);

    // Other campaigns take their seeds from the dice where they stood, and see other stock.
    std::set<std::pair<int, int>> stocks;
    for (uint32_t other = 1; other <= 12; ++other) {
        // A word of -1 means that no seed has been taken yet, so the next visit takes a new one
        // from the dice set below. Two campaigns may show the same pair by chance, so the test
        // asks only for more than one pair among twelve.
        c().diceWords[0] = c().diceWords[1] = -1;
        core::dice().setDiceState(other * 0x9E3779B9u, other * 0x85EBCA6Bu);
        visitMerchant();
        stocks.insert({merchantOffer(0), merchantOffer(1)});
    }
    EXPECT_GT(stocks.size(), 1u);
    // The seed of the last round. Nothing here saves it, so finding it again after the reload
    // shows that the visit itself stored it.
    const int32_t seed[2] = {c().diceWords[0], c().diceWords[1]};

    reloadAsAFreshProcess();
    EXPECT_EQ(c().diceWords[0], seed[0]);
    EXPECT_EQ(c().diceWords[1], seed[1]);
}

// Chance 100 always offers, 0 never; a fixed item or band outside its table is no offer.
TEST_F(CampaignTradeTest, EntryChancesAndFixedOffersOutsideTheirTables) {
    // The first three entries yield nothing: 999 lies past the table, the helm has chance 0, and
    // item 0 is the empty one. The offers close up without gaps, so the sword, fourth in the list,
    // becomes offer 0 and the ring offer 1.
    addPlace("ACT_SHOP", 1, "Stall", {{0, 999, 100}, {0, kHelm, 0}, {0, 0, 100}, {0, kSword, 100}, {0, kRing, 100}});
    addPlace("ACT_INN", 2, "Inn", {{0, 300, 100}, {0, kBows, 0}, {0, -3, 100}, {0, kSpears, 100}});
    for (int32_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        // Words 0 and 1 seed the merchant, 2 and 3 the tavern. They are set by hand, so twenty
        // different series of rolls are tried and the outcome for chances 0 and 100 must be the
        // same in all of them. The first round also shows that a seed of zero works.
        c().diceWords[0] = c().diceWords[2] = seed * 65537;
        c().diceWords[1] = c().diceWords[3] = seed * 31;
        visitMerchant();
        EXPECT_EQ(merchantOffer(0), kSword);
        EXPECT_EQ(merchantOffer(1), kRing);
        visitTavern();
        EXPECT_EQ(tavernOffer(0), kSpears);
        EXPECT_EQ(tavernOffer(1), -1);
        EXPECT_EQ(depth(kTavernWindow, kHireButton, 1), -2) << "no offer, no button";
    }
}

TEST_F(CampaignTradeTest, BuyingFillsTheLastFittingWornSlotWholeAndIsStoredAtOnce) {
    CampaignAction& shop = addPlace("ACT_SHOP", 1, "Stall", {{0, kRing, 100}, {0, kHelm, 100}});
    shop.shop.buyPrice = 150;
    c().crowns = 100;
    hero().setEquipment(5, junkSlot());  // empty (item 0), but not all zero
    // A check on the test's own premise: the ring must fit both slots, or its arrival in slot 5
    // would not show that the last fitting one is chosen.
    ASSERT_TRUE(rules::itemFitsSlot(kRing, 4) && rules::itemFitsSlot(kRing, 5));
    visitMerchant();
    ASSERT_EQ(merchantOffer(0), kRing);
    EXPECT_EQ(state(kMerchantWindow, kBuyButton, 0), 0);
    EXPECT_EQ(depth(kMerchantWindow, kBuyButton, 0), 12);
    click(merchantEvents, kBuyButton, 0);
    EXPECT_EQ(c().crowns, 51) << "33 at 150 % costs 49";
    // The comparison covers the whole slot, so the leftover words from junkSlot must be gone as
    // well, not just the item number replaced.
    EXPECT_EQ(hero().equipment(5), rules::makeItemSlot(kRing));
    EXPECT_TRUE(hero().equipment(4).empty());
    EXPECT_EQ(merchantRefusal(0), text(324, 1)) << "the hero has it now";
    EXPECT_EQ(state(kMerchantWindow, kBuyButton, 0), 3);
    EXPECT_EQ(depth(kMerchantWindow, kBuyButton, 0), -2);

    reloadAsAFreshProcess();
    EXPECT_EQ(c().crowns, 51);
    EXPECT_EQ(hero().equipment(5), rules::makeItemSlot(kRing));

    // Worn places taken: the item goes to the last free pack slot.
    fillSlots(0, 6, kSword);
    // With the worn slots full the search also runs from the end of the pack, so 10 is chosen
    // before 7. Once 7 to 10 are full too, there is no slot and the answer is -1.
    EXPECT_EQ(itemSlotFor(kHelm), 10);
    fillSlots(7, 10, kSword);
    EXPECT_EQ(itemSlotFor(kHelm), -1);
}

TEST_F(CampaignTradeTest, EachReasonAnItemCannotBeBought) {
    addPlace("ACT_SHOP", 1, "Stall", {{0, kHelm, 100}});
    const struct {
        const char* what;
        int crowns;
        // A plain function pointer is enough because the lambdas capture nothing; hero() and
        // fillSlots are static for that reason.
        void (*prepare)();
        std::string reason;
    } cases[] = {
        {"buyable", 100, [] {}, ""},
        {"has it", 100, [] { hero().setEquipment(9, rules::makeItemSlot(kHelm)); }, text(324, 1)},
        {"no free slot", 100, [] { fillSlots(0, 10, kSword); }, text(324, 2)},
        // Worn slots free, but not the helm's, and the pack full.
        {"cannot take", 100, [] { fillSlots(1, 1, kSword), fillSlots(7, 10, kSword); }, text(324, 3)},
        {"poor", 19, [] {}, text(322, 5)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new hero for each case, since the first one buys the helm and would otherwise be
        // refused in the next as already having it.
        rules::currentHero() = heroRecord();
        k.prepare();
        c().crowns = k.crowns;
        visitMerchant();
        EXPECT_EQ(merchantRefusal(0), k.reason);
        EXPECT_EQ(state(kMerchantWindow, kBuyButton, 0), k.reason.empty() ? 0 : 3);
        // The click is sent in the refused cases too, and must leave the gold alone. In the
        // buyable case the helm costs 20 at 100 %, so 100 crowns become 80; the poor hero with 19
        // is one short.
        click(merchantEvents, kBuyButton, 0);
        EXPECT_EQ(c().crowns, k.reason.empty() ? 80 : k.crowns);
    }
}

// A wrapped price must not sell the item for a pittance, and a negative percentage must not pay
// the buyer for taking it.
TEST_F(CampaignTradeTest, HugeAndNegativePercentagesNeitherWrapNorPay) {
    CampaignAction& shop = addPlace("ACT_SHOP", 1, "Stall", {{0, kHelm, 100}});
    shop.shop.buyPrice = 214748365;  // 20 x that wraps to 4 in 32 bits: 0 crowns
    c().crowns = 1000;
    visitMerchant();
    // The true price is 20 x 214748365 / 100, over 42 million crowns, so the hero with 1000 is
    // refused as too poor.
    EXPECT_EQ(merchantRefusal(0), text(322, 5));
    click(merchantEvents, kBuyButton, 0);
    EXPECT_EQ(c().crowns, 1000);
    EXPECT_EQ(rules::countEquippedItems(hero()), 0);

    // At -200 % the helm would come to -40 crowns, a gift of 40 to the buyer. The price is held at
    // 0 instead, so the helm is handed over for nothing, and selling it back below brings nothing
    // either.
    shop.shop.buyPrice = -200;
    shop.shop.sellPrice = -200;
    visitMerchant();
    click(merchantEvents, kBuyButton, 0);
    EXPECT_EQ(c().crowns, 1000) << "free, but nothing paid out";
    click(merchantEvents, kSellButton);
    ASSERT_TRUE(manager.isScreenOpen(kItemSaleWindow));
    click(itemSaleEvents, kSaleButton);
    ASSERT_EQ(asked.size(), 1u);
    asked[0].result(1, 0);
    EXPECT_EQ(c().crowns, 1000);
}

TEST_F(CampaignTradeTest, SellingClearsTheWholeSlotPaysAndIsStoredAtOnce) {
    addPlace("ACT_SHOP", 1, "Stall", {{0, kSword, 100}});
    c().crowns = 10;
    // The ring sits in a pack slot with its other words filled, so the check for an entirely blank
    // slot after the sale means something.
    rules::ItemSlot held = junkSlot();
    held.setItemIndex(kRing);
    hero().setEquipment(8, held);
    hero().setEquipment(2, rules::makeItemSlot(kHelm));
    visitMerchant();
    click(merchantEvents, kSellButton);
    ASSERT_TRUE(manager.isScreenOpen(kItemSaleWindow));
    EXPECT_EQ(caption(kItemSaleWindow, kTradeTitle), text(322, 0));
    EXPECT_EQ(caption(kItemSaleWindow, kSaleButton), text(322, 3));
    EXPECT_EQ(state(kItemSaleWindow, kTradeCloseButton), 0);
    EXPECT_EQ(caption(kItemSaleWindow, kSaleList, 8), "Ring");
    // The list has one row for each slot, and the row number is the slot number. An empty slot
    // keeps its row, with a fixed text and disabled.
    EXPECT_EQ(caption(kItemSaleWindow, kSaleList, 0), text(317, 1));
    EXPECT_EQ(state(kItemSaleWindow, kSaleList, 0), 3);
    EXPECT_EQ(saleSelection(), 2) << "the first filled slot";

    ui::InterfaceEvent pick = event(ui::kEventRadioChosen, kSaleList, 8);
    itemSaleEvents(pick);
    EXPECT_EQ(saleSelection(), 8);
    click(itemSaleEvents, kSaleButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, text(324, 5));
    EXPECT_EQ(asked[0].line, text(324, 6));
    EXPECT_EQ(asked[0].left, text(285, 1));
    EXPECT_EQ(asked[0].right, text(322, 3));
    // The second argument is 1 when the tick box was used rather than a button. The question stays
    // open then, so the same callback can be called again for the real answers below.
    asked[0].result(1, 1);
    EXPECT_EQ(c().crowns, 10) << "a tick is no answer";
    asked[0].result(0, 0);
    EXPECT_EQ(c().crowns, 10) << "the left button keeps the item";
    asked[0].result(1, 0);
    EXPECT_EQ(c().crowns, 26) << "33 sold at 50 % brings 16";
    EXPECT_EQ(hero().equipment(8), rules::ItemSlot{});
    // The chosen slot 8 is now empty, so the selection falls back to the first filled slot, the
    // helm in 2.
    EXPECT_EQ(saleSelection(), 2);
    // The left and the right button each closed the question once; the tick did not.
    EXPECT_EQ(closedQuestions, 2);

    reloadAsAFreshProcess();
    EXPECT_EQ(c().crowns, 26);
    EXPECT_EQ(hero().equipment(8), rules::ItemSlot{});
    EXPECT_EQ(hero().equipment(2), rules::makeItemSlot(kHelm));

    // Its close button closes the merchant too.
    click(itemSaleEvents, kTradeCloseButton);
    EXPECT_FALSE(manager.isScreenOpen(kItemSaleWindow));
    EXPECT_FALSE(manager.isScreenOpen(kMerchantWindow));
}

TEST_F(CampaignTradeTest, AFoundItemIsTakenIntoItsSlotAndStored) {
    // A negative item number means that nothing was found, and no window opens.
    campaignHooks().openFoundItem(-1);
    EXPECT_FALSE(manager.isScreenOpen(kFoundItemWindow));
    campaignHooks().openFoundItem(kRelic);
    ASSERT_TRUE(manager.isScreenOpen(kFoundItemWindow));
    EXPECT_EQ(caption(kFoundItemWindow, kTradeTitle), text(328, 0));
    EXPECT_EQ(caption(kFoundItemWindow, kBuyButton), text(328, 5));
    EXPECT_EQ(state(kFoundItemWindow, kBuyButton), 0);
    // This button opens the discard list, so it is disabled while the hero has a slot for the item
    // and enabled only when he must make room.
    EXPECT_EQ(state(kFoundItemWindow, kSellButton), 3);
    EXPECT_EQ(caption(kFoundItemWindow, kFoundItemNote), "");
    click(foundItemEvents, kBuyButton);
    EXPECT_FALSE(manager.isScreenOpen(kFoundItemWindow));
    // The relic is a sword of class 0 and the hero is empty-handed, so it goes to the worn slot of
    // that class and not into the pack.
    const int slot = rules::wornSlotForClass(0);
    EXPECT_EQ(hero().equipment(slot), rules::makeItemSlot(kRelic));
    reloadAsAFreshProcess();
    EXPECT_EQ(hero().equipment(slot), rules::makeItemSlot(kRelic));
}

// With every slot taken the hero makes room in the discard list; the found item's window then
// lets him take it.
TEST_F(CampaignTradeTest, MakingRoomDiscardsAnItemAndRefreshesTheFoundItem) {
    // Swords everywhere, even in the helm's worn slot, leave the helm no place until one slot is
    // emptied.
    fillSlots(0, 10, kSword);
    openFoundItem(kHelm);
    EXPECT_EQ(state(kFoundItemWindow, kBuyButton), 3);
    EXPECT_EQ(state(kFoundItemWindow, kSellButton), 0);
    EXPECT_EQ(caption(kFoundItemWindow, kFoundItemNote), text(328, 4));

    click(foundItemEvents, kSellButton);
    ASSERT_TRUE(manager.isScreenOpen(kItemSaleWindow));
    EXPECT_EQ(caption(kItemSaleWindow, kTradeTitle), text(328, 1));
    EXPECT_EQ(caption(kItemSaleWindow, kSellButton), text(328, 3));
    EXPECT_EQ(caption(kItemSaleWindow, kSaleButton), text(328, 6));
    // Unlike the merchant's sale list, the discard list hides and disables this close button; the
    // same window serves both uses with different strings and buttons.
    EXPECT_EQ(state(kItemSaleWindow, kTradeCloseButton), 3);
    EXPECT_EQ(depth(kItemSaleWindow, kTradeCloseButton), -2);
    const int32_t crowns = c().crowns;
    ui::InterfaceEvent pick = event(ui::kEventRadioChosen, kSaleList, 8);  // a pack slot, which takes a helm
    itemSaleEvents(pick);
    click(itemSaleEvents, kSaleButton);
    EXPECT_FALSE(manager.isScreenOpen(kItemSaleWindow)) << "the list closes when asking";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, text(328, 1));
    EXPECT_EQ(asked[0].line, text(328, 7));
    EXPECT_EQ(asked[0].right, text(328, 6));
    // The list is already closed at this point, so the slot picked there must have been kept until
    // the answer came.
    asked[0].result(1, 0);
    EXPECT_EQ(hero().equipment(8), rules::ItemSlot{});
    EXPECT_EQ(c().crowns, crowns) << "discarding pays nothing";
    // The found item's window was open all the time and is not reopened here, so the answer to the
    // question must itself have refreshed its buttons and note.
    EXPECT_EQ(state(kFoundItemWindow, kBuyButton), 0);
    EXPECT_EQ(state(kFoundItemWindow, kSellButton), 3);
    EXPECT_EQ(caption(kFoundItemWindow, kFoundItemNote), "");
    click(foundItemEvents, kBuyButton);
    EXPECT_EQ(hero().equipment(8), rules::makeItemSlot(kHelm));
    reloadAsAFreshProcess();
    EXPECT_EQ(hero().equipment(8), rules::makeItemSlot(kHelm));
}

TEST_F(CampaignTradeTest, LeavingTheFoundItemIsAskedFirst) {
    openFoundItem(kSword);
    click(foundItemEvents, kLeaveItemButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, text(328, 0));
    EXPECT_EQ(asked[0].line, text(329, 1));
    EXPECT_EQ(asked[0].left, text(285, 3));
    EXPECT_EQ(asked[0].right, text(285, 2));
    // The left button means staying: the window remains and the item can still be taken. Only the
    // right one closes it, and the hero then goes without the item.
    asked[0].result(0, 0);
    EXPECT_TRUE(manager.isScreenOpen(kFoundItemWindow));
    asked[0].result(1, 0);
    EXPECT_FALSE(manager.isScreenOpen(kFoundItemWindow));
    EXPECT_EQ(rules::countEquippedItems(hero()), 0);
}

TEST_F(CampaignTradeTest, HiringAndDismissingCompanionsAreSavedAtOnce) {
    addPlace("ACT_INN", 2, "The Grey Goose", {{0, kSpears, 100}, {0, kBows, 100}});
    c().crowns = 300;
    // Opens the tavern the way the campaign screens do, through the opener that this call puts in
    // place, and not with a direct call to openTavern.
    installCampaignScreens();
    campaignDialogOpeners().openTavern(0, rowOf("ACT_INN"));
    ASSERT_TRUE(manager.isScreenOpen(kTavernWindow));
    EXPECT_NE(c().diceWords[2], -1);
    // Merchant and tavern have separate seeds, so a visit to one must not fix the stock of the
    // other.
    EXPECT_EQ(c().diceWords[0], -1);
    EXPECT_EQ(caption(kTavernWindow, kTradeTitle), text(321, 0));
    EXPECT_EQ(caption(kTavernWindow, kHireButton, 0), text(321, 1));
    EXPECT_EQ(state(kTavernWindow, kHireButton, 0), 0);
    click(tavernEvents, kHireButton, 0);
    EXPECT_EQ(c().crowns, 200);
    EXPECT_EQ(campaignCompanion(0), kSpears);
    EXPECT_EQ(tavernRefusal(0), text(321, 6));
    EXPECT_EQ(state(kTavernWindow, kHireButton, 0), 3);
    click(tavernEvents, kHireButton, 1);
    EXPECT_EQ(c().crowns, 50);
    // Both places taken: every hire is refused.
    for (int offer : {0, 1}) EXPECT_EQ(state(kTavernWindow, kHireButton, offer), 3);
    // Both reasons now apply to the bows: already hired, and no free place. The first is the one
    // reported.
    EXPECT_EQ(tavernRefusal(1), text(321, 6));

    click(tavernEvents, kTavernViewButton);
    // The same window and the same buttons now show the hero's companions, and the hire button of
    // a row dismisses the one in that place.
    EXPECT_TRUE(tavernShowsCompanions());
    EXPECT_EQ(caption(kTavernWindow, kTradeTitle), text(323, 1));
    EXPECT_EQ(caption(kTavernWindow, kTavernViewButton), text(323, 5));
    EXPECT_EQ(caption(kTavernWindow, kHireButton, 1), text(323, 0));
    click(tavernEvents, kHireButton, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, text(323, 1));
    EXPECT_EQ(asked[0].line, text(323, 6));
    EXPECT_EQ(asked[0].right, text(323, 0));
    asked[0].result(0, 0);
    EXPECT_EQ(campaignCompanion(1), kBows) << "the left button keeps him";
    click(tavernEvents, kHireButton, 1);
    ASSERT_EQ(asked.size(), 2u);
    asked[1].result(1, 0);
    EXPECT_EQ(campaignCompanion(1), -1);
    // The freed place holds -1 and its button is hidden, just as for a tavern row without an
    // offer.
    EXPECT_EQ(depth(kTavernWindow, kHireButton, 1), -2);
    reloadAsAFreshProcess();
    EXPECT_EQ(c().crowns, 50);
    EXPECT_EQ(c().companions[0], kSpears);
    EXPECT_EQ(c().companions[1], -1);
}

TEST_F(CampaignTradeTest, TavernRefusesWithoutAFreePlaceOrGold) {
    addPlace("ACT_INN", 2, "Inn", {{0, kSpears, 100}, {0, kBows, 100}});
    c().crowns = 120;
    // Any number other than -1 occupies a place. These two lie outside the small band table, which
    // does not matter for counting the free places.
    c().companions[0] = 7;
    c().companions[1] = 8;
    visitTavern();
    EXPECT_EQ(tavernRefusal(0), text(321, 7));
    for (int offer : {0, 1}) EXPECT_EQ(state(kTavernWindow, kHireButton, offer), 3);
    c().companions[1] = -1;
    // The companion was removed directly in the campaign state, which the window does not notice.
    // Switching the view there and back makes it set its buttons again.
    click(tavernEvents, kTavernViewButton);
    click(tavernEvents, kTavernViewButton);
    EXPECT_STREQ(tavernRefusal(0), "");
    // With 120 crowns the spears at 100 can be paid for, but the bows at 150 cannot.
    EXPECT_EQ(tavernRefusal(1), text(321, 5));
    EXPECT_EQ(state(kTavernWindow, kHireButton, 0), 0);
    EXPECT_EQ(state(kTavernWindow, kHireButton, 1), 3);
    click(tavernEvents, kHireButton, 1);
    EXPECT_EQ(c().crowns, 120);
}

// The painters take each item's picture from its cell (the small things 20 pixels lower), grey a
// row that cannot be bought, and take each band's portrait from its cell.
TEST_F(CampaignTradeTest, ThePaintersDrawPicturesFromTheirCells) {
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    // Graphic n is the catalogue's record n - 1 (graphic 0 is the back buffer).
    catalogue.graphics.assign(kItemPictureGraphic, gfxtest::picture("", 16, 16));
    // Record n - 1 must exist for each graphic n placed here. The list was filled up to
    // kItemPictureGraphic, so a trade graphic with a higher number would need a longer list.
    for (const datakit::CatalogueGraphic& g : datakit::tradeScreenGraphics("Pics.xcr")) catalogue.graphics[static_cast<size_t>(g.number - 1)] = g;
    ASSERT_TRUE(harness.open(catalogue, datakit::tradeScreenPictures(), platform::PixelFormat::Rgb565, 0, 1));
    gfx::Display& d = *harness.display;
    core::appGlobals().display = &d;
    // The first drawn pixel of a sheet's cell, as an offset into the cell.
    const auto firstDrawn = [&](int graphic, int left, int top, int width, int height, int& dx, int& dy) {
        ASSERT_TRUE(d.loadGraphic(graphic));
        int pitch = 0;
        const uint16_t* pixels = d.lockGraphic(graphic, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        dx = dy = -1;
        // The scan starts a quarter of the way into the cell, away from its edges, and stops at
        // the first hit. Transparent magenta is skipped, and so is 0, the colour the back buffer
        // is cleared to: a match on it would prove nothing.
        for (int y = height / 4; y < height && dx < 0; ++y)
            for (int x = width / 4; x < width && dx < 0; ++x) {
                // The pitch counts bytes, so the row is found through a byte pointer before the
                // column is counted in 16-bit pixels.
                const uint16_t p = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + (top + y) * pitch)[left + x];
                if (p != gfx::magentaKey(false) && p != 0) dx = x, dy = y, sheetPixel = p;
            }
        d.unlockGraphic(graphic);
        ASSERT_GE(dx, 0);
    };
    const auto paint = [&](int draw) {
        // Graphic 0 is the back buffer. Clearing it before each paint keeps a pixel left from the
        // previous one from passing a check.
        harness.fillGraphic(0, 0);
        ui::CustomDrawRequest request;
        request.control = draw;
        ui::onCustomDraw(request);
    };

    addPlace("ACT_SHOP", 1, "Stall", {{0, kSword, 100}, {0, kRing, 100}});
    c().crowns = 1000;
    visitMerchant();
    int dx = 0, dy = 0;
    paint(kMerchantDraw);
    firstDrawn(kItemPictureGraphic, 70, 0, 70, 110, dx, dy);  // the sword: class 0, column 0
    // Cells are 70 x 110 with one row of cells for each class, so the ring's row starts at 5 x 110
    // = 550. On the screen the second offer lies 170 pixels below the first, at 324 instead of
    // 154.
    EXPECT_EQ(harness.backPixel(192 + dx, 154 + dy), sheetPixel);
    firstDrawn(kItemPictureGraphic, 70, 550, 70, 110, dx, dy);  // the ring: class 5
    EXPECT_EQ(harness.backPixel(192 + dx, 324 + 20 + dy), sheetPixel);
    // The ring is now in the pack, so it can no longer be bought. The window is only painted
    // again, not reopened, so the painter must work out the refusal from the present hero. dx, dy
    // and sheetPixel still describe the ring.
    hero().setEquipment(7, rules::makeItemSlot(kRing));
    paint(kMerchantDraw);
    EXPECT_NE(harness.backPixel(192 + dx, 324 + 20 + dy), sheetPixel) << "the ring's row is greyed";

    addPlace("ACT_INN", 2, "Inn", {{0, kSpears, 100}});
    visitTavern();
    paint(kTavernDraw);
    // Portraits stand side by side, the band's number giving the column, so the spears are found
    // one portrait width from the left.
    firstDrawn(kPortraitGraphic, kPortraitWidth * kSpears, 0, kPortraitWidth, kPortraitHeight, dx, dy);
    EXPECT_EQ(harness.backPixel(192 + dx, 130 + 24 + dy), sheetPixel);
    // The display belongs to the local harness, which is destroyed when the test ends, while the
    // global pointer would live on into TearDown and later tests.
    core::appGlobals().display = nullptr;
}

}  // namespace
