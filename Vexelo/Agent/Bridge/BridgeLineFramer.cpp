#include "Vexelo/Agent/Bridge/BridgeLineFramer.h"

#include <algorithm>

namespace vexelo {

BridgeLineFramer::BridgeLineFramer(std::string token, BridgeLineLimits limits)
    : m_token(std::move(token)), m_limits(limits) {}

BridgeLineFramer::Verdict BridgeLineFramer::append(std::string_view bytes,
                                                   std::vector<std::string>& lines) {
    m_buffer.append(bytes);
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t feed = m_buffer.find('\n', std::max(lineStart, m_scanned));
        if (feed == std::string::npos) break;
        if (feed - lineStart > m_limits.lineBytes) return Verdict::close;
        if (feed > lineStart) lines.emplace_back(m_buffer, lineStart, feed - lineStart);
        lineStart = feed + 1;
        m_scanned = lineStart;
        m_tokenScanned = lineStart;
        m_tokenSeen = false;
    }
    if (lineStart > 0) {
        m_buffer.erase(0, lineStart);
        m_scanned = 0;
        m_tokenScanned = 0;
    }

    // What is left is one unfinished line.
    if (m_buffer.size() > m_limits.lineBytes) return Verdict::close;
    if (!m_verified && !m_tokenSeen && m_buffer.size() > m_limits.unverifiedBufferBytes) {
        // Search only what is new, with an overlap for a token split between two reads.
        const std::size_t from =
            m_tokenScanned > m_token.size() ? m_tokenScanned - m_token.size() : std::size_t{0};
        m_tokenSeen = !m_token.empty() && m_buffer.find(m_token, from) != std::string::npos;
        if (!m_tokenSeen) return Verdict::close;
        m_tokenScanned = m_buffer.size();
    }
    m_scanned = m_buffer.size();
    return Verdict::keepOpen;
}

}  // namespace vexelo
