/*
 * Shows the selected zoom segment's settings as a column of cards and sends edits back through the
 * zoom inspector. A project change in the store runs refresh(), which chooses the visible cards,
 * rebuilds the nested keyframes card when its keyframes differ, and updates the rows; a mere
 * playhead move takes a shorter path. Levels from the slider pass through a pacer that limits how
 * often they reach the store, with a timer for the one still waiting and a drag object that
 * gathers them into one step.
 */
#include "Vexelo/Editor/Features/Zoom/Views/ZoomInspectorView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The preview's playback rate, which a level drag keeps up with.
constexpr int previewFrameRate = 60;

// The clock used when none is passed in. It is steady, so a change of the system time cannot upset
// the pacer's intervals.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QLabel* semiboldCaption(const QString& text, QWidget* parent) {
    QLabel* label = makeKelvarCaption(text, &KelvarPalette::textPrimary, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// The four marks under the zoom level slider, lined up with its 0.25…4 scale.
class ZoomLevelTickStrip : public QWidget {
public:
    explicit ZoomLevelTickStrip(QWidget* parent) : QWidget(parent) {
        setFixedHeight(20);
        setAccessibleName(QStringLiteral("Zoom level ticks"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const KelvarPalette& palette = kelvarTheme(this);
        constexpr double padding = 17;
        // In a strip 234 wide, w is 200 and a mark at fraction 0.5 is drawn at x = 117. The lower
        // bound keeps w positive in a strip narrower than its padding.
        const double w = std::max(1.0, width() - 2 * padding);
        QColor bar = palette.controlBorder;
        bar.setAlphaF(0.45f);
        QFont font = this->font();
        // A font sized in pixels reports a point size of -1; the floor of 6 keeps the result valid
        // then. Otherwise 13 gives 10 and 8 gives 6.
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - 3));
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        for (const ZoomLevelTick& tick : zoomLevelTicks) {
            const double x = padding + zoomLevelTickFraction(tick.level) * w;
            painter.fillRect(QRectF(x - 0.5, 0, 1, 5), bar);
            const QString label = qText(tick.label);
            const double labelWidth = metrics.horizontalAdvance(label);
            painter.setPen(palette.textMuted);
            // drawText() places the baseline, so adding the ascent puts the top of the text at 7,
            // two units below the mark.
            painter.drawText(QPointF(x - labelWidth / 2, 7 + metrics.ascent()), label);
        }
    }
};

// The manual centre picker: a 160-point box showing the preview's picture fitted inside it
// (letterboxed), with the crosshair at the segment's centre; a press or drag anywhere in it sets
// the centre as fractions of the box.
class ZoomCenterPicker : public QWidget {
public:
    ZoomCenterPicker(ZoomInspector& inspector, std::function<void()> edited, QWidget* parent)
        : QWidget(parent), m_inspector(inspector), m_edited(std::move(edited)) {
        setFixedHeight(160);
        setAccessibleName(QStringLiteral("Zoom center"));
        setToolTip(QStringLiteral("Pick the center in preview."));
        setCursor(Qt::CrossCursor);
    }

    // Shown from the next paint; scaled once for the box, when it is painted.
    void setPicture(const QImage& picture) {
        // Copies of a QImage that share their pixels have the same key, so a picture delivered
        // again costs neither scaling nor a repaint.
        if (picture.cacheKey() == m_picture.cacheKey()) return;
        m_picture = picture;
        // Needed even if the new picture has the same fitted size: paintEvent() compares only
        // sizes and would go on drawing the old one.
        m_fitted = {};
        // A hidden picker is left alone here, as showEvent() asks for the paint.
        if (isVisible()) update();
    }

    // Where the picture lies in the box: fitted inside it, centred.
    QRectF pictureRect() const {
        if (m_picture.isNull()) return {};
        const QSizeF size = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
        // A 1920×1080 picture in a 320×160 box becomes about 284.4×160, with 17.8 free on either
        // side. A picture smaller than the box is enlarged.
        const QSizeF fitted = size.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
        return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                fitted.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const KelvarPalette& palette = kelvarTheme(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 8, 8);
        painter.fillPath(rounded, palette.surfacePrimary);
        if (!m_picture.isNull()) {
            const QRectF at = pictureRect();
            const qreal ratio = devicePixelRatioF();
            // The cached copy is in device pixels: a place of 284×160 at a ratio of 2 needs
            // 568×320. Comparing this size also catches a resized box or a screen with another
            // ratio.
            const QSize pixels = (at.size() * ratio).toSize();
            // The preview's picture is several times the box: scaled once per picture, not at
            // each paint.
            if (m_fitted.isNull() || m_fitted.size() != pixels) {
                // pictureRect() has already kept the proportions. Keeping them again here could
                // round one side a pixel short, and the size check would then fail at every paint.
                m_fitted =
                    m_picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Makes the copy draw at its size in the box; at a ratio of 2 it would otherwise
                // come out twice as large.
                m_fitted.setDevicePixelRatio(ratio);
            }
            painter.save();
            // The clip keeps the picture inside the round corners; restore() lifts it again for
            // the outline and the crosshair.
            painter.setClipPath(rounded);
            painter.drawImage(at.topLeft(), m_fitted);
            painter.restore();
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette.glassStroke, 1));
        painter.drawPath(rounded);
        const auto segment = m_inspector.selectedSegment();
        if (!segment) return;
        const TimelineNormalizedRect& r = segment->region;
        // Each axis falls back on its own to the middle of the region: x 0.2 and width 0.5 give
        // 0.45, which is 144 in a box 320 wide. The fractions are of the whole box, including the
        // bands beside the picture.
        const double cx = segment->manualCenterX.value_or(r.x + r.width / 2);
        const double cy = segment->manualCenterY.value_or(r.y + r.height / 2);
        const QPointF c(cx * std::max(1, width()), cy * std::max(1, height()));
        painter.setPen(QPen(palette.focusRing, 1.5));
        painter.drawEllipse(c, 10, 10);
        painter.fillRect(QRectF(c.x() - 0.5, c.y() - 11, 1, 22), palette.focusRing);
        painter.fillRect(QRectF(c.x() - 11, c.y() - 0.5, 22, 1), palette.focusRing);
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        update();
    }
    void mousePressEvent(QMouseEvent* event) override { pick(event->position()); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) pick(event->position());
    }

