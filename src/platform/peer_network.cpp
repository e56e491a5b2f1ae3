/*
 * Runs a session of players joined by direct links, one of them the host. A joiner sends its
 * request to the host, gets an id, a token and the member list back, links to the members itself
 * and shows them the token. doWork() drives this: it polls the wire, passes each wire event to
 * handle(), runs the timers and then calls the PeerEvents handler from the pending_ queue. state_
 * decides which calls and packets are accepted, and close() leads back to Closed from any state.
 */
#include "platform/peer_network.h"

#include <algorithm>
#include <random>

#include "platform/clock.h"

namespace platform {
namespace {

// Order 0 is the player that founded the session, 0x00010000; the first joiner gets 0x00010001.
constexpr uint32_t kFirstPlayerId = 0x0001'0000;  // player id = this + join order
constexpr uint32_t kPendingLinkLimitMs = 10000;   // an unidentified link is dropped after this
constexpr uint32_t kAnnouncedLimitMs = 10000;     // an announced player that never linked is forgotten
// What a link may hold while it waits for the host to announce its player: a joiner sends a few
// packets before that (its information, the session's first commands), never more than this.
constexpr size_t kHeldPacketLimit = 64;
constexpr size_t kHeldByteLimit = 128 * 1024;
constexpr size_t kHeldTotalLimit = 512 * 1024;  // all waiting links together
// Enumeration answers: at most this many in a window per source address.
constexpr uint32_t kQueryWindowMs = 1000;
constexpr uint32_t kQueryAnswersPerWindow = 4;
constexpr uint32_t kSyncWaitStepMs = 10;

// Goes by the wrapping difference, so a deadline just before the counter's wrap works: at
// 0xFFFFFFF0 and now 0x10 differ by 32 and the time has come, though now is the smaller number.
// This holds while the two are less than 2^31 ms apart, about 24 days.
bool due(uint32_t now, uint32_t at) { return static_cast<int32_t>(now - at) >= 0; }

// SplitMix64: the state moves on by a fixed odd step and the output is a mix of it. This one
// generator supplies session instances, join tokens and the first query number.
uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E37'79B9'7F4A'7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::string PeerAddress::text() const {
    return std::to_string(ipv4 >> 24) + "." + std::to_string((ipv4 >> 16) & 0xFF) + "." +
           std::to_string((ipv4 >> 8) & 0xFF) + "." + std::to_string(ipv4 & 0xFF) + ":" + std::to_string(port);
}

std::optional<uint32_t> parseIpv4(const std::string& text) {
    uint32_t value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
        uint32_t part = 0;
        size_t digits = 0;
        // Reads a fourth digit so that the test below can refuse it; stopping there also keeps
        // part from overflowing.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            part = part * 10 + static_cast<uint32_t>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (part > 255 || digits > 3) return std::nullopt;
        value = value << 8 | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != text.size()) return std::nullopt;
    return value;
}

const char* peerResultText(PeerResult result) {
    switch (result) {
        case PeerResult::Ok: return "ok";
        case PeerResult::NotInitialised: return "not initialised";
        case PeerResult::Busy: return "busy";
        case PeerResult::Unavailable: return "provider unavailable";
        case PeerResult::InvalidArgument: return "invalid argument";
        case PeerResult::InvalidPlayer: return "invalid player";
        case PeerResult::NoHost: return "no host";
        case PeerResult::WrongApplication: return "wrong application";
        case PeerResult::SessionFull: return "session full";
        case PeerResult::NotHost: return "not the host";
        case PeerResult::TimedOut: return "timed out";
        case PeerResult::Cancelled: return "cancelled";
        case PeerResult::ConnectionLost: return "connection lost";
        case PeerResult::Failed: return "failed";
    }
    return "unknown";
}

Peer::Peer(std::unique_ptr<PeerWire> wire) : wire_(std::move(wire)) {
    std::random_device device;
    randomState_ = static_cast<uint64_t>(device()) << 32 | device();
}

Peer::~Peer() { close(); }

uint32_t Peer::now() const { return timeGetTime(); }

// events is kept as a pointer, so the handler must live until close() has cleared it. A second
// call without a close() between gives Busy.
PeerResult Peer::initialise(PeerEvents& events) {
    if (state_ != State::Closed) return PeerResult::Busy;
    if (!wire_) return PeerResult::NotInitialised;
    events_ = &events;
    state_ = State::Idle;
    return PeerResult::Ok;
}

bool Peer::providerAvailable(PeerProvider provider) const {
    return state_ != State::Closed && provider == PeerProvider::TcpIp;
}

// Clears what belongs to one session. The wire, the enumeration, the queued events and localData_
// stay, so information set beforehand goes into the next join and events already queued are still
// delivered.
void Peer::resetSession() {
    members_.clear();
    pendingLinks_.clear();
    heldWhileJoining_.clear();
    connecting_ = {};
    localId_ = hostId_ = 0;
    localOrder_ = highestOrder_ = 0;
    localToken_ = 0;
    maxPlayers_ = 0;
    sessionName_.clear();
    instance_ = {};
}

