// Drawing of the controls into their display layers: every routine is clipped to the part of
// the layer the display asks for.
#include "gfx/display.h"
#include "gfx/layers.h"
#include "platform/threads.h"
#include "ui/interface_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ui {
namespace {

// Paints one interface control into a display layer, limited to the part being redrawn.
// InterfaceManager::drawControl looks up the control that owns the layer, narrows the display's
// clip box to the requested part and hands the control to the routine for its kind. A Painter
// carries the display, the target and the layer's place, so the routines compute positions from
// p.x and p.y and leave cutting to the clip box. They read the control and its definition without
// changing either. Custom lists and pictures are passed on to a registered callback instead. The
// clip box found on entry is put back at the end.
struct Painter {
    gfx::Display& display;
    InterfaceManager& manager;
    int target;
    int x, y;  // the layer's place

    // Swaps the font only when the text is wider than `room`. The substitute is not measured
    // again, so text that is still too wide is cut by the clip box alone.
    int fit(int font, const char* text, int room) const {
        return display.textWidth(font, text) > room ? manager.substituteFont(font) : font;
    }
    // Null and empty strings stop here, so callers need no test of their own before drawing. The
    // meaning of tx follows the alignment: callers pass the left edge with 0, the centre with 1
    // and the right edge with 2.
    void text(int font, int tx, int ty, const char* s, int alignment) const {
        if (s && *s) display.drawText(font, target, tx, ty, s, alignment, 0);
    }
    void keyed(int graphic, int sx, int sy, int w, int h, int dx, int dy) const {
        display.blitGraphicKeyed(graphic, sx, sy, w, h, target, dx, dy);
    }
};

int stateFont(const ControlDef& d, int state) { return state == 0 ? d.fonts[0] : state == 3 ? d.fonts[2] : d.fonts[1]; }

// The picture is a column of eight rows, each d.height tall: states 0-3 with the value clear, then
// the same four with it set. State 2 with a value set is row 2 + 4 = 6.
void drawCheckButton(const Painter& p, const ControlInstance& c) {
    const ControlDef& d = *c.def;
    if (c.state < 0 || c.state > 3) return;
    int gw = 0, gh = 0;
    // The caption starts 5 pixels right of the picture, so the width has to come from the graphic
    // and not from the control's definition.
    p.display.graphicSize(d.graphic, gw, gh);
    const int row = c.state + 4 * (c.value ? 1 : 0);
    p.keyed(d.graphic, 0, row * d.height, gw, d.height, p.x, p.y);
    const int font = stateFont(d, c.state);
    const int lineHeight = p.display.textLineHeight(font, c.text);
    p.text(font, p.x + gw + 5, p.y + d.height / 2 - lineHeight / 2, c.text, 0);
}

// A pressed caption moves down one pixel; only the centred form also moves one pixel right. With a
// height of 40 and a line height of 12, the centred and alignment 3 forms start 20 - 6 = 14 pixels
// down, while alignment 2 starts at a quarter of the height, 10.
void placeCaption(const Painter& p, const ControlInstance& c, int font, bool pressed) {
    const ControlDef& d = *c.def;
    const int lineHeight = p.display.textLineHeight(font, c.text);
    const int shift = pressed ? 1 : 0;
    if (c.alignment == 2) {
        p.text(font, p.x + 10, p.y + d.height / 4 + shift, c.text, 0);
    } else if (c.alignment == 3) {
        p.text(font, p.x + 17, p.y + d.height / 2 - lineHeight / 2 + shift, c.text, 0);
    } else {
        p.text(font, p.x + d.width / 2 + shift, p.y + d.height / 2 - lineHeight / 2 + shift, c.text, 1);
    }
}

void drawFramedButton(const Painter& p, const ControlInstance& c) {
    const ControlDef& d = *c.def;
    if (c.state < 0 || c.state > 3) return;
    p.keyed(d.graphic, 0, c.state * d.height, d.width, d.height, p.x, p.y);
    // The 4 pixels taken off leave a margin of 2 on each side of a centred caption before the font
    // is substituted. State 2 is the pressed one.
    placeCaption(p, c, p.fit(stateFont(d, c.state), c.text, d.width - 4), c.state == 2);
}

void drawTextButton(const Painter& p, const ControlInstance& c) {
    const ControlDef& d = *c.def;
    if (c.state < 0 || c.state > 3) return;
    const int font = p.fit(stateFont(d, c.state), c.text, d.width);
    if (c.alignment == 2) {
        p.text(font, p.x, p.y, c.text, 0);
    } else {
        p.text(font, p.x + d.width / 2, p.y + d.height / 4, c.text, 1);
    }
}

void drawEditField(const Painter& p, const ControlInstance& c) {
    const ControlDef& d = *c.def;
    // State -1 is accepted here, unlike for the buttons: the field is still painted, but without a
    // caret, which needs state 1.
    if (c.state < -1 || c.state > 3) return;
    const Colour& back = d.colours[0];
    const Colour& frame = d.colours[1];
    const Colour& caret = d.colours[2];
    // The fill goes first, because the frame covers the same rectangle and would be painted over.
    // Either is left out when its colour is not present.
    if (back.present()) p.display.fillColouredRect(p.target, p.x, p.y, d.width, d.height, back.red, back.green, back.blue);
    if (frame.present()) p.display.drawColouredFrame(p.target, p.x, p.y, d.width, d.height, frame.red, frame.green, frame.blue);
    const int font = d.fonts[0];
    const bool showCaret = c.state == 1 && c.value == 1 && caret.present();
    const int space = p.display.textWidth(font, " ");
    // Measured on a fixed sample, so the caret and the line step have a height even when the field
    // is empty; the lower bound of 1 keeps both from collapsing to nothing.
    const int lineHeight = std::max(1, p.display.textLineHeight(font, "Ag"));
    if (d.style == kWrappedField) {
        char wrapped[1024];
        p.display.wrapTextToWidth(font, c.text, wrapped, sizeof wrapped, d.width - 4, -1);
        int ly = p.y + 2;
        const char* line = wrapped;
        char last[256] = {};
        while (*line) {
            const char* end = std::strchr(line, '\n');
            // A line longer than 255 bytes is cut, leaving room for the terminator in `last`. The
            // copy is needed because the wrapped buffer separates its lines with newlines, not
            // terminators.
            const size_t n = std::min<size_t>(end ? static_cast<size_t>(end - line) : std::strlen(line), sizeof last - 1);
            std::memcpy(last, line, n);
            last[n] = '\0';
            p.text(font, p.x + 2, ly, last, 0);
            // Leaving before ly advances keeps ly on the final line and `last` holding its text,
            // which is where the caret is placed below.
            if (!end) break;
            ly += lineHeight + 1;
            line = end + 1;
        }
        if (showCaret) {
            p.display.fillColouredRect(p.target, p.x + 2 + p.display.textWidth(font, last) + 3, ly, space, lineHeight,
                                       caret.red, caret.green, caret.blue);
        }
        return;
    }
    p.text(font, p.x + 2, p.y + 2, c.text, 0);
    if (showCaret) {
        // The caret is a block one space wide, 3 pixels past the text: with text 40 pixels wide it
        // starts at p.x + 45.
        p.display.fillColouredRect(p.target, p.x + 2 + p.display.textWidth(font, c.text) + 3, p.y + 2, space, lineHeight,
                                   caret.red, caret.green, caret.blue);
    }
}

// The slider is handled along one axis: t is its thickness and also the side of the square frames,
// length its long side. Frame 0 is the thumb, frames 1-3 belong to the first end and frames 4-6 to
// the second.
void drawSlider(const Painter& p, const ControlInstance& c, int thumbOffset) {
    const ControlDef& d = *c.def;
    if (c.state < 0) return;
    const bool vertical = d.style == kVerticalSlider;
    const int t = vertical ? d.width : d.height;
    const int length = vertical ? d.height : d.width;
    p.keyed(d.graphic, 0, 0, d.width, d.height, p.x, p.y);
    // Frame k of the strip beside the track.
    auto frame = [&](int k, int along) {
        // A vertical slider keeps its frames below the track picture, a horizontal one to the
        // right of it. For a vertical slider 16 wide and 200 high, frame 3 is read at y = 200 + 3
        // * 16 = 248.
        const int sx = vertical ? 0 : d.width + k * t;
        const int sy = vertical ? d.height + k * t : 0;
        p.keyed(d.graphic, sx, sy, t, t, vertical ? p.x : p.x + along, vertical ? p.y + along : p.y);
    };
    // State 3 has no thumb and uses the last frame of both ends. Otherwise the thumb offset counts
    // from the inner edge of the first end, hence the added t.
    if (c.state != 3) frame(0, t + thumbOffset);
    const int first = c.state == 8 ? 2 : (c.state == 10 || c.state == 3) ? 3 : 1;
    const int second = c.state == 7 ? 5 : (c.state == 11 || c.state == 3) ? 6 : 4;
    frame(first, 0);
    frame(second, length - t);
}

void drawList(const Painter& p, const ControlInstance& c, CustomDrawCallback custom, int clipX, int clipY, int clipW,
              int clipH) {
    const ControlDef& d = *c.def;
    if (c.state < 0) return;
    if (d.backgroundKind == 27) {
        p.display.blitGraphic(d.graphic, 0, 0, d.width, d.height, p.target, p.x, p.y);
    } else if (d.backgroundKind == 28 && d.colours[0].present()) {
        p.display.fillColouredRect(p.target, p.x, p.y, d.width, d.height, d.colours[0].red, d.colours[0].green, d.colours[0].blue);
    }
    if (d.colours[1].present()) {
        p.display.drawColouredFrame(p.target, p.x, p.y, d.width, d.height, d.colours[1].red, d.colours[1].green, d.colours[1].blue);
    }
    // This must stay ahead of the scrolling arithmetic, which divides by the line height.
    if (d.lineHeight <= 0) return;
    const int offset = std::max(0, c.scrollOffset);
    if (d.style == kCustomList) {
        int ly = p.y + 1 - offset % d.lineHeight;
        for (int line = 0; line < c.lineCount; ++line) {
            // The callback is asked for every line, including those outside the visible part; the
            // clip rectangle goes along in the request, in the same coordinates as x and y.
            if (custom) {
                CustomDrawRequest request;
                request.control = c.id;
                request.index = line;
                request.x = p.x + 2;
                request.y = ly;
                request.clipOffsetX = 2;
                request.clipOffsetY = offset;
                request.width = d.width - 4;
                request.height = d.lineHeight;
                request.clipX = clipX;
                request.clipY = clipY;
                request.clipWidth = clipW;
                request.clipHeight = clipH;
                custom(request);
            }
            ly += d.lineHeight + 1;
        }
        return;
    }
    int ly = p.y + 1 - offset % d.lineHeight;
    for (int line = offset / d.lineHeight; line < c.lineCount && ly < p.y + d.height; ++line, ly += d.lineHeight) {
        const bool selected = line == c.value;
        if (selected && d.colours[2].present()) {
            p.display.fillColouredRect(p.target, p.x + 2, ly, d.width - 4, d.lineHeight, d.colours[2].red, d.colours[2].green,
                                       d.colours[2].blue);
        }
        p.text(selected ? d.fonts[1] : d.fonts[0], p.x + 2, ly + 2, c.line(line), 0);
    }
}

void drawLabel(const Painter& p, const ControlInstance& c) {
    const ControlDef& d = *c.def;
    // For a label, `alignment` is a font number that replaces the defined font when it is not
    // negative, and `value` holds the alignment: 1 centred, 2 right, anything else left.
    const int font = p.fit(c.alignment >= 0 ? c.alignment : d.fonts[0], c.text, d.width);
    const int x = c.value == 1 ? p.x + d.width / 2 : c.value == 2 ? p.x + d.width - 1 : p.x;
    p.text(font, x, p.y, c.text, c.value == 1 || c.value == 2 ? c.value : 0);
}

void drawBar(const Painter& p, const ControlInstance& c) {
    const ControlDef& d = *c.def;
    if (c.state != 0 && c.state != 3) return;
    int gw = 0, gh = 0;
    p.display.graphicSize(d.graphic, gw, gh);
    // Only the filled part is clamped. The percentage caption prints the raw value, so 130 gives a
    // full bar reading 130%.
    const int value = std::clamp(c.value, 0, 100);
    const int px = p.x + d.pictureX, py = p.y + d.pictureY;
    char caption[24];
    if (c.text[0]) {
        copyCut(caption, sizeof caption, c.text);
    } else {
        std::snprintf(caption, sizeof caption, "%d%%", c.value);
    }
    // The graphic holds two versions of the bar, side by side for a vertical bar and stacked for a
    // horizontal one. The first is drawn whole and the second over it in proportion: 40 on a
    // horizontal bar 200 wide covers the left 80 pixels, while a vertical bar fills from the top.
    if (d.barStyle == kVerticalBar) {
        p.keyed(d.graphic, 0, 0, gw / 2, gh, px, py);
        p.keyed(d.graphic, gw / 2, 0, gw / 2, value * gh / 100, px, py);
        p.text(d.fonts[0], p.x + d.captionX, p.y + d.captionY, caption, 0);
    } else {
        p.keyed(d.graphic, 0, 0, gw, gh / 2, px, py);
        p.keyed(d.graphic, 0, gh / 2, value * gw / 100, gh / 2, px, py);
        const int lineHeight = p.display.textLineHeight(d.fonts[0], caption);
        p.text(d.fonts[0], px + gw / 2, py + gh / 4 - lineHeight / 2, caption, 1);
    }
}

}  // namespace

