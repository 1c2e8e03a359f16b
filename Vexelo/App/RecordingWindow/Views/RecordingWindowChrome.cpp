/*
 * Builds a frameless main window's title controls and eight resize grips from plain child widgets,
 * and routes mouse input on them to moves, resizes and maximizing. apply() chooses which row hosts
 * the buttons, and placeOverlays() lays everything out from the current geometry; the event filter
 * repeats that layout on each resize, show or state change of the window. Presses arrive through
 * the event filter or a grip and end in beginMove() or beginResize(), which offer the drag to the
 * platform first. If that is declined, they record the start point and start geometry, follow()
 * computes each step from those two values, and endFollow() clears the state.
 */
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowChrome.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

enum class RecordingWindowButtonKind { minimize, maximize, close };

// One of the window's buttons: a glyph in the secondary text colour on a soft disc when hovered.
class RecordingWindowTitleButton : public QAbstractButton {
public:
    RecordingWindowTitleButton(RecordingWindowButtonKind kind, QWidget* parent)
        : QAbstractButton(parent), m_kind(kind) {
        setFixedSize(26, 22);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // Makes Qt repaint the button when the pointer enters or leaves; the disc drawn from
        // underMouse() would otherwise appear or vanish late.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The insets turn the 26 by 22 button into a 20 by 20 square centred on (13, 11), and the
        // glyphs below are drawn as offsets from that centre.
        const QRectF disc = QRectF(rect()).adjusted(3, 1, -3, -1);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_kind == RecordingWindowButtonKind::close
                                 ? kelvarColorAtOpacity(theme.destructive, isDown() ? 0.7 : 0.5)
                                 : kelvarColorAtOpacity(theme.controlIdle, isDown() ? 0.7 : 0.45));
            painter.drawRoundedRect(disc, 6, 6);
        }
        painter.setPen(QPen(theme.textSecondary, 1.3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const QPointF c = disc.center();
        switch (m_kind) {
            case RecordingWindowButtonKind::minimize:
                painter.drawLine(c + QPointF(-4, 3), c + QPointF(4, 3));
                break;
            case RecordingWindowButtonKind::maximize:
                painter.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
                break;
            case RecordingWindowButtonKind::close:
                painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
                painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
                break;
        }
    }

private:
    RecordingWindowButtonKind m_kind;
};

// The pressed point moves the window: an empty part of the row, a label, a spacer.
bool isPlainSurface(QWidget* row, QPoint position) {
    // childAt() gives the deepest child under the point, so the walk goes up through its parents:
    // a label inside a button still counts as the button. Anything that accepts focus is treated
    // as a control too. A null hit, meaning bare row, skips the loop and counts as plain.
    QWidget* hit = row->childAt(position);
    for (QWidget* widget = hit; widget && widget != row; widget = widget->parentWidget())
        if (qobject_cast<QAbstractButton*>(widget) || widget->focusPolicy() != Qt::NoFocus)
            return false;
    return true;
}

}  // namespace

