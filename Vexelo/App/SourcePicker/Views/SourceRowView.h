#pragma once

// One row of the source picker: a card with the source's picture, its title, a mark when it is
// the selected source, its caption, and on window rows the size menu and the status of the last
// or running resize. A pure view of its inputs.

#include <QFrame>
#include <QImage>
#include <functional>
#include <optional>

#include "Vexelo/App/SourcePicker/SourcePickerRules.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

class QLabel;

namespace vexelo {

struct SourceRowInputs {
    CaptureSourceItem item;
    std::optional<QImage> thumbnail;
    bool isSelected = false;
    std::optional<SourceRowSize> sizeOverride;
    std::optional<WindowResizeRowState> rowState;
    bool showsResizeActions = false;
    bool resizeButtonsDisabled = false;
    std::optional<SourceRowSelectionState> selectedState;
};

// The window size menu of a row: made by its owner for the row's window at its current size.
using SourceRowSizeMenuFactory = std::function<QWidget*(
    QWidget* parent, const CaptureSourceItem& item, SourceRowSize currentSize, bool disabled,
    std::function<void(WindowResizePreset)> choose)>;

class SourceRowView : public QFrame {
    Q_OBJECT
public:
    SourceRowView(SourceRowInputs inputs, const SourceRowSizeMenuFactory& sizeMenu,
                  QWidget* parent = nullptr);

    const SourceRowInputs& inputs() const { return m_inputs; }
    std::function<void(WindowResizePreset)> onResizePreset;
    std::function<void()> onOpenAccessibilitySettings;

    // The parts tests read.
    QLabel* captionLabel() const { return m_caption; }
    QLabel* selectionMark() const { return m_mark; }
    QWidget* statusBox() const { return m_status; }
    QWidget* otherSpaceChip() const { return m_otherSpace; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SourceRowInputs m_inputs;
    QLabel* m_caption = nullptr;
    QLabel* m_mark = nullptr;
    QWidget* m_status = nullptr;
    QWidget* m_otherSpace = nullptr;
};

}  // namespace vexelo
