#pragma once

// The column of the conversation's rows. A box layout asks every row for its height whenever one
// row is added; this column keeps each row's height and measures again only the rows that were
// added or changed (or all of them when its width changes), so adding a message to a long
// conversation costs what adding one to a short one does.

#include <QWidget>
#include <unordered_map>
#include <vector>

namespace vexelo {

class TimelineAssistantRowStack : public QWidget {
public:
    explicit TimelineAssistantRowStack(int spacing, QWidget* parent = nullptr);

    // The rows in order; new ones become children of the column. Rows left out are no longer
    // placed (their owner deletes them).
    void setRows(const std::vector<QWidget*>& rows);
    const std::vector<QWidget*>& rows() const { return m_rows; }
    // The row's content changed: its height is measured at the next placing.
    void markChanged(QWidget* row);
    // Measures the changed rows and places every row whose place moved.
    void placeRows();
    // How many row heights were measured since the column was made.
    int measuredRows() const { return m_measured; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight(QWidget* row, int width) const;
    void schedulePlacing();

    int m_spacing;
    std::vector<QWidget*> m_rows;
    std::vector<int> m_heights;
    std::vector<char> m_changed;
    std::unordered_map<const QObject*, std::size_t> m_index;
    int m_width = -1;
    int m_total = 0;
    int m_measured = 0;
    bool m_placingPending = false;
};

}  // namespace vexelo
