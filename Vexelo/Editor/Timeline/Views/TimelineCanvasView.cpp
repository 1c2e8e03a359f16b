/*
 * Shows a project as a scrolling timeline: ruler, clips and playhead are painted on the viewport,
 * while lane headers, lane widgets, buttons and the frame-hold panel are child widgets placed over
 * it. Store changes arrive through one subscription and end either in a repaint of the playhead's
 * strips or in relayout, which recomputes m_pane; painting, hit tests and placement read that
 * pane. Mouse events are turned into canvas coordinates (viewport plus scroll) and offered to the
 * handlers in a fixed order, usually ending in changedState, which tells the editor when its cells
 * differ. Painting has two halves, under the playhead and from the playhead up, so that playback
 * can copy the first from a kept picture and draw just the second.
 */
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <set>
#include <utility>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineFrameHold.h"
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Editor/Timeline/TimelineScrollerKnob.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/LaneGapsInput.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using M = TimelineEditorMetrics;
constexpr double rulerBand = TimelinePaneLayout::rulerBand;
constexpr int popoverWidth = 260;
// Applied to merged runs of thin clips in paintUnderPlayhead, so that a run looks like the dimmed
// clips it stands for.
constexpr double unselectedClipOpacity = 0.44;
// Margins of the strip repainted around the playhead. They have to cover the knob that
// paintPlayheadAndAbove draws from 4 before the line to 6 after it; if the knob grows and these do
// not, moving the playhead leaves pieces of the old knob behind.
constexpr int playheadStripBefore = 5;
constexpr int playheadStripAfter = 7;

// The values are given by position: shift, alt, control. By default Qt reports the Command key as
// ControlModifier on macOS, so the third one is Command there.
LaneClickModifiers laneClickModifiers(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier),
            m.testFlag(Qt::ControlModifier)};
}

// Has no default label, so a compiler that warns about unhandled enumerators points here when a
// role is added. Until it gets its own case, such a role leaves the switch and is drawn with the
// fallback colours.
KelvarLaneRole paletteRole(TimelineLaneColorRole role) {
    switch (role) {
        case TimelineLaneColorRole::screencast:
            return KelvarLaneRole::screencast;
        case TimelineLaneColorRole::webcam:
            return KelvarLaneRole::webcam;
        case TimelineLaneColorRole::audio:
            return KelvarLaneRole::audio;
        case TimelineLaneColorRole::zoom:
            return KelvarLaneRole::zoom;
        case TimelineLaneColorRole::metadata:
            return KelvarLaneRole::metadata;
        case TimelineLaneColorRole::fallback:
            break;
    }
    return KelvarLaneRole::fallback;
}

// Minutes, seconds and hundredths, as the transport shows the playhead.
QString playheadTimeText(double seconds) {
    // Negative and non-finite times read as zero. The time is rounded to hundredths before it is
    // split, so a carry reaches the minutes: 59.999 becomes 6000 hundredths and shows 1:00.00, not
    // 0:60.00. Likewise 75.456 becomes 7546, which is 1 minute, 15 seconds and 46 hundredths.
    const double s = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const auto hundredths = static_cast<long long>(std::round(s * 100));
    return QString::asprintf("%lld:%02lld.%02lld", hundredths / 6000, (hundredths / 100) % 60,
                             hundredths % 100);
}

// Changes with any clip's track, times or hold flag; cheap next to rebuilding the index.
std::size_t clipListKey(const TimelineProject& project) {
    // The key is multiplied before each value is mixed in, so the order of the clips counts too.
    // That matters because the clip index answers with positions in trackClips, and two clips
    // swapping places must lead to a new index. An empty list gives 0; relayout compares the clip
    // count beside the key.
    std::size_t key = 0;
    for (const TimelineTrackClip& clip : project.trackClips) {
        key = key * 1000003u ^ std::hash<double>{}(clip.start);
        key = key * 1000003u ^ std::hash<double>{}(clip.end);
        key = key * 1000003u ^ std::hash<std::string>{}(clip.trackID) ^ std::size_t(clip.isHold);
    }
    return key;
}

// A translucent fill taller than about a hundred rows is split by Qt over its thread pool, and
// for a line or a fade a few points wide the hand-off costs more than the fill (and, with the
// machine busy, waits for the pool's threads). Bands of whole rows give the same pixels on the
// painting thread.
template <typename Fill>
void fillInRowBands(QPainter& p, const QRectF& r, const Fill& fill) {
    constexpr double band = 64;
    // Bands cut from a fractional top would meet in the middle of a pixel row, so such a rectangle
    // is filled in one piece. With a whole top of 30 and a height of 150 the bands run 30 to 94,
    // 94 to 158 and 158 to 180.
    if (r.top() != std::floor(r.top())) return p.fillRect(r, fill);
    for (double top = r.top(); top < r.bottom(); top += band)
        p.fillRect(QRectF(r.left(), top, r.width(), std::min(band, r.bottom() - top)), fill);
}

QRectF knobPart(const TimelineKnobRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// One lane's pinned header: LED bar, symbol, eye button and, on the collapsible lanes, the
// chevron.
class TimelineLaneHeaderView : public QWidget {
public:
    // Copies the track and reads the collapsed state and the cursor strip's visibility once, here.
    // Nothing updates a header later: rebuildHeaders has both states in its keys and makes new
    // headers when one changes. The buttons keep a reference to the store, which therefore has to
    // outlive the header.
    TimelineLaneHeaderView(TimelineEditorStore& store, const TimelineTrack& track, QWidget* parent)
        : QWidget(parent), m_track(track) {
        setAccessibleName(qText(laneWordsTitle(track)) + QStringLiteral(" lane header"));
        if (track.kind == TimelineTrackKind::screencast)
            setAccessibleDescription(QStringLiteral("Screen recording lane"));
        setToolTip(qText(laneWordsTitle(track)));
        auto* row = new QHBoxLayout(this);
        // The left margin keeps the buttons clear of what paintEvent draws: the bar in the first 2
        // points and the symbol between 8 and 18.
        row->setContentsMargins(22, 0, 0, 0);
        row->setSpacing(0);
        auto* hide = new QToolButton(this);
        hide->setAutoRaise(true);
        hide->setIcon(kelvarSymbolIcon(QString::fromLatin1(hideLaneSymbol),
                                       kelvarTheme(parent).iconSecondary, hideLaneSymbolSize));
        hide->setFixedWidth(16);
        hide->setCursor(Qt::PointingHandCursor);
        hide->setToolTip(qText(hideLaneTooltip(track)));
        hide->setAccessibleName(QStringLiteral("Hide the ") + qText(laneWordsTitle(track)) +
                                QStringLiteral(" lane"));
        // The click handler needs its own copy of the id, since track refers to a row of the pane
        // and relayout replaces those rows while the header lives on.
        const std::string id = track.id;
        connect(hide, &QToolButton::clicked, this,
                [&store, id] { store.apply(TimelineEditOperation::ToggleTrackVisibility{id}); });
        row->addWidget(hide);
        if (track.kind == TimelineTrackKind::screencast &&
            isCursorVisibilityStripShown(store.project())) {
            // The strip along the lane's bottom has no row of its own to carry its eye.
            auto* hideStrip = new QToolButton(this);
            hideStrip->setAutoRaise(true);
            hideStrip->setIcon(kelvarSymbolIcon(QString::fromLatin1(hideCursorStripSymbol),
                                                kelvarTheme(parent).iconSecondary,
                                                hideLaneSymbolSize));
            hideStrip->setFixedWidth(16);
            hideStrip->setCursor(Qt::PointingHandCursor);
            hideStrip->setToolTip(qText(hideCursorStripTooltip));
            hideStrip->setAccessibleName(qText(hideCursorStripAccessibleName));
            const TimelineTrack* strip = cursorVisibilityStripTrack(store.project());
            // Without a strip track in the project the well-known id is used, so the button still
            // has something to toggle. Copied for the same reason as the lane's id.
            const std::string stripID = strip ? strip->id : cursorVisibilityStripTrackID;
            connect(hideStrip, &QToolButton::clicked, this, [&store, stripID] {
                store.apply(TimelineEditOperation::ToggleTrackVisibility{stripID});
            });
            row->addWidget(hideStrip, 0, Qt::AlignBottom);
        }
        if (laneCanCollapse(track.kind)) {
            auto* chevron = new QToolButton(this);
            chevron->setAutoRaise(true);
            // Read once for the icon, the tooltip and the accessible name. A click changes the
            // collapsed state, which changes the header's key, and the replacement header then
            // shows the other chevron.
            const bool collapsed = isLaneCollapsed(store.project(), track.kind);
            chevron->setIcon(kelvarSymbolIcon(qText(laneCollapseChevronSymbol(collapsed)),
                                              kelvarTheme(parent).iconSecondary,
                                              laneCollapseChevronSize));
            chevron->setFixedWidth(16);
            chevron->setCursor(Qt::PointingHandCursor);
            chevron->setToolTip(qText(laneCollapseTooltip(track.kind, collapsed)));
            chevron->setAccessibleName(collapsed ? QStringLiteral("Expand lane")
                                                 : QStringLiteral("Collapse lane"));
            const TimelineTrackKind kind = track.kind;
            connect(chevron, &QToolButton::clicked, this, [&store, kind] {
                // The toggle is optional: for a kind that yields no edit the click applies
                // nothing.
                if (auto edit = laneCollapseToggle(kind)) store.apply(*edit);
            });
            row->addWidget(chevron);
        }
        row->addStretch(1);
    }

protected:
    // Fills its whole rectangle first, so lane content scrolled beneath the pinned header does not
    // show through where the surface colour is opaque. The bar and the symbol take their colour
    // from laneTokens, the same source as the clip bodies.
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& palette = kelvarTheme(this);
        const KelvarLaneTokens tokens = TimelineCanvasView::laneTokens(palette, m_track);
        QPainter p(this);
        p.fillRect(rect(), palette.surfacePrimary);
        p.fillRect(QRectF(width() - 1, 0, 1, height()),
                   kelvarColorAtOpacity(palette.separator, 0.6));
        p.fillRect(QRectF(0, 0, 2, height()), kelvarColorAtOpacity(tokens.led, 0.85));
        const QRectF symbol(2, 0, 22, height());
        const QString name = qText(laneSymbolName(m_track));
        const QColor tint = kelvarColorAtOpacity(tokens.led, 0.92);
        if (hasKelvarSymbol(name)) {
            // The symbol's box runs from 2 to 24; six points off each side leave 8 to 18, which
            // ends before the buttons at 22.
            paintKelvarSymbol(p, symbol.adjusted(6, 0, -6, 0), name, tint);
        } else {
            // Symbols the kit has no picture for show the lane's initial instead.
            QFont font = p.font();
            font.setPointSizeF(8);
            font.setBold(true);
            p.setFont(font);
            p.setPen(tint);
            p.drawText(symbol, Qt::AlignCenter, qText(laneTitle(m_track)).left(1).toUpper());
        }
    }

private:
    TimelineTrack m_track;
};

}  // namespace

