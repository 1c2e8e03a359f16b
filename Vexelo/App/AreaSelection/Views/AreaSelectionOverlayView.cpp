/*
 * Covers a display with a frameless window in which the user drags, types or picks an area, and
 * hands the result to a completion callback. The pointer surface passes mouse points to the view,
 * which feeds them to its geometry model and then calls refresh. Refresh copies the model's state
 * back into the fields, the Apply button and the surface and asks for a repaint, so the model
 * alone holds the selection. Cancel, Apply, Escape, closing and destruction share one flag that
 * keeps the answer to a single call. The backdrop is taken on a worker thread before the view is
 * built on the application's thread.
 */
#include "Vexelo/App/AreaSelection/Views/AreaSelectionOverlayView.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <thread>

#include "Vexelo/App/AreaSelection/Views/AreaSelectionBackdrop.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QRectF qRectOf(const AreaRect& r) {
    return {r.x, r.y, r.width, r.height};
}

AreaRect areaRectOf(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

AreaPoint areaPointOf(const QPointF& p) {
    return {p.x(), p.y()};
}

Qt::CursorShape cursorShapeOf(AreaPointerCursor cursor) {
    switch (cursor) {
        case AreaPointerCursor::arrow:
            return Qt::ArrowCursor;
        case AreaPointerCursor::crosshair:
            return Qt::CrossCursor;
        case AreaPointerCursor::openHand:
            return Qt::OpenHandCursor;
        case AreaPointerCursor::closedHand:
            return Qt::ClosedHandCursor;
        case AreaPointerCursor::resizeLeftRight:
            return Qt::SizeHorCursor;
        case AreaPointerCursor::resizeUpDown:
            return Qt::SizeVerCursor;
    }
    // Reached only by a value outside the named cursors. The switch has no default, so compilers
    // can warn when a new cursor lacks a case.
    return Qt::ArrowCursor;
}

// HexArgb puts alpha first, which Qt style sheets accept: opaque red becomes "#ffff0000".
QString overlayRgba(const QColor& color, double opacity = 1.0) {
    return kelvarColorAtOpacity(color, opacity).name(QColor::HexArgb);
}

// The order must match both the titles in buildToolbar and the enum's own numbering. The fields
// are stored by this index but looked up by enum value in field(), so a reordering here alone
// would return the wrong box.
constexpr AreaRectComponent overlayFieldComponents[4] = {
    AreaRectComponent::minX, AreaRectComponent::minY, AreaRectComponent::width,
    AreaRectComponent::height};

}  // namespace

// Mouse tracking is needed for the hover cursor: without it Qt sends move events only while a
// button is held. The surface paints nothing itself, so the view's drawing stays visible beneath
// it.
AreaPointerCaptureSurface::AreaPointerCaptureSurface(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("Area selection surface"));
    showCursor(AreaPointerCursor::crosshair);
}

// The inputs are kept here as well as in the state, so that resizeEvent can hand them over again
// with a new height.
void AreaPointerCaptureSurface::setInputs(std::optional<AreaRect> excludedFrame,
                                          std::optional<AreaRect> selection) {
    m_excludedFrame = excludedFrame;
    m_selection = selection;
    m_state.setInputs(excludedFrame, selection, height());
    // A new selection or toolbar frame changes the shape under a resting pointer at once.
    if (!m_pressing && isVisible()) {
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (rect().contains(at)) showCursor(m_state.cursorForHover(areaPointOf(at)));
    }
}

// The state judges the toolbar's zone against the surface's height, so a resize must renew it even
// when selection and toolbar frame are unchanged.
void AreaPointerCaptureSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_state.setInputs(m_excludedFrame, m_selection, height());
}

void AreaPointerCaptureSurface::showCursor(AreaPointerCursor cursor) {
    setCursor(cursorShapeOf(cursor));
}

// Only a left press outside the toolbar's zone starts an interaction. Any other press is ignored,
// which lets Qt offer it to the parent, and m_pressing stays false so later moves count as
// hovering.
void AreaPointerCaptureSurface::mousePressEvent(QMouseEvent* event) {
    const AreaPoint point = areaPointOf(event->position());
    if (event->button() != Qt::LeftButton || !m_state.takesHit(point)) {
        if (!m_state.takesHit(point)) showCursor(AreaPointerCursor::arrow);
        event->ignore();
        return;
    }
    m_pressing = true;
    showCursor(m_state.press(point));
    if (onMouseDown) onMouseDown(point);
}

void AreaPointerCaptureSurface::mouseMoveEvent(QMouseEvent* event) {
    const AreaPoint point = areaPointOf(event->position());
    if (!m_pressing) {
        showCursor(m_state.cursorForHover(point));
        return;
    }
    // The callback comes first: it updates the model and, through refresh, this surface's inputs,
    // so the cursor is chosen with the new selection in place.
    if (onMouseDragged) onMouseDragged(point);
    showCursor(m_state.drag(point));
}

void AreaPointerCaptureSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressing) {
        event->ignore();
        return;
    }
    const AreaPoint point = areaPointOf(event->position());
    // Cleared before the callback, so the refresh it triggers treats the pointer as hovering. The
    // state's own release comes last and settles the cursor from the final selection.
    m_pressing = false;
    if (onMouseUp) onMouseUp(point);
    showCursor(m_state.release(point));
}

void AreaPointerCaptureSurface::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // While a button is held Qt keeps sending moves to this widget even outside it, so the drag's
    // cursor has to stay.
    if (!m_pressing) showCursor(AreaPointerCursor::arrow);
}

// The surface and the toolbar are built before the geometry is set, because resizeEvent uses both
// without a null check. The surface is created first and the toolbar is raised above it later, in
// layoutToolbar.
AreaSelectionOverlayView::AreaSelectionOverlayView(AreaRect panelFrame,
                                                   std::optional<AreaRect> initialGlobalRect,
                                                   std::optional<QImage> backdrop,
                                                   AreaSelectionCompletion onComplete)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_model(panelFrame, initialGlobalRect),
      m_backdrop(std::move(backdrop)),
      m_onComplete(std::move(onComplete)) {
    setObjectName(QStringLiteral("area-selection-overlay"));
    setWindowTitle(QStringLiteral("Select Area"));
    setAccessibleName(QStringLiteral("Select Area"));
    new KelvarThemeContainer(this, KelvarThemeStore::shared());
    // The display shows through where a compositing manager blends windows; otherwise the
    // picture taken before opening stands in for it.
    if (!m_backdrop && areaSelectionCompositorRunning()) setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_surface = new AreaPointerCaptureSurface(this);
    m_surface->onMouseDown = [this](AreaPoint p) {
        m_model.handleMouseDown(p);
        refresh();
    };
    m_surface->onMouseDragged = [this](AreaPoint p) {
        m_model.handleMouseDragged(p);
        refresh();
    };
    m_surface->onMouseUp = [this](AreaPoint p) {
        m_model.handleMouseUp(p);
        refresh();
    };
    buildToolbar();
    setGeometry(qRectOf(panelFrame).toRect());
}

AreaSelectionOverlayView::~AreaSelectionOverlayView() {
    // A window destroyed before either button still answers its caller.
    if (!m_finished) {
        // The flag is set before the call so that nothing the callback triggers can answer a
        // second time. After finish() it is already set, and the destructor stays silent.
        m_finished = true;
        if (auto done = std::move(m_onComplete)) done(std::nullopt);
    }
}

QSpinBox* AreaSelectionOverlayView::field(AreaRectComponent component) const {
    return m_fields[static_cast<int>(component)];
}

