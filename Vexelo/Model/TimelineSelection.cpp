/*
 * Codes, hashes and orders the values that make up a timeline selection. A gap goes through one
 * table of its fields, while an item is handled through its variant index, which gives the JSON
 * name on writing and is recovered from that name on reading. Sets are filled element by element
 * when read and sorted through pointers when written. The name table, the alternatives of Value
 * and the positions in fromJSON must therefore agree in order.
 */
#include "Vexelo/Model/TimelineSelection.h"

#include <algorithm>
#include <compare>
#include <vector>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// Only trackID may be missing, which stands for a gap on a project-wide lane.
template <class Visit>
void TimelineGapSelection::codingFields(Visit&& visit) {
    using T = TimelineGapSelection;
    visit(required("lane", &T::lane), optional("trackID", &T::trackID),
          required("start", &T::start), required("end", &T::end));
}

TimelineGapSelection TimelineGapSelection::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineGapSelection>(r);
}
JSON TimelineGapSelection::toJSON() const {
    return encodeFields(*this);
}
void TimelineGapSelection::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineGapSelection::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineGapSelection::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineGapSelection::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

// In case-position order.
constexpr std::string_view selectionCaseNames[] = {
    "clip",
    "clipTransition",
    "boundaryTransition",
    "zoomSegment",
    "punch3DSegment",
    "annotation",
    "visualAsset",
    "subtitleSegment",
    "redactionDetection",
    "textReplacementOverlay",
    "webcamLayoutSegment",
    "cursorVisibilitySegment",
    "gap",
};

// Compares counts only: a case added on one side fails to build, but two names in swapped places
// would still compile.
static_assert(std::size(selectionCaseNames) == std::variant_size_v<TimelineSelectionItem::Value>);

// Turns a run-time position into a compile-time alternative by trying every index and emplacing
// the one that matches; position 7, for instance, yields a SubtitleSegment. Positions 2 and 12
// carry no Uuid and match nothing, which would leave the default item, a Clip, so callers must
// handle those two themselves.
template <std::size_t... I>
TimelineSelectionItem uuidCase(std::size_t position, Uuid id, std::index_sequence<I...>) {
    TimelineSelectionItem item;
    (
        [&] {
            using Alternative = std::variant_alternative_t<I, TimelineSelectionItem::Value>;
            // Must be constexpr, since Alternative{id} would not compile for the edge and gap
            // cases.
            if constexpr (std::is_same_v<decltype(Alternative::value), Uuid>) {
                if (I == position) item.value.emplace<I>(Alternative{id});
            }
        }(),
        ...);
    return item;
}

// Any total order serves; the file only has to come out the same for the same set.
std::weak_ordering compareCarried(const Uuid& a, const Uuid& b) {
    return a <=> b;
}

std::weak_ordering compareCarried(TimelineBoundaryTransitionEdge a,
                                  TimelineBoundaryTransitionEdge b) {
    return static_cast<int>(a) <=> static_cast<int>(b);
}

// Compares lane, track, start and end in that order, and a gap without a track sorts before one
// with a track. weak_order also ranks NaN, where a plain < would break the strict ordering that
// std::sort demands.
std::weak_ordering compareCarried(const TimelineGapSelection& a, const TimelineGapSelection& b) {
    if (auto c = static_cast<int>(a.lane) <=> static_cast<int>(b.lane); c != 0) return c;
    if (auto c = a.trackID <=> b.trackID; c != 0) return c;
    if (auto c = std::weak_order(a.start, b.start); c != 0) return c;
    return std::weak_order(a.end, b.end);
}

bool writtenBefore(const TimelineSelectionItem& a, const TimelineSelectionItem& b) {
    // Settling differing cases first guarantees that both items hold the same alternative below,
    // so std::get cannot throw.
    if (a.casePosition() != b.casePosition()) return a.casePosition() < b.casePosition();
    return std::visit(
        [&](const auto& left) {
            using Alternative = std::decay_t<decltype(left)>;
            // Lookup by type is unambiguous because each Case has its own Position, even where the
            // carried type is the same.
            const auto& right = std::get<Alternative>(b.value);
            return compareCarried(left.value, right.value) < 0;
        },
        a.value);
}

}  // namespace

// A clip gap on track "v1" from 2.0 to 3.5 gives "clip-v1-2.0-3.5".
std::string TimelineGapSelection::id() const {
    std::string out(rawValue(lane));
    out += '-';
    out += trackID ? *trackID : std::string("global");
    out += '-';
    out += shortestDecimalText(start);
    out += '-';
    out += shortestDecimalText(end);
    return out;
}

