#pragma once
// Peer-to-peer game sessions: a host with an application identity, a session name and a
// maximum of players; host enumeration; joining; a full mesh of links between all players;
// guaranteed (reliable, in order per sender) and non-guaranteed (may be lost) sends to one
// player or to all; player creation and destruction on every peer; a peer information block of
// up to 512 bytes per player; host migration to the earliest-joined remaining player; session
// termination.
//
// Everything that happens reaches the program through PeerEvents, and only inside doWork, on
// the thread that calls it. A received message always comes with the id of the player that sent
// it; packets from links that belong to no player are never delivered. Player ids are never 0
// or 1.
//
// Joining: the joiner opens a link to the host and sends a join request (application identity,
// its information block). The host refuses a wrong application, a full session or a request when
// it is not the host; otherwise it gives the joiner an id, a join order and a secret token,
// answers with the session and its members, and announces the newcomer (with its token) to every
// member. The joiner then links to every member and presents its id and token; a member accepts
// the link only when the host announced exactly that pair. The joiner's connect completes once all
// its links are up. Packets are described in peer_packets.h.
//
// What strangers can make a peer do is bounded: a link that has presented a hello but is not yet
// announced holds at most 64 packets and 128 KiB (all such links together 512 KiB) and is dropped
// when it would hold more; a host answers only well-formed queries for its application, and at
// most 4 a second from one IPv4 address (from at most 64 addresses a second).
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/peer_packets.h"
#include "platform/peer_wire.h"

namespace platform {

using PeerPlayerId = uint32_t;

constexpr PeerPlayerId kPeerAllPlayers = 0;  // destination of a send to every player
constexpr uint16_t kPeerDefaultPort = 23975;
constexpr uint32_t kPeerConnectTimeoutMs = 5000;

// Send flags. Other bits are accepted and have no effect here.
constexpr uint32_t kPeerSendGuaranteed = 0x0008;  // reliable and in order per sender
constexpr uint32_t kPeerSendNoLoopback = 0x0020;  // a send to all players skips the sender

enum class PeerProvider { TcpIp, Ipx, Modem };

enum class PeerResult {
    Ok,
    NotInitialised,
    Busy,             // already hosting, connecting or in a session
    Unavailable,      // the provider does not exist here
    InvalidArgument,
    InvalidPlayer,    // no such player in the session
    NoHost,           // the host name does not resolve or nobody answered
    WrongApplication,
    SessionFull,
    NotHost,          // the peer asked is not (or no longer) the host
    TimedOut,
    Cancelled,
    ConnectionLost,
    Failed,
};
const char* peerResultText(PeerResult result);

struct PeerHostSettings {
    PeerIdentity application{};
    uint32_t maxPlayers = 8;  // 1-64 (0 means 64)
    std::string sessionName;  // cut to 254 characters
    uint16_t port = kPeerDefaultPort;  // 0: any free port (see Peer::sessionPort)
    PeerProvider provider = PeerProvider::TcpIp;
};

struct PeerEnumSettings {
    PeerIdentity application{};
    std::string hostName;  // empty: broadcast to the local subnet
    uint16_t port = kPeerDefaultPort;
    uint32_t retryMs = 1000;  // a query is sent again this often until cancelled
    PeerProvider provider = PeerProvider::TcpIp;
};

struct PeerFoundHost {
    PeerIdentity instance{};  // this session's identity (new for every hosted session)
    std::string sessionName;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    PeerAddress hostAddress;
};

struct PeerPlayerInfo {
    PeerPlayerId id = 0;
    bool local = false;
    bool host = false;
};

// The program's side of a peer. Every call comes from inside Peer::doWork. A handler may call the
// peer (send, set information, close, cancel) but must not destroy it.
class PeerEvents {
public:
    virtual ~PeerEvents() = default;
    virtual void onReceive(PeerPlayerId sender, std::span<const uint8_t> message) = 0;
    virtual void onCreatePlayer(const PeerPlayerInfo&) {}
    virtual void onDestroyPlayer(PeerPlayerId) {}
    virtual void onPeerInfoChanged(PeerPlayerId) {}
    virtual void onHostMigrated(PeerPlayerId) {}
    virtual void onSessionTerminated() {}
    virtual void onConnectComplete(PeerResult) {}
    virtual void onHostFound(const PeerFoundHost&) {}
};

class Peer {
public:
    explicit Peer(std::unique_ptr<PeerWire> wire);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    PeerResult initialise(PeerEvents& events);
    // Leaves the session (the others see this player destroyed), cancels everything and drops
    // undelivered events. The peer may be initialised again afterwards.
    void close();
    bool initialised() const { return state_ != State::Closed; }

    // TCP/IP exists; IPX and modem do not.
    bool providerAvailable(PeerProvider provider) const;

    PeerResult host(const PeerHostSettings& settings);
    // The port the session listens on (the bound port when hosting on port 0).
    uint16_t sessionPort() const;

    // Queries for hosts every retryMs until cancelled; answers arrive as onHostFound.
    PeerResult enumerateHosts(const PeerEnumSettings& settings);
    void cancelEnumeration();
    bool enumerating() const { return enumeration_.active; }

    // Joins the session at hostAddress. Synchronous: returns the outcome (onConnectComplete is
    // still delivered by the next doWork). Asynchronous: Ok when started; the outcome comes as
    // onConnectComplete.
    PeerResult connect(const PeerAddress& hostAddress, const PeerIdentity& application, bool synchronous,
                       uint32_t timeoutMs = kPeerConnectTimeoutMs);
    void cancelConnect();
    // Cancels the enumeration and a connect under way.
    void cancelAll();

