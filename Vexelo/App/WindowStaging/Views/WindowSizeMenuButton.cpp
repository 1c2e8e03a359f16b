/*
 * Shows a window's size as a capsule-shaped button whose menu offers the resize presets. setWindow
 * stores a frame, a size and the screens, and rebuild turns them into the title and the menu items
 * through the staging text functions. Choosing an item emits presetChosen and resizes nothing
 * here. Painting is wholly custom and draws from the text, the enabled state and the selected
 * flag. qtStagingScreens builds the screen list in the order the staging geometry relies on.
 */
#include "Vexelo/App/WindowStaging/Views/WindowSizeMenuButton.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int menuWidth = 150;

CaptureSourceRect rectOf(const QRect& r) {
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

}  // namespace

std::vector<StagingScreen> qtStagingScreens() {
    std::vector<StagingScreen> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    // The primary screen must come first, because primaryScreenHeight takes the first entry's
    // height for flipping frames. Without a primary screen, Qt's own order stands.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (QScreen* screen : all)
        screens.push_back(
            {std::nullopt, rectOf(screen->geometry()), rectOf(screen->availableGeometry())});
    return screens;
}

WindowSizeMenuButton::WindowSizeMenuButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(QStringLiteral("Window size"));
    setFixedWidth(menuWidth);
    setMenu(new QMenu(this));
    rebuild();
}

void WindowSizeMenuButton::setWindow(const CaptureSourceRect& frame, WindowResizeSize currentSize,
                                     std::vector<StagingScreen> screens) {
    m_frame = frame;
    m_currentSize = currentSize;
    m_screens = std::move(screens);
    rebuild();
}

void WindowSizeMenuButton::setRowSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void WindowSizeMenuButton::rebuild() {
    const QString title =
        QString::fromStdString(windowSizeMenuTitle(m_frame, m_currentSize, m_screens));
    setText(title);
    setToolTip(title);
    QMenu* items = menu();
    // Clearing deletes the menu's own old actions and their connections with them, so repeated
    // rebuilds do not pile up items.
    items->clear();
    for (const WindowResizePreset preset : windowResizePresets) {
        QAction* action = items->addAction(
            QString::fromStdString(windowSizeMenuItemTitle(preset, m_frame, m_screens)));
        connect(action, &QAction::triggered, this, [this, preset] { Q_EMIT presetChosen(preset); });
    }
    update();
}

void WindowSizeMenuButton::paintEvent(QPaintEvent*) {
    const KelvarPalette& palette = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);

    QFont font = this->font();
    // pointSizeF is -1 for a font sized in pixels; the floor of 7 covers that case as well as very
    // small fonts.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() * 0.85));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString chevron = QStringLiteral("\u2304");
    const int spacing = 6;
    const int chevronWidth = metrics.horizontalAdvance(chevron);
    // The 20 is the padding of 10 on each side that textArea takes off again. With a width of 150
    // and a chevron 8 wide, the title gets 150 - 20 - 6 - 8 = 116 before it is elided.
    const int available = width() - 20 - spacing - chevronWidth;
    const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max(0, available));
    const int contentWidth = metrics.horizontalAdvance(title) + spacing + chevronWidth;
    // The capsule shrinks to its content but never grows past the widget; the half-pixel inset
    // keeps the thin border from being cut off at the edges.
    const QRectF capsule(0.5, 0.5, std::min(width() - 1, contentWidth + 20), height() - 1);

    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QColor fill = palette.surfacePrimary;
    fill.setAlphaF(m_selected ? 0.34 : 0.22);
    painter.fillPath(path, fill);
    QColor border = palette.separator;
    border.setAlphaF(0.22);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(path);

    painter.setPen(m_selected ? palette.textPrimary : palette.textSecondary);
    const QRectF textArea = capsule.adjusted(10, 0, -10, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, chevron);
}

}  // namespace vexelo