KelvarLaneTokens TimelineCanvasView::laneTokens(const KelvarPalette& palette,
                                                const TimelineTrack& track) {
    // A copy, so that the change below stays with this track and does not reach the shared
    // palette.
    KelvarLaneTokens tokens = palette.laneTokensByRole[paletteRole(laneColorRole(track.kind))];
    // Redactions keep the body colours of their role and differ by the bar and symbol colour
    // alone.
    if (track.kind == TimelineTrackKind::redactions) tokens.led = palette.warning;
    return tokens;
}

TimelineStyledScrollBar::TimelineStyledScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    // paintEvent draws the knob and nothing else, so Qt has to paint the background behind the bar
    // first. Marked opaque, the bar would keep the knob's former pixels when it moves.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(orientation == Qt::Horizontal ? QStringLiteral("Timeline horizontal scroll")
                                                    : QStringLiteral("Timeline vertical scroll"));
}

// Replaces the thickness alone; the length along the bar stays the style's own hint.
QSize TimelineStyledScrollBar::sizeHint() const {
    const QSize base = QScrollBar::sizeHint();
    return orientation() == Qt::Horizontal ? QSize(base.width(), timelineScrollerWidth)
                                           : QSize(timelineScrollerWidth, base.height());
}

// Draws no groove and no arrows, and nothing at all when there is no range to scroll. The knob is
// derived from the style's own slider rectangle, the one the base class uses for hit testing, so
// what is drawn and what can be dragged stay together.
void TimelineStyledScrollBar::paintEvent(QPaintEvent*) {
    if (maximum() <= minimum()) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const TimelineKnobRect knob = timelineScrollerKnobRect(
        {double(slider.x()), double(slider.y()), double(slider.width()), double(slider.height())},
        orientation() == Qt::Vertical);
    if (knob.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kelvarTheme(this).scrollerKnob);
    p.drawRoundedRect(knobPart(knob), timelineScrollerKnobRadius, timelineScrollerKnobRadius);
}

// Builds the child widgets, connects them and subscribes to the store. The relayout at the end
// returns at once because the view has not been shown; the first real layout comes from showEvent.
TimelineCanvasView::TimelineCanvasView(TimelineEditorStore& store, TimelineEditorState& state,
                                       std::function<void()> stateChanged, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_store(store),
      m_state(state),
      m_stateChanged(std::move(stateChanged)),
      m_pointer(state, m_interaction, {}),
      m_clipDrag(store, state),
      m_projectLength(store, state),
      m_magnify(store),
      m_laneGaps(std::make_unique<LaneGapsInput>(store, state, viewport())),
      m_playheadWatch(store.project()) {
    // Taken from the state as it is now, so the first changedState tells the editor just what has
    // changed since construction.
    m_toldState = canvasStateCells(m_state);
    setAccessibleName(QStringLiteral("Timeline"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBar(new TimelineStyledScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new TimelineStyledScrollBar(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The user's own scroll wins over a scroll to the playhead still under way.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
        if (m_scrollAnimation) m_scrollAnimation->stop();
    });
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, Qt sends move events only while a button is down, and the hover line, the
    // blade preview and the cursor shapes would not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAccessibleName(QStringLiteral("Timeline canvas"));
    viewport()->setAutoFillBackground(false);
    // The canvas fills every exposed pixel itself, so a repaint need not redraw the pane behind.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    // One clock for all canvases, started when the first is built. Its zero point has no meaning,
    // so its readings are of use just for differences, in seconds.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    m_now = [] { return double(clock.nsecsElapsed()) / 1e9; };
    TimelineCanvasPointer::Ports ports;
    // Goes through m_now at each call instead of copying it, so a clock set later with setClock
    // reaches the pointer code as well.
    ports.now = [this] { return m_now(); };
    ports.scrubPlayhead = [this](bool forced, double time) {
        scrubTimelinePlayhead(m_store, m_interaction, forced, time, m_now());
    };
    // Has to run before setPorts, which moves the struct away; a port filled in after that would
    // not reach m_pointer.
    setUpDrags(ports);
    m_pointer.setPorts(std::move(ports));

    m_corner = new QWidget(viewport());
    m_corner->setAccessibleName(QStringLiteral("Lane header corner"));
    // Lets the style sheet that placeChildren sets paint the background of this plain widget.
    m_corner->setAttribute(Qt::WA_StyledBackground, true);
    m_hiddenLanesButton = new KelvarMenuButton(m_corner);
    m_hiddenLanesButton->setAutoRaise(true);
    m_hiddenLanesButton->setPopupMode(QToolButton::InstantPopup);
    m_hiddenLanesButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_hiddenLanesButton->setIcon(kelvarSymbolIcon(QString::fromLatin1(hiddenLanesSymbol),
                                                  kelvarTheme(this).iconSecondary,
                                                  hiddenLanesSymbolSize));
    m_hiddenLanesButton->setToolTip(QStringLiteral("Show hidden lanes"));
    m_hiddenLanesButton->setAccessibleName(QStringLiteral("Show hidden lanes"));
    m_hiddenLanesButton->setCursor(Qt::PointingHandCursor);
    m_hiddenLanesButton->setGeometry(0, 2, 22, 22);
    // Starts empty; refreshHiddenLanesMenu fills it from the project and hides the button when no
    // lane is hidden.
    m_hiddenLanesButton->setMenu(new QMenu(m_hiddenLanesButton));

    // A child of the viewport, not a window of its own, so Qt does not close it on an outside
    // click; mousePressEvent does that. Its width is fixed because placeChildren centres it on the
    // hold's time by that number.
    m_frameHoldPopover = new QFrame(viewport());
    m_frameHoldPopover->setAccessibleName(QStringLiteral("Add Frame Hold"));
    m_frameHoldPopover->setFrameShape(QFrame::StyledPanel);
    m_frameHoldPopover->setAutoFillBackground(true);
    m_frameHoldPopover->setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(m_frameHoldPopover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Add Frame Hold"), m_frameHoldPopover);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    m_frameHoldCaption = new QLabel(m_frameHoldPopover);
    m_frameHoldCaption->setFont(kelvarCaptionFont());
    m_frameHoldCaption->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(m_frameHoldCaption);
    auto* presets = new QHBoxLayout;
    presets->setSpacing(6);
    for (double preset : frameHoldPresets) {
        const QString label = qText(frameHoldPresetLabel(preset));
        auto* button = new QPushButton(label, m_frameHoldPopover);
        button->setAccessibleName(label + QStringLiteral(" seconds"));
        // Sets the field's text and nothing more. The field's textChanged handler then stores it
        // in the state and decides on Apply, so a preset and typed text take the same path.
        connect(button, &QPushButton::clicked, this,
                [this, label] { m_frameHoldField->setText(label); });
        presets->addWidget(button);
    }
    column->addLayout(presets);
    auto* entry = new QHBoxLayout;
    entry->setSpacing(8);
    m_frameHoldField = new QLineEdit(m_frameHoldPopover);
    m_frameHoldField->setPlaceholderText(QStringLiteral("Seconds"));
    m_frameHoldField->setAccessibleName(QStringLiteral("Frame hold seconds"));
    m_frameHoldField->setFixedWidth(82);
    entry->addWidget(m_frameHoldField);
    auto* unit = new QLabel(QStringLiteral("seconds"), m_frameHoldPopover);
    unit->setFont(kelvarCaptionFont());
    entry->addWidget(unit);
    entry->addStretch(1);
    column->addLayout(entry);
    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_frameHoldPopover);
    cancel->setAccessibleName(QStringLiteral("Cancel frame hold"));
    m_frameHoldApply = new QPushButton(QStringLiteral("Apply"), m_frameHoldPopover);
    m_frameHoldApply->setAccessibleName(QStringLiteral("Apply frame hold"));
    m_frameHoldApply->setDefault(true);
    actions->addWidget(cancel);
    actions->addStretch(1);
    actions->addWidget(m_frameHoldApply);
    column->addLayout(actions);
    // Writes the text into the state, which is what applyFrameHold works from. The way back, in
    // refreshFrameHoldPopover, sets the field only when the texts differ, so the two do not call
    // each other endlessly.
    connect(m_frameHoldField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.frameHoldDurationText = text.toStdString();
        m_frameHoldApply->setEnabled(
            parsedFrameHoldDuration(m_state.frameHoldDurationText).has_value());
    });
    // QPushButton::click does nothing on a disabled button, so Return with a text that does not
    // parse applies no hold.
    connect(m_frameHoldField, &QLineEdit::returnPressed, m_frameHoldApply, &QPushButton::click);
    connect(m_frameHoldApply, &QPushButton::clicked, this, [this] {
        // A false result leaves the editor untold and the panel as it was.
        if (applyFrameHold(m_store, m_state)) changedState();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        cancelFrameHold(m_state);
        changedState();
    });
    m_frameHoldPopover->hide();

    // A clip's menu, or off the clips a gap's.
    timelineNativeContextMenu(viewport(), [this](const QPoint& point) -> TimelineNativeMenu* {
        if (TimelineNativeMenu* menu = buildClipContextMenu(point)) return menu;
        return m_laneGaps->menuAt(m_pane, canvasPoint(point), horizontalScrollBar()->value(), this);
    });

    // Sorts each batch of changes by what it costs: nothing, the playhead's two strips, or a full
    // layout. The waveform test does not return, because the same batch may carry a project change
    // too. A new timeline scale goes to refresh whatever else the batch holds, since it moves
    // everything on the canvas.
    m_subscription = m_store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        // Waveforms arrive from their background load; only the clips draw them.
        if (changes.contains(TimelineEditorStoreProperty::audioWaveforms)) viewport()->update();
        if (!changes.contains(TimelineEditorStoreProperty::project) &&
            !changes.contains(TimelineEditorStoreProperty::timelineScale))
            return;
        // Read before see() takes in the new project, because the place the line is leaving has to
        // be repainted as well as the one it reaches.
        const double before = m_playheadWatch.seenPlayhead();
        const TimelineProjectChange change = m_playheadWatch.see(changes, m_store.project());
        // A drag in the background's look changes the project at every step; the canvas and
        // its lanes show none of it.
        if (change == TimelineProjectChange::backgroundOnly &&
            !changes.contains(TimelineEditorStoreProperty::timelineScale))
            return;
        if (change == TimelineProjectChange::playheadOnly &&
            !changes.contains(TimelineEditorStoreProperty::timelineScale)) {
            // Playback moves the playhead at every tick: only its old and new strips change,
            // and nothing at all while its line stays on the same device pixels.
            const double now = m_store.project().playhead;
            // Limited to playback, where the bare line is drawn. A stopped playhead also has an
            // antialiased knob, whose edge pixels can change with a fraction of a pixel.
            if (m_state.isPlaying && playheadLinesMatch(before, now)) return;
            // Playback is the one case that may be held back; with playback stopped a moved
            // playhead asks for its repaint immediately.
            updatePlayheadStrip(before, m_state.isPlaying);
            updatePlayheadStrip(now, m_state.isPlaying);
            return;
        }
        refresh();
    });
    relayout();
}