void AreaSelectionOverlayView::buildToolbar() {
    const KelvarPalette& theme = kelvarTheme(this);
    m_toolbar = new QFrame(this);
    m_toolbar->setObjectName(QStringLiteral("area-selection-toolbar"));
    m_toolbar->setStyleSheet(
        QStringLiteral("#area-selection-toolbar { background: %1; border-radius: 12px; }")
            .arg(overlayRgba(theme.surfacePrimary, 0.86)));
    m_toolbar->setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(m_toolbar);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);

    m_preset = new QComboBox(m_toolbar);
    m_preset->setAccessibleName(QStringLiteral("Preset"));
    m_preset->setToolTip(QStringLiteral("Preset"));
    m_preset->setFixedWidth(180);
    for (AreaSelectionPreset preset : allAreaSelectionPresets)
        m_preset->addItem(QString::fromStdString(areaSelectionPresetTitle(preset)),
                          QString::fromUtf8(rawValue(preset).data(), rawValue(preset).size()));
    // The activated signal comes only from a user's choice, not from setCurrentIndex in refresh.
    // The index is used directly because the items were added in the order of
    // allAreaSelectionPresets.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || index < 0) return;
        m_model.setPreset(allAreaSelectionPresets[static_cast<std::size_t>(index)]);
        refresh();
    });
    row->addWidget(m_preset);

    const QString titles[4] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("W"),
                               QStringLiteral("H")};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* title = new QLabel(titles[i], m_toolbar);
        QFont small = title->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        title->setFont(small);
        bindKelvarLabelColor(title, &KelvarPalette::textSecondary);
        box->addWidget(title);
        auto* spin = new QSpinBox(m_toolbar);
        spin->setAccessibleName(titles[i]);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // A spin box defaults to 0 to 99 and would cut 1280 down to 99. With the full int range
        // the box passes on what was typed, and the limits are left to the model.
        spin->setRange(INT_MIN, INT_MAX);
        spin->setGroupSeparatorShown(true);
        // The value is reported on Enter or loss of focus, not per digit. Otherwise typing 1280
        // would apply 1, 12 and 128 on the way, and refresh could rewrite the box in the middle of
        // typing.
        spin->setKeyboardTracking(false);
        spin->setFixedWidth(72);
        const AreaRectComponent component = overlayFieldComponents[i];
        connect(spin, &QSpinBox::valueChanged, this, [this, component](int value) {
            // refresh() sets the boxes from the model, and each changed value fires this signal.
            // Without the guard, the rounded numbers would be written back as if typed.
            if (m_refreshing) return;
            switch (component) {
                case AreaRectComponent::minX:
                    m_model.setRectX(value);
                    break;
                case AreaRectComponent::minY:
                    m_model.setRectY(value);
                    break;
                case AreaRectComponent::width:
                    m_model.setRectWidth(value);
                    break;
                case AreaRectComponent::height:
                    m_model.setRectHeight(value);
                    break;
            }
            // The model may have stored something other than the typed number, so all fields are
            // read back from it.
            refresh();
        });
        box->addWidget(spin);
        m_fields[i] = spin;
        row->addLayout(box);
    }
    row->addStretch(1);
    row->addSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_toolbar);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelSelection(); });
    row->addWidget(m_cancel);
    m_apply = new QPushButton(QStringLiteral("Apply Area"), m_toolbar);
    m_apply->setAccessibleName(QStringLiteral("Apply Area"));
    m_apply->setAutoDefault(false);
    m_apply->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; "
                       "padding: 5px 12px; } QPushButton:disabled { background: %3; color: %4; }")
            .arg(overlayRgba(theme.controlActive), overlayRgba(theme.windowChrome),
                 overlayRgba(theme.controlIdle, 0.4), overlayRgba(theme.textMuted)));
    connect(m_apply, &QPushButton::clicked, this, [this] { applySelection(); });
    row->addWidget(m_apply);
}

// Centres the toolbar above the bottom margin and reports its frame to the model. With a toolbar
// width of 1100 on a panel of 1920 × 1080 the left edge is (1920 - 1100) * 0.5 = 410, and a height
// of 90 puts the top at 1080 - 16 - 90 = 974. Callers follow it with refresh(), which passes the
// frame on to the surface.
void AreaSelectionOverlayView::layoutToolbar() {
    const double width = areaToolbarWidth(this->width());
    const int height = m_toolbar->sizeHint().height();
    const QRect frame(static_cast<int>((this->width() - width) * 0.5),
                      static_cast<int>(this->height() - areaToolbarMargin - height),
                      static_cast<int>(width), height);
    m_toolbar->setGeometry(frame);
    m_toolbar->raise();
    m_model.updateControlsFrame(areaRectOf(QRectF(frame)));
}

void AreaSelectionOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the window again must not replace the user's selection with the initial one, so the
    // preparation runs once.
    if (m_prepared) return;
    m_prepared = true;
    // The model gets the geometry the window really has before the initial selection is prepared,
    // since that selection is clamped to this frame.
    m_model.setPanelFrame(areaRectOf(QRectF(geometry())));
    m_model.prepareInitialSelection();
    layoutToolbar();
    refresh();
    activateWindow();
    setFocus();
}

void AreaSelectionOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect());
    // Until the first show the model keeps the frame given to the constructor; showEvent then sets
    // the real one.
    if (m_prepared) m_model.setPanelFrame(areaRectOf(QRectF(geometry())));
    layoutToolbar();
    refresh();
}

// The one path from the model to the widgets, to be called after every change to the model. The
// guard is lifted only once all values are set, as setValue runs the connected handlers at once.
void AreaSelectionOverlayView::refresh() {
    m_refreshing = true;
    const auto& selection = m_model.localRect();
    // This relies on the enum's numbering being the same as the order in which the presets were
    // added.
    m_preset->setCurrentIndex(static_cast<int>(m_model.preset()));
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setValue(m_model.rectFieldValue(overlayFieldComponents[i]));
    m_apply->setEnabled(selection.has_value());
    m_surface->setInputs(m_model.controlsFrame(), selection);
    m_refreshing = false;
    update();
}

