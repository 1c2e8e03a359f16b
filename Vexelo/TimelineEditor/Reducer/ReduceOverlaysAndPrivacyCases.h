#pragma once

// The cases of the overlays-and-privacy handler, one overload per payload, and the small rules
// they share. Internal to the reducer: its entry picks the overload for the operation's payload.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::overlays_and_privacy {

using Op = TimelineEditOperation;

// ---- Annotations, presets and images on the overlays lane ---------------------------------

bool reduce(TimelineEditContext& context, const Op::AddAnnotation& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateAnnotation& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteAnnotation& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicateAnnotation& payload);
bool reduce(TimelineEditContext& context, const Op::SelectAnnotation& payload);
bool reduce(TimelineEditContext& context, const Op::SetAnnotationRange& payload);
bool reduce(TimelineEditContext& context, const Op::AddAnnotationPreset& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateAnnotationPreset& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteAnnotationPreset& payload);
bool reduce(TimelineEditContext& context, const Op::SetDefaultAnnotationPreset& payload);
bool reduce(TimelineEditContext& context, const Op::ApplyAnnotationPreset& payload);
bool reduce(TimelineEditContext& context, const Op::AddVisualAssetLibraryItem& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteVisualAssetLibraryItem& payload);
bool reduce(TimelineEditContext& context, const Op::AddVisualAsset& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateVisualAsset& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteVisualAsset& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicateVisualAsset& payload);
bool reduce(TimelineEditContext& context, const Op::SelectVisualAsset& payload);
bool reduce(TimelineEditContext& context, const Op::SetVisualAssetRange& payload);

// ---- Subtitles, transcript, suggestions and single-kind selections -------------------------

bool reduce(TimelineEditContext& context, const Op::SetSubtitleSegments& payload);
bool reduce(TimelineEditContext& context, const Op::SetTranscriptWords& payload);
bool reduce(TimelineEditContext& context, const Op::AddSubtitleSegment& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateSubtitleSegmentText& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateSubtitleSegmentRange& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteSubtitleSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SetAutoEditSuggestions& payload);
bool reduce(TimelineEditContext& context, const Op::ApplyAutoEditSuggestion& payload);
bool reduce(TimelineEditContext& context, const Op::DismissAutoEditSuggestion& payload);
bool reduce(TimelineEditContext& context, const Op::SelectSubtitleSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SelectAutoEditSuggestion& payload);
bool reduce(TimelineEditContext& context, const Op::SelectRedactionDetection& payload);
bool reduce(TimelineEditContext& context, const Op::SelectTextReplacementOverlay& payload);
bool reduce(TimelineEditContext& context, const Op::SelectIDEEvent& payload);

// ---- Chapters, agent clock and lane toggles -------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::AddChapter& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateChapter& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteChapter& payload);
bool reduce(TimelineEditContext& context, const Op::SetAgentClockOffset& payload);
bool reduce(TimelineEditContext& context, const Op::ToggleRedactionsLaneCollapsed& payload);
bool reduce(TimelineEditContext& context, const Op::ToggleOverlaysLaneCollapsed& payload);

// ---- Redactions and text replacements -------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::SetRedactionDetections& payload);
bool reduce(TimelineEditContext& context, const Op::DismissRedactionDetection& payload);
bool reduce(TimelineEditContext& context, const Op::InsertManualRedaction& payload);
bool reduce(TimelineEditContext& context, const Op::ReplaceRedactionDetection& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteRedactionDetection& payload);
bool reduce(TimelineEditContext& context, const Op::SetRedactionUserLabel& payload);
bool reduce(TimelineEditContext& context, const Op::TrimManualRedaction& payload);
bool reduce(TimelineEditContext& context, const Op::SetTextReplacementOverlays& payload);
bool reduce(TimelineEditContext& context, const Op::InsertTextReplacementOverlay& payload);
bool reduce(TimelineEditContext& context, const Op::ReplaceTextReplacementOverlay& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteTextReplacementOverlay& payload);
bool reduce(TimelineEditContext& context, const Op::SetTextReplacementUserLabel& payload);
bool reduce(TimelineEditContext& context, const Op::SetTextReplacementReplacementText& payload);
bool reduce(TimelineEditContext& context, const Op::SetTextReplacementStyleOverrides& payload);
bool reduce(TimelineEditContext& context, const Op::TrimTextReplacement& payload);

