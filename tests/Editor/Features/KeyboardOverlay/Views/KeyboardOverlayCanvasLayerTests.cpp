// The keystroke overlay the preview lays over its canvas and the one the export draws into a
// frame show the same text in the same box at the same output time, also inside a clip played
// at twice its speed.

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayCanvasLayer.h"
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace keyboard_overlay_canvas_layer_tests {

TimelineKeystrokeEvent key(double t, std::string combo, std::uint16_t keyCode) {
    return TimelineKeystrokeEvent{Uuid::random(), t, keyCode, std::move(combo), false};
}

// "ls -la /usr/share" typed from 3 s on, as the recorder writes it (upper-cased), and Return at
// 14 s; the screen clip over 0-19 s is split at 12.7 s and its last part played at 2x, which
// puts the Return at 13.35 s.
TimelineProject recordedTyping() {
    TimelineProject p;
    p.tracks = {TimelineTrack{.id = "screen", .kind = TimelineTrackKind::screencast}};
    p.trackClips.push_back(TimelineTrackClip{.id = Uuid::random(),
                                             .trackID = "screen",
                                             .start = 0,
                                             .end = 19,
                                             .sourceStart = 0,
                                             .sourceEnd = 19,
                                             .speed = 1});
    p.duration = p.sourceDuration = p.outPoint = 19;
    TimelineMediaItem recording;
    recording.naturalWidth = 1920;
    recording.naturalHeight = 1080;
    p.mediaLibrary.push_back(recording);
    std::vector<TimelineKeystrokeEvent> keys;
    const std::string typed = "LS -LA /USR/SHARE";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::string character(1, typed[i]);
        keys.push_back(key(3 + 0.15 * double(i), character, character == " " ? 49 : 0));
    }
    keys.push_back(key(14, "", 36));
    p.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(std::move(keys));
    p.keyboardOverlaySettings.isEnabled = true;
    p.keyboardOverlaySettings.displayDuration = 3;
    TimelineEditorStore store(p);
    store.apply(TimelineEditOperation::SplitClip{
        .id = p.trackClips[0].id, .at = 12.7, .mode = TimelineSplitMode::blade});
    const Uuid last = *store.project().selectedClipID;
    store.apply(TimelineEditOperation::SetClipSpeed{.id = last, .speed = 2});
    return store.project();
}

// The rectangle of the pixels drawn (alpha above zero), in pixels of the image.
std::optional<QRect> drawnBox(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class KeyboardOverlayCanvasLayerTest : public ViewsTest {};

TEST_F(KeyboardOverlayCanvasLayerTest, PreviewAndExportShowTheSameTextInTheSameBox) {
    const TimelineProject project = recordedTyping();
    constexpr int exportWidth = 1920, exportHeight = 1080;
    constexpr double canvasScale = 0.5;
    struct Case {
        double time;
        // Nothing shown when empty.
        QStringList labels;
    };
    const Case cases[] = {
        {3.05, {"l"}},
        // The space typed after "ls" continues the run.
        {3.35, {"ls"}},
        {4.55, {"ls -la /usr"}},
        {5.6, {"ls -la /usr/share"}},
        {9, {}},
        // Inside the 2x part.
        {13.5, {"Return"}},
    };
    for (TimelineExportResolutionPreset preset :
         {TimelineExportResolutionPreset::source, TimelineExportResolutionPreset::aspect1080p}) {
        TimelineProject shown = project;
        shown.exportSettings.resolutionPreset = preset;
        for (const Case& c : cases) {
            const std::string what =
                "at " + std::to_string(c.time) + " s, preset " + std::to_string(int(preset));
            QWidget canvas;
            canvas.resize(int(exportWidth * canvasScale), int(exportHeight * canvasScale));
            KeyboardOverlayCanvasLayer layer(&canvas);
            canvas.show();
            layer.showAt(shown, c.time, canvas.rect());

            const auto exported = TimelineExporter::renderOverlayBuffer(
                shown, {}, true, false, exportWidth, exportHeight, c.time, nullptr, nullptr);
            if (c.labels.isEmpty()) {
                EXPECT_FALSE(exported) << what;
                EXPECT_FALSE(layer.isVisible()) << what;
                continue;
            }
            ASSERT_TRUE(exported) << what;
            ASSERT_TRUE(layer.isVisible()) << what;
            const auto keys =
                keyboardOverlayFrameAt(shown, c.time, false, exportWidth, exportHeight);
            ASSERT_TRUE(keys) << what;
            QStringList exportLabels;
            for (const std::string& label : keys->presentation.labels)
                exportLabels.push_back(QString::fromStdString(label));
            EXPECT_EQ(exportLabels, c.labels) << what;
            EXPECT_EQ(layer.labels(), c.labels) << what;

            // The box as laid out, in output pixels.
            const CanvasRect& box = keys->layout.containerRect;
            const QRectF previewBox = layer.containerRect();
            EXPECT_NEAR(previewBox.x() / canvasScale, box.x, 3) << what;
            EXPECT_NEAR(previewBox.y() / canvasScale, exportHeight - box.y - box.height, 3) << what;
            EXPECT_NEAR(previewBox.width() / canvasScale, box.width, 3) << what;
            EXPECT_NEAR(previewBox.height() / canvasScale, box.height, 3) << what;

            // And as drawn: the pixels of both pictures cover the same box.
            QImage exportImage(exported->data(), exported->width(), exported->height(),
                               int(exported->bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
            QImage previewImage(layer.size(), QImage::Format_ARGB32_Premultiplied);
            previewImage.fill(Qt::transparent);
            layer.render(&previewImage, QPoint(), QRegion(), QWidget::DrawChildren);
            const auto exportDrawn = drawnBox(exportImage);
            const auto previewDrawn = drawnBox(previewImage);
            ASSERT_TRUE(exportDrawn && previewDrawn) << what;
            EXPECT_NEAR(previewDrawn->left() / canvasScale, exportDrawn->left(), 4) << what;
            EXPECT_NEAR(previewDrawn->top() / canvasScale, exportDrawn->top(), 4) << what;
            EXPECT_NEAR(previewDrawn->right() / canvasScale, exportDrawn->right(), 4) << what;
            EXPECT_NEAR(previewDrawn->bottom() / canvasScale, exportDrawn->bottom(), 4) << what;
        }
    }
}

}  // namespace keyboard_overlay_canvas_layer_tests
}  // namespace vexelo
