#pragma once

// What one recording keeps of a bridge's events, counted in events and in the bytes their peer
// sent: a peer that floods a bridge cannot take the recording's memory or its sidecar.

#include <cstddef>
#include <string_view>

namespace vexelo {

class Logger;

class RecordedEventBound {
public:
    // A new recording, or events handed in rather than sent: they count by their number only.
    void reset() {
        m_bytes = 0;
        m_full = false;
    }
    // Whether one more event of `bytes` may join the `kept` ones, counting it if so; the first
    // refusal of a recording says so once in `log`.
    bool admit(std::size_t kept, std::size_t bytes, std::size_t maxEvents, std::size_t maxBytes,
               const Logger& log, std::string_view bridgeName);

private:
    std::size_t m_bytes = 0;
    bool m_full = false;
};

}  // namespace vexelo
