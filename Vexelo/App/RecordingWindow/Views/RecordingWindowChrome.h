#pragma once

// The recording window's own title area: the window manager draws no title bar, and the content
// runs up to the window's top edge. The top row (the main menu, else the toolbar, else a strip
// laid over the content) carries the window's buttons, and dragging it where no control is moves
// the window; in the setup layout the window's edges resize it. Moves and resizes are asked of
// the window manager (QWindow::startSystemMove / startSystemResize, EWMH's
// _NET_WM_MOVERESIZE); where it takes no such request, the window follows the pointer itself.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <array>

class QAction;
class QMainWindow;
class QToolBar;
class QWidget;

namespace vexelo {

class RecordingWindowEdgeGrip;

class RecordingWindowChrome : public QObject {
    Q_OBJECT
public:
    // Makes `window` frameless; call before it is first shown.
    explicit RecordingWindowChrome(QMainWindow& window);
    ~RecordingWindowChrome() override;

    // Places the buttons on the current top row (`toolbar` when it is shown, else none) and
    // lets the edges resize the window exactly when `resizable`.
    void apply(bool resizable, QToolBar* toolbar);

    // What tests look at.
    QWidget* titleControls() const { return m_controls; }
    QWidget* titleStrip() const { return m_strip; }
    // The number of moves and resizes the window did itself, the window manager not taking them.
    int ownFrameOperations() const { return m_ownFrameOperations; }
    // Off: every move and resize is the window's own, as with a window manager without them.
    void setSystemMoveResizeEnabled(bool enabled) { m_systemMoveResize = enabled; }

    static constexpr int titleHeight = 28;
    static constexpr int gripThickness = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class RecordingWindowEdgeGrip;
    // A press on a surface that moves the window, or on a grip; the window's own follow-up when
    // the window manager declines.
    void beginMove(QPoint globalPosition);
    void beginResize(Qt::Edges edges, QPoint globalPosition);
    void follow(QPoint globalPosition);
    void endFollow();
    bool movesWindow(QObject* watched, QPoint position) const;
    void toggleMaximized();
    void placeOverlays();
    void raiseOverContent(QWidget* widget);

    QMainWindow& m_window;
    QWidget* m_controls = nullptr;
    QWidget* m_strip = nullptr;
    QPointer<QWidget> m_controlsHost;
    QPointer<QToolBar> m_toolbar;
    QPointer<QAction> m_reserve;
    std::array<RecordingWindowEdgeGrip*, 8> m_grips{};
    bool m_resizable = false;
    bool m_systemMoveResize = true;
    // The window's own move or resize in progress: what was pressed, where, and the frame then.
    bool m_following = false;
    Qt::Edges m_followEdges;
    QPoint m_followStart;
    QRect m_followGeometry;
    QPointer<QWidget> m_followSource;
    int m_ownFrameOperations = 0;
};

}  // namespace vexelo