private:
    // Sends the position together with the box's size, for the inspector to turn into fractions.
    // Qt keeps sending moves here while the button is held, so a position may lie outside the box.
    void pick(QPointF at) {
        m_inspector.setManualCenterFromPicker(at.x(), at.y(), width(), height());
        m_edited();
    }

    ZoomInspector& m_inspector;
    std::function<void()> m_edited;
    QImage m_picture;
    mutable QImage m_fitted;
};

// A keyframe's row: its rounded frame, filled and outlined in the active colours while its
// keyframe is selected, and a press anywhere outside its controls focusing that keyframe.
class KeyframeRowFrame : public QObject {
public:
    // The row is this object's parent, so the filter lives just as long as the row it watches and
    // nobody has to store it.
    KeyframeRowFrame(QWidget* row, std::function<bool()> selected, std::function<void()> focus)
        : QObject(row), m_selected(std::move(selected)), m_focus(std::move(focus)) {
        row->setAttribute(Qt::WA_StyledBackground, false);
        if (QLayout* layout = row->layout()) layout->setContentsMargins(10, 10, 10, 10);
        row->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* row = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint) {
            QPainter painter(row);
            painter.setRenderHint(QPainter::Antialiasing);
            const KelvarPalette& palette = kelvarTheme(row);
            const bool selected = m_selected();
            QColor fill = selected ? palette.controlActiveSoft : palette.surfacePrimary;
            if (!selected) fill.setAlphaF(0.45f);
            QColor stroke = selected ? palette.controlActive : palette.controlBorder;
            if (!selected) stroke.setAlphaF(0.45f);
            painter.setPen(QPen(stroke, 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(row->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The press stops here. A child control gets its own presses first, and they reach the
            // row only when the child ignores them.
            m_focus();
            return true;
        }
        // The paint goes on to the row after the frame is drawn, so whatever the row paints lies
        // on top.
        return false;
    }

private:
    std::function<bool()> m_selected;
    std::function<void()> m_focus;
};

}  // namespace

// rowWidgets() runs while the members are still being set up. That works because it only wraps
// functions capturing this; the widgets are made when one of them is called.
ZoomInspectorView::ZoomInspectorView(TimelineEditorStore& store, TimelineEditorState& state,
                                     InspectorDisclosureSectionSet& expandedSections,
                                     std::function<void(InspectorTab)> focusInspector, Clock clock,
                                     QWidget* parent)
    : QWidget(parent),
      m_inspector(store, state, expandedSections, std::move(focusInspector), {}, rowWidgets()),
      m_clock(clock ? std::move(clock) : Clock(steadySeconds)),
      m_expandedSections(expandedSections),
      m_levelDrag(store),
      m_pacer(zoomDragFrameInterval(previewFrameRate), [this](double level) {
          // A level let through by the pacer ends up here. During a drag it joins the drag's step,
          // even as an empty edit; outside a drag it is applied as an edit of its own, and an
          // empty one is skipped.
          const InspectorEdit edit = m_inspector.zoomLevelEdit(level);
          if (m_levelDrag.isDragging())
              m_levelDrag.move(edit);
          else if (edit)
              m_inspector.store().apply(*edit);
      }) {
    setAccessibleName(QStringLiteral("Zoom"));
    m_pacerTimer = new QTimer(this);
    m_pacerTimer->setSingleShot(true);
    connect(m_pacerTimer, &QTimer::timeout, this, [this] { flushPendingLevel(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // This order must match the values of ZoomInspectorCardKind, because card(), refresh() and
    // refreshPlayheadControls() use the kind as an index into m_cards. It is also the order on
    // screen.
    for (ZoomInspectorCardKind kind :
         {ZoomInspectorCardKind::segment, ZoomInspectorCardKind::screenMotion,
          ZoomInspectorCardKind::panReframe, ZoomInspectorCardKind::presets}) {
        auto* view = new InspectorCardView(
            m_inspector.card(kind), store, expandedSections, [this] { refresh(); }, this);
        m_cards.push_back(view);
        column->addWidget(view);
    }
    // A stretch keeps the cards at the top: aligning the column instead would give each card
    // its plain size hint, cutting wrapped captions short of their height at the page's width.
    column->addStretch(1);

    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        // Playback moves the playhead at every tick: only the add buttons follow it.
        if (changes.isPlayheadMoveAlone())
            refreshPlayheadControls();
        else
            refresh();
    });
    refresh();
}

ZoomInspectorView::~ZoomInspectorView() = default;

QWidget* ZoomInspectorView::card(ZoomInspectorCardKind kind) const {
    return m_cards.at(static_cast<std::size_t>(kind));
}

// The order matters: visibility comes first because hidden cards are skipped further down, and the
// keyframes card is brought up to date before the scroll, which looks for a row in it.
void ZoomInspectorView::refresh() {
    const std::vector<ZoomInspectorCardKind> shown = m_inspector.cards();
    // The timeline's focus on a segment scrolls to its card.
    if (const auto segment = m_inspector.selectedSegment())
        setInspectorFocusKey(*card(ZoomInspectorCardKind::segment),
                             inspectorFocusKey(TimelineSelectionItem::zoomSegment(segment->id)));
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setVisible(std::find(shown.begin(), shown.end(),
                                         static_cast<ZoomInspectorCardKind>(i)) != shown.end());
    syncKeyframeCard();
    // isVisibleTo() tells whether a card would show if the page did. isVisible() is false for all
    // of them until the page is shown, so the constructor's refresh would fill none.
    for (InspectorCardView* view : m_cards)
        if (view->isVisibleTo(this)) view->refresh();
    if (m_keyframeCard) m_keyframeCard->refresh();
    refreshPlayheadControls();
    scrollToPendingKeyframe();
}

// Carries out a waiting request to scroll to a keyframe. If the card or the row is not there yet,
// the request stays set and the next refresh tries again.
void ZoomInspectorView::scrollToPendingKeyframe() {
    if (!m_inspector.pendingKeyframeScroll || !m_keyframeCard) return;
    const Uuid id = *m_inspector.pendingKeyframeScroll;
    // Held weakly, as a rebuild of the card may delete the row before the timer runs.
    QPointer<QWidget> row = m_keyframeCard->findChild<QWidget*>(
        qText(zoomKeyframeRowName(zoom_row::keyframePrefix, id)));
    if (!row) return;
    // On the next turn, once the opened card has its place: the row centred in the panel.
    QTimer::singleShot(0, this, [this, row, id] {
        // Cleared even when the row has gone, but only if the request is still for this keyframe;
        // a newer one is kept.
        if (m_inspector.pendingKeyframeScroll == id) m_inspector.pendingKeyframeScroll.reset();
        if (!row) return;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // The margin is half of what the row leaves free: a viewport of 600 and a row of
                // 100 give 250 above and below. A row taller than the viewport gets 0.
                const int margin = std::max(0, (area->viewport()->height() - row->height()) / 2);
                area->ensureWidgetVisible(row, 0, margin);
                return;
            }
    });
}

// The short path for playback: it neither chooses the cards, nor rebuilds the keyframes card, nor
// scrolls.
void ZoomInspectorView::refreshPlayheadControls() {
    // The add buttons, the covered message and the note.
    for (ZoomInspectorCardKind kind :
         {ZoomInspectorCardKind::panReframe, ZoomInspectorCardKind::presets})
        m_cards.at(static_cast<std::size_t>(kind))->refresh();
    if (m_keyframeCard) m_keyframeCard->refresh();
}

// The search goes through all levels of children, so a drag in a keyframe's row counts as well as
// one on the zoom level.
bool ZoomInspectorView::isSliderDragged() const {
    const QList<KelvarSlider*> sliders = findChildren<KelvarSlider*>();
    return std::any_of(sliders.begin(), sliders.end(),
                       [](const KelvarSlider* s) { return s->isDragging(); });
}

// Rebuilds the nested card only when the segment, the keyframe ids or their order differ from what
// it was built for. Changed values alone leave the widgets in place; [a, b] turning into [b, a]
// replaces them.
void ZoomInspectorView::syncKeyframeCard() {
    // There is no host until keyframeHostRow() has been called.
    if (!m_keyframeHost) return;
    const auto segment = m_inspector.selectedSegment();
    std::optional<Uuid> segmentID;
    std::vector<Uuid> ids;
    if (segment) {
        segmentID = segment->id;
        for (const TimelineZoomCameraPathTarget& keyframe : sortedCameraKeyframes(*segment))
            ids.push_back(keyframe.id);
    }
    if (segmentID == m_keyframeSegment && ids == m_keyframeIDs) return;
    // A drag keeps its widgets; the card catches up at the next change after it.
    if (isSliderDragged()) return;
    // Recorded only after the drag check. Done earlier, a rebuild put off by a drag would look
    // finished and never happen.
    m_keyframeSegment = segmentID;
    m_keyframeIDs = ids;
    // The change may come from a control of the old card, still inside its own handler: the
    // card goes once that returns.
    if (m_keyframeCard) {
        // Deletion waits for the event loop, so without hiding it the old card would show beside
        // the new one for a moment.
        m_keyframeCard->hide();
        m_keyframeCard->deleteLater();
    }
    m_keyframeCard = nullptr;
    if (!segmentID) return;
    // The card view keeps references into its table: it lives as long as the view.
    m_keyframeTable =
        std::make_unique<InspectorCard>(m_inspector.cameraKeyframeCard(*segmentID, ids));
    m_keyframeCard = new InspectorCardView(
        *m_keyframeTable, m_inspector.store(), m_expandedSections, [this] { refresh(); },
        m_keyframeHost);
    m_keyframeHost->layout()->addWidget(m_keyframeCard);
    for (const Uuid& id : ids) {
        const QString name = qText(zoomKeyframeRowName(zoom_row::keyframePrefix, id));
        if (auto* row = m_keyframeCard->findChild<QWidget*>(name)) {
            // Lets the inspector's focus find the row by its keyframe, as refresh() does for the
            // segment's card.
            setInspectorFocusKey(*row, inspectorKeyframeFocusKey(id));
            new KeyframeRowFrame(
                row, [this, id] { return m_inspector.isCameraKeyframeSelected(id); },
                [this, segment = *segmentID, id] {
                    m_inspector.focusCameraKeyframe(segment, id);
                    refresh();
                });
        }
    }
}

// Runs when the timer fires. A value that is still not due gets the timer again for the time left;
// otherwise the page is refreshed.
void ZoomInspectorView::flushPendingLevel() {
    const double now = m_clock();
    if (!m_pacer.flush(now) && m_pacer.dueAt()) {
        // Rounded up to whole milliseconds, so that the timer does not aim short of the due time:
        // 12.3 ms left gives 13. An overdue value gives 0.
        m_pacerTimer->start(std::max(0, int(std::ceil((*m_pacer.dueAt() - now) * 1000))));
        return;
    }
    refresh();
}

InspectorCustomRowView ZoomInspectorView::zoomLevelRow(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(qText(zoom_row::zoomLevel));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(semiboldCaption(QStringLiteral("Zoom Level"), widget));
    QLabel* percent = makeKelvarCaption({}, &KelvarPalette::textSecondary, widget);
    percent->setObjectName(QStringLiteral("zoomLevelPercent"));
    header->addWidget(percent);
    header->addStretch(1);
    auto* reset = new ResetButton(widget);
    reset->setObjectName(QStringLiteral("zoomLevelReset"));
    reset->setAccessibleName(QStringLiteral("Reset zoom level"));
    reset->setToolTip(QStringLiteral("Reset zoom level to 100%"));
    header->addWidget(reset);
    column->addLayout(header);
    m_levelSlider = new KelvarSlider(0.25, 4, KelvarControlSize::small, widget);
    m_levelSlider->setObjectName(QStringLiteral("zoomLevelSlider"));
    m_levelSlider->setAccessibleName(QStringLiteral("Zoom Level"));
    m_levelSlider->setToolTip(QStringLiteral("Adjust the magnification for this zoom segment"));
    column->addWidget(m_levelSlider);
    column->addWidget(new ZoomLevelTickStrip(widget));

    // A reset goes straight to the inspector and does not wait in the pacer.
    connect(reset, &QAbstractButton::clicked, this, [this] {
        m_inspector.resetZoomLevel();
        refresh();
    });
    connect(m_levelSlider, &KelvarSlider::valueChanged, this, [this](double level) {
        const double now = m_clock();
        // If the pacer takes the level now, the page follows at once; if not, the timer is set for
        // when it is due. A timer already running is not started again, or a steady stream of
        // values would keep pushing it back.
        if (m_pacer.offer(level, now)) {
            refresh();
        } else if (const auto due = m_pacer.dueAt(); due && !m_pacerTimer->isActive()) {
            m_pacerTimer->start(std::max(0, int(std::ceil((*due - now) * 1000))));
        }
    });
    connect(m_levelSlider, &KelvarSlider::dragStarted, this, [this] { m_levelDrag.begin(); });
    // However the drag ends (a release, or the slider hidden under the pointer), its last value
    // goes into the drag's one step.
    connect(m_levelSlider, &KelvarSlider::dragEnded, this, [this] {
        // The forced flush has to come before end(): while the drag is open, the pacer's callback
        // adds the last level to it, whereas afterwards that level would become a separate edit.
        // Stopping the timer first leaves no later flush behind.
        m_pacerTimer->stop();
        m_pacer.flush(m_clock(), true);
        m_pacer.reset();
        m_levelDrag.end();
    });
    // The drag's last value is never left waiting.
    struct ReleaseFilter : QObject {
        ZoomInspectorView* view;
        explicit ReleaseFilter(ZoomInspectorView* v, QObject* parent) : QObject(parent), view(v) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonRelease) {
                // The drag is over before the tab shows the last value.
                view->m_levelSlider->endDrag();
                // These are the steps of the dragEnded handler again, so a release that ends no
                // drag leaves no value waiting either.
                view->m_pacerTimer->stop();
                view->m_pacer.flush(view->m_clock(), true);
                view->m_pacer.reset();
                // What waited for the drag (a rebuilt keyframes card) is shown now.
                view->refresh();
            }
            // The release is only observed; the slider still gets it afterwards.
            return false;
        }
    };
    m_levelSlider->installEventFilter(new ReleaseFilter(this, m_levelSlider));

    return {.widget = widget, .refresh = [this, percent, reset] {
                // Read from the model, not the slider, so the percentage shows the stored level
                // even while a newer one waits in the pacer.
                const double level = m_inspector.zoomLevel();
                percent->setText(qText(m_inspector.zoomLevelText()));
                reset->setEnabled(m_inspector.canResetZoomLevel());
                // A value still waiting for its frame stays under the pointer.
                if (!m_pacer.pending()) m_levelSlider->setValue(level);
            }};
}

