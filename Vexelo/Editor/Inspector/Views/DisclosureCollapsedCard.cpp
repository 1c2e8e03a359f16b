/*
 * Shows a closed settings card as one large button: a header, a "Show" mark and an optional
 * summary. A left click released inside it, or a screen reader's press, emits expandRequested();
 * the card doesn't expand itself but leaves that to whoever listens. Pointer entry and exit set
 * one hover flag, which is passed to the mark and read again in painting to strengthen the tint
 * and outline. The first card built also installs the accessibility factory that gives such cards
 * their button role.
 */
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/Views/DisclosureAffordance.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The whole collapsed card is the button that expands it, for a screen reader too.
class DisclosureCollapsedCardAccessible : public QAccessibleWidget {
public:
    explicit DisclosureCollapsedCardAccessible(QWidget* card)
        : QAccessibleWidget(card, QAccessible::Button) {}

    QStringList actionNames() const override {
        // Puts press first, ahead of whatever actions the base class offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Expanding replaces the card: the caller's request returns first.
        auto* card = static_cast<DisclosureCollapsedCard*>(widget());
        // The card is also the context object, so Qt drops the queued call if the card is
        // destroyed before it runs.
        QMetaObject::invokeMethod(
            card, [card] { emit card->expandRequested(); }, Qt::QueuedConnection);
    }

    // The card has no shortcut of its own to announce.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt offers the factory objects of many classes, so anything else must get null to let other
// factories answer. The name compared is the meta-object's, namespace included: renaming or moving
// the class without changing this text would lose the button role.
QAccessibleInterface* disclosureCollapsedCardFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vexelo::DisclosureCollapsedCard") && object &&
        object->isWidgetType())
        return new DisclosureCollapsedCardAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

DisclosureCollapsedCard::DisclosureCollapsedCard(const QString& title,
                                                 const std::optional<QString>& subtitle,
                                                 const std::optional<QString>& summary,
                                                 QWidget* parent)
    : InspectorCardChrome(9, parent) {
    // A local static runs its initialiser once per process, so later cards skip the installation.
    // The constructor is early enough, as no interface can be asked for before a card exists.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(disclosureCollapsedCardFactory);
        return true;
    }();
    (void)accessibleInstalled;
    contentLayout()->setContentsMargins(14, 12, 14, 12);
    contentLayout()->setSpacing(10);
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The stretch of 1 gives the header all spare width and keeps the mark at the right edge.
    row->addWidget(inspectorCardHeader(title, subtitle, line), 1, Qt::AlignTop);
    m_affordance = new DisclosureAffordance(QStringLiteral("chevron.down.circle.fill"),
                                            QStringLiteral("Show"), line);
    row->addWidget(m_affordance, 0, Qt::AlignTop);
    contentLayout()->addWidget(line);
    m_summary = makeKelvarCaption({}, &KelvarPalette::textSecondary, this);
    m_summary->setObjectName("disclosureSummary");
    m_summary->setWordWrap(true);
    contentLayout()->addWidget(m_summary);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    kelvarTooltip(this, QStringLiteral("Expand %1 settings.").arg(title), std::nullopt,
                  std::nullopt, Qt::AlignTop);
    // Comes after the label is made, since setSummary() writes to it without a test.
    setSummary(summary);
}

QString DisclosureCollapsedCard::summary() const {
    return m_summary->text();
}

// No summary hides the label, so the layout reserves no row for it. A present but empty string
// still counts as a summary and leaves the label visible.
void DisclosureCollapsedCard::setSummary(const std::optional<QString>& summary) {
    m_summary->setText(summary.value_or(QString()));
    m_summary->setVisible(summary.has_value());
}

void DisclosureCollapsedCard::mouseReleaseEvent(QMouseEvent* event) {
    // Tested on release, so dragging off the card before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit expandRequested();
    InspectorCardChrome::mouseReleaseEvent(event);
}

void DisclosureCollapsedCard::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    // The mark ignores the mouse and can't notice the pointer itself, so it is told here and in
    // leaveEvent().
    m_affordance->setHovered(true);
    update();
    InspectorCardChrome::enterEvent(event);
}

void DisclosureCollapsedCard::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_affordance->setHovered(false);
    update();
    InspectorCardChrome::leaveEvent(event);
}

void DisclosureCollapsedCard::paintEvent(QPaintEvent* event) {
    // The base card is painted first; the translucent fill and outline below go over it.
    InspectorCardChrome::paintEvent(event);
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = cornerRadius();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme.surfaceSecondary, m_hovered ? 0.24 : 0.14));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    const double line = m_hovered ? 1.2 : 1.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, m_hovered ? 0.28 : 0.14), line));
    // Half the pen's width in on each side keeps the whole stroke inside the card: 0.6 for the
    // hovered 1.2 line, 0.5 for the normal one.
    painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2),
                            radius, radius);
}

}  // namespace vexelo
