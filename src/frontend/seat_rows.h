#pragma once
// The seat rows below the setup screen: screens 162-167 for seats 0-5, each showing who sits
// there, race, handicap, the ready mark, team and colour, and a seat-kind button. Players change
// their own seat through it; the host also manages computer seats, opens or closes seats and
// sends players away. Every change is a seat update (3000) or a seat request (3036).
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/setup_room.h"
#include "ui/interface_event.h"

namespace frontend {

constexpr int kFirstSeatRowScreen = 162;

// The controls of a row.
constexpr int kSeatRaceButton = 123;
constexpr int kSeatHandicapButton = 124;
constexpr int kSeatReadyBox = 125;
constexpr int kSeatTeamButton = 126;
constexpr int kSeatBadgeButton = 127;
constexpr int kSeatKindButton = 128;
constexpr int kSeatBadgePicture = 21029;
// Where row i stands: (kSeatRowX, kSeatRowY + kSeatRowStep * i), at depth kSeatRowDepth.
constexpr int kSeatRowX = 22, kSeatRowY = 201, kSeatRowStep = 31, kSeatRowDepth = 110;
// The badge graphic: frame colour x 25 across, team x 20 down; a closed seat's frame at (150, 0).
constexpr int kBadgeWidth = 25, kBadgeHeight = 20;
constexpr int kClosedBadgeX = 150;
constexpr int kBadgeGraphic = 587;

// Opens rows 0 to count-1 and fills them (a row above the count, left from a larger room, closes);
// on the host of a one-player room it takes the player's seat and makes the computer seats the
// scenario names.
void rebuildSeatRows(SetupRoom& room, int count);
// One row's captions and states from its seat; the name, when given, is the seat's player's.
void refreshSeatRow(SetupRoom& room, int seat, const char* name = nullptr);
// Every open row.
void refreshSeatRows(SetupRoom& room);
// Closes all six rows.
void closeSeatRowScreens();
// The event callback of every row (the row's seat from its screen number).
int seatRowEvent(ui::InterfaceEvent& event);
// The same for a known seat (each row's own callback passes its seat).
int seatRowEvent(int seat, ui::InterfaceEvent& event);

// What a line of the seat-kind menu does.
enum class SeatChoice { TakeSeat, Computer, Open, Closed, None };
struct SeatKindResult {
    SeatChoice choice = SeatChoice::None;
    int32_t level = 0;  // the computer level (computer) or 1 (open, closed with a seat elsewhere)
    bool operator==(const SeatKindResult&) const = default;
};
// The result of line t of the seat-kind menu for a chooser with or without a seat elsewhere and a
// side whose scenario gives it `aiLevel` e.
SeatKindResult seatKindMenuResult(bool seatElsewhere, int32_t e, int line);

// The lines of the seat-kind menu the host gets for a seat, each as the line t of the table above
// it stands for: the lines in the table's order, without a computer level the room does not take
// and without the closing line on a seat the scenario gives to a computer.
std::vector<int> seatKindMenuLines(const SetupRoom& room, int seat);

// The pick menu a row opened last (its lines as shown), and a line of it chosen.
const std::vector<std::string>& seatRowMenuLines();
void pickSeatRowMenu(int line);

}  // namespace frontend