void InterfaceManager::drawControl(int layer, int target, int layerX, int layerY, int partX, int partY, int partWidth,
                                   int partHeight) {
    if (!display_ || layer < 0) return;
    ControlInstance* found = nullptr;
    // The search does not stop at the first match, so if several open controls carry the same
    // layer the last one is drawn. Requiring a definition here is what allows it to be
    // dereferenced below.
    for (ScreenRecord& s : tables_.screens) {
        if (!s.open) continue;
        for (ControlInstance& c : s.instances) {
            if (c.layer == layer && c.def) found = &c;
        }
    }
    if (!found) return;
    const ControlInstance& c = *found;
    const ControlDef& d = *c.def;
    gfx::Display& display = *display_;
    int savedX = 0, savedY = 0, savedW = 0, savedH = 0;
    display.getClipBox(savedX, savedY, savedW, savedH);
    const int clipX = layerX + partX, clipY = layerY + partY;
    // The requested part is relative to the layer, while the clip box uses the same coordinates as
    // the layer's place, so the two are added.
    display.setClipBox(clipX, clipY, partWidth, partHeight);
    const Painter p{display, *this, target, layerX, layerY};
    switch (d.kind) {
        case kButton:
            if (d.style == kRadioButton || d.style == kCheckBox) drawCheckButton(p, c);
            if (d.style == kFramedButton) drawFramedButton(p, c);
            if (d.style == kTextButton) drawTextButton(p, c);
            break;
        case kEditField: drawEditField(p, c); break;
        case kSlider: drawSlider(p, c, thumbOffset(c)); break;
        case kList: drawList(p, c, customDraw_, clipX, clipY, partWidth, partHeight); break;
        case kLabel: drawLabel(p, c); break;
        case kBar: drawBar(p, c); break;
        case kShape: {
            const Colour& a = d.colours[0];
            const Colour& b = d.colours[1];
            if (d.style == kShapeFrame) display.drawColouredFrame(target, layerX, layerY, d.width, d.height, a.red, a.green, a.blue);
            if (d.style == kShapeBevel) {
                display.drawBevelFrame(target, layerX, layerY, d.width, d.height, a.red, a.green, a.blue, b.red, b.green, b.blue);
            }
            break;
        }
        case kPicture:
            if (d.style == kPictureCustom && customDraw_) {
                CustomDrawRequest request;
                request.control = c.id;
                request.index = c.index;
                request.x = layerX;
                request.y = layerY;
                // For a picture the clip fields are relative to the layer, whereas a list passes
                // them with the layer's place added. A callback serving both has to tell them
                // apart.
                request.clipOffsetX = partX;
                request.clipOffsetY = partY;
                request.width = d.width;
                request.height = d.height;
                request.clipX = partX;
                request.clipY = partY;
                request.clipWidth = partWidth;
                request.clipHeight = partHeight;
                customDraw_(request);
            }
            break;
        default: break;
    }
    // Every path through the switch must reach this line; a return from inside a case would leave
    // later drawing clipped to this control.
    display.setClipBox(savedX, savedY, savedW, savedH);
}

}  // namespace ui
