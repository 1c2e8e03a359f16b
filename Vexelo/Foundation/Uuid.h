#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

// A 128-bit identifier; written as 36 upper-case hexadecimal characters in groups 8-4-4-4-12.
class Uuid {
public:
    // The nil identifier (all zero).
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) {}

    // A random version-4 identifier from the system's random source.
    static Uuid random();
    // Hyphenated text in any letter case; nothing for anything else.
    static std::optional<Uuid> fromString(std::string_view text);

    std::string uuidString() const;
    // The same text into a buffer of the caller's, for writers that need no string of it.
    static constexpr std::size_t textLength = 36;
    void writeText(char (&out)[textLength]) const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
    bool isNil() const { return *this == Uuid(); }

    auto operator<=>(const Uuid&) const = default;
    bool operator==(const Uuid&) const = default;

    void hashInto(Hasher& h) const;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

}  // namespace vexelo

template <>
struct std::hash<vexelo::Uuid> {
    std::size_t operator()(const vexelo::Uuid& u) const { return vexelo::hashValue(u); }
};
