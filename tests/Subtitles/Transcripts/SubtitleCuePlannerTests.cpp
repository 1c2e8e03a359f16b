/*
 * Pins how a script becomes timed subtitle cues, one per line that is not blank. Small helpers put
 * agent events, chapters, zooms and clicks into a project, and these act as beats that cue starts
 * can snap to. The table of worked examples covers the whole planner through cuesFromScript, and
 * the later tests take its parts alone: the list of beats, the reading time and the search for the
 * nearest beat. The numbers share one set of rules: 15 characters a second, 1.2 to 6 s per cue,
 * and a gap of 0.08 s between cues.
 */
#include <gtest/gtest.h>

#include "Vexelo/Subtitles/Transcripts/SubtitleCuePlanner.h"

namespace vexelo {
namespace subtitle_cue_planner_tests {

using P = SubtitleCuePlanner;

// The defaults leave the end far away, so it plays a part only in rows that set it or start there.
TimelineProject projectOf(double duration = 100, double outPoint = 100) {
    TimelineProject project;
    project.duration = duration;
    project.outPoint = outPoint;
    return project;
}

void addAgentEvent(TimelineProject& project, double t, AgentSessionEventKind kind,
                   std::optional<double> target = std::nullopt, bool sidechain = false) {
    AgentSessionEvent event;
    event.t = t;
    event.kind = kind;
    event.targetDurationSeconds = target;
    event.isSidechain = sidechain;
    project.agentEvents.push_back(event);
}
void addChapter(TimelineProject& project, double start) {
    project.chapters.push_back(TimelineChapter{Uuid::random(), start, "Chapter"});
}
// The zoom lasts 1 s, but only its start is expected as a beat.
void addZoom(TimelineProject& project, double start) {
    TimelineZoomSegment zoom;
    zoom.start = start;
    zoom.end = start + 1;
    project.zoomSegments.push_back(zoom);
}
void addClick(TimelineProject& project, double t) {
    TimelineClickEvent click;
    click.t = t;
    project.clickEvents.push_back(click);
}

struct Span {
    double start;
    double end;
};

// ASSERT_EQ returns from this helper only, so one wrong row does not stop the others, and it keeps
// the indexing below within bounds.
void expectSpans(const std::vector<TimelineSubtitleSegment>& cues, const std::vector<Span>& spans,
                 const std::string& label) {
    ASSERT_EQ(cues.size(), spans.size()) << label;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_NEAR(cues[i].start, spans[i].start, 1e-9) << label << " #" << i;
        EXPECT_NEAR(cues[i].end, spans[i].end, 1e-9) << label << " #" << i;
    }
}

const std::string tenCharacters = "abcdefghij";
// Fourteen letters and a space; white space does not count towards reading time.
const std::string fourteenCharacters = "abcdefg hijklmn";
// At 15 characters a second this reads for exactly the longest time allowed, 6 s.
const std::string ninetyCharacters(90, 'x');

TEST(SubtitleCuePlannerTests, WorkedExamples) {
    struct Row {
        const char* name;
        TimelineProject project;
        std::string script;
        double start;
        std::vector<Span> spans;
    };
    std::vector<Row> rows;
    // Both lines would read in under a second (10 / 15 and 14 / 15), so both are raised to 1.2 s.
    // The second starts 0.08 s after the first ends, at 11.28.
    rows.push_back({"reading speed only",
                    projectOf(),
                    tenCharacters + "\n" + fourteenCharacters,
                    10,
                    {{10.0, 11.2}, {11.28, 12.48}}});
    {
        TimelineProject project = projectOf();
        // The second cue would start at 11.28 and moves to 12.0. The first is stretched to 11.92,
        // which keeps the 0.08 s gap instead of leaving a hole.
        addChapter(project, 12.0);
        rows.push_back({"second cue snaps to a chapter, the first stretches",
                        project,
                        tenCharacters + "\n" + fourteenCharacters,
                        10,
                        {{10.0, 11.92}, {12.0, 13.2}}});
    }
    {
        TimelineProject project = projectOf();
        // The first cue would last until 6.0. The chapter ends it at 2.92, and the next line
        // starts on the chapter.
        addChapter(project, 3.0);
        rows.push_back({"a chapter cuts a long cue and starts the next",
                        project,
                        ninetyCharacters + "\nshort",
                        0,
                        {{0.0, 2.92}, {3.0, 4.2}}});
    }
    {
        TimelineProject project = projectOf();
        // The beat moves the start to 0.5 and its target of 3 s replaces the reading time, giving
        // an end at 3.5. The next start, 3.58, moves on to the zoom at 5.0, so the first cue
        // stretches to 4.92.
        addAgentEvent(project, 0.5, AgentSessionEventKind::beat, 3.0);
        addZoom(project, 5.0);
        rows.push_back({"an agent beat's target, a zoom start moves but never cuts",
                        project,
                        "first\nsecond",
                        0,
                        {{0.5, 4.92}, {5.0, 6.2}}});
    }
    // The first cue would end at 10.2 and is cut at the out point, 10, although the project runs
    // to 12. The second would start at 10.08 and is dropped with the third.
    rows.push_back({"lines past the out point are dropped",
                    projectOf(12, 10),
                    "one\ntwo\nthree",
                    9,
                    {{9.0, 10.0}}});
    rows.push_back({"a negative start starts at 0", projectOf(), "one", -5, {{0, 1.2}}});
    rows.push_back({"a start at the end gives nothing", projectOf(), "one", 100, {}});
    // The bytes at the end are the Unicode line separator, which must count as a line break and
    // not as text.
    rows.push_back({"blank lines give nothing", projectOf(), " \n\t\r\n\xE2\x80\xA8", 0, {}});
    {
        TimelineProject project = projectOf();
        // The target of 0.5 s is raised to 1.2, so the cue ends at 1.4 and the next start, 1.48,
        // snaps to 2.0. There the target of 10 s is held to 6, giving 2.0 to 8.0.
        addAgentEvent(project, 0.2, AgentSessionEventKind::beat, 0.5);
        addAgentEvent(project, 2.0, AgentSessionEventKind::beat, 10.0);
        rows.push_back({"target durations are held within 1.2…6 s",
                        project,
                        "a\nb",
                        0,
                        {{0.2, 1.92}, {2.0, 8.0}}});
    }
    for (const Row& row : rows)
        expectSpans(P::cuesFromScript(row.script, row.project, true, row.start), row.spans,
                    row.name);
}

TEST(SubtitleCuePlannerTests, CuesCarryTrimmedLinesAndNewIds) {
    // The bytes between the last two words are the Unicode paragraph separator, which splits lines
    // just as a newline does.
    const auto cues =
        P::cuesFromScript("  First line \r\n\r\nSecond\xE2\x80\xA9Third", projectOf(), false, 0);
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].text, "First line");
    EXPECT_EQ(cues[1].text, "Second");
    EXPECT_EQ(cues[2].text, "Third");
    EXPECT_NE(cues[0].id, cues[1].id);
}

