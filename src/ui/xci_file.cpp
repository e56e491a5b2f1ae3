/*
 * Turns the bytes of an interface definition file and its strings file into an InterfaceTables
 * object. readInterfaceFile loads both files and hands them to parseInterfaceData, which checks
 * the header and table sizes, decodes the records at fixed offsets, packs the texts into one block
 * and last calls resolve. That final step replaces ids and group/index pairs with pointers into
 * the tables' own vectors and text block. The tables must therefore not be resized or cleared
 * while such a pointer is still in use.
 */
#include "ui/xci_file.h"
#include "ui/ui_revision.h"

#include "platform/byte_io.h"
#include "platform/files.h"

#include <cstring>
#include <new>

namespace ui {
namespace {

// The fourth byte is read and dropped so that the next call starts at the next four-byte colour.
// Three calls thus use 12 bytes: a list's colours fill 160 to 171, and its scroll bar flag follows
// at 172.
Colour readColour(platform::ByteReader& r) {
    Colour c;
    c.red = r.u8();
    c.green = r.u8();
    c.blue = r.u8();
    r.u8();
    return c;
}

// A reader positioned at an offset of one record.
platform::ByteReader at(const unsigned char* record, size_t size, size_t offset) {
    return platform::ByteReader(record + offset, size - offset);
}

// Nothing here knows the record's length, so the caller must ensure that offset + 4 stays inside
// it.
int32_t i32At(const unsigned char* record, size_t offset) {
    platform::ByteReader r(record + offset, 4);
    return r.i32();
}

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
bool isExtent(int32_t value) { return inRange(value, 0, kMaxControlExtent); }
bool isOffset(int32_t value) { return inRange(value, -kMaxControlExtent, kMaxControlExtent); }

// Sizes and offsets that the controls compute with (picture columns times the width, a slider's
// length less three thicknesses, lines times their height) stay far inside 32 bits, and a
// slider's range and page step can be clamped to and negated.
bool controlSizesFit(const ControlDef& c) {
    // The limits keep products small: 16384 x 16384 is 268,435,456, well below the 32-bit maximum.
    // The fields tested below are those readControl fills for the same kind, so it has to run
    // first.
    if (!isExtent(c.width) || !isExtent(c.height)) return false;
    switch (c.kind) {
        // Only picture buttons use radioGroup as a column to multiply by the width; for other
        // styles its value is not limited.
        case kButton: return c.style != kPictureButton || isExtent(c.radioGroup);
        case kList: return isExtent(c.lineHeight);
        case kBar: return isOffset(c.captionX) && isOffset(c.captionY) && isOffset(c.pictureX) && isOffset(c.pictureY);
        case kPicture: return isExtent(c.partX) && isExtent(c.partY) && isExtent(c.partWidth) && isExtent(c.partHeight);
        // A slider's value is clamped to its range and moved by its page step either way.
        case kSlider: return c.minimum <= c.maximum && c.pageStep != INT32_MIN;
        default: return true;
    }
}

// Decodes the five fields common to all kinds, then the part whose layout depends on the kind.
// Fields of other kinds keep their ControlDef defaults, so c must be freshly constructed. The
// furthest read is a button's radioGroup at 280, which ends exactly at the record size of 284.
void readControl(const unsigned char* rec, ControlDef& c) {
    c.id = i32At(rec, 0);
    c.kind = i32At(rec, 36);
    c.style = i32At(rec, 40);
    c.width = i32At(rec, 44);
    c.height = i32At(rec, 48);
    switch (c.kind) {
        case kButton:
            c.graphic = i32At(rec, 52);
            c.fonts[0] = i32At(rec, 88);
            c.fonts[1] = i32At(rec, 92);
            c.fonts[2] = i32At(rec, 96);
            c.captionGroup = i32At(rec, 196);
            c.captionIndex = i32At(rec, 232);
            c.helpGroup = i32At(rec, 236);
            c.helpIndex = i32At(rec, 272);
            // The byte is taken as signed, so 255 in the file becomes -1.
            c.hotkey = static_cast<int8_t>(rec[276]);
            c.radioGroup = i32At(rec, 280);
            break;
        case kEditField: {
            // The three colours take bytes 52 to 63, ending where the first kept value begins.
            auto r = at(rec, kControlRecordSize, 52);
            for (Colour& colour : c.colours) colour = readColour(r);
            c.keptValues[0] = i32At(rec, 64);
            c.keptValues[1] = i32At(rec, 100);
            c.keptValues[2] = i32At(rec, 140);
            c.fonts[0] = i32At(rec, 104);
            c.linkedId = i32At(rec, 144);
            c.maxLength = i32At(rec, 180);
            c.numeric = rec[184];
            c.hasSlider = rec[185];
            c.readOnly = rec[186];
            c.minimum = i32At(rec, 188);
            c.maximum = i32At(rec, 192);
            break;
        }
        case kSlider:
            c.graphic = i32At(rec, 52);
            c.minimum = i32At(rec, 88);
            c.maximum = i32At(rec, 92);
            c.pageStep = i32At(rec, 96);
            c.keyboard = rec[100];
            break;
        case kList: {
            c.fonts[0] = i32At(rec, 52);
            c.fonts[1] = i32At(rec, 56);
            c.graphic = i32At(rec, 124);
            auto r = at(rec, kControlRecordSize, 160);
            for (Colour& colour : c.colours) colour = readColour(r);
            c.hasScrollBar = rec[172];
            c.linkedId = i32At(rec, 176);
            c.backgroundKind = i32At(rec, 212);
            c.lineCount = i32At(rec, 216);
            c.lineHeight = i32At(rec, 220);
            break;
        }
        case kLabel:
            c.textGroup = i32At(rec, 52);
            c.textIndex = i32At(rec, 88);
            c.fonts[0] = i32At(rec, 92);
            break;
        case kBar:
            c.graphic = i32At(rec, 52);
            // Reads offsets 88, 92, 96 and 100, directly before the font at 104.
            for (int i = 0; i < 4; ++i) c.keptValues[i] = i32At(rec, 88 + 4 * static_cast<size_t>(i));
            c.fonts[0] = i32At(rec, 104);
            c.barStyle = i32At(rec, 140);
            c.captionX = i32At(rec, 144);
            c.captionY = i32At(rec, 148);
            c.pictureX = i32At(rec, 152);
            c.pictureY = i32At(rec, 156);
            break;
        case kShape: {
            auto r = at(rec, kControlRecordSize, 52);
            for (Colour& colour : c.colours) colour = readColour(r);
            break;
        }
        case kPicture:
            c.graphic = i32At(rec, 52);
            c.partX = i32At(rec, 88);
            c.partY = i32At(rec, 92);
            c.partWidth = i32At(rec, 96);
            c.partHeight = i32At(rec, 100);
            break;
        // An unknown kind is not an error: it keeps only the common fields, and controlSizesFit
        // then checks just its width and height.
        default:
            break;
    }
}

// Returns false for an impossible placement count or position. The record may be half filled by
// then, so the caller has to discard it, as parseInterfaceData does by clearing all tables.
bool readScreen(const unsigned char* rec, ScreenRecord& s) {
    s.number = i32At(rec, 0);
    s.x = i32At(rec, 36);
    s.y = i32At(rec, 40);
    s.moves = rec[44];
    s.ticks = rec[45];
    s.unusedFlag = rec[46];
    s.keys = rec[47];
    // Going through unsigned makes a negative count very large, so the single comparison below
    // refuses it too: -1 becomes 4,294,967,295.
    const uint32_t count = static_cast<uint32_t>(i32At(rec, 48));
    // The record has room for 64 placements; a larger count would run past it.
    if (count > static_cast<uint32_t>(kMaxPlacements)) return false;
    s.instances.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Placements start at 52 and are 92 bytes each, so 64 of them end at 52 + 5888 = 5940, the
        // exact size of a screen record.
        const unsigned char* p = rec + 52 + static_cast<size_t>(i) * kPlacementRecordSize;
        ControlInstance& c = s.instances[i];
        c.id = i32At(p, 0);
        c.index = i32At(p, 36);
        c.x = i32At(p, 40);
        c.y = i32At(p, 44);
        c.depth = i32At(p, 48);
        c.helpGroup = i32At(p, 52);
        c.helpIndex = i32At(p, 88);
        c.layer = -1;
        c.screen = s.number;
        if (!isOffset(c.x) || !isOffset(c.y) || !inRange(c.depth, -kMaxPlacementDepth, kMaxPlacementDepth)) return false;
    }
    return true;
}

// Unlike controls and screens, backdrops have no range checks, so this step cannot refuse a file.
// Its last read ends at 204, inside the 236-byte record.
void readBackdrop(const unsigned char* rec, BackdropRecord& b) {
    b.number = i32At(rec, 0);
    b.kind = i32At(rec, 36);
    for (int i = 0; i < 4; ++i) b.graphics[i] = i32At(rec, 40 + 4 * static_cast<size_t>(i));
    auto r = at(rec, kBackdropRecordSize, 184);
    for (Colour& colour : b.colours) colour = readColour(r);
    b.moves = rec[196];
    b.ticks = rec[197];
    b.unusedFlag = rec[198];
    b.keys = rec[199];
    b.controlId = i32At(rec, 200);
}

// Has to run once all tables and the text block are complete, since it stores addresses of their
// elements. A reference that finds nothing becomes null (or an empty label) and does not fail the
// load.
void resolve(InterfaceTables& t) {
    for (ControlDef& c : t.controls) {
        if (c.kind == kButton) {
            c.caption = c.captionGroup >= 0 ? t.interfaceString(c.captionGroup, c.captionIndex) : nullptr;
            c.helpText = c.helpGroup >= 0 ? t.interfaceString(c.helpGroup, c.helpIndex) : nullptr;
        } else if (c.kind == kLabel) {
            // A label owns a copy of its text, cut to 111 characters, whereas buttons point into
            // the shared text block. An index outside the group gives null, which copyCut turns
            // into an empty text.
            copyCut(c.labelText, sizeof c.labelText, c.textGroup >= 0 ? t.interfaceString(c.textGroup, c.textIndex) : "");
        }
    }
    for (ScreenRecord& s : t.screens) {
        for (ControlInstance& i : s.instances) {
            // The definition stays null when no control has this id, so users of a placement must
            // allow for that.
            i.def = t.findControlDef(i.id);
            // Group 0 means no help text for a placement, while in a button definition 0 is a
            // usable group and only negative numbers mean none.
            i.helpText = i.helpGroup > 0 ? t.interfaceString(i.helpGroup, i.helpIndex) : nullptr;
        }
    }
    for (BackdropRecord& b : t.backdrops) b.def = t.findControlDef(b.controlId);
}

}  // namespace

