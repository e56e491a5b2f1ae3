// The effect command's handler and the host's half: who may send which form, the target search
// and every action's host step, then the resend to all machines.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/revision.h"
#include "net/ability_commands.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/net_session.h"
#include "net/object_commands.h"
#include "net/play_services.h"
#include "rules/combat_rule.h"
#include "rules/type_records.h"
#include "spells/effect_actions.h"
#include "spells/effect_hosting.h"
#include "spells/effect_timed.h"
#include "world/building.h"
#include "world/critical_commands.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/free_tile.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {
namespace {

bool sentByHost(int32_t sender) {
    const net::NetSession* session = net::activeSession();
    // Without a session every command is this machine's own.
    if (!session) return true;
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

void sendResolved(EffectCommand& c) {
    c.resolveOnHost = 0;
    const auto payload = packEffectCommand(c);
    world::unitServices().sendCommand(kEffectCommandCode, payload.data(), kEffectCommandBytes, true);
}

}  // namespace

world::GameObject* findEffectTarget(int32_t id, bool sync) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !world::ObjectRegistry::validId(id)) return nullptr;
    if (sync ? !world::unitServices().checkUnitSync(id) : !registry->findObject(id)) return nullptr;
    world::GameObject* object = registry->findObject(id);
    if (!object || (object->kind != world::kUnit && object->kind != world::kBuilding)) return nullptr;
    return object;
}

world::GameObject* findEffectObject(int32_t id, int side, bool sync) {
    world::GameObject* object = findEffectTarget(id, sync);
    return object && object->side == side ? object : nullptr;
}

world::Unit* asUnit(world::GameObject* object) {
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}

// ---- the handler

void applyEffectCommand(const uint8_t* payload, uint32_t length, int32_t sender) {
    EffectCommand c;
    if (!unpackEffectCommand(payload, length, c, core::revision().id)) return;
    if (c.tint < kNoTint || c.tint > kEffectTintMax) return;
    if (c.isRequest()) {
        // Each request goes to the host and runs on its sender too: only the host resolves it,
        // and only for the side its sender plays (or anything the host itself sends).
        if (!net::isHost() || c.casterSide > kEffectSideMax) return;
        if (!sentByHost(sender) && !world::unitServices().senderControlsSide(sender, c.casterSide)) return;
        resolveEffectTargets(c);
        return;
    }
    if (!sentByHost(sender)) return;
    applyResolvedEffect(c);
}

void registerEffectCommandHandler() { net::registerCommandHandler(kEffectCommandCode, &applyEffectCommand); }

bool resolveEffectTargets(EffectCommand c) {
    if (c.isCasterless()) {
        // Nothing is searched, rolled or created for a visual at a point.
        if (c.radius != 0) return false;
        sendResolved(c);
        return true;
    }
    world::GameObject* caster = findEffectObject(c.casterId, c.casterSide, false);
    if (c.radius != 0) {
        const world::FigureMap* figures = world::figureMap();
        if (!caster || !caster->figure || !figures) return false;
        searchEffectTargets(c, *caster, caster->figure->tileX, caster->figure->tileY, *figures, effectMapHeight());
    }
    if (!runHostStep(c, caster)) return false;
    sendResolved(c);
    return true;
}

}  // namespace spells
