#pragma once

// The kit's single-choice picker: a row of physical keys in a dark well, one per option, the key
// of the selected option lit and pressed in. `fill` shares the width between the keys;
// `scrollable` keeps each key's natural width and scrolls the row sideways behind two edge
// fades, centring the selected key. `fit` keeps the natural widths while they fit; where they
// do not, the keys share the width in proportion to them as long as every label keeps at least
// 0.8 of its size, and only beyond that the row scrolls as `scrollable` does. `wrapping` keeps
// every key whole and in view: the keys flow onto as many rows as the width needs, each row
// shared out to the full width.
//
// A click reports the option through optionPicked (also the selected one); the owner answers
// with setSelectedIndex, which is what the picker shows (and until then the old selection).

#include <QWidget>
#include <vector>

#include "Vexelo/UI/Kit/KelvarPhysicalSegmentKey.h"

class QScrollArea;
class QVariantAnimation;

namespace vexelo {

class KelvarPhysicalSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    enum class LayoutPreset { fill, scrollable, fit, wrapping };

    struct Option {
        QString title;
        QString helpText;
        QString systemImage;  // empty for a title-only label
    };

    // Help-text tooltips are limited to this width.
    static constexpr int helpTextMaximumWidth = 180;
    // The well's inset around the row of keys.
    static constexpr int rowPadding = 6;

    KelvarPhysicalSegmentedPicker(std::vector<Option> options, LayoutPreset preset,
                                  int controlHeight, int itemSpacing, int horizontalContentPadding,
                                  QWidget* parent = nullptr);

    LayoutPreset layoutPreset() const { return m_preset; }
    int controlHeight() const { return m_controlHeight; }
    int optionCount() const { return static_cast<int>(m_segments.size()); }
    // -1 when no option (or none of the options) is selected.
    int selectedIndex() const { return m_selectedIndex; }
    // Shows the model's selection; sends nothing.
    void setSelectedIndex(int index);
    KelvarPhysicalSegmentKey* segment(int index) const {
        return m_segments.at(static_cast<size_t>(index));
    }
    // None (-1) until the pointer rests on a key.
    int hoveredIndex() const { return m_hoveredIndex; }
    // The horizontal scroll of a scrollable row (0 for fill).
    int scrollOffset() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The rows a wrapping picker puts its options on at `width`, each a run of option indices;
    // one row for the other presets.
    std::vector<std::vector<int>> rowsAt(int width) const;

signals:
    // The option the user picked, also when it is the selected one.
    void optionPicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOutKeys();
    void layOutWrappedKeys();
    void setHoveredIndex(int index);
    void showSelection();
    void centreSelected(bool animated);

    LayoutPreset m_preset;
    int m_controlHeight;
    int m_itemSpacing;
    int m_horizontalContentPadding;
    std::vector<KelvarPhysicalSegmentKey*> m_segments;
    QWidget* m_row = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_leadingFade = nullptr;
    QWidget* m_trailingFade = nullptr;
    QVariantAnimation* m_scrollAnimation = nullptr;
    int m_selectedIndex = -1;
    int m_hoveredIndex = -1;
};

}  // namespace vexelo
