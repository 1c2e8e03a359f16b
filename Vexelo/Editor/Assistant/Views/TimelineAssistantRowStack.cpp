/*
 * Stacks widgets in a column and remembers each one's height, so that a change costs one
 * measurement instead of a full layout. setRows and markChanged only record what is out of date,
 * and placeRows measures those rows and moves what lies below. Rows report their own changes
 * through the event filter, which posts one LayoutRequest to the column for any number of them.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantRowStack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

namespace vexelo {

TimelineAssistantRowStack::TimelineAssistantRowStack(int spacing, QWidget* parent)
    : QWidget(parent), m_spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TimelineAssistantRowStack::setRows(const std::vector<QWidget*>& rows) {
    // The same list does nothing, even if a row's content changed; that goes through markChanged
    // or the event filter.
    if (rows == m_rows) return;
    std::vector<int> heights(rows.size(), 0);
    std::vector<char> changed(rows.size(), 1);
    std::unordered_map<const QObject*, std::size_t> index;
    index.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QWidget* row = rows[i];
        index.emplace(row, i);
        auto known = m_index.find(row);
        // A row that stays keeps its height and its changed mark, so reordering measures nothing.
        if (known != m_index.end()) {
            heights[i] = m_heights[known->second];
            changed[i] = m_changed[known->second];
            continue;
        }
        if (row->parentWidget() != this) row->setParent(this);
        row->installEventFilter(this);
        row->show();
    }
    // Rows left out must still be alive here; delete them only after this call.
    for (QWidget* old : m_rows)
        if (!index.count(old)) old->removeEventFilter(this);
    m_rows = rows;
    m_heights = std::move(heights);
    m_changed = std::move(changed);
    m_index = std::move(index);
    // A row that moved up or down is placed again even if its height stays.
    m_total = -1;
}

void TimelineAssistantRowStack::markChanged(QWidget* row) {
    auto found = m_index.find(row);
    if (found != m_index.end()) m_changed[found->second] = 1;
}

int TimelineAssistantRowStack::rowHeight(QWidget* row, int width) const {
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

void TimelineAssistantRowStack::placeRows() {
    // Cleared first, so a row that changes while being placed can schedule another pass.
    m_placingPending = false;
    const int w = width();
    std::size_t first = m_rows.size();
    if (w != m_width) {
        std::fill(m_changed.begin(), m_changed.end(), 1);
        m_width = w;
        first = 0;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_changed[i]) continue;
        m_changed[i] = 0;
        const int h = rowHeight(m_rows[i], w);
        ++m_measured;
        // Rows above the first changed height stay put. With spacing 12 and heights 40, 60, 30, a
        // second row growing to 80 moves the third from 124 to 144.
        if (h != m_heights[i] || m_total < 0) first = std::min(first, i);
        m_heights[i] = h;
    }
    if (m_total < 0) first = 0;
    int y = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i >= first) {
            const QRect place(0, y, w, m_heights[i]);
            if (m_rows[i]->geometry() != place) m_rows[i]->setGeometry(place);
        }
        y += m_heights[i] + (i + 1 < m_rows.size() ? m_spacing : 0);
    }
    if (y != m_total) {
        m_total = y;
        updateGeometry();
    }
}

int TimelineAssistantRowStack::heightForWidth(int width) const {
    if (width == m_width && m_total >= 0 &&
        std::find(m_changed.begin(), m_changed.end(), 1) == m_changed.end())
        return m_total;
    // At the placed width only the changed rows are measured; at another (the list is being
    // resized) every row is.
    int y = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool known = width == m_width && !m_changed[i];
        y += (known ? m_heights[i] : rowHeight(m_rows[i], width)) +
             (i + 1 < m_rows.size() ? m_spacing : 0);
    }
    return y;
}

QSize TimelineAssistantRowStack::sizeHint() const {
    // Before the first placing there is no width yet, so 320 stands in.
    const int w = m_width > 0 ? m_width : 320;
    return {w, heightForWidth(w)};
}

QSize TimelineAssistantRowStack::minimumSizeHint() const {
    return {0, 0};
}

void TimelineAssistantRowStack::schedulePlacing() {
    if (m_placingPending) return;
    m_placingPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool TimelineAssistantRowStack::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        placeRows();
        return true;
    }
    return QWidget::event(event);
}

bool TimelineAssistantRowStack::eventFilter(QObject* watched, QEvent* event) {
    // A row whose content changed asks for a new layout; measure it once that layout is done.
    if (event->type() == QEvent::LayoutRequest) {
        auto found = m_index.find(watched);
        if (found != m_index.end()) {
            m_changed[found->second] = 1;
            // Posted rather than called, so it runs after the row has handled this event.
            schedulePlacing();
        }
    }
    // The row must still get its event.
    return false;
}

void TimelineAssistantRowStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A change of height alone is usually the answer to updateGeometry above; placing again would
    // gain nothing.
    if (event->size().width() != m_width) placeRows();
}

}  // namespace vexelo
