#include <gtest/gtest.h>

#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"

namespace vexelo {
namespace {

ContextSnapshot focusSnapshot(CanvasPoint pointer, AppCategory category,
                              std::optional<IDEState> state = std::nullopt) {
    ContextSnapshot snapshot;
    snapshot.cursorPosition = pointer;
    snapshot.frontmostApp.category = category;
    snapshot.ideState = std::move(state);
    return snapshot;
}

IDEState editorAt(std::int64_t line, IDELineRange visible,
                  std::optional<IDELineRange> selection = std::nullopt) {
    IDEState state;
    state.language = "cpp";
    state.cursorLine = line;
    state.visibleRange = visible;
    state.selectedRange = selection;
    return state;
}

TEST(ZoomTargetResolverTest, FocusFollowsThePointerOrTheEditorsLine) {
    const CaptureSourceRect bounds{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        ContextSnapshot snapshot;
        CaptureSourceRect rect;
        float confidence;
        ZoomFocusSource source;
    };
    const Case cases[] = {
        {"pointer near the top-left corner",
         focusSnapshot({100, 100}, AppCategory::other),
         {0, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"pointer near the bottom-right corner",
         focusSnapshot({1900, 1000}, AppCategory::other),
         {960, 540, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"editor line in the middle of the visible lines",
         focusSnapshot({960, 0}, AppCategory::ide, editorAt(50, {0, 101})),
         {480, 270, 960, 540},
         0.70f,
         ZoomFocusSource::ideSelection},
        {"a four-line selection",
         focusSnapshot({960, 0}, AppCategory::ide, editorAt(1, {0, 101}, IDELineRange{10, 14})),
         {480, 0, 960, 540},
         0.91f,
         ZoomFocusSource::ideSelection},
        {"editor state while a browser is in front",
         focusSnapshot({100, 100}, AppCategory::browser, editorAt(50, {0, 101})),
         {0, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
    };
    ZoomTargetResolver resolver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomFocusTarget target = resolver.focusRect(c.snapshot, bounds);
        EXPECT_EQ(target.rect, c.rect);
        EXPECT_EQ(target.confidence, c.confidence);
        EXPECT_EQ(target.source, c.source);
    }
    resolver.zoomLevel = 1;
    EXPECT_EQ(resolver.focusRect(focusSnapshot({5, 5}, AppCategory::other), bounds).rect, bounds);
    resolver.zoomLevel = 0;
    EXPECT_EQ(resolver.focusRect(focusSnapshot({5, 5}, AppCategory::other), bounds).rect, bounds)
        << "a level of 0 shows the whole bounds instead of dividing by it";
}

}  // namespace
}  // namespace vexelo
