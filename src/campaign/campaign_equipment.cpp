// The equipment screen's slots and events: a slot is picked, the slots it can exchange with are
// offered, and a click on one of them exchanges the two; closing stores the hero.
#include "campaign/campaign_equipment.h"

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_screens.h"
#include "rules/equipment_slots.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace campaign {
namespace {

// Lets the player exchange two of the hero's item slots with two clicks. equipmentEvents passes
// clicks to clickSlot: the first stores the picked slot and has showSwapTargets mark its possible
// partners, the second swaps if canSwapSlots allows it and returns to the plain view through
// showEquipmentSlots. The picked and hovered slots, the marks and the animation counters sit in
// the one EquipmentScreen, which the painter reads. Swaps change the current hero's record at
// once, and closeEquipment stores it.
constexpr int kStateEnabled = 0, kStateDisabled = 3;
constexpr int kBlinkCycle = 150, kFrames = 8;

// Indexed by slot number. The height also decides the kind of slot: tallSlot takes anything above
// 70 as tall, and slotButton and the painter's frames follow from that, so changing a height here
// also moves the slot to another button control.
constexpr SlotBox kSlotBoxes[kEquipmentScreenSlots] = {
    {170, 35, 70, 70},   {170, 128, 70, 110}, {264, 128, 70, 110}, {76, 128, 70, 110},  {301, 261, 70, 70},
    {39, 261, 70, 70},   {170, 261, 70, 70},  {55, 356, 70, 110},  {131, 356, 70, 110}, {207, 356, 70, 110},
    {283, 356, 70, 110}, {436, 39, 70, 110},  {511, 39, 70, 110},  {586, 39, 70, 110},  {661, 39, 70, 110},
    {436, 154, 70, 110}, {511, 154, 70, 110}, {586, 154, 70, 110}, {661, 154, 70, 110}, {436, 269, 70, 110},
    {511, 269, 70, 110}, {586, 269, 70, 110}, {661, 269, 70, 110},
};

bool validSlot(int slot) { return slot >= 0 && slot < kEquipmentScreenSlots; }
int itemOf(int slot) { return rules::currentHero().equipment(slot).itemIndex(); }

void setSlotState(ui::InterfaceManager& m, int slot, int state) {
    m.setControlState(kEquipmentWindow, slotButton(slot), slot, state);
}

void redrawEquipment() {
    if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(kEquipmentWindow);
}

void closeEquipment() {
    // Only the window calls need the interface; map input is given back and the hero stored even
    // without one.
    if (ui::InterfaceManager* m = screenInterface()) {
        m->closeScreen(kEquipmentWindow);
        m->setControlState(kCampaignMapScreen, kCampaignMenuButton, 0, kStateEnabled);
    }
    setCampaignStatusText(nullptr);
    setCampaignMapInput(true);
    rules::storeCurrentHero();
}

// A click on a slot (-1: the background).
void clickSlot(int slot) {
    EquipmentScreen& s = equipmentScreen();
    if (s.picked < 0) {
        if (slot < 0) return;
        playCampaignClick();
        s.picked = static_cast<int16_t>(slot);
        // Reads picked, so it has to come after the assignment above.
        showSwapTargets();
        return;
    }
    // A second click on the background, on the picked slot itself or on a slot that cannot take
    // part swaps nothing, but it still drops the pick below.
    if (slot >= 0 && slot != s.picked && canSwapSlots(s.picked, slot)) {
        playCampaignClick();
        swapItemSlots(s.picked, slot);
    }
    s.picked = -1;
    showEquipmentSlots();
}

}  // namespace

// An out-of-range slot gets the box of slot 0, so the returned reference is valid for any number.
const SlotBox& equipmentSlotBox(int slot) { return kSlotBoxes[validSlot(slot) ? slot : 0]; }
bool tallSlot(int slot) { return equipmentSlotBox(slot).height > 70; }
int slotButton(int slot) { return tallSlot(slot) ? kTallSlotButton : kSquareSlotButton; }

EquipmentScreen& equipmentScreen() {
    static EquipmentScreen screen;
    return screen;
}

void showEquipmentSlots() {
    EquipmentScreen& s = equipmentScreen();
    // Cleared before the interface is looked up, so marks from an earlier pick go even when no
    // button can be updated.
    for (uint8_t& mark : s.targets) mark = 0;
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    for (int slot = 0; slot < kEquipmentScreenSlots; ++slot) setSlotState(*m, slot, itemOf(slot) != 0 ? kStateEnabled : kStateDisabled);
}