// A strip along one edge or a corner of the window that resizes it.
class RecordingWindowEdgeGrip : public QWidget {
public:
    RecordingWindowEdgeGrip(RecordingWindowChrome& chrome, Qt::Edges edges, QWidget* parent)
        : QWidget(parent), m_chrome(chrome), m_edges(edges) {
        const bool horizontal = edges == Qt::LeftEdge || edges == Qt::RightEdge;
        const bool vertical = edges == Qt::TopEdge || edges == Qt::BottomEdge;
        // Top-left and bottom-right share the diagonal that falls to the right; the two remaining
        // corners take the other diagonal cursor.
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        setCursor(horizontal ? Qt::SizeHorCursor
                  : vertical ? Qt::SizeVerCursor
                  : falling  ? Qt::SizeFDiagCursor
                             : Qt::SizeBDiagCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_chrome.beginResize(m_edges, event->globalPosition().toPoint());
    }
    // Does nothing unless beginResize() started a resize of the window's own: when the platform
    // took the drag, follow() returns at once.
    void mouseMoveEvent(QMouseEvent* event) override {
        m_chrome.follow(event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_chrome.endFollow(); }

private:
    RecordingWindowChrome& m_chrome;
    Qt::Edges m_edges;
};

RecordingWindowChrome::RecordingWindowChrome(QMainWindow& window)
    : QObject(&window), m_window(window) {
    // Changing window flags hides a widget that is already showing, so this has to happen before
    // the first show.
    m_window.setWindowFlag(Qt::FramelessWindowHint, true);

    m_strip = new QWidget(&m_window);
    m_strip->setObjectName(QStringLiteral("recording-window-title-strip"));
    m_strip->setAttribute(Qt::WA_NoSystemBackground);
    m_strip->installEventFilter(this);

    m_controls = new QWidget(&m_window);
    m_controls->setObjectName(QStringLiteral("recording-window-controls"));
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(0);
    // One name serves three purposes: "Maximize" is the tooltip and accessible name, and in lower
    // case it gives "recording-window-maximize", which apply() looks up. Changing the text here
    // breaks that lookup.
    const auto button = [this, row](RecordingWindowButtonKind kind, const QString& name) {
        auto* made = new RecordingWindowTitleButton(kind, m_controls);
        made->setObjectName(QStringLiteral("recording-window-") + name.toLower());
        made->setAccessibleName(name);
        made->setToolTip(name);
        row->addWidget(made);
        return made;
    };
    connect(button(RecordingWindowButtonKind::minimize, QStringLiteral("Minimize")),
            &QAbstractButton::clicked, &m_window, &QWidget::showMinimized);
    connect(button(RecordingWindowButtonKind::maximize, QStringLiteral("Maximize")),
            &QAbstractButton::clicked, this, &RecordingWindowChrome::toggleMaximized);
    // Goes through QWidget::close(), so the window's own close handling runs and can still refuse.
    connect(button(RecordingWindowButtonKind::close, QStringLiteral("Close")),
            &QAbstractButton::clicked, &m_window, &QWidget::close);
    m_controls->adjustSize();

    const Qt::Edges edges[] = {Qt::LeftEdge,
                               Qt::RightEdge,
                               Qt::TopEdge,
                               Qt::BottomEdge,
                               Qt::TopEdge | Qt::LeftEdge,
                               Qt::TopEdge | Qt::RightEdge,
                               Qt::BottomEdge | Qt::LeftEdge,
                               Qt::BottomEdge | Qt::RightEdge};
    // The edge list is read by the same index as m_grips, so it must keep as many entries as the
    // array has slots. Grips stay hidden until placeOverlays() gives them a geometry.
    for (std::size_t i = 0; i < m_grips.size(); ++i) {
        m_grips[i] = new RecordingWindowEdgeGrip(*this, edges[i], &m_window);
        m_grips[i]->hide();
    }
    // From here on the window's events reach placeOverlays(), which uses the strip, the controls
    // and every grip without null checks, so they must all exist by now.
    m_window.installEventFilter(this);
}

RecordingWindowChrome::~RecordingWindowChrome() = default;

void RecordingWindowChrome::apply(bool resizable, QToolBar* toolbar) {
    m_resizable = resizable;
    // apply() can run repeatedly with the same toolbar; the comparison keeps it from adding a
    // second spacer each time.
    if (m_toolbar != toolbar) {
        if (m_toolbar) m_toolbar->removeEventFilter(this);
        m_toolbar = toolbar;
        if (m_toolbar) {
            m_toolbar->installEventFilter(this);
            auto* reserve = new QWidget(m_toolbar);
            reserve->setFixedSize(m_controls->sizeHint().width(), 1);
            // A widget in a toolbar is shown and hidden through the action that addWidget()
            // returns, so the action is kept rather than the widget.
            m_reserve = m_toolbar->addWidget(reserve);
        }
    }
    auto* bar = qobject_cast<QMenuBar*>(m_window.menuWidget());
    if (bar && m_controlsHost != bar) {
        // The main menu is the top row from now on: the buttons sit at its end.
        bar->setCornerWidget(m_controls, Qt::TopRightCorner);
        bar->installEventFilter(this);
        m_controlsHost = bar;
        // A widget given a new parent stays hidden until it is shown again.
        m_controls->show();
    }
    if (QWidget* maximize =
            m_controls->findChild<QWidget*>(QStringLiteral("recording-window-maximize")))
        maximize->setVisible(resizable);
    // Hiding the maximize button narrows the row, with 26 per button and a right margin of 6: 84
    // with three buttons, 58 with two. The size must be settled before placeOverlays() aligns the
    // row to the right edge by its width.
    m_controls->adjustSize();
    placeOverlays();
}

void RecordingWindowChrome::raiseOverContent(QWidget* widget) {
    // Raised only when the window's laid-out parts (its content, bars) lie over it: a raise
    // repaints what it covers, and the tour's coach mark stays above.
    const QObjectList& siblings = m_window.children();
    // Qt keeps children in stacking order, so only siblings after the widget can cover it. A
    // widget that is not a direct child of the window is not found and is left alone.
    auto later = std::find(siblings.begin(), siblings.end(), widget);
    if (later == siblings.end()) return;
    for (++later; later != siblings.end(); ++later)
        if (*later == m_window.centralWidget() || *later == m_window.menuWidget() ||
            qobject_cast<QToolBar*>(*later)) {
            // raise() reorders the list being walked, so the function must return straight after
            // it.
            widget->raise();
            return;
        }
}

void RecordingWindowChrome::placeOverlays() {
    // The first test matters when there is no menu: two null pointers would compare equal and the
    // buttons would wrongly count as placed in a menu.
    const bool inMenu = m_controlsHost && m_controlsHost == m_window.menuWidget();
    QWidget* menu = m_window.menuWidget();
    // QRect::bottom() is the last row inside the rectangle, hence the +1: a menu at 0 with height
    // 24 gives 24. isVisibleTo() also answers correctly before the window itself is shown.
    const int top = menu && menu->isVisibleTo(&m_window) ? menu->geometry().bottom() + 1 : 0;
    const bool onToolbar = !inMenu && m_toolbar && m_toolbar->isVisibleTo(&m_window);
    // The toolbar keeps room at its end for the buttons laid over it.
    if (m_reserve) m_reserve->setVisible(!inMenu);
    // Without a menu or a toolbar the strip over the content is the title area.
    const bool strip = !inMenu && !onToolbar;
    m_strip->setVisible(strip);
    if (strip) {
        m_strip->setGeometry(0, top, m_window.width(), titleHeight);
        raiseOverContent(m_strip);
    }
    if (!inMenu) {
        const int rowHeight = onToolbar ? m_toolbar->height() : titleHeight;
        const int rowTop = onToolbar ? m_toolbar->geometry().top() : top;
        if (m_controls->parentWidget() != &m_window) m_controls->setParent(&m_window);
        // Right-aligned and centred in the row: in a window 560 wide with no menu or toolbar,
        // controls of 84 by 22 land at x 476 and y (28 - 22) / 2 = 3.
        m_controls->move(m_window.width() - m_controls->width(),
                         rowTop + (rowHeight - m_controls->height()) / 2);
        m_controls->show();
        raiseOverContent(m_controls);
    }
    const bool grips = m_resizable && !m_window.isMaximized();
    // Corners are squares of side c = 12 and edges are t = 6 thick, running between the corners so
    // that no two grips overlap. In a 560 by 700 window the right edge is at (554, 12) sized 6 by
    // 676, and the bottom-right corner at (548, 688) sized 12 by 12.
    const int w = m_window.width(), h = m_window.height(), t = gripThickness, c = 2 * t;
    for (RecordingWindowEdgeGrip* grip : m_grips) {
        grip->setVisible(grips);
        if (!grips) continue;
        const Qt::Edges e = grip->edges();
        const int x = e & Qt::LeftEdge    ? 0
                      : e & Qt::RightEdge ? w - (e & (Qt::TopEdge | Qt::BottomEdge) ? c : t)
                                          : c;
        const int y = e & Qt::TopEdge      ? 0
                      : e & Qt::BottomEdge ? h - (e & (Qt::LeftEdge | Qt::RightEdge) ? c : t)
                                           : c;
        const bool corner =
            (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
        const int gw = corner ? c : (e & (Qt::LeftEdge | Qt::RightEdge)) ? t : w - 2 * c;
        const int gh = corner ? c : (e & (Qt::TopEdge | Qt::BottomEdge)) ? t : h - 2 * c;
        grip->setGeometry(x, y, gw, gh);
        raiseOverContent(grip);
    }
}

bool RecordingWindowChrome::movesWindow(QObject* watched, QPoint position) const {
    if (watched == m_strip) return true;
    // The position is in the bar's coordinates, and so is the controls' geometry, because the
    // hosting bar is their parent. Menu titles and the button area keep their own clicks.
    if (auto* bar = qobject_cast<QMenuBar*>(watched))
        return bar == m_controlsHost && !bar->actionAt(position) &&
               !m_controls->geometry().contains(position);
    if (watched == m_toolbar) return isPlainSurface(m_toolbar, position);
    return false;
}

bool RecordingWindowChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange ||
            event->type() == QEvent::Show)
            placeOverlays();
        // The window is only observed; returning false lets it handle the event itself.
        return false;
    }
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton ||
                !movesWindow(watched, mouse->position().toPoint()))
                return false;
            // Remembers which surface was pressed, so that moves and releases from another watched
            // widget do not drive this drag.
            m_followSource = qobject_cast<QWidget*>(watched);
            beginMove(global);
            // Consuming the press keeps the toolbar or menu bar from also acting on it.
            return true;
        case QEvent::MouseButtonDblClick:
            if (mouse->button() != Qt::LeftButton ||
                !movesWindow(watched, mouse->position().toPoint()))
                return false;
            toggleMaximized();
            return true;
        case QEvent::MouseMove:
            if (!m_following || watched != m_followSource) return false;
            follow(global);
            return true;
        case QEvent::MouseButtonRelease:
            if (!m_following || watched != m_followSource) return false;
            endFollow();
            return true;
        default:
            return false;
    }
}