// The leaves must be sent before the wire closes, which flushes them. Clearing events_ stops the
// dispatch loop in doWork() when a handler calls this; events still queued are discarded.
void Peer::close() {
    if (state_ == State::Closed) return;
    if (state_ == State::InSession) {
        const std::vector<uint8_t> leave = encodeBare(LinkPacketKind::Leave);
        for (const Member& member : members_)
            if (member.linkUp) wire_->send(member.link, leave, true);
    }
    if (wireOpen_) wire_->close();
    wireOpen_ = false;
    enumeration_ = {};
    resetSession();
    pending_.clear();
    localData_.clear();
    state_ = State::Closed;
    events_ = nullptr;
}

uint16_t Peer::sessionPort() const { return wireOpen_ ? wire_->port() : 0; }

PeerResult Peer::host(const PeerHostSettings& settings) {
    if (state_ == State::Closed) return PeerResult::NotInitialised;
    if (state_ != State::Idle) return PeerResult::Busy;
    if (settings.provider != PeerProvider::TcpIp) return PeerResult::Unavailable;
    if (settings.maxPlayers > kPeerPlayerLimit) return PeerResult::InvalidArgument;
    if (!wireOpen_ && !wire_->open(settings.port)) return PeerResult::Failed;
    wireOpen_ = true;
    resetSession();
    application_ = settings.application;
    // Each draw fills eight bytes, lowest first, so the size of instance_ has to be a multiple of
    // eight.
    for (size_t i = 0; i < instance_.size(); i += 8) {
        const uint64_t bits = splitMix(randomState_);
        for (size_t b = 0; b < 8; ++b) instance_[i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    sessionName_ = settings.sessionName.substr(0, std::min(settings.sessionName.find('\0'), kPeerSessionNameLimit));
    maxPlayers_ = settings.maxPlayers == 0 ? kPeerPlayerLimit : settings.maxPlayers;
    localOrder_ = highestOrder_ = 0;
    localId_ = hostId_ = kFirstPlayerId;
    state_ = State::InSession;
    queue({.kind = Event::Kind::Create, .player = {localId_, true, true}});
    return PeerResult::Ok;
}

// Only sets the enumeration up; runTimers() sends the queries and handleDatagram() takes the
// answers. It may run beside a session or a join, but one at a time. An empty host name asks by
// broadcast.
PeerResult Peer::enumerateHosts(const PeerEnumSettings& settings) {
    if (state_ == State::Closed) return PeerResult::NotInitialised;
    if (settings.provider != PeerProvider::TcpIp) return PeerResult::Unavailable;
    if (enumeration_.active) return PeerResult::Busy;
    PeerAddress target{kBroadcastIpv4, settings.port};
    if (!settings.hostName.empty()) {
        const std::optional<PeerAddress> resolved = wire_->resolve(settings.hostName, settings.port);
        if (!resolved) return PeerResult::NoHost;
        target = *resolved;
    }
    if (!wire_->openEnumeration()) return PeerResult::Failed;
    enumeration_.active = true;
    enumeration_.settings = settings;
    enumeration_.settings.retryMs = std::max<uint32_t>(settings.retryMs, 10);
    enumeration_.target = target;
    // firstNumber itself is never sent: runTimers() counts up before each query, so the numbers in
    // use start one above it.
    enumeration_.firstNumber = enumeration_.number = static_cast<uint32_t>(splitMix(randomState_));
    enumeration_.lastSent = now() - enumeration_.settings.retryMs;  // the first query goes at the next pump
    return PeerResult::Ok;
}

void Peer::cancelEnumeration() { enumeration_.active = false; }

// Opens a link to the host and leaves the rest to handleConnected() and handleHostReply(). With
// synchronous set it pumps the wire itself until the join succeeds, fails or reaches its deadline.
// No handler is called meanwhile; the queued events, ConnectComplete among them, come with the
// next doWork().
PeerResult Peer::connect(const PeerAddress& hostAddress, const PeerIdentity& application, bool synchronous,
                         uint32_t timeoutMs) {
    if (state_ == State::Closed) return PeerResult::NotInitialised;
    if (state_ != State::Idle) return PeerResult::Busy;
    if (!wireOpen_ && !wire_->open(0)) return PeerResult::Failed;
    wireOpen_ = true;
    resetSession();
    const LinkId link = wire_->connect(hostAddress);
    if (link == 0) return PeerResult::NoHost;
    application_ = application;
    connecting_.hostLink = link;
    connecting_.hostAddress = hostAddress;
    connecting_.application = application;
    connecting_.deadline = now() + timeoutMs;
    state_ = State::Connecting;
    if (!synchronous) return PeerResult::Ok;
    std::vector<WireEvent> events;
    while (state_ == State::Connecting) {
        events.clear();
        wire_->poll(events, kSyncWaitStepMs);
        for (WireEvent& event : events) handle(event);
        runTimers();
    }
    return connecting_.result;
}

void Peer::cancelConnect() {
    if (state_ == State::Connecting) completeConnect(PeerResult::Cancelled);
}

void Peer::cancelAll() {
    cancelEnumeration();
    cancelConnect();
}

// Ends a join with its outcome. A failure drops the links, clears the session and returns to Idle,
// so a new attempt can follow. Success creates the players.
void Peer::completeConnect(PeerResult result) {
    connecting_.done = true;
    connecting_.result = result;
    if (result != PeerResult::Ok) {
        if (connecting_.hostLink) wire_->disconnect(connecting_.hostLink);
        // The host is a member too once it has accepted; its link was dropped just above, so it is
        // passed over.
        for (const Member& member : members_)
            if (member.link && member.link != connecting_.hostLink) wire_->disconnect(member.link);
        for (const auto& [link, pending] : pendingLinks_) wire_->disconnect(link);
        // resetSession() clears connecting_, but a synchronous connect() still has to read the
        // result from it.
        const Connecting finished = connecting_;
        resetSession();
        connecting_ = finished;
        state_ = State::Idle;
        queue({.kind = Event::Kind::ConnectComplete, .result = result});
        return;
    }
    // Set before anything is queued: in Connecting, queue() would put the events among the held
    // ones.
    state_ = State::InSession;
    // Every player in join order, this one among them, then the outcome, then what arrived meanwhile.
    std::vector<std::pair<uint32_t, uint32_t>> order;  // (join order, id)
    order.emplace_back(localOrder_, localId_);
    for (Member& member : members_)
        if (member.linkUp && !member.created) {  // those created meanwhile are among the held events
            member.created = true;
            order.emplace_back(member.order, member.id);
        }
    std::sort(order.begin(), order.end());
    for (const auto& [joinOrder, id] : order)
        queue({.kind = Event::Kind::Create, .player = {id, id == localId_, id == hostId_}});
    queue({.kind = Event::Kind::ConnectComplete, .result = result});
    std::vector<Event> held = std::move(heldWhileJoining_);
    heldWhileJoining_.clear();
    for (Event& event : held) queue(std::move(event));
}

// Ok means the packet was handed over, not that it arrived. A message to oneself is queued as a
// Receive event and not handled on the spot, so a handler may send from within onReceive. The
// no-loopback flag counts for messages to all players; one addressed to the own id is delivered
// regardless.
PeerResult Peer::sendTo(PeerPlayerId to, std::span<const uint8_t> message, uint32_t flags) {
    if (state_ != State::InSession) return state_ == State::Closed ? PeerResult::NotInitialised : PeerResult::Failed;
    if (message.empty() || message.size() > kPeerMessageLimit) return PeerResult::InvalidArgument;
    const bool reliable = (flags & kPeerSendGuaranteed) != 0;
    const std::vector<uint8_t> packet = encodeData(message);
    const auto loopback = [&] {
        queue({.kind = Event::Kind::Receive, .player = {localId_, true, isHost()},
               .bytes = std::vector<uint8_t>(message.begin(), message.end())});
    };
    if (to == kPeerAllPlayers) {
        for (const Member& member : members_)
            if (member.created) sendToMember(member, packet, reliable);
        if (!(flags & kPeerSendNoLoopback)) loopback();
        return PeerResult::Ok;
    }
    if (to == localId_) {
        loopback();
        return PeerResult::Ok;
    }
    const Member* member = findMember(to);
    if (!member || !member->created) return PeerResult::InvalidPlayer;
    sendToMember(*member, packet, reliable);
    return PeerResult::Ok;
}

void Peer::sendToMember(const Member& member, std::span<const uint8_t> packet, bool reliable) {
    if (member.linkUp) wire_->send(member.link, packet, reliable);
}

// Before a session the block is just stored: it travels in the join request, or in the accept that
// a host sends. In a session the other players are told reliably, and the local handler gets an
// event too.
PeerResult Peer::setPeerInfo(std::span<const uint8_t> data) {
    if (state_ == State::Closed) return PeerResult::NotInitialised;
    if (data.size() > kPeerDataLimit) return PeerResult::InvalidArgument;
    localData_.assign(data.begin(), data.end());
    if (state_ == State::InSession) {
        const std::vector<uint8_t> packet = encodePeerInfo(localData_);
        for (const Member& member : members_)
            if (member.created) sendToMember(member, packet, true);
        queuePlayer(Event::Kind::PeerInfo, localId_);
    }
    return PeerResult::Ok;
}

PeerResult Peer::getPeerInfo(PeerPlayerId id, std::vector<uint8_t>& data, PeerPlayerInfo* info) const {
    if (state_ != State::InSession) return state_ == State::Closed ? PeerResult::NotInitialised : PeerResult::Failed;
    const std::vector<uint8_t>* block = &localData_;
    if (id != localId_) {
        const Member* member = findMember(id);
        if (!member || !member->created) return PeerResult::InvalidPlayer;
        block = &member->data;
    }
    data = *block;
    if (info) *info = {id, id == localId_, id == hostId_};
    return PeerResult::Ok;
}

PeerResult Peer::terminateSession() {
    if (state_ != State::InSession) return state_ == State::Closed ? PeerResult::NotInitialised : PeerResult::Failed;
    if (!isHost()) return PeerResult::NotHost;
    const std::vector<uint8_t> packet = encodeBare(LinkPacketKind::Terminate);
    for (const Member& member : members_)
        if (member.linkUp) wire_->send(member.link, packet, true);
    endSession();
    return PeerResult::Ok;
}

// Every player is destroyed (this one last), the session ends and the links go.
void Peer::endSession() {
    // The events are queued while localId_ and hostId_ still hold, as resetSession() wipes them.
    // The state stays Terminated until close(), so host() and connect() answer Busy until then.
    // References to members are dead after this.
    for (Member& member : members_) {
        if (member.created) queuePlayer(Event::Kind::Destroy, member.id);
        if (member.link) wire_->disconnect(member.link);
    }
    for (const auto& [link, pending] : pendingLinks_) wire_->disconnect(link);
    queuePlayer(Event::Kind::Destroy, localId_);
    queue({.kind = Event::Kind::Terminated});
    resetSession();
    state_ = State::Terminated;
}

size_t Peer::heldForUnidentifiedLinks() const {
    size_t bytes = 0;
    for (const auto& [link, pending] : pendingLinks_) bytes += pending.heldBytes;
    return bytes;
}

// Destroys the PendingLink, so a caller holding a reference to it must not use it afterwards.
void Peer::dropPendingLink(LinkId link) {
    wire_->disconnect(link);
    pendingLinks_.erase(link);
}

std::vector<PeerPlayerId> Peer::players() const {
    std::vector<std::pair<uint32_t, uint32_t>> order;
    if (state_ != State::InSession) return {};
    order.emplace_back(localOrder_, localId_);
    for (const Member& member : members_)
        if (member.created) order.emplace_back(member.order, member.id);
    std::sort(order.begin(), order.end());
    std::vector<PeerPlayerId> ids;
    for (const auto& [joinOrder, id] : order) ids.push_back(id);
    return ids;
}

// Every link this joiner opened is up (players announced later link to it themselves).
bool Peer::meshLinksUp() const {
    return std::all_of(members_.begin(), members_.end(), [](const Member& m) { return m.linkUp || m.link == 0; });
}

uint32_t Peer::playerCount() const {
    uint32_t count = 1;
    for (const Member& member : members_) count += member.created ? 1 : 0;
    return count;
}

Peer::Member* Peer::findMember(uint32_t id) {
    for (Member& member : members_)
        if (member.id == id) return &member;
    return nullptr;
}

const Peer::Member* Peer::findMember(uint32_t id) const {
    for (const Member& member : members_)
        if (member.id == id) return &member;
    return nullptr;
}

// Members that are announced but not linked have link 0, so 0 must not match.
Peer::Member* Peer::memberOnLink(LinkId link) {
    for (Member& member : members_)
        if (member.link == link && link != 0) return &member;
    return nullptr;
}

// Puts an event where doWork() will find it. ConnectComplete and HostFound pass even while
// joining: the first ends the wait, the second belongs to the enumeration and not to the session.
void Peer::queue(Event event) {
    // While joining, what arrives waits until the players have been created.
    if (state_ == State::Connecting && event.kind != Event::Kind::ConnectComplete &&
        event.kind != Event::Kind::HostFound) {
        heldWhileJoining_.push_back(std::move(event));
        return;
    }
    pending_.push_back(std::move(event));
}

void Peer::queuePlayer(Event::Kind kind, PeerPlayerId id) { queue({.kind = kind, .player = {id, id == localId_, id == hostId_}}); }

// The wire is polled at least once, even with a slice of 0, and again as long as events come and
// the slice lasts. Dispatch has no time limit: it runs until the queue is empty, events added by
// handlers included.
void Peer::doWork(uint32_t timeSliceMs) {
    if (state_ == State::Closed) return;
    const uint32_t start = now();
    std::vector<WireEvent> events;
    if (wireOpen_ || enumeration_.active) {
        do {
            events.clear();
            wire_->poll(events, 0);
            for (WireEvent& event : events) {
                handle(event);
                if (state_ == State::Closed) return;
            }
        } while (!events.empty() && now() - start < timeSliceMs);
    }
    runTimers();
    // One at a time: a handler may send (adding loopback events) or close the peer.
    while (!pending_.empty() && events_) {
        // Taken out first: a handler may close the peer, which clears pending_, and the event must
        // survive that.
        Event event = std::move(pending_.front());
        pending_.pop_front();
        dispatch(event);
    }
}

void Peer::dispatch(Event& event) {
    PeerEvents& to = *events_;
    switch (event.kind) {
        case Event::Kind::Receive: to.onReceive(event.player.id, event.bytes); break;
        case Event::Kind::Create: to.onCreatePlayer(event.player); break;
        case Event::Kind::Destroy: to.onDestroyPlayer(event.player.id); break;
        case Event::Kind::PeerInfo: to.onPeerInfoChanged(event.player.id); break;
        case Event::Kind::HostMigrated: to.onHostMigrated(event.player.id); break;
        case Event::Kind::Terminated: to.onSessionTerminated(); break;
        case Event::Kind::ConnectComplete: to.onConnectComplete(event.result); break;
        case Event::Kind::HostFound: to.onHostFound(event.found); break;
    }
}

// Called at each pump, by doWork() and by a synchronous connect(). The deadlines for joins,
// unidentified links and announced players are checked here, so they pass only while someone
// pumps.
void Peer::runTimers() {
    const uint32_t time = now();
    if (enumeration_.active && due(time, enumeration_.lastSent + enumeration_.settings.retryMs)) {
        // Set to the present time and not moved on by retryMs, so a long gap between pumps costs
        // one query, not a burst.
        enumeration_.lastSent = time;
        ++enumeration_.number;
        wire_->sendDatagram(enumeration_.target,
                            encodeEnumQuery({enumeration_.settings.application, enumeration_.number}));
    }
    // This may empty pendingLinks_ and members_, so it comes before the steps that walk them.
    if (state_ == State::Connecting && due(time, connecting_.deadline)) completeConnect(PeerResult::TimedOut);
    for (auto it = pendingLinks_.begin(); it != pendingLinks_.end();) {
        if (due(time, it->second.since + kPendingLinkLimitMs)) {
            wire_->disconnect(it->first);
            it = pendingLinks_.erase(it);
        } else {
            ++it;
        }
    }
    // Such a member has had no Create, so it goes without a Destroy. Until then its seat counts as
    // taken, as handleJoinRequest() looks at members_.size().
    std::erase_if(members_, [&](const Member& member) {
        return !member.created && member.link == 0 && state_ == State::InSession &&
               due(time, member.announcedAt + kAnnouncedLimitMs);
    });
}

void Peer::handle(WireEvent& event) {
    switch (event.kind) {
        case WireEvent::Kind::Connected: handleConnected(event.link); break;
        case WireEvent::Kind::Disconnected: handleDisconnected(event.link); break;
        case WireEvent::Kind::Received: handleReceived(event.link, event.bytes, event.reliable); break;
        case WireEvent::Kind::Datagram: handleDatagram(event.from, event.bytes); break;
    }
}

// Three cases meet here: the joiner's link to the host, its links to other members, and links
// opened by others. The last are kept as unidentified only in a session; in another state they are
// dropped.
void Peer::handleConnected(LinkId link) {
    if (state_ == State::Connecting && link == connecting_.hostLink && !connecting_.accepted) {
        wire_->send(link, encodeJoinRequest({connecting_.application, localData_}), true);
        return;
    }
    if (Member* member = memberOnLink(link)) {
        // A link this joiner opened to a member: present the id and token, then it carries traffic.
        wire_->send(link, encodeMeshHello({instance_, localId_, localToken_}), true);
        // The hello has to be the first packet on the link, and sendToMember() skips members
        // without this flag, so it is set only after the hello is sent.
        member->linkUp = true;
        if (state_ == State::Connecting && meshLinksUp()) completeConnect(PeerResult::Ok);
        return;
    }
    if (state_ == State::InSession) pendingLinks_[link] = {.since = now()};
    else wire_->disconnect(link);
}

// While joining, a lost host link means that no host was reached if it had not accepted yet, and a
// lost connection if it had. Otherwise the player on the link, if known, leaves the session.
void Peer::handleDisconnected(LinkId link) {
    if (state_ == State::Connecting && link == connecting_.hostLink) {
        completeConnect(connecting_.accepted ? PeerResult::ConnectionLost : PeerResult::NoHost);
        return;
    }
    pendingLinks_.erase(link);
    if (Member* member = memberOnLink(link)) {
        member->link = 0;
        member->linkUp = false;
        removeMember(member->id);
    }
}

// Takes a member out, tells the handler if the player had been created, and settles what hangs on
// it: the outcome of the join while connecting, the choice of a new host in a session. Pointers
// into members_ are invalid afterwards.
void Peer::removeMember(uint32_t id) {
    Member* member = findMember(id);
    if (!member) return;
    const bool created = member->created;
    if (member->link) wire_->disconnect(member->link);
    members_.erase(members_.begin() + (member - members_.data()));
    if (created) queuePlayer(Event::Kind::Destroy, id);  // held with its creation while joining
    if (state_ == State::Connecting) {
        // A member that left before this joiner linked to it; the host leaving fails the join.
        if (id == hostId_) completeConnect(PeerResult::ConnectionLost);
        else if (meshLinksUp()) completeConnect(PeerResult::Ok);
        return;
    }
    if (state_ != State::InSession || id != hostId_) return;
    // The earliest-joined remaining player becomes the host; every peer reaches the same answer.
    uint32_t bestOrder = localOrder_;
    // With local order 2 and remaining members 1 and 3, member 1 wins. Players not yet created do
    // not stand.
    uint32_t best = localId_;
    for (const Member& other : members_)
        if (other.created && other.order < bestOrder) {
            bestOrder = other.order;
            best = other.id;
        }
    hostId_ = best;
    queuePlayer(Event::Kind::HostMigrated, best);
}

// The member test comes first because the host becomes a member on acceptance while the state may
// still be Connecting; the other way round, its later packets would be read as join replies.
// Packets on links that fit no case are ignored.
void Peer::handleReceived(LinkId link, std::vector<uint8_t>& bytes, bool reliable) {
    if (Member* member = memberOnLink(link); member && member->linkUp) {
        handleMemberPacket(*member, bytes, reliable);
        return;
    }
    if (state_ == State::Connecting && link == connecting_.hostLink) {
        handleHostReply(bytes);
        return;
    }
    if (pendingLinks_.count(link)) handlePendingPacket(link, bytes, reliable);
}

// Reads the answer to the join request. Anything that is neither a refusal nor an accept fails the
// join. An accept sets this player's identity and opens a link to each listed member except the
// host; the join completes when these are up, or at once if the host is the only member.
void Peer::handleHostReply(std::span<const uint8_t> bytes) {
    if (const std::optional<JoinRefusal> refusal = decodeJoinRefused(bytes)) {
        completeConnect(*refusal == JoinRefusal::SessionFull        ? PeerResult::SessionFull
                        : *refusal == JoinRefusal::WrongApplication ? PeerResult::WrongApplication
                        : *refusal == JoinRefusal::NotHost          ? PeerResult::NotHost
                                                                    : PeerResult::Failed);
        return;
    }
    std::optional<JoinAccept> accept = decodeJoinAccept(bytes);
    if (!accept) {
        completeConnect(PeerResult::Failed);
        return;
    }
    connecting_.accepted = true;
    instance_ = accept->instance;
    localId_ = accept->yourId;
    localOrder_ = accept->yourOrder;
    localToken_ = accept->yourToken;
    hostId_ = accept->hostId;
    maxPlayers_ = accept->maxPlayers;
    sessionName_ = accept->sessionName;
    highestOrder_ = localOrder_;
    for (MemberRecord& record : accept->members) {
        Member member;
        member.id = record.id;
        member.order = record.order;
        member.data = std::move(record.data);
        // Kept up on joiners too, so if this peer becomes host, its next join order lies above
        // those it knows of.
        highestOrder_ = std::max(highestOrder_, record.order);
        if (record.id == hostId_) {
            member.address = connecting_.hostAddress;
            member.link = connecting_.hostLink;
            member.linkUp = true;
        } else {
            member.address = {record.ipv4, record.port};
            member.link = wire_->connect(member.address);  // 0: unreachable, left out
        }
        members_.push_back(std::move(member));
    }
    // Link 0 stands for an announced player still expected to connect, so unreachable ones must
    // not stay in the list with it.
    std::erase_if(members_, [](const Member& m) { return m.link == 0; });
    std::sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.order < b.order; });
    if (meshLinksUp()) completeConnect(PeerResult::Ok);
}

