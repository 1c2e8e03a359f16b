#pragma once

// The small widgets the editor's layout is made of: a labelled pane for areas filled later,
// the split handle, and the rounded timeline pane.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vexelo {

struct TimelineEditorState;

// A pane that says which part of the editor will show here.
class EditorPlaceholderPane : public QWidget {
public:
    EditorPlaceholderPane(const QString& title, const QString& detail, QWidget* parent = nullptr);

    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_detail;
};

// The 10-point strip between the preview row and the timeline; reports pointer y in the
// coordinates of `space` on every move of a drag and when the drag ends.
class EditorSplitHandle : public QWidget {
public:
    explicit EditorSplitHandle(QWidget* space, QWidget* parent = nullptr);

    std::function<void(double y)> onDrag;
    std::function<void()> onDragEnd;

    // Drags the session's split between the preview row and the timeline in `space`'s height;
    // `updateState` changes the state and lets the editor catch up.
    void dragSplitOf(
        const TimelineEditorState& state,
        std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_space;
    bool m_dragging = false;
};

// The timeline's rounded, shadowed card. Its shadows fall outside it, on a widget of their own
// beneath the editor's panes (the card's widget clips to its rect), which takes no input.
class EditorTimelinePane : public QWidget {
public:
    static constexpr int padding = 12;
    static constexpr double cornerRadius = 12;

    explicit EditorTimelinePane(QWidget* parent = nullptr);
    ~EditorTimelinePane() override;

    // The shadows' widget, in the card's parent.
    QWidget* shadow() const { return m_shadow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeShadow();

    QPointer<QWidget> m_shadow;
};

}  // namespace vexelo
