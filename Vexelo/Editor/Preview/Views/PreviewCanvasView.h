#pragma once

// The editor's preview: the project at the preview time as the export composes it, fitted into
// the output-aspect canvas, with the privacy controls, selection outlines and the drawing surface
// of the drawing modes over it, and the drags that move the webcam picture and pan the zoom
// framing. The picture is composed away from the GUI thread.

#include <QImage>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Preview/PreviewDragGestures.h"
#include "Vexelo/Editor/Preview/PreviewFrameGeometry.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Editor/Preview/PreviewRegionDrawing.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasBorder.h"
#include "Vexelo/Editor/Preview/Views/TransitionPreviewLayers.h"
#include "Vexelo/Editor/Session/EditorFeature.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"

class QPainter;
class QPainterPath;

class QMimeData;

namespace vexelo {

class KelvarAnimatedValue;
class PrivacyInspector;
class PrivacyRegionAnalysis;
class TimelineEditorStore;
struct TimelineEditorState;

// Beside what the features give it (the camera tab, dropped files, the privacy controls).
struct PreviewCanvasOptions : PreviewFeatureOptions {
    // The editor's session state; read on every render.
    std::function<const TimelineEditorState&()> state;
    // Leaves a drawing mode after a rectangle is committed.
    std::function<void(TimelineInteractionMode)> setInteractionMode;
    bool reducesPreviewEffects = false;
    // The time to show while the editor plays or scrubs; else the state's preview time.
    std::function<double()> time;
    // Null: the export's own frame drawing on a worker.
    std::unique_ptr<PreviewFrameSource> frameSource;
    // The screen recording's measured frame rate, which transition stills are read at.
    std::function<std::optional<double>()> measuredFrameRate;
    // The performance badge's line, read at each paint while the badge shows; none: no badge.
    std::function<std::string()> performanceText;
    // The camera's live frame while a voice-over take with the camera counts down or records,
    // drawn in the picture-in-picture even without a webcam clip; null: none.
    std::function<QImage()> liveCamera;
};

class PreviewCanvasView : public QWidget {
    Q_OBJECT

public:
    // The store must outlive the view.
    PreviewCanvasView(TimelineEditorStore& store, PreviewCanvasOptions options,
                      QWidget* parent = nullptr);
    ~PreviewCanvasView() override;

    // Asks for the picture at the current preview time again (the time or the state changed).
    void refresh();
    // Asks for the picture now, before the view is shown: for a view about to appear at its
    // present size.
    void askBeforeShown();

    // The canvas and the recording's frame at the preview time (the cursor, camera and
    // transition parts are left unset).
    const PreviewFrameGeometry& geometry() const;
    // Where the canvas lies in the widget.
    QRectF canvasRect() const;
    // The screen frame in widget coordinates.
    QRectF screenFrameRect() const;
    // The last picture shown, at the canvas's pixel size; null before the first.
    const QImage& picture() const { return m_picture; }
    double pictureTime() const { return m_pictureTime; }
    bool showsPerformanceOverlay() const { return m_showPerformanceOverlay; }
    TransitionPreviewLayers& transitionLayers() { return *m_transitions; }
    // Whether the pan surface and focus indicator of the zoom framing are shown.
    bool showsZoomFramingControls() const;
    // The picture-in-picture in widget coordinates; none where no webcam picture is shown.
    std::optional<QRectF> pipRect() const;
    // The badge fades in and out.
    void setShowsPerformanceOverlay(bool shown);
    // Where the badge is drawn now with its text; none while it is hidden or has no text.
    std::optional<std::pair<QRectF, QString>> performanceBadge() const;
    // Composes the picture with `edit` applied until it is called with none: the live frame of
    // a drag of something the picture draws (a visual asset, the watermark), whose edit waits
    // for the release. Ignored while a drag of the preview's own runs.
    void showPendingItemEdit(const std::optional<TimelineEditOperation>& edit);

signals:
    void pictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildRegionControls();
    bool drawingModeActive() const;
    CanvasPoint screenPoint(const QPointF& widgetPoint) const;
    void takeArrivals();
    struct SharedBuffers;
    // The picture's corners and border as drawn into frames for a place of it, by whichever
    // thread: the tables are made before it is shared and never changed after.
    struct FrameEdge {
        PreviewCanvasBorder border;
        QPoint at;
        QRectF canvas;
        QSize size;
        qreal ratio = 1;
        QColor color;
        QColor surround;
    };
    struct HeldFrame {
        PreviewFrame frame;
        std::optional<TransitionPreviewLayers::CompositeAsk> composite;
        // The edge the worker drew into its pixels, and the pixels it drew over.
        std::shared_ptr<const FrameEdge> edge;
        std::vector<QRgb> replaced;
    };
    void deliver(HeldFrame held);
    // While playing: shows the latest composed frame whose time has come.
    void showDueFrame();
    void present(HeldFrame held);
    // Whether the picture may be put straight into a window of its own now: playing on X11 at
    // one pixel per point with nothing drawn over its inside.
    bool directPicturePossible() const;
    // Shows, moves, puts into or takes away the picture's own window as the state asks; whether
    // the picture's inside is shown through it now.
    bool updateDirectPicture();
    // Where the picture's own window lies: over all of the picture, whose rounded corners and
    // border are drawn into it first.
    QRect directPictureRect() const;
    // Draws the corners and the border into the picture's own pixels, and shares the edge with
    // the worker for the frames that follow.
    void framePicture();
    // On the worker: draws the edge last shared into a frame playback composed into the
    // preview's own memory, of the size it was made for.
    static void drawFrameEdge(SharedBuffers& shared, HeldFrame& held);
    // Whether `edge` is the one the picture has at its place now.
    bool frameEdgeFits(const FrameEdge& edge) const;
    QImage writablePicture() const;
    void putDirectPicture(bool again);
    void hideDirectPicture();
    // Asks for updateDirectPicture on a later turn of the event loop, once.
    void postDirectPictureUpdate();
    // Where `picture` lies in the widget, on whole pixels; the canvas without one.
    QRect pictureRect(const QImage& picture) const;
    // Only where `band` lies (widget coordinates) when it is not empty: the picture's own
    // window shows the rest. A `framed` picture holds its corners already.
    void drawPicture(QPainter& painter, const QImage& picture, const QColor& surround,
                     const QRegion& band, bool framed) const;
    // The picture's corners at `target` blended over `surround` through the canvas's rounding.
    static void drawCorners(QPainter& painter, const QImage& picture, const QRect& target,
                            const QColor& surround);
    void drawBorder(QPainter& painter, const QRectF& canvas);
    void drawLiveCamera(QPainter& painter, const QRectF& canvas, const QImage& frame) const;
    const TimelineProject& shownProject() const;
    void showPendingEdit(const std::optional<TimelineEditOperation>& edit);
    void updateHoverCursor(const QPointF& position);
    std::optional<TimelineZoomSegment> framedZoomSegment() const;
    std::optional<Uuid> selectedKeyframeID() const;