// Handles a link whose player is not known yet. Its first packet must be a join request, or a
// hello for this session with an id other than the own one; packets after a hello are kept until
// the host's announcement confirms it.
void Peer::handlePendingPacket(LinkId link, std::vector<uint8_t>& bytes, bool reliable) {
    PendingLink& pending = pendingLinks_[link];
    // The 65th held packet ends the link, as does one that would pass 128 KiB for this link or 512
    // KiB over all waiting links.
    if (pending.helloSeen) {
        // Waiting for the host to announce the player: keep its packets in order, within limits.
        if (pending.held.size() >= kHeldPacketLimit || pending.heldBytes + bytes.size() > kHeldByteLimit ||
            heldForUnidentifiedLinks() + bytes.size() > kHeldTotalLimit) {
            dropPendingLink(link);
            return;
        }
        pending.heldBytes += bytes.size();
        pending.held.emplace_back(std::move(bytes), reliable);
        return;
    }
    const std::optional<LinkPacketKind> kind = linkPacketKind(bytes);
    if (kind == LinkPacketKind::JoinRequest) {
        handleJoinRequest(link, bytes);
        return;
    }
    if (kind == LinkPacketKind::MeshHello) {
        if (const std::optional<MeshHello> hello = decodeMeshHello(bytes);
            hello && hello->instance == instance_ && hello->id != localId_) {
            // Set before acceptHello(), which may take the entry out of the map and leave pending
            // dangling.
            pending.helloSeen = true;
            pending.hello = *hello;
            if (!acceptHello(link, *hello) && pendingLinks_.count(link) && findMember(hello->id)) {
                // Announced with another token: a false identity.
                dropPendingLink(link);
            }
            return;
        }
    }
    // Anything else on an unidentified link is refused with the link.
    dropPendingLink(link);
}

