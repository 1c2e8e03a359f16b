#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"

#include <QFont>
#include <QGraphicsOpacityEffect>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo {

NativeToolbarActionButton::NativeToolbarActionButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    pointerCursor(this, PointerCursorKind::pointingHand);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action) m_action();
    });
}

void NativeToolbarActionButton::update(const QString& title, const QString& symbolName,
                                       const QColor& labelColor, const QColor& backgroundColor,
                                       bool isEnabled, std::function<void()> action) {
    m_action = std::move(action);
    setText(title);
    setAccessibleName(title);
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setIcon(kelvarSymbolIcon(symbolName, labelColor, 14));
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 3px 10px; }")
                      .arg(labelColor.name(QColor::HexArgb), backgroundColor.name(QColor::HexArgb),
                           labelColor.darker(130).name(QColor::HexArgb)));
    setEnabled(isEnabled);
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!opacity) {
        opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity);
    }
    opacity->setOpacity(isEnabled ? 1.0 : 0.72);
    updateGeometry();
}

QSize NativeToolbarActionButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    size.setWidth(size.width() + 8);
    return size;
}

}  // namespace vexelo
