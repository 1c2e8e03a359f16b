/*
 * Builds the timeline editor view over a sample project and fails for each banned word found in
 * its widgets' texts. The test opens the view afresh for three inspector tabs, lets Qt process
 * pending events, then passes it to a collector that walks the widget tree. Application, store and
 * passes are set up once and shared by the three views.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <memory>
#include <string>
#include <vector>

#include "../../../Support/OffscreenApplication.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace editortexts {

// Words a Linux user of Vexelo should never read: another product's name, the voice-over's
// internal name, and the platform the program was first written for.
const QRegularExpression foreignWords(
    QStringLiteral("\\b(Kelvar|vuz|Vuz|macOS|Mac|Finder|Apple|AppKit)\\b"));

// Searches the descendants of root at any depth, but not root's own texts. A widget with two
// matching texts gives two entries.
std::vector<std::string> foreignTexts(const QWidget* root) {
    std::vector<std::string> found;
    std::vector<QString> texts;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // Assigning here drops the previous widget's texts, so a match is reported under the right
        // class.
        texts = {w->accessibleName(), w->accessibleDescription(), w->toolTip()};
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            texts.push_back(button->text());
        if (const auto* label = qobject_cast<const QLabel*>(w)) texts.push_back(label->text());
        // Reads the whole list, since a combo box shows just its current item until opened.
        if (const auto* menu = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < menu->count(); ++i) texts.push_back(menu->itemText(i));
        // Matching is case-sensitive and by whole word: "Mac" is caught, "Machine" is not. A label
        // reading "Open in Finder" yields "QLabel: Open in Finder".
        for (const QString& text : texts)
            if (text.contains(foreignWords))
                found.push_back(w->metaObject()->className() + std::string(": ") +
                                text.toStdString());
    }
    return found;
}

TEST(EditorTexts, NoTextOfTheEditorNamesAnotherProductOrPlatform) {
    // Qt needs a QApplication before any widget is constructed.
    testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
    TimelineProject project;
    project.duration = 60;
    const auto track = [](const char* id, TimelineTrackKind kind, const char* source = "") {
        TimelineTrack t;
        t.id = id;
        t.kind = kind;
        t.source = source;
        t.isVisible = true;
        return t;
    };
    // The voice-over's own lanes beside a recording's, and the tabs that name fonts.
    project.tracks = {track("screen", TimelineTrackKind::screencast),
                      track("vuz_webcam", TimelineTrackKind::webcam, "webcam"),
                      track("vuz_audio", TimelineTrackKind::audio),
                      track("redactions", TimelineTrackKind::redactions),
                      track("subtitles", TimelineTrackKind::subtitles)};
    // Declared ahead of the store, passes and views, which are destroyed before it in reverse
    // order.
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineEditorStore store(project, {.taskExecutor = executor});
    TimelineAnalysisPasses passes(store, {}, executor);
    for (InspectorTab tab :
         {InspectorTab::privacy, InspectorTab::subtitles, InspectorTab::camera}) {
        // Adds the tab to each failure message, as the class name and text alone don't tell which
        // pass found them.
        SCOPED_TRACE(std::string(rawValue(tab)));
        TimelineEditorView view(store,
                                {.initialSelectedInspectorTab = tab, .analysisPasses = &passes});
        view.resize(1400, 900);
        view.show();
        // Handles the events queued by resizing and showing, so the texts are read after the view
        // has reacted to them.
        QApplication::processEvents();
        // ADD_FAILURE doesn't stop the test, so one run lists the matches of all three tabs.
        for (const std::string& text : foreignTexts(&view)) ADD_FAILURE() << text;
    }
}

}  // namespace editortexts
}  // namespace vexelo