// Accepts a hello whose id the host has announced with the same token; false when not (yet).
bool Peer::acceptHello(LinkId link, const MeshHello& hello) {
    // No member yet means the announcement may still be on its way: it comes over the host's link,
    // and the hello can overtake it. A member already linked or created cannot be claimed again.
    Member* member = findMember(hello.id);
    if (!member || member->link != 0 || member->token != hello.token || member->created) return false;
    // Moved out and erased first: the link belongs to the member from here on, and the held
    // packets are replayed from the local copy.
    PendingLink pending = std::move(pendingLinks_[link]);
    pendingLinks_.erase(link);
    member->link = link;
    member->linkUp = true;
    member->created = true;
    const uint32_t id = member->id;
    queue({.kind = Event::Kind::Create, .player = {id, false, id == hostId_}});
    for (auto& [packet, reliable] : pending.held) {
        // Looked up anew for each packet: a Leave removes the member, and an insertion into
        // members_ can move it.
        Member* current = findMember(id);
        if (!current) break;
        handleMemberPacket(*current, packet, reliable);
    }
    return true;
}

// Runs after an announcement, on a copy of the waiting hellos, since accepting or dropping one
// erases it from pendingLinks_. Hellos whose player is still unannounced go on waiting until their
// time runs out.
void Peer::checkPendingHellos() {
    std::vector<std::pair<LinkId, MeshHello>> waiting;
    for (const auto& [link, pending] : pendingLinks_)
        if (pending.helloSeen) waiting.emplace_back(link, pending.hello);
    for (const auto& [link, hello] : waiting) {
        if (acceptHello(link, hello)) continue;
        const Member* member = findMember(hello.id);
        if (member && (member->token != hello.token || member->link != 0)) dropPendingLink(link);
    }
}