InspectorCustomRowView ZoomInspectorView::keyframeHeader(const Uuid& keyframeID, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(qText(zoomKeyframeRowName(zoom_row::keyframeHeaderPrefix, keyframeID)));
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel* diamond = makeKelvarCaption({}, &KelvarPalette::textSecondary, widget);
    QLabel* time = semiboldCaption({}, widget);
    line->addWidget(diamond);
    line->addWidget(time);
    line->addStretch(1);
    auto* jump = new QPushButton(widget);
    jump->setProperty("systemImage", QStringLiteral("arrow.right"));
    jump->setToolTip(QStringLiteral("Jump to keyframe"));
    jump->setAccessibleName(QStringLiteral("Jump to keyframe"));
    jump->setFlat(true);
    auto* remove = new QPushButton(widget);
    remove->setProperty("systemImage", QStringLiteral("trash"));
    remove->setToolTip(QStringLiteral("Delete keyframe"));
    remove->setAccessibleName(QStringLiteral("Delete keyframe"));
    remove->setFlat(true);
    for (QPushButton* button : {jump, remove}) {
        applyKelvarIconButtonLook(button);
        button->setFixedSize(26, 22);
    }
    line->addWidget(jump);
    line->addWidget(remove);
    // Read when a button is clicked, not when the row is made. Without a segment the click does
    // nothing but refresh.
    const auto segmentID = [this] { return m_keyframeSegment; };
    connect(jump, &QPushButton::clicked, this, [this, segmentID, keyframeID] {
        if (const auto id = segmentID()) m_inspector.focusCameraKeyframe(*id, keyframeID);
        refresh();
    });
    connect(remove, &QPushButton::clicked, this, [this, segmentID, keyframeID] {
        // Deleting the keyframe leads to a rebuild of the card that holds this very button; the
        // old card is only marked for deletion, so the handler can still finish.
        if (const auto id = segmentID()) m_inspector.deleteCameraKeyframe(*id, keyframeID);
        refresh();
    });
    return {.widget = widget, .refresh = [this, diamond, time, keyframeID] {
                // The repaint below finds the row two parents up from the label, past the header
                // widget, and so relies on that nesting.
                const bool selected = m_inspector.isCameraKeyframeSelected(keyframeID);
                // The row's frame shows the selection too.
                if (QWidget* row = diamond->parentWidget()->parentWidget()) row->update();
                diamond->setText(selected ? QStringLiteral("◆") : QStringLiteral("◇"));
                const KelvarPalette& palette = kelvarTheme(diamond);
                QPalette p = diamond->palette();
                p.setColor(QPalette::WindowText,
                           selected ? palette.controlActive : palette.textSecondary);
                diamond->setPalette(p);
                const auto segment = m_inspector.selectedSegment();
                // Stays 0, shown as 0.00s, when the segment or the keyframe no longer exists. A
                // time of 1.256 reads 1.26s.
                double t = 0;
                if (segment)
                    for (const auto& keyframe : segment->cameraPath)
                        if (keyframe.id == keyframeID) t = keyframe.t;
                time->setText(QString::asprintf("%.2fs", t));
            }};
}

