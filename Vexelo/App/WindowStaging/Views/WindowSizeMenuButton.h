#pragma once

// The pull-down of a window row that resizes the real window to one of the five presets. Its
// closed title names the preset the window already has or its current size; each item shows
// the size its preset gives on the window's screen. It only reports the choice.

#include <QToolButton>
#include <vector>

#include "Vexelo/App/WindowStaging/WindowStagingTexts.h"

namespace vexelo {

class WindowSizeMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit WindowSizeMenuButton(QWidget* parent = nullptr);

    // The window's listed frame, the size the row shows (a measured one for the selected
    // window) and the screens of this moment.
    void setWindow(const CaptureSourceRect& frame, WindowResizeSize currentSize,
                   std::vector<StagingScreen> screens);
    void setRowSelected(bool selected);

Q_SIGNALS:
    void presetChosen(vexelo::WindowResizePreset preset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    CaptureSourceRect m_frame;
    WindowResizeSize m_currentSize;
    std::vector<StagingScreen> m_screens;
    bool m_selected = false;
};

// The screens as Qt has them (the whole area and the available one), primary first.
std::vector<StagingScreen> qtStagingScreens();

}  // namespace vexelo