// In this and the following factories the named type picks the alternative; a bare Uuid would not
// tell which of the Uuid cases is meant.
TimelineSelectionItem TimelineSelectionItem::clip(Uuid id) {
    return {Clip{id}};
}
TimelineSelectionItem TimelineSelectionItem::clipTransition(Uuid id) {
    return {ClipTransition{id}};
}
TimelineSelectionItem TimelineSelectionItem::boundaryTransition(
    TimelineBoundaryTransitionEdge edge) {
    return {BoundaryTransition{edge}};
}
TimelineSelectionItem TimelineSelectionItem::zoomSegment(Uuid id) {
    return {ZoomSegment{id}};
}
TimelineSelectionItem TimelineSelectionItem::punch3DSegment(Uuid id) {
    return {Punch3DSegment{id}};
}
TimelineSelectionItem TimelineSelectionItem::annotation(Uuid id) {
    return {Annotation{id}};
}
TimelineSelectionItem TimelineSelectionItem::visualAsset(Uuid id) {
    return {VisualAsset{id}};
}
TimelineSelectionItem TimelineSelectionItem::subtitleSegment(Uuid id) {
    return {SubtitleSegment{id}};
}
TimelineSelectionItem TimelineSelectionItem::redactionDetection(Uuid id) {
    return {RedactionDetection{id}};
}
TimelineSelectionItem TimelineSelectionItem::textReplacementOverlay(Uuid id) {
    return {TextReplacementOverlay{id}};
}
TimelineSelectionItem TimelineSelectionItem::webcamLayoutSegment(Uuid id) {
    return {WebcamLayoutSegment{id}};
}
TimelineSelectionItem TimelineSelectionItem::cursorVisibilitySegment(Uuid id) {
    return {CursorVisibilitySegment{id}};
}
TimelineSelectionItem TimelineSelectionItem::gap(TimelineGapSelection gap) {
    return {Gap{std::move(gap)}};
}

// Variants compare their index before their value, so a clip and an annotation with the same Uuid
// are different items.
bool TimelineSelectionItem::operator==(const TimelineSelectionItem&) const = default;

std::string_view TimelineSelectionItem::caseName() const {
    return selectionCaseNames[value.index()];
}

// The index goes in first so that one Uuid under two cases feeds different input to the hash.
// Equal items feed equal input, as the unordered set requires.
void TimelineSelectionItem::hashInto(Hasher& h) const {
    h.combine(value.index());
    std::visit([&](const auto& c) { h.combine(c.value); }, value);
}

TimelineSelectionItem TimelineSelectionItem::fromJSON(const JSONReader& r) {
    // Spelled out by hand and not covered by the static_assert, so a new case needs an entry here
    // too. The order matters because the position found is used as the variant index.
    const std::initializer_list<std::string_view> names = {
        selectionCaseNames[0], selectionCaseNames[1],  selectionCaseNames[2],
        selectionCaseNames[3], selectionCaseNames[4],  selectionCaseNames[5],
        selectionCaseNames[6], selectionCaseNames[7],  selectionCaseNames[8],
        selectionCaseNames[9], selectionCaseNames[10], selectionCaseNames[11],
        selectionCaseNames[12]};
    return decodeSingleValueCase(
        r, names, "TimelineSelectionItem",
        [](std::size_t position, const JSONReader& carried) -> TimelineSelectionItem {
            switch (position) {
                // The two cases that do not carry a Uuid; a new case with another carried type
                // needs its own branch, while a further Uuid case falls under default.
                case 2:
                    return boundaryTransition(carried.decode<TimelineBoundaryTransitionEdge>());
                case 12:
                    return gap(carried.decode<TimelineGapSelection>());
                default:
                    return uuidCase(position, carried.decode<Uuid>(),
                                    std::make_index_sequence<std::variant_size_v<Value>>{});
            }
        });
}

JSON TimelineSelectionItem::toJSON() const {
    return std::visit(
        [&](const auto& c) { return encodeSingleValueCase(caseName(), encodeJSON(c.value)); },
        value);
}

// Equal elements collapse on insertion, so the set can end up smaller than the array and the
// reserved size is an upper bound.
TimelineSelectionSet JSONCoder<TimelineSelectionSet>::decode(const JSONReader& r) {
    r.requireArray();
    TimelineSelectionSet out;
    out.reserve(r.json().size());
    r.forEachElement([&](const JSONReader& e) { out.insert(e.decode<TimelineSelectionItem>()); });
    return out;
}

JSON JSONCoder<TimelineSelectionSet>::encode(const TimelineSelectionSet& set) {
    // An unordered set iterates in no dependable order, so the items are sorted before writing.
    // Pointers avoid copying them and stay valid because the set is not changed meanwhile.
    std::vector<const TimelineSelectionItem*> items;
    items.reserve(set.size());
    for (const auto& item : set) items.push_back(&item);
    std::sort(items.begin(), items.end(),
              [](const auto* a, const auto* b) { return writtenBefore(*a, *b); });
    JSON out = JSON::array();
    for (const auto* item : items) out.push_back(item->toJSON());
    return out;
}

}  // namespace vexelo
