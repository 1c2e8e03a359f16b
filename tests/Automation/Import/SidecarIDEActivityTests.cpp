/*
 * Feeds hand-built editor events to SidecarResolver::ideActivity and compares the answer with an
 * expected weight and source name, or with no activity at all. One loop walks a table in which
 * each row pairs an event with its answer. A separate test gives the selection rule the widest
 * line range the type can hold, because that rule counts lines and its weight grows with the
 * count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Automation/Import/SidecarIDEActivity.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"

namespace vexelo::SidecarIDEActivityTests {
namespace {

using SidecarResolver::IDEActivity;

// Optional arguments default to absent, so a row names just the fields that matter to it.
// `focused` defaults to true because an event without focus yields no activity, which would hide
// the rule under test.
IDERecordedEventPayload editorEvent(std::string type, std::optional<std::string> language,
                                    std::optional<std::string> functionName = std::nullopt,
                                    std::optional<std::int64_t> selStart = std::nullopt,
                                    std::optional<std::int64_t> selEnd = std::nullopt,
                                    bool focused = true) {
    IDERecordedEventPayload e;
    e.t = 2;
    e.type = std::move(type);
    e.language = std::move(language);
    e.functionName = std::move(functionName);
    e.selectedStartLine = selStart;
    e.selectedEndLine = selEnd;
    e.isFocused = focused;
    return e;
}

// An empty `expected` means the event must yield no activity, which is not the same as an activity
// of weight zero.
struct IDEActivityCase {
    const char* name;
    IDERecordedEventPayload event;
    std::optional<IDEActivity> expected;
};

TEST(SidecarIDEActivity, WeighsEachEventTypeAsTheTableSays) {
    const std::vector<IDEActivityCase> cases = {
        {"unfocused", editorEvent("activeEditorChanged", "swift", "f", 1, 2, false), std::nullopt},
        {"blur even when focused", editorEvent("editorBlur", "swift", "f"), std::nullopt},
        {"file, other language", editorEvent("activeEditorChanged", "plaintext"),
         IDEActivity{0.70, "ideFile"}},
        {"file and function, code", editorEvent("activeEditorChanged", "Swift", "main"),
         IDEActivity{0.80, "ideFileAndFunction"}},
        {"visible range, code", editorEvent("visibleRange", "rust"),
         IDEActivity{0.64, "ideVisibleRange"}},
        {"visible range with function, other", editorEvent("visibleRange", "text", "f"),
         IDEActivity{0.62, "ideVisibleRange"}},
        {"focus with function", editorEvent("editorFocus", std::nullopt, "f"),
         IDEActivity{0.46, "ideFocus"}},
        {"cursor move with nothing", editorEvent("cursorMove", "swift"), std::nullopt},
        {"cursor move with function", editorEvent("cursorMove", "swift", "f"),
         IDEActivity{0.56, "ideFunction"}},
        {"cursor move in a one-line selection",
         editorEvent("cursorMove", "text", std::nullopt, 12, 12),
         IDEActivity{0.46, "ideSelectionMotion"}},
        {"cursor move in a selection with function", editorEvent("cursorMove", "go", "f", 12, 12),
         IDEActivity{0.56, "ideSelectionMotion"}},
        {"reversed selection is no selection for a move",
         editorEvent("cursorMove", "go", std::nullopt, 19, 10), std::nullopt},
        {"unknown type is a cursor move", editorEvent("hover", "go", "f"),
         IDEActivity{0.56, "ideFunction"}},
        {"ten-line selection in python", editorEvent("selection", "python", "f", 10, 19),
         IDEActivity{0.92 + 0.03, "ideSelection"}},
        {"reversed selection counts one line",
         editorEvent("selection", "python", std::nullopt, 19, 10),
         IDEActivity{0.78 + 0.015 + 0.03, "ideSelection"}},
        {"selection without end counts one line",
         editorEvent("selection", "text", std::nullopt, 19),
         IDEActivity{0.78 + 0.015, "ideSelection"}},
        {"nine lines", editorEvent("selection", "text", std::nullopt, 1, 9),
         IDEActivity{0.78 + 9 * 0.015, "ideSelection"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto actual = SidecarResolver::ideActivity(c.event);
        // Both sides must agree on presence before either is dereferenced below. A mismatch ends
        // the whole test, so later rows are not run.
        ASSERT_EQ(actual.has_value(), c.expected.has_value());
        if (!actual) continue;
        EXPECT_EQ(actual->source, c.expected->source);
        // The expected weights are sums written out in the table, and the tolerance absorbs
        // rounding from adding the same terms in another order.
        EXPECT_NEAR(actual->weight, c.expected->weight, 1e-12);
    }
}

TEST(SidecarIDEActivity, ExtremeLineNumbersDoNotOverflow) {
    // The number of lines between these two limits does not fit in a signed 64-bit integer, so a
    // plain end - start + 1 would overflow.
    const auto activity = SidecarResolver::ideActivity(
        editorEvent("selection", "c", std::nullopt, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max()));
    ASSERT_TRUE(activity);
    // The capped 0.92 plus the 0.03 for a code language, so "c" counts as code.
    EXPECT_DOUBLE_EQ(activity->weight, 0.95);
}

}  // namespace
}  // namespace vexelo::SidecarIDEActivityTests
