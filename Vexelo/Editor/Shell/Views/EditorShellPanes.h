#pragma once

// The small widgets the editor's layout is made of: a labelled pane for areas filled later,
// the split handle, and the rounded timeline pane.

#include <QColor>
#include <QImage>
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

// The timeline's rounded, shadowed card.
class EditorTimelinePane : public QWidget {
public:
    static constexpr int padding = 12;
    static constexpr double cornerRadius = 12;
    // Room around the card for its shadow.
    static constexpr int shadowMargin = 0;

    explicit EditorTimelinePane(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vexelo
