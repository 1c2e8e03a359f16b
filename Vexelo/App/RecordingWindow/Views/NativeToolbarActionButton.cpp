/*
 * Keeps a push button's whole look and its action replaceable in one call, and lets a highlight
 * ring be laid on separately. Both routes end in applyLook(), which composes the style sheet from
 * the stored colours, so a ring set earlier survives the next update.
 */
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"

#include <QFont>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <algorithm>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo {

int nativeToolbarSymbolPixels(const QFont& font) {
    // The floor of 1 keeps the icon from being asked for at no size.
    return std::max(1, QFontInfo(font).pixelSize());
}

NativeToolbarActionButton::NativeToolbarActionButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    pointerCursor(this, PointerCursorKind::pointingHand);
    connect(this, &QPushButton::clicked, this, [this] {
        // Connected once and read at click time, so update() need not reconnect. An empty function
        // would throw when called, hence the test.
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
    // Stored before applyLook(), which reads them.
    m_label = labelColor;
    m_background = backgroundColor;
    applyLook();
    setEnabled(isEnabled);
    // Dimmed while disabled; drawn straight otherwise, as an effect renders the button apart.
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (isEnabled) {
        // Removing the effect also deletes it, as the widget owns it; the next disabling makes a
        // new one.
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

void NativeToolbarActionButton::setHighlight(std::optional<QColor> color) {
    // An unchanged ring skips the costly new style sheet.
    if (m_highlight == color) return;
    m_highlight = color;
    applyLook();
}

void NativeToolbarActionButton::applyLook() {
    // The ring takes the border's place and the padding gives back its width: the button keeps
    // its size.
    const QString border =
        m_highlight ? QStringLiteral("2px solid ") + m_highlight->name(QColor::HexArgb)
                    : QStringLiteral("1px solid ") + m_label.darker(130).name(QColor::HexArgb);
    // Border and padding add up the same either way: 2 + 9 = 1 + 10 across, 2 + 2 = 1 + 3 down.
    const QString padding = m_highlight ? QStringLiteral("2px 9px") : QStringLiteral("3px 10px");
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3;"
                                 " border-radius: 6px; padding: %4; }")
                      .arg(m_label.name(QColor::HexArgb), m_background.name(QColor::HexArgb),
                           border, padding));
}

QSize NativeToolbarActionButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    size.setWidth(size.width() + 8);
    return size;
}

}  // namespace vexelo
