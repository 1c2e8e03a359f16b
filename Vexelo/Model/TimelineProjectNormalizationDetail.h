#pragma once

// What the files of the project normalisation share between them and nobody else uses: the
// sorting helpers, the unit-square rectangle, and the settings steps the entry point runs.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo::normalization {

// Every component into 0…1; one that is not finite becomes 0.
inline TimelineNormalizedRect unitRect(const TimelineNormalizedRect& r) {
    return {clampedOr(r.x, 0, 1, 0), clampedOr(r.y, 0, 1, 0), clampedOr(r.width, 0, 1, 0),
            clampedOr(r.height, 0, 1, 0)};
}

// Angles in degrees into 0 ≤ a < 360; an angle that is not finite becomes 0.
inline double wrappedAngle(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative remainder plus 360 rounds to 360 itself.
    return r >= 360.0 ? 0.0 : r;
}

inline std::optional<std::string> trimmedPresent(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return trimmedWhitespaceAndNewlines(*s);
}

// A stable ascending sort on one key, skipped when the list is already in order.
template <class T, class Key>
void stableSortBy(std::vector<T>& items, Key key) {
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    if (!std::is_sorted(items.begin(), items.end(), less))
        std::stable_sort(items.begin(), items.end(), less);
}

// The copy-on-write variant keeps its storage when the order is already right.
template <class T, class Key>
CowArray<T> sortedBy(const CowArray<T>& items, Key key) {
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    if (std::is_sorted(items.begin(), items.end(), less)) return items;
    std::vector<T> copy = items.elements();
    std::stable_sort(copy.begin(), copy.end(), less);
    return CowArray<T>(std::move(copy));
}

// Given an ordered start and end inside 0…D, a range at least `minimumLength` long.
TimelineTimeRange withMinimumLengthBothEnds(double start, double end, double D,
                                            double minimumLength);

// The settings steps of the entry point, in the settings file.
TimelineCursorSettings normalizedCursorSettings(TimelineCursorSettings s);
SubtitleStyleSettings normalizedSubtitleSettings(SubtitleStyleSettings s);
TimelineKeyboardOverlaySettings normalizedKeyboardOverlaySettings(
    TimelineKeyboardOverlaySettings s);
TimelineBackgroundSettings normalizedBackgroundSettings(const TimelineBackgroundSettings& before);
TimelineRedactionSettings normalizedRedactionSettings(TimelineRedactionSettings s);
TimelineWatermarkSettings normalizedWatermarkSettings(TimelineWatermarkSettings s);
void normalizeWebcamPictureInPicture(TimelineProject& p);

}  // namespace vexelo::normalization

namespace vexelo::normalization {

// ---- The last step: no number that is not finite --------------------------------------------
//
// Fields the rules above do not clamp are walked through their coding tables: a double that is
// not finite takes the value a fresh record has there (0 when that is not finite either), an
// optional one that is not finite becomes absent. Lists change only where an element does, so a
// copy-on-write list without such a number keeps its storage.

template <class T>
concept CodedRecord = requires {
    T::codingFields();
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsCowArray : std::false_type {};
template <class T>
struct IsCowArray<CowArray<T>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

template <class T>
concept MapLike = requires {
    typename T::key_type;
    typename T::mapped_type;
};
// A record that is one case of a union, kept in its `value`.
template <class T>
concept VariantRecord = !CodedRecord<T> && requires {
    &T::value;
}
&&IsVariant<std::decay_t<decltype(std::declval<T>().value)>>::value;

template <class T>
bool hasNonFiniteNumber(const T& value);
template <class T>
bool replaceNonFiniteNumbers(T& value);

template <class T>
bool hasNonFiniteNumber(const T& value) {
    if constexpr (std::is_same_v<T, double>) {
        return !std::isfinite(value);
    } else if constexpr (IsOptional<T>::value) {
        return value && hasNonFiniteNumber(*value);
    } else if constexpr (IsVector<T>::value || IsCowArray<T>::value) {
        return std::any_of(value.begin(), value.end(),
                           [](const auto& e) { return hasNonFiniteNumber(e); });
    } else if constexpr (MapLike<T>) {
        return std::any_of(value.begin(), value.end(),
                           [](const auto& e) { return hasNonFiniteNumber(e.second); });
    } else if constexpr (IsVariant<T>::value) {
        return std::visit([](const auto& c) { return hasNonFiniteNumber(c); }, value);
    } else if constexpr (VariantRecord<T>) {
        return hasNonFiniteNumber(value.value);
    } else if constexpr (CodedRecord<T>) {
        return std::apply(
            [&](const auto&... field) { return (hasNonFiniteNumber(value.*field.member) || ...); },
            T::codingFields());
    } else {
        return false;
    }
}

template <class T, class Field>
bool replaceNonFiniteField(T& record, const Field& field) {
    auto& member = record.*field.member;
    using M = std::decay_t<decltype(member)>;
    if constexpr (std::is_same_v<M, double>) {
        if (std::isfinite(member)) return false;
        static const T fresh{};
        member = finiteOr(fresh.*field.member, 0);
        return true;
    } else if constexpr (std::is_same_v<M, std::optional<double>>) {
        if (!member || std::isfinite(*member)) return false;
        member.reset();
        return true;
    } else {
        return replaceNonFiniteNumbers(member);
    }
}

template <class T>
bool replaceNonFiniteNumbers(T& value) {
    if constexpr (std::is_same_v<T, double>) {
        if (std::isfinite(value)) return false;
        value = 0;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        return value && replaceNonFiniteNumbers(*value);
    } else if constexpr (IsVector<T>::value) {
        bool changed = false;
        for (auto& e : value) changed |= replaceNonFiniteNumbers(e);
        return changed;
    } else if constexpr (IsCowArray<T>::value) {
        if (!hasNonFiniteNumber(value)) return false;
        auto elements = value.elements();
        for (auto& e : elements) replaceNonFiniteNumbers(e);
        value = T(std::move(elements));
        return true;
    } else if constexpr (MapLike<T>) {
        bool changed = false;
        for (auto& [key, e] : value) changed |= replaceNonFiniteNumbers(e);
        return changed;
    } else if constexpr (IsVariant<T>::value) {
        return std::visit([](auto& c) { return replaceNonFiniteNumbers(c); }, value);
    } else if constexpr (VariantRecord<T>) {
        return replaceNonFiniteNumbers(value.value);
    } else if constexpr (CodedRecord<T>) {
        return std::apply(
            [&](const auto&... field) { return (replaceNonFiniteField(value, field) | ...); },
            T::codingFields());
    } else {
        return false;
    }
}

}  // namespace vexelo::normalization
