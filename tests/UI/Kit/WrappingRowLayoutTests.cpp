/*
 * Checks row wrapping on real widgets: three children with fixed size hints share one layout,
 * which is asked for its preferred size and its height at a width, and then places them at two
 * widths.
 */
#include <QWidget>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/WrappingRowLayout.h"

namespace vexelo {
namespace wrapping_row_layout_tests {

class FixedSizeWidget : public QWidget {
public:
    FixedSizeWidget(QSize size, QWidget* parent) : QWidget(parent), m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

class WrappingRowLayoutTests : public UITest {};

TEST_F(WrappingRowLayoutTests, WrapsWidgetsAtTheirOwnSize) {
    QWidget host;
    auto* layout = new WrappingRowLayout(10, 4, &host);
    auto* a = new FixedSizeWidget({40, 20}, &host);
    auto* b = new FixedSizeWidget({50, 30}, &host);
    auto* c = new FixedSizeWidget({30, 10}, &host);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);

    EXPECT_EQ(layout->sizeHint(), QSize(140, 30));
    // At 99 the first two do not fit together, as 40 + 10 + 50 is 100. The rows are 20 and 30 high
    // with 4 between them: 54.
    EXPECT_EQ(layout->heightForWidth(99), 54);
    layout->setGeometry(QRect(0, 0, 99, 54));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(0, 24, 50, 30));
    // The widget sits at the bottom of its row: 24 + 30 - 10 gives 34.
    EXPECT_EQ(c->geometry(), QRect(60, 34, 30, 10));

    layout->setGeometry(QRect(0, 0, 200, 30));
    EXPECT_EQ(c->geometry(), QRect(110, 10, 30, 10)) << "one row when wide enough";
}

}  // namespace wrapping_row_layout_tests
}  // namespace vexelo
