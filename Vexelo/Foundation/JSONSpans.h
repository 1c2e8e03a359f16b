#pragma once

// Reads JSON text for editing in place: checks that the whole text is strict JSON (RFC 8259,
// UTF-8) and tells where each value and each object member stands, so that a change can be
// spliced into the text while every other byte (numbers of any size, key order, duplicate keys,
// spacing) stays exactly as it was.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

class JSONSyntaxError : public std::runtime_error {
public:
    JSONSyntaxError(const std::string& what, std::size_t line, std::size_t column);
    // 1-based, column in bytes.
    std::size_t line;
    std::size_t column;
};

enum class JSONSpanKind { object, array, string, number, boolean, null };

// Bytes [begin, end) of one value.
struct JSONValueSpan {
    JSONSpanKind kind = JSONSpanKind::null;
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct JSONMemberSpan {
    // The key as text (escapes decoded).
    std::string name;
    // Where its quoted key starts.
    std::size_t keyBegin = 0;
    JSONValueSpan value;
};

// The span of the one value the text holds, with blanks around it allowed. Fails with
// JSONSyntaxError at the first fault, or where nesting goes deeper than `maximumDepth`. When
// the value is an object and `topMembers` is given, its members go there, from the same pass.
JSONValueSpan scanJSONDocument(std::string_view text, std::size_t maximumDepth = 256,
                               std::vector<JSONMemberSpan>* topMembers = nullptr);

// The members of an object value of a text that scanJSONDocument accepted, in text order.
std::vector<JSONMemberSpan> jsonObjectMembers(std::string_view text, const JSONValueSpan& object);

// `text` as a JSON string literal: quotes, backslashes and control characters escaped, other
// characters as they are (the text must be UTF-8).
std::string jsonStringLiteral(std::string_view text);

}  // namespace vexelo
