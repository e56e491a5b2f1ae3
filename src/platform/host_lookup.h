#pragma once
// Host names and ICMP echo. Name look-up resolves dotted text or a host name to its first IPv4
// address. Echo sends one ICMP echo request through an unprivileged ICMP socket and waits for
// the reply up to a time-out; where the system does not permit such sockets the service reports
// itself as not initialised and echoes nothing. Tests install a FakeEchoService.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct EchoOutcome {
    bool reply = false;           // an echo reply came back in time
    uint32_t roundTripMs = 0;     // 0 without a reply
};

class EchoService {
public:
    virtual ~EchoService() = default;
    // False where echo is not permitted ("not initialised"): echo then answers no reply at once.
    virtual bool initialised() = 0;
    // Dotted IPv4 text or a host name; none when it does not resolve.
    virtual std::optional<uint32_t> lookup(const std::string& name) = 0;
    virtual EchoOutcome echo(uint32_t ipv4, uint32_t timeoutMs) = 0;
};

// The process echo service: the system's unless a test installed another.
EchoService& echoService();
// Installs a service (null restores the system's). The caller keeps ownership.
void setEchoService(EchoService* replacement);

// Every echo request leaves with this time-to-live.
constexpr int kEchoTimeToLive = 255;
// The time-to-live of a socket opened as the echo opens its own: over ICMP (none where the system
// does not permit it), or with icmp false over UDP, so that the options can be seen where ICMP is
// refused. None when the socket cannot be opened.
std::optional<int> echoSocketTimeToLive(bool icmp);

// Name look-up through the system resolver (getaddrinfo, IPv4 only).
std::optional<uint32_t> lookupIpv4(const std::string& name);
// This machine's IPv4 addresses (its host name resolved); empty when the look-up fails.
std::vector<uint32_t> localIpv4Addresses();
// "a.b.c.d"
std::string ipv4Text(uint32_t ipv4);

// Answers from tables: names resolve through `names` (and dotted text as itself), an address in
// `replies` answers after its round trip, advancing the process clock by that much (by the
// time-out for an address without a reply).
class FakeEchoService final : public EchoService {
public:
    bool initialised() override { return available; }
    std::optional<uint32_t> lookup(const std::string& name) override;
    EchoOutcome echo(uint32_t ipv4, uint32_t timeoutMs) override;

    bool available = true;
    std::map<std::string, uint32_t> names;
    std::map<uint32_t, uint32_t> replies;  // address -> round trip in ms
    std::vector<uint32_t> echoed;          // every address echoed, in order
};

}  // namespace platform
