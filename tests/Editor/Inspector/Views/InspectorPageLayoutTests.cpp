#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "../../Features/ViewsTestApplication.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"

namespace vexelo {
namespace inspector_page_layout_tests {

class InspectorPageLayoutTests : public ViewsTest {};

// A page of a title and a long wrapped hint, which at a narrow width needs more lines than its
// size hint counts.
struct Page {
    explicit Page(bool inspectorLayout) {
        QVBoxLayout* column =
            inspectorLayout ? new InspectorPageLayout(&widget) : new QVBoxLayout(&widget);
        if (!inspectorLayout) column->setAlignment(Qt::AlignTop);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title = new QLabel("Hint", &widget);
        hint = new QLabel(QString("Drag a colour stop along the track, or press the plus key to "
                                  "add one where the gradient needs another turn. ")
                              .repeated(3),
                          &widget);
        hint->setWordWrap(true);
        column->addWidget(title);
        column->addWidget(hint);
    }
    QWidget widget;
    QLabel* title = nullptr;
    QLabel* hint = nullptr;
};

void layOut(QWidget& widget, int width, int height) {
    widget.resize(width, height);
    widget.show();
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

TEST_F(InspectorPageLayoutTests, WrappedLinesGetTheirHeightAtTheTopOfAnyHost) {
    // The fault shown: a top-aligned box holds the hint to its size hint at a narrow width.
    {
        Page aligned(false);
        layOut(aligned.widget, 180, 900);
        ASSERT_LT(aligned.hint->height(), aligned.hint->heightForWidth(aligned.hint->width()));
    }
    // Taller, exact and shorter hosts: the hint gets its lines, from the top, and the page's
    // minimum follows its width, so a short host is made to give the room.
    for (const int height : {900, 0, 40})
        for (const int width : {180, 260, 320}) {
            Page page(true);
            layOut(page.widget, width, height);
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            EXPECT_EQ(page.widget.width(), width);
            EXPECT_EQ(page.title->y(), 0);
            EXPECT_GE(page.hint->height(), page.hint->heightForWidth(page.hint->width()));
            EXPECT_EQ(page.hint->y(), page.title->height() + 14);
            EXPECT_EQ(page.widget.minimumHeight(), page.hint->geometry().bottom() + 1);
            EXPECT_GE(page.widget.height(), page.widget.minimumHeight());
        }
}

}  // namespace inspector_page_layout_tests
}  // namespace vexelo
