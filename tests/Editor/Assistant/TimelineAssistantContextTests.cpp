/*
 * Checks how a project is described to the assistant's planner, as short lines of text and a few
 * plain values. The tests start from the same one-minute project, set fields by hand and read a
 * single summary function, the whole context from `assistantPlannerContext`, or both. Selection
 * works through ids: the project stores one per kind of item, and the selected line is found by
 * looking that id up among the items.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Assistant/TimelineAssistantContext.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace assistant_context_tests {

// Works for types with `start` and `end` fields; annotations name theirs `startTime` and `endTime`
// and are built by hand. The random id lets a selection name exactly this item.
template <class T>
T withTimes(double start, double end) {
    T item;
    item.id = Uuid::random();
    item.start = start;
    item.end = end;
    return item;
}

TimelineProject minuteProject() {
    TimelineProject project;
    project.duration = 60;
    // Lies past the end at 60, and the context passes it on unclamped. Times in the summary lines
    // are cut to hundredths, not rounded: 65.256 is shown as 1:05.25, where rounding would give
    // 1:05.26.
    project.playhead = 65.256;
    return project;
}

TEST(AssistantContext, NothingSelectedAndNothingSaid) {
    const TimelineProject project = minuteProject();
    const TimelineAssistantPlannerContext context = assistantPlannerContext(project);
    EXPECT_EQ(context.duration, 60);
    EXPECT_EQ(context.playhead, 65.256);
    EXPECT_EQ(context.selectionSummary, "None");
    // With nothing selected there is no line at all, unlike the label above, which is a word even
    // then.
    EXPECT_EQ(context.selectedItemSummary, std::nullopt);
    EXPECT_FALSE(context.hasTranscript);
    EXPECT_EQ(context.transcriptExcerpt, std::nullopt);
    EXPECT_TRUE(context.smartEditSummaries.empty());
    EXPECT_EQ(context.annotationCount, 0);
    EXPECT_EQ(context.subtitleCount, 0);
    EXPECT_EQ(context.clipCount, 0);
    EXPECT_FALSE(context.webcamLayoutEnabled);
    EXPECT_EQ(context.webcamStateSummary,
              "enabled=false, shape=default, position=(default, default)");
    EXPECT_EQ(context.subtitleStyleSummary,
              "position=bottom, fontSize=32, background=true, stroke=false, shadow=false");
}

TEST(AssistantContext, SelectedItemLinesInTheirOrder) {
    TimelineProject project = minuteProject();
    auto clip = withTimes<TimelineTrackClip>(1, 2.5);
    clip.speed = 0.5;
    auto zoom = withTimes<TimelineZoomSegment>(3, 4);
    // The scale shown is the inverse of the region's size: 1 / 0.3 = 3.33, printed as 3.3x.
    zoom.region = {0, 0, 0.3, 0.3};
    const auto punch = withTimes<TimelinePunch3DSegment>(5, 6);
    const auto webcam = withTimes<TimelineWebcamLayoutSegment>(7, 8);
    auto subtitle = withTimes<TimelineSubtitleSegment>(9, 10);
    // The leading space is kept, which is why the expected line has two spaces after the colon.
    subtitle.text = " Hello there";
    TimelineAnnotation annotation;
    annotation.id = Uuid::random();
    annotation.startTime = 75.5;
    annotation.endTime = 80;
    project.trackClips.push_back(clip);
    project.zoomSegments = TimelineZoomSegmentLane({zoom});
    project.punch3DSegments.push_back(punch);
    project.webcamLayoutSegments.push_back(webcam);
    project.subtitleSegments = TimelineSubtitleLane({subtitle});
    project.annotations = TimelineAnnotationLane({annotation});

    // Each id names its item; the lines of the earlier kinds win. A stale id is passed over.
    project.selectedAnnotationID = annotation.id;
    // From here on, ids are added from the weakest kind to the strongest and none is cleared, so
    // each new line proves that its kind wins over those set before. The order is clip, zoom,
    // punch, webcam, subtitle, annotation.
    EXPECT_EQ(assistantSelectedItemSummary(project), "Selected annotation 1:15.50-1:20.00");
    project.selectedSubtitleSegmentID = subtitle.id;
    EXPECT_EQ(assistantSelectedItemSummary(project),
              "Selected subtitle 0:09.00-0:10.00:  Hello there");
    project.selectedWebcamLayoutSegmentID = webcam.id;
    EXPECT_EQ(assistantSelectedItemSummary(project),
              "Selected webcam segment 0:07.00-0:08.00, current playhead 1:05.25");
    project.selectedPunch3DSegmentID = punch.id;
    EXPECT_EQ(assistantSelectedItemSummary(project),
              "Selected 3D punch 0:05.00-0:06.00, current playhead 1:05.25");
    project.selectedZoomSegmentID = zoom.id;
    EXPECT_EQ(assistantSelectedItemSummary(project),
              "Selected zoom 0:03.00-0:04.00, scale 3.3x, current playhead 1:05.25");
    // No clip has this id, so the search moves on to the zoom.
    project.selectedClipID = Uuid::random();
    EXPECT_EQ(assistantSelectedItemSummary(project),
              "Selected zoom 0:03.00-0:04.00, scale 3.3x, current playhead 1:05.25");
    project.selectedClipID = clip.id;
    EXPECT_EQ(assistantSelectedItemSummary(project), "Selected clip 0:01.00-0:02.50, speed 0.5x");
    // The label goes by its own order.
    EXPECT_EQ(assistantPlannerContext(project).selectionSummary, "Annotation");

    project.trackClips[0].speed = 12;
    EXPECT_EQ(assistantSelectedItemSummary(project), "Selected clip 0:01.00-0:02.50, speed 12x");
    project.selectedClipID.reset();
    // The copy keeps the zoom's id, so the selection still finds it. A width of 0 has no inverse,
    // and the scale falls back to 1x.
    project.zoomSegments = TimelineZoomSegmentLane({[&] {
        auto flat = zoom;
        flat.region.width = 0;
        return flat;
    }()});
    EXPECT_EQ(assistantSelectedItemSummary(project),
              "Selected zoom 0:03.00-0:04.00, scale 1x, current playhead 1:05.25");

    // Ids that name nothing at all give no line.
    TimelineProject stale = minuteProject();
    stale.selectedClipID = Uuid::random();
    stale.selectedAnnotationID = Uuid::random();
    EXPECT_EQ(assistantSelectedItemSummary(stale), std::nullopt);
    // The label goes by which ids are set, not by whether they name an item, so it can say
    // Annotation while the line is missing.
    EXPECT_EQ(assistantPlannerContext(stale).selectionSummary, "Annotation");
}

TEST(AssistantContext, WebcamAndSubtitleLines) {
    TimelineProject project = minuteProject();
    project.webcamLayoutEnabled = true;
    project.webcamPipShapeOverride = "circle";
    // With one axis set and the other not, the summary shows that each falls back to the default
    // by itself.
    project.webcamPipPositionX = 0.8;
    EXPECT_EQ(assistantWebcamStateSummary(project),
              "enabled=true, shape=circle, position=(0.80, default)");
    project.webcamPipPositionY = 1.0 / 3;
    EXPECT_EQ(assistantWebcamStateSummary(project),
              "enabled=true, shape=circle, position=(0.80, 0.33)");

    project.subtitleSettings.position = SubtitlePosition::top;
    // The fraction is dropped, not rounded, so 47.9 gives 47, and -0.5 further down gives 0
    // without a minus sign.
    project.subtitleSettings.fontSize = 47.9;
    project.subtitleSettings.backgroundEnabled = false;
    project.subtitleSettings.strokeEnabled = true;
    project.subtitleSettings.shadowEnabled = true;
    EXPECT_EQ(assistantSubtitleStyleSummary(project),
              "position=top, fontSize=47, background=false, stroke=true, shadow=true");
    project.subtitleSettings.fontSize = -0.5;
    // The expected text is 24 characters long, so the flags that follow it are left out of this
    // check.
    EXPECT_EQ(assistantSubtitleStyleSummary(project).substr(0, 24), "position=top, fontSize=0");
}

TEST(AssistantContext, SmartEditLinesAreTheFirstEight) {
    TimelineProject project = minuteProject();
    const struct {
        TimelineAutoEditSuggestionKind kind;
        const char* word;
    } kinds[] = {{TimelineAutoEditSuggestionKind::cut, "cut"},
                 {TimelineAutoEditSuggestionKind::speedUp, "speed-up"},
                 {TimelineAutoEditSuggestionKind::zoom, "zoom"}};
    // Makes more suggestions than the context keeps. The kinds repeat every three, so the last
    // line kept, at index 7, has kind 7 % 3 = 1, a speed-up.
    for (int i = 0; i < 12; ++i) {
        TimelineAutoEditSuggestion suggestion;
        suggestion.kind = kinds[i % 3].kind;
        suggestion.start = i;
        suggestion.end = i + 0.5;
        suggestion.summary = "S" + std::to_string(i);
        project.autoEditSuggestions.push_back(suggestion);
    }
    const auto lines = assistantPlannerContext(project).smartEditSummaries;
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "cut 0:00.00-0:00.50: S0");
    EXPECT_EQ(lines[1], "speed-up 0:01.00-0:01.50: S1");
    EXPECT_EQ(lines[2], "zoom 0:02.00-0:02.50: S2");
    EXPECT_EQ(lines[7], "speed-up 0:07.00-0:07.50: S7");

    // The kind is not set here, so the expected line also checks that a new suggestion counts as a
    // cut.
    TimelineAutoEditSuggestion pause;
    pause.start = 75.5;
    pause.end = 80;
    pause.summary = "Pause";
    EXPECT_EQ(assistantSmartEditSummary(pause), "cut 1:15.50-1:20.00: Pause");
}

TimelineTranscriptWord wordAt(double start, double end, std::string text) {
    TimelineTranscriptWord word;
    word.id = Uuid::random();
    word.start = start;
    word.end = end;
    word.text = std::move(text);
    return word;
}

TEST(AssistantContext, TranscriptExcerptAroundThePlayhead) {
    TimelineProject project = minuteProject();
    // The window reaches 20 seconds to either side of the playhead, from 10 to 50 here, with both
    // ends included.
    project.playhead = 30;
    // Middles at 9.5 (out), 10 (in: the bound), 30, 50 (in), 50.5 (out).
    project.transcriptWords = TimelineTranscriptLane(
        {wordAt(9, 10, "early"), wordAt(9.5, 10.5, " So"), wordAt(29, 31, "we"),
         wordAt(49.5, 50.5, "ship "), wordAt(50, 51, "late")});
    // Spaces around a word are trimmed before the words are joined with single spaces.
    EXPECT_EQ(assistantTranscriptExcerpt(project, 80), "So we ship");
    EXPECT_EQ(assistantTranscriptExcerpt(project, 2), "So we");
    const auto context = assistantPlannerContext(project);
    EXPECT_TRUE(context.hasTranscript);
    EXPECT_EQ(context.transcriptExcerpt, "So we ship");

    // Every word far away, or words of only spaces: a transcript, and no excerpt.
    project.playhead = 200;
    EXPECT_EQ(assistantTranscriptExcerpt(project, 80), std::nullopt);
    EXPECT_TRUE(assistantPlannerContext(project).hasTranscript);
    project.playhead = 30;
    project.transcriptWords = TimelineTranscriptLane({wordAt(29, 30, "  "), wordAt(30, 31, " ")});
    EXPECT_EQ(assistantTranscriptExcerpt(project, 80), std::nullopt);

    // The limit counts the words kept, not the words read.
    std::vector<TimelineTranscriptWord> many;
    // Word i has its middle at 0.2 * i + 0.05. The window starts at 10, so word 49 at 9.85 is out
    // and word 50 at 10.05 is the first one in; 80 words from there end at word 129.
    for (int i = 0; i < 200; ++i)
        many.push_back(wordAt(i * 0.2, i * 0.2 + 0.1, "w" + std::to_string(i)));
    project.transcriptWords = TimelineTranscriptLane(many);
    project.playhead = 30;
    const auto excerpt = assistantTranscriptExcerpt(project, 80);
    ASSERT_TRUE(excerpt);
    // The limit keeps the earliest words of the window, not those nearest to the playhead: word
    // 129 has its middle at 25.85, before the playhead at 30.
    EXPECT_TRUE(excerpt->starts_with("w50 w51 ")) << *excerpt;
    EXPECT_TRUE(excerpt->ends_with(" w129")) << *excerpt;
}

}  // namespace assistant_context_tests
}  // namespace vexelo
