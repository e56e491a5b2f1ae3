// The map screen's painters: the map with its links and location markers, the location names,
// and the location menu's frame and row icons.
#include <algorithm>
#include <cstdlib>

#include "campaign/campaign_map_parts.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_rules.h"
#include "gfx/display.h"
#include "ui/custom_draw.h"

namespace campaign {
namespace {

// The title offset is about half the frame's width, so the title is centred. The right icon column
// ends as far from the right edge in both forms: 235 - (200 + 22) = 13 and 400 - (365 + 22) = 13.
constexpr int kNarrowWidth = 235, kWideWidth = 400;
constexpr int kNarrowTitle = 117, kWideTitle = 200;
constexpr int kNarrowRightIcon = 200, kWideRightIcon = 365;
constexpr int kTitleFont = 34;
constexpr int kIconWidth = 22, kIconHeight = 15;
constexpr int kNameFonts[3] = {43, 32, 33};
constexpr int kNameLift = 15;
// The colour of a link's end by its location's standing, packed red, green, blue from the low byte.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
// Indexed by standing after a clamp to 0..3, so a link's end can take the fourth colour although
// markers and names are drawn for 0 to 2 only.
constexpr uint32_t kStandingColours[4] = {rgb(181, 0, 0), rgb(99, 0, 0), rgb(57, 60, 57), rgb(255, 0, 0)};
struct Offset {
    int dx, dy;
};
// Offsets from a marker's top left corner, which is where a location's coordinates lie. These five
// form a plus around (11, 11) and give the link a solid core; the translucent four lie two pixels
// out from that centre.
constexpr Offset kOpaqueLines[] = {{11, 10}, {11, 11}, {11, 12}, {10, 11}, {12, 11}};
constexpr Offset kTranslucentLines[] = {{11, 9}, {11, 13}, {9, 11}, {13, 11}};
constexpr Offset kShadowAcross[] = {{11, 9}, {11, 13}};  // under a link that runs more across than down
constexpr Offset kShadowAlong[] = {{9, 11}, {13, 11}};

// The count is clamped so that the loops here stay inside the locations array and inside the table
// of drawn pairs in drawLinks.
int locationCount() { return std::clamp<int>(campaignState().locationCount, 0, kMaxLocations); }

// A location that is drawn: shown, and its standing 0, 1 or 2 (-1 otherwise).
int drawnStanding(int location) {
    if (!isLocationShown(location)) return -1;
    const int standing = locationStanding(location);
    return standing >= 0 && standing <= 2 ? standing : -1;
}

// Both ends must be valid, shown locations; drawLinks sees to that. The standing is clamped rather
// than tested, so a shown location with a standing outside 0..2 still gets its links but no
// marker.
void drawLink(gfx::Display& d, int a, int b) {
    const Campaign& c = campaignState();
    const CampaignMapView& v = campaignMapView();
    int xa = viewCoordinate(c.locations[a].x, v.scrollX), ya = viewCoordinate(c.locations[a].y, v.scrollY);
    int xb = viewCoordinate(c.locations[b].x, v.scrollX), yb = viewCoordinate(c.locations[b].y, v.scrollY);
    uint32_t ca = kStandingColours[std::clamp(locationStanding(a), 0, 3)];
    uint32_t cb = kStandingColours[std::clamp(locationStanding(b), 0, 3)];
    // The shading runs from the left end's colour to the right end's.
    if (xa > xb || (xa == xb && ya > yb)) {
        // Each colour has to move with its point, or the shading would run backwards. With a at x
        // 300 and b at x 100, the line starts at 100 in b's colour. For equal x the upper end
        // comes first.
        std::swap(xa, xb);
        std::swap(ya, yb);
        std::swap(ca, cb);
    }
    // The core is drawn first, then the softer edges beside it. The black shadow comes last and
    // goes over two of the same edge offsets, so it darkens what the translucent lines have just
    // drawn.
    for (const Offset& o : kOpaqueLines) d.drawGradientLine(0, xa + o.dx, ya + o.dy, xb + o.dx, yb + o.dy, ca, cb, false);
    for (const Offset& o : kTranslucentLines) d.drawGradientLine(0, xa + o.dx, ya + o.dy, xb + o.dx, yb + o.dy, ca, cb, true);
    d.setDrawColour(0, 0, 0);
    // A link from (100, 100) to (300, 150) has 50 < 200 and is shaded above and below. A steep
    // link is shaded left and right, as is an exact diagonal, because the comparison is strict.
    const bool across = std::abs(yb - ya) < std::abs(xb - xa);
    const Offset* shadow = across ? kShadowAcross : kShadowAlong;
    for (int i = 0; i < 2; ++i) d.drawBlendedLine(0, xa + shadow[i].dx, ya + shadow[i].dy, xb + shadow[i].dx, yb + shadow[i].dy);
}

void drawLinks(gfx::Display* d) {
    const Campaign& c = campaignState();
    const int count = locationCount();
    // Both ends may list the same link, and a location may list it twice. Marking the pair in both
    // directions draws it once; a second pass would blend the translucent edges and the shadow
    // again and make the link look heavier.
    bool drawn[kMaxLocations][kMaxLocations] = {};
    for (int a = 0; a < count; ++a) {
        if (!isLocationShown(a)) continue;
        const CampaignLocation& l = c.locations[a];
        for (int k = 0; k < std::clamp<int>(l.linkCount, 0, kMaxLinks); ++k) {
            const int b = l.links[k].location;
            // An unresolved link (-1) has no other end.
            if (b < 0 || b >= count || b == a || !isLocationShown(b) || drawn[a][b]) continue;
            drawn[a][b] = drawn[b][a] = true;
            if (d) drawLink(*d, a, b);
        }
    }
}

// Works on map coordinates in 64 bits, so that adding the marker size to an extreme coordinate
// cannot overflow. The borders are inclusive: a marker that just touches the view counts as in
// view.
bool markerInView(const CampaignLocation& l, const CampaignMapView& v) {
    const int64_t x = l.x, y = l.y;
    return x + kMarkerSize >= v.scrollX && x <= int64_t{v.scrollX} + kViewWidth && y + kMarkerSize >= v.scrollY &&
           y <= int64_t{v.scrollY} + kViewHeight;
}

void drawMarkers(gfx::Display* d) {
    const Campaign& c = campaignState();
    const CampaignMapView& v = campaignMapView();
    for (int i = 0; i < locationCount(); ++i) {
        const int standing = drawnStanding(i);
        const CampaignLocation& l = c.locations[i];
        if (standing < 0 || !markerInView(l, v) || !d) continue;
        // The marker pictures lie one below the other in the graphic, so standing 2 is cut out
        // starting at 2 * kMarkerSize.
        d->blitGraphicKeyed(kLocationMarkerGraphic, 0, standing * kMarkerSize, kMarkerSize, kMarkerSize, 0,
                            viewCoordinate(l.x, v.scrollX), viewCoordinate(l.y, v.scrollY));
    }
}

struct MenuForm {
    int graphic, width, title, rightIcon;
};
// Follows the menu's wide flag, which openLocationMenu settles before it opens the screen. The
// frame and the icons both take their measures from here and so stay in step.
MenuForm menuForm() {
    return locationMenu().wide ? MenuForm{kWideMenuFrameGraphic, kWideWidth, kWideTitle, kWideRightIcon}
                               : MenuForm{kMenuFrameGraphic, kNarrowWidth, kNarrowTitle, kNarrowRightIcon};
}

// The 34 is the height of the strips above the first row: 4 for the cap, then 20 and 10 for the
// title. In a menu at y 100, row 2 starts at 100 + 34 + 40 = 174. Change it together with
// drawLocationMenuFrame.
int rowTop(int row) { return locationMenu().y + 34 + 20 * row; }

}  // namespace

// The order matters: the background covers the whole view, and the markers come after the links so
// that they lie over the line ends.
void drawCampaignMap() {
    gfx::Display* d = screenDisplay();
    const CampaignMapView& v = campaignMapView();
    if (d) d->blitGraphic(kCampaignMapGraphic, v.scrollX, v.scrollY, kViewWidth, kViewHeight, 0, 0, 0);
    drawLinks(d);
    drawMarkers(d);
}

// Unlike the markers, names are not tested for being in view, since a long name can reach into the
// view while its marker is outside. Far positions are held in range by viewCoordinate.
void drawLocationNames() {
    gfx::Display* d = screenDisplay();
    const Campaign& c = campaignState();
    const CampaignMapView& v = campaignMapView();
    for (int i = 0; i < locationCount(); ++i) {
        const int standing = drawnStanding(i);
        if (standing < 0 || !d) continue;
        const CampaignLocation& l = c.locations[i];
        d->drawTextCentred(kNameFonts[standing], viewCoordinate(l.x, v.scrollX) + kMarkerSize / 2,
                           viewCoordinate(l.y, v.scrollY) - kNameLift, l.name);
    }
}

void drawLocationMenuFrame() {
    gfx::Display* d = screenDisplay();
    const LocationMenu& menu = locationMenu();
    const Campaign& c = campaignState();
    if (!d || menu.location < 0 || menu.location >= locationCount()) return;
    const MenuForm f = menuForm();
    d->blitGraphicKeyed(f.graphic, 0, 0, f.width, 4, 0, menu.x, menu.y);
    d->blitGraphic(f.graphic, 0, 5, f.width, 20, 0, menu.x, menu.y + 4);
    d->blitGraphic(f.graphic, 0, 5, f.width, 10, 0, menu.x, menu.y + 24);
    for (int row = 0; row < menu.rowCount; ++row) d->blitGraphic(f.graphic, 0, 5, f.width, 20, 0, menu.x, rowTop(row));
    d->blitGraphicKeyed(f.graphic, 0, 28, f.width, 10, 0, menu.x, rowTop(menu.rowCount));
    d->drawTextCentred(kTitleFont, menu.x + f.title, menu.y + 10, c.locations[menu.location].name);
}

void drawLocationMenuIcons() {
    gfx::Display* d = screenDisplay();
    const LocationMenu& menu = locationMenu();
    if (!d) return;
    const MenuForm f = menuForm();
    // Goes over all the buttons instead of rowCount; layOutRows leaves -1 where no icon belongs,
    // which covers unused buttons, the leave row and whatever follows it.
    for (int row = 0; row < kMenuRows; ++row) {
        const int icon = menu.icons[row];
        if (icon < 0) continue;
        // Each icon is drawn twice, at the left and right ends of its row. The icon pictures lie
        // side by side in their graphic, so icon 3 starts at 3 * 22 = 66.
        for (int x : {menu.x + 11, menu.x + f.rightIcon})
            d->blitGraphicKeyed(kMenuIconGraphic, icon * kIconWidth, 0, kIconWidth, kIconHeight, 0, x, rowTop(row) + 2);
    }
}

void installCampaignMapScreen() {
    ui::registerCustomDrawRoutine(kMapDraw, [](const ui::CustomDrawRequest&) { drawCampaignMap(); });
    ui::registerCustomDrawRoutine(kLocationNamesDraw, [](const ui::CustomDrawRequest&) { drawLocationNames(); });
    // The narrow and wide menus have draw ids of their own but share the painters, which pick the
    // form from the menu's state and ignore the request.
    for (int id : {kMenuFrameDraw, kWideMenuFrameDraw})
        ui::registerCustomDrawRoutine(id, [](const ui::CustomDrawRequest&) { drawLocationMenuFrame(); });
    for (int id : {kMenuIconsDraw, kWideMenuIconsDraw})
        ui::registerCustomDrawRoutine(id, [](const ui::CustomDrawRequest&) { drawLocationMenuIcons(); });
}

}  // namespace campaign
