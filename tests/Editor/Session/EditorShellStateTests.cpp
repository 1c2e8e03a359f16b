/*
 * Checks the editor shell's plain data and free functions by value, with no window or application
 * started. Small builders make records with just the fields a case needs, and the tests pass them
 * through a project into the functions that judge it. Editor state is built in two steps:
 * makeTimelineEditorState derives it from project, launch request and job, then
 * applyEditorAppearance settles the asked tab and returns the scale to use. The remaining tests
 * hold tab names, spotlight resizing, record identity and subtitle presets to fixed values. No
 * state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Session/TimelineEditorRecords.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

namespace vexelo {
namespace editor_shell_state_tests {

using Tab = InspectorTab;

// Each event gets a fresh random id, so two built alike still differ. The label is the same for
// every kind, so tests should not tell events apart by it.
AgentSessionEvent agentEvent(double t,
                             AgentSessionEventKind kind = AgentSessionEventKind::toolUse) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = kind;
    e.label = "Read";
    return e;
}

// Passing nullopt builds a suggestion that names no source, the counterpart to one made by an
// agent session.
TimelineAutoEditSuggestion suggestion(std::optional<TimelineAutoEditSuggestionSource> source) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.source = source;
    return s;
}

PostRecordingJob job(PostRecordingJobStatus status) {
    PostRecordingJob j;
    j.status = status;
    return j;
}

TEST(InspectorTab, RailOrderTitlesAndRawValues) {
    // Copied into a vector so that one comparison covers order, length and duplicates together.
    const std::vector<Tab> order(allInspectorTabs().begin(), allInspectorTabs().end());
    const std::vector<Tab> expected = {
        Tab::background, Tab::zoom,  Tab::camera, Tab::keyboardOverlay, Tab::cursor,
        Tab::privacy,    Tab::media, Tab::audio,  Tab::subtitles,       Tab::annotations,
        Tab::animation,  Tab::ide,   Tab::info};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(inspectorTabTitle(Tab::annotations), "Overlays");
    EXPECT_EQ(inspectorTabTitle(Tab::keyboardOverlay), "Keyboard");
    EXPECT_EQ(inspectorTabTitle(Tab::ide), "Extensions");
    EXPECT_EQ(inspectorTabSymbolName(Tab::privacy), "hand.raised.circle");
    EXPECT_EQ(inspectorTabSymbolName(Tab::animation),
              "point.topleft.down.curvedto.point.bottomright.up");
    // Parsing goes by raw value, not by title: "annotations" is found, while "Overlays", the title
    // of that same tab, gives nullopt. A title can therefore be reworded without changing what
    // parses.
    EXPECT_EQ(enumFromRawValue<Tab>("ide"), Tab::ide);
    EXPECT_EQ(enumFromRawValue<Tab>("annotations"), Tab::annotations);
    EXPECT_EQ(enumFromRawValue<Tab>("Overlays"), std::nullopt);
    for (Tab tab : allInspectorTabs()) {
        EXPECT_EQ(enumFromRawValue<Tab>(rawValue(tab)), tab);
        EXPECT_FALSE(inspectorTabTitle(tab).empty());
    }
}

// Either kind of recorded event is enough alone, so each is tried on a project that lacks the
// other.
TEST(InspectorTab, TheActivityTabNeedsRecordedEvents) {
    TimelineProject p;
    EXPECT_FALSE(isInspectorTabAvailable(p, Tab::ide));
    EXPECT_TRUE(isInspectorTabAvailable(p, Tab::info));
    TimelineProject withBrowser = p;
    // A default payload suffices: the list being non-empty counts here, not what the event says.
    withBrowser.browserEvents = {BrowserRecordedEventPayload{}};
    EXPECT_TRUE(isInspectorTabAvailable(withBrowser, Tab::ide));
    TimelineProject withAgent = p;
    withAgent.agentEvents = {agentEvent(1)};
    EXPECT_TRUE(isInspectorTabAvailable(withAgent, Tab::ide));
}

TEST(TimelineEditorRecords, SpotlightCornersMoveWithinTheFrame) {
    using H = TimelineSpotlightResizeHandle;
    struct Case {
        H handle;
        TimelineNormalizedRect rect;
        double dx, dy;
        TimelineNormalizedRect expected;
    };
    // The corner opposite the handle stays put, and the moved edges stop at the frame or at a side
    // of 0.01. In the first row the right edge would go from 0.9 to 1.4, stops at 1, and leaves a
    // width of 0.2. In the second the left edge would go from 0.2 to 0.7, past the fixed right
    // edge at 0.3, so it stops at 0.29.
    const Case cases[] = {
        {H::bottomRight, {0.8, 0.8, 0.1, 0.1}, 0.5, 0.5, {0.8, 0.8, 0.2, 0.2}},
        {H::topLeft, {0.2, 0.2, 0.1, 0.1}, 0.5, 0.5, {0.29, 0.29, 0.01, 0.01}},
        {H::topLeft, {0.2, 0.2, 0.1, 0.1}, -1, -1, {0, 0, 0.3, 0.3}},
        {H::topRight, {0.2, 0.2, 0.1, 0.1}, 0.1, -0.1, {0.2, 0.1, 0.2, 0.2}},
        {H::bottomLeft, {0.2, 0.2, 0.1, 0.1}, -0.1, -0.5, {0.1, 0.2, 0.2, 0.01}},
    };
    for (const Case& c : cases) {
        const TimelineNormalizedRect r = resizedRect(c.handle, c.rect, c.dx, c.dy);
        // Sums such as 0.2 + 0.1 are not exact in binary, so the sides are compared within a
        // tolerance.
        EXPECT_NEAR(r.x, c.expected.x, 1e-12) << rawValue(c.handle);
        EXPECT_NEAR(r.y, c.expected.y, 1e-12) << rawValue(c.handle);
        EXPECT_NEAR(r.width, c.expected.width, 1e-12) << rawValue(c.handle);
        EXPECT_NEAR(r.height, c.expected.height, 1e-12) << rawValue(c.handle);
    }
}

TEST(TimelineEditorRecords, RequestsAndSeamsKeepTheirIdentity) {
    const Uuid clip = Uuid::random();
    const FrameHoldRequest a{Uuid::random(), clip, "screen", 2};
    FrameHoldRequest b = a;
    EXPECT_EQ(a, b);
    // Only the id changes, which shows that equality includes it: two requests for the same hold
    // are still distinct.
    b.id = Uuid::random();
    EXPECT_NE(a, b);
    const TrackMergeSeam seam{clip, Uuid::random(), 4};
    // The seam's id is built from its two clips, left one first, so it comes out the same whenever
    // the same pair meets.
    EXPECT_EQ(seam.id(), clip.uuidString() + "-" + seam.rightClipID.uuidString());
}

TEST(TimelineEditorState, TheAssistantOpensForAgentWorkAndUnfinishedJobs) {
    TimelineProject plain;
    TimelineProject withAgent;
    withAgent.agentEvents = {agentEvent(1)};
    TimelineProject lastSuggestionFromAgent;
    // The agent's suggestion comes after two without a source, so a check of the first entry alone
    // would miss it.
    lastSuggestionFromAgent.autoEditSuggestions = {
        suggestion(std::nullopt), suggestion(std::nullopt),
        suggestion(TimelineAutoEditSuggestionSource::agentSession)};
    TimelineProject otherSuggestions;
    otherSuggestions.autoEditSuggestions = {suggestion(std::nullopt)};

    const PostRecordingJob completed = job(PostRecordingJobStatus::completed);
    const PostRecordingJob pending = job(PostRecordingJobStatus::pending);
    const PostRecordingJob running = job(PostRecordingJobStatus::running);
    const PostRecordingJob failed = job(PostRecordingJobStatus::failed);
    struct Case {
        const char* name;
        // The table refers to the projects and jobs above rather than copying them, so they must
        // outlive it. A null job means there is none.
        const TimelineProject& project;
        bool asked;
        const PostRecordingJob* job;
        bool opens;
    };
    const Case cases[] = {
        {"plain", plain, false, nullptr, false},
        {"asked", plain, true, nullptr, true},
        {"completed job", plain, false, &completed, false},
        {"pending job", plain, false, &pending, true},
        {"running job", plain, false, &running, true},
        {"failed job", plain, false, &failed, true},
        {"agent events", withAgent, false, nullptr, true},
        {"agent suggestion last", lastSuggestionFromAgent, false, nullptr, true},
        {"other suggestions", otherSuggestions, false, &completed, false},
    };
    for (const Case& c : cases) {
        // The request names no tab, which is why each row expects the background tab below; its
        // second field asks for the assistant.
        const TimelineEditorState s =
            makeTimelineEditorState(c.project, {std::nullopt, c.asked}, c.job);
        EXPECT_EQ(s.isAssistantPanelOpen, c.opens) << c.name;
        EXPECT_EQ(s.initialAssistantPanelOpen, c.opens) << c.name;
        EXPECT_EQ(s.selectedInspectorTab, Tab::background) << c.name;
    }
}

TEST(TimelineEditorState, StartsWithTheDocumentedValues) {
    const TimelineEditorState s = makeTimelineEditorState(TimelineProject{}, {}, nullptr);
    EXPECT_EQ(s.frameHoldDurationText, "1.0");
    EXPECT_EQ(s.split.previewHeightFraction, 0.67);
    EXPECT_EQ(s.interactionMode, TimelineInteractionMode::select);
    EXPECT_EQ(s.splitScope, TimelineSplitScope::selected);
    EXPECT_TRUE(s.showWebcamPip);
    EXPECT_FALSE(s.isItemDragInProgress());
}

TEST(TimelineEditorState, AppearingAppliesTheAskedTabAndClampsTheScale) {
    TimelineProject p;
    TimelineEditorState s = makeTimelineEditorState(p, {Tab::camera, false}, nullptr);
    // The scale is held between 0.25 and 12: 40 comes back as 12, 0.1 as 0.25, and 3 unchanged.
    EXPECT_EQ(applyEditorAppearance(s, p, 40), 12);
    EXPECT_EQ(s.selectedInspectorTab, Tab::camera);
    EXPECT_EQ(applyEditorAppearance(s, p, 0.1), 0.25);
    EXPECT_EQ(applyEditorAppearance(s, p, 3), 3);

    // A tab the rail does not offer gives way to the rail's first.
    TimelineEditorState activity = makeTimelineEditorState(p, {Tab::ide, false}, nullptr);
    applyEditorAppearance(activity, p, 1);
    EXPECT_EQ(activity.selectedInspectorTab, Tab::background);
    // Kept once the project has activity.
    p.browserEvents.push_back({});
    // Built anew after the event was added, since the earlier state has already fallen back to the
    // background tab.
    TimelineEditorState withActivity = makeTimelineEditorState(p, {Tab::ide, false}, nullptr);
    applyEditorAppearance(withActivity, p, 1);
    EXPECT_EQ(withActivity.selectedInspectorTab, Tab::ide);
}

TEST(TimelineSubtitleStylePreset, PresetsSetEveryFieldTheirOwnWay) {
    using P = TimelineSubtitleStylePreset;
    const std::vector<P> presets = allCases<P>();
    // Stops the test when a preset is added or removed, so that the per-preset rules below get
    // looked at again.
    ASSERT_EQ(presets.size(), 8u);
    for (P preset : presets) {
        const SubtitleStyleSettings s = styleSettings(preset);
        // Comparing two truths checks both directions: pop must be centred, and no other preset
        // may be.
        EXPECT_EQ(s.position == SubtitlePosition::center, preset == P::pop) << rawValue(preset);
        // The stroke colour is held to opaque black even for presets that draw no stroke, such as
        // clean.
        EXPECT_EQ(s.strokeColor != TimelineRGBAColor({0, 0, 0, 1}), preset == P::highlight)
            << rawValue(preset);
        // Boxed presets draw a plate and no shadow; open ones the other way round.
        EXPECT_NE(s.backgroundEnabled, s.shadowEnabled) << rawValue(preset);
    }
    const SubtitleStyleSettings clean = styleSettings(P::clean);
    EXPECT_FALSE(clean.strokeEnabled);
    EXPECT_EQ(clean.strokeWidth, 0);
    EXPECT_EQ(clean.shadowRadius, 6);
    EXPECT_EQ(clean.shadowOpacity, 0.55);
    EXPECT_EQ(clean.shadowOffsetX, 0);
    EXPECT_EQ(clean.shadowOffsetY, 3);
    const SubtitleStyleSettings highlight = styleSettings(P::highlight);
    EXPECT_EQ(highlight.fontFamily, TimelineTextReplacementFontFamily::avenirNext);
    EXPECT_EQ(highlight.textColor, TimelineRGBAColor({1, 0.9, 0.16, 1}));
    EXPECT_EQ(highlight.strokeWidth, 4.5);
    // Colour parts run from 0 to 1; these are about 63, 55 and 201 out of 255, and must match to
    // the last digit.
    EXPECT_EQ(styleSettings(P::flashy).backgroundColor,
              TimelineRGBAColor({0.247, 0.216, 0.788, 1}));
    EXPECT_EQ(styleSettings(P::shorts).shadowRadius, 10);
    EXPECT_EQ(displayName(P::karaoke), "Karaoke");
}

}  // namespace editor_shell_state_tests
}  // namespace vexelo
