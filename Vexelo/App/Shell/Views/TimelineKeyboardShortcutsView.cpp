/*
 * Computes a card layout for a given width and paints from it. The view copies its sections at
 * construction, and geometry() turns them into rectangles for the title, note, section cards, rows
 * and key caps. The size hints, heightForWidth() and paintEvent() all read that one calculation,
 * so measured and drawn positions agree as long as both use the same font helpers and constants.
 * Nothing is cached: each call measures again. The window puts the view in a vertical scroll area.
 */
#include "Vexelo/App/Shell/Views/TimelineKeyboardShortcutsView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include "Vexelo/App/Shell/State/KelvarMenuBarImages.h"
#include "Vexelo/UI/Kit/KelvarCloseWindowShortcut.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Distances in widget coordinates. geometry() builds the rectangles from them and paintEvent()
// mostly just follows, so changing a value here moves measuring and painting together.
constexpr double outerInset = 24;
constexpr double headerSpacing = 6;
constexpr double contentSpacing = 18;
constexpr double sectionSpacing = 12;
constexpr double sectionTitleSpacing = 10;
constexpr double rowHorizontalInset = 14;
constexpr double rowVerticalInset = 10;
// A fixed column makes the actions of all rows start at the same x: 24 + 14 + 150 + 14 = 202.
constexpr double keyColumnWidth = 150;
constexpr double rowSpacing = 14;
constexpr double keyCapHeight = 24;
constexpr double keyCapSpacing = 5;
constexpr double dividerHeight = 1;
constexpr int shortcutsMinimumWidth = 520;
constexpr int shortcutsMinimumHeight = 560;

// Serves as the drawn heading, the window title and the accessible name of both the view and its
// scroll area.
const QString shortcutsTitle = QStringLiteral("Timeline Keyboard Shortcuts");
const QString shortcutsNote =
    QStringLiteral("Shortcuts are ignored while editing text fields or inline key labels.");

// Starts from the application font on each call, so a later change of that font is picked up by
// the next layout or paint.
QFont titleFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(17);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont captionFont(QFont::Weight weight) {
    QFont font = kelvarCaptionFont();
    font.setWeight(weight);
    return font;
}

QFont sectionTitleFont() {
    QFont font = captionFont(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return font;
}

// Takes the fixed-pitch face at the caption's point size. The caption font must be sized in
// points, since pointSizeF() gives -1 for a font sized in pixels. geometry() measures the caps
// with this same font.
QFont keyCapFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(kelvarCaptionFont().pointSizeF());
    font.setWeight(QFont::DemiBold);
    return font;
}

// Height of the text once wrapped at `width`. The 1e6 leaves the height practically unbounded, and
// the lower limit of 1 keeps the rectangle valid for a zero or negative width. paintEvent() must
// draw with the same font and wrap flag, or the lines break elsewhere than measured.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6),
                                                           Qt::TextWordWrap | Qt::AlignLeft, text);
    return bounds.height();
}

}  // namespace

