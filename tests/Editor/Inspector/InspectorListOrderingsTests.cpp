/*
 * Checks how three inspector lists are put in order, above all where two entries share a time.
 * Rows pair an entry with its original index, so the order after a sort can be read back as a list
 * of indices. The overlays carry no index and are told apart by their ids instead.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Inspector/InspectorListOrderings.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {
namespace {

// The index travels with its entry, so the result reads as old positions in new order: {1, 2, 0}
// means the row first given as 1 now leads.
std::vector<std::size_t> indicesOf(const auto& rows) {
    std::vector<std::size_t> indices;
    for (const auto& row : rows) indices.push_back(row.first);
    return indices;
}

TEST(InspectorListOrderings, EditorEventsSortByTimeThenFingerprintThenIndex) {
    auto event = [](double t, std::string file) {
        IDERecordedEventPayload e;
        e.t = t;
        e.file = std::move(file);
        return e;
    };
    // Three events 0.00008 s apart, given out of order, and two that are the same event.
    std::vector<std::pair<std::size_t, IDERecordedEventPayload>> rows = {
        {0, event(1.00016, "a.swift")}, {1, event(1.0, "z.swift")},
        {2, event(1.00008, "m.swift")}, {3, event(2.0, "same.swift")},
        {4, event(2.0, "same.swift")},  {5, event(2.0, "b.swift")},
    };
    // At 2.0 the file decides first, putting b.swift (5) ahead of both same.swift rows (3 and 4).
    sortIDEEventsByTime(rows);
    EXPECT_EQ(indicesOf(rows), (std::vector<std::size_t>{1, 2, 0, 5, 3, 4}));
    // Any starting order gives the same rows.
    std::reverse(rows.begin(), rows.end());
    // Reversal puts row 4 before row 3 although their events are equal. A stable sort without the
    // index as last key would leave them as 4, 3.
    sortIDEEventsByTime(rows);
    EXPECT_EQ(indicesOf(rows), (std::vector<std::size_t>{1, 2, 0, 5, 3, 4}));
}

TEST(InspectorListOrderings, BrowserEventsWithoutATimeSortAsAtZeroInStoredOrder) {
    auto event = [](std::optional<double> t) {
        BrowserRecordedEventPayload e;
        e.t = t;
        return e;
    };
    std::vector<std::pair<std::size_t, BrowserRecordedEventPayload>> rows = {
        {0, event(3.0)}, {1, event(std::nullopt)}, {2, event(0.0)}, {3, event(0.5)}};
    // A missing time ties with 0.0, so row 1 stays ahead of row 2.
    sortBrowserEventsByTime(rows);
    EXPECT_EQ(indicesOf(rows), (std::vector<std::size_t>{1, 2, 3, 0}));
}

TEST(InspectorListOrderings, TextReplacementsWithOneStartKeepTheirStoredOrder) {
    std::vector<TimelineTextReplacementOverlay> overlays(4);
    const double starts[] = {2.0, 1.0, 2.0, 0.5};
    for (std::size_t i = 0; i < overlays.size(); ++i) {
        overlays[i].start = starts[i];
        overlays[i].id = Uuid::random();
    }
    // The sort rearranges the vector in place, so the ids of the two overlays at 2.0 are saved
    // first. Comparing starts alone could not show a swap between them.
    const Uuid firstAtTwo = overlays[0].id;
    const Uuid secondAtTwo = overlays[2].id;
    sortTextReplacementOverlaysByStart(overlays);
    EXPECT_EQ(overlays[0].start, 0.5);
    EXPECT_EQ(overlays[2].id, firstAtTwo);
    EXPECT_EQ(overlays[3].id, secondAtTwo);
}

}  // namespace
}  // namespace vexelo
