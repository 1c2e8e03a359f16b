#include "Vexelo/Platform/X11/X11Screens.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstring>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// The RandR requests used here, written from the protocol description: only these two are
// needed, and the extension's client library is not part of the build.
xcb_extension_t randrExtension = {"RANDR", 0};
constexpr std::uint8_t randrQueryVersion = 0;
constexpr std::uint8_t randrGetMonitors = 42;

struct QueryVersionRequest {
    std::uint8_t majorOpcode;
    std::uint8_t minorOpcode;
    std::uint16_t length;
    std::uint32_t majorVersion;
    std::uint32_t minorVersion;
};
struct QueryVersionReply {
    std::uint8_t responseType;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t majorVersion;
    std::uint32_t minorVersion;
};
struct GetMonitorsRequest {
    std::uint8_t majorOpcode;
    std::uint8_t minorOpcode;
    std::uint16_t length;
    std::uint32_t window;
    std::uint8_t getActive;
    std::uint8_t pad[3];
};
struct GetMonitorsReply {
    std::uint8_t responseType;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t timestamp;
    std::uint32_t nMonitors;
    std::uint32_t nOutputs;
    std::uint8_t pad1[12];
};
struct MonitorInfo {
    std::uint32_t name;
    std::uint8_t primary;
    std::uint8_t automatic;
    std::uint16_t nOutput;
    std::int16_t x;
    std::int16_t y;
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t widthMM;
    std::uint32_t heightMM;
};
static_assert(sizeof(MonitorInfo) == 24 && sizeof(GetMonitorsReply) == 32);

template <class Request>
X11Reply<std::uint8_t> sendWithReply(xcb_connection_t* c, std::uint8_t opcode, Request& request) {
    const xcb_protocol_request_t info = {2, &randrExtension, opcode, 0};
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = -parts[2].iov_len & 3;
    const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &info);
    xcb_generic_error_t* error = nullptr;
    X11Reply<std::uint8_t> reply(
        static_cast<std::uint8_t*>(xcb_wait_for_reply(c, sequence, &error)));
    std::free(error);
    return reply;
}

std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), &error));
    std::free(error);
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       xcb_get_atom_name_name_length(reply.get()));
}

std::optional<std::vector<X11Monitor>> randrMonitors(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &randrExtension);
    if (!extension || !extension->present) return std::nullopt;

    QueryVersionRequest version{};
    version.majorVersion = 1;
    version.minorVersion = 5;
    const auto versionReply = sendWithReply(c, randrQueryVersion, version);
    if (!versionReply) return std::nullopt;
    QueryVersionReply versionInfo;
    std::memcpy(&versionInfo, versionReply.get(), sizeof versionInfo);
    if (versionInfo.majorVersion < 1 ||
        (versionInfo.majorVersion == 1 && versionInfo.minorVersion < 5))
        return std::nullopt;

    GetMonitorsRequest request{};
    request.window = x.root();
    request.getActive = 1;
    const auto reply = sendWithReply(c, randrGetMonitors, request);
    if (!reply) return std::nullopt;
    GetMonitorsReply header;
    std::memcpy(&header, reply.get(), sizeof header);
    // The reply's length counts the 4-byte words after its first 32 bytes.
    const std::size_t available = std::size_t{header.length} * 4;
    std::size_t offset = 0;
    std::vector<X11Monitor> monitors;
    for (std::uint32_t i = 0; i < header.nMonitors; ++i) {
        if (offset + sizeof(MonitorInfo) > available) return std::nullopt;
        MonitorInfo info;
        std::memcpy(&info, reply.get() + sizeof header + offset, sizeof info);
        offset += sizeof info + std::size_t{info.nOutput} * 4;
        X11Monitor monitor;
        monitor.number = info.name;
        monitor.name = atomName(c, info.name);
        monitor.x = info.x;
        monitor.y = info.y;
        monitor.width = info.width;
        monitor.height = info.height;
        monitor.primary = info.primary != 0;
        if (monitor.primary)
            monitors.insert(monitors.begin(), monitor);
        else
            monitors.push_back(monitor);
    }
    return monitors;
}

}  // namespace

std::optional<std::vector<X11Monitor>> x11Monitors(X11Connection& x) {
    if (x.hasError()) return std::nullopt;
    if (auto monitors = randrMonitors(x); monitors && !monitors->empty()) return monitors;
    if (x.hasError()) return std::nullopt;
    const xcb_screen_t& screen = x.screen();
    return std::vector<X11Monitor>{
        {0, {}, 0, 0, screen.width_in_pixels, screen.height_in_pixels, true}};
}

}  // namespace vexelo
