#pragma once
// The setup room's main screen (253) with the random map's options (254) over its upper part,
// the display-mode notice (293) and the cover over the chat of a one-player room (336). The host
// chooses the scenario, the options, the display mode and the speed, opens the option dialogs and
// starts; everyone chats, reads the help box and leaves. Every choice travels as a room message.
// `SetupRoomScreens` is the room's `RoomScreens` over these screens, the seat rows and the dialogs.
#include <string>

#include "frontend/room_screens.h"
#include "frontend/setup_room.h"
#include "ui/interface_event.h"

namespace frontend {

constexpr int kSetupScreen = 253;
constexpr int kRandomMapOptionsScreen = 254;
constexpr int kDisplayModeNotice = 293;
constexpr int kChatCover = 336;

// The controls of screen 253 and 254 the rows and dialogs also touch.
constexpr int kSetupStartButton = 75;
constexpr int kSetupLeaveButton = 76;

// The other controls of screen 253.
constexpr int kRoomOptionButtons = 222;  // lines 0-5
constexpr int kDisplayModeButton = 223;
constexpr int kHelpRestoreArea = 224;
constexpr int kConfirmScenarioButton = 245;
constexpr int kPlayerCountFilterButton = 247;
constexpr int kKindFilterButton = 248;
constexpr int kGameSpeedButton = 249;
constexpr int kAdvancedOptionsButton = 260;
constexpr int kOptionSwitchesButton = 277;
constexpr int kChatField = 3010;
constexpr int kArmyPointsSlider = 6007;
constexpr int kScenarioListControl = 9016;
constexpr int kSetupClearedText = 12001;
constexpr int kArmyPointsText = 12003;
constexpr int kOptionValueLines = 12009;  // lines 0-5
constexpr int kChatLines = 12013;         // lines 0-2
constexpr int kScenarioLineText = 12032;
constexpr int kSetupHelpBox = 12033;      // lines 0-2
constexpr int kSetupFrame = 21320;
constexpr int kPlayerFilterPicture = 21354;
constexpr int kKindFilterPicture = 21355;
constexpr int kSeatedIndicator = 21393;
constexpr int kArmyPointsFace = 21371;
constexpr int kPreviewPicture = 21430;  // shows graphic 430
constexpr int kPreviewGraphic = 430;
constexpr const char* kBlackPreviewImage = "128x128black.bmp";
// Screen 254's buttons: MapSize, TerrainType, Temples, CritterLevel, ResourceLevel.
constexpr int kMapSizeButton = 225;
constexpr int kResourceLevelButton = 229;
constexpr int kNoticeCloseButton = 1;  // of screen 293

// The options of buttons 222.
enum RoomOptionLine { kVictoryLine = 0, kBuildLevelLine, kHiddenMapLine, kFogOfWarLine, kHandicappingLine, kQuestsLine };

// Sets the screen up for this machine's room (host, guest or one-player) when it was not yet
// filled for this stay, or always in a one-player room.
void setUpSetupScreen(SetupRoom& room);
// Writes the option lines, captions and button states from the room.
void refreshRoomOptions(SetupRoom& room);
// The event callbacks of screen 253 and of 254 on the host.
int setupScreenEvent(ui::InterfaceEvent& event);
int randomMapOptionsEvent(ui::InterfaceEvent& event);
// The event callback of the display-mode notice (293).
int displayModeNoticeEvent(ui::InterfaceEvent& event);
// The help box back to what it showed before a hover.
void restoreHelpBox();
// A stay in the room begins: the screen is not filled and no option is kept for a victory
// condition to bring back.
void resetSetupScreenState();

// The caption of a room option line (222) and of a random-map button (225-229) for the room's
// current values.
std::string roomOptionCaption(const SetupRoom& room, int line);
std::string randomMapCaption(const SetupRoom& room, int button);
// The host picks victory condition `value` from its menu: the steps that keep, bring back and
// send the options the condition changes, then the condition itself.
void chooseVictoryCondition(SetupRoom& room, int value);
// The handler of the screens' pick menus: the line chosen in the menu opened last.
void setupPickMenuChosen(int line, int, int, int);

class SetupRoomScreens : public RoomScreens {
public:
    void showNoSeat() override;
    void showRankingsResult(int result) override;
    void showConfirmButton(SetupRoom& room, bool shown) override;
    void askForScenario(SetupRoom& room, ScenarioQuestion question) override;
    void showWaitBox(SetupRoom& room, bool shown) override;
    void scenarioListChanged(SetupRoom& room) override;
    void openRandomMapOptions(SetupRoom& room, bool buttonsShown) override;
    void scenarioApplied(SetupRoom& room, const char* line) override;
    void openSetupScreen() override;
    void fillForHost() override;
    void fillForGuest() override;
    void reloadSounds() override;
    void showBox(RoomBox box) override;
    void closeBox() override;
    void focusChat() override;
    void showSeatRows(int playerCount) override;
    void closePickMenu() override;
    void closeSeatRows() override;
    void closeSetupScreens() override;
    void showMessage(RoomMessage message) override;
};
// Installs the program's room screens (`SetupRoomScreens`).
void installSetupRoomScreens();

}  // namespace frontend
