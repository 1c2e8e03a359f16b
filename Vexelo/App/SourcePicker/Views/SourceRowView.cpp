/*
 * Builds one picker row in the constructor and paints its card by hand. The constructor moves the
 * inputs into the row, then stacks a top line of picture, title and caption, the size menu if one
 * is made, and the status box if there is something to report. Nothing here changes a row
 * afterwards, so a new state takes a new row. Selection reaches the parts as a plain flag copied
 * into each, while the painted parts ask for the theme at every paint. Choices leave through a
 * signal and two callbacks, which are looked up when the user acts and may therefore be set after
 * construction.
 */
#include "Vexelo/App/SourcePicker/Views/SourceRowView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Scales the widget's own font instead of naming a size, so the texts of a row keep their
// proportions: with a 10 point base, 0.9 gives 9 points.
QFont rowFont(const QWidget* widget, double scale, QFont::Weight weight) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    return font;
}

// The source's picture on a 56 × 32 card, or a drawn display or window in its place.
class SourceRowThumbnail : public QWidget {
public:
    // The image is taken by value and moved on; QImage shares its pixels, so no picture data is
    // copied for a row.
    SourceRowThumbnail(std::optional<QImage> image, bool isWindow, bool selected, QWidget* parent)
        : QWidget(parent), m_image(std::move(image)), m_isWindow(isWindow), m_selected(selected) {
        setFixedSize(56, 32);
        setAccessibleName(m_image ? QStringLiteral("Thumbnail") : QStringLiteral("No thumbnail"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the 1 wide outline on whole pixels and inside the widget: the
        // card runs from 0.5 to 55.5 across and from 0.5 to 31.5 down.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(card, 6, 6);
        if (m_image && !m_image->isNull()) {
            // The clip has to be gone before the outline is drawn, or it would cut away the outer
            // half of the stroke; save and restore enclose just the picture.
            painter.save();
            painter.setClipPath(shape);
            // The picture covers the whole card and keeps its proportions, with the excess cut off
            // evenly. A 100 × 100 image becomes 55 × 55 on the 55 × 31 card, starts at y = -11.5,
            // and loses 12 at the top and 12 at the bottom.
            const QSizeF filled =
                QSizeF(m_image->size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(
                QRectF(card.center().x() - filled.width() / 2,
                       card.center().y() - filled.height() / 2, filled.width(), filled.height()),
                *m_image);
            painter.restore();
            painter.setPen(
                QPen(kelvarColorAtOpacity(theme.separator, m_selected ? 0.32 : 0.22), 1));
            painter.drawPath(shape);
            return;
        }
        painter.fillPath(shape,
                         kelvarColorAtOpacity(theme.surfaceSecondary, m_selected ? 0.72 : 0.4));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, m_selected ? 0.32 : 0.18), 1));
        painter.drawPath(shape);
        // The symbol: a window with its title bar, or a screen on its stand.
        const QColor ink = m_selected ? theme.textPrimary : theme.textSecondary;
        painter.setPen(QPen(ink, 1.4));
        painter.setBrush(Qt::NoBrush);
        const QPointF c = card.center();
        if (m_isWindow) {
            // Around the centre (28, 16) this spans 18 to 38 across and 8 to 24 down, with the
            // title bar line at y = 12.
            const QRectF window(c.x() - 10, c.y() - 8, 20, 16);
            painter.drawRoundedRect(window, 2, 2);
            painter.drawLine(QPointF(window.left(), window.top() + 4),
                             QPointF(window.right(), window.top() + 4));
        } else {
            // The screen sits above the centre to leave room for its stand: it spans y 7 to 21,
            // the post goes down to 24, and the foot runs from x 23 to 33.
            const QRectF screen(c.x() - 11, c.y() - 9, 22, 14);
            painter.drawRoundedRect(screen, 2, 2);
            painter.drawLine(QPointF(c.x(), screen.bottom()), QPointF(c.x(), screen.bottom() + 3));
            painter.drawLine(QPointF(c.x() - 5, screen.bottom() + 3),
                             QPointF(c.x() + 5, screen.bottom() + 3));
        }
    }

private:
    std::optional<QImage> m_image;
    bool m_isWindow;
    bool m_selected;
};

