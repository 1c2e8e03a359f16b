/*
 * Works the subtitle script card through its own buttons, its paste sheet and its file panel, and
 * reads the results from the store, the card state and the labels. The card state belongs to the
 * fixture and outlives the sheet, which is how a cancelled draft can come back. Import tests write
 * a small file to a temporary folder and choose it in the panel.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleScriptCard.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleScriptSheet.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_script_card_tests {

namespace fs = std::filesystem;

// The playhead stands at 10 of 60, which leaves room for pasted cues. There are no cues and no
// beats, and the sheet's first checks depend on both.
TimelineProject cardProject() {
    TimelineProject project;
    project.duration = project.outPoint = 60;
    project.playhead = 10;
    project.tracks = {{.id = "subtitles", .kind = TimelineTrackKind::subtitles}};
    return project;
}

class SubtitleScriptCardTests : public ViewsTest {
protected:
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // The name is the same each time, so a second call in a test overwrites the first file.
    fs::path fileWith(const std::string& bytes) {
        fs::create_directories(m_folder);
        const fs::path path = m_folder / "cues.srt";
        // Binary mode writes the line breaks as given on every platform. The stream is a
        // temporary, so the file is closed and complete before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TimelineEditorStore store{cardProject()};
    SubtitleScriptCardState state;

private:
    // The random part keeps runs at the same time out of each other's folder.
    fs::path m_folder =
        fs::temp_directory_path() / ("vexelo-script-card-view-" + Uuid::random().uuidString());
};

TEST_F(SubtitleScriptCardTests, PastingAScriptCreatesCues) {
    SubtitleScriptCard card(store, state);
    card.pasteScriptButton()->click();
    SubtitleScriptSheet* sheet = card.scriptSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(state.isSubtitleScriptSheetPresented);
    EXPECT_TRUE(sheet->replaceToggle()->isHidden()) << "nothing to replace yet";
    EXPECT_FALSE(sheet->alignToggle()->isEnabled()) << "no beats";
    EXPECT_FALSE(sheet->noBeatsNote()->isHidden());
    EXPECT_EQ(sheet->summaryLabel()->text(), "Enter one subtitle per line.");
    EXPECT_FALSE(sheet->createButton()->isEnabled());

    sheet->scriptEditor()->setPlainText("One\n\nTwo\nThree");
    // The blank line makes no cue. The three cues start at the playhead, 10, and together take 3
    // seconds.
    EXPECT_EQ(sheet->summaryLabel()->text(), "3 cues, 0:10 to 0:13");
    EXPECT_TRUE(sheet->createButton()->isEnabled());

    // Moving the playhead to the end re-plans at once.
    store.apply(TimelineEditOperation::SetPlayhead{.value = 60});
    // At 60 no time is left for a cue, so the sheet shows the same text as for an empty script.
    EXPECT_EQ(sheet->summaryLabel()->text(), "Enter one subtitle per line.");
    store.apply(TimelineEditOperation::SetPlayhead{.value = 10});

    sheet->createButton()->click();
    EXPECT_EQ(store.project().subtitleSegments.size(), 3u);
    EXPECT_FALSE(state.isSubtitleScriptSheetPresented);
    // Creating the cues clears the draft, whereas cancelling keeps it.
    EXPECT_TRUE(state.subtitleScriptDraft.empty());
}

TEST_F(SubtitleScriptCardTests, CancelKeepsTheScriptForTheNextOpening) {
    SubtitleScriptCard card(store, state);
    card.pasteScriptButton()->click();
    card.scriptSheet()->scriptEditor()->setPlainText("Kept");
    card.scriptSheet()->cancelButton()->click();
    EXPECT_FALSE(state.isSubtitleScriptSheetPresented);
    EXPECT_TRUE(store.project().subtitleSegments.empty());

    card.pasteScriptButton()->click();
    EXPECT_EQ(card.scriptSheet()->scriptEditor()->toPlainText(), "Kept");
}

TEST_F(SubtitleScriptCardTests, ImportShowsFailuresAndReplacesOnSuccess) {
    SubtitleScriptCard card(store, state);
    EXPECT_TRUE(card.importErrorLabel()->isHidden());

    // An ASSERT inside a lambda leaves the lambda, not the test, so the code after a failed call
    // still runs.
    auto chooseInPanel = [&](const fs::path& file) {
        card.importButton()->click();
        QFileDialog* panel = card.filePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->nameFilters(), SubtitleScriptCard::subtitleImportContentTypes());
        panel->selectFile(QString::fromStdString(file.string()));
        // QFileDialog declares accept() as protected, so it is called through QDialog, where it is
        // public. The call is virtual and still reaches the file dialog's own version.
        static_cast<QDialog*>(panel)->accept();
    };

    // A header and a note with no cue: the file can be read but holds nothing to import.
    chooseInPanel(fileWith("WEBVTT\n\nNOTE nothing\n"));
    EXPECT_FALSE(card.importErrorLabel()->isHidden());
    EXPECT_EQ(card.importErrorLabel()->text(), "No valid subtitle cues were found in that file.");

    // Pressing Import again clears the message before anything is chosen.
    card.importButton()->click();
    EXPECT_TRUE(card.importErrorLabel()->isHidden());
    card.filePanel()->reject();
    EXPECT_TRUE(card.importErrorLabel()->isHidden()) << "a cancel says nothing";

    chooseInPanel(fileWith("1\n00:00:01,000 --> 00:00:02,000\nImported\n"));
    EXPECT_TRUE(card.importErrorLabel()->isHidden());
    ASSERT_EQ(store.project().subtitleSegments.size(), 1u);
    EXPECT_EQ(store.project().subtitleSegments[0].text, "Imported");
}

}  // namespace subtitle_script_card_tests
}  // namespace vexelo