TimelineCanvasView::~TimelineCanvasView() = default;

// Takes the widget into the viewport, so Qt destroys it with the canvas. The scale callback may be
// empty; placeChildren tests it before calling. The widget gets its position, or is hidden when
// its kind has no row, in the relayout that follows.
void TimelineCanvasView::setLaneWidget(TimelineTrackKind kind, QWidget* widget,
                                       std::function<void(const TimelineLaneScale&)> setLaneScale) {
    widget->setParent(viewport());
    widget->show();
    m_laneWidgets[kind] = {widget, std::move(setLaneScale)};
    ++m_lanePlacements[kind];
    relayout();
}

// Looks up with find, not the subscript operator, so asking about a kind without a placement adds
// no entry; the answer is then 0.
int TimelineCanvasView::lanePlacements(TimelineTrackKind kind) const {
    const auto placed = m_lanePlacements.find(kind);
    return placed == m_lanePlacements.end() ? 0 : placed->second;
}

void TimelineCanvasView::setClipCacheStrip(TimelineTrackKind kind,
                                           std::function<std::vector<ClipCacheRange>()> ranges) {
    // Stores the reader with no ranges yet; the call below does the first read.
    m_clipCacheStrips[kind] = {std::move(ranges), {}};
    clipCacheStripChanged(kind);
}

// Reads the ranges anew and keeps them until the next call; an empty reader counts as no ranges. A
// kind without a strip is ignored. The revision is part of keptCanvasKey, so raising it makes
// playback redraw its kept picture. The repaint covers the full width of the kind's clip rows,
// moved from canvas to viewport by the vertical scroll.
void TimelineCanvasView::clipCacheStripChanged(TimelineTrackKind kind) {
    const auto strip = m_clipCacheStrips.find(kind);
    if (strip == m_clipCacheStrips.end()) return;
    strip->second.ranges =
        strip->second.read ? strip->second.read() : std::vector<ClipCacheRange>();
    ++m_clipCacheStripRevision;
    for (const TimelinePaneRow& row : m_pane.rows)
        if (row.isClipTrack && row.track.kind == kind)
            viewport()->update(
                QRectF(0, row.top - verticalScrollBar()->value(), viewport()->width(), row.height)
                    .toAlignedRect());
}

void TimelineCanvasView::setLaneRowsHeight(TimelineLaneRowsHeight rows) {
    m_laneRowsHeight = std::move(rows);
    refresh();
}

// The flag is one of those scrollingLocked reads, so the bars have to be updated with it: they are
// disabled when the drag begins and enabled again when it ends.
void TimelineCanvasView::setLaneItemDragging(bool dragging) {
    m_interaction.isLaneItemDragging = dragging;
    updateScrollBars();
}

// Gives null for a track that has no header, such as one without a row in the pane. The pointer
// goes stale when rebuildHeaders replaces the headers.
QWidget* TimelineCanvasView::laneHeader(const std::string& trackID) const {
    const auto found = m_headers.find(trackID);
    return found == m_headers.end() ? nullptr : found->second;
}

void TimelineCanvasView::setClock(std::function<double()> now) {
    // An empty function is ignored and the current clock kept, as m_now is called without a test.
    if (now) m_now = std::move(now);
}

void TimelineCanvasView::refresh() {
    relayout();
}

// Measures each title once per width and keeps the result. The font is not in the key, so a
// different font empties the cache. Use the returned reference before calling again: the next call
// may clear the cache or insert into it.
const TimelineCanvasView::ElidedTitle& TimelineCanvasView::elidedClipTitle(const QString& title,
                                                                           int width,
                                                                           const QPainter& p) {
    const QFont& font = p.font();
    // A few hundred clips are visible at most; the cache is emptied rather than pruned.
    if (font != m_elidedTitleFont || m_elidedTitles.size() > 4096) {
        m_elidedTitles.clear();
        m_elidedTitleFont = font;
    }
    const QPair<QString, int> key(title, width);
    auto found = m_elidedTitles.find(key);
    if (found == m_elidedTitles.end()) {
        const QFontMetrics metrics = p.fontMetrics();
        ElidedTitle elided;
        elided.text = metrics.elidedText(title, Qt::ElideRight, width);
        elided.advance = metrics.horizontalAdvance(elided.text);
        found = m_elidedTitles.insert(key, elided);
    }
    return *found;
}

// The knob is drawn only while playback is stopped, so both starting and stopping have to repaint
// the playhead's strip. Stopping also drops the kept picture, which is as large as the window and
// serves playback alone.
void TimelineCanvasView::playStateChanged() {
    if (!m_state.isPlaying) m_keptCanvas = {};
    updatePlayheadStrip(m_store.project().playhead);
}

void TimelineCanvasView::setPlayheadRepaintsHeld(bool held) {
    // Strips collected while repaints were held are asked for before the flag falls, so the line's
    // last places do not stay unpainted.
    if (!held) releaseHeldPlayheadRepaints();
    m_playheadRepaintsHeld = held;
}

// Asks for the gathered strips in one update and reports whether there were any. They form a
// region, so several ticks' strips are joined and the line's earlier places are cleaned up with
// its latest.
bool TimelineCanvasView::releaseHeldPlayheadRepaints() {
    if (m_heldPlayheadStrips.isEmpty()) return false;
    // Also noted here because paintEvent compares what it is given with what was asked for the
    // playhead; a strip missing from the note would make it discard the kept picture.
    m_playheadStripsAsked += m_heldPlayheadStrips;
    viewport()->update(m_heldPlayheadStrips);
    m_heldPlayheadStrips = QRegion();
    return true;
}

// Tells whether two times put the line on the same device pixel. In doubt it answers false, which
// costs one repaint, whereas a wrong true would leave the line standing at its old place.
bool TimelineCanvasView::playheadLinesMatch(double a, double b) const {
    // While playing the line is filled without antialiasing from its x: it lands on the device
    // pixel its x rounds to, whatever the fraction. (Fractional scales round elsewhere.)
    // The scale of the last paint: asking the window for it at every tick costs more than the
    // rest of the test, and a move to a screen of another scale repaints the whole canvas.
    const double ratio = m_paintedRatio > 0 ? m_paintedRatio : devicePixelRatioF();
    if (ratio != std::floor(ratio)) return false;
    const double scroll = horizontalScrollBar()->value();
    const double xa = (m_pane.canvasX(a) - scroll) * ratio;
    const double xb = (m_pane.canvasX(b) - scroll) * ratio;
    if (!std::isfinite(xa) || !std::isfinite(xb) || std::abs(xa) > 1e9 || std::abs(xb) > 1e9)
        return false;
    // Rounds as the fill does. At a ratio of 2, x 100.1 and 100.2 give 200.2 and 200.4, both pixel
    // 200, so no repaint is needed; 100.3 gives 200.6 and pixel 201.
    return std::floor(xa + 0.5) == std::floor(xb + 0.5);
}

