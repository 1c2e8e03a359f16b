// Feeds arbitrary bytes, cut into arbitrary writes, to the bridge's line reader and request
// decoder, as one connection of a stranger and then of a peer that has been let in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vexelo/Agent/Bridge/BridgeLineFramer.h"
#include "Vexelo/Agent/Bridge/VexelAgentBridgeMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexelo;
    BridgeLineLimits limits;
    limits.unverifiedBufferBytes = 512;
    limits.lineBytes = 4096;
    for (bool verified : {false, true}) {
        BridgeLineFramer framer("6F9619FF-8B86-D011-B42D-00C04FC964FF", limits);
        if (verified) framer.markVerified();
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < size) {
            // The first byte of each piece says how long the piece is.
            const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 97);
            const auto verdict =
                framer.append({reinterpret_cast<const char*>(data) + at, piece}, lines);
            at += piece;
            for (const std::string& line : lines)
                if (auto request = VexelAgentBridgeRequest::decode(line))
                    (void)encodeBridgeResult(request->id,
                                             request->paramsValue().value_or(VexelJSONValue()));
            lines.clear();
            if (verdict == BridgeLineFramer::Verdict::tooLarge) break;
            if (framer.bufferedBytes() > limits.lineBytes + 97) __builtin_trap();
        }
    }
    return 0;
}
