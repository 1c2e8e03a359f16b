/*
 * Builds one key widget per option, lays the keys out in equal shares of a row and passes their
 * clicks on as option indexes. A key's place in m_keys is its option index everywhere: in the
 * signals, in the accessors and in the layout. The lit and enabled states live in the keys
 * themselves, while the group keeps the hovered index and pushes it down to the keys. Geometry is
 * worked out once at construction and again at every resize.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalButtonGroup.h"

#include <QPainter>
#include <cmath>

#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentKey.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentLook.h"

namespace vexelo {

KelvarPhysicalButtonGroup::KelvarPhysicalButtonGroup(std::vector<Option> options, int controlHeight,
                                                     QWidget* parent)
    : QWidget(parent), m_controlHeight(controlHeight) {
    setFixedHeight(controlHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        const Option& option = options[static_cast<size_t>(i)];
        // The group is the key's parent and Qt deletes it with the group; m_keys only points to
        // it.
        auto* key =
            new KelvarPhysicalSegmentKey(option.title, option.systemImage, controlHeight, this);
        key->setShrinksLabel(true);
        if (!option.helpText.isEmpty()) kelvarTooltip(key, option.helpText);
        if (!option.keyboardShortcut.isEmpty()) key->setShortcut(option.keyboardShortcut);
        key->setAccessibleDescription(option.helpText);
        // A disabled key takes neither clicks nor its shortcut: Qt does not fire it.
        connect(key, &QAbstractButton::clicked, this, [this, i] { emit triggered(i); });
        connect(key, &KelvarPhysicalSegmentKey::pointerEntered, this,
                [this, i] { setHoveredIndex(i); });
        connect(key, &KelvarPhysicalSegmentKey::pointerLeft, this, [this, i] {
            // If the pointer's arrival on the next key is reported before its departure from this
            // one, the hover has already moved on, and clearing it here would wipe the new key's
            // hover.
            if (m_hoveredIndex == i) setHoveredIndex(-1);
        });
        m_keys.push_back(key);
    }
    layOutKeys();
}

// key() reads through vector::at, so an index out of range throws std::out_of_range. A negative
// one turns into a huge unsigned value and throws as well.
bool KelvarPhysicalButtonGroup::isActive(int index) const {
    return key(index)->isActive();
}

void KelvarPhysicalButtonGroup::setActive(int index, bool active) {
    key(index)->setActive(active);
    restack();
}

// Gives the key's own setting even while the whole group is disabled; isEnabled() would answer
// false for every key then.
bool KelvarPhysicalButtonGroup::isOptionEnabled(int index) const {
    return key(index)->isEnabledTo(this);
}

void KelvarPhysicalButtonGroup::setOptionEnabled(int index, bool enabled) {
    key(index)->setEnabled(enabled);
}

// Every lit key is lowered again on each call, which also leaves a key that has just gone dark
// above the lit ones without raising it.
void KelvarPhysicalButtonGroup::restack() {
    // Keys that are not lit lie above lit ones.
    for (KelvarPhysicalSegmentKey* key : m_keys)
        if (key->isActive()) key->lower();
}

// Visits all the keys so that at most one is hovered; -1 matches none and clears them all.
void KelvarPhysicalButtonGroup::setHoveredIndex(int index) {
    m_hoveredIndex = index;
    for (int i = 0; i < optionCount(); ++i) key(i)->setHovered(i == index);
}

// Two keys with hints of 40 give 12 + 56 + 56 + 2 = 126.
QSize KelvarPhysicalButtonGroup::sizeHint() const {
    int width = 2 * rowPadding;
    for (size_t i = 0; i < m_keys.size(); ++i)
        width += m_keys[i]->sizeHint().width() + 16 + (i > 0 ? keySpacing : 0);
    return {width, m_controlHeight};
}

// Only the inset counts, so a layout may press the keys far below their natural width.
QSize KelvarPhysicalButtonGroup::minimumSizeHint() const {
    return {2 * rowPadding, m_controlHeight};
}

void KelvarPhysicalButtonGroup::layOutKeys() {
    const int count = optionCount();
    // The keys fill the row inside the inset, sharing its width; each is as tall as the row.
    const double room = width() - 2.0 * rowPadding - keySpacing * std::max(0, count - 1);
    const double keyWidth = count > 0 ? std::max(0.0, room / count) : 0;
    const int keyHeight = std::max(0, m_controlHeight - 2 * rowPadding);
    for (int i = 0; i < count; ++i) {
        // Both edges are rounded from exact positions, so errors do not add up along the row. With
        // a width of 200 and three keys, each gets 184 / 3 = 61.33; the edges become 6 to 67, 69
        // to 131 and 133 to 194, and the last one still ends on the inset.
        const int left = int(std::lround(rowPadding + i * (keyWidth + keySpacing)));
        const int right = int(std::lround(rowPadding + i * (keyWidth + keySpacing) + keyWidth));
        key(i)->setGeometry(left, rowPadding, right - left, keyHeight);
    }
}

void KelvarPhysicalButtonGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutKeys();
}

void KelvarPhysicalButtonGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintKelvarPhysicalSegmentedBackground(painter, QRectF(rect()));
}

}  // namespace vexelo