TimelineKeyboardShortcutsView::TimelineKeyboardShortcutsView(QWidget* parent)
    : QWidget(parent), m_sections(timelineKeyboardShortcutSections()) {
    setAccessibleName(shortcutsTitle);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A resizable QScrollArea looks at this flag of the size policy for a widget without a layout;
    // overriding hasHeightForWidth() alone would not make it ask for the height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TimelineKeyboardShortcutsView::Geometry TimelineKeyboardShortcutsView::geometry(int width) const {
    Geometry g;
    // Widths below 520 are laid out as 520, so the content is never narrower than 472. At the
    // default 560 it is 512 wide.
    const double contentWidth = std::max<double>(width, shortcutsMinimumWidth) - 2 * outerInset;
    // `y` runs down the page: each block is placed at it, then moves it on by its own height and
    // the gap below.
    double y = outerInset;
    const double titleHeight = QFontMetricsF(titleFont()).height();
    g.title = QRectF(outerInset, y, contentWidth, titleHeight);
    y += titleHeight + headerSpacing;
    const double noteHeight =
        wrappedHeight(captionFont(QFont::Normal), shortcutsNote, contentWidth);
    g.note = QRectF(outerInset, y, contentWidth, noteHeight);
    y += noteHeight + contentSpacing;

    const QFontMetricsF keyMetrics(keyCapFont());
    // What remains beside the key column: at width 560, 512 - 28 - 150 - 14 = 320.
    const double actionWidth = contentWidth - 2 * rowHorizontalInset - keyColumnWidth - rowSpacing;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const TimelineShortcutSection& section = m_sections[s];
        if (s > 0) y += sectionSpacing;
        SectionGeometry sg;
        const double sectionTitleHeight = QFontMetricsF(sectionTitleFont()).height();
        sg.title = QRectF(outerInset, y, contentWidth, sectionTitleHeight);
        y += sectionTitleHeight + sectionTitleSpacing;
        const double cardTop = y;
        for (const TimelineShortcut& shortcut : section.shortcuts) {
            RowGeometry rg;
            const double actionHeight =
                wrappedHeight(captionFont(QFont::Medium), shortcut.action, actionWidth);
            // The taller of the caps and the wrapped action sets the row's height. An action of 16
            // gives 24 + 20 = 44, with caps and text both centred 22 below the row's top; an
            // action of 40 gives a row of 60.
            const double inner = std::max(keyCapHeight, actionHeight);
            rg.row = QRectF(outerInset, y, contentWidth, inner + 2 * rowVerticalInset);
            const double middle = y + rowVerticalInset + inner / 2;
            double x = outerInset + rowHorizontalInset;
            for (const QString& key : shortcut.keys) {
                const double capWidth = keyMetrics.horizontalAdvance(timelineKeyCapLabel(key)) +
                                        2 * timelineKeyCapSideInset(key);
                rg.keyCaps.emplace_back(x, middle - keyCapHeight / 2, capWidth, keyCapHeight);
                x += capWidth + keyCapSpacing;
            }
            rg.action = QRectF(outerInset + rowHorizontalInset + keyColumnWidth + rowSpacing,
                               middle - actionHeight / 2, actionWidth, actionHeight);
            // Compares ids, not positions, so ids have to be unique within a section: an earlier
            // row sharing the last row's id would lose its divider.
            rg.hasDivider = shortcut.id != section.shortcuts.back().id;
            y = rg.row.bottom() + (rg.hasDivider ? dividerHeight : 0);
            sg.rows.push_back(std::move(rg));
        }
        // The last row adds no divider, so `y` is its bottom edge here and the card ends exactly
        // there.
        sg.card = QRectF(outerInset, cardTop, contentWidth, y - cardTop);
        g.sections.push_back(std::move(sg));
    }
    g.height = y + outerInset;
    return g;
}

int TimelineKeyboardShortcutsView::heightForWidth(int width) const {
    // Rounded up so that a fractional height does not cut off the bottom of the page.
    return static_cast<int>(std::ceil(geometry(width).height));
}

QSize TimelineKeyboardShortcutsView::sizeHint() const {
    return {TimelineKeyboardShortcutsWindow::defaultWidth,
            heightForWidth(TimelineKeyboardShortcutsWindow::defaultWidth)};
}

QSize TimelineKeyboardShortcutsView::minimumSizeHint() const {
    return {shortcutsMinimumWidth, heightForWidth(shortcutsMinimumWidth)};
}

