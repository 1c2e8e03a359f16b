#pragma once

// A layout that flows its widgets left to right and wraps to a new row when the next one no
// longer fits; every widget keeps its size hint. Its height depends on its width.

#include <QLayout>
#include <QList>

namespace vexelo {

class WrappingRowLayout : public QLayout {
public:
    WrappingRowLayout(double horizontalSpacing, double verticalSpacing, QWidget* parent = nullptr);
    ~WrappingRowLayout() override;

    double horizontalSpacing() const { return m_horizontalSpacing; }
    double verticalSpacing() const { return m_verticalSpacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    double m_horizontalSpacing;
    double m_verticalSpacing;
    QList<QLayoutItem*> m_items;
};

}  // namespace vexelo
