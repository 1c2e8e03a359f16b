// libFuzzer harness: whatever bytes a client writes, the reader frames them, the server answers
// each message without crashing, and every answer is one line of JSON. Built and run by ./run,
// not by the test suite.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace {

std::string answersOf(const std::uint8_t* data, std::size_t size) {
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) std::abort();
    std::thread writer([&] {
        std::size_t written = 0;
        while (written < size) {
            ssize_t count = ::write(input[1], data + written, size - written);
            if (count <= 0) break;
            written += static_cast<std::size_t>(count);
        }
        ::close(input[1]);
    });
    std::string answers;
    std::thread reader([&] {
        char chunk[65536];
        ssize_t count;
        while ((count = ::read(output[0], chunk, sizeof chunk)) > 0)
            answers.append(chunk, static_cast<std::size_t>(count));
    });
    {
        vexelo::VexelMCPServer::Options options;
        options.home = "/nonexistent-vexelo-fuzz-home";
        options.editPlanContract = "/nonexistent/edit-plan-contract.v2.json";
        options.maximumMessageBytes = 4096;
        options.settle = [] {};
        vexelo::VexelMCPServer server(input[0], output[1], std::move(options));
        server.runLoop();
    }
    ::close(output[1]);
    writer.join();
    reader.join();
    ::close(input[0]);
    ::close(output[0]);
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (vexelo::Logger::setMinimumLevel(vexelo::LogLevel::fault), true);
    (void)quiet;
    const std::string answers = answersOf(data, size);
    std::size_t start = 0;
    while (start < answers.size()) {
        std::size_t end = answers.find('\n', start);
        if (end == std::string::npos) std::abort();  // every answer ends its line
        vexelo::JSONValue::parse(
            std::string_view(answers).substr(start, end - start));  // throws if not JSON
        start = end + 1;
    }
    return 0;
}
