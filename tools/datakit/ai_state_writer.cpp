/*
 * Turns computer players' states into one tagged byte sequence and writes a small set of fuzz seed
 * files made from it. The seed builder fills player records by hand, passes them through the
 * serialiser and puts a revision byte in front of the result. Lists carry no counts: a closing
 * head ends the roster, the requests and the whole sequence, so the order of writes is the format.
 */
#include "datakit/ai_state_writer.h"

#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {
namespace {

using Bytes = std::vector<uint8_t>;

// `tag` must have at least four characters; its terminating zero is not written, so a head takes 8
// bytes.
void head(platform::ByteWriter& out, const char* tag) {
    out.bytes(tag, 4);
    out.u32(0);
}

// An option entry of zeros with its last order time 0 and its interval -1 at `times`.
void emptyOption(platform::ByteWriter& out, size_t size, size_t times) {
    out.zeros(times);
    out.i32(0);
    out.i32(-1);
    // The 8 is the two words just written. `size` must be at least `times` + 8, or the unsigned
    // subtraction wraps; 32 and 20 give 20 zeros, the two words and 4 zeros.
    out.zeros(size - times - 8);
}

}  // namespace

std::vector<uint8_t> aiStateBytes(const std::vector<AiStatePlayer>& players, bool earlier) {
    Bytes bytes;
    platform::ByteWriter out(bytes);
    const int units = earlier ? 40 : 36, buildings = earlier ? 30 : 36, research = earlier ? 40 : 46;
    for (const AiStatePlayer& p : players) {
        head(out, "SAIH");
        out.i16(p.side);
        out.bytes(p.counters, sizeof p.counters);
        for (int i = 0; i < units; ++i) emptyOption(out, 32, 20);
        for (int i = 0; i < buildings; ++i) emptyOption(out, 152, 16);
        for (int i = 0; i < research; ++i) emptyOption(out, earlier ? 104 : 108, 16);
        // Each roster entry takes 28 bytes with its head; an empty roster leaves just the "SAUE"
        // head.
        for (const AiStateRosterEntry& e : p.roster) {
            head(out, "SAUH");
            out.i16(e.id);
            out.zeros(2);
            out.u32(e.code);
            out.zeros(8);
            out.i16(e.groupSlot);
            out.zeros(2);
        }
        head(out, "SAUE");
        for (const AiStateRequest& r : p.requests) {
            head(out, "SAMH");
            out.u8(r.kind);
            out.u8(0);
            out.i16(r.executor);
            out.u32(r.code);
            out.u8(r.step);
            out.u8(r.done);
            for (int16_t v : r.values) out.i16(v);
            out.zeros(2);
        }
        head(out, "SAME");
        out.text(p.personalityPath, 260);
    }
    head(out, "SAIE");
    return bytes;
}

void aiStateSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/ai_state_fuzz";
    // `ok` is tested first, here and in `add`, so after one failure no further file is written.
    ok = ok && platform::createFolder(folder);
    const auto add = [&](const std::string& name, bool earlier, const std::vector<AiStatePlayer>& players) {
        Bytes seed = {static_cast<uint8_t>(earlier ? 1 : 0)};
        const Bytes sequence = aiStateBytes(players, earlier);
        seed.insert(seed.end(), sequence.begin(), sequence.end());
        const std::string path = folder + "/" + name;
        ok = ok && platform::writeFileAtomically(path, seed.data(), seed.size());
    };
    add("end_only", false, {});
    AiStatePlayer builder;
    builder.side = 2;
    for (int i = 0; i < 21; ++i) builder.counters[i] = static_cast<uint8_t>(i % 5);
    // The loop left 20 % 5 = 0 here; this makes the last counter nonzero.
    builder.counters[20] = 1;
    builder.roster = {{100, 0x30484241, -1}, {200, 0x30524241, 4}, {300, 0x304B4842, -1}};
    // Executors 200, 100 and 300 are in the roster above; 999 is not.
    builder.requests = {{0, 200, 0x30524842, 2, 0, {10, 11, 12, 13}}, {2, 100, 300, 1, 0, {20, 21, -1, -1}},
                        {1, 300, 0x30484241, 0, 0, {-1, -1, -1, -1}}, {3, 999, 0x31484241, 3, 1, {5, 0, 0, 0}}};
    builder.personalityPath = "ai\\builder.aix";
    add("one_player", false, {builder});
    add("one_player_earlier", true, {builder});
    AiStatePlayer neutral;
    neutral.side = 6;
    neutral.roster = {{13999, 0x30434641, 99}};
    add("two_players", false, {builder, neutral});
    // A copy, so that one changed value (12 becomes 64) is all that sets this player apart from
    // `builder`.
    AiStatePlayer damaged = builder;
    damaged.requests[0].values[2] = 64;  // a site past the map's edge
    add("site_off_map", false, {damaged});
}

}  // namespace datakit