void RecordingWindowChrome::beginMove(QPoint globalPosition) {
    QWindow* handle = m_window.windowHandle();
    // The native handle is null until the window has been created; that case, like a declined
    // request, falls through to following the pointer.
    if (m_systemMoveResize && handle && handle->startSystemMove()) return;
    m_following = true;
    // Empty edges are how follow() tells a move from a resize.
    m_followEdges = {};
    m_followStart = globalPosition;
    m_followGeometry = m_window.geometry();
    ++m_ownFrameOperations;
}

void RecordingWindowChrome::beginResize(Qt::Edges edges, QPoint globalPosition) {
    if (!m_resizable) return;
    QWindow* handle = m_window.windowHandle();
    if (m_systemMoveResize && handle && handle->startSystemResize(edges)) return;
    m_following = true;
    m_followEdges = edges;
    m_followStart = globalPosition;
    m_followGeometry = m_window.geometry();
    // Grips call follow() and endFollow() directly. With no source set, the event filter ignores
    // mouse moves from the strip, menu or toolbar during a resize.
    m_followSource = nullptr;
    ++m_ownFrameOperations;
}

void RecordingWindowChrome::follow(QPoint globalPosition) {
    if (!m_following) return;
    // Measured from the press, not from the previous event, so steps do not accumulate error and a
    // drag past a size limit recovers when the pointer returns.
    const QPoint delta = globalPosition - m_followStart;
    if (!m_followEdges) {
        m_window.move(m_followGeometry.topLeft() + delta);
        return;
    }
    QRect frame = m_followGeometry;
    const QSize minimum = m_window.minimumSize(), maximum = m_window.maximumSize();
    // std::clamp is undefined when low exceeds high; raising the upper bound to the lower one
    // makes the minimum win.
    const auto clamp = [](int value, int low, int high) {
        return std::clamp(value, low, std::max(low, high));
    };
    // The width is clamped, not the left edge, so the right edge stays put. From x 100 and width
    // 560, dragging 30 to the right gives width 530 and left 660 - 530 = 130. With a minimum width
    // of 500, dragging 100 stops at left 160 instead of pushing the window along.
    if (m_followEdges & Qt::LeftEdge)
        frame.setLeft(
            frame.right() + 1 -
            clamp(m_followGeometry.width() - delta.x(), minimum.width(), maximum.width()));
    if (m_followEdges & Qt::RightEdge)
        frame.setWidth(
            clamp(m_followGeometry.width() + delta.x(), minimum.width(), maximum.width()));
    if (m_followEdges & Qt::TopEdge)
        frame.setTop(
            frame.bottom() + 1 -
            clamp(m_followGeometry.height() - delta.y(), minimum.height(), maximum.height()));
    if (m_followEdges & Qt::BottomEdge)
        frame.setHeight(
            clamp(m_followGeometry.height() + delta.y(), minimum.height(), maximum.height()));
    // A corner drag changes both axes in the frame first and applies them in one call.
    m_window.setGeometry(frame);
}

void RecordingWindowChrome::endFollow() {
    m_following = false;
    m_followSource = nullptr;
}

void RecordingWindowChrome::toggleMaximized() {
    // A double-click on the title area also comes here, so hiding the maximize button alone would
    // not keep a fixed-size window from being maximized.
    if (!m_resizable) return;
    if (m_window.isMaximized())
        m_window.showNormal();
    else
        m_window.showMaximized();
}

}  // namespace vexelo
