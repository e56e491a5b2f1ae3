/*
 * Builds the trigger tables of the demo scenarios and the tests, and the sounds that go with them.
 * The fill functions clear the table, put the standard trigger in slot 0, assign whole triggers
 * made by baseTrigger to the next slots, adjust their fields and then set the count by hand. In
 * the tutorial one switch links the steps: selecting a unit sets it, and the walk and waymark
 * triggers require it. The tutorial's sound files are named after the same strings that its
 * play-sound actions carry, so an action finds its file by name.
 */
#include "datakit/demo_triggers.h"

#include <cstdio>

#include "platform/byte_io.h"
#include "rules/type_code.h"

namespace datakit {

namespace {

// Values for an action's type, passed through setAction. They are numbered apart from the
// conditions given to baseTrigger: type 2 and condition 2 have nothing to do with each other.
constexpr uint16_t kSetSwitch = 2;
constexpr uint16_t kVictory = 3;
constexpr uint16_t kDefeat = 4;
constexpr uint16_t kPlaySound = 7;
constexpr uint16_t kPlaceFeature = 12;
constexpr uint16_t kRemoveFeature = 13;
constexpr uint16_t kMessage = 21;
constexpr uint16_t kMoveView = 23;
constexpr uint16_t kReveal = 25;
constexpr uint16_t kConversation = 26;
constexpr uint16_t kTutorialText = 29;

// Takes the default header and overrides what the demo triggers share: in use, one firing at most,
// and no area (-1, -1). Condition 0 alone leaves the trigger unconditional. snprintf cuts a name
// that is too long for the field.
campaign::Trigger baseTrigger(uint16_t condition, const char* name) {
    campaign::Trigger t;
    campaign::setDefaultTriggerHeader(t);
    t.condition = condition;
    t.conditional = condition != 0 ? 1 : 0;
    t.maximum = 1;
    t.areaX = t.areaY = -1;
    t.inUse = 1;
    std::snprintf(t.name, sizeof t.name, "%s", name);
    return t;
}

// Trigger 0: the standard trigger that the game start fills.
campaign::Trigger standardTrigger() {
    campaign::Trigger t = baseTrigger(10, "");
    // Undoes the 1 that baseTrigger derives from any condition other than 0.
    t.conditional = 0;
    // Equals the maximum of 1 set by baseTrigger, so the single firing is already used up.
    t.firedCount = 1;
    return t;
}

// Leaves the action's player and point alone; callers that need them set them separately. The
// meaning of the numbers depends on the type: amount is the switch number for kSetSwitch and the
// radius for kReveal, while the feature actions carry a type code in parameter.
void setAction(campaign::TriggerAction& a, uint16_t type, int16_t amount, int32_t parameter, const char* text) {
    a.inUse = 1;
    a.type = type;
    a.amount = amount;
    a.parameter = parameter;
    std::snprintf(a.text, sizeof a.text, "%s", text);
}

void setPoint(campaign::TriggerAction& a, int x, int y) {
    a.pointX = x;
    a.pointY = y;
}

// The common shape of 0.3 seconds; callers that need another length change the returned copy.
ToneShape triggerTone(double frequency, double endFrequency) {
    ToneShape shape;
    shape.frequency = frequency;
    shape.endFrequency = endFrequency;
    shape.seconds = 0.3;
    shape.overtone = 0.2;
    return shape;
}

}  // namespace

void fillTutorialTriggers(campaign::TriggerTable& table) {
    campaign::clearTriggerTable(table);
    table.triggers[0] = standardTrigger();

    campaign::Trigger& opening = table.triggers[1];
    // Replaces the whole slot, so it must come before the lines that set single fields, here and
    // in the triggers below.
    opening = baseTrigger(0, "Opening");
    opening.player = 0;
    opening.time = 1;
    setAction(opening.actions[0], kMessage, 0, 1, kTutorialMessages[0]);
    setAction(opening.actions[1], kPlaySound, 1, 0, kTutorialHornSound);
    setAction(opening.actions[2], kTutorialText, 0, 0, kTutorialBalloons[0]);
    setAction(opening.actions[3], kMoveView, 0, 0, "");
    setPoint(opening.actions[3], kTutorialViewX, kTutorialViewY);

    campaign::Trigger& select = table.triggers[2];
    select = baseTrigger(24, "Select");
    select.player = 0;
    select.value = 1;
    select.parameter = -1;
    setAction(select.actions[0], kSetSwitch, kTutorialStepSwitch, 0, "");
    setAction(select.actions[1], kPlaySound, 1, 0, kTutorialVoiceSound);
    setAction(select.actions[2], kMessage, 0, 0, kTutorialMessages[1]);
    // Shows the player where to walk: any player may see it (the action's player -1).
    setAction(select.actions[3], kReveal, kTutorialRevealRadius, 0, "");
    select.actions[3].player = -1;
    setPoint(select.actions[3], kTutorialAreaX, kTutorialAreaY);

    campaign::Trigger& walk = table.triggers[3];
    walk = baseTrigger(1, "Walk");
    walk.player = 0;
    walk.parameter = -1;
    // A bit mask, whereas the set-switch action takes the switch's number: for switch 1 the action
    // holds 1 and the mask is 1 << 1 = 2.
    walk.requiredSwitches = 1 << kTutorialStepSwitch;
    walk.areaSize = kTutorialAreaSize;
    walk.areaX = kTutorialAreaX;
    walk.areaY = kTutorialAreaY;
    setAction(walk.actions[0], kMessage, 0, 0, kTutorialMessages[2]);
    setAction(walk.actions[1], kPlaySound, 1, 0, kTutorialTaleSound);
    setAction(walk.actions[2], kTutorialText, 0, 0, kTutorialBalloons[1]);
    // Must give the same feature code and tile as the place action of trigger 5, which puts the
    // waymark there.
    setAction(walk.actions[3], kRemoveFeature, 0, static_cast<int32_t>(rules::makeTypeCode(kWaymarkFeatureCode)), "");
    setPoint(walk.actions[3], kTutorialAreaX, kTutorialAreaY);

    campaign::Trigger& win = table.triggers[4];
    win = baseTrigger(6, "Miners");
    win.player = 0;
    win.value = kTutorialMiners;
    win.parameter = 1;
    setAction(win.actions[0], kPlaySound, 1, 0, kTutorialDrumSound);
    setAction(win.actions[1], kVictory, 0, 0, "");

    // The select step's fourth action is its last: the waymark comes from a trigger of its own,
    // fired on the pass that sets the step switch.
    campaign::Trigger& mark = table.triggers[5];
    mark = baseTrigger(0, "Waymark");
    mark.player = 0;
    mark.requiredSwitches = 1 << kTutorialStepSwitch;
    setAction(mark.actions[0], kPlaceFeature, 0, static_cast<int32_t>(rules::makeTypeCode(kWaymarkFeatureCode)), "");
    setPoint(mark.actions[0], kTutorialAreaX, kTutorialAreaY);
    // The highest used slot plus one: slots 0 to 5 make 6. A further trigger needs the next slot
    // and a higher count.
    table.count = 6;
}

void fillConversationTriggers(campaign::TriggerTable& table, const char* script, int second) {
    campaign::clearTriggerTable(table);
    table.triggers[0] = standardTrigger();

    campaign::Trigger& talk = table.triggers[1];
    talk = baseTrigger(0, "Council");
    talk.player = 0;
    talk.time = second;
    setAction(talk.actions[0], kConversation, 0, 0, script);
    table.count = 2;
}

void fillBattleOutcomeTriggers(campaign::TriggerTable& table, bool victory, int second) {
    campaign::clearTriggerTable(table);
    table.triggers[0] = standardTrigger();

    campaign::Trigger& outcome = table.triggers[1];
    outcome = baseTrigger(0, victory ? "Victory" : "Defeat");
    outcome.player = 0;
    outcome.time = second;
    setAction(outcome.actions[0], victory ? kVictory : kDefeat, 0, 0, "");
    table.count = 2;
}

// Conditions without a case of their own, such as 7, 10 or 30, keep the values of baseTrigger. The
// player is not set here either, so it stays as the default header has it.
campaign::Trigger conditionFixture(int condition) {
    char name[campaign::kTriggerNameBytes];
    std::snprintf(name, sizeof name, "Condition %d", condition);
    campaign::Trigger t = baseTrigger(static_cast<uint16_t>(condition), name);
    switch (condition) {
        case 0: t.time = 2; break;
        case 1: case 2: case 31: case 36: case 37: case 38: case 39: case 40: case 41:
            t.parameter = -1;
            t.areaSize = 3;
            t.areaX = t.areaY = 10;
            // Written straight into the fourth action's text without setAction, so this line does
            // not mark that action as in use.
            std::snprintf(t.actions[3].text, sizeof t.actions[3].text, "%s", "Brann");
            break;
        case 3: case 4: case 5: case 8: t.value = 1; t.parameter = -1; break;
        case 6: case 9: t.value = 1; t.parameter = 1; break;
        case 12: case 13: case 15: case 16: case 17: t.time = 60; break;
        case 19: t.value = 2500; break;
        case 23: std::snprintf(t.actions[0].text, sizeof t.actions[0].text, "%s", "Brann"); break;
        case 24: t.value = 1; t.parameter = -1; break;
        case 25: case 26: t.parameter = -1; break;
        case 27: case 28: t.value = 1; break;
        case 29: t.value = 100; t.parameter = -1; break;
        case 32: t.parameter = 7; break;
        case 33: case 35: t.parameter = 1; break;
        case 34: t.value = 5; t.parameter = 1; break;
        default: break;
    }
    return t;
}

campaign::TriggerTable conditionFixtureTable() {
    campaign::TriggerTable table;
    table.triggers[0] = standardTrigger();
    // Condition n goes to slot n + 1 because slot 0 is taken: condition 41 lands in slot 42, hence
    // the count of 43.
    for (int condition = 0; condition <= 41; ++condition) table.triggers[condition + 1] = conditionFixture(condition);
    table.count = 43;
    return table;
}

std::vector<uint8_t> triggerRuntimeChunkBytes(const campaign::TriggerRuntime& runtime) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    campaign::saveTriggerRuntime(runtime, out);
    return bytes;
}