// Asks for a repaint of the full-height strip around one time, or stores it when the caller allows
// holding and repaints are held. A non-finite time has no place, so the whole viewport is
// repainted; a strip outside the view asks for nothing.
void TimelineCanvasView::updatePlayheadStrip(double time, bool mayHold) {
    if (!std::isfinite(time)) return viewport()->update();
    // The line is 2 points wide from its x and the knob reaches 4 before and 6 after it, drawn
    // antialiased: a point more on each side.
    const double x = m_pane.canvasX(time) - horizontalScrollBar()->value();
    // Rounded outwards on both sides. For x 100.4 the strip runs from 95 to 108: 100 less 5, and
    // 101 plus 7.
    const int left = int(std::floor(x)) - playheadStripBefore;
    const int right = int(std::ceil(x)) + playheadStripAfter;
    if (right < 0 || left > viewport()->width()) return;
    const QRect strip(left, 0, right - left, viewport()->height());
    if (mayHold && m_playheadRepaintsHeld) {
        m_heldPlayheadStrips += strip;
    } else {
        m_playheadStripsAsked += strip;
        viewport()->update(strip);
    }
}

// A Leave may come from inside another widget's show or hide (the synthetic one Qt sends when a
// widget appears over the pointer or goes from under it): the editor hears of it on the next turn,
// never inside that show or hide.
void TimelineCanvasView::tellLeftLater() {
    // The view is the context of the queued call, so Qt drops it if the view is destroyed before
    // the next turn of the event loop.
    QMetaObject::invokeMethod(
        this, [this] { changedState(); }, Qt::QueuedConnection);
}

void TimelineCanvasView::changedState() {
    // Mouse moves mostly change nothing the rest of the editor reads; tell it only when they do.
    const CanvasStateCells now = canvasStateCells(m_state);
    if (now != m_toldState) {
        // Noted before the callback runs, so a callback that leads back here finds the cells equal
        // and is not called a second time.
        m_toldState = now;
        if (m_stateChanged) m_stateChanged();
    }
    refreshFrameHoldPopover();
    // Done even when the cells are equal, because a move can still have changed something drawn
    // here.
    viewport()->update();
}

// Recomputes everything that depends on the project, the scale or the viewport's size. The order
// counts: the pane comes first because the rest reads it, the scroll ranges come before the
// placing that reads scroll values, and the headers are made before placeChildren positions them.
void TimelineCanvasView::relayout() {
    // Made, filled with lanes and sized before it is first shown, the canvas lays itself out
    // once, when it shows, rather than at each of those steps.
    if (!isVisible() || !m_hasShown) return;
    const TimelineProject& project = m_store.project();
    // The pane is the viewport plus the pane's 4 pt sides.
    m_pane = makeTimelinePaneLayout(project, m_store.timelineScale(), viewport()->width() + 8,
                                    viewport()->height(), m_laneRowsHeight,
                                    m_musicLane ? m_musicLane() : std::nullopt);
    // Every edit, a playhead move too, gives a new revision; the index follows the clips only.
    const std::size_t clipKey = clipListKey(project);
    if (clipKey != m_indexedClipKey || project.trackClips.size() != m_indexedClipCount) {
        m_clipIndex = TimelineClipIndex(project);
        m_indexedClipKey = clipKey;
        m_indexedClipCount = project.trackClips.size();
    }
    // Handed over again at each layout, together with the project that the new pane was made from.
    m_pointer.setPane(&m_pane, &project);
    m_laneGaps->refresh();
    updateScrollBars();
    rebuildHeaders();
    refreshHiddenLanesMenu();
    refreshFrameHoldPopover();
    placeChildren();
    // Runs after updateScrollBars, so that the new position is limited by the new scale's range. A
    // negative m_shownScale means that no scale has been laid out yet, and the first layout does
    // not scroll from here.
    if (isVisible() && m_shownScale >= 0 && m_store.timelineScale() != m_shownScale) {
        // A wheel zoom keeps the time under the pointer where it is; others find the playhead.
        if (m_wheelZoomAnchor)
            horizontalScrollBar()->setValue(int(std::lround(
                m_pane.canvasX(m_wheelZoomAnchor->time) - m_wheelZoomAnchor->viewportX)));
        else
            scrollToPlayhead(true);
    }
    m_shownScale = m_store.timelineScale();
    viewport()->update();
}

// True while any of these drags runs. Drags work in canvas coordinates, which include the scroll
// value, so scrolling in mid-drag would shift the dragged item under a pointer that has not moved.
bool TimelineCanvasView::scrollingLocked() const {
    return m_state.isItemDragInProgress() || m_interaction.isProjectLengthDragging ||
           m_interaction.isLaneItemDragging || m_interaction.isTimelineItemDragging;
}

namespace {

constexpr int wheelScrollStep = 16;

}  // namespace