TEST(SubtitleCuePlannerTests, AlignmentWithoutBeatsInRangeChangesNothing) {
    TimelineProject project = projectOf();
    addChapter(project, 2.0);  // before the start
    const std::string script = "one line\nanother line here\nthird";
    // Compares times only, because the cues of two runs carry different random ids.
    auto timesOf = [](const std::vector<TimelineSubtitleSegment>& cues) {
        std::vector<std::pair<double, double>> times;
        for (const auto& cue : cues) times.emplace_back(cue.start, cue.end);
        return times;
    };
    EXPECT_EQ(timesOf(P::cuesFromScript(script, project, true, 20)),
              timesOf(P::cuesFromScript(script, project, false, 20)));
    // Off, a beat within reach is ignored.
    addChapter(project, 20.5);
    EXPECT_EQ(P::cuesFromScript(script, project, false, 20).front().start, 20);
    EXPECT_EQ(P::cuesFromScript(script, project, true, 20).front().start, 20.5);
}

TEST(SubtitleCuePlannerTests, BeatBoundaries) {
    TimelineProject project = projectOf(10, 10);
    // The click at 4.00 gives way to the agent beat 0.02 s later, which keeps its own time and
    // target. The chapter and zoom, 0.03 s apart, both stay.
    addClick(project, 4.00);
    addAgentEvent(project, 4.02, AgentSessionEventKind::beat, 2.0);
    addChapter(project, 6.00);
    addZoom(project, 6.03);
    // A sidechain beat gives no boundary, and neither does the tool use below; the prompt does,
    // with the same rank as a chapter.
    addAgentEvent(project, 1.0, AgentSessionEventKind::beat, std::nullopt, true);
    addAgentEvent(project, 2.0, AgentSessionEventKind::toolUse);
    addAgentEvent(project, 3.0, AgentSessionEventKind::prompt);
    // This click and the next lie outside 0 to 10 and must be left out.
    addClick(project, -0.5);
    addClick(project, 10.5);
    const std::vector<P::BeatBoundary> expected = {
        {3.0, 2, std::nullopt}, {4.02, 1, 2.0}, {6.0, 2, std::nullopt}, {6.03, 3, std::nullopt}};
    EXPECT_EQ(P::beatBoundaries(project), expected);
}

TEST(SubtitleCuePlannerTests, ReadingDurationAndNearestBeat) {
    std::string decomposed;
    // Each pass adds an e and a combining accent, so 90 bytes and 60 code points must count as 30
    // characters.
    for (int i = 0; i < 30; ++i) decomposed += "e\xCC\x81";
    // Eighteen characters take exactly the minimum, 18 / 15 = 1.2 s, and thirty take 2 s. The row
    // with spaces and a tab gives 2 s as well, so white space is not counted. Two hundred would
    // take over 13 s and stop at 6.
    const std::pair<std::string, double> rows[] = {
        {std::string(18, 'a'), 1.2},
        {std::string(30, 'a'), 2.0},
        {std::string(15, 'a') + " \t " + std::string(15, 'b'), 2.0},
        {decomposed, 2.0},
        {std::string(200, 'a'), 6.0},
        {"", 1.2},
    };
    for (const auto& [text, seconds] : rows)
        EXPECT_NEAR(P::readingDuration(text), seconds, 1e-9) << text;

    // Time 2 is 1 s from both the first and the second beat, and the earlier wins. Time 4.2 is 0.8
    // from 5 but 1.2 from 3, so the last is chosen.
    const std::vector<P::BeatBoundary> beats = {{1, 3, {}}, {3, 3, {}}, {5, 3, {}}};
    EXPECT_EQ(P::nearestBoundaryIndex({}, 2), std::nullopt);
    EXPECT_EQ(P::nearestBoundaryIndex(beats, 2), 0u) << "equal distance: the earlier";
    EXPECT_EQ(P::nearestBoundaryIndex(beats, 4.2), 2u);
}

}  // namespace subtitle_cue_planner_tests
}  // namespace vexelo
