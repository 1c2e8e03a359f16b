#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"

namespace vexelo {
namespace zoom_target_resolver_tests {

ContextSnapshot snapshotOf(CanvasPoint pointer, AppCategory category,
                           std::optional<IDEState> state = std::nullopt) {
    ContextSnapshot snapshot;
    snapshot.cursorPosition = pointer;
    snapshot.frontmostApp.category = category;
    snapshot.ideState = std::move(state);
    return snapshot;
}

IDEState editor(std::int64_t line, IDELineRange visible,
                std::optional<IDELineRange> selection = std::nullopt,
                const char* language = "cpp") {
    IDEState state;
    state.language = language;
    state.cursorLine = line;
    state.visibleRange = visible;
    state.selectedRange = selection;
    return state;
}

const CanvasRect screen{0, 0, 1920, 1080};

TEST(ZoomTargetResolver, FocusFollowsThePointerOrTheEditorsLine) {
    struct Case {
        const char* name;
        ContextSnapshot snapshot;
        CanvasRect rect;
        float confidence;
        ZoomFocusSource source;
    };
    const Case cases[] = {
        {"pointer near the top-left corner",
         snapshotOf({100, 100}, AppCategory::other),
         {0, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"pointer near the bottom-right corner",
         snapshotOf({1900, 1000}, AppCategory::other),
         {960, 540, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"cursor line in the middle of the visible lines",
         snapshotOf({960, 0}, AppCategory::ide, editor(50, {0, 101})),
         {480, 270, 960, 540},
         0.70f,
         ZoomFocusSource::ideSelection},
        {"an empty visible range centres the line halfway down",
         snapshotOf({960, 0}, AppCategory::ide, editor(7, {30, 30})),
         {480, 270, 960, 540},
         0.70f,
         ZoomFocusSource::ideSelection},
        {"an editor in front without its state follows the pointer",
         snapshotOf({960, 100}, AppCategory::ide),
         {480, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"editor state while a terminal is in front follows the pointer",
         snapshotOf({960, 100}, AppCategory::terminal, editor(50, {0, 101})),
         {480, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
    };
    ZoomTargetResolver resolver;
    for (const Case& c : cases) {
        const ZoomFocusTarget target = resolver.focusRect(c.snapshot, screen);
        EXPECT_EQ(target.rect, c.rect) << c.name;
        EXPECT_FLOAT_EQ(target.confidence, c.confidence) << c.name;
        EXPECT_EQ(target.source, c.source) << c.name;
    }
}

TEST(ZoomTargetResolver, ASelectionFocusesItsMiddleLine) {
    ZoomTargetResolver resolver;
    // Lines 10 up to 14 selected focus line 11, the middle of the visible lines 6…16.
    const auto target = resolver.focusRect(
        snapshotOf({960, 0}, AppCategory::ide, editor(99, {6, 17}, IDELineRange{10, 14})), screen);
    EXPECT_EQ(target.rect, (CanvasRect{480, 270, 960, 540}));
    EXPECT_FLOAT_EQ(target.confidence, 0.91f);
    const auto lower = resolver.focusRect(
        snapshotOf({960, 0}, AppCategory::ide, editor(99, {0, 101}, IDELineRange{50, 50})), screen);
    EXPECT_EQ(lower.rect, (CanvasRect{480, 270, 960, 540}))
        << "an empty selection focuses its bound";
}

TEST(ZoomTargetResolver, ConfidenceOfTheEditorsState) {
    struct Case {
        const char* name;
        IDEState state;
        float confidence;
    };
    auto withFunction = [](IDEState s) {
        s.functionName = "main";
        return s;
    };
    const Case cases[] = {
        {"four lines selected", editor(1, {1, 50}, IDELineRange{10, 14}), 0.91f},
        {"five lines selected", editor(1, {1, 50}, IDELineRange{10, 15}), 0.94f},
        {"eighteen lines selected", editor(1, {1, 50}, IDELineRange{10, 28}), 0.94f},
        {"twenty lines selected", editor(1, {1, 50}, IDELineRange{10, 30}), 0.90f},
        {"empty selection, code", editor(1, {1, 50}, IDELineRange{10, 10}), 0.70f},
        {"function, code", withFunction(editor(1, {1, 50})), 0.79f},
        {"function, plain text", withFunction(editor(1, {1, 50}, {}, "plaintext")), 0.74f},
        {"code in capitals", editor(1, {1, 50}, {}, "TypeScript"), 0.70f},
        {"plain text", editor(1, {1, 50}, {}, "plaintext"), 0.64f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZoomTargetResolver::ideFocusConfidence(c.state), c.confidence) << c.name;
    EXPECT_TRUE(isCodeLanguage("CPP"));
    EXPECT_FALSE(isCodeLanguage("plaintext"));
}

TEST(ZoomTargetResolver, LevelsThatCannotDivideShowTheWholeBounds) {
    ZoomTargetResolver resolver;
    const CanvasRect bounds{100, 50, 1920, 1080};
    for (float level : {1.0f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
        resolver.zoomLevel = level;
        EXPECT_EQ(resolver.focusRect(snapshotOf({300, 900}, AppCategory::other), bounds).rect,
                  bounds)
            << level;
    }
    resolver.zoomLevel = 0.5f;
    EXPECT_EQ(resolver.focusRect(snapshotOf({300, 900}, AppCategory::other), bounds).rect,
              (CanvasRect{-1820, -1030, 3840, 2160}))
        << "a level below 1 overhangs the bounds on the low side";
}

}  // namespace zoom_target_resolver_tests
}  // namespace vexelo
