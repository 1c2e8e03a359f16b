#pragma once

// The control kit's segmented control: one segment per option in the given order, the segment
// of the selected option drawn active, each option's help text as its segment's tooltip.

#include <QWidget>
#include <vector>

class QButtonGroup;
class QPushButton;

namespace vexelo {

class KelvarPhysicalSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    enum class LayoutPreset { fill, scrollable };

    struct Option {
        QString title;
        QString helpText;
        QString systemImage;  // empty for a title-only label
    };

    // Help-text tooltips are limited to this width.
    static constexpr int helpTextMaximumWidth = 180;

    KelvarPhysicalSegmentedPicker(std::vector<Option> options, LayoutPreset preset,
                                  int controlHeight, int itemSpacing, int horizontalContentPadding,
                                  QWidget* parent = nullptr);

    int optionCount() const { return static_cast<int>(m_segments.size()); }
    // -1 when no option is selected.
    int selectedIndex() const { return m_selectedIndex; }
    // Shows the model's selection; sends nothing.
    void setSelectedIndex(int index);
    QPushButton* segment(int index) const { return m_segments.at(static_cast<size_t>(index)); }
    // None (-1) until the pointer rests on a segment.
    int hoveredIndex() const { return m_hoveredIndex; }

signals:
    // The option the user picked, also when it is the selected one.
    void optionPicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPushButton*> m_segments;
    int m_selectedIndex = -1;
    int m_hoveredIndex = -1;
};

}  // namespace vexelo
