#pragma once

// The read-only card of the editor's shortcuts: a title, a note and four sections of rows, each
// row the keys as key caps beside the action. Painted from the window's theme at paint time.

#include <QMainWindow>
#include <QWidget>
#include <vector>

#include "Vexelo/App/Shell/State/TimelineKeyboardShortcuts.h"

namespace vexelo {

class TimelineKeyboardShortcutsView : public QWidget {
    Q_OBJECT

public:
    explicit TimelineKeyboardShortcutsView(QWidget* parent = nullptr);

    const std::vector<TimelineShortcutSection>& sections() const { return m_sections; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where a row's key caps and action lie, for a view `width` wide (tests, painting).
    struct RowGeometry {
        QRectF row;
        std::vector<QRectF> keyCaps;
        QRectF action;
        bool hasDivider = false;
    };
    struct SectionGeometry {
        QRectF title;
        QRectF card;
        std::vector<RowGeometry> rows;
    };
    struct Geometry {
        QRectF title;
        QRectF note;
        std::vector<SectionGeometry> sections;
        double height = 0;
    };
    Geometry geometry(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TimelineShortcutSection> m_sections;
};

class TimelineKeyboardShortcutsWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 560;
    static constexpr int defaultHeight = 640;

    explicit TimelineKeyboardShortcutsWindow(QWidget* parent = nullptr);

    TimelineKeyboardShortcutsView* view() const { return m_view; }

private:
    TimelineKeyboardShortcutsView* m_view;
};

}  // namespace vexelo
