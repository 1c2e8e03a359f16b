#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/IDEState.h"

namespace vexelo {
namespace {

IDEBridgeEditorSnapshot snapshot() {
    IDEBridgeEditorSnapshot s;
    s.file = "/docs/intro.md";
    s.language = "markdown";
    s.cursorLine = 12;
    s.cursorColumn = 3;
    s.visibleStartLine = 10;
    s.visibleEndLine = 40;
    return s;
}

IDERecordedEventPayload recorded(std::optional<std::int64_t> selStart,
                                 std::optional<std::int64_t> selEnd) {
    IDEBridgeEditorSnapshot s = snapshot();
    s.selectedStartLine = selStart;
    s.selectedEndLine = selEnd;
    return IDERecordedEventPayload::fromSnapshot(IDEBridgeEventType::cursorMove, s, true, 2.5);
}

TEST(IDERecordedEvent, WithoutASnapshotEveryDerivedValueStillHasItsForm) {
    const auto e = IDERecordedEventPayload::fromSnapshot(IDEBridgeEventType::cursorMove,
                                                         std::nullopt, false, 0);
    EXPECT_FALSE(e.file || e.isDirty || e.isUntitled || e.cursorLine);
    EXPECT_EQ(e.title(), "Cursor moved");
    EXPECT_EQ(e.detailSummary(), "No editor snapshot details");
    EXPECT_FALSE(e.editorSnapshot());
    EXPECT_EQ(e.semanticFingerprint(), "cursorMove||||none|0-0");
}

TEST(IDERecordedEvent, SelectionsDecideTitleSummaryAndRows) {
    struct Row {
        const char* name;
        std::optional<std::int64_t> start, end;
        const char* title;
        const char* summary;
        const char* fingerprintSelection;
        const char* rowLabel;
        const char* rowValue;
    };
    const Row rows[] = {
        {"valid", 4, 9, "Cursor moved in selection", "intro.md • lines 4-9", "4-9", "Selection",
         "4-9"},
        {"backwards", 9, 4, "Cursor moved", "intro.md • line 12", "9-4", "Cursor", "12:3"},
        {"one line", 7, 7, "Cursor moved in selection", "intro.md • line 7", "7-7", "Selection",
         "7-7"},
        {"one end", 5, std::nullopt, "Cursor moved", "intro.md • line 12", "none", "Cursor",
         "12:3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto e = recorded(row.start, row.end);
        EXPECT_EQ(e.title(), row.title);
        EXPECT_EQ(e.detailSummary(), row.summary);
        EXPECT_EQ(e.semanticFingerprint(), std::string("cursorMove|/docs/intro.md||markdown|") +
                                               row.fingerprintSelection + "|10-40");
        const auto rows = e.detailRows();
        EXPECT_NE(std::find(rows.begin(), rows.end(),
                            std::pair<std::string, std::string>(row.rowLabel, row.rowValue)),
                  rows.end());
    }
    const auto e = recorded(4, 9);
    EXPECT_EQ(e.signature(), "2.500|" + e.semanticFingerprint());
    EXPECT_EQ(e.detailRows().front(), (std::pair<std::string, std::string>("Time", "2.50s")));
    EXPECT_EQ(e.detailRows().back(), (std::pair<std::string, std::string>("Untitled", "No")));
}

TEST(IDERecordedEvent, FileNamesTitlesAndTheWayBackToASnapshot) {
    IDERecordedEventPayload e;
    e.type = "hello";
    EXPECT_EQ(e.title(), "Cursor moved");
    e.file = "/a/b/";
    EXPECT_EQ(e.fileName(), "b");
    e.file = "";
    e.functionName = "main";
    e.cursorLine = 3;
    EXPECT_FALSE(e.fileName());
    EXPECT_EQ(e.detailSummary(), "main • line 3");
    e.file = "/src/x.c";
    e.cursorLine.reset();
    EXPECT_EQ(e.detailSummary(), "x.c • main");

    auto full = recorded(std::nullopt, std::nullopt);
    full.file = "/tmp/a b#.md";
    const auto back = full.editorSnapshot();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->documentURI, "file:///tmp/a%20b%23.md");
    full.documentURI = "untitled:1";
    EXPECT_EQ(full.editorSnapshot()->documentURI, "untitled:1");
    full.isUntitled.reset();
    EXPECT_FALSE(full.editorSnapshot());
}

TEST(IDEState, RangesAreHalfOpenNeverEmptyAndStartAtLineOne) {
    IDEBridgeEditorSnapshot s = snapshot();
    s.visibleStartLine = 50;
    s.visibleEndLine = 10;
    s.cursorLine = 0;
    s.selectedStartLine = 0;
    s.selectedEndLine = 0;
    const IDEState state = IDEState::fromSnapshot(s);
    EXPECT_EQ(state.visibleRange, (IDELineRange{10, 51}));
    EXPECT_EQ(state.cursorLine, 1);
    EXPECT_EQ(state.selectedRange, (IDELineRange{1, 2}));
    s.selectedEndLine.reset();
    EXPECT_FALSE(IDEState::fromSnapshot(s).selectedRange);

    constexpr auto maxLine = std::numeric_limits<std::int64_t>::max();
    const IDELineRange huge = ideLineRangeOfEnds(maxLine, std::numeric_limits<std::int64_t>::min());
    EXPECT_LT(huge.lower, huge.upper);
}

TEST(IDEState, LineFractionsAndRegions) {
    EXPECT_EQ(ideLineFocusFraction(5, 5, 5), 0.5);
    EXPECT_EQ(ideLineFocusFraction(100, 1, 41), 1);
    EXPECT_EQ(ideLineFocusFraction(0, 1, 41), 0);
    EXPECT_DOUBLE_EQ(ideLineFocusFraction(21, 1, 41), 20.0 / 39.0);

    struct Row {
        std::int64_t first, end, lower, upper;
        double y, height;
    };
    const Row rows[] = {
        {1, 2, 1, 41, 0.14, 0.08},
        {1, 41, 1, 41, 0.14, 0.78},
        {40, 41, 1, 41, 0.92, 0.08},
        {5, 5, 5, 5, 0.53, 0.39},
    };
    for (const Row& row : rows) {
        const auto r = ideLineRangeRegion(row.first, row.end, row.lower, row.upper);
        EXPECT_DOUBLE_EQ(r.x, 0.08);
        EXPECT_DOUBLE_EQ(r.width, 0.84);
        EXPECT_NEAR(r.y, row.y, 1e-12);
        EXPECT_NEAR(r.height, row.height, 1e-12);
    }
    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    constexpr auto small = std::numeric_limits<std::int64_t>::min();
    const auto extreme = ideLineRangeRegion(small, small, small, big);
    EXPECT_TRUE(std::isfinite(extreme.y) && std::isfinite(extreme.height));
}

TEST(IDEState, BeatRegionsTakeParamsThenSelectionThenCursor) {
    IDEBridgeEditorSnapshot s = snapshot();
    s.visibleStartLine = 1;
    s.visibleEndLine = 40;
    auto params = [](std::map<std::string, VexelJSONValue> m) { return VexelJSONValue::object(m); };
    auto num = VexelJSONValue::number;
    struct Row {
        const char* name;
        VexelJSONValue params;
        std::optional<std::int64_t> selStart, selEnd;
        std::int64_t first, end;
    };
    const Row rows[] = {
        {"reversed params", params({{"startLine", num(12)}, {"endLine", num(8)}}), {}, {}, 8, 13},
        {"line 0 raised", params({{"startLine", num(0)}}), {}, {}, 1, 2},
        {"start alone", params({{"startLine", num(5.9)}}), {}, {}, 5, 6},
        {"not an object: selection", VexelJSONValue::string("x"), 3, 6, 3, 7},
        {"not an object: cursor", VexelJSONValue::null(), {}, {}, 12, 13},
        {"text lines ignored",
         params({{"startLine", VexelJSONValue::string("4")}}),
         {},
         {},
         12,
         13},
        {"non-finite ignored", params({{"startLine", num(INFINITY)}}), {}, {}, 12, 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s.selectedStartLine = row.selStart;
        s.selectedEndLine = row.selEnd;
        EXPECT_EQ(IDEBridge::beatRegion(s, row.params),
                  ideLineRangeRegion(row.first, row.end, 1, 41));
    }
    EXPECT_FALSE(IDEBridge::beatRegion(std::nullopt, params({{"startLine", num(1)}})));
}

}  // namespace
}  // namespace vexelo
