#pragma once

// A regular expression over UTF-8 text, compiled once; matchers are made per search, so one
// pattern serves every thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

class SensitiveTextPattern {
public:
    enum class LetterCase { sensitive, insensitive };

    // Throws std::logic_error for a pattern that does not compile.
    explicit SensitiveTextPattern(const char* pattern,
                                  LetterCase letterCase = LetterCase::sensitive);
    ~SensitiveTextPattern();
    SensitiveTextPattern(SensitiveTextPattern&&) noexcept;
    SensitiveTextPattern& operator=(SensitiveTextPattern&&) noexcept;

    bool foundIn(std::string_view text) const;
    // The first match; none when there is none or the search fails.
    std::optional<std::string> firstMatchIn(std::string_view text) const;
    // `text` with every match removed; `text` unchanged when the search fails.
    std::string removedFrom(std::string_view text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

}  // namespace vexelo