void TimelineCanvasView::updateScrollBars() {
    const QSize view = viewport()->size();
    // Rounded up so the last partial point can be reached: a canvas 2000.4 wide in an 800 wide
    // view scrolls to 1201. Content smaller than the view gives a maximum of 0. A shrinking range
    // can also move the value, and that runs scrollContentsBy before this method has finished.
    horizontalScrollBar()->setRange(0,
                                    std::max(0, int(std::ceil(m_pane.canvasWidth)) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(m_pane.contentHeight)) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    // A wheel notch moves three steps: about a lane, not the scroll bar's default three pixels.
    horizontalScrollBar()->setSingleStep(wheelScrollStep);
    verticalScrollBar()->setSingleStep(wheelScrollStep);
    const bool locked = scrollingLocked();
    horizontalScrollBar()->setEnabled(!locked);
    verticalScrollBar()->setEnabled(!locked);
    // m_interaction holds its own copy of the offsets, which the cursor and click tests use to
    // tell where the pinned headers end.
    m_interaction.scrollX = horizontalScrollBar()->value();
    m_interaction.scrollY = verticalScrollBar()->value();
}

// Compares one key per row with the last ones and leaves the headers alone when nothing they show
// has changed, so a header survives the many layouts that edits cause. Something new that a header
// reads at construction needs its place in the key.
void TimelineCanvasView::rebuildHeaders() {
    std::vector<std::string> keys;
    for (const TimelinePaneRow& row : m_pane.rows) {
        const TimelineProject& project = m_store.project();
        // The separator keeps the id and the kind's number apart; without it id "a1" with kind 2
        // and id "a" with kind 12 would both read "a12". The letters stand for collapsed or
        // expanded and for the cursor strip shown or hidden.
        keys.push_back(row.track.id + "\x1f" + std::to_string(int(row.track.kind)) +
                       (isLaneCollapsed(project, row.track.kind) ? "c" : "e") +
                       (isCursorVisibilityStripShown(project) ? "s" : "h"));
    }
    if (keys == m_headerKeys) return;
    m_headerKeys = keys;
    // Deferred deletion, because a click on a header's own button can lead here through the store
    // while that button is still handling the click.
    for (auto& [id, header] : m_headers) header->deleteLater();
    m_headers.clear();
    for (const TimelinePaneRow& row : m_pane.rows) {
        // Headers are kept by track id, so a second row of the same track gets none of its own.
        if (m_headers.count(row.track.id)) continue;
        auto* header = new TimelineLaneHeaderView(m_store, row.track, viewport());
        header->show();
        m_headers[row.track.id] = header;
    }
}

void TimelineCanvasView::refreshHiddenLanesMenu() {
    const std::vector<TimelineTrack> hidden = hiddenLaneTracks(m_store.project());
    std::vector<std::string> ids;
    for (const TimelineTrack& track : hidden) ids.push_back(track.id);
    // The flag is needed for the first call: a project with no hidden lanes gives the same empty
    // list as the initial one, and without the flag the method would return before hiding the
    // button.
    if (ids == m_hiddenLaneIDs && m_hiddenLanesMenuBuilt) return;
    m_hiddenLaneIDs = ids;
    m_hiddenLanesMenuBuilt = true;
    QMenu* menu = m_hiddenLanesButton->menu();
    // Clearing deletes the actions that the menu owns, and their connections go with them.
    menu->clear();
    for (const TimelineTrack& track : hidden) {
        QAction* action = menu->addAction(
            kelvarSymbolIcon(qText(laneSymbolName(track)), kelvarTheme(this).textPrimary),
            qText(laneWordsTitle(track)));
        const std::string id = track.id;
        connect(action, &QAction::triggered, this,
                [this, id] { m_store.apply(TimelineEditOperation::ToggleTrackVisibility{id}); });
    }
    m_hiddenLanesButton->setVisible(!hidden.empty());
}

// Makes the panel follow the state: hidden without a request, otherwise filled, sized and shown.
// It runs after each changedState, so it has to leave the user's typing undisturbed.
void TimelineCanvasView::refreshFrameHoldPopover() {
    if (!m_state.frameHoldRequest) {
        m_frameHoldPopover->hide();
        return;
    }
    const double time = m_state.frameHoldRequest->time;
    m_frameHoldCaption->setText(QStringLiteral("Freeze the screencast frame at ") +
                                playheadTimeText(time) + QStringLiteral("."));
    m_frameHoldPopover->setAccessibleDescription(QStringLiteral("Frame hold insertion at ") +
                                                 playheadTimeText(time));
    const QString text = qText(m_state.frameHoldDurationText);
    // Skipped when equal, since setText would move the text cursor to the end while the user is
    // typing in the middle.
    if (m_frameHoldField->text() != text) m_frameHoldField->setText(text);
    // Set here as well as in the textChanged handler, which stays silent when the text already
    // matched.
    m_frameHoldApply->setEnabled(
        parsedFrameHoldDuration(m_state.frameHoldDurationText).has_value());
    // The caption wraps and its text has just changed, so the height has to be worked out again.
    m_frameHoldPopover->adjustSize();
    m_frameHoldPopover->show();
    m_frameHoldPopover->raise();
}

void TimelineCanvasView::setAddVoiceoverAction(std::function<void()> action) {
    // The buttons are shown only while there is an action, so setting or clearing it has to place
    // them anew.
    m_addVoiceover = std::move(action);
    placeChildren();
}

QPushButton* TimelineCanvasView::addVoiceoverButton(const std::string& trackID) const {
    const auto found = m_voiceoverButtons.find(trackID);
    // isHidden tells of an explicit hide, not of being on screen, so a placed button is found even
    // while the window around it is not visible.
    return found == m_voiceoverButtons.end() || found->second->isHidden() ? nullptr : found->second;
}

// Offers the button in audio and webcam lanes that have neither clips nor preview clips of a
// review. Buttons are created once per track and then reused; those whose lane no longer qualifies
// are hidden at the end, as they all are when there is no action.
void TimelineCanvasView::placeVoiceoverButtons(int sx, int sy) {
    std::set<std::string> shown;
    if (m_addVoiceover) {
        for (const TimelinePaneRow& row : m_pane.rows) {
            const TimelineTrackKind kind = row.track.kind;
            if (kind != TimelineTrackKind::audio && kind != TimelineTrackKind::webcam) continue;
            if (m_clipIndex.hasClips(row.track.id)) continue;
            if (!vuzReviewPreviewClips(m_store.project(), m_state.vuzPhase, m_state.vuzReviewTake,
                                       row.track)
                     .empty())
                continue;
            // The subscript adds a null entry for a new track, and the reference lets the creation
            // below fill that entry in.
            QPushButton*& button = m_voiceoverButtons[row.track.id];
            if (!button) {
                const KelvarPalette& theme = kelvarTheme(this);
                button = new QPushButton(QStringLiteral("Add voiceover / webcam"), viewport());
                button->setAccessibleName(QStringLiteral("Add voiceover / webcam"));
                // Clicking the button leaves the keyboard focus where it was.
                button->setFocusPolicy(Qt::NoFocus);
                button->setCursor(Qt::PointingHandCursor);
                button->setIcon(
                    kelvarSymbolIcon(QStringLiteral("mic.circle.fill"), theme.textSecondary, 14));
                button->setIconSize(QSize(14, 14));
                QFont font = button->font();
                font.setPointSizeF(11);
                font.setWeight(QFont::DemiBold);
                button->setFont(font);
                button->setStyleSheet(
                    QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                   " border-radius: 13px; padding: 5px 10px; }")
                        .arg(theme.textSecondary.name(QColor::HexArgb),
                             kelvarColorAtOpacity(theme.surfaceSecondary, 0.7)
                                 .name(QColor::HexArgb)));
                button->setFixedHeight(26);
                connect(button, &QPushButton::clicked, this, [this] {
                    // Reads the member at the click, so a button made earlier runs the action set
                    // last, or nothing if it has been cleared.
                    if (m_addVoiceover) m_addVoiceover();
                });
            }
            const int x = int(M::laneLabelWidth + M::laneContentLeadingInset + 10) - sx;
            // Centres the 26 high button in its row but keeps it at least 2 below the top: a 60
            // high row puts it 17 down, a 28 high row 2 instead of 1.
            const int y = int(row.top + std::max((row.height - 26) * 0.5, 2.0)) - sy;
            button->setGeometry(QRect(QPoint(x, y), button->sizeHint().expandedTo({0, 26})));
            button->show();
            button->raise();
            shown.insert(row.track.id);
        }
    }
    for (auto& [id, button] : m_voiceoverButtons)
        if (!shown.count(id)) button->hide();
}

// Puts the children at their canvas places less the scroll values; it runs at every scroll as well
// as at every layout. The raise calls build the stacking: headers go above the lanes and the
// voiceover buttons, so both slide beneath them, then the corner goes above the headers, and an
// open frame-hold panel above the corner.
void TimelineCanvasView::placeChildren() {
    const int sx = horizontalScrollBar()->value();
    const int sy = verticalScrollBar()->value();
    placeVoiceoverButtons(sx, sy);
    // The lanes sit at the ruler's origin, so the ruler's scale puts their items under its ticks.
    const TimelineLaneScale laneScale =
        TimelineTimeConversions{m_pane.duration}.laneScale(m_pane.contentWidth);
    // Only lanes without a row are hidden: hiding and showing a lane of an hour's items at every
    // layout costs more than the layout.
    std::set<TimelineTrackKind> placed;
    // The set collects the kinds that have a row, and the loop after this one hides the widgets of
    // the others.
    for (const TimelinePaneRow& row : m_pane.rows) {
        const auto found = m_laneWidgets.find(row.track.kind);
        if (found == m_laneWidgets.end()) continue;
        LaneWidget& lane = found->second;
        if (lane.setLaneScale) lane.setLaneScale(laneScale);
        lane.widget->setGeometry(int(M::laneLabelWidth) - sx, int(row.top) - sy,
                                 int(std::ceil(m_pane.contentWidth)), int(std::ceil(row.height)));
        placed.insert(row.track.kind);
    }
    for (auto& [kind, lane] : m_laneWidgets) lane.widget->setVisible(placed.count(kind) > 0);
    for (const TimelinePaneRow& row : m_pane.rows) {
        QWidget* header = laneHeader(row.track.id);
        // A row may have no header yet: when relayout shrinks a scroll range, the moved value
        // brings control here before rebuildHeaders has run.
        if (!header) continue;
        header->setGeometry(0, int(row.top) - sy, int(M::laneHeaderWidth),
                            int(std::ceil(row.height)));
        header->raise();
    }
    placeMusicLane(sx, sy);
    // The corner belongs to the ruler: pinned to the left edge, it scrolls up with the ruler
    // rather than covering the header of the lane scrolled under it.
    m_corner->setGeometry(0, -sy, int(M::laneHeaderWidth), int(rulerBand));
    // A style sheet set again repolishes the corner and its button, though it is the same.
    const QString cornerStyle =
        QStringLiteral("background: %1; border-right: 1px solid %2;")
            .arg(kelvarTheme(this).surfacePrimary.name(QColor::HexArgb),
                 kelvarColorAtOpacity(kelvarTheme(this).separator, 0.6).name(QColor::HexArgb));
    if (m_corner->styleSheet() != cornerStyle) m_corner->setStyleSheet(cornerStyle);
    m_corner->raise();
    if (m_state.frameHoldRequest) {
        const double x = m_pane.canvasX(m_state.frameHoldRequest->time) - sx;
        // Centred on the hold's time but kept inside the view: in an 800 wide viewport x 50 gives
        // 0 and x 780 gives 540. The inner max keeps the upper bound from falling below 0 in a
        // view narrower than the panel, as std::clamp requires.
        const int left = std::clamp(int(x) - popoverWidth / 2, 0,
                                    std::max(0, viewport()->width() - popoverWidth));
        m_frameHoldPopover->move(left, int(rulerBand) + 4);
        m_frameHoldPopover->raise();
    }
    placeProjectLengthControls();
}

// Scrolls so that the playhead stands in the middle, except at scales whose target is the leading
// anchor; those go to the start at once, animated or not.
void TimelineCanvasView::scrollToPlayhead(bool animated) {
    auto* bar = horizontalScrollBar();
    if (timelineScrollTargetForPlayhead(m_store.timelineScale()) ==
        TimelineScrollTarget::leadingAnchor) {
        bar->setValue(0);
        return;
    }
    // With the playhead at canvas x 2000 and a viewport 800 wide the target is 1600. It may lie
    // outside the range; setValue limits it, and the animated path clamps it itself.
    const int target =
        int(std::round(m_pane.canvasX(m_store.project().playhead) - viewport()->width() / 2.0));
    if (!animated) {
        bar->setValue(target);
        return;
    }
    // Two animations on the same value would pull against each other, so the earlier one ends
    // first. It deletes itself on stopping, as the new one will.
    if (m_scrollAnimation) m_scrollAnimation->stop();
    auto* animation = new QPropertyAnimation(bar, "value", this);
    m_scrollAnimation = animation;
    animation->setDuration(180);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Clamped beforehand so the easing ends where the bar does; with an end beyond the range the
    // bar would hit its limit early and stop abruptly.
    animation->setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TimelineCanvasView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TimelineCanvasView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Has to be set before relayout, which returns at once without it.
    m_hasShown = true;
    relayout();
    // Later shows keep the user's scroll position; just the first one goes to the playhead, after
    // the layout has given the bars their range.
    if (!m_hasScrolledOnce) {
        m_hasScrolledOnce = true;
        scrollToPlayhead(false);
    }
}

