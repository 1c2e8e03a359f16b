#include "Vexelo/Capture/Bridges/LoopbackPeer.h"

#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace vexelo {

namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// "0100007F:C350" -> address "0100007F", port 0xC350.
bool splitEndpoint(std::string_view text, std::string_view& address, std::uint16_t& port) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    address = text.substr(0, colon);
    std::string_view portText = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value, 16);
    if (ec != std::errc() || end != portText.data() + portText.size() || value > 0xFFFF)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// 127.0.0.0/8 as the kernel prints it (host byte order of a little-endian machine), ::1, and
// IPv4-mapped loopback.
bool isLoopbackAddress(std::string_view hex) {
    if (hex.size() == 8) return hex.substr(6) == "7F";
    if (hex.size() == 32)
        return hex == "00000000000000000000000001000000" ||
               (hex.substr(0, 16) == "0000000000000000" && hex.substr(16, 8) == "FFFF0000" &&
                hex.substr(30) == "7F");
    return false;
}

}  // namespace

std::optional<uid_t> loopbackPeerUidInTable(std::string_view table, std::uint16_t peerPort,
                                            std::uint16_t localPort) {
    std::size_t start = 0;
    bool header = true;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        std::string_view line = table.substr(start, end - start);
        start = end + 1;
        if (header) {
            header = false;
            continue;
        }
        const auto f = fields(line);
        // sl local rem st tx:rx tr:when retrnsmt uid ...
        if (f.size() < 8) continue;
        std::string_view localAddress, remoteAddress;
        std::uint16_t local = 0, remote = 0;
        if (!splitEndpoint(f[1], localAddress, local) ||
            !splitEndpoint(f[2], remoteAddress, remote))
            continue;
        if (local != peerPort || remote != localPort) continue;
        if (!isLoopbackAddress(localAddress) || !isLoopbackAddress(remoteAddress)) continue;
        unsigned long uid = 0;
        auto [p, ec] = std::from_chars(f[7].data(), f[7].data() + f[7].size(), uid);
        if (ec != std::errc() || p != f[7].data() + f[7].size()) continue;
        return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

std::optional<uid_t> loopbackPeerUid(std::uint16_t peerPort, std::uint16_t localPort,
                                     const std::string& procNetFolder) {
    for (const char* name : {"/tcp", "/tcp6"}) {
        std::ifstream in(procNetFolder + name);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        if (auto uid = loopbackPeerUidInTable(text.str(), peerPort, localPort)) return uid;
    }
    return std::nullopt;
}

namespace {

std::optional<std::uint16_t> endpointPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> loopbackPeerRefusal(int socket, const std::string& procNetFolder) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    std::optional<uid_t> uid;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
        ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0) {
        const auto localPort = endpointPort(local);
        const auto peerPort = endpointPort(peer);
        if (localPort && peerPort) uid = loopbackPeerUid(*peerPort, *localPort, procNetFolder);
    }
    if (!uid) return std::string("a connection whose owner is unknown");
    if (*uid != ::getuid()) return "a connection of user " + std::to_string(*uid);
    return std::nullopt;
}

std::string errnoName(int error) {
    if (const char* name = strerrorname_np(error)) return name;
    return "unknown error " + std::to_string(error);
}

}  // namespace vexelo