bool canSwapSlots(int a, int c) {
    // The fit is tested in both directions: moving an item from carried slot 8 to worn slot 1 also
    // sends the content of slot 1 back to slot 8.
    if (!validSlot(a) || !validSlot(c)) return false;
    // Worn slot n takes items of slot type n; the carried and storage slots take any item.
    return rules::itemFitsSlot(itemOf(a), c) && rules::itemFitsSlot(itemOf(c), a);
}

void showSwapTargets() {
    EquipmentScreen& s = equipmentScreen();
    ui::InterfaceManager* m = screenInterface();
    for (int slot = 0; slot < kEquipmentScreenSlots; ++slot) {
        // The picked slot is tested against itself as well and may get a mark; clickSlot and the
        // painter leave it out by comparing with picked.
        const bool target = canSwapSlots(s.picked, slot);
        s.targets[slot] = target ? 1 : 0;
        if (m) setSlotState(*m, slot, target ? kStateEnabled : kStateDisabled);
    }
}

void swapItemSlots(int a, int b) {
    if (!validSlot(a) || !validSlot(b) || a == b) return;
    rules::HeroRecord& hero = rules::currentHero();
    // Taken as a copy, because the next line overwrites slot a.
    const rules::ItemSlot first = hero.equipment(a);
    hero.setEquipment(a, hero.equipment(b));
    hero.setEquipment(b, first);
}

void openEquipment() {
    ui::InterfaceManager* m = screenInterface();
    // Nothing else is touched when the window does not open, so the map keeps its input and its
    // menu button.
    if (!m || !m->openScreen(kEquipmentWindow, kEquipmentX, kEquipmentY, kEquipmentDepth, equipmentEvents)) return;
    EquipmentScreen& s = equipmentScreen();
    setCampaignMapInput(false);
    s.hovered = -1;
    m->setControlState(kCampaignMapScreen, kCampaignMenuButton, 0, kStateDisabled);
    m->setControlState(kEquipmentWindow, kEquipmentCloseButton, 0, kStateEnabled);
    m->setControlState(kEquipmentWindow, kEquipmentBackground, kEquipmentBackgroundIndex, kStateEnabled);
    setCampaignStatusText(ui::interfaceStringOrEmpty(kEquipmentStatusGroup, 1));
    showEquipmentSlots();
    // The screen state outlives the window, so a pick left over from closing halfway through an
    // exchange is dropped here.
    s.picked = -1;
    s.blink = 0;
    ui::showScreenHelp(kEquipmentHelpPage, false);
}

int equipmentEvents(ui::InterfaceEvent& event) {
    EquipmentScreen& s = equipmentScreen();
    switch (event.kind) {
        case ui::kEventKey:
            if (event.control == kKeyEscape) closeEquipment();
            else if (event.control == kKeyF1) ui::showScreenHelp(kEquipmentHelpPage, true);
            break;
        case ui::kEventClick:
            if (event.control == kEquipmentCloseButton) {
                playCampaignClick();
                closeEquipment();
                break;
            }
            if (event.control == kEquipmentBackground) clickSlot(-1);
            else if ((event.control == kTallSlotButton || event.control == kSquareSlotButton) && validSlot(event.index)) clickSlot(event.index);
            else break;
            // Reached only after a click on the background or a valid slot; other controls leave
            // the switch before it.
            redrawEquipment();
            break;
        case ui::kEventTick:
            // Wraps from 149 to 0. The painter picks the page of a set item's information from
            // this counter, while frame drives the sparkle.
            s.blink = (s.blink + 1) % kBlinkCycle;
            s.frame = (s.frame + 1) % kFrames;
            redrawEquipment();
            break;
        case ui::kEventHighlightChanged:
            // Moving onto the close button keeps the last hovered slot, so its information stays
            // on the screen; other controls that are not slots reset it to -1.
            if (event.control == kEquipmentCloseButton) break;
            s.hovered = static_cast<int16_t>(
                (event.control == kTallSlotButton || event.control == kSquareSlotButton) && validSlot(event.index) ? event.index : -1);
            redrawEquipment();
            break;
        default: break;
    }
    return 1;
}

void installEquipmentScreen() {
    ui::registerCustomDrawRoutine(kEquipmentDraw, [](const ui::CustomDrawRequest&) { drawEquipment(); });
    campaignDialogOpeners().openEquipment = openEquipment;
}

}  // namespace campaign
