/*
 * Checks how subtitles enter a project: segments are cleaned against the project's length, then
 * replace or extend the ones already there, and subtitle files are turned into segments or a typed
 * error. The fixture holds a 60-second project with one subtitles track and one existing segment.
 * A test changes that project first, then builds a store from it, runs the import and reads the
 * outcome in two places: the recorded operations, which show what the import asked for, and the
 * store's project, which shows what came of it. The last test undoes an import and expects
 * segments, selection and lane visibility to return together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ImportTestSupport.h"
#include "Vexelo/TimelineEditor/Import/TimelineSubtitleImport.h"

namespace vexelo {
namespace {

using namespace std::string_view_literals;
using importtests::RecordedOperations;
using SetSubtitleSegments = TimelineEditOperation::SetSubtitleSegments;
using SelectSubtitleSegment = TimelineEditOperation::SelectSubtitleSegment;

// Each call draws a new random id, so tests keep the returned value and compare ids to tell which
// segment went where, even after its text or times were cleaned.
TimelineSubtitleSegment segment(double start, double end, std::string text) {
    return {Uuid::random(), start, end, std::move(text)};
}

class TimelineSubtitleImportTests : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so it can use `existing` although that is
    // declared below `project`. The track's visibility is left at its default, hidden, which lets
    // tests see whether an import shows the lane.
    TimelineSubtitleImportTests() {
        project.duration = project.outPoint = 60;
        project.tracks = {{.id = "subtitles", .kind = TimelineTrackKind::subtitles}};
        project.subtitleSegments = {existing};
    }
    // Builds the store from the project as it stands at the call, so changes to `project` belong
    // before it. The shared recorder is handed to the environment and stays readable through the
    // fixture.
    TimelineEditorStore makeStore() {
        return TimelineEditorStore(project, importtests::recordingEnvironment(recorded));
    }

    TimelineProject project;
    TimelineSubtitleSegment existing = segment(10, 12, "Already there");
    std::shared_ptr<RecordedOperations> recorded = std::make_shared<RecordedOperations>();
};

TEST_F(TimelineSubtitleImportTests, SegmentsAreCleanedAgainstTheProject) {
    struct Row {
        const char* name;
        double start, end;
        std::string text;
        // Empty means the segment is dropped; `keptText` is then not looked at.
        std::optional<std::pair<double, double>> kept;
        std::string keptText;
    };
    const double nan = std::nan("");
    // Times are cut to 0..60 and the segment is dropped if no span is left: 58 to 70 becomes 58 to
    // 60, while 61 to 65 would end at 60, before its start. A start that is not a number counts as
    // 0, but such an end drops the segment.
    const Row rows[] = {
        {"negative start", -2, 4, "a", std::pair{0.0, 4.0}, "a"},
        {"end before start", 3, 1, "a", std::nullopt, ""},
        {"past the end", 58, 70, "a", std::pair{58.0, 60.0}, "a"},
        {"after the end", 61, 65, "a", std::nullopt, ""},
        {"blank text", 1, 2, " \n\t\n ", std::nullopt, ""},
        {"text trimmed", 1, 2, "  \nword \n", std::pair{1.0, 2.0}, "word"},
        {"start not a number", nan, 5, "a", std::pair{0.0, 5.0}, "a"},
        {"end not a number", 1, nan, "a", std::nullopt, ""},
        {"infinite end", 59, INFINITY, "a", std::pair{59.0, 60.0}, "a"},
        {"no span", 5, 5, "a", std::nullopt, ""},
    };
    TimelineEditorStore store = makeStore();
    for (const Row& row : rows) {
        const TimelineSubtitleSegment given = segment(row.start, row.end, row.text);
        const auto cleaned = sanitizedImportedSubtitle(store.project(), given);
        // The assertion ends the test on a mismatch, so past the next line both `cleaned` and
        // `row.kept` hold a value and can be dereferenced.
        ASSERT_EQ(cleaned.has_value(), row.kept.has_value()) << row.name;
        if (!cleaned) continue;
        // The id has to survive the cleaning, because the import selects a segment by it.
        EXPECT_EQ(cleaned->id, given.id) << row.name;
        EXPECT_EQ(cleaned->start, row.kept->first) << row.name;
        EXPECT_EQ(cleaned->end, row.kept->second) << row.name;
        EXPECT_EQ(cleaned->text, row.keptText) << row.name;
    }
}

TEST_F(TimelineSubtitleImportTests, ReplacingInstallsTheCleanedSegmentsAndSelectsTheFirstGiven) {
    // Given out of time order, with a segment past the 60-second end between the two that stay, so
    // that given order, time order and dropped entries can be told apart.
    const auto later = segment(20, 22, " Later ");
    const auto dropped = segment(70, 80, "after the end");
    const auto earlier = segment(5, 6, "Earlier");
    TimelineEditorStore store = makeStore();

    importSubtitleSegments(store, {later, dropped, earlier}, true);

    EXPECT_EQ(recorded->caseNames(),
              (std::vector<std::string>{"setSubtitleSegments", "selectSubtitleSegment"}));
    const auto set = recorded->payloads<SetSubtitleSegments>()[0].value;
    ASSERT_EQ(set.size(), 2u);
    // The operation carries the segments in the order given, 20 before 5; sorting by time shows
    // only in the stored project.
    EXPECT_EQ(set[0].id, later.id);
    EXPECT_EQ(set[0].text, "Later");
    EXPECT_EQ(set[1].id, earlier.id);
    // The first given, not the earliest.
    EXPECT_EQ(recorded->payloads<SelectSubtitleSegment>()[0].value, later.id);
    // Only two operations were recorded, so showing the lane comes along with them and is not an
    // operation of its own.
    EXPECT_TRUE(store.project().tracks[0].isVisible);
}

TEST_F(TimelineSubtitleImportTests, AppendingKeepsTheExistingSegmentsFirst) {
    const auto a = segment(1, 2, "one");
    const auto b = segment(0.5, 0.8, "half");
    TimelineEditorStore store = makeStore();

    importSubtitleSegments(store, {a, b}, false);

    // The existing segment at 10 comes before the new ones at 1 and 0.5: appending goes by
    // position in the list, not by time.
    const auto set = recorded->payloads<SetSubtitleSegments>()[0].value;
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0], existing);
    EXPECT_EQ(set[1].id, a.id);
    EXPECT_EQ(set[2].id, b.id);
    // The selection goes to the first new segment, not to the existing one that heads the list.
    EXPECT_EQ(recorded->payloads<SelectSubtitleSegment>()[0].value, a.id);
}

TEST_F(TimelineSubtitleImportTests, NothingKeptChangesNothing) {
    TimelineEditorStore store = makeStore();
    // Counted as well as the operations, so that a change notification without a recorded
    // operation would also fail the test.
    int notifications = 0;
    const Subscription subscription =
        store.subscribe([&](const TimelineEditorStoreChanges&) { ++notifications; });

    // Both segments are dropped, one for starting past 60 and one for blank text. Even with
    // replacing asked for, the existing subtitles must not be wiped by an import that has nothing
    // to put in their place.
    importSubtitleSegments(store, {segment(61, 65, "late"), segment(1, 2, "  ")}, true);
    importSubtitleSegments(store, {}, false);

    EXPECT_TRUE(recorded->operations.empty());
    EXPECT_FALSE(store.project().tracks[0].isVisible);
    EXPECT_EQ(notifications, 0);
}

TEST_F(TimelineSubtitleImportTests, AProjectWithoutASubtitlesTrackStillGetsTheSegments) {
    // Takes the place of the fixture's subtitles track, so there is no lane to show; the screen
    // track must not be made visible instead.
    project.tracks = {{.id = "screen", .kind = TimelineTrackKind::screencast}};
    TimelineEditorStore store = makeStore();
    importSubtitleSegments(store, {segment(1, 2, "hi")}, true);
    EXPECT_EQ(recorded->payloads<SetSubtitleSegments>().size(), 1u);
    EXPECT_FALSE(store.project().tracks[0].isVisible);
}

TEST(SubtitleFileContentsTests, GoodAndBadFiles) {
    // SRT writes the fraction after a comma, so 00:00:04,500 is expected as 4.5 seconds.
    const std::string srt =
        "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n2\n00:00:03,000 --> 00:00:04,500\nWorld\n";
    const auto segments = subtitleSegmentsFromFileContents(srt);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, "Hello");
    EXPECT_EQ(segments[1].start, 3);
    EXPECT_EQ(segments[1].end, 4.5);
    EXPECT_NE(segments[0].id, segments[1].id);

    // A UTF-16 file with a byte-order mark reads like its UTF-8 twin.
    std::string utf16 = "\xFF\xFE";
    // Each character becomes its own byte followed by a zero byte, little-endian as the mark
    // announces. This holds only because the text is plain ASCII.
    for (char c : srt) {
        utf16 += c;
        utf16 += '\0';
    }
    const auto fromUTF16 = subtitleSegmentsFromFileContents(utf16);
    ASSERT_EQ(fromUTF16.size(), 2u);
    EXPECT_EQ(fromUTF16[1].text, "World");
    EXPECT_EQ(fromUTF16[1].end, 4.5);

    struct Bad {
        const char* name;
        std::string bytes;
        SubtitleImportError::Kind kind;
    };
    // Bytes that cannot be read as text are one kind of error; readable text without a usable cue
    // is the other, and an empty file belongs there. The broken cue ends at 1 second but starts at
    // 5, so nothing is left of the file.
    const Bad bad[] = {
        {"not text", std::string("\xFF\xD8\xFF\xE0\x01", 5),
         SubtitleImportError::Kind::unreadableText},
        {"no cue", "WEBVTT\n\nNOTE nothing here\n", SubtitleImportError::Kind::noCues},
        {"empty", "", SubtitleImportError::Kind::noCues},
        {"only broken cues", "1\n00:00:05,000 --> 00:00:01,000\nbackwards\n",
         SubtitleImportError::Kind::noCues},
    };
    for (const Bad& row : bad) {
        // The kind can only be read from the caught exception. The failure line is reached when
        // nothing is thrown, and an exception of another type leaves the test and fails it.
        try {
            subtitleSegmentsFromFileContents(row.bytes);
            ADD_FAILURE() << row.name;
        } catch (const SubtitleImportError& error) {
            EXPECT_EQ(error.kind(), row.kind) << row.name;
        }
    }
    EXPECT_STREQ(SubtitleImportError::unreadableText().what(),
                 "The subtitle file is not readable text.");
    EXPECT_STREQ(SubtitleImportError::noCues().what(),
                 "No valid subtitle cues were found in that file.");
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST_F(TimelineSubtitleImportTests, OneUndoBringsBackTheOldSubtitlesLaneAndSelection) {
    // Selected beforehand, so that the undo has an earlier selection to bring back.
    project.selectedSubtitleSegmentID = existing.id;
    const auto later = segment(20, 22, "Later");
    const auto earlier = segment(5, 6, "Earlier");
    TimelineEditorStore store = makeStore();

    importSubtitleSegments(store, {later, earlier}, true);

    // A reference into the store's project, used only up to the undo; after that the project is
    // read afresh.
    const auto& segments = store.project().subtitleSegments;
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].id, earlier.id);  // stored in time order
    EXPECT_EQ(segments[1].id, later.id);
    EXPECT_EQ(store.project().selectedSubtitleSegmentID, later.id);
    EXPECT_TRUE(store.project().tracks[0].isVisible);
    // The import applies two operations but leaves one undo entry, so a single undo restores
    // segments, selection and lane together.
    ASSERT_EQ(store.undoStack().size(), 1u);

    store.undo();
    EXPECT_EQ(store.project().subtitleSegments, std::vector<TimelineSubtitleSegment>{existing});
    EXPECT_EQ(store.project().selectedSubtitleSegmentID, existing.id);
    EXPECT_FALSE(store.project().tracks[0].isVisible);
}

}  // namespace
}  // namespace vexelo
