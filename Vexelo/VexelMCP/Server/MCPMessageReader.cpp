/*
 * Cuts a byte stream into messages. After skipping line ends, next looks at one byte and hands
 * over to readLine for a brace or bracket, otherwise to readHeaderBlock, which passes the length
 * it finds to readBody. They all consume m_buffer through m_position and refill it with readMore,
 * so what was read past one message begins the next. A default Result has the kind end, which is
 * what end of input and unusable headers return.
 */
#include "Vexelo/VexelMCP/Server/MCPMessageReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

std::string trimmedHeaderPart(std::string_view part) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!part.empty() && blank(part.front())) part.remove_prefix(1);
    while (!part.empty() && blank(part.back())) part.remove_suffix(1);
    return std::string(part);
}

// Changes ASCII letters only, so the comparison of header names does not depend on the locale.
std::string lowerCased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A decimal integer with an optional sign and nothing else; values beyond 64 bits saturate.
std::optional<long long> headerInteger(const std::string& text) {
    // The sign is taken off by hand because from_chars does not accept a plus: "+12" gives 12,
    // while "+-5" fails the digit check.
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Saturating keeps an enormous length a number, so readBody can refuse it with a reason
    // instead of the header being passed over. The negated maximum still fits in a long long.
    if (parsed.ec == std::errc::result_out_of_range) value = std::numeric_limits<long long>::max();
    return negative ? -value : value;
}

}  // namespace

MCPMessageReader::MCPMessageReader(int fd, std::size_t maximumMessageBytes)
    : m_fd(fd), m_maximumMessageBytes(maximumMessageBytes) {}

bool MCPMessageReader::readMore() {
    if (m_ended) return false;
    // Callers come here only when the buffer is used up, so clearing it first keeps it at no more
    // than one chunk.
    if (m_position == m_buffer.size()) {
        m_buffer.clear();
        m_position = 0;
    }
    char chunk[65536];
    for (;;) {
        ssize_t count = ::read(m_fd, chunk, sizeof chunk);
        if (count > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(count));
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        // A read error is treated like end of input. The flag stays set, so the descriptor is not
        // read again afterwards.
        m_ended = true;
        return false;
    }
}

int MCPMessageReader::readByte() {
    if (m_position == m_buffer.size() && !readMore()) return -1;
    // Without the cast a byte such as 0xFF could come out as -1 and be taken for end of input.
    return static_cast<unsigned char>(m_buffer[m_position++]);
}

MCPMessageReader::Result MCPMessageReader::next() {
    for (;;) {
        int byte = readByte();
        if (byte < 0) return {};
        if (byte == '\n' || byte == '\r') continue;
        if (byte == '{' || byte == '[') return readLine(static_cast<char>(byte));
        return readHeaderBlock(static_cast<char>(byte));
    }
}

MCPMessageReader::Result MCPMessageReader::readLine(char first) {
    Result result{Result::Kind::message, std::string(1, first), {}, {}};
    bool overlong = false;
    for (;;) {
        // End of input also ends the line, so a last message without a line feed is still
        // returned.
        if (m_position == m_buffer.size() && !readMore()) break;
        auto end = m_buffer.find('\n', m_position);
        std::size_t stop = end == std::string::npos ? m_buffer.size() : end;
        if (!overlong) {
            result.bytes.append(m_buffer, m_position, stop - m_position);
            if (result.bytes.size() > m_maximumMessageBytes) {
                overlong = true;
                // The tail is copied before the bytes are cut to the head, since the cut throws
                // the end away. In a line under 128 KiB at this point the two parts overlap.
                const std::size_t kept = std::min(result.bytes.size(), refusedTailBytes);
                result.tail.assign(result.bytes, result.bytes.size() - kept, kept);
                result.bytes.resize(std::min(result.bytes.size(), refusedHeadBytes));
                result.bytes.shrink_to_fit();
            }
        } else {
            // Only the end is kept of the rest: twice its size at most, cut back when full.
            result.tail.append(m_buffer, m_position, stop - m_position);
            // Letting the tail grow to 128 KiB before cutting it to 64 KiB avoids moving its bytes
            // on every append. A tail of 100 KiB that receives 64 KiB more reaches 164 KiB and is
            // cut back to its last 64.
            if (result.tail.size() > 2 * refusedTailBytes)
                result.tail.erase(0, result.tail.size() - refusedTailBytes);
        }
        // A refused line is consumed up to its line feed as well, so the next call starts at the
        // message after it.
        m_position = end == std::string::npos ? stop : end + 1;
        if (end != std::string::npos) break;
    }
    if (overlong) {
        if (result.tail.size() > refusedTailBytes)
            result.tail.erase(0, result.tail.size() - refusedTailBytes);
        return {
            Result::Kind::refused, std::move(result.bytes), std::move(result.tail),
            "a message line is longer than " + std::to_string(m_maximumMessageBytes) + " bytes"};
    }
    return result;
}

MCPMessageReader::Result MCPMessageReader::readHeaderBlock(char first) {
    std::string block(1, first);
    for (;;) {
        int byte = readByte();
        if (byte < 0 || block.size() >= maximumHeaderBytes) return {};
        block += static_cast<char>(byte);
        if (block.ends_with("\r\n\r\n") || block.ends_with("\n\n")) break;
    }
    if (!isValidUTF8(block)) return {};
    std::string text;
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') continue;
        text += block[i];
    }
    std::vector<long long> lengths;
    std::size_t start = 0;
    // The start may equal the text's length after a final line feed. That last pass sees an empty
    // line, finds no further line feed and ends the loop.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (end == std::string::npos ? text.size() : end) - start);
        auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string name = trimmedHeaderPart(line.substr(0, colon));
            std::string value = trimmedHeaderPart(line.substr(colon + 1));
            // A Content-Length that is not an integer is passed over, and the first one that
            // parses is used: "abc" followed by "12" gives 12.
            if (!name.empty() && !value.empty() && lowerCased(name) == "content-length")
                if (auto length = headerInteger(value)) lengths.push_back(*length);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lengths.empty()) return {};
    return readBody(lengths.front());
}

MCPMessageReader::Result MCPMessageReader::readBody(long long length) {
    if (length < 0 || static_cast<unsigned long long>(length) > m_maximumMessageBytes)
        return {Result::Kind::refused,
                {},
                {},
                "Content-Length " + std::to_string(length) + " is outside 0 to " +
                    std::to_string(m_maximumMessageBytes) + " bytes"};
    Result result{Result::Kind::message, {}, {}, {}};
    const auto wanted = static_cast<std::size_t>(length);
    while (result.bytes.size() < wanted) {
        if (m_position == m_buffer.size() && !readMore()) break;
        // Takes no more than the body still needs. With 10 bytes wanted and 4 buffered it takes 4,
        // refills, then takes 6 and leaves the rest for the next message.
        std::size_t take = std::min(wanted - result.bytes.size(), m_buffer.size() - m_position);
        result.bytes.append(m_buffer, m_position, take);
        m_position += take;
    }
    // A length of 0 is a valid empty message. Only a body that was expected and did not begin
    // counts as end of input.
    if (wanted > 0 && result.bytes.empty()) return {};
    return result;
}

}  // namespace vexelo
