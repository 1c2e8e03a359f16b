#include "Vexelo/Capture/Bridges/LoopbackPeer.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

namespace {

// How long the kernel's answer may take; it is written before the request's send returns.
constexpr int kernelAnswerMilliseconds = 250;

// States in which the socket's owner is still its creator. A socket that only shut its
// sending side down is still held; a closed one is listed as nobody's.
bool isLiveState(unsigned state) {
    return state == TCP_ESTABLISHED || state == TCP_FIN_WAIT1 || state == TCP_FIN_WAIT2;
}

const std::array<std::uint8_t, 12> mappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

TcpEndpoint mappedIPv4(const void* address4, std::uint16_t port) {
    TcpEndpoint endpoint;
    std::memcpy(endpoint.address.data(), mappedPrefix.data(), mappedPrefix.size());
    std::memcpy(endpoint.address.data() + 12, address4, 4);
    endpoint.port = port;
    return endpoint;
}

std::optional<TcpEndpoint> endpointOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        return mappedIPv4(&in.sin_addr, ntohs(in.sin_port));
    }
    if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        TcpEndpoint endpoint;
        std::memcpy(endpoint.address.data(), &in6.sin6_addr, 16);
        endpoint.port = ntohs(in6.sin6_port);
        return endpoint;
    }
    return std::nullopt;
}

// Collects what the kernel or a table says of the sockets with the tuple.
class LookupTally {
public:
    void add(unsigned state, std::uint64_t inode, uid_t uid) {
        // Without an inode no process holds the socket, and its uid reads as root's.
        if (!isLiveState(state) || inode == 0) return;
        if (++m_live == 1) m_uid = uid;
    }
    LoopbackPeerLookup result() const {
        using Outcome = LoopbackPeerLookup::Outcome;
        if (m_live == 0) return {Outcome::none, 0};
        if (m_live > 1) return {Outcome::ambiguous, 0};
        return {Outcome::owner, m_uid};
    }

private:
    std::size_t m_live = 0;
    uid_t m_uid = 0;
};

// ---- /proc/net tables -------------------------------------------------------------------------

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <class T>
bool parseWhole(std::string_view text, T& value, int base) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// "0100007F:C350": the address as the kernel prints it (each 32-bit word in the host's byte
// order, eight hex digits a word), then the port.
std::optional<TcpEndpoint> tableEndpoint(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view hex = text.substr(0, colon);
    unsigned port = 0;
    if (!parseWhole(text.substr(colon + 1), port, 16) || port > 0xFFFF) return std::nullopt;
    if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t word = 0; word * 8 < hex.size(); ++word) {
        std::uint32_t value = 0;
        if (!parseWhole(hex.substr(word * 8, 8), value, 16)) return std::nullopt;
        std::memcpy(bytes.data() + word * 4, &value, 4);
    }
    if (hex.size() == 8) return mappedIPv4(bytes.data(), static_cast<std::uint16_t>(port));
    return TcpEndpoint{bytes, static_cast<std::uint16_t>(port)};
}

void tallyTable(std::string_view table, const TcpConnectionEnds& ends, LookupTally& tally) {
    std::size_t start = 0;
    bool header = true;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        const std::string_view line = table.substr(start, end - start);
        start = end + 1;
        if (header) {
            header = false;
            continue;
        }
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
        const auto f = fields(line);
        if (f.size() < 10) continue;
        const auto local = tableEndpoint(f[1]);
        const auto remote = tableEndpoint(f[2]);
        if (!local || !remote || *local != ends.peer || *remote != ends.local) continue;
        unsigned state = 0;
        unsigned long uid = 0;
        std::uint64_t inode = 0;
        if (!parseWhole(f[3], state, 16) || !parseWhole(f[7], uid, 10) ||
            !parseWhole(f[9], inode, 10))
            continue;
        tally.add(state, inode, static_cast<uid_t>(uid));
    }
}

// ---- The kernel's socket diagnostics ----------------------------------------------------------

struct KernelRequest {
    nlmsghdr header;
    inet_diag_req_v2 request;
};

void putAddress(__be32 (&into)[4], const TcpEndpoint& endpoint, bool asIPv4) {
    if (asIPv4)
        std::memcpy(into, endpoint.address.data() + 12, 4);
    else
        std::memcpy(into, endpoint.address.data(), 16);
}

TcpEndpoint endpointOfDiag(const __be32 (&address)[4], __be16 port, std::uint8_t family) {
    if (family == AF_INET) return mappedIPv4(address, ntohs(port));
    TcpEndpoint endpoint;
    std::memcpy(endpoint.address.data(), address, 16);
    endpoint.port = ntohs(port);
    return endpoint;
}

}  // namespace

bool TcpEndpoint::isIPv4Mapped() const {
    return std::memcmp(address.data(), mappedPrefix.data(), mappedPrefix.size()) == 0;
}

std::optional<TcpConnectionEnds> tcpConnectionEnds(int socket) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return std::nullopt;
    const auto localEnd = endpointOf(local);
    const auto peerEnd = endpointOf(peer);
    if (!localEnd || !peerEnd) return std::nullopt;
    return TcpConnectionEnds{*peerEnd, *localEnd};
}

