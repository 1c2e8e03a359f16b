#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The card's height is measured at the card's width, with the height its wrapped rows need there.
// A column aligned to the leading edge is as wide as its widest row, and one aligned to the top as
// tall as its rows' size hints: either way wrapped rows (text, a wrapping row of toggles) got less
// room than the card made for them and were clipped. So a column that holds wrapped rows spans
// the card's width, and the column takes, from the top, the height its rows need at that width.
class InspectorCardColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    Qt::Orientations expandingDirections() const override {
        Qt::Orientations directions = QVBoxLayout::expandingDirections();
        if (hasHeightForWidth()) directions |= Qt::Horizontal;
        return directions;
    }

    void setGeometry(const QRect& rect) override {
        const int needed =
            hasHeightForWidth() ? totalHeightForWidth(rect.width()) : totalSizeHint().height();
        QRect column = rect;
        column.setHeight(std::min(rect.height(), needed));
        QVBoxLayout::setGeometry(column);
    }
};

}  // namespace

InspectorCardChrome::InspectorCardChrome(double cornerRadius, QWidget* parent)
    : QFrame(parent), m_cornerRadius(cornerRadius), m_layout(new InspectorCardColumn(this)) {
    m_layout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_layout->setSpacing(contentSpacing);
    // At the top: see InspectorCardColumn::setGeometry.
    m_layout->setAlignment(Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InspectorCardChrome::paintEvent(QPaintEvent*) {
    const KelvarPalette palette = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius,
                        m_cornerRadius);
    painter.fillPath(path, palette.surfacePrimary);
    painter.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.5), 1));
    painter.drawPath(path);
}

QWidget* inspectorCardHeader(const QString& title, const std::optional<QString>& subtitle,
                             QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName("inspectorCardTitle");
    titleLabel->setFont(kelvarSubheadlineFont());
    column->addWidget(titleLabel);
    if (subtitle) {
        QLabel* subtitleLabel = makeKelvarCaption(*subtitle, &KelvarPalette::textSecondary, header);
        subtitleLabel->setObjectName("inspectorCardSubtitle");
        column->addWidget(subtitleLabel);
    }
    return header;
}

}  // namespace vexelo
