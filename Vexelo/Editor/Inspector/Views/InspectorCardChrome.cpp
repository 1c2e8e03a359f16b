#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/UI/Kit/KelvarPainter.h"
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

// The "Unavailable" capsule: caption semibold in the focus colour on the soft active colour.
class UnavailableBadge : public QLabel {
public:
    explicit UnavailableBadge(QWidget* parent) : QLabel(QStringLiteral("Unavailable"), parent) {
        setObjectName("unavailableBadge");
        QFont font = kelvarCaptionFont();
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setContentsMargins(8, 4, 8, 4);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bindKelvarLabelColor(this, &KelvarPalette::focusRing);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kelvarColorAtOpacity(kelvarTheme(this).controlActiveSoft, 0.5));
            const double radius = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

// A card's title: subheadline, semibold, in the inherited text colour.
QLabel* cardTitleLabel(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName("inspectorCardTitle");
    label->setFont(kelvarSubheadlineFont());
    // A long title takes a second line in a narrow inspector rather than widening the card.
    label->setWordWrap(true);
    return label;
}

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
    const QRectF bounds(rect());
    const double r = m_cornerRadius;
    // The kit's panel surfaces and faint outline. Its drop shadows are left out: cards sit a few
    // points apart in a scrolled column, with no room around them for an 18-point shadow.
    const QPainterPath panel = kelvarContinuousRoundedRect(bounds, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.94));
    painter.drawPath(panel);
    painter.setBrush(kelvarColorAtOpacity(palette.surfaceSecondary, 0.22));
    painter.drawPath(panel);
    painter.setBrush(kelvarColorAtOpacity(palette.surfaceSecondary, 0.16));
    painter.drawPath(kelvarContinuousRoundedRect(bounds.adjusted(1, 1, -1, -1), r));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kelvarColorAtOpacity(palette.glassStroke, 0.18), 0.5));
    painter.drawPath(kelvarContinuousRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), r));
    // Kept inside the widget, which clips what lies past its edge.
    painter.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.22), 0.9, Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(kelvarContinuousRoundedRect(bounds.adjusted(0.45, 0.45, -0.45, -0.45), r));
}

QWidget* inspectorCardHeader(const QString& title, const std::optional<QString>& subtitle,
                             QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(cardTitleLabel(title, header));
    if (subtitle) {
        QLabel* subtitleLabel = makeKelvarCaption(*subtitle, &KelvarPalette::textSecondary, header);
        subtitleLabel->setObjectName("inspectorCardSubtitle");
        column->addWidget(subtitleLabel);
    }
    return header;
}

InspectorCardChrome* inspectorUnavailableCard(const QString& title, const QString& message,
                                              QWidget* parent) {
    auto* card = new InspectorCardChrome(9, parent);
    card->setObjectName("unavailableCard");
    QVBoxLayout* column = card->contentLayout();
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addWidget(cardTitleLabel(title, card));
    QLabel* messageLabel = makeKelvarCaption(message, &KelvarPalette::textSecondary, card);
    messageLabel->setObjectName("unavailableMessage");
    column->addWidget(messageLabel);
    auto* badge = new UnavailableBadge(card);
    column->addWidget(badge, 0, Qt::AlignLeft);
    return card;
}

QWidget* inspectorGroupLabel(const QString& label, const std::optional<QString>& detail,
                             QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* name = makeKelvarCaption(label, &KelvarPalette::textSecondary, group);
    name->setObjectName("inspectorGroupLabelText");
    QFont nameFont = kelvarCaptionFont();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    column->addWidget(name);
    if (detail) {
        QLabel* more = makeKelvarCaption(*detail, &KelvarPalette::textMuted, group);
        more->setObjectName("inspectorGroupLabelDetail");
        QFont smaller = kelvarCaptionFont();
        smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() - 1));
        more->setFont(smaller);
        column->addWidget(more);
    }
    return group;
}

}  // namespace vexelo
