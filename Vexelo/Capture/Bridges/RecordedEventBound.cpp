/*
 * Admits an event only while both the count and the byte total stay within their limits, and logs
 * just the first refusal until a reset.
 */
#include "Vexelo/Capture/Bridges/RecordedEventBound.h"

#include "Vexelo/Foundation/Log.h"

namespace vexelo {

bool RecordedEventBound::admit(std::size_t kept, std::size_t bytes, std::size_t maxEvents,
                               std::size_t maxBytes, const Logger& log,
                               std::string_view bridgeName) {
    // A refused event adds no bytes: at 90 of 100, another 11 are refused and the total stays 90.
    if (kept < maxEvents && m_bytes + bytes <= maxBytes) {
        m_bytes += bytes;
        return true;
    }
    if (!m_full)
        log.error(
            "{} keeps no more events for this recording: it holds {} events of {} bytes, and "
            "keeps at most {} events of {} bytes.",
            bridgeName, kept, m_bytes, maxEvents, maxBytes);
    m_full = true;
    return false;
}

}  // namespace vexelo