// ---- Shared rules ----------------------------------------------------------------------------

// Whether every number the value holds, however deeply, is finite. A payload that fails this is
// refused: a NaN or an infinity would have no JSON form when the project is saved.
template <class T>
bool holdsOnlyFiniteNumbers(const T& value);

template <class T>
bool holdsOnlyFiniteNumbers(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(value);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T> ||
                         std::is_same_v<T, std::string> || std::is_same_v<T, Uuid>) {
        return true;
    } else if constexpr (std::is_same_v<T, Date>) {
        return std::isfinite(value.timeIntervalSinceReferenceDate);
    } else if constexpr (finite_numbers::IsOptional<T>::value) {
        return !value || holdsOnlyFiniteNumbers(*value);
    } else if constexpr ((finite_numbers::IsVector<T>::value ||
                          finite_numbers::IsCowArray<T>::value)) {
        return std::all_of(value.begin(), value.end(),
                           [](const auto& e) { return holdsOnlyFiniteNumbers(e); });
    } else if constexpr (finite_numbers::MapLike<T>) {
        return std::all_of(value.begin(), value.end(),
                           [](const auto& e) { return holdsOnlyFiniteNumbers(e.second); });
    } else if constexpr (finite_numbers::IsVariant<T>::value) {
        return std::visit([](const auto& e) { return holdsOnlyFiniteNumbers(e); }, value);
    } else if constexpr (finite_numbers::VariantRecord<T>) {
        return holdsOnlyFiniteNumbers(value.value);
    } else if constexpr (requires { value.hasNonFiniteNumber(); }) {
        return !value.hasNonFiniteNumber();
    } else {
        // A record coded by hand: it has a JSON form exactly when all its numbers are finite.
        try {
            (void)encodeJSON(value);
            return true;
        } catch (const EncodingError&) {
            return false;
        }
    }
}

// The payload's items without those that hold a number that is not finite.
template <class T>
std::vector<T> finiteItems(const std::vector<T>& items) {
    std::vector<T> out;
    out.reserve(items.size());
    for (const T& item : items)
        if (holdsOnlyFiniteNumbers(item)) out.push_back(item);
    return out;
}

// The index of the first item with the id, or none.
template <class T>
std::optional<std::size_t> indexOfID(const CowVector<T>& items, const Uuid& id) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) return i;
    return std::nullopt;
}

template <class T, class Timing>
std::optional<std::size_t> indexOfID(const RecordedLane<T, Timing>& items, const Uuid& id) {
    const std::size_t i = items.indexOfStored([&](const T& item) { return item.id == id; });
    if (i == items.size()) return std::nullopt;
    return i;
}

template <class T, class Timing>
bool removeAllWithID(RecordedLane<T, Timing>& items, const Uuid& id) {
    return items.removeStoredIf([&](const T& item) { return item.id == id; }) > 0;
}

// Removes every item with the id; true when one was removed.
template <class T>
bool removeAllWithID(CowVector<T>& items, const Uuid& id) {
    return erase_if(items, [&](const T& item) { return item.id == id; }) > 0;
}

struct TimelineSpan {
    double start = 0;
    double end = 0;
};

// The range edit of the overlay and subtitle lanes: both times brought onto the timeline and
// ordered, then by mode. A move keeps the span (at least `minimumLength`) and pushes it back
// inside the project; a trim keeps the other edge and at least `minimumLength`, unbounded on
// the trimmed side.
TimelineSpan rangeForEdit(const TimelineProject& project, double start, double end,
                          TimelineClipEditMode mode, double minimumLength);

// The trim of the privacy lane: both times brought onto the timeline and ordered; a span shorter
// than 0.1 s grows at its end, then back from the project's end, inside 0…duration.
TimelineSpan privacyTrimRange(const TimelineProject& project, double start, double end);

// The label as stored: trimmed of whitespace and newlines, nothing when blank.
std::optional<std::string> storedUserLabel(const std::optional<std::string>& label);

}  // namespace vexelo::overlays_and_privacy
