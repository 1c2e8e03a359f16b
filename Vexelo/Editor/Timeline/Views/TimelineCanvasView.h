#pragma once

// The timeline pane's canvas: one scroll area whose viewport paints the ruler, the grid, the
// clip rows, the background music's row, the playhead, the hover line, the blade preview and the
// frame-hold marker from the pure layout of what is visible now. Lanes that are widgets of their
// own (overlays, privacy, agent session) are placed on their rows; the lane headers and the ruler
// corner stay at the viewport's left edge. Presses on the canvas go through one pointer
// dispatcher.

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Editor/Timeline/ClipCacheStrip.h"
#include "Vexelo/Editor/Timeline/ClipItemRules.h"
#include "Vexelo/Editor/Timeline/TimelineCanvasPointer.h"
#include "Vexelo/Editor/Timeline/TimelineClipDrag.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"
#include "Vexelo/Editor/Timeline/TimelineProjectLength.h"
#include "Vexelo/Editor/Timeline/TimelineTransportRules.h"
#include "Vexelo/Foundation/Observation.h"

class QFrame;
class QLabel;
class QTimer;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWheelEvent;

class QPainter;
class QPropertyAnimation;

namespace vexelo {

class TimelineNativeMenu;

class TimelineEditorStore;
class LaneGapsInput;
struct TimelineEditorState;
struct TimelineLaneScale;
struct KelvarPalette;
struct KelvarLaneTokens;

// A thin overlay bar: the rounded knob only, in the theme's knob colour.
class TimelineStyledScrollBar : public QScrollBar {
public:
    explicit TimelineStyledScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TimelineCanvasView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The lane colours a track's clips are drawn in, in its header, on the canvas and while
    // dragged.
    static KelvarLaneTokens laneTokens(const KelvarPalette& palette, const TimelineTrack& track);
    // The store and state must outlive the view; `stateChanged` runs after the view changed the
    // state (hover, cut preview, frame hold, inspector tab).
    TimelineCanvasView(TimelineEditorStore& store, TimelineEditorState& state,
                       std::function<void()> stateChanged, QWidget* parent = nullptr);
    ~TimelineCanvasView() override;

    // Shows `widget` as the row of the first track of `kind`; `setLaneScale` (optional) is told
    // the scale the ruler draws with (content width and leading inset), which the lane must
    // draw and drag with too. The view takes the widget into its viewport.
    void setLaneWidget(TimelineTrackKind kind, QWidget* widget,
                       std::function<void(const TimelineLaneScale&)> setLaneScale = {});
    // The stretches the cache strip shows on the clips of `kind`'s lane, read now and again at
    // each `clipCacheStripChanged`, which paints that lane again; none: no strip.
    void setClipCacheStrip(TimelineTrackKind kind,
                           std::function<std::vector<ClipCacheRange>()> ranges);
    void clipCacheStripChanged(TimelineTrackKind kind);
    // The background music the project plays, read at each layout; none: no music row. The row
    // shows where it plays, and a click on it shows the Audio tab, where it is chosen.
    void setMusicLane(std::function<std::optional<TimelineMusicLaneSource>()> source);
    // The music row's pinned header and the part of its bar in view (for the accessibility
    // tree); null without a row.
    QWidget* musicLaneHeader() const;
    QWidget* musicLaneBar() const;
    // How often a row was placed for `kind` (the music row counts as the audio lane's): each
    // lane is placed once, so a second placement leaves a stray widget behind.
    int lanePlacements(TimelineTrackKind kind) const;
    // Lanes that keep their own drag state report it here so the canvas leaves the pointer.
    void setLaneItemDragging(bool dragging);
    // The heights of the lanes that grow with their rows; lays out again.
    void setLaneRowsHeight(TimelineLaneRowsHeight rows);

    // The clock (seconds) the scrub and hover throttle reads; a steady clock unless set.
    void setClock(std::function<double()> now);

    // Lays out again from the store and state, and repaints.
    void refresh();
    // Repaints the playhead, whose knob shows only while paused, after playback started or
    // stopped.
    void playStateChanged();
    // While held, the strips a playing playhead moves over are drawn again only when released:
    // playback draws them in the same paint as its next picture.
    void setPlayheadRepaintsHeld(bool held);
    // Draws the strips held back; whether there were any.
    bool releaseHeldPlayheadRepaints();
    bool holdsPlayheadRepaints() const { return !m_heldPlayheadStrips.isEmpty(); }