void AreaSelectionOverlayView::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    // Three cases: a picture was taken, there is neither picture nor translucency and black is the
    // fallback, or the window is translucent and has to be cleared.
    if (m_backdrop)
        painter.drawImage(whole, *m_backdrop);
    else if (!testAttribute(Qt::WA_TranslucentBackground))
        painter.fillRect(whole, Qt::black);
    else {
        // Drawing a transparent colour with the normal mode would change nothing. Source mode
        // replaces the pixels, alpha included, and the normal mode must return before the scrims
        // are blended.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(whole, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.fillRect(whole, theme.overlayScrim);
    const auto& selection = m_model.localRect();
    if (!selection) return;
    const QRectF r = qRectOf(*selection);
    // Outside the selection both scrims cover the display, inside it only the first.
    QPainterPath surround;
    // With the odd-even rule a point inside both rectangles is crossed twice and left out, so only
    // the ring around the selection is filled.
    surround.setFillRule(Qt::OddEvenFill);
    surround.addRect(whole);
    surround.addRect(r);
    painter.fillPath(surround, theme.overlaySelectionScrim);

    // The pen is centred on the rectangle's edge, so one point of its width falls inside the
    // selection and one outside.
    QPen stroke(theme.overlaySelectionStroke, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    stroke.setMiterLimit(10);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);

    QFont badgeFont = font();
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.92);
    badgeFont.setStyleHint(QFont::Monospace);
    badgeFont.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    painter.setFont(badgeFont);
    const QString badge = QString::fromStdString(areaCoordinateBadgeText(*selection));
    const QFontMetricsF metrics(badgeFont);
    const AreaPoint origin = areaCoordinateBadgeOrigin(*selection);
    // The extra 16 and 8 leave 8 points beside the text and 4 above and below it. Half the height
    // as the radius makes the ends round.
    const QRectF badgeRect(origin.x, origin.y, metrics.horizontalAdvance(badge) + 16,
                           metrics.height() + 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme.surfacePrimary, 0.78));
    painter.drawRoundedRect(badgeRect, badgeRect.height() / 2, badgeRect.height() / 2);
    painter.setPen(theme.textPrimary);
    painter.drawText(badgeRect, Qt::AlignCenter, badge);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme.overlaySelectionHandle, 0.95));
    for (AreaSelectionEdge edge : allAreaSelectionEdges)
        painter.drawRoundedRect(qRectOf(areaEdgeHandleBar(edge, *selection)), 2, 2);
}

void AreaSelectionOverlayView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancelSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AreaSelectionOverlayView::closeEvent(QCloseEvent* event) {
    // The base class accepts the close before the callback is told; after Apply or Cancel,
    // finish() does nothing more.
    QWidget::closeEvent(event);
    finish(std::nullopt);
}

void AreaSelectionOverlayView::cancelSelection() {
    finish(std::nullopt);
}

void AreaSelectionOverlayView::applySelection() {
    finish(m_model.applySelection());
}

// Every user action that ends the overlay arrives here, and only the first one counts. The
// callback is moved to a local and called last, when the view is already hidden and marked
// finished. deleteLater is needed because this can run inside a click handler of a child button,
// which a direct delete would destroy while still in use.
void AreaSelectionOverlayView::finish(std::optional<AreaRect> result) {
    if (m_finished) return;
    m_finished = true;
    // Hidden before the caller hears, so no second press reaches it.
    hide();
    auto done = std::move(m_onComplete);
    m_onComplete = nullptr;
    deleteLater();
    if (done) done(result);
}

// Returns at once; the view appears later, and both callbacks run on the application's thread. The
// opened callback receives a view that deletes itself after answering, so a caller that keeps the
// pointer must watch for its destruction.
void presentAreaSelectionPanel(QScreen* screen, AreaRect displayFrame,
                               std::optional<AreaRect> initialGlobalRect,
                               AreaSelectionCompletion onComplete,
                               std::function<void(AreaSelectionOverlayView*)> opened) {
    QPointer<QScreen> target(screen);
    // The display's picture is read from the X server, which may take a while.
    std::thread([target, displayFrame, initialGlobalRect, onComplete = std::move(onComplete),
                 opened = std::move(opened)]() mutable {
        auto backdrop = areaSelectionBackdrop(displayFrame);
        // Widgets may be created only on the application's thread, so the rest is queued there.
        // The lambda is mutable because the picture and the callbacks are moved out of it, not
        // copied.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, displayFrame, initialGlobalRect, backdrop = std::move(backdrop),
             onComplete = std::move(onComplete), opened = std::move(opened)]() mutable {
                auto* view = new AreaSelectionOverlayView(
                    displayFrame, initialGlobalRect, std::move(backdrop), std::move(onComplete));
                // The screen can disappear while the picture is being taken, which empties the
                // pointer. The view then still opens at the display's frame, without being tied to
                // a screen.
                if (target) view->setScreen(target);
                view->setGeometry(qRectOf(displayFrame).toRect());
                view->show();
                view->raise();
                view->activateWindow();
                if (opened) opened(view);
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace vexelo
