/*
 * Each geometry pass works out the height needed at the given width, raises or lowers the page's
 * minimum to it, and lays the cards out in no more than that.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"

#include <QWidget>
#include <algorithm>

namespace vexelo {

InspectorPageLayout::InspectorPageLayout(QWidget* page) : QVBoxLayout(page) {}

int InspectorPageLayout::neededHeight(int width) const {
    const int height = hasHeightForWidth()
                           ? std::max(heightForWidth(width), minimumHeightForWidth(width))
                           : sizeHint().height();
    return std::max(height, minimumSize().height());
}

void InspectorPageLayout::setGeometry(const QRect& rect) {
    const int needed = neededHeight(rect.width());
    // Asks the host again with the new minimum; the width, which that minimum follows, stays.
    if (QWidget* page = parentWidget(); page && page->minimumHeight() != needed)
        page->setMinimumHeight(needed);
    // With 900 available and 430 needed, the cards get 430 and 470 stays empty below.
    QVBoxLayout::setGeometry(
        QRect(rect.topLeft(), QSize(rect.width(), std::min(rect.height(), needed))));
}

}  // namespace vexelo