    const TimelinePaneLayout& pane() const { return m_pane; }
    const TimelineCanvasInteraction& interaction() const { return m_interaction; }
    // The header of the row of `trackID`, the eye menu's button, the frame-hold popover.
    QWidget* laneHeader(const std::string& trackID) const;
    QToolButton* hiddenLanesButton() const { return m_hiddenLanesButton; }
    QFrame* frameHoldPopover() const { return m_frameHoldPopover; }
    QLineEdit* frameHoldField() const { return m_frameHoldField; }
    QPushButton* frameHoldApplyButton() const { return m_frameHoldApply; }

    // Paints the viewport into `painter` as it would show now (benchmarks, screenshots).
    void paintCanvas(QPainter& painter, const QRect& exposed);

    // Clip drags, the project end marker and zoom gestures.
    // `persist` saves the editing state at once, after a committed drag or length change.
    void setPersist(std::function<void()> persist);
    // The button an empty audio or webcam lane offers to record a voice-over; none: no button.
    void setAddVoiceoverAction(std::function<void()> action);
    QPushButton* addVoiceoverButton(const std::string& trackID) const;
    const TimelineClipDrag& clipDrag() const { return m_clipDrag; }
    TimelineProjectLengthDrag& projectLength() { return m_projectLength; }
    const TimelineMagnifyGesture& magnifyGesture() const { return m_magnify; }
    QToolButton* applyProjectLengthButton() const { return m_applyLength; }
    // The seam controls and the empty lane space: gaps, clicks that clear or add.
    LaneGapsInput& laneGaps() const { return *m_laneGaps; }
    QToolButton* cancelProjectLengthButton() const { return m_cancelLength; }
    // The end marker's grab handle, in viewport coordinates.
    QRectF projectEndHandleRect() const;
    QRectF projectEndFlagRect() const;
    bool showProjectEndHelp(const QPoint& viewportPos, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct LaneWidget {
        QWidget* widget = nullptr;
        std::function<void(const TimelineLaneScale&)> setLaneScale;
    };

    // The cells of the state the canvas writes.
    struct CanvasStateCells {
        std::optional<double> hoverPreviewTime;
        std::optional<double> cutPreviewTime;
        std::optional<bool> cutPreviewIsAllowed;
        bool cutPreviewIsOverTimelineItem = false;
        std::optional<FrameHoldRequest> frameHoldRequest;
        InspectorTab selectedInspectorTab = InspectorTab::background;
        bool operator==(const CanvasStateCells&) const = default;
    };
    static CanvasStateCells canvasStateCells(const TimelineEditorState& state) {
        return {state.hoverPreviewTime,    state.cutPreviewTime,
                state.cutPreviewIsAllowed, state.cutPreviewIsOverTimelineItem,
                state.frameHoldRequest,    state.selectedInspectorTab};
    }

    void relayout();
    void updateScrollBars();
    void placeChildren();
    void placeVoiceoverButtons(int scrollX, int scrollY);
    void rebuildHeaders();
    void refreshHiddenLanesMenu();
    void refreshFrameHoldPopover();
    void scrollToPlayhead(bool animated);
    bool scrollingLocked() const;
    QPointF canvasPoint(const QPoint& viewportPoint) const;
    void updateHoverCursor(const QPointF& canvas);
    // The clip painted under a canvas point, if any.
    const TimelineTrackClip* clipAt(const QPointF& canvas) const;
    void tellLeftLater();
    void changedState();
    // Repaints the viewport strip the playhead at `time` covers, later when `mayHold` and held.
    void updatePlayheadStrip(double time, bool mayHold = false);
    // Whether the playing playhead's line at `a` and at `b` covers the same device pixels.
    bool playheadLinesMatch(double a, double b) const;
    // A press and release within the drag distance over a clip selects it by the shared rules
    // (Shift ranges, Ctrl toggles) before the canvas seeks.
    void selectClipOnClick(const QPointF& canvas, Qt::KeyboardModifiers modifiers);
    // A click in place on no clip goes to the empty lane space's rules (LaneGapsInput).
    void tapLaneBackground(const std::optional<QPointF>& pressedAt, const QPointF& canvas,
                           Qt::KeyboardModifiers modifiers);

    // Clip items: painting, the clip menu and the blade over a clip (ClipCanvasItems.cpp).
    // `left` and `right` are the canvas x of the range the clip is shown at.
    void paintClipItem(QPainter& p, const KelvarPalette& palette, const TimelinePaneRow& row,
                       const TimelineTrackClip& clip, double left, double right, bool selected,
                       const QRectF& exposed);
    void paintClipWaveform(QPainter& p, const KelvarPalette& palette, const TimelineTrack& track,
                           const TimelineTrackClip& clip, const QRectF& frame,
                           const QRectF& exposed);
    // Symbol, title, length and an optional tag in one line inside `box`.
    void paintClipLabel(QPainter& p, const KelvarPalette& palette, const TimelineTrack& track,
                        const QString& title, const TimelineClipRange& shown,
                        const std::optional<std::string>& tag, const QRectF& box,
                        const QRectF& exposed);
    // The same line for an item of no track: its symbol, or its initial where the kit has none.
    void paintItemLabel(QPainter& p, const KelvarPalette& palette, const QString& symbolName,
                        const QString& initial, const QString& title,
                        const TimelineClipRange& shown, const std::optional<std::string>& tag,
                        const QRectF& box, const QRectF& exposed);
    // The take under review, on the rows `rowBegin`…`rowEnd` (half-open) of the pane.
    void paintReviewClips(QPainter& p, const KelvarPalette& palette, std::size_t rowBegin,
                          std::size_t rowEnd, const QRectF& exposed);
    const TimelinePaneRow* rowOfTrack(const std::string& trackID) const;
    void paintClipCacheStrip(QPainter& p, const TimelinePaneRow& row, const TimelineTrackClip& clip,
                             const QRectF& body);
    // The menu of the clip under a viewport point; none off the clips.
    TimelineNativeMenu* buildClipContextMenu(const QPoint& viewportPoint);
    void performClipMenuRow(const TimelineTrackClip& clip, const ClipMenuRow& row,
                            const TimelineClipRange& shown, double clickTime);
    // In the blade tool, over a clip: the cut preview follows the pointer; false off the clips.
    bool updateClipBladeHover(const QPointF& canvas);
    // The pointer left the clip or the canvas: the clip's cut preview ends with it.
    void endClipBladeHover();
    void pressClipBlade(const QPointF& canvas);
    void releaseClipBlade(const QPointF& canvas);

    // The background music's row (MusicCanvasItems.cpp): its bar in canvas coordinates, its
    // painting, its header and the widget naming its bar, and its click.
    std::optional<QRectF> musicBarRect() const;
    bool isOverMusicBar(const QPointF& canvas) const;
    void paintMusicRow(QPainter& p, const KelvarPalette& palette, const QRectF& exposed);
    void placeMusicLane(int scrollX, int scrollY);
    bool showMusicHelp(const QPointF& canvas, const QPoint& globalPos);
    void tapMusicBar(const std::optional<QPointF>& pressedAt, const QPointF& canvas);

    // Clip drags, the project end marker and zoom gestures (TimelineCanvasDrags.cpp).
    void setUpDrags(TimelineCanvasPointer::Ports& ports);
    void offerClipItems(const QPointF& canvas);
    bool pressProjectEnd(const QPointF& canvas);
    bool moveProjectEnd(const QPointF& canvas);
    bool releaseProjectEnd();
    void placeProjectLengthControls();
    void paintClipDragPreviews(QPainter& p, const KelvarPalette& palette);
    // `exposed`: the part being painted, in canvas coordinates.
    void paintProjectEnd(QPainter& p, const KelvarPalette& palette, const QRectF& exposed);
    void paintProjectEndFlag(QPainter& p, const KelvarPalette& palette, const QRect& exposed);
    // The time under the pointer of a wheel zoom and where the pointer is in the viewport.
    struct WheelZoomAnchor {
        double time;
        double viewportX;
    };
    std::optional<WheelZoomAnchor> m_wheelZoomAnchor;
    bool zoomWithWheel(QWheelEvent* event);
    bool zoomWithGesture(QEvent* event);
    void endWheelZoom();

    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    std::function<void()> m_stateChanged;
    std::function<double()> m_now;
    TimelineCanvasInteraction m_interaction;
    CanvasStateCells m_toldState;
    TimelinePaneLayout m_pane;
    TimelineClipIndex m_clipIndex;
    std::size_t m_indexedClipKey = 0;
    // Clip titles as elided to a width, with the width of what is drawn, in the font they were
    // measured in: the playhead's strips repaint the clip under them at every tick.
    struct ElidedTitle {
        QString text;
        int advance = 0;
    };
    const ElidedTitle& elidedClipTitle(const QString& title, int width, const QPainter& p);
    QHash<QPair<QString, int>, ElidedTitle> m_elidedTitles;
    QFont m_elidedTitleFont;
    std::vector<std::string> m_hiddenLaneIDs;
    bool m_hiddenLanesMenuBuilt = false;
    std::size_t m_indexedClipCount = std::size_t(-1);
    TimelineCanvasPointer m_pointer;
    double m_shownScale = -1;
    bool m_hasScrolledOnce = false;
    QPointer<QPropertyAnimation> m_scrollAnimation;
    // Until its first show the canvas skips its layouts: it lays itself out when it shows.
    bool m_hasShown = false;
    std::optional<QPointF> m_selectionPress;
    // The clip a press in the blade tool landed on; its release cuts there.
    std::optional<Uuid> m_bladePressClip;
    std::vector<WaveformBar> m_waveformBars;

    std::map<TimelineTrackKind, LaneWidget> m_laneWidgets;
    std::function<std::optional<TimelineMusicLaneSource>()> m_musicLane;
    std::map<TimelineTrackKind, int> m_lanePlacements;
    QWidget* m_musicHeader = nullptr;
    QWidget* m_musicBar = nullptr;
    struct ClipCacheStrip {
        std::function<std::vector<ClipCacheRange>()> read;
        std::vector<ClipCacheRange> ranges;
    };
    std::map<TimelineTrackKind, ClipCacheStrip> m_clipCacheStrips;
    int m_clipCacheStripRevision = 0;
    TimelineLaneRowsHeight m_laneRowsHeight;
    std::map<std::string, QWidget*> m_headers;
    std::vector<std::string> m_headerKeys;
    QWidget* m_corner = nullptr;
    QToolButton* m_hiddenLanesButton = nullptr;
    std::function<void()> m_addVoiceover;
    std::map<std::string, QPushButton*> m_voiceoverButtons;
    QFrame* m_frameHoldPopover = nullptr;
    QLineEdit* m_frameHoldField = nullptr;
    QPushButton* m_frameHoldApply = nullptr;
    QLabel* m_frameHoldCaption = nullptr;
    Subscription m_subscription;

    TimelineClipDrag m_clipDrag;
    TimelineProjectLengthDrag m_projectLength;
    TimelineMagnifyGesture m_magnify;
    std::unique_ptr<LaneGapsInput> m_laneGaps;
    std::function<void()> m_persist;
    double m_itemPressX = 0;
    bool m_itemDragChanged = false;
    std::optional<double> m_lengthPressX;
    double m_wheelZoomDegrees = 0;
    double m_gestureMagnification = 1;
    QTimer* m_wheelZoomEnd = nullptr;
    QToolButton* m_applyLength = nullptr;
    QToolButton* m_cancelLength = nullptr;
    // The project the canvas last laid out or moved the playhead for.
    TimelinePlayheadWatch m_playheadWatch;
    bool m_playheadRepaintsHeld = false;
    QRegion m_heldPlayheadStrips;
    // The strips asked for since the last paint: a paint of these alone is a playhead move.
    QRegion m_playheadStripsAsked;
    // The device pixel ratio the viewport was last painted at; 0 before the first paint.
    double m_paintedRatio = 0;

    // While playing, the viewport as drawn under the playhead (everything the line lies over),
    // drawn again at any paint of more than the strips; the strips are copied from it.
    struct KeptCanvasKey {
        QPoint origin;  // the viewport's place in its window
        QSize windowSize;
        int revision = 0;
        int clipCacheStripRevision = 0;
        int scrollX = 0;
        int scrollY = 0;
        QSize size;
        qreal ratio = 0;
        double contentWidth = 0;
        double contentHeight = 0;
        double duration = 0;
        double displayedDuration = 0;
        bool operator==(const KeptCanvasKey&) const = default;
    };
    struct KeptCanvas {
        QImage image;
        KeptCanvasKey key;
    };
    KeptCanvas m_keptCanvas;
    KeptCanvasKey keptCanvasKey() const;
    // Paints `exposed` from the kept canvas (made first if it is missing or out of date) and the
    // playhead and what lies over it; false when the window's pixels cannot be matched.
    bool paintFromKeptCanvas(QPainter& p, const QRect& exposed);
    void paintUnderPlayhead(QPainter& p, const QRect& exposed);
    void paintPlayheadAndAbove(QPainter& p, const QRect& exposed);
};

}  // namespace vexelo
