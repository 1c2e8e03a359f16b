#pragma once

// The column of an inspector page: its cards from the top, each given the height it needs at
// the page's width (wrapped lines counted), and any room to spare below the last one. The page's
// minimum height follows its width, so no host squeezes the cards. A box layout's own top
// alignment holds the column to its size hint instead, which takes no account of wrapped lines,
// and a box layout's minimum counts a wrapped text as a line or two.

#include <QVBoxLayout>

namespace vexelo {

class InspectorPageLayout : public QVBoxLayout {
public:
    explicit InspectorPageLayout(QWidget* page);

    void setGeometry(const QRect& rect) override;

    // The height the cards need at `width`, margins counted.
    int neededHeight(int width) const;
};

}  // namespace vexelo
