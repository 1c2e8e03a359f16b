#pragma once

// String-valued enumerations state their raw values once, in one table used both ways:
//
//     template <> struct EnumTraits<TimelineGapLane> {
//         static constexpr std::string_view name = "TimelineGapLane";
//         static constexpr EnumCase<TimelineGapLane> cases[] = {
//             {TimelineGapLane::clip, "clip"}, {TimelineGapLane::zoomSegment, "zoomSegment"}};
//     };

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vexelo {

template <class E>
struct EnumCase {
    E value;
    std::string_view rawValue;
};

template <class E>
struct EnumTraits;

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::name;
    EnumTraits<E>::cases;
};

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
    for (const auto& c : EnumTraits<E>::cases)
        if (c.value == value) return c.rawValue;
    return {};
}

// Exact, case-sensitive; nothing for an unknown string.
template <RawValueEnum E>
constexpr std::optional<E> enumFromRawValue(std::string_view raw) {
    for (const auto& c : EnumTraits<E>::cases)
        if (c.rawValue == raw) return c.value;
    return std::nullopt;
}

template <RawValueEnum E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& c : EnumTraits<E>::cases) out.push_back(c.value);
    return out;
}

}  // namespace vexelo
