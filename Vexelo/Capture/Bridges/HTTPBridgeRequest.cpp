#include "Vexelo/Capture/Bridges/HTTPBridgeRequest.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

constexpr std::string_view headerEnd = "\r\n\r\n";

bool isHorizontalSpace(std::string_view text, std::size_t at, std::size_t& length) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || c == '\t') {
        length = 1;
        return true;
    }
    // The other space separators: no-break space, ogham, en quad to hair space, narrow no-break,
    // medium mathematical, ideographic.
    if (c < 0x80) return false;
    auto scalar = decodeUTF8Scalar(text, at);
    if (!scalar) return false;
    const char32_t v = scalar->value;
    length = scalar->length;
    return v == 0xA0 || v == 0x1680 || (v >= 0x2000 && v <= 0x200A) || v == 0x202F || v == 0x205F ||
           v == 0x3000;
}

std::string_view trimmedHorizontalSpace(std::string_view text) {
    for (;;) {
        std::size_t length = 0;
        if (text.empty() || !isHorizontalSpace(text, 0, length)) break;
        text.remove_prefix(length);
    }
    for (;;) {
        if (text.empty()) break;
        // Find the start of the last scalar.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t length = 0;
        if (!isHorizontalSpace(text, start, length) || start + length != text.size()) break;
        text.remove_suffix(length);
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// The request line's method and path; nothing with fewer than two tokens.
bool parseRequestLine(std::string_view line, std::string& method, std::string& path) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    while (i < line.size() && pieces.size() < 2) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) pieces.push_back(line.substr(start, i - start));
    }
    if (pieces.size() < 2) return false;
    method = pieces[0];
    path = pieces[1];
    return true;
}

// The value of an "Origin" header line.
std::optional<std::string_view> originValue(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    if (!equalsIgnoringCase(trimmedHorizontalSpace(line.substr(0, colon)), "Origin"))
        return std::nullopt;
    return trimmedHorizontalSpace(line.substr(colon + 1));
}

struct HeaderBlock {
    std::string method;
    std::string path;
    std::optional<std::string> origin;
    std::int64_t contentLength = 0;
};

std::optional<HeaderBlock> parseHeaderText(std::string_view text) {
    if (!isValidUTF8(text)) return std::nullopt;
    const auto all = lines(text);
    HeaderBlock block;
    if (!parseRequestLine(all.front(), block.method, block.path)) return std::nullopt;
    std::optional<std::int64_t> length;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (!length) length = HTTPBridgeRequest::contentLength(all[i]);
        if (!block.origin)
            if (auto origin = originValue(all[i])) block.origin = std::string(*origin);
    }
    block.contentLength = length.value_or(0);
    return block;
}

}  // namespace

std::optional<std::int64_t> HTTPBridgeRequest::contentLength(std::string_view line) {
    // At most two pieces at colons, empty pieces dropped.
    std::size_t i = 0;
    while (i < line.size() && line[i] == ':') ++i;
    if (i == line.size()) return std::nullopt;
    const std::size_t colon = line.find(':', i);
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view name = trimmedHorizontalSpace(line.substr(i, colon - i));
    std::string_view rest = line.substr(colon + 1);
    if (rest.empty()) return std::nullopt;
    std::string_view value = trimmedHorizontalSpace(rest);
    if (!equalsIgnoringCase(name, "Content-Length") || value.empty()) return std::nullopt;
    bool negative = false;
    if (value.front() == '+' || value.front() == '-') {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    if (value.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), magnitude);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    if (negative) {
        if (magnitude > 9223372036854775808ull) return std::nullopt;
        return magnitude == 9223372036854775808ull ? INT64_MIN
                                                   : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<HTTPBridgeRequest> HTTPBridgeRequest::parse(std::string_view data) {
    const std::size_t end = data.find(headerEnd);
    if (end == std::string_view::npos) return std::nullopt;
    auto block = parseHeaderText(data.substr(0, end));
    if (!block || block->contentLength < 0) return std::nullopt;
    const std::size_t bodyStart = end + headerEnd.size();
    if (data.size() - bodyStart < static_cast<std::uint64_t>(block->contentLength))
        return std::nullopt;
    return HTTPBridgeRequest{std::move(block->method), std::move(block->path),
                             std::move(block->origin),
                             std::string(data.substr(bodyStart, block->contentLength))};
}

HTTPBridgeRequestReader::State HTTPBridgeRequestReader::append(std::string_view bytes) {
    if (m_state != State::incomplete) return m_state;
    m_data.append(bytes);
    if (!m_bodyStart) {
        // Only the new bytes, and the three before them, can complete the header block's end.
        const std::size_t from = m_searchedUpTo >= 3 ? m_searchedUpTo - 3 : 0;
        const std::size_t end = std::string_view(m_data).find(headerEnd, from);
        m_searchedUpTo = m_data.size();
        if (end == std::string::npos) {
            if (m_data.size() > m_maxBytes) m_state = State::tooLarge;
            return m_state;
        }
        parseHeaderBlock(end);
        if (m_state != State::incomplete) return m_state;
    }
    if (m_data.size() - *m_bodyStart >= m_contentLength) {
        m_request.body = m_data.substr(*m_bodyStart, m_contentLength);
        m_state = State::complete;
    } else if (m_data.size() > m_maxBytes) {
        m_state = State::tooLarge;
    }
    return m_state;
}

void HTTPBridgeRequestReader::parseHeaderBlock(std::size_t end) {
    auto block = parseHeaderText(std::string_view(m_data).substr(0, end));
    if (!block) {
        m_state = State::unusable;
        return;
    }
    if (block->contentLength < 0) {
        m_state = State::badRequest;
        return;
    }
    m_bodyStart = end + headerEnd.size();
    if (static_cast<std::uint64_t>(block->contentLength) + *m_bodyStart > m_maxBytes) {
        m_state = State::tooLarge;
        return;
    }
    m_contentLength = static_cast<std::size_t>(block->contentLength);
    m_request.method = std::move(block->method);
    m_request.path = std::move(block->path);
    m_request.origin = std::move(block->origin);
}

bool isBrowserExtensionOrigin(std::string_view origin) {
    constexpr std::string_view chrome = "chrome-extension://";
    constexpr std::string_view safari = "safari-web-extension://";
    if (origin.starts_with(chrome)) {
        const std::string_view id = origin.substr(chrome.size());
        return id.size() == 32 &&
               std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'p'; });
    }
    if (origin.starts_with(safari)) {
        const std::string_view id = origin.substr(safari.size());
        return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   c == '-';
        });
    }
    return false;
}

}  // namespace vexelo
