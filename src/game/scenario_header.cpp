// The scenario header record.
#include "game/scenario_header.h"

#include <cstring>

namespace game {

// The order of the writes is the file layout, since no offset is stored anywhere. The fields up to
// the description fill bytes 0-283, the options take 44 more and end at 328, and the rest runs to
// 352. Moving or resizing a write shifts every later field, and the reader must change with it.
void writeScenarioHeader(platform::ByteWriter& out, const ScenarioHeader& h) {
    out.u32(h.tag);
    out.u32(h.size);
    out.text(h.format, sizeof h.format);
    out.text(h.secondName, sizeof h.secondName);
    out.text(h.title, sizeof h.title);
    out.i32(h.playerCount);
    out.i32(h.width);
    out.i32(h.height);
    out.text(h.description, sizeof h.description);
    writeGameOptions(out, h.options);
    out.i16(h.value328);
    out.u8(h.flag330);
    out.u8(h.flag331);
    out.u8(h.flag332);
    out.u8(h.hasPreview);
    // Fills bytes 334-335, so that the checksum lands at 336. The single zero after flag340 does
    // the same for the values at 342, and the last two zeros bring 350 up to 352.
    out.zeros(2);
    out.u32(h.checksum);
    out.u8(h.flag340);
    out.u8(0);
    for (int16_t value : h.values342) out.i16(value);
    out.zeros(2);
}

bool readScenarioHeaderBytes(platform::ByteReader& in, ScenarioHeader& header) {
    // The length is tested before the first read, so a short input leaves the reader where it was.
    if (in.remaining() < static_cast<size_t>(kScenarioHeaderBytes)) return false;
    // Everything is read into a local record and assigned at the end, so a failure halfway leaves
    // the caller's header unchanged.
    ScenarioHeader h;
    h.tag = in.u32();
    h.size = in.u32();
    in.text(h.format, sizeof h.format);
    in.text(h.secondName, sizeof h.secondName);
    in.text(h.title, sizeof h.title);
    h.playerCount = in.i32();
    h.width = in.i32();
    h.height = in.i32();
    in.text(h.description, sizeof h.description);
    if (!readGameOptions(in, h.options)) return false;
    h.value328 = in.i16();
    h.flag330 = in.u8();
    h.flag331 = in.u8();
    h.flag332 = in.u8();
    h.hasPreview = in.u8();
    in.skip(2);
    h.checksum = in.u32();
    h.flag340 = in.u8();
    in.skip(1);
    for (int16_t& value : h.values342) value = in.i16();
    in.skip(2);
    if (!in.ok()) return false;
    header = h;
    return true;
}

// Fields are named one by one, so a field added to ScenarioHeader is not copied until it is listed
// here as well.
void copyScenarioHeaderFields(const ScenarioHeader& from, ScenarioHeader& to) {
    to.flag330 = from.flag330;
    to.flag331 = from.flag331;
    to.flag332 = from.flag332;
    to.hasPreview = from.hasPreview;
    to.flag340 = from.flag340;
    to.tag = from.tag;
    to.size = from.size;
    to.width = from.width;
    to.height = from.height;
    to.playerCount = from.playerCount;
    to.checksum = from.checksum;
    std::memcpy(to.values342, from.values342, sizeof to.values342);
    to.value328 = from.value328;
    to.options = from.options;
    std::memcpy(to.secondName, from.secondName, sizeof to.secondName);
    std::memcpy(to.description, from.description, sizeof to.description);
    std::memcpy(to.title, from.title, sizeof to.title);
    std::memcpy(to.format, from.format, sizeof to.format);
}

ScenarioHeader& currentScenarioHeader() {
    static ScenarioHeader header;
    return header;
}

}  // namespace game