// Checks the request, gives the newcomer its order, id and token, sends it the accept and
// announces it to the other players. Here the newcomer is a full member at once, as the link it
// asked on becomes its link to the host.
void Peer::handleJoinRequest(LinkId link, std::span<const uint8_t> bytes) {
    const std::optional<JoinRequest> request = decodeJoinRequest(bytes);
    const auto refuse = [&](JoinRefusal reason) {
        // Sent before the drop, as the ENet wire lets queued packets out before it disconnects.
        wire_->send(link, encodeJoinRefused(reason), true);
        dropPendingLink(link);
    };
    if (!request) return refuse(JoinRefusal::BadRequest);
    if (!isHost()) return refuse(JoinRefusal::NotHost);
    if (request->application != application_) return refuse(JoinRefusal::WrongApplication);
    // members_.size() + 1 also counts announced players whose link is not up, so their seats are
    // kept. With a limit of 4, three members beside the host fill the session.
    if (playerCount() >= maxPlayers_ || members_.size() + 1 >= maxPlayers_) return refuse(JoinRefusal::SessionFull);

    Member member;
    // Only counts up during a session, so this host does not hand out the id of a player who left
    // again.
    member.order = ++highestOrder_;
    member.id = kFirstPlayerId + member.order;
    // Goes to the newcomer in the accept and to the others in PlayerAdded; acceptHello() on their
    // side compares the two.
    member.token = splitMix(randomState_);
    member.address = wire_->remoteAddress(link);
    member.data = request->data;
    member.link = link;
    member.linkUp = true;
    member.created = true;

    JoinAccept accept;
    accept.instance = instance_;
    accept.yourId = member.id;
    accept.yourOrder = member.order;
    accept.yourToken = member.token;
    accept.hostId = localId_;
    accept.maxPlayers = static_cast<uint16_t>(maxPlayers_);
    accept.sessionName = sessionName_;
    // The host's own record has no address, as the joiner uses the one it connected to. The token
    // field is 0 here and for the other members: their tokens are not passed on.
    accept.members.push_back({localId_, localOrder_, 0, 0, 0, localData_});
    for (const Member& other : members_)
        if (other.created) accept.members.push_back({other.id, other.order, other.address.ipv4, other.address.port, 0, other.data});
    // The link is a member's from now on; left in this map, it would be disconnected by
    // runTimers() after ten seconds.
    pendingLinks_.erase(link);
    wire_->send(link, encodeJoinAccept(accept), true);
    const std::vector<uint8_t> added =
        encodePlayerAdded({member.id, member.order, member.address.ipv4, member.address.port, member.token, member.data});
    for (const Member& other : members_)
        if (other.created) sendToMember(other, added, true);
    const uint32_t id = member.id;
    members_.push_back(std::move(member));
    queuePlayer(Event::Kind::Create, id);
}

