/*
 * Adapts the arithmetic of WrappingRows to Qt's layout protocol. Qt asks for a hint, a minimum and
 * a height for a given width, then hands over a rectangle. The wrapping answers gather the
 * non-empty items' hints afresh and run the same row breaking, so the height promised for a width
 * matches the rows later placed in it. The layout owns its items until takeAt gives one up.
 */
#include "Vexelo/UI/Kit/WrappingRowLayout.h"

#include <QWidget>
#include <cmath>

#include "Vexelo/UI/Kit/WrappingRows.h"

namespace vexelo {
namespace {

// Fills both lists in step, so `placed[i]` is the item behind size `i`; `placed` must arrive
// empty.
std::vector<WrappingRows::Size> visibleItemSizes(const QList<QLayoutItem*>& items,
                                                 std::vector<QLayoutItem*>& placed) {
    std::vector<WrappingRows::Size> sizes;
    for (QLayoutItem* item : items) {
        // A hidden widget's item normally counts as empty, so it leaves no gap in its row.
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        sizes.push_back({double(hint.width()), double(hint.height())});
        placed.push_back(item);
    }
    return sizes;
}

}  // namespace

WrappingRowLayout::WrappingRowLayout(double horizontalSpacing, double verticalSpacing,
                                     QWidget* parent)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
    // The flow uses the whole rectangle and subtracts no margins, so the style's default margins
    // are cleared.
    setContentsMargins(0, 0, 0, 0);
}

// QLayout does not delete items its subclass stores. The loop ends when takeAt returns null on the
// empty list.
WrappingRowLayout::~WrappingRowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrappingRowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int WrappingRowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WrappingRowLayout::expandingDirections() const {
    return {};
}

bool WrappingRowLayout::hasHeightForWidth() const {
    return true;
}

int WrappingRowLayout::heightForWidth(int width) const {
    std::vector<QLayoutItem*> placed;
    const WrappingRows rows{m_horizontalSpacing, m_verticalSpacing};
    // Rounded up: two rows 20 high with a spacing of 4.5 need 44.5, and 44 would be too short for
    // them.
    return int(
        std::ceil(rows.sizeThatFits(visibleItemSizes(m_items, placed), double(width)).height));
}

QSize WrappingRowLayout::sizeHint() const {
    std::vector<QLayoutItem*> placed;
    const WrappingRows rows{m_horizontalSpacing, m_verticalSpacing};
    const auto size = rows.sizeThatFits(visibleItemSizes(m_items, placed), std::nullopt);
    return {int(std::ceil(size.width)), int(std::ceil(size.height))};
}

QSize WrappingRowLayout::minimumSize() const {
    // As narrow as the widest single widget; wrapping takes care of the rest.
    QSize minimum;
    // Takes the larger of each dimension separately: hints of 80x20 and 50x30 give 80x30.
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) minimum = minimum.expandedTo(item->sizeHint());
    return minimum;
}

void WrappingRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    std::vector<QLayoutItem*> placed;
    const auto sizes = visibleItemSizes(m_items, placed);
    const WrappingRows rows{m_horizontalSpacing, m_verticalSpacing};
    const auto points =
        rows.placements(sizes, {double(rect.x()), double(rect.y())}, double(rect.width()));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // Centring can give halves: an item 17 high in a row 20 high sits 1.5 down, so positions
        // are rounded. Sizes came from whole-number hints, so their casts lose nothing.
        placed[i]->setGeometry(
            QRect(QPoint(int(std::lround(points[i].x)), int(std::lround(points[i].y))),
                  QSize(int(sizes[i].width), int(sizes[i].height))));
    }
}

}  // namespace vexelo
