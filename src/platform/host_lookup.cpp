/*
 * Sends ICMP echoes, resolves names to IPv4 addresses and lists this machine's own. echoService
 * hands out the system service or the replacement installed last; the system service and the fake
 * both try dotted text before looking a name up. Addresses are held as 32-bit numbers in host byte
 * order and swapped only where they enter or leave a socket structure.
 */
#include "platform/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <algorithm>
#include "platform/clock.h"
#include "platform/peer_wire.h"

namespace platform {
namespace {

// Ones' complement sum of big-endian 16-bit words, an odd last byte counting as the high half of a
// word. Carries are folded back until none is left, as one fold can produce another: 0x1FFFF gives
// 0x10000, then 1. An echo request with sequence 1 sums to 0x0801, so the result is 0xF7FE.
uint16_t internetChecksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size & 1) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// A datagram socket for echo with the echo's options; -1 when it cannot be had.
int openEchoSocket(int protocol) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, protocol);
    if (fd < 0) return -1;
    const int timeToLive = kEchoTimeToLive;
    if (::setsockopt(fd, IPPROTO_IP, IP_TTL, &timeToLive, sizeof timeToLive) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Echo through a datagram ICMP socket, which Linux allows to the groups in
// net.ipv4.ping_group_range without privileges.
class SystemEchoService final : public EchoService {
public:
    bool initialised() override {
        // The permission is probed once by opening a socket and the answer kept; call_once makes
        // concurrent first callers wait for it.
        std::call_once(probed_, [this] {
            const int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
            permitted_ = probe >= 0;
            if (probe >= 0) ::close(probe);
        });
        return permitted_;
    }

    std::optional<uint32_t> lookup(const std::string& name) override { return lookupIpv4(name); }

    EchoOutcome echo(uint32_t ipv4, uint32_t timeoutMs) override {
        if (!initialised()) return {};
        const int fd = openEchoSocket(IPPROTO_ICMP);
        if (fd < 0) return {};
        // The counter is shared by all callers of the service and cut to 16 bits, so after 65535
        // comes 0; the number tells this echo's reply from an earlier one's.
        const uint16_t sequence = static_cast<uint16_t>(++sequence_);
        // Type 8 (echo request), code 0, checksum, identifier (the kernel puts its own), sequence.
        uint8_t request[8] = {8, 0, 0, 0, 0, 0, static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence)};
        // Taken while the two checksum bytes are still zero, as the ICMP checksum requires.
        const uint16_t sum = internetChecksum(request, sizeof request);
        request[2] = static_cast<uint8_t>(sum >> 8);
        request[3] = static_cast<uint8_t>(sum);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(ipv4);
        const uint32_t start = timeGetTime();
        EchoOutcome outcome;
        if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
            static_cast<ssize_t>(sizeof request)) {
            // Each turn waits only for what is left of the time-out, so unrelated packets can't
            // extend it. The unsigned subtraction stays right when the clock wraps: from
            // 0xFFFFFFF0 to 0x10 is 32 ms. A time-out of 0 sends the request but doesn't wait.
            for (;;) {
                const uint32_t spent = timeGetTime() - start;
                if (spent >= timeoutMs) break;
                pollfd waiting{fd, POLLIN, 0};
                if (::poll(&waiting, 1, static_cast<int>(timeoutMs - spent)) <= 0) break;
                uint8_t reply[256];
                const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
                // Covers a failed receive (-1) as well as a packet too short for the ICMP header.
                if (got < 8) continue;
                // The reply's ICMP header: type 0 (echo reply) and our sequence number.
                if (reply[0] == 0 && (reply[6] << 8 | reply[7]) == sequence) {
                    outcome.reply = true;
                    outcome.roundTripMs = timeGetTime() - start;
                    break;
                }
            }
        }
        ::close(fd);
        return outcome;
    }

private:
    std::once_flag probed_;
    bool permitted_ = false;
    std::atomic<uint32_t> sequence_{0};
};

SystemEchoService& systemEcho() {
    static SystemEchoService service;
    return service;
}

std::atomic<EchoService*> installed{nullptr};

}  // namespace

EchoService& echoService() {
    EchoService* service = installed.load();
    return service ? *service : systemEcho();
}

// Only the pointer is stored, so the replacement must stay alive until another or null is
// installed.
void setEchoService(EchoService* replacement) { installed.store(replacement); }

std::optional<int> echoSocketTimeToLive(bool icmp) {
    const int fd = openEchoSocket(icmp ? IPPROTO_ICMP : IPPROTO_UDP);
    if (fd < 0) return std::nullopt;
    int ttl = 0;
    socklen_t size = sizeof ttl;
    const bool read = ::getsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, &size) == 0;
    ::close(fd);
    if (!read) return std::nullopt;
    return ttl;
}

std::optional<uint32_t> lookupIpv4(const std::string& name) {
    if (const std::optional<uint32_t> dotted = parseIpv4(name)) return dotted;
    // c_str would end at an embedded NUL, and a shorter name than the one given would be resolved.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type is named so that getaddrinfo doesn't list the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<uint32_t> address;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            break;
        }
    ::freeaddrinfo(found);
    return address;
}

std::vector<uint32_t> localIpv4Addresses() {
    char name[1024] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
    std::vector<uint32_t> addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

std::string ipv4Text(uint32_t ipv4) {
    // PeerAddress writes the port after a colon; cutting at the last colon leaves the address.
    const std::string text = PeerAddress{ipv4, 0}.text();
    return text.substr(0, text.rfind(':'));
}

std::optional<uint32_t> FakeEchoService::lookup(const std::string& name) {
    if (const std::optional<uint32_t> dotted = parseIpv4(name)) return dotted;
    const auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

EchoOutcome FakeEchoService::echo(uint32_t ipv4, uint32_t timeoutMs) {
    // Recorded before the checks, so refused and unanswered echoes are listed too.
    echoed.push_back(ipv4);
    if (!available) return {};
    const auto it = replies.find(ipv4);
    // A round trip equal to the time-out still counts: with 80 ms allowed, 80 answers, while 81
    // sleeps 80 ms and gives no reply.
    if (it == replies.end() || it->second > timeoutMs) {
        sleepMs(timeoutMs);
        return {};
    }
    sleepMs(it->second);
    return {true, it->second};
}

}  // namespace platform
