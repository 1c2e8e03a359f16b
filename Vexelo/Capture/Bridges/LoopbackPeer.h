#pragma once

// Who is on the other end of a loopback TCP connection: the kernel is asked for the socket at
// the connection's other end by its exact four-tuple, and only a socket that a process still
// holds says whose it is. A closed connection's leftovers (TIME_WAIT, orphaned FIN_WAIT) are
// listed as root's and say nothing.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// One end of a TCP connection. IPv4 addresses are held IPv4-mapped, so that the IPv4 and IPv6
// tables compare alike.
struct TcpEndpoint {
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;

    bool isIPv4Mapped() const;
    bool operator==(const TcpEndpoint&) const = default;
};

// An accepted connection as seen from its other end: `peer` is the connecting socket's own
// address, `local` the one it connected to.
struct TcpConnectionEnds {
    TcpEndpoint peer;
    TcpEndpoint local;
};

// The two ends of an accepted socket; none when the socket is not a connected TCP one.
std::optional<TcpConnectionEnds> tcpConnectionEnds(int socket);

struct LoopbackPeerLookup {
    enum class Outcome {
        // Exactly one live socket has the tuple; `uid` is its owner.
        owner,
        // No live socket has it: closed, left in TIME_WAIT, or never there.
        none,
        // More than one live socket claims it: nothing can be trusted.
        ambiguous,
        // The source could not be asked.
        unavailable,
    };
    Outcome outcome = Outcome::unavailable;
    uid_t uid = 0;

    bool operator==(const LoopbackPeerLookup&) const = default;
};

// Sends one request to the kernel's socket diagnostics and returns the bytes of its answer; none
// when the kernel could not be asked or gave no answer in time.
using SocketDiagnosticsExchange =
    std::function<std::optional<std::string>(std::string_view request)>;

// The exchange over a netlink socket.
std::optional<std::string> kernelSocketDiagnostics(std::string_view request);

// The kernel's socket diagnostics, asked for the peer's socket by the exact tuple. Any error
// answer is unavailable, ENOENT too: it is also what a kernel without TCP diagnostics answers.
LoopbackPeerLookup loopbackPeerFromKernel(
    const TcpConnectionEnds& ends,
    const SocketDiagnosticsExchange& exchange = kernelSocketDiagnostics);

// The same question over the text of a /proc/net/tcp or tcp6 table: lines with both addresses
// and both ports of the peer's socket, in a live state and held by a process.
LoopbackPeerLookup loopbackPeerInTable(std::string_view table, const TcpConnectionEnds& ends);

// Both tables of `procNetFolder` (tcp, then tcp6) together.
LoopbackPeerLookup loopbackPeerInTables(const std::string& procNetFolder,
                                        const TcpConnectionEnds& ends);

// Why the peer of `socket`, a TCP connection accepted on the loopback interface, may not be
// answered: "a connection of user N" when another user's process made it, "a connection whose
// owner is unknown" when no live socket has the tuple, "a connection that more than one socket
// claims" when several do. None for a peer of this process's user. With `procNetFolder` empty
// the kernel is asked, and /proc/net's tables only when it cannot answer; a folder in its place
// is read instead (tests). The bridges ask before they read anything of a connection.
std::optional<std::string> loopbackPeerRefusal(
    int socket, const std::string& procNetFolder = {},
    const SocketDiagnosticsExchange& kernel = kernelSocketDiagnostics);

// "EADDRINUSE" for EADDRINUSE: the platform's own name of an errno value.
std::string errnoName(int error);

}  // namespace vexelo
