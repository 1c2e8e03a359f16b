#pragma once

// Finding and replacing numbers that are not finite in coded records, so that a value whose
// fields no rule clamps can still always be saved.
//
// A field-coded record declares `bool hasNonFiniteNumber() const` and
// `bool replaceNonFiniteNumbers()` and defines them in its .cpp, where its field table is, with
// fieldsHaveNonFiniteNumber and replaceNonFiniteFields. Every record reached here declares how it
// is checked: those two functions, or `static constexpr bool holdsNoNumbers = true` for one whose
// fields hold no number; any other record fails to compile, so none passes unchecked. A double that
// is not finite takes the value a fresh record has there (0 when that is not finite either); an
// optional one becomes absent. Lists change only where an element does, so a copy-on-write list
// without such a number keeps its storage.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

namespace finite_numbers {

template <class T>
concept Record = requires(T& t, const T& c) {
    { c.hasNonFiniteNumber() } -> std::same_as<bool>;
    { t.replaceNonFiniteNumbers() } -> std::same_as<bool>;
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
struct IsVector<CowVector<T>> : std::true_type {};
template <class T>
struct IsCowArray : std::false_type {};
template <class T>
struct IsCowArray<CowArray<T>> : std::true_type {};
template <class T, class Timing>
struct IsCowArray<RecordedLane<T, Timing>> : std::true_type {};
template <class T>
struct IsRecordedLane : std::false_type {};
template <class T, class Timing>
struct IsRecordedLane<RecordedLane<T, Timing>> : std::true_type {};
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
concept VariantRecord = !Record<T> && requires {
    &T::value;
}
&&IsVariant<std::decay_t<decltype(std::declval<T>().value)>>::value;

// Values that hold no number that could be non-finite.
template <class T>
concept NumberFree = std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, Uuid> || requires {
    requires T::holdsNoNumbers;
};

}  // namespace finite_numbers

template <class T>
bool hasNonFiniteNumber(const T& value);
template <class T>
bool replaceNonFiniteNumbers(T& value);

namespace finite_numbers {

// A lane's items are read through their slices' maps; a slice whose base array is all finite
// and whose map cannot carry its largest time out of range holds only finite numbers, which
// the base array learns once. Other slices are read item by item.
template <class T, class Timing>
bool laneHasNonFiniteNumber(const RecordedLane<T, Timing>& lane) {
    constexpr double safeMagnitude = std::numeric_limits<double>::max() / 4;
    for (const auto& slice : lane.slices()) {
        const auto summary = slice.base->finiteSummary([](const std::vector<T>& items) {
            typename RecordedLaneItems<T>::FiniteSummary learnt{true, 0};
            for (const T& item : items) {
                if (hasNonFiniteNumber(item)) return typename RecordedLaneItems<T>::FiniteSummary{};
                learnt.largestTime = std::max(learnt.largestTime, Timing::largestTime(item));
            }
            return learnt;
        });
        const double reach =
            std::abs(slice.map.scale) * summary.largestTime + std::abs(slice.map.offset);
        if (summary.allFinite && std::isfinite(slice.map.scale) &&
            std::isfinite(slice.map.offset) && reach <= safeMagnitude)
            continue;
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            T item = (*slice.base)[i];
            Timing::retime(item, slice.map);
            if (hasNonFiniteNumber(item)) return true;
        }
    }
    return false;
}

}  // namespace finite_numbers

template <class T>
bool hasNonFiniteNumber(const T& value) {
    using namespace finite_numbers;
    if constexpr (std::is_floating_point_v<T>) {
        return !std::isfinite(value);
    } else if constexpr (std::is_same_v<T, Date>) {
        return !std::isfinite(value.timeIntervalSinceReferenceDate);
    } else if constexpr (IsOptional<T>::value) {
        return value && hasNonFiniteNumber(*value);
    } else if constexpr (IsRecordedLane<T>::value) {
        return laneHasNonFiniteNumber(value);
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
    } else if constexpr (Record<T>) {
        return value.hasNonFiniteNumber();
    } else {
        static_assert(NumberFree<T>,
                      "a record that holds numbers declares hasNonFiniteNumber and "
                      "replaceNonFiniteNumbers");
        return false;
    }
}

template <class T>
bool replaceNonFiniteNumbers(T& value) {
    using namespace finite_numbers;
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isfinite(value)) return false;
        value = 0;
        return true;
    } else if constexpr (std::is_same_v<T, Date>) {
        return replaceNonFiniteNumbers(value.timeIntervalSinceReferenceDate);
    } else if constexpr (IsOptional<T>::value) {
        return value && replaceNonFiniteNumbers(*value);
    } else if constexpr (IsVector<T>::value || IsCowArray<T>::value) {
        // Copy-on-write lists keep their storage unless an element changes.
        if (!hasNonFiniteNumber(value)) return false;
        auto elements = std::vector(value.begin(), value.end());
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
    } else if constexpr (Record<T>) {
        return value.replaceNonFiniteNumbers();
    } else {
        static_assert(NumberFree<T>,
                      "a record that holds numbers declares hasNonFiniteNumber and "
                      "replaceNonFiniteNumbers");
        return false;
    }
}

// The field-table walks a record's own two functions are defined with.
template <class T>
bool fieldsHaveNonFiniteNumber(const T& record) {
    bool found = false;
    T::codingFields(
        [&](const auto&... field) { found = (hasNonFiniteNumber(record.*field.member) || ...); });
    return found;
}

template <class T>
bool replaceNonFiniteFields(T& record) {
    bool changed = false;
    auto replaceField = [&](const auto& field) {
        auto& member = record.*field.member;
        using M = std::decay_t<decltype(member)>;
        if constexpr (std::is_floating_point_v<M>) {
            if (std::isfinite(member)) return false;
            static const T fresh{};
            member = finiteOr(fresh.*field.member, 0);
            return true;
        } else if constexpr (std::is_same_v<M, Date>) {
            if (std::isfinite(member.timeIntervalSinceReferenceDate)) return false;
            static const T fresh{};
            member.timeIntervalSinceReferenceDate =
                finiteOr((fresh.*field.member).timeIntervalSinceReferenceDate, 0);
            return true;
        } else if constexpr (std::is_same_v<M, std::optional<double>>) {
            if (!member || std::isfinite(*member)) return false;
            member.reset();
            return true;
        } else {
            return replaceNonFiniteNumbers(member);
        }
    };
    T::codingFields([&](const auto&... field) { changed = (replaceField(field) | ...); });
    return changed;
}

}  // namespace vexelo
