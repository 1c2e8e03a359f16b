#pragma once

// Who is on the other end of a loopback TCP connection, read from the kernel's socket tables.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// The owner of the socket whose local end is a loopback address at `peerPort` and whose remote
// end is `localPort`: the process that connected to us. Searches /proc/net/tcp and tcp6 (the
// folder is a parameter for tests); nothing when no such socket is listed.
std::optional<uid_t> loopbackPeerUid(std::uint16_t peerPort, std::uint16_t localPort,
                                     const std::string& procNetFolder = "/proc/net");

// The same search over the text of one table.
std::optional<uid_t> loopbackPeerUidInTable(std::string_view table, std::uint16_t peerPort,
                                            std::uint16_t localPort);

// Why the peer of `socket`, a TCP connection accepted on the loopback interface, may not be
// answered: "a connection of user N" when another user's process made it, "a connection whose
// owner is unknown" when no table lists it. None for a peer of this process's user. The bridges
// ask before they read anything of a connection.
std::optional<std::string> loopbackPeerRefusal(int socket,
                                               const std::string& procNetFolder = "/proc/net");

// "EADDRINUSE" for EADDRINUSE: the platform's own name of an errno value.
std::string errnoName(int error);

}  // namespace vexelo
