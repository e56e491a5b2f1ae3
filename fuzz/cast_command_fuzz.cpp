// The cast command (game command 280) on arbitrary bytes.
//
// Byte 0's bit 0 picks the earlier revision. Then up to 16 commands, each a route byte and 28
// payload bytes (zeros where the input ends; with the route's bit 7 set the payload is cut to
// the bytes the input holds). The route's bit 0 picks the receiver (the guest, else the host),
// bits 1-2 the sender (the host, the guest, a stranger, the host again).
//
// Every payload of 28 bytes must read and pack back to the same bytes, the two reserved ones
// aside. Each command is handed to the receiver's handler; then every machine carries out the
// casts its units wait with. A command from the stranger, or from the guest for another side
// than its own, must leave every unit's cast as it was. The world: a hero of side 0 (10) with
// a soldier (11), a hero of side 1 (2010) and a neutral unit (6010) on a 16 x 16 map.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_machines.h"
#include "core/revision.h"
#include "spells/cast_command.h"
#include "spells/effect_services.h"
#include "spells/spell_services.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/figures/figure.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_stats.h"

namespace {

constexpr int kMaxCommands = 16;
constexpr int32_t kHost = 100, kGuest = 200, kStranger = 7;
constexpr int32_t kUnits[] = {10, 11, 2010, 6010};

void require(bool condition) {
    if (!condition) std::abort();
}

void checkCodec(const uint8_t* payload, uint32_t length) {
    spells::CastSpellCommand command;
    command.choice = 99;
    const spells::CastSpellCommand before = command;
    if (!spells::unpackCastSpellCommand(payload, length, command)) {
        require(command == before && length != spells::kCastSpellCommandBytes);
        return;
    }
    require(length == spells::kCastSpellCommandBytes);
    const auto packed = spells::packCastSpellCommand(command);
    for (uint32_t i = 0; i < length; ++i) require(i == 14 || i == 15 || packed[i] == payload[i]);
    require(packed[14] == 0 && packed[15] == 0);
}

// Nothing is shown or heard.
class QuietSpells : public spells::SpellServices {
public:
    void showUnitText(world::ArmyFigure&, const char*, int, int) override {}
    void castFailureBurst(world::Figure&) override {}
    void notifyPanel(int, int, int32_t) override {}
    void announceNoArmyRoom() override {}
};
class QuietEffects : public spells::EffectServices {
public:
    world::Figure* spawnVisualOnObject(world::GameObject&, rules::TypeCode, bool, int, bool) override { return nullptr; }
    void spawnVisualAtTile(int, int, rules::TypeCode, int, bool) override {}
    void spawnGroundLight(int, int, int, int) override {}
    void playSoundAtTile(const char*, int, int) override {}
    bool tileInView(int, int) override { return false; }
    void showGlobalMessage(int, const std::string&) override {}
    void notifyPanel(int, const world::GameObject&) override {}
};

// The figure's calls do nothing; the cast is carried out by hand.
class StillFigure : public world::UnitFigure {
public:
    explicit StillFigure(world::Unit& unit) : unit_(unit) { unit.attachFigure(this); }
    int16_t figureTileX() const override { return unit_.figure->tileX; }
    int16_t figureTileY() const override { return unit_.figure->tileY; }
    int figureDirection() const override { return 0; }
    int figureState() const override { return state; }
    void startMove(int x, int y, int) override {
        unit_.figure->tileX = static_cast<int16_t>(x);
        unit_.figure->tileY = static_cast<int16_t>(y);
    }
    void startAttackAction(int, int) override {}
    void startCastAction() override {}
    void startSpecialAction(int) override { state = world::kFigureSpecial; }
    void resetAnimation() override { state = world::kFigureStand; }
    void requestSound(int, int) override {}
    void refreshFigure() override {}
    void setSightRadius(int) override {}
    int state = world::kFigureStand;

private:
    world::Unit& unit_;
};

struct CastState {
    int32_t spell, level;
    uint8_t state;
    world::SpellTarget target;
    bool operator==(const CastState&) const = default;
};

std::vector<CastState> castStates(testsupport::WorldMachines& machines) {
    std::vector<CastState> out;
    for (int m = 0; m < machines.size(); ++m)
        for (int32_t id : kUnits) {
            const world::Unit* u = machines[m].findUnit(id);
            out.push_back(u ? CastState{u->castSpell, u->castValue, u->castState, u->castTarget} : CastState{});
        }
    return out;
}

void runCommands(const uint8_t* data, size_t size) {
    QuietSpells quiet;
    QuietEffects effects;
    spells::setSpellServices(&quiet);
    spells::setEffectServices(&effects);
    {
        testsupport::WorldMachines machines(2);
        const fuzzmachines::OpenMaps maps(machines, 16);
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = 100;
        const struct {
            int32_t id;
            int16_t side;
            int x, y;
            bool hero;
        } placed[] = {{10, 0, 8, 8, true}, {11, 0, 9, 8, false}, {2010, 1, 7, 9, true}, {6010, 6, 8, 10, false}};
        std::vector<std::unique_ptr<StillFigure>> bodies;
        for (const auto& p : placed) {
            machines.spawnEverywhere(p.id, p.side, p.x, p.y, stats);
            for (int m = 0; m < machines.size(); ++m) {
                world::Unit* u = machines[m].findUnit(p.id);
                u->stats.hero = p.hero ? 1 : 0;
                if (p.hero) machines[m].registry().sideHero[p.side] = u;
                machines[m].figures.insertFigureInRow(u->figure);
                bodies.push_back(std::make_unique<StillFigure>(*u));
            }
        }

        size_t at = 0;
        for (int n = 0; n < kMaxCommands && at < size; ++n) {
            const uint8_t route = data[at++];
            std::array<uint8_t, spells::kCastSpellCommandBytes> payload{};
            const size_t take = std::min<size_t>(payload.size(), size - at);
            std::copy_n(data + at, take, payload.begin());
            at += take;
            const uint32_t length = (route & 0x80) ? static_cast<uint32_t>(take) : spells::kCastSpellCommandBytes;
            checkCodec(payload.data(), length);

            testsupport::WorldMachine& receiver = (route & 1) ? machines.guest() : machines.host();
            const int32_t senders[] = {kHost, kGuest, kStranger, kHost};
            const int32_t sender = senders[(route >> 1) & 3];
            spells::CastSpellCommand command;
            const bool read = spells::unpackCastSpellCommand(payload.data(), length, command);
            const bool mustBeInert = read && (sender == kStranger || (sender == kGuest && command.casterSide != 1));
            const std::vector<CastState> before = castStates(machines);
            machines.asMachine(receiver, [&] { spells::onCastSpellCommand(payload.data(), length, sender); });
            if (mustBeInert) require(castStates(machines) == before);
            // Every machine carries out the casts that wait.
            for (int m = 0; m < machines.size(); ++m) {
                testsupport::WorldMachine& machine = machines[m];
                machines.asMachine(machine, [&] {
                    for (int32_t id : kUnits)
                        if (world::Unit* u = machine.findUnit(id); u && u->castState) u->shoot(world::kFigureSpecial);
                });
            }
            machines.pumpAll();
        }
    }
    spells::setEffectServices(nullptr);
    spells::setSpellServices(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    core::setRevision((data[0] & 1) ? core::RevisionId::Earlier : core::RevisionId::Current);
    runCommands(data + 1, size - 1);
    core::setRevision(core::RevisionId::Current);
    return 0;
}