void copyCut(char* out, size_t size, const char* text) {
    // With no room even for the terminator, nothing may be written.
    if (size == 0) return;
    size_t n = 0;
    if (text) {
        while (n + 1 < size && text[n]) ++n;
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

// Captions, help texts and group texts point into textBlock, so the block and the tables holding
// those pointers are dropped together. Pointers callers obtained earlier become invalid.
void InterfaceTables::clear() {
    controls.clear();
    screens.clear();
    backdrops.clear();
    groups.clear();
    textBlock.reset();
    reserved = 0;
    setName[0] = '\0';
}

// Searches in file order, so the first of several controls sharing an id is found.
ControlDef* InterfaceTables::findControlDef(int32_t id) {
    for (ControlDef& c : controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

StringGroup* InterfaceTables::stringGroup(int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= groups.size()) return nullptr;
    return &groups[static_cast<size_t>(n)];
}

// parseInterfaceData refuses counts above kMaxGroupTexts, so an index below the count also lies
// inside the texts array. The returned text belongs to the tables and lasts until they are
// cleared.
const char* InterfaceTables::interfaceString(int32_t group, int32_t index) const {
    if (group < 0 || static_cast<size_t>(group) >= groups.size()) return nullptr;
    const StringGroup& g = groups[static_cast<size_t>(group)];
    if (index < 0 || index >= g.count) return nullptr;
    return g.texts[index];
}

// A line of nine characters or fewer still yields an empty text, because texts are matched to
// groups by position and a skipped line would shift all later ones. For example, "012345678Start"
// followed by CR LF gives "Start".
std::vector<std::string> splitStringLines(const unsigned char* data, size_t size) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (data && start < size) {
        size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        size_t length = end - start;
        // Only a real line end is dropped, with a carriage return before it.
        if (end < size && length > 0 && data[end - 1] == '\r') --length;
        // At most 79 characters remain here, so a text is never longer than 70 once its prefix is
        // gone.
        length = std::min<size_t>(length, kStringLineLimit - 1);
        std::string text;
        if (length > kStringPrefix) text.assign(reinterpret_cast<const char*>(data + start + kStringPrefix), length - kStringPrefix);
        // A NUL in the line ends its text.
        text.resize(std::strlen(text.c_str()));
        lines.push_back(std::move(text));
        // Steps over the newline. After a last line without one, start passes size and the loop
        // ends; a file ending in a newline gets no extra empty line.
        start = end + 1;
    }
    return lines;
}

// On failure the detail tells where reading stopped: 0 missing or short data, 1 the magic text, 2
// controls, 3 screens, 5 backdrops, 6 string groups or their texts. Running out of memory also
// gives detail 2, but with its own error code.
ReadResult parseInterfaceData(const unsigned char* data, size_t size, const unsigned char* strings, size_t stringsSize,
                              bool stringsPresent, InterfaceTables& out) {
    out.clear();
    auto fail = [&out](int error, int detail) {
        out.clear();
        return ReadResult{error, detail};
    };
    if (!data || size < kHeaderSize) return fail(kErrorBadFile, 0);
    char magic[32];
    {
        platform::ByteReader r(data, 32);
        r.text(magic, sizeof magic);
    }
    if (std::strcmp(magic, kInterfaceMagic) != 0) return fail(kErrorBadFile, 1);
    out.reserved = static_cast<uint32_t>(i32At(data, 32));
    // The counts are widened to 64 bits so that even the largest 32-bit count times 5940 cannot
    // overflow in the size check.
    const uint64_t counts[4] = {static_cast<uint32_t>(i32At(data, 36)), static_cast<uint32_t>(i32At(data, 40)),
                                static_cast<uint32_t>(i32At(data, 44)), static_cast<uint32_t>(i32At(data, 48))};
    {
        platform::ByteReader r(data + 52, 256);
        r.text(out.setName, sizeof out.setName);
    }
    // Every table must fit the file before anything is allocated for it.
    constexpr uint64_t sizes[4] = {kControlRecordSize, kScreenRecordSize, kBackdropRecordSize, kStringGroupRecordSize};
    constexpr int details[4] = {2, 3, 5, 6};
    uint64_t offset = kHeaderSize;
    for (int t = 0; t < 4; ++t) {
        // offset never exceeds size: the header check ensures it at the start and each passed test
        // keeps it so. The subtraction therefore cannot wrap. Bytes left after the last table are
        // ignored.
        if (counts[t] * sizes[t] > size - offset) return fail(kErrorBadFile, details[t]);
        offset += counts[t] * sizes[t];
    }
    try {
        // pos must pass the tables in the same order as the size check above, as the decoding
        // loops make no bounds checks of their own.
        size_t pos = kHeaderSize;
        out.controls.resize(counts[0]);
        for (ControlDef& c : out.controls) {
            readControl(data + pos, c);
            if (!controlSizesFit(c)) return fail(kErrorBadFile, 2);
            pos += kControlRecordSize;
        }
        out.screens.resize(counts[1]);
        for (ScreenRecord& s : out.screens) {
            if (!readScreen(data + pos, s)) return fail(kErrorBadFile, 3);
            pos += kScreenRecordSize;
        }
        out.backdrops.resize(counts[2]);
        for (BackdropRecord& b : out.backdrops) {
            readBackdrop(data + pos, b);
            pos += kBackdropRecordSize;
        }
        out.groups.resize(counts[3]);
        size_t total = 0;
        for (StringGroup& g : out.groups) {
            // Only the 16-bit count at offset 36 is used from a group record, so it cannot be
            // negative.
            platform::ByteReader r(data + pos + 36, 4);
            g.count = r.u16();
            if (g.count > kMaxGroupTexts) return fail(kErrorBadFile, 6);
            total += static_cast<size_t>(g.count);
            pos += kStringGroupRecordSize;
        }
        if (total > static_cast<size_t>(kMaxTexts)) return fail(kErrorBadFile, 6);
        // When no group has texts, the strings file is not needed and its absence is no error.
        if (total > 0) {
            if (!stringsPresent) return fail(kErrorStrings, 6);
            std::vector<std::string> lines = splitStringLines(strings, stringsSize);
            // Too few lines is an error, while surplus lines are ignored.
            if (lines.size() < total) return fail(kErrorStrings, 6);
            size_t blockSize = 0;
            // The extra byte per text is its terminator, which the copy below includes.
            for (size_t i = 0; i < total; ++i) blockSize += lines[i].size() + 1;
            out.textBlock.reset(new char[blockSize]);
            char* cursor = out.textBlock.get();
            size_t line = 0;
            for (StringGroup& g : out.groups) {
                for (int i = 0; i < g.count; ++i) {
                    const std::string& text = lines[line++];
                    std::memcpy(cursor, text.c_str(), text.size() + 1);
                    g.texts[i] = cursor;
                    cursor += text.size() + 1;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return fail(kErrorNoMemory, 2);
    }
    // Stays outside the try block because it allocates nothing; it only sets pointers and fills
    // fixed buffers.
    resolve(out);
    return ReadResult{};
}

ReadResult readInterfaceFile(const std::string& fileName, const std::string& languageFolder, InterfaceTables& out) {
    out.clear();
    std::vector<unsigned char> data;
    if (!platform::readWholeFile(fileName, data)) return ReadResult{kErrorOpenFile, 0};
    std::vector<unsigned char> strings;
    // A missing strings file is only noted here, since parseInterfaceData alone knows whether any
    // text is needed.
    const bool present = platform::readWholeFile(languageFolder + interfaceStringsFileName(), strings);
    return parseInterfaceData(data.data(), data.size(), strings.data(), strings.size(), present, out);
}

}  // namespace ui
