/*
 * Drives the state behind the subtitle script card against a real TimelineEditorStore. One path
 * goes from typed text, through the planned cues, to new segments at the playhead; the other goes
 * from a file panel result to imported segments or an error message. The state object keeps the
 * draft, the sheet flags and the message between calls, so the order of open, edit and create
 * matters in these tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_script_card_state_tests {

namespace fs = std::filesystem;
using S = SubtitleScriptCardState;

// Each test gets a fresh 60 second project with the playhead at 10 and one subtitle track. Tests
// change the project first and build the store from it afterwards.
class SubtitleScriptCardStateTests : public ::testing::Test {
protected:
    SubtitleScriptCardStateTests() {
        project.duration = project.outPoint = 60;
        project.playhead = 10;
        project.tracks = {{.id = "subtitles", .kind = TimelineTrackKind::subtitles}};
    }
    // The folder exists only if a test wrote a file. The error code overload keeps a failed
    // cleanup from throwing.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // Random names let one test hold several files at once. Binary mode keeps the bytes as given,
    // and the temporary stream closes at the end of its statement, so the file is complete before
    // its path is returned.
    fs::path fileWith(const std::string& bytes) {
        fs::create_directories(m_folder);
        const fs::path path = m_folder / (Uuid::random().uuidString() + ".srt");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Texts come back in the project's own order, so comparing them also checks how the segments
    // are sorted.
    std::vector<std::string> texts(const TimelineEditorStore& store) const {
        std::vector<std::string> out;
        for (const auto& segment : store.project().subtitleSegments) out.push_back(segment.text);
        return out;
    }

    TimelineProject project;
    S state;

private:
    fs::path m_folder =
        fs::temp_directory_path() / ("vexelo-script-card-" + Uuid::random().uuidString());
};

// Every line that is not blank becomes a cue of one second, starting at the playhead: three lines
// from 0:10 end at 0:13. With the playhead at 60, the end of the project, no cue fits and the hint
// for an empty draft is shown.
TEST_F(SubtitleScriptCardStateTests, Summary) {
    struct Row {
        const char* name;
        std::string draft;
        double playhead;
        const char* summary;
    };
    const Row rows[] = {
        {"nothing typed", "", 10, "Enter one subtitle per line."},
        {"one line among blanks", "\n  Hello there\n\n\n", 10, "1 cue, 0:10 to 0:11"},
        {"three lines", "one\ntwo\nthree", 10, "3 cues, 0:10 to 0:13"},
        {"playhead at the end", "one", 60, "Enter one subtitle per line."},
    };
    for (const Row& row : rows) {
        state.subtitleScriptDraft = row.draft;
        project.playhead = row.playhead;
        EXPECT_EQ(state.subtitleScriptSummary(project), row.summary) << row.name;
        // The hint is the one summary here that starts with E, so its first letter tells whether
        // creating should be possible.
        EXPECT_EQ(state.canCreateSubtitles(project), row.summary[0] != 'E') << row.name;
    }
    // Fractions of a second are cut off, not rounded, and negative times show as zero. Minutes run
    // past 59 without an hour field: 3725 = 62 × 60 + 5.
    EXPECT_EQ(S::formatScriptCueTime(75.9), "1:15");
    EXPECT_EQ(S::formatScriptCueTime(3725), "62:05");
    EXPECT_EQ(S::formatScriptCueTime(-3), "0:00");
}

TEST_F(SubtitleScriptCardStateTests, PasteSheetReplacesOrAdds) {
    TimelineEditorStore empty(project);
    // Set to true on purpose: opening the sheet must work out the option again from the project
    // and not keep the old choice.
    state.subtitleScriptReplaceExisting = true;
    state.openSubtitleScriptSheet(empty.project());
    EXPECT_TRUE(state.isSubtitleScriptSheetPresented);
    EXPECT_FALSE(state.subtitleScriptReplaceExisting);
    EXPECT_FALSE(S::showsReplaceOption(empty.project()));
    EXPECT_FALSE(S::hasProjectBeats(empty.project()));

    project.subtitleSegments = {{Uuid::random(), 1, 2, "Existing"}};
    TimelineEditorStore store(project);
    state.openSubtitleScriptSheet(store.project());
    EXPECT_TRUE(state.subtitleScriptReplaceExisting) << "on whenever there is something to replace";

    state.subtitleScriptDraft = "Alpha\nBeta";
    state.cancelSubtitleScriptSheet();
    EXPECT_FALSE(state.isSubtitleScriptSheetPresented);
    EXPECT_EQ(state.subtitleScriptDraft, "Alpha\nBeta") << "cancel keeps the text";

    // Opening keeps the draft left by the cancel, and the create below uses it. The replace option
    // has to be switched off after opening, because opening turns it on when subtitles exist.
    state.openSubtitleScriptSheet(store.project());
    state.subtitleScriptReplaceExisting = false;
    state.createSubtitlesFromScript(store);
    EXPECT_EQ(texts(store), (std::vector<std::string>{"Existing", "Alpha", "Beta"}));
    // The first added cue starts at the playhead; the existing one before it is untouched.
    EXPECT_EQ(store.project().subtitleSegments[1].start, 10);
    EXPECT_TRUE(state.subtitleScriptDraft.empty());
    EXPECT_FALSE(state.isSubtitleScriptSheetPresented);

    // Reopening turns the replace option back on, so the single new line takes the place of all
    // three segments.
    state.openSubtitleScriptSheet(store.project());
    state.subtitleScriptDraft = "Only";
    state.createSubtitlesFromScript(store);
    EXPECT_EQ(texts(store), (std::vector<std::string>{"Only"}));

    // Nothing planned: nothing happens and the sheet stays.
    state.openSubtitleScriptSheet(store.project());
    state.subtitleScriptDraft = "  \n";
    state.createSubtitlesFromScript(store);
    EXPECT_TRUE(state.isSubtitleScriptSheetPresented);
    EXPECT_EQ(texts(store), (std::vector<std::string>{"Only"}));
}

// The rows share one store and run in order. The first four must leave the existing subtitle
// alone, and the last one replaces it, so a row added after that would start from different texts.
TEST_F(SubtitleScriptCardStateTests, FileImport) {
    project.subtitleSegments = {{Uuid::random(), 1, 2, "Existing"}};
    TimelineEditorStore store(project);
    struct Row {
        const char* name;
        S::FilePanelResult result;
        std::optional<std::string> error;
        std::vector<std::string> texts;
    };
    // A panel result holds an optional error and the chosen paths. No error and no path means the
    // user cancelled, which gives no message. In the last row the later cue comes first in the
    // file, yet the segments end up sorted by time.
    const std::vector<Row> rows = {
        {"not text",
         {std::nullopt, {fileWith(std::string("\xFF\xD8\xFF\xE0\x01", 5))}},
         "The subtitle file is not readable text.",
         {"Existing"}},
        {"no cues",
         {std::nullopt, {fileWith("WEBVTT\n\nNOTE nothing\n")}},
         "No valid subtitle cues were found in that file.",
         {"Existing"}},
        {"panel failure", {"The panel failed.", {}}, "The panel failed.", {"Existing"}},
        {"cancelled", {std::nullopt, {}}, std::nullopt, {"Existing"}},
        {"a file replaces every subtitle",
         {std::nullopt,
          {fileWith("2\n00:00:30,000 --> 00:00:31,000\nLater\n\n1\n00:00:03,000 --> "
                    "00:00:04,000\nEarlier\n")}},
         std::nullopt,
         {"Earlier", "Later"}},
    };
    for (const Row& row : rows) {
        // Opening comes first in each round, so a message left by the row before must already be
        // gone here.
        state.openSubtitleFileImporter();
        EXPECT_FALSE(state.visibleImportError()) << "pressing Import clears the message";
        EXPECT_TRUE(state.isSubtitleFileImporterPresented);
        state.importSubtitleFile(store, row.result);
        EXPECT_FALSE(state.isSubtitleFileImporterPresented);
        EXPECT_EQ(state.visibleImportError(), row.error) << row.name;
        EXPECT_EQ(texts(store), row.texts) << row.name;
    }
    // The file's first cue, not the earliest, is selected.
    ASSERT_TRUE(store.project().selectedSubtitleSegmentID);
    for (const auto& segment : store.project().subtitleSegments)
        if (segment.id == *store.project().selectedSubtitleSegmentID) {
            EXPECT_EQ(segment.text, "Later");
        }

    state.importSubtitleFile(store, {std::nullopt, {fs::temp_directory_path() / "no-such.srt"}});
    EXPECT_TRUE(state.visibleImportError()) << "a file that cannot be read";
    state.subtitleImportError = "";
    EXPECT_FALSE(state.visibleImportError()) << "an empty message counts as none";
}

}  // namespace subtitle_script_card_state_tests
}  // namespace vexelo