std::vector<DemoSoundFile> demoTriggerEffectSounds() {
    // The message chime, and the fanfare and the lament that open the game-over window.
    ToneShape bing = triggerTone(1320, 0);
    bing.seconds = 0.15;
    ToneShape victory = triggerTone(392, 784);
    victory.seconds = 0.8;
    ToneShape defeat = triggerTone(220, 110);
    defeat.seconds = 0.8;
    // The horn's constant is the bare name that the action holds, so the extension is added here;
    // the other three constants already end in ".wav".
    return {{std::string(kTutorialHornSound) + ".wav", triggerTone(330, 440)},
            {kMessageChimeSound, bing},
            {kVictorySound, victory},
            {kDefeatSound, defeat}};
}
std::vector<DemoSoundFile> demoTriggerSpeechSounds() {
    return {{std::string(kTutorialVoiceSound) + ".wav", triggerTone(250, 200)}};
}
std::vector<DemoSoundFile> demoTriggerCampaignSounds() {
    ToneShape speech = triggerTone(160, 200);
    speech.seconds = 1.2;
    return {{std::string(kTutorialTaleSound) + ".wav", triggerTone(180, 240)},
            {std::string(kDemoSceneSpeech) + ".wav", speech}};
}
DemoSoundFile demoTriggerLooseSound() { return {std::string(kTutorialDrumSound) + ".wav", triggerTone(90, 60)}; }

}  // namespace datakit