    PeerResult sendTo(PeerPlayerId to, std::span<const uint8_t> message, uint32_t flags);

    // This player's information block (at most 512 bytes); published to every player.
    PeerResult setPeerInfo(std::span<const uint8_t> data);
    PeerResult getPeerInfo(PeerPlayerId id, std::vector<uint8_t>& data, PeerPlayerInfo* info = nullptr) const;

    // The host ends the session for everyone.
    PeerResult terminateSession();

    // Handles the network for up to timeSliceMs (no waiting when nothing is there), then
    // delivers every pending event to PeerEvents.
    void doWork(uint32_t timeSliceMs);

    bool inSession() const { return state_ == State::InSession; }
    bool isHost() const { return inSession() && hostId_ == localId_; }
    PeerPlayerId localPlayerId() const { return inSession() ? localId_ : 0; }
    PeerPlayerId hostPlayerId() const { return inSession() ? hostId_ : 0; }
    // The players of the session in join order (the local one among them).
    std::vector<PeerPlayerId> players() const;
    // The bytes held for links that have said hello but belong to no player yet.
    size_t heldForUnidentifiedLinks() const;

private:
    enum class State { Closed, Idle, Connecting, InSession, Terminated };

    struct Member {
        uint32_t id = 0;
        uint32_t order = 0;
        PeerAddress address;
        uint64_t token = 0;
        std::vector<uint8_t> data;
        LinkId link = 0;
        bool linkUp = false;   // the link carries traffic
        bool created = false;  // the program has been told of this player
        uint32_t announcedAt = 0;
    };
    struct PendingLink {
        uint32_t since = 0;
        bool helloSeen = false;
        MeshHello hello;
        std::vector<std::pair<std::vector<uint8_t>, bool>> held;  // packets after the hello
        size_t heldBytes = 0;
    };
    // Answered enumeration queries from one address within the current second.
    struct QuerySource {
        uint32_t ipv4 = 0;
        uint32_t since = 0;
        uint32_t answered = 0;
    };
    struct Event {
        enum class Kind { Receive, Create, Destroy, PeerInfo, HostMigrated, Terminated, ConnectComplete, HostFound };
        Kind kind = Kind::Receive;
        PeerPlayerInfo player;
        std::vector<uint8_t> bytes;
        PeerResult result = PeerResult::Ok;
        PeerFoundHost found;
    };
    struct Enumeration {
        bool active = false;
        PeerEnumSettings settings;
        PeerAddress target;
        uint32_t firstNumber = 0;
        uint32_t number = 0;
        uint32_t lastSent = 0;
    };
    struct Connecting {
        LinkId hostLink = 0;
        PeerAddress hostAddress;
        PeerIdentity application{};
        uint32_t deadline = 0;
        bool accepted = false;
        bool done = false;
        PeerResult result = PeerResult::Ok;
    };

    void handle(WireEvent& event);
    void handleConnected(LinkId link);
    void handleDisconnected(LinkId link);
    void handleReceived(LinkId link, std::vector<uint8_t>& bytes, bool reliable);
    void handleDatagram(const PeerAddress& from, std::span<const uint8_t> bytes);
    void handleMemberPacket(Member& member, std::span<const uint8_t> bytes, bool reliable);
    void handlePendingPacket(LinkId link, std::vector<uint8_t>& bytes, bool reliable);
    void dropPendingLink(LinkId link);  // disconnects and forgets it
    bool admitQuery(const PeerAddress& from);
    void handleJoinRequest(LinkId link, std::span<const uint8_t> bytes);
    void handleHostReply(std::span<const uint8_t> bytes);
    bool acceptHello(LinkId link, const MeshHello& hello);
    void checkPendingHellos();
    void completeConnect(PeerResult result);
    void runTimers();
    void removeMember(uint32_t id);
    void endSession();
    void sendToMember(const Member& member, std::span<const uint8_t> packet, bool reliable);
    void queue(Event event);
    void queuePlayer(Event::Kind kind, PeerPlayerId id);
    void dispatch(Event& event);
    Member* findMember(uint32_t id);
    const Member* findMember(uint32_t id) const;
    Member* memberOnLink(LinkId link);
    uint32_t now() const;
    uint32_t playerCount() const;
    bool meshLinksUp() const;
    void resetSession();

    std::unique_ptr<PeerWire> wire_;
    PeerEvents* events_ = nullptr;
    State state_ = State::Closed;
    bool wireOpen_ = false;
    std::deque<Event> pending_;
    std::vector<Event> heldWhileJoining_;

    PeerIdentity application_{};
    PeerIdentity instance_{};
    std::string sessionName_;
    uint32_t maxPlayers_ = 0;
    uint32_t localId_ = 0;
    uint32_t localOrder_ = 0;
    uint64_t localToken_ = 0;
    uint32_t hostId_ = 0;
    uint32_t highestOrder_ = 0;  // highest join order this peer has seen in the session
    std::vector<uint8_t> localData_;
    std::vector<Member> members_;  // the other players, in join order
    std::map<LinkId, PendingLink> pendingLinks_;
    std::array<QuerySource, 64> querySources_{};
    Enumeration enumeration_;
    Connecting connecting_;
    uint64_t randomState_ = 0;
};

}  // namespace platform
