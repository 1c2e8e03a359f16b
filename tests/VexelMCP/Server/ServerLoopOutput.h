#pragma once

// Runs the server's loop over pipes: writes the input, closes it, and returns all the server
// wrote once the loop has ended. For the loop's tests and its fuzz harness.

#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo::server_loop {

inline std::string outputFor(std::string_view input, VexelMCPServer::Options options) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    std::thread writer([&] {
        std::size_t written = 0;
        while (written < input.size()) {
            const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(in[1]);
    });
    std::string output;
    std::thread reader([&] {
        char chunk[65536];
        ssize_t n;
        while ((n = ::read(out[0], chunk, sizeof chunk)) > 0)
            output.append(chunk, static_cast<std::size_t>(n));
    });
    {
        VexelMCPServer server(in[0], out[1], std::move(options));
        server.runLoop();
    }
    ::close(out[1]);
    writer.join();
    reader.join();
    ::close(in[0]);
    ::close(out[0]);
    return output;
}

}  // namespace vexelo::server_loop
