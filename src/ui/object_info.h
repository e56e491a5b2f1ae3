#pragma once
// The short texts the in-game screen shows: the game view's information popup for the object
// under the pointer, the control panel's tooltips (command-card buttons, panel buttons, panel
// fields and two fixed ones) and the texts of the notice that describes the running game's type.
//
// The builders look texts up in the game text and the interface strings and compute the costs a
// tooltip shows; what they need to know about the world, the rules, the setup and the screen
// comes through ObjectInfoServices, which tests replace.
#include <cstdint>
#include <memory>
#include <string>

#include "rules/type_code.h"

namespace world {
class GameObject;
}
namespace view {
class InfoPopup;
}

namespace ui {

class PopupWindow;

constexpr int kTooltipTextLength = 79;  // characters of a title or line, the terminator aside
constexpr int kTooltipFont = 2;
constexpr int kTooltipLineHeight = 12;
constexpr int kTooltipCostRowHeight = 17;
constexpr int kHeroTitleCount = 32;  // interface string groups 8-11, eight titles each
constexpr int kGameTypeCount = 13;   // game types 0-12

// Tooltip detail: 0 none, 1 short, 2 and above full.
void setTooltipLevel(int16_t level);
int16_t tooltipLevel();

struct TooltipText {
    char title[kTooltipTextLength + 1] = {};
    int16_t cost[4] = {};  // resources in the order of rules::typeCost
    int16_t value5 = 0;
    char line2[kTooltipTextLength + 1] = {};
    char line3[kTooltipTextLength + 1] = {};
    int32_t extra = 0;  // carried along for the panel

    // Empties the five values and the three texts (the extra value stays).
    void clear();
    bool anyValue() const { return cost[0] || cost[1] || cost[2] || cost[3] || value5; }
};

struct TooltipBox {
    int x = 0, y = 0, width = 0, height = 0;
    TooltipText text;
};

// The information popup's contents for one object.
struct ObjectInfo {
    int key = 0;
    std::string texts[5];
    int value = 0;
    int valueIcon = 0;
};

// Everything the builders ask of the world, rules, setup, view and panel. The defaults answer
// from the running game; a few answer "none" until the part that knows exists (said at each).
class ObjectInfoServices {
public:
    virtual ~ObjectInfoServices() = default;

    // --- objects ---------------------------------------------------------------------------
    // The type key of the object's map presence; false when it has none.
    virtual bool getMapPresence(world::GameObject& object, int& typeKey);
    // Virtual operation 10: the object's kind (0 unit, 1 building, 2 feature, 3 item).
    virtual int objectKind(world::GameObject& object);
    // Virtual operation 15: hit points.
    virtual int hitPoints(world::GameObject& object);
    // Virtual operation 20 (mode 1): the value and the icon number (its kind).
    virtual void attackValues(world::GameObject& object, int& value, int& icon);
    // The hero byte of a unit.
    virtual bool heroFlag(world::GameObject& object);
    virtual std::string unitDisplayName(world::GameObject& object);
    virtual int unitLevel(world::GameObject& object);
    // Line 1-5 of the type information texts of a type key (null: empty).
    virtual const char* typeHelpText(int typeKey, int line);

    // --- sides and heroes ------------------------------------------------------------------
    // The class number and title number (negative: none) of a side's hero record.
    virtual void sideHeroRecord(int side, int& classNumber, int& title);
    // The display name of a hero class.
    virtual std::string classDisplayName(int classNumber);
    virtual int objectSide(world::GameObject& object);
    virtual int localSide();
    // The local side's hero, null when it has none.
    virtual world::GameObject* sideHeroObject(int side);
    // Race of the local side (setup).
    virtual int localRace();
    // The local side's army limit minus its army size in use.
    virtual int freeArmyRoom();

    // --- rules -----------------------------------------------------------------------------
    // The four costs of the type pair for the local side (false: no costs).
    virtual bool typeCost(rules::TypeCode code, rules::TypeCode from, int16_t costs[4]);
    // The local side's upgrade: 0 without, else 1 or the family's level.
    virtual int hasUpgrade(rules::TypeCode code);
    // The rules byte that switches the third line of panel button 0's tooltip.
    virtual bool tooltipRulesFlag();

    // --- selection -------------------------------------------------------------------------
    virtual int countObjects();
    virtual world::GameObject* selectionGridSlot(int cell);
    virtual world::GameObject* firstSelectedUnit();
    // The status-condition bits (1, 2, 4, 8) and the two state values of a unit.
    virtual int unitStateFlags(world::GameObject& unit);
    virtual int unitStateValue(world::GameObject& unit, int which);
    // The selection's behaviour profile: false when none.
    virtual bool selectionProfile(std::string& name, std::string& description);
    // The plural name of a spell school.
    virtual std::string spellSchoolName(int school);

    // --- game setup --------------------------------------------------------------------------
    virtual int gameMode();
    virtual bool worldRunning();
    virtual uint8_t gameOptionByte(int offset);
    // The local player's game-ended flag.
    virtual bool localGameEnded();
    virtual int gameType();

    // An interface string (empty when missing).
    virtual std::string interfaceString(int group, int index);

    // --- screen ----------------------------------------------------------------------------
    virtual int displayWidth();
    virtual int displayHeight();
    virtual void pointerPosition(int& x, int& y);
    virtual int textWidth(int font, const char* text);

    // --- view and panel ----------------------------------------------------------------------
    // The game view's information popup, null without a view.
    virtual view::InfoPopup* infoPopup();
    virtual void closePopup();
    virtual void resetPanelModeFromSelection();
    virtual void rebuildCommandCard();
    // Opens the popup in the game view (it is destroyed when refused or without a view).
    virtual void openPopup(std::unique_ptr<PopupWindow> popup);
};

// The services in use; a test installs its own (null restores the defaults).
ObjectInfoServices& objectInfoServices();
void setObjectInfoServices(ObjectInfoServices* services);

// The information popup's contents for an object (the key is the object's type key).
ObjectInfo buildObjectInfo(world::GameObject& object, int key);
// Fills the game view's information popup for the object under the pointer, or releases it (null).
void objectInfoText(world::GameObject* object);

// The hero title of a title number: empty outside 0-31.
std::string heroTitle(int title);
// The rank table entry of a unit level and the experience of a level (levels outside the tables
// take their first or last entry).
int rankEntry(int level);
int levelExperience(int level);

bool commandTooltip(int command, TooltipText& out, bool available);
bool panelButtonTooltip(int group, int number, TooltipText& out);
bool panelFieldTooltip(int code, int type, TooltipText& out);
bool fixedTooltipA(TooltipText& out);
bool fixedTooltipB(TooltipText& out);
// Measures the filled text and places its box by the pointer; false when there is nothing.
bool placeTooltip(const TooltipText& text, TooltipBox& box);
// The box's cost row width (0 without values).
int tooltipCostRowWidth(const TooltipText& text);
// The left limit of a tooltip on a display width.
int tooltipLeftLimit(int displayWidth);

// The caption and the two lines of a game type's objectives notice (`showObjectives`, in
// message_window.h); false outside 0-12.
bool gameTypeTexts(int code, std::string& caption, std::string& line1, std::string& line2);

}  // namespace ui