// The deltas are unused: children are placed afresh from the bars' values, so repeated scrolls
// cannot add up an error. The copies in m_interaction are updated first.
void TimelineCanvasView::scrollContentsBy(int, int) {
    m_interaction.scrollX = horizontalScrollBar()->value();
    m_interaction.scrollY = verticalScrollBar()->value();
    placeChildren();
    viewport()->update();
}

// Zooming is tried first, so it works even while scrolling is locked.
void TimelineCanvasView::wheelEvent(QWheelEvent* event) {
    if (zoomWithWheel(event)) return;
    if (scrollingLocked()) {
        // Accepted though nothing moves; an ignored wheel event would go on to a parent widget,
        // which might scroll during the drag.
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// The hit tests use these coordinates, in which an item stays put while the view scrolls: a point
// 120 into the viewport with the bar at 500 is canvas x 620.
QPointF TimelineCanvasView::canvasPoint(const QPoint& p) const {
    return {double(p.x() + horizontalScrollBar()->value()),
            double(p.y() + verticalScrollBar()->value())};
}

// Settles the cursor by rank: the music bar, then a plain arrow when the pointer code takes no
// trims, then the clip edges, and last the clip's body. In the blade tool the body overrules the
// edges.
void TimelineCanvasView::updateHoverCursor(const QPointF& c) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The music's bar opens the Audio tab.
    if (m_state.interactionMode == TimelineInteractionMode::select && isOverMusicBar(c)) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (!m_pointer.handlesTrims()) {
        viewport()->setCursor(shape);
        return;
    }
    const TimelineProject& project = m_store.project();
    for (const TimelinePaneRow& row : m_pane.rows) {
        // Looks 6 points above and below the row too, leaving the exact answer to the edge zones
        // tested below.
        if (!row.isClipTrack || c.y() < row.top - 6 || c.y() > row.top + row.height + 6) continue;
        std::vector<std::size_t> meeting;
        const double t = m_pane.timeAtCanvasX(c.x());
        // Asks for a second to each side of the pointer, so that a clip whose edge lies just
        // beside the pointer is tested as well, not merely one under it.
        m_clipIndex.clipsMeeting(row.track.id, t - 1, t + 1, meeting);
        for (std::size_t i : meeting) {
            const TimelineTrackClip& clip = project.trackClips[i];
            const TimelineCanvasItem item{{},
                                          m_pane.canvasX(clip.start),
                                          m_pane.canvasX(clip.end),
                                          row.top,
                                          row.top + row.height};
            if (timelineEdgeZone(item, TimelineItemEdge::leading).contains(c.x(), c.y()) ||
                timelineEdgeZone(item, TimelineItemEdge::trailing).contains(c.x(), c.y())) {
                shape = edgeZoneShowsResizeCursor(m_state.interactionMode) ? Qt::SizeHorCursor
                                                                           : Qt::CrossCursor;
            }
        }
    }
    // Over a clip's body the blade's cursor says whether the clip can be cut at all; its edges
    // trim only in the select tool.
    const bool inBlade = m_state.interactionMode == TimelineInteractionMode::blade;
    if ((shape == Qt::ArrowCursor || inBlade) &&
        c.x() >= m_interaction.scrollX + M::laneHeaderWidth) {
        if (const TimelineTrackClip* clip = clipAt(c)) {
            switch (clipPointerCursor(m_state.interactionMode, *clip)) {
                case ClipPointerCursor::openHand:
                    shape = Qt::OpenHandCursor;
                    break;
                case ClipPointerCursor::crosshair:
                    shape = Qt::CrossCursor;
                    break;
                case ClipPointerCursor::operationNotAllowed:
                    shape = Qt::ForbiddenCursor;
                    break;
            }
        }
    }
    viewport()->setCursor(shape);
}

// Finds the clip at a canvas point, or null between clips and outside the clip rows. The pointer
// refers to the store's own project, so take what you need from it before applying an edit. It
// does not know of the pinned headers; callers that care test for them.
const TimelineTrackClip* TimelineCanvasView::clipAt(const QPointF& c) const {
    const TimelineProject& project = m_store.project();
    for (const TimelinePaneRow& row : m_pane.rows) {
        if (!row.isClipTrack || c.y() < row.top || c.y() > row.top + row.height) continue;
        std::vector<std::size_t> meeting;
        const double t = m_pane.timeAtCanvasX(c.x());
        m_clipIndex.clipsMeeting(row.track.id, t, t, meeting);
        for (std::size_t i : meeting)
            if (project.trackClips[i].end >= t) return &project.trackClips[i];
    }
    return nullptr;
}

// Offers the press in order: an open hold panel, the project's end, the lane gaps, and then the
// clips and the playhead. The first three end the handling when they take it, so one press does
// not start two actions.
void TimelineCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // A press outside the pending hold's panel dismisses it, as a click beside a popover does.
    if (m_state.frameHoldRequest) {
        // This press closes the panel and does no more; it neither selects nor moves the playhead.
        // Presses inside the panel go to its own widgets.
        cancelFrameHold(m_state);
        changedState();
        return;
    }
    const QPointF c = canvasPoint(event->position().toPoint());
    if (pressProjectEnd(c)) return changedState();
    if (m_laneGaps->press(m_pane, c)) return;
    // Remembered only once the earlier handlers have let the press pass, so releasing after one of
    // their drags does not count as a click on a clip.
    m_selectionPress = c;
    pressClipBlade(c);
    offerClipItems(c);
    m_pointer.press(c.x(), c.y());
    changedState();
}

void TimelineCanvasView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF c = canvasPoint(event->position().toPoint());
    // The cursor is left alone while the button is down, so it does not flicker as a drag passes
    // over other clips.
    if (!m_pointer.isPressed()) updateHoverCursor(c);
    if (moveProjectEnd(c)) return changedState();
    // A press on one of the gaps' controls keeps the moves from the pointer code, which would
    // otherwise treat them as a drag.
    if (m_laneGaps->isPressingControl()) return;
    if (!m_pointer.isPressed() && updateClipBladeHover(c)) return changedState();
    m_pointer.move(c.x(), c.y());
    if (!m_pointer.isPressed() && m_laneGaps->hover(m_pane, c, horizontalScrollBar()->value()))
        viewport()->update();
    changedState();
}

void TimelineCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const QPointF c = canvasPoint(event->position().toPoint());
    if (releaseProjectEnd()) return changedState();
    if (m_laneGaps->release(m_pane, c, laneClickModifiers(event->modifiers())))
        return changedState();
    // Copied first because selectClipOnClick empties m_selectionPress, and the two taps after it
    // still need the place of the press.
    const std::optional<QPointF> pressedAt = m_selectionPress;
    selectClipOnClick(c, event->modifiers());
    tapLaneBackground(pressedAt, c, event->modifiers());
    tapMusicBar(pressedAt, c);
    releaseClipBlade(c);
    m_pointer.release(c.x(), c.y());
    changedState();
}

// Treats a release as a click if it lies nearer to the press than the distance that starts a drag,
// in the select tool, right of the pinned header and over a clip. The remembered press is taken
// out first, so it serves one release whichever test fails.
void TimelineCanvasView::selectClipOnClick(const QPointF& c, Qt::KeyboardModifiers modifiers) {
    const std::optional<QPointF> pressedAt = std::exchange(m_selectionPress, std::nullopt);
    if (!pressedAt || m_state.interactionMode != TimelineInteractionMode::select) return;
    if (std::hypot(c.x() - pressedAt->x(), c.y() - pressedAt->y()) >=
        TimelineCanvasPointer::dragMinimumDistance)
        return;
    if (c.x() < m_interaction.scrollX + M::laneHeaderWidth) return;
    const TimelineTrackClip* clip = clipAt(c);
    if (!clip) return;
    // Copies the id into the item before the click is handled, as the handling may change the
    // project that clip points into.
    const TimelineSelectionItem item = TimelineSelectionItem::clip(clip->id);
    handleTimelineItemClick(
        m_store, m_state, item, inspectorTabForItemClick(m_store.project(), item),
        {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)});
    // Called directly, without changedState's comparison: a clip's selection is read from the
    // project, so the editor is told of the click in any case.
    if (m_stateChanged) m_stateChanged();
}

// The counterpart of selectClipOnClick for a click that meets no clip. The callback tells the
// gaps' code which kinds have a widget of their own on the canvas.
void TimelineCanvasView::tapLaneBackground(const std::optional<QPointF>& pressedAt,
                                           const QPointF& c, Qt::KeyboardModifiers modifiers) {
    if (!pressedAt || clipAt(c) ||
        std::hypot(c.x() - pressedAt->x(), c.y() - pressedAt->y()) >=
            TimelineCanvasPointer::dragMinimumDistance)
        return;
    m_laneGaps->tap(m_pane, c, horizontalScrollBar()->value(), laneClickModifiers(modifiers),
                    [this](TimelineTrackKind kind) { return m_laneWidgets.count(kind) > 0; });
    if (m_stateChanged) m_stateChanged();
}

void TimelineCanvasView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    endClipBladeHover();
    m_pointer.hover(std::nullopt);
    if (m_laneGaps->hover(m_pane, std::nullopt, 0)) viewport()->update();
    tellLeftLater();
}