LoopbackPeerLookup loopbackPeerInTable(std::string_view table, const TcpConnectionEnds& ends) {
    LookupTally tally;
    tallyTable(table, ends, tally);
    return tally.result();
}

LoopbackPeerLookup loopbackPeerInTables(const std::string& procNetFolder,
                                        const TcpConnectionEnds& ends) {
    // Counted over both tables at once: the tuple in each is as ambiguous as twice in one.
    LookupTally tally;
    bool readAny = false;
    for (const char* name : {"/tcp", "/tcp6"}) {
        std::ifstream in(procNetFolder + name);
        if (!in) continue;
        readAny = true;
        std::stringstream text;
        text << in.rdbuf();
        tallyTable(text.str(), ends, tally);
    }
    if (!readAny) return {};
    return tally.result();
}

std::optional<std::string> kernelSocketDiagnostics(std::string_view request) {
    const FileDescriptor diag(
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_SOCK_DIAG));
    if (diag.get() < 0) return std::nullopt;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.get(), request.data(), request.size(), 0,
                 reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(request.size()))
        return std::nullopt;

    std::string answer(8192, '\0');
    pollfd ready{diag.get(), POLLIN, 0};
    if (::poll(&ready, 1, kernelAnswerMilliseconds) != 1) return std::nullopt;
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = ::recvfrom(diag.get(), answer.data(), answer.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length <= 0 || from.nl_pid != 0) return std::nullopt;
    answer.resize(static_cast<std::size_t>(length));
    return answer;
}

LoopbackPeerLookup loopbackPeerFromKernel(const TcpConnectionEnds& ends,
                                          const SocketDiagnosticsExchange& exchange) {
    // A connection between IPv4-mapped ends is the IPv4 table's.
    const bool asIPv4 = ends.peer.isIPv4Mapped() && ends.local.isIPv4Mapped();
    static std::atomic<std::uint32_t> sequence = 0;
    KernelRequest message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = ++sequence;
    inet_diag_req_v2& request = message.request;
    request.sdiag_family = asIPv4 ? AF_INET : AF_INET6;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    // The peer's socket: its source is the peer's end, its destination ours.
    request.id.idiag_sport = htons(ends.peer.port);
    request.id.idiag_dport = htons(ends.local.port);
    putAddress(request.id.idiag_src, ends.peer, asIPv4);
    putAddress(request.id.idiag_dst, ends.local, asIPv4);
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const std::optional<std::string> answer =
        exchange(std::string_view(reinterpret_cast<const char*>(&message), sizeof message));
    if (!answer) return {};
    alignas(nlmsghdr) char buffer[8192];
    const std::size_t length = std::min(answer->size(), sizeof buffer);
    std::memcpy(buffer, answer->data(), length);

    LookupTally tally;
    int remaining = static_cast<int>(length);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
        if (header->nlmsg_seq != message.header.nlmsg_seq) continue;
        if (header->nlmsg_type == NLMSG_ERROR) {
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return {};
            // ENOENT is no answer: the kernel says the same when it has no such socket and when
            // it has no TCP diagnostics to ask (inet_diag or tcp_diag not built or not loaded).
            return {};
        }
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            continue;
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        // Only the socket with this very tuple speaks for the peer.
        if (endpointOfDiag(found->id.idiag_src, found->id.idiag_sport, found->idiag_family) !=
                ends.peer ||
            endpointOfDiag(found->id.idiag_dst, found->id.idiag_dport, found->idiag_family) !=
                ends.local)
            continue;
        tally.add(found->idiag_state, found->idiag_inode, static_cast<uid_t>(found->idiag_uid));
    }
    return tally.result();
}

std::optional<std::string> loopbackPeerRefusal(int socket, const std::string& procNetFolder,
                                               const SocketDiagnosticsExchange& kernel) {
    using Outcome = LoopbackPeerLookup::Outcome;
    LoopbackPeerLookup lookup;
    if (const auto ends = tcpConnectionEnds(socket)) {
        if (procNetFolder.empty()) {
            lookup = loopbackPeerFromKernel(*ends, kernel);
            if (lookup.outcome == Outcome::unavailable)
                lookup = loopbackPeerInTables("/proc/net", *ends);
        } else {
            lookup = loopbackPeerInTables(procNetFolder, *ends);
        }
    }
    switch (lookup.outcome) {
        case Outcome::owner:
            if (lookup.uid != ::getuid())
                return "a connection of user " + std::to_string(lookup.uid);
            return std::nullopt;
        case Outcome::ambiguous:
            return std::string("a connection that more than one socket claims");
        case Outcome::none:
        case Outcome::unavailable:
            return std::string("a connection whose owner is unknown");
    }
    return std::string("a connection whose owner is unknown");
}

std::string errnoName(int error) {
    if (const char* name = strerrorname_np(error)) return name;
    return "unknown error " + std::to_string(error);
}

}  // namespace vexelo