// The selection mark: a filled circle with a check.
class SourceRowCheckMark : public QLabel {
public:
    // A QLabel with its painting replaced, so no label text is ever drawn. The size is fixed
    // because the check's points are given in absolute coordinates.
    explicit SourceRowCheckMark(QWidget* parent) : QLabel(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.controlActive);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QPen(theme.windowChrome, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath check;
        // These points fit the 14 × 14 size set in the constructor and do not scale; another size
        // needs other points.
        check.moveTo(3.8, 7.2);
        check.lineTo(6.1, 9.5);
        check.lineTo(10.4, 4.6);
        painter.drawPath(check);
    }
};

}  // namespace

SourceRowView::SourceRowView(SourceRowInputs inputs, const SourceRowSizeMenuFactory& sizeMenu,
                             QWidget* parent)
    : QFrame(parent), m_inputs(std::move(inputs)) {
    // Refers to the member, not to the parameter, which has been moved from by now. The reference
    // stays good for as long as the row lives.
    const CaptureSourceItem& item = m_inputs.item;
    const bool selected = m_inputs.isSelected;
    setObjectName(QStringLiteral("source-row"));
    setAccessibleName(QString::fromStdString(item.title));
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    setCursor(Qt::PointingHandCursor);
    // Maximum makes the preferred height the upper limit, so a short list does not stretch its
    // rows to fill the spare space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(12, 6, 12, 6);
    // Spacing falls only between items of a layout, so 12 adds no height when neither a menu nor a
    // status box ends up below the top line.
    card->setSpacing(m_inputs.showsResizeActions || m_inputs.rowState ? 12 : 0);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->setAlignment(Qt::AlignTop);
    top->addWidget(new SourceRowThumbnail(m_inputs.thumbnail, item.id.isWindow(), selected, this),
                   0, Qt::AlignTop);
    auto* info = new QVBoxLayout;
    info->setSpacing(6);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* title = new QLabel(this);
    // Titles come from other programs. Without this, QLabel would guess the format and render a
    // title that looks like HTML as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(rowFont(this, 1.0, QFont::Medium));
    bindKelvarLabelColor(title, &KelvarPalette::textPrimary);
    // Ignored takes the text's length out of the layout, so a long title gets the width that is
    // left instead of widening the row. It may be cut off, down to 40 pixels, which is why the
    // tooltip repeats it in full.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(40);
    title->setText(QString::fromStdString(item.title));
    title->setToolTip(title->text());
    titleLine->addWidget(title, 1);
    // The mark follows selectedState, while the highlighted card follows isSelected. Whoever fills
    // the inputs must keep the two in step; without a state selectionMark() stays null.
    if (m_inputs.selectedState) {
        m_mark = new SourceRowCheckMark(this);
        const QString tip =
            QString::fromStdString(sourceRowSelectionTooltip(*m_inputs.selectedState));
        m_mark->setAccessibleName(tip);
        kelvarTooltip(m_mark, tip);
        titleLine->addWidget(m_mark);
    }
    info->addLayout(titleLine);

    // Captures the flag by value, as the function may be called after the constructor's locals are
    // gone.
    auto captionColor = [selected](const KelvarPalette& theme) {
        return selected ? theme.textSecondary : theme.textMuted;
    };
    // A display always gets a caption, a window only when its application's name is known.
    // Otherwise captionLabel() and otherSpaceChip() both stay null, so callers have to check them.
    if (!item.id.isWindow()) {
        m_caption = new QLabel(this);
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(rowFont(this, 0.9, QFont::Normal));
        bindKelvarLabelColor(m_caption, captionColor);
        m_caption->setText(QString::fromStdString(
            sourceRowDisplayCaption(sourceRowCurrentSize(item, m_inputs.sizeOverride))));
        m_caption->setWordWrap(true);
        info->addWidget(m_caption);
    } else if (item.appName) {
        auto* appLine = new QHBoxLayout;
        appLine->setSpacing(6);
        // The application's icon from the desktop's icon theme, named by its window class.
        if (item.appBundleID && !item.appBundleID->empty()) {
            // Looked up in lower case, so a class of "Editor" finds an icon named "editor". When
            // the theme has none the label is left out, so no gap precedes the name.
            const QIcon icon =
                QIcon::fromTheme(QString::fromStdString(*item.appBundleID).toLower());
            if (!icon.isNull()) {
                auto* iconLabel = new QLabel(this);
                iconLabel->setPixmap(icon.pixmap(14, 14));
                iconLabel->setFixedSize(14, 14);
                appLine->addWidget(iconLabel);
            }
        }
        m_caption = new QLabel(this);
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(rowFont(this, 0.82, QFont::DemiBold));
        bindKelvarLabelColor(m_caption, [selected](const KelvarPalette& theme) {
            return selected ? theme.textPrimary : theme.textSecondary;
        });
        m_caption->setText(QString::fromStdString(*item.appName));
        m_caption->setWordWrap(true);
        appLine->addWidget(m_caption);
        if (!item.isOnScreen) {
            auto* chip = new KelvarChip(QStringLiteral("Other Space"), false, this);
            chip->setFont(rowFont(this, 0.82, QFont::DemiBold));
            m_otherSpace = chip;
            appLine->addWidget(chip);
        }
        // Takes up the spare width, which keeps the icon, name and chip together at the left.
        appLine->addStretch(1);
        info->addLayout(appLine);
    }
    top->addLayout(info, 1);
    card->addLayout(top);

    // Both an empty factory and one that returns null leave the row without a menu. The callback
    // handed over looks up onResizePreset when a preset is chosen, not now.
    if (m_inputs.showsResizeActions && sizeMenu) {
        if (QWidget* menu =
                sizeMenu(this, item, sourceRowCurrentSize(item, m_inputs.sizeOverride),
                         m_inputs.resizeButtonsDisabled, [this](WindowResizePreset preset) {
                             if (onResizePreset) onResizePreset(preset);
                         }))
            card->addWidget(menu);
    }

    // The state is dereferenced next, so sourceRowShowsStatus must answer false when there is
    // none.
    if (sourceRowShowsStatus(m_inputs.rowState)) {
        const WindowResizeRowState& state = *m_inputs.rowState;
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("source-row-status"));
        const KelvarPalette& theme = kelvarTheme(this);
        // The selector names the box so that its labels and button do not take on the border and
        // background. HexArgb writes the alpha into the colour; the plain name would drop the
        // opacity. Unlike the painted parts, these colours are fixed when the row is built.
        box->setStyleSheet(
            QStringLiteral("#source-row-status { background: %1; border: 0.5px solid %2; "
                           "border-radius: 10px; }")
                .arg(kelvarColorAtOpacity(theme.surfaceSecondary, selected ? 0.42 : 0.26)
                         .name(QColor::HexArgb),
                     kelvarColorAtOpacity(theme.separator, 0.2).name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(8);
        if (state.kind == WindowResizeRowStateKind::working) {
            auto* spinner = new QProgressBar(box);
            // An equal minimum and maximum of 0 turns the bar into a busy indicator without a
            // percentage.
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(28, 6);
            spinner->setAccessibleName(QStringLiteral("Resizing"));
            line->addWidget(spinner);
        }
        auto* message = new QLabel(QString::fromStdString(state.message), box);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setFont(rowFont(this, 0.9, QFont::Normal));
        bindKelvarLabelColor(message, &KelvarPalette::textSecondary);
        line->addWidget(message, 1);
        if (state.showsAccessibilitySettingsButton) {
            auto* settings = new QPushButton(QStringLiteral("Settings"), box);
            settings->setAccessibleName(QStringLiteral("Settings"));
            settings->setFlat(true);
            settings->setFont(rowFont(this, 0.82, QFont::DemiBold));
            // With the row as context object, Qt drops the connection when the row is destroyed.
            connect(settings, &QPushButton::clicked, this, [this] {
                if (onOpenAccessibilitySettings) onOpenAccessibilitySettings();
            });
            line->addWidget(settings);
        }
        m_status = box;
        card->addWidget(box);
    }
}

// QFrame's own painting is not called, so this card is the row's whole background; the child
// widgets paint over it afterwards.
void SourceRowView::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = m_inputs.isSelected;
    painter.setBrush(selected ? kelvarColorAtOpacity(theme.controlActiveSoft, 0.14)
                              : kelvarColorAtOpacity(theme.surfacePrimary, 0.22));
    painter.setPen(QPen(selected ? kelvarColorAtOpacity(theme.controlActive, 0.9)
                                 : kelvarColorAtOpacity(theme.separator, 0.46),
                        0.95));
    painter.drawRoundedRect(card, 12, 12);
}

// Selects on the press, without waiting for the release. Presses on the plain labels arrive here
// because QLabel ignores them, whereas a button keeps its own, so pressing Settings does not
// select the row. Other mouse buttons go to the base class.
void SourceRowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT clicked();
        return;
    }
    QFrame::mousePressEvent(event);
}

}  // namespace vexelo
