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
#include "Vexelo/Foundation/RecordedLane.h"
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
// Reads first, so a lane already in order keeps a storage it shares with other copies.
template <class Lane, class Key>
void stableSortBy(Lane& items, Key key) {
    using T = typename Lane::value_type;
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    const Lane& readOnly = items;
    if (!std::is_sorted(readOnly.begin(), readOnly.end(), less))
        stableSortByOrder(items.begin(), items.end(), less);
}

// The copy-on-write variant keeps its storage when the order is already right.
template <class T, class Key>
CowArray<T> sortedBy(const CowArray<T>& items, Key key) {
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    if (std::is_sorted(items.begin(), items.end(), less)) return items;
    std::vector<T> copy = items.elements();
    stableSortByOrder(copy.begin(), copy.end(), less);
    return CowArray<T>(std::move(copy));
}

template <class T, class Timing, class Key>
RecordedLane<T, Timing> sortedBy(const RecordedLane<T, Timing>& items, Key key) {
    auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
    if (std::is_sorted(items.begin(), items.end(), less)) return items;
    std::vector<T> copy = items.toVector();
    stableSortByOrder(copy.begin(), copy.end(), less);
    return RecordedLane<T, Timing>(std::move(copy));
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