void TimelineKeyboardShortcutsView::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), theme.appBackground);
    const Geometry g = geometry(width());

    // Rendered for the screen's pixel ratio, then tinted like the title. With a null image the
    // title starts at the left edge, 24; otherwise it moves right by 28 to 52.
    const QImage symbol = kelvarTintedImage(
        kelvarSymbolImage(QStringLiteral("keyboard"), QSize(22, 22), devicePixelRatioF()),
        theme.textPrimary);
    double titleX = g.title.left();
    if (!symbol.isNull()) {
        painter.drawImage(QPointF(titleX, g.title.center().y() - 11), symbol);
        titleX += 22 + 6;
    }
    painter.setPen(theme.textPrimary);
    painter.setFont(titleFont());
    painter.drawText(QRectF(titleX, g.title.top(), g.title.right() - titleX, g.title.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shortcutsTitle);
    painter.setPen(theme.textSecondary);
    painter.setFont(captionFont(QFont::Normal));
    painter.drawText(g.note, Qt::TextWordWrap | Qt::AlignLeft, shortcutsNote);

    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const TimelineShortcutSection& section = m_sections[s];
        // geometry() adds one entry per section, per row and per key in the order of m_sections,
        // which is what makes the shared indexes below valid.
        const SectionGeometry& sg = g.sections[s];
        painter.setPen(theme.textMuted);
        painter.setFont(sectionTitleFont());
        painter.drawText(sg.title, Qt::AlignLeft | Qt::AlignVCenter, section.title.toUpper());

        QPainterPath card;
        card.addRoundedRect(sg.card, 14, 14);
        painter.fillPath(card, theme.surfaceRaised);
        painter.setPen(QPen(kelvarColorAtOpacity(theme.glassStroke, 0.65), 1));
        painter.drawPath(card);

        for (std::size_t r = 0; r < section.shortcuts.size(); ++r) {
            const TimelineShortcut& shortcut = section.shortcuts[r];
            const RowGeometry& rg = sg.rows[r];
            for (std::size_t k = 0; k < std::size_t(shortcut.keys.size()); ++k) {
                QPainterPath cap;
                cap.addRoundedRect(rg.keyCaps[k], 6, 6);
                painter.fillPath(cap, theme.surfaceSecondary);
                painter.setPen(QPen(kelvarColorAtOpacity(theme.controlBorder, 0.8), 0.7));
                painter.drawPath(cap);
                painter.setPen(theme.textPrimary);
                // The cap's width was measured at the base size; an enlarged symbol is only
                // centred in that same rectangle.
                const QString label = timelineKeyCapLabel(shortcut.keys[static_cast<int>(k)]);
                QFont font = keyCapFont();
                // The monospaced face draws the modifier symbols small; they get a larger size.
                if (label.size() == 1 && label.front().unicode() > 0x7f)
                    font.setPointSizeF(font.pointSizeF() * 1.4);
                painter.setFont(font);
                painter.drawText(rg.keyCaps[k], Qt::AlignCenter, label);
            }
            painter.setPen(theme.textPrimary);
            painter.setFont(captionFont(QFont::Medium));
            painter.drawText(rg.action, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                             shortcut.action);
            if (rg.hasDivider)
                painter.fillRect(
                    QRectF(rg.row.left(), rg.row.bottom(), rg.row.width(), dividerHeight),
                    kelvarColorAtOpacity(theme.separator, 0.6));
        }
    }
}

TimelineKeyboardShortcutsWindow::TimelineKeyboardShortcutsWindow(QWidget* parent)
    : QMainWindow(parent), m_view(new TimelineKeyboardShortcutsView) {
    setObjectName(QStringLiteral("timeline-keyboard-shortcuts"));
    setWindowTitle(shortcutsTitle);
    // Closing destroys the window, so it must be created with new, and a pointer kept elsewhere
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("timelineKeyboardShortcutsScroll"));
    scroll->setAccessibleName(shortcutsTitle);
    scroll->setFrameShape(QFrame::NoFrame);
    // The view follows the viewport's width and takes its height from heightForWidth(), so a
    // narrower window wraps more text and scrolls further.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership of the view, and the window that of the scroll area, so
    // m_view lives as long as the window's content.
    scroll->setWidget(m_view);
    setCentralWidget(scroll);
    setMinimumSize(shortcutsMinimumWidth, shortcutsMinimumHeight);
    resize(defaultWidth, defaultHeight);
    addCloseWindowShortcut(*this);
}

}  // namespace vexelo