// Sees the viewport's events before the base class does. Gestures may zoom; a tooltip is offered
// to the gaps, the music and the project's end in turn, and the first to show one ends the search.
bool TimelineCanvasView::viewportEvent(QEvent* event) {
    if (zoomWithGesture(event)) return true;
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_laneGaps->showHelp(m_pane, canvasPoint(help->pos()), help->globalPos(), viewport()))
            return true;
        if (showMusicHelp(canvasPoint(help->pos()), help->globalPos())) return true;
        if (showProjectEndHelp(help->pos(), help->globalPos())) return true;
    }
    // The pointer leaving the canvas is reported to the viewport and arrives here; leaveEvent is
    // for the scroll area itself. Both clear the hover marks and tell the editor later.
    if (event->type() == QEvent::Leave) {
        endClipBladeHover();
        m_pointer.hover(std::nullopt);
        if (m_laneGaps->hover(m_pane, std::nullopt, 0)) viewport()->update();
        tellLeftLater();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TimelineCanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Noted before the rest, since keptCanvasKey uses it now and playheadLinesMatch at the next
    // ticks.
    m_paintedRatio = devicePixelRatioF();
    // Taken and emptied together, so the strips asked for so far are matched against this paint
    // and not against a later one.
    const QRegion stripsAsked = std::exchange(m_playheadStripsAsked, QRegion());
    // While playing, what lies under the line is copied from the canvas as last drawn whole; a
    // paint of more than the playhead's strips may show any other change, and draws it again.
    if (m_state.isPlaying && !m_clipDrag.isActive()) {
        // With just the strips asked for, the difference is empty and the picture stays. One more
        // exposed rectangle, such as a whole update after a hover, leaves a remainder, and the
        // picture is drawn again.
        if (!event->region().subtracted(stripsAsked).isEmpty()) m_keptCanvas = {};
        if (paintFromKeptCanvas(painter, event->rect())) return;
    }
    m_keptCanvas = {};
    paintCanvas(painter, event->rect());
}

// Gathers values that decide how the kept picture looks and where it lies in the window; one
// difference makes it stale. If paintUnderPlayhead comes to depend on something that can change
// without a wider repaint, that has to join the key.
TimelineCanvasView::KeptCanvasKey TimelineCanvasView::keptCanvasKey() const {
    const QBackingStore* store = viewport()->backingStore();
    return {viewport()->mapTo(window(), QPoint(0, 0)),
            store ? store->size() : QSize(),
            m_store.project().revision,
            m_clipCacheStripRevision,
            horizontalScrollBar()->value(),
            verticalScrollBar()->value(),
            viewport()->size(),
            m_paintedRatio,
            m_pane.contentWidth,
            m_pane.contentHeight,
            m_pane.duration,
            m_projectLength.displayedProjectDuration()};
}

// Draws the picture anew if its key no longer fits, copies the exposed part and paints the
// playhead over it. Returns false when no picture can be made, before anything is drawn, and
// paintEvent then paints directly.
bool TimelineCanvasView::paintFromKeptCanvas(QPainter& p, const QRect& exposed) {
    const KeptCanvasKey key = keptCanvasKey();
    if (m_keptCanvas.image.isNull() || !(m_keptCanvas.key == key)) {
        // Drawn as the window's own pixels are, so that a copy is what a paint would leave: in
        // its pixel format, and at the viewport's place in the window, where gradients are
        // shaded from the window's coordinates (only the viewport's part is touched).
        const std::optional<QImage::Format> format = kelvarBackingStoreFormat(*viewport());
        if (!format) return false;
        const qreal ratio = key.ratio;
        // As large as the window's: shapes cut at the picture's edge are shaded as where the
        // window's pixels end, not where the viewport's do.
        QImage image((QSizeF(key.windowSize) * ratio).toSize(), *format);
        if (image.isNull()) return false;
        image.setDevicePixelRatio(ratio);
        {
            // The inner block ends this painter before the image is moved into m_keptCanvas; an
            // image must not be moved while it is being painted on.
            QPainter kept(&image);
            // Takes over the window painter's settings, so that text and shapes come out as
            // paintCanvas would draw them.
            kept.setFont(p.font());
            kept.setPen(p.pen());
            kept.setBrush(p.brush());
            kept.setRenderHints(p.renderHints());
            // Translated before clipping, so the clip and the drawing below are in viewport
            // coordinates.
            kept.translate(key.origin);
            kept.setClipRect(viewport()->rect());
            paintUnderPlayhead(kept, viewport()->rect());
        }
        m_keptCanvas = {std::move(image), key};
    }
    const qreal ratio = m_keptCanvas.key.ratio;
    // In bands of rows, as fills are: the strips' region, less the lanes over it, is a clip of
    // many rectangles, through which Qt copies a tall picture on its thread pool.
    constexpr int band = 64;
    // The kept rows start from an opaque fill: copied, not blended, they are the same pixels.
    p.save();
    // Source mode replaces the pixels without blending, which is right when the background is
    // opaque. With a translucent one the rows have to be blended over what is behind them.
    if (kelvarTheme(this).timelineCanvasBackground.alpha() == 255)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    // QRect's bottom is its last row, not the one after it, hence the <= and the + 1. A height of
    // 150 from top 0 has bottom 149 and gives bands of 64, 64 and 22 rows.
    for (int top = exposed.top(); top <= exposed.bottom(); top += band) {
        const QRect rows(exposed.left(), top, exposed.width(),
                         std::min(band, exposed.bottom() + 1 - top));
        p.drawImage(QRectF(rows), m_keptCanvas.image,
                    QRectF(QPointF(rows.topLeft() + m_keptCanvas.key.origin) * ratio,
                           QSizeF(rows.size()) * ratio));
    }
    p.restore();
    paintPlayheadAndAbove(p, exposed);
    return true;
}

void TimelineCanvasView::paintCanvas(QPainter& p, const QRect& exposed) {
    paintUnderPlayhead(p, exposed);
    paintPlayheadAndAbove(p, exposed);
}

// Draws what does not move with the playhead: background, grid, ruler, clips, music, review clips,
// drag previews, gaps and the project's end. It runs for the window and for the kept picture, so
// it must not draw something that depends on the playhead; that would be frozen into the picture
// during playback.
void TimelineCanvasView::paintUnderPlayhead(QPainter& p, const QRect& exposed) {
    const KelvarPalette& palette = kelvarTheme(this);
    const TimelineProject& project = m_store.project();
    const double sx = horizontalScrollBar()->value();
    const double sy = verticalScrollBar()->value();
    p.fillRect(exposed, palette.timelineCanvasBackground);
    // Only what meets the exposed part is laid out and drawn: while playing, that is the
    // playhead's strips, and clip titles and ruler labels elsewhere would be drawn to be clipped.
    const QRect shown = exposed.intersected(viewport()->rect());
    const QRectF exposedInCanvas = QRectF(shown).translated(sx, sy);
    const TimelineVisibleLayout visible =
        visibleTimelineLayout(m_pane, project, m_clipIndex, sx + shown.x(), sy + shown.y(),
                              shown.width(), shown.height());
    p.save();
    // From here to the restore, drawing is in canvas coordinates; the background above was filled
    // in the viewport's.
    p.translate(-sx, -sy);
    const double cw = m_pane.contentWidth;
    auto tickX = [&](double t) { return m_pane.canvasX(t); };

    // Grid, then the ruler above it.
    const QColor minorGrid = kelvarColorAtOpacity(palette.separator, 0.12);
    const QColor majorGrid = kelvarColorAtOpacity(palette.separator, 0.25);
    for (std::size_t i = visible.minorBegin; i < visible.minorEnd; ++i)
        fillInRowBands(p,
                       QRectF(tickX(m_pane.ticks.minorTimes[i]), rulerBand, 1, m_pane.lanesHeight),
                       minorGrid);
    for (std::size_t i = visible.majorBegin; i < visible.majorEnd; ++i)
        fillInRowBands(p,
                       QRectF(tickX(m_pane.ticks.majorTimes[i]), rulerBand, 1, m_pane.lanesHeight),
                       majorGrid);

    const QColor minorTick = kelvarColorAtOpacity(palette.separator, 0.3);
    const QColor majorTick = kelvarColorAtOpacity(palette.separator, 0.6);
    for (std::size_t i = visible.minorBegin; i < visible.minorEnd; ++i)
        p.fillRect(QRectF(tickX(m_pane.ticks.minorTimes[i]), M::rulerHeight - 5, 1, 5), minorTick);
    for (std::size_t i = visible.majorBegin; i < visible.majorEnd; ++i)
        p.fillRect(QRectF(tickX(m_pane.ticks.majorTimes[i]), M::rulerHeight - 8, 1, 8), majorTick);
    QFont labelFont = p.font();
    labelFont.setPixelSize(10);
    labelFont.setWeight(QFont::Medium);
    p.setFont(labelFont);
    p.setPen(palette.textMuted);
    for (double t : visible.labelTimes) {
        const QRectF frame(
            timelineRulerLabelX(tickX(t) - M::laneLabelWidth, cw) + M::laneLabelWidth, 0,
            timelineRulerLabelWidth, M::rulerHeight - 6);
        p.drawText(frame, Qt::AlignCenter, qText(formatRulerTime(t, m_pane.ticks.majorStep)));
    }

    // Clip rows.
    // Clips a few points wide or less are drawn as one bar per run: an hour at full width has
    // thousands of them, and one rectangle each costs more than the picture gains.
    constexpr double thinClip = 3;
    // The largest index stands for no row. The gradient depends on the row's top, height and
    // colours, so one brush serves neighbouring clips of a row and is made again when the row
    // changes.
    std::size_t brushRow = std::size_t(-1);
    QBrush rowBrush;
    auto useRow = [&](std::size_t r) {
        if (r == brushRow) return;
        const TimelinePaneRow& row = m_pane.rows[r];
        const KelvarLaneTokens tokens = laneTokens(palette, row.track);
        QLinearGradient fill(0, row.top + M::clipInset, 0, row.top + row.height - M::clipInset);
        fill.setColorAt(0, tokens.bodyTop);
        fill.setColorAt(1, tokens.bodyBottom);
        rowBrush = QBrush(fill);
        brushRow = r;
    };
    auto bodyRect = [&](std::size_t r, double left, double right) {
        const TimelinePaneRow& row = m_pane.rows[r];
        // At least one point wide, so even the shortest clip leaves a mark.
        return QRectF(left, row.top + M::clipInset, std::max(1.0, right - left),
                      std::max(row.height - M::clipInset, 1.0));
    };
    struct Run {
        std::size_t row = std::size_t(-1);
        double left = 0, right = 0;
    } run;
    // Draws the pending run, if there is one, and forgets it. It has to run before a clip is
    // painted in full, to keep the drawing order, and once after the loop, or the last run would
    // be missing.
    auto flush = [&] {
        if (run.row == std::size_t(-1)) return;
        useRow(run.row);
        p.setOpacity(unselectedClipOpacity);
        p.fillRect(bodyRect(run.row, run.left, run.right), rowBrush);
        p.setOpacity(1);
        run.row = std::size_t(-1);
    };
    p.setPen(Qt::NoPen);
    const bool clipDragging = m_clipDrag.isActive();
    for (const TimelineVisibleClip& vc : visible.clips) {
        // Dragged clips are drawn at their previews, after the others.
        if (clipDragging && m_clipDrag.previews().count(project.trackClips[vc.clipIndex].id))
            continue;
        const double width = vc.right - vc.left;
        const TimelineTrackClip& clip = project.trackClips[vc.clipIndex];
        // Selected clips are drawn in full and unselected ones dimmed; a selected clip never
        // joins a run.
        const bool selected = isTimelineItemSelected(project, TimelineSelectionItem::clip(clip.id));
        if (width < thinClip && !selected) {
            // Joins a thin clip to the run when the gap is one point at most: 10 to 11 and 11.5 to
            // 12.5 become one bar from 10 to 12.5, while a clip at 14 lies past 13.5 and starts a
            // new one. The max keeps the bar's end when the next clip ends earlier.
            if (run.row == vc.rowIndex && vc.left <= run.right + 1) {
                run.right = std::max(run.right, vc.right);
                continue;
            }
            flush();
            run = {vc.rowIndex, vc.left, vc.right};
            continue;
        }
        flush();
        paintClipItem(p, palette, m_pane.rows[vc.rowIndex], clip, vc.left, vc.right, selected,
                      exposedInCanvas);
    }
    flush();
    // From here on the order is the stacking: what comes later lies over the clips and over what
    // was drawn before it.
    paintMusicRow(p, palette, exposedInCanvas);
    paintReviewClips(p, palette, visible.rowBegin, visible.rowEnd, exposedInCanvas);
    paintClipDragPreviews(p, palette);
    m_laneGaps->paint(p, palette, m_pane, visible.rowBegin, visible.rowEnd, visible.fromTime,
                      visible.toTime);
    paintProjectEnd(p, palette, exposedInCanvas);
    p.restore();
}

