#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"

#include <QFont>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <algorithm>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo {

int nativeToolbarSymbolPixels(const QFont& font) {
    return std::max(1, QFontInfo(font).pixelSize());
}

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
    // The symbol stands at the title's size, as a symbol set in the system font does.
    const int symbolPixels = nativeToolbarSymbolPixels(font);
    setIconSize(QSize(symbolPixels, symbolPixels));
    setIcon(kelvarSymbolIcon(symbolName, labelColor, symbolPixels));
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 3px 10px; }")
                      .arg(labelColor.name(QColor::HexArgb), backgroundColor.name(QColor::HexArgb),
                           labelColor.darker(130).name(QColor::HexArgb)));
    setEnabled(isEnabled);
    // Dimmed while disabled; drawn straight otherwise, as an effect renders the button apart.
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (isEnabled) {
        if (opacity) setGraphicsEffect(nullptr);
    } else {
        if (!opacity) {
            opacity = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(opacity);
        }
        opacity->setOpacity(0.72);
    }
    updateGeometry();
}

QSize NativeToolbarActionButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    size.setWidth(size.width() + 8);
    return size;
}

}  // namespace vexelo
