#pragma once

// A row of physical keys sunk into one well, one per option. Each key is a button of its own:
// pressing it (by click or by its shortcut) reports its option through triggered. The owner
// says which keys are lit (any number at once) and which can be pressed; the group never changes
// that itself.

#include <QKeySequence>
#include <QWidget>
#include <vector>

#include "Vexelo/UI/Kit/KelvarPhysicalSegmentKey.h"

namespace vexelo {

class KelvarPhysicalButtonGroup : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString title;
        QString systemImage;            // empty for a title-only key
        QString helpText;               // empty: no tooltip
        QKeySequence keyboardShortcut;  // empty: clicks only
    };

    static constexpr int rowPadding = 6;
    static constexpr int keySpacing = 2;

    KelvarPhysicalButtonGroup(std::vector<Option> options, int controlHeight,
                              QWidget* parent = nullptr);

    int optionCount() const { return static_cast<int>(m_keys.size()); }
    KelvarPhysicalSegmentKey* key(int index) const { return m_keys.at(static_cast<size_t>(index)); }
    bool isActive(int index) const;
    void setActive(int index, bool active);
    bool isOptionEnabled(int index) const;
    void setOptionEnabled(int index, bool enabled);
    // -1 while the pointer is over no key.
    int hoveredIndex() const { return m_hoveredIndex; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void triggered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutKeys();
    void restack();
    void setHoveredIndex(int index);

    int m_controlHeight;
    std::vector<KelvarPhysicalSegmentKey*> m_keys;
    int m_hoveredIndex = -1;
};

}  // namespace vexelo