    TimelineEditorStore& m_store;
    PreviewCanvasOptions m_options;
    // Set at each refresh; the zoom camera's frame is placed over it when first asked.
    mutable PreviewFrameGeometry m_geometry;
    mutable bool m_screenFramePlaced = false;
    double m_time = 0;
    bool m_hasScreenClip = false;
    std::uint64_t m_revision = 1;
    // The webcam picture's place as last found, with what it was found from: playback asks at
    // every tick for the pointer's cursor and at every picture for the layers above.
    struct PipRectInputs {
        std::uint64_t revision = 0;
        const TimelineProject* project = nullptr;
        std::int64_t projectRevision = 0;
        double time = 0;
        CanvasSize canvas;
        QSize size;
        bool operator==(const PipRectInputs&) const = default;
    };
    struct KeptPipRect {
        PipRectInputs from;
        std::optional<QRectF> rect;
    };
    mutable std::optional<KeptPipRect> m_keptPipRect;
    int m_seenProjectRevision = 0;
    // Frames composed ahead of the playback time, oldest first.
    std::deque<HeldFrame> m_heldFrames;
    // Arrivals are being handed over: a paint that a shown frame runs at once takes none.
    bool m_takingArrivals = false;
    PreviewFrameRequest m_lastRequest;
    QImage m_picture;
    // Whether the picture's own pixels hold its corners and border (drawn in for its window).
    bool m_pictureFramed = false;
    double m_pictureTime = -1;
    bool m_showPerformanceOverlay = false;
    KelvarAnimatedValue* m_badgeOpacity;
    bool m_asksBeforeShown = false;
    PreviewRegionDrag m_drag;
    enum class Gesture { none, region, pip, pan };
    Gesture m_gesture = Gesture::none;
    std::optional<QPointF> m_pressPoint;
    // Where the pointer is over the view; none while it is elsewhere.
    std::optional<QPointF> m_hoverPoint;
    bool m_dragStarted = false;
    PreviewPipDrag m_pipDrag;
    std::optional<PreviewPipDragTarget> m_pipTarget;
    ZoomFocusDrag m_focusDrag;
    std::optional<Uuid> m_focusSegmentID;
    // Where the committed focus was drawn when the pan began; it stays there while the picture
    // moves.
    std::optional<QPointF> m_focusIndicatorAtStart;
    // The project with the running drag's edit, composed in place of the store's until release.
    std::unique_ptr<TimelineProject> m_livePreview;
    PreviewCanvasBorder m_border;
    // The edge for the picture's place as last drawn into it, shared with the worker.
    std::shared_ptr<const FrameEdge> m_frameEdge;
    std::vector<QWidget*> m_regionControls;
    struct RegionControl {
        Uuid id;
        bool isManual = false;
        QPoint at;
    };
    std::vector<RegionControl> m_regionControlPlaces;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
    struct Arrivals;
    std::shared_ptr<Arrivals> m_arrivals;
    bool m_painting = false;
    std::unique_ptr<TransitionPreviewLayers> m_transitions;
    // Frames asked for as a transition's composed frame, oldest first, with their renders.
    std::deque<std::pair<PreviewFrameRequest, TransitionPreviewLayers::CompositeAsk>>
        m_compositeRenders;
    struct DirectPicture;
    std::unique_ptr<DirectPicture> m_direct;
    std::shared_ptr<SharedBuffers> m_sharedBuffers;
};

}  // namespace vexelo
