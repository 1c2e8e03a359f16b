/*
 * Edits the background through the inspector's own controls and holds the preview's picture
 * against a frame read back from an exported movie. The fixture sets a playhead and a trimmed
 * range, and the waiting and the choice of the movie frame both depend on those times. The test
 * makes four changes, compares background bands of the two pictures, and then undoes the changes
 * in reverse while reading the settings from the store. Exporting has to wait until the preview
 * has settled, so that both show the same project.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundPresetPictures.h"
#include "Vexelo/Editor/Features/Background/Views/GradientStopsEditor.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentKey.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace background_tab_journey {

using shelljourney::ensureJourneyApplication;

// The movie's frame read as the picture it is, without a copy.
double meanBlockDifference(const QImage& a, const PixelBuffer& b, int firstRow, int endRow) {
    // The image only borrows the buffer's memory, so it must not outlive the buffer. The row
    // length is passed along because rows may be padded beyond four bytes per pixel, and RGB32
    // ignores the alpha byte.
    const QImage frame(b.row(0), b.width(), b.height(), int(b.bytesPerRow()), QImage::Format_RGB32);
    return shelljourney::meanBlockDifference(a, frame, firstRow, endRow);
}

class BackgroundTabJourney : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureJourneyApplication(); }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        // The playhead lies inside the range from 0.2 to 0.7, so the moment shown in the preview
        // is also in the exported movie. The value 0.4 appears again in the waiting and in the
        // composed frame and has to change in all of them together.
        project.playhead = 0.4;
        project.inPoint = 0.2;
        project.outPoint = 0.7;
        store = std::make_unique<TimelineEditorStore>(project);
        // Opens on the background tab, because the test requires the tile and the angle row to be
        // visible.
        view = std::make_unique<TimelineEditorView>(
            *store,
            TimelineEditorViewOptions{.initialSelectedInspectorTab = InspectorTab::background});
        view->resize(1500, 970);
        view->show();
        // Closes the assistant so that the inspector has the sidebar.
        view->updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        tab = dynamic_cast<BackgroundInspectorView*>(
            view->inspectorContent(InspectorTab::background));
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
    }

    // Goes to the store on each call, so a check after a click or an undo sees the result of that
    // step. Keeping an earlier state takes a copy, as the test does at its start.
    const TimelineBackgroundSettings& settings() const {
        return store->project().backgroundSettings;
    }
    template <class W>
    W* find(const QString& name) const {
        // A missing name is recorded as a failure with the name in it, and the caller gets null.
        W* widget = tab->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // Takes fractions of the slider's range, from 0 at the left end to 1 at the right, and sends a
    // press, twelve moves and a release straight to the slider.
    void dragSlider(KelvarSlider* slider, double from, double to) const {
        const auto at = [slider](double fraction) {
            // The thumb's centre runs from half its width to that plus the travel. With a thumb 20
            // wide and a travel of 160, the fraction 0.125 lies at 10 + 20 = 30.
            const VexelSliderGeometry& g = slider->sliderGeometry();
            return QPointF(g.thumbSize.width() / 2 + fraction * g.travel(slider->width()),
                           slider->height() / 2.0);
        };
        const auto send = [slider](QEvent::Type type, QPointF p) {
            // The set of held buttons is the one after the event, so it is empty on release and
            // holds the left button until then.
            QMouseEvent e(type, p, slider->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(slider, &e);
            QApplication::processEvents();
        };
        send(QEvent::MouseButtonPress, at(from));
        // The last move, with i = 12, lands exactly on the target, so the release at the same
        // point changes nothing more.
        for (int i = 1; i <= 12; ++i) send(QEvent::MouseMove, at(from + (to - from) * i / 12));
        send(QEvent::MouseButtonRelease, at(to));
        QApplication::processEvents();
    }
    // Waits until the preview shows a picture of the project as it is now.
    bool waitForPreview() const {
        // The spy counts from here on, so a picture shown before the call is not enough; one has
        // to arrive during the wait.
        QSignalSpy shown(preview, &PreviewCanvasView::pictureShown);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            shown.wait(200);
            // The final wait stands last so that it runs only when a picture at 0.4 has come. If
            // another arrives within 300 ms, the picture was not yet the final one and the loop
            // goes round again.
            if (!preview->picture().isNull() && std::abs(preview->pictureTime() - 0.4) < 1e-9 &&
                shown.count() > 0 && !shown.wait(300))
                return true;
        }
        return false;
    }

    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    BackgroundInspectorView* tab = nullptr;
    PreviewCanvasView* preview = nullptr;
};

TEST_F(BackgroundTabJourney,
       AGradientPickedAndEditedShowsInThePreviewAsInTheExportAndUndoesStepByStep) {
    ASSERT_TRUE(tab);
    QApplication::processEvents();
    // A copy, since the last undo has to match these settings and the comparison frame further
    // down is composed from them.
    const TimelineBackgroundSettings opened = settings();
    const std::size_t undoSteps = store->undoStack().size();

    // Gradient mode, the "sunset" preset, an angle of 45°, one more stop.
    KelvarPhysicalSegmentKey* gradientKey = nullptr;
    for (auto* key : tab->findChildren<KelvarPhysicalSegmentKey*>())
        if (key->accessibleName() == "Gradient") gradientKey = key;
    ASSERT_TRUE(gradientKey);
    gradientKey->click();
    ASSERT_EQ(settings().mode, TimelineBackgroundMode::gradient);
    auto* sunset = find<BackgroundPresetTileButton>("sunset");
    ASSERT_TRUE(sunset && sunset->isVisible());
    sunset->click();
    EXPECT_EQ(settings().gradientPresetID, "sunset");
    EXPECT_TRUE(sunset->isSelectedPreset());
    auto* angle = find<InspectorSliderRow>("Angle");
    ASSERT_TRUE(angle && angle->isVisible());
    // The drag starts at 135 / 360 = 0.375, where an angle of 135° puts the thumb, and ends at
    // 0.125, which is 45 / 360. The value may be off by up to half a degree because the thumb
    // moves in pixels.
    dragSlider(angle->slider(), 135 / 360.0, 0.125);
    EXPECT_NEAR(settings().gradientAngle, 45, 0.5);
    EXPECT_EQ(angle->valueText(), "45°");
    auto* stops = find<GradientStopsEditor>("gradientStops");
    stops->addButton()->click();
    EXPECT_EQ(stops->shownRows().size(), 3u);
    EXPECT_EQ(store->undoStack().size(), undoSteps + 4) << "one step per change, the drag one";

    // The preview's background is the export's at the same time.
    ASSERT_TRUE(waitForPreview());
    const QImage shown = preview->picture();
    TimelineExportSettings exportSettings;
    exportSettings.container = TimelineExportContainer::mp4;
    exportSettings.fps = TimelineExportFPS::fps30;
    exportSettings.quality = TimelineExportQuality::high;
    const std::filesystem::path movie = package / "journey.mp4";
    TimelineExporter::exportMovie(store->project(), exportSettings, movie);
    // Asks for frames within the size of the preview's picture, so that the two can be compared
    // block by block; the width is asserted below.
    AssetFrameProvider exported(movie, 30, MovieTime::invalid(), true,
                                {double(shown.width()), double(shown.height())});
    // The movie begins at the in point of 0.2 s, so frame 6 at 30 frames per second, 0.2 s into
    // the movie, is 0.4 s in the project.
    const AssetFrame frame = exported.frame(MovieTime::make(6, 30));  // 0.4 s in the movie's time
    ASSERT_TRUE(frame.buffer);
    ASSERT_EQ(frame.buffer->width(), shown.width());
    // The preview's canvas and the movie differ in shape, so the recording sits elsewhere in
    // each; the bands above and below it are background in both.
    const int band = shown.height() / 16;
    // The mean of the top and bottom sixteenth: at a height of 800 these are rows 0 to 50 and 750
    // to 800, the end row not included.
    const auto backgroundDifference = [&](const QImage& a) {
        return (meanBlockDifference(a, *frame.buffer, 0, band) +
                meanBlockDifference(a, *frame.buffer, shown.height() - band, shown.height())) /
               2;
    };
    const double same = backgroundDifference(shown);
    if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty()) {
        shown.save(QString::fromUtf8(dir) + "/preview-picture.png");
        QImage(frame.buffer->row(0), frame.buffer->width(), frame.buffer->height(),
               int(frame.buffer->bytesPerRow()), QImage::Format_ARGB32_Premultiplied)
            .save(QString::fromUtf8(dir) + "/exported-frame.png");
    }
    EXPECT_LT(same, 6.0);
    // Against the background as it was opened the export differs by far more.
    TimelineProject before = store->project();
    // Only the background is set back, so any greater difference comes from the background edits.
    before.backgroundSettings = opened;
    const PixelBuffer openedFrame =
        TimelineFrameComposer(before, shown.width(), shown.height(), 30).compose(0.4);
    // Borrows the frame's pixels, so the composed frame is kept in a variable that lives as long
    // as the image.
    QImage openedImage(openedFrame.row(0), openedFrame.width(), openedFrame.height(),
                       int(openedFrame.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
    // Measured relative to the first result: if that was 4, this one has to exceed 14. It shows
    // that the bands can tell the two backgrounds apart, without which the small difference above
    // would prove little.
    EXPECT_GT(backgroundDifference(openedImage), same + 10);

    if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty()) {
        view->grab().save(QString::fromUtf8(dir) + "/background-editor.png");
        tab->grab().save(QString::fromUtf8(dir) + "/background-tab.png");
    }

    // Undo walks the four changes back one at a time.
    store->undo();
    // The stop was added last and goes first; the angle still holds the dragged value.
    EXPECT_EQ(stops->shownRows().size(), 2u);
    EXPECT_NEAR(settings().gradientAngle, 45, 0.5);
    store->undo();
    // Compared exactly, because an undo brings back a stored value. The twelve moves of the drag
    // disappear in this one step.
    EXPECT_EQ(settings().gradientAngle, opened.gradientAngle);
    EXPECT_EQ(settings().gradientPresetID, "sunset");
    store->undo();
    EXPECT_EQ(settings().gradientPresetID, opened.gradientPresetID);
    // The mode was the first change, so it stays on gradient until the last undo.
    EXPECT_EQ(settings().mode, TimelineBackgroundMode::gradient);
    store->undo();
    // Compares the settings as a whole, so a field that one of the four changes touched on the
    // side has to be back as well.
    EXPECT_EQ(settings(), opened);
}

}  // namespace background_tab_journey
}  // namespace vexelo