// Acts on one packet from an identified player. A packet of unknown kind, or one that fails to
// decode, is ignored and the link stays. The member reference may be dead after PlayerAdded, Leave
// or Terminate, so the id is copied at the start.
void Peer::handleMemberPacket(Member& member, std::span<const uint8_t> bytes, bool reliable) {
    const uint32_t sender = member.id;
    const std::optional<LinkPacketKind> kind = linkPacketKind(bytes);
    if (!kind) return;
    switch (*kind) {
        case LinkPacketKind::Data:
            if (const auto message = decodeData(bytes))
                queue({.kind = Event::Kind::Receive, .player = {sender, false, sender == hostId_},
                       .bytes = std::vector<uint8_t>(message->begin(), message->end())});
            break;
        case LinkPacketKind::PeerInfo:
            if (std::optional<std::vector<uint8_t>> data = decodePeerInfo(bytes)) {
                member.data = std::move(*data);
                queuePlayer(Event::Kind::PeerInfo, sender);
            }
            break;
        case LinkPacketKind::PlayerAdded: {
            // Only the host announces players; a known id or join order is refused.
            if (sender != hostId_ || !reliable) break;
            std::optional<MemberRecord> record = decodePlayerAdded(bytes);
            if (!record || record->id == localId_ || findMember(record->id) || record->order == localOrder_) break;
            if (std::any_of(members_.begin(), members_.end(), [&](const Member& m) { return m.order == record->order; }))
                break;
            // link stays 0 and created false until the player's own hello arrives with this token;
            // the Create event waits for that.
            Member added;
            added.id = record->id;
            added.order = record->order;
            added.address = {record->ipv4, record->port};
            added.token = record->token;
            added.data = std::move(record->data);
            added.announcedAt = now();
            highestOrder_ = std::max(highestOrder_, added.order);
            // Goes before the first member with a higher order, so members_ stays sorted: 5 lands
            // between 3 and 7.
            const auto at = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.order > added.order; });
            members_.insert(at, std::move(added));
            // The player's hello may have come before this announcement, with packets held behind
            // it.
            checkPendingHellos();
            break;
        }
        case LinkPacketKind::Leave:
            if (decodeBare(bytes, LinkPacketKind::Leave)) removeMember(sender);
            break;
        case LinkPacketKind::Terminate:
            if (decodeBare(bytes, LinkPacketKind::Terminate) && sender == hostId_ && state_ == State::InSession)
                endSession();
            break;
        default:
            break;  // join packets have no place on a member's link
    }
}

