/*
 * A titled row around a slide toggle, which alone holds the on or off state. A click recolours the
 * row and then emits switched(), while setOn() brings in a value from outside and emits nothing
 * itself. Both paths end in tint(), which derives the title's and symbol's colour from the toggle.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {
constexpr int symbolPoints = 14;
}

InspectorSlideToggleRow::InspectorSlideToggleRow(const QString& label, const QString& symbol,
                                                 const QString& helpText, SwitchPlace place,
                                                 QWidget* parent)
    : QWidget(parent),
      m_toggle(new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::regular, this)),
      m_symbol(new QLabel(this)),
      m_label(new QLabel(label, this)),
      m_symbolName(symbol) {
    setObjectName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (place == SwitchPlace::leading) row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    QFont headline = m_label->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_label->setFont(headline);
    // A long title takes a second line in a narrow inspector rather than widening the row.
    m_label->setWordWrap(true);
    auto* title = new QHBoxLayout;
    title->setSpacing(5);
    if (!symbol.isEmpty()) title->addWidget(m_symbol, 0, Qt::AlignVCenter);
    // Without a symbol the label is in no layout but is still a child of the row, so it has to be
    // hidden explicitly.
    m_symbol->setVisible(!symbol.isEmpty());
    title->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addLayout(title, 1);
    if (place == SwitchPlace::trailing) row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    m_toggle->setAccessibleName(label);
    kelvarTooltip(this, helpText, std::nullopt, std::nullopt, Qt::AlignTop);
    connect(m_toggle, &KelvarPhysicalSlideToggle::clicked, this, [this](bool on) {
        // The row already shows its new colour when listeners run, and they may call setOn() in
        // turn.
        tint();
        emit switched(on);
    });
    tint();
}

bool InspectorSlideToggleRow::isOn() const {
    return m_toggle->isOn();
}

// The toggle is left untouched when it already has the value, but the colours are always renewed,
// which also picks up a changed theme.
void InspectorSlideToggleRow::setOn(bool on) {
    if (m_toggle->isOn() != on) m_toggle->setOn(on);
    tint();
}

void InspectorSlideToggleRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) tint();
}

// The theme is looked up at each call and not kept. The symbol's colour is part of its pixmap, so
// a new ink means drawing the pixmap again, whereas the title only needs its palette changed.
void InspectorSlideToggleRow::tint() {
    const KelvarPalette& theme = kelvarTheme(this);
    const QColor ink = m_toggle->isOn() ? theme.physicalControlAccent : theme.textSecondary;
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_label->setPalette(palette);
    if (!m_symbolName.isEmpty())
        m_symbol->setPixmap(
            kelvarSymbolIcon(m_symbolName, ink, symbolPoints).pixmap(symbolPoints, symbolPoints));
}

}  // namespace vexelo
