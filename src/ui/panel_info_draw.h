#pragma once
// The control panel's information area (region 3): the page of the selection by the panel's
// information mode, drawn over the area's background.
//
// The pages draw from plain value records that InfoAreaServices fills from the selection, the
// side's hero record and the rules; a test installs its own services to set the values and to
// see the texts as they are drawn.
#include <cstdint>
#include <string>

namespace world {
class GameObject;
}

namespace ui {

struct ControlPanel;

// Draws the information area's page for the panel's information mode (the background is
// already there).
void drawInfoArea(ControlPanel& panel);

// A base value and the value with every modifier.
struct BaseAndFull {
    int base = 0;
    int full = 0;
};

// One unit's page (information mode 3).
struct UnitInfoValues {
    int animation = -1;  // the sprite's animation
    int side = 0;
    std::string name;        // the display name
    std::string ownPicture;  // the unit's own name when its own-picture flag is set, else empty
    BaseAndFull armour;
    int hitPoints = 0, maxHitPoints = 0;
    int timedActionPercent = 0;  // above 0 while a timed action runs
    BaseAndFull speed;
    bool hasAttack = false;
    BaseAndFull attack, attackThird;
    int damageKind = -1;
    BaseAndFull combat;
    BaseAndFull resistance;
    bool showsRank = false;  // neither a hero nor a creature, and the no-rank flag clear
    int level = 0;
    int experience = 0;
    bool hasMana = false;
    int mana = 0, maxMana = 0;
    std::string code;  // the four-letter type code
    int carried = 0;
    bool own = false;
    int profileValue = -1;  // the behaviour profile's icon value, -1 none
    int statusBits = 0;     // 1, 2, 4, 8
    int furtherStatus[2] = {};
};

// A building's page (information mode 5).
struct BuildingInfoValues {
    int animation = -1;
    int side = 0;
    std::string code;
    std::string name;
    bool own = false;
    int hitPoints = 0, maxHitPoints = 0;
    // Form 1: the garrison (capacity above 0) and the units inside found (at most four).
    int garrisonCapacity = 0;
    world::GameObject* garrison[4] = {};
    int garrisonDamageKind = -1;  // the kind of the strongest attacker inside, -1 none
    // The value table.
    BaseAndFull armour, combat, attack, attackThird;
    int damageKind = -1;
    // Form 2: whether an item runs (or waits for resources), the kind-2 queue entries, the progress.
    bool producing = false;
    bool waitingItem = false;
    std::string runningCode;
    int runningAnimation = -1;   // for a unit code
    int runningResearchPlace = -1;
    std::string queued[5];
    int queuedAnimation[5] = {-1, -1, -1, -1, -1};
    int queuedResearchPlace[5] = {-1, -1, -1, -1, -1};
    int queuedCount = 0;  // every kind-2 queue entry, also those beyond five
    bool repeat = false;
    int productionPercent = 0;
    // Form 3 (a completed defence) and form 9 (progress of construction or repair).
    bool completed = true;
    bool repairing = false;
    int repairPercent = 0;
    bool underConstruction = false;
    int constructionPercent = 0;
    // Form 4: the resource rates, a running timed boost and the units inside.
    bool producesResources = false;
    int rates[4] = {};
    bool boostRunning = false;
    int boostSecondsLeft = 0;
    int unitsInside = 0;
    // Forms 5-8: a building of a fixed-role code with its timed boost, one whose row flag is set,
    // a quest site (its offer, or its rest with the seconds until its next event), a conversion.
    bool roleCode = false;
    bool rowFlag = false;
    bool questSite = false;
    bool offerActive = false;
    bool questResting = false;
    long questSecondsLeft = 0;
    int conversionPercent = 0;
};

// The unit's combat values (information mode 8).
struct CombatInfoValues {
    int values[7] = {};
    int attackKind = -1;   // known from 0
    int defenceKind = -1;
};

// The hero's page and skills (information modes 9 and 10).
struct HeroInfoValues {
    std::string name;
    int firstKind = 0;
    int secondKind = 0;
    int level = 0;
    int32_t hitPointRegenInterval = 0;  // ms
    int32_t manaRegenInterval = 0;
    bool flag4 = false;
    int skillCodes[10] = {};
    int skillLevels[10] = {};
};

class InfoAreaServices {
public:
    virtual ~InfoAreaServices() = default;

    // The first selected object's page values; false when it is not of that kind (a hero for the
    // hero pages).
    virtual bool unitValues(UnitInfoValues& out);
    virtual bool buildingValues(BuildingInfoValues& out);
    virtual bool combatValues(CombatInfoValues& out);
    virtual bool heroValues(HeroInfoValues& out);
    // The selection grid's object of a cell (null: none); a unit of size 2 or 4 fills two or four
    // cells.
    virtual world::GameObject* gridObject(int cell);
    // The selection's common behaviour profile's icon value; false when the units disagree.
    virtual bool commonProfile(int& value);
    // The local side's army haste and hero discount.
    virtual int armyHaste();
    virtual int heroDiscount();
    virtual bool speechVideoPlaying();
    virtual const char* gameText(int number);
    virtual std::string interfaceString(int group, int index);
    // Makes the slot show the named picture; false when it cannot be loaded.
    virtual bool loadOwnPicture(const char* fileName);
    // The panel's badge of a unit (the selection grid and the garrison).
    virtual void drawBadge(world::GameObject& unit, int x, int y);
    // Text in the panel's fonts: alignment 0 left, 1 centred on x, 2 right-aligned at x.
    virtual void drawText(int font, int x, int y, const char* text, int alignment);
    virtual int textWidth(int font, const char* text);
};

// The services in use; null restores the defaults.
InfoAreaServices& infoAreaServices();
void setInfoAreaServices(InfoAreaServices* services);

// Whether a unit's own name may name its picture file: a bare, printable file name.
bool ownPictureNameUsable(const std::string& name);
// The behaviour-profile icon of a value: false (and nothing drawn) when it lies outside the sheet.
bool drawProfileIcon(int value, int x, int y);

}  // namespace ui
