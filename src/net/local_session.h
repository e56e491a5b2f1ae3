#pragma once
// The local one-player session: this machine is the only player and the host, nothing is sent
// and every command runs at once on this machine.
namespace net {

class NetTransport;

// Makes the transport a local one-player session: provider kind -1, one player with empty names
// and player id 1 at index 0 that is both the local player and the host, localOnly set.
void openLocalSession(NetTransport& transport);

}  // namespace net
