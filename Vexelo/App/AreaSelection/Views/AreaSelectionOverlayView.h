#pragma once

// The area overlay: a frameless stay-on-top window that covers one display, in which the user
// draws, moves and resizes the area to record, picks a preset or types its numbers. Cancel or
// Escape ends it with none, Apply Area with the area in global points. It never blocks: the
// caller is told once, through the completion, and the window then goes away.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "Vexelo/App/AreaSelection/AreaSelectionGeometry.h"

class QComboBox;
class QFrame;
class QPushButton;
class QScreen;
class QSpinBox;

namespace vexelo {

using AreaSelectionCompletion = std::function<void(std::optional<AreaRect> globalRect)>;

// Takes every press, drag and release of the overlay outside its toolbar and keeps the pointer
// shape in step with what a press would do.
class AreaPointerCaptureSurface : public QWidget {
    Q_OBJECT
public:
    explicit AreaPointerCaptureSurface(QWidget* parent = nullptr);

    void setInputs(std::optional<AreaRect> excludedFrame, std::optional<AreaRect> selection);
    std::function<void(AreaPoint)> onMouseDown;
    std::function<void(AreaPoint)> onMouseDragged;
    std::function<void(AreaPoint)> onMouseUp;

    const AreaPointerSurfaceState& surfaceState() const { return m_state; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCursor(AreaPointerCursor cursor);

    AreaPointerSurfaceState m_state;
    std::optional<AreaRect> m_excludedFrame;
    std::optional<AreaRect> m_selection;
    bool m_pressing = false;
};

class AreaSelectionOverlayView : public QWidget {
    Q_OBJECT
public:
    // `panelFrame` is the display's frame in global points; `backdrop`, when given, is painted
    // under the scrim (for a server without a compositing manager).
    AreaSelectionOverlayView(AreaRect panelFrame, std::optional<AreaRect> initialGlobalRect,
                             std::optional<QImage> backdrop, AreaSelectionCompletion onComplete);
    ~AreaSelectionOverlayView() override;

    const AreaSelectionOverlayModel& model() const { return m_model; }
    // Ends the selection with none, as Cancel does (also when a recording starts meanwhile).
    void cancelSelection();
    void applySelection();

    // The parts tests drive.
    AreaPointerCaptureSurface* pointerSurface() const { return m_surface; }
    QComboBox* presetPicker() const { return m_preset; }
    QSpinBox* field(AreaRectComponent component) const;
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }
    QFrame* toolbar() const { return m_toolbar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void layoutToolbar();
    void refresh();
    void finish(std::optional<AreaRect> result);

    AreaSelectionOverlayModel m_model;
    std::optional<QImage> m_backdrop;
    AreaSelectionCompletion m_onComplete;
    bool m_prepared = false;
    bool m_finished = false;
    bool m_refreshing = false;
    AreaPointerCaptureSurface* m_surface = nullptr;
    QFrame* m_toolbar = nullptr;
    QComboBox* m_preset = nullptr;
    QSpinBox* m_fields[4] = {};
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
};

// Opens the overlay over `screen`, whose frame is `displayFrame` in global points, and tells
// `onComplete` once. Without a compositing manager the display's picture is taken off the main
// thread first. Returns at once; the overlay is handed to `opened` when it shows.
void presentAreaSelectionPanel(QScreen* screen, AreaRect displayFrame,
                               std::optional<AreaRect> initialGlobalRect,
                               AreaSelectionCompletion onComplete,
                               std::function<void(AreaSelectionOverlayView*)> opened = {});

}  // namespace vexelo