// Admits an answer to the address: at most a few a second from each, and from a bounded number
// of addresses (a flood of made-up sources finds the table full and goes unanswered).
bool Peer::admitQuery(const PeerAddress& from) {
    // The window opens with the first query and does not slide: four queries within 1000 ms are
    // answered, the fifth is not. Once the window is over, its slot is free for any address. Ports
    // are not compared, so programs behind one address share a window.
    const uint32_t time = now();
    QuerySource* free = nullptr;
    for (QuerySource& source : querySources_) {
        const bool current = source.answered > 0 && time - source.since < kQueryWindowMs;
        if (current && source.ipv4 == from.ipv4) {
            if (source.answered >= kQueryAnswersPerWindow) return false;
            ++source.answered;
            return true;
        }
        if (!current && !free) free = &source;
    }
    if (!free) return false;
    *free = {from.ipv4, time, 1};
    return true;
}

// Serves both ends of an enumeration: a host answers queries for its application, and an asker
// turns answers into HostFound events. What decodes as neither is dropped.
void Peer::handleDatagram(const PeerAddress& from, std::span<const uint8_t> bytes) {
    if (const std::optional<EnumQuery> query = decodeEnumQuery(bytes)) {
        // Nothing goes back to an address no query can come from.
        if (!isHost() || query->application != application_ || from.port == 0 || from.ipv4 == 0 ||
            from.ipv4 == kBroadcastIpv4 || !admitQuery(from))
            return;
        EnumAnswer answer;
        answer.application = application_;
        answer.number = query->number;
        answer.instance = instance_;
        answer.maxPlayers = static_cast<uint16_t>(maxPlayers_);
        answer.currentPlayers = static_cast<uint16_t>(playerCount());
        answer.sessionName = sessionName_;
        wire_->answerDatagram(from, encodeEnumAnswer(answer));
        return;
    }
    const std::optional<EnumAnswer> answer = decodeEnumAnswer(bytes);
    if (!answer || !enumeration_.active || answer->application != enumeration_.settings.application) return;
    // Only answers to this enumeration's own queries count.
    if (answer->number - enumeration_.firstNumber > enumeration_.number - enumeration_.firstNumber ||
        answer->number == enumeration_.firstNumber)
        return;
    // The subtraction above wraps, so the test also holds across the end of the number range: with
    // firstNumber 0xFFFFFFFE and number 1, the answers 0xFFFFFFFF, 0 and 1 pass.
    PeerFoundHost found;
    found.instance = answer->instance;
    found.sessionName = answer->sessionName;
    found.maxPlayers = answer->maxPlayers;
    found.currentPlayers = answer->currentPlayers;
    // The ENet wire answers from the session port, so this address can go straight into connect().
    found.hostAddress = from;
    queue({.kind = Event::Kind::HostFound, .found = std::move(found)});
}

}  // namespace platform
