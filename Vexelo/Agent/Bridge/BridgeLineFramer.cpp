/*
 * Cuts a connection's byte stream into lines and looks for the token's text on the way. Bytes
 * gather in one buffer across calls to append, which moves finished lines out and keeps the rest.
 * Two marks, one for line feeds and one for the token, spare it from searching old bytes again.
 */
#include "Vexelo/Agent/Bridge/BridgeLineFramer.h"

#include <algorithm>

namespace vexelo {

BridgeLineFramer::BridgeLineFramer(std::string token, BridgeLineLimits limits)
    : m_token(std::move(token)), m_limits(limits) {}

void BridgeLineFramer::lookForToken(std::size_t start, std::size_t end) {
    if (m_tokenShown || m_token.empty()) return;
    // A token that starts inside the head counts whole.
    const std::size_t headEnd =
        std::min(end, start + m_limits.unverifiedBufferBytes + m_token.size() - 1);
    if (headEnd <= start + m_tokenScanned) return;
    // Only what is new, with an overlap for a token split between two reads.
    const std::size_t from =
        start + (m_tokenScanned > m_token.size() ? m_tokenScanned - m_token.size() : 0);
    // With a token of 4 bytes and 10 bytes searched, the view starts at 6, so a token split across
    // the reads is found whole.
    const std::string_view head(m_buffer.data() + from, headEnd - from);
    m_tokenShown = head.find(m_token) != std::string_view::npos;
    m_tokenScanned = headEnd - start;
}

BridgeLineFramer::Verdict BridgeLineFramer::append(std::string_view bytes,
                                                   std::vector<std::string>& lines) {
    m_buffer.append(bytes);
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t feed = m_buffer.find('\n', std::max(lineStart, m_scanned));
        if (feed == std::string::npos) break;
        // Lines found before this one are already in `lines`, but the buffer is not cut, so
        // nothing may be appended after this verdict.
        if (feed - lineStart > m_limits.lineBytes) return Verdict::tooLarge;
        lookForToken(lineStart, feed);
        if (feed > lineStart) lines.emplace_back(m_buffer, lineStart, feed - lineStart);
        lineStart = feed + 1;
        m_scanned = lineStart;
        m_tokenScanned = 0;
    }
    if (lineStart > 0) {
        m_buffer.erase(0, lineStart);
        m_scanned = 0;
    }

    // What is left is one unfinished line.
    if (m_buffer.size() > m_limits.lineBytes) return Verdict::tooLarge;
    lookForToken(0, m_buffer.size());
    if (!hasShownToken() && m_buffer.size() > m_limits.unverifiedBufferBytes)
        return Verdict::tooLarge;
    m_scanned = m_buffer.size();
    return Verdict::keepOpen;
}

}  // namespace vexelo