// Draws the parts that can change while the kept picture stays the same, so playback runs it for
// each strip repainted. It begins in canvas coordinates; the fades and the project end's flag come
// after the restore, in the viewport's.
void TimelineCanvasView::paintPlayheadAndAbove(QPainter& p, const QRect& exposed) {
    const KelvarPalette& palette = kelvarTheme(this);
    const TimelineProject& project = m_store.project();
    const double sx = horizontalScrollBar()->value();
    const double sy = verticalScrollBar()->value();
    const double w = viewport()->width(), h = viewport()->height();
    const QRect shown = exposed.intersected(viewport()->rect());
    p.save();
    p.translate(-sx, -sy);

    // Playhead, hover line, cut preview, frame-hold marker.
    const double playX = m_pane.canvasX(project.playhead);
    // Filled before antialiasing is turned on, so the line lands on whole device pixels;
    // playheadLinesMatch counts on that when it skips repaints.
    fillInRowBands(p, QRectF(playX, 0, 2, m_pane.contentHeight),
                   kelvarColorAtOpacity(palette.timelinePlayhead, 0.95));
    p.setRenderHint(QPainter::Antialiasing);
    // During playback the knob is left out and the line alone moves, which is what lets a tick
    // within the same pixel be skipped.
    if (!m_state.isPlaying) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.timelinePlayhead);
        // Reaches from 4 before the line's x to 6 after it, centred on the 2 wide line. The
        // playhead strip's margins are made for these numbers.
        p.drawEllipse(QRectF(playX - 4, (M::rulerHeight - 10) / 2, 10, 10));
    }
    if (m_state.hoverPreviewTime) {
        const double x = m_pane.canvasX(*m_state.hoverPreviewTime);
        fillInRowBands(p, QRectF(x, 0, 1, m_pane.contentHeight), palette.timelineHover);
        p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.8));
        p.setPen(QPen(kelvarColorAtOpacity(palette.focusRing, 0.9), 1));
        p.drawEllipse(QRectF(x - 3, (M::rulerHeight - 8) / 2, 8, 8));
    }
    if (m_state.frameHoldRequest) {
        const double x = m_pane.canvasX(m_state.frameHoldRequest->time);
        p.fillRect(QRectF(x - 1, rulerBand, 2, m_pane.lanesHeight),
                   kelvarColorAtOpacity(palette.focusRing, 0.95));
        QFont holdFont = p.font();
        holdFont.setPixelSize(8);
        holdFont.setWeight(QFont::Black);
        p.setFont(holdFont);
        const QRectF label(x - 17, std::max(0.0, rulerBand - 18), 34, 14);
        p.setPen(QPen(kelvarColorAtOpacity(palette.timelineCanvasBackground, 0.35), 1));
        p.setBrush(palette.focusRing);
        p.drawRoundedRect(label, 7, 7);
        p.setPen(palette.timelineCanvasBackground);
        p.drawText(label, Qt::AlignCenter, QStringLiteral("HOLD"));
    }
    if (m_state.interactionMode == TimelineInteractionMode::blade && m_state.cutPreviewTime) {
        const double t = *m_state.cutPreviewTime;
        const double x = m_pane.canvasX(t);
        // A verdict already in the state wins; without one the cut is allowed if a clip or a zoom
        // segment can be split at this time.
        const bool allowed = m_state.cutPreviewIsAllowed.value_or(
            canSplitClipAt(project, t) || canSplitZoomSegmentAt(project, t));
        if (allowed) {
            p.fillRect(QRectF(x, rulerBand, 1, m_pane.lanesHeight),
                       kelvarColorAtOpacity(palette.destructive, 0.9));
            p.setPen(Qt::NoPen);
            p.setBrush(kelvarColorAtOpacity(palette.destructive, 0.95));
            p.drawRoundedRect(QRectF(x - 5, (M::rulerHeight - 12) / 2, 10, 10), 2, 2);
        } else {
            // Dashes of 4 with gaps of 3, one every 7 points: lanes 210 high get 30 of them. There
            // is at least one, however low the lanes are.
            const int dashes = std::max(1, int(m_pane.lanesHeight / 7));
            const QColor dash = kelvarColorAtOpacity(palette.iconSecondary, 0.5);
            for (int i = 0; i < dashes; ++i) p.fillRect(QRectF(x, rulerBand + i * 7, 1, 4), dash);
            const QRectF icon(x - 5, (M::rulerHeight - 12) / 2, 12, 12);
            p.setPen(Qt::NoPen);
            p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.85));
            p.drawEllipse(icon);
            p.setPen(QPen(kelvarColorAtOpacity(palette.iconSecondary, 0.88), 1.5));
            p.drawLine(icon.center() + QPointF(-2.5, -2.5), icon.center() + QPointF(2.5, 2.5));
            p.drawLine(icon.center() + QPointF(-2.5, 2.5), icon.center() + QPointF(2.5, -2.5));
        }
    }
    // Undoes the scroll offset and the antialiasing, as the fades are fixed to the viewport.
    p.restore();

    // Edge fades below the ruler band, fixed to the viewport; the playhead's strips, painted at
    // every frame of playback, mostly miss them. Each gradient starts where its band does.
    const auto fade = [&](double x, const QColor& from, const QColor& to) {
        const QRectF band(x, rulerBand, 10, h);
        // Skips the gradient when the repainted part does not touch the band, as with most
        // playhead strips.
        if (!shown.intersects(band.toAlignedRect())) return;
        QLinearGradient gradient(x, 0, x + 10, 0);
        gradient.setColorAt(0, from);
        gradient.setColorAt(0.5, kelvarColorAtOpacity(palette.trackEdgeFadeShadow, 0.3));
        gradient.setColorAt(1, to);
        fillInRowBands(p, band, QBrush(gradient));
    };
    fade(M::laneHeaderWidth, palette.trackEdgeFadeShadow, Qt::transparent);
    // The mirror of the left fade: transparent towards the middle and darkest at the viewport's
    // right edge.
    fade(w - 10, Qt::transparent, palette.trackEdgeFadeShadow);
    paintProjectEndFlag(p, palette, shown);
}

}  // namespace vexelo