void ZoomInspectorView::showPreviewPicture(const QImage& picture) {
    // Kept even while there is no picker, as centerPickerRow() gives it to the one it makes.
    m_previewPicture = picture;
    // The cast holds because centerPickerRow() puts a ZoomCenterPicker into this pointer; nothing
    // of another type may be stored there.
    if (m_centerPicker) static_cast<ZoomCenterPicker*>(m_centerPicker.data())->setPicture(picture);
}

QRectF ZoomInspectorView::centerPickerPictureRect() const {
    if (!m_centerPicker) return {};
    return static_cast<ZoomCenterPicker*>(m_centerPicker.data())->pictureRect();
}

// Gives the inspector functions instead of finished widgets; each is called with the parent the
// new row should have. They keep a plain this, so they must not be called once the page is gone.
ZoomRowWidgets ZoomInspectorView::rowWidgets() {
    const auto maker = [this](InspectorCustomRowView (ZoomInspectorView::*make)(QWidget*)) {
        return std::make_shared<InspectorWidgetMaker>(
            [this, make](QWidget* parent) { return (this->*make)(parent); });
    };
    return {.zoomLevel = maker(&ZoomInspectorView::zoomLevelRow),
            .centerPicker = maker(&ZoomInspectorView::centerPickerRow),
            .cameraKeyframes = maker(&ZoomInspectorView::keyframeHostRow),
            .keyframeHeader = [this](const Uuid& keyframeID) {
                // A header belongs to one keyframe, so its maker carries a copy of the id for when
                // the widget is made.
                return std::make_shared<InspectorWidgetMaker>([this, keyframeID](QWidget* parent) {
                    return keyframeHeader(keyframeID, parent);
                });
            }};
}

InspectorCustomRowView ZoomInspectorView::centerPickerRow(QWidget* parent) {
    auto* picker = new ZoomCenterPicker(
        m_inspector, [this] { refresh(); }, parent);
    picker->setObjectName(qText(zoom_row::manualCenterPicker));
    picker->setPicture(m_previewPicture);
    m_centerPicker = picker;
    // A repaint is enough, because paintEvent() reads the selected segment's centre itself.
    return {.widget = picker, .refresh = [picker] { picker->update(); }};
}

InspectorCustomRowView ZoomInspectorView::keyframeHostRow(QWidget* parent) {
    // Only an empty container: syncKeyframeCard() puts the nested card into its layout and
    // replaces it there. It returns no refresh function, since the page refreshes that card
    // directly.
    m_keyframeHost = new QWidget(parent);
    m_keyframeHost->setObjectName(qText(zoom_row::cameraKeyframes));
    auto* layout = new QVBoxLayout(m_keyframeHost);
    layout->setContentsMargins(0, 0, 0, 0);
    return {.widget = m_keyframeHost};
}

}  // namespace vexelo
