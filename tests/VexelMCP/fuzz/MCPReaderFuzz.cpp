// libFuzzer harness: whatever bytes a client writes, the reader frames them, the server answers
// each message without crashing, and every answer is one line of JSON. Built and run by ./run,
// not by the test suite.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "../Server/ServerLoopOutput.h"
#include "Vexelo/Foundation/Log.h"

namespace {

std::string answersOf(const std::uint8_t* data, std::size_t size) {
    vexelo::VexelMCPServer::Options options;
    options.home = "/nonexistent-vexelo-fuzz-home";
    options.editPlanContract = "/nonexistent/edit-plan-contract.v2.json";
    options.maximumMessageBytes = 4096;
    options.settle = [] {};
    return vexelo::server_loop::outputFor({reinterpret_cast<const char*>(data), size},
                                          std::move(options));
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
