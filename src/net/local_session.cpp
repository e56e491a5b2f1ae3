// Opening the local one-player session.
#include "net/local_session.h"

#include "net/net_transport.h"

namespace net {

// Turns the transport into a finished one-player session; the table is cleared first because
// clearing also drops the local and host indexes set afterwards.
void openLocalSession(NetTransport& transport) {
    transport.setProviderKind(kProviderLocal);
    transport.clearPlayerTable();
    transport.setHost(true);
    NetPlayer player;
    player.id = kLocalSessionPlayerId;
    const int index = transport.addPlayerToTable(player);
    transport.setLocalPlayerIndex(index);
    transport.setHostPlayerIndex(index);
    transport.setLocalOnly(true);
}

}  // namespace net
