#include "Vexelo/Editor/Inspector/Views/InspectorTabRail.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/Views/InspectorTabShapes.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

class InspectorTabButton : public QAbstractButton {
public:
    InspectorTabButton(InspectorTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab) {
        const QString title =
            QString::fromUtf8(inspectorTabTitle(tab).data(), int(inspectorTabTitle(tab).size()));
        setAccessibleName(title);
        setObjectName(QString::fromUtf8(rawValue(tab).data(), int(rawValue(tab).size())));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(InspectorTabRail::railWidth, InspectorTabRail::tabHeight);
        setAttribute(Qt::WA_Hover);
        kelvarTooltip(this, title, std::nullopt, std::nullopt, Qt::AlignVCenter | Qt::AlignRight);
    }

    InspectorTab tab() const { return m_tab; }
    std::function<void(bool)> onHoverChange;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter && onHoverChange) onHoverChange(true);
        if (e->type() == QEvent::HoverLeave && onHoverChange) onHoverChange(false);
        return QAbstractButton::event(e);
    }

    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tabRect = QRectF(rect()).adjusted(4, 2, 0, -2);
        if (isChecked()) {
            painter.fillPath(leftRoundedTabShape(tabRect, 10), theme.surfacePrimary);
            painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.4), 0.5));
            painter.drawPath(leftRoundedTabOpenStrokeShape(tabRect, 10));
        } else if (underMouse()) {
            painter.fillPath(leftRoundedTabShape(tabRect, 10),
                             kelvarColorAtOpacity(theme.surfaceSecondary, 0.5));
        }
        const QColor ink = isChecked() ? theme.controlActive : theme.iconSecondary;
        const std::string_view symbol = inspectorTabSymbolName(m_tab);
        const QString symbolName = QString::fromUtf8(symbol.data(), int(symbol.size()));
        const QRectF iconRect(tabRect.center().x() - 9, tabRect.center().y() - 9, 18, 18);
        if (hasKelvarSymbol(symbolName)) {
            paintKelvarSymbol(painter, iconRect, symbolName, ink);
        } else {
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(tabRect, Qt::AlignCenter, accessibleName().left(2));
        }
    }

private:
    InspectorTab m_tab;
};

}  // namespace

InspectorTabRail::InspectorTabRail(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Inspector tabs"));
    setFixedWidth(railWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (InspectorTab tab : allInspectorTabs()) {
        auto* button = new InspectorTabButton(tab, this);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            if (onSelect) onSelect(tab);
        });
        button->onHoverChange = [this, tab](bool entered) {
            if (onHover) onHover(entered ? std::optional(tab) : std::nullopt);
        };
        layout->addWidget(button);
        m_buttons[tab] = button;
    }
    layout->addStretch(1);
}

void InspectorTabRail::setTabs(const std::function<bool(InspectorTab)>& isAvailable,
                               InspectorTab selected) {
    for (auto& [tab, widget] : m_buttons) {
        auto* button = static_cast<InspectorTabButton*>(widget);
        button->setVisible(!isAvailable || isAvailable(tab));
        button->setChecked(tab == selected);
        button->update();
    }
}

QWidget* InspectorTabRail::button(InspectorTab tab) const {
    const auto found = m_buttons.find(tab);
    return found == m_buttons.end() ? nullptr : found->second;
}

}  // namespace vexelo
