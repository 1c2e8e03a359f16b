/*
 * Builds small Qt input rows that show a model value and report user edits through a callback.
 * Values flow in through the constructors and the setValue, setText and setColor methods, which
 * refresh the display without calling the setter. Edits flow out through Qt signals or a loss of
 * focus, and an empty setter is tolerated. A setter may lead to the surrounding editor being
 * rebuilt, so it is called as the last step of an edit.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldRows.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QString helpFor(const QString& label) {
    return QString::fromStdString(overlayFieldHelpText(label.toStdString()));
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(label, &KelvarPalette::textSecondary);
    return label;
}

}  // namespace

OverlayNumberField::OverlayNumberField(const QString& label, int decimals, double lower,
                                       double upper, std::function<void(double)> setter,
                                       QWidget* parent)
    : QLineEdit(parent),
      m_decimals(decimals),
      m_lower(lower),
      m_upper(upper),
      m_setter(std::move(setter)) {
    // The field draws no caption of its own; the label serves as its accessible name and picks the
    // tooltip.
    setAccessibleName(label);
    setToolTip(helpFor(label));
    QFont digits = kelvarCaptionFont();
    digits.setStyleHint(QFont::Monospace);
    setFont(digits);
    connect(this, &QLineEdit::returnPressed, this, &OverlayNumberField::commit);
    setValue(0);
}

void OverlayNumberField::setValue(double value) {
    // The value is stored even while the user is typing, so value() reports it at once; just the
    // visible text is held back.
    m_value = value;
    if (!hasFocus()) setText(QString::fromStdString(formatOverlayNumber(value, m_decimals)));
}

void OverlayNumberField::focusOutEvent(QFocusEvent* event) {
    // The base class has to finish first: commit() can run the setter, after which this field may
    // no longer exist.
    QLineEdit::focusOutEvent(event);
    commit();
}

void OverlayNumberField::commit() {
    // commitOverlayNumberText takes a view, so this local string owns the characters for the whole
    // call, whatever happens to the widget.
    const std::string typed = text().toStdString();
    // The setter may rebuild the editor that holds this field; nothing of it is read after.
    const bool committed = commitOverlayNumberText(typed, m_lower, m_upper, [this](double value) {
        // Compared before m_value is overwritten, or no change would ever be seen. Typing 150 into
        // a 0 to 100 field that holds 100 puts the text back to 100 and does not call the setter.
        const bool changed = value != m_value;
        m_value = value;
        setText(QString::fromStdString(formatOverlayNumber(value, m_decimals)));
        // Leaving a field untouched is no edit.
        if (changed && m_setter) m_setter(value);
    });
    // Runs only when the text was no number. The setter was not called in that case, so the
    // field's members can still be read.
    if (!committed) setText(QString::fromStdString(formatOverlayNumber(m_value, m_decimals)));
}

OverlayTextFieldRow::OverlayTextFieldRow(const QString& label, const QString& text,
                                         std::function<void(const std::string&)> setter,
                                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(captionLabel(label, this));
    m_field = new QLineEdit(text, this);
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    m_field->setToolTip(helpFor(label));
    // textEdited reports typing but not setText() calls, so refreshing the row from the model does
    // not come back as an edit.
    connect(m_field, &QLineEdit::textEdited, this,
            [setter = std::move(setter)](const QString& value) {
                if (setter) setter(value.toStdString());
            });
    column->addWidget(m_field);
}

void OverlayTextFieldRow::setText(const QString& text) {
    if (m_field->text() != text) m_field->setText(text);
}

QWidget* overlayFontWeightRow(TimelineAnnotationFontWeight weight,
                              std::function<void(TimelineAnnotationFontWeight)> setter,
                              QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(captionLabel(QStringLiteral("Weight"), row));
    auto* menu = new QComboBox(row);
    menu->setAccessibleName(QStringLiteral("Weight"));
    menu->setToolTip(QStringLiteral("Set the boldness of the overlay text."));
    // The weight itself is stored with its entry as an integer. Lookup and callback both go
    // through that data, so the order of the menu need not follow the enum's values.
    for (TimelineAnnotationFontWeight w : allOverlayFontWeights)
        menu->addItem(QString::fromStdString(overlayFontWeightTitle(w)), static_cast<int>(w));
    // findData returns -1 for a weight that is not in the list, which leaves the menu with nothing
    // selected.
    menu->setCurrentIndex(menu->findData(static_cast<int>(weight)));
    // `activated` fires on a choice by the user and not on setCurrentIndex, so the initial
    // selection above is not reported as an edit.
    QObject::connect(
        menu, &QComboBox::activated, menu, [menu, setter = std::move(setter)](int index) {
            if (index >= 0 && setter)
                setter(static_cast<TimelineAnnotationFontWeight>(menu->itemData(index).toInt()));
        });
    layout->addWidget(menu);
    layout->addStretch(1);
    return row;
}

QColor overlayColor(const TimelineRGBAColor& color) {
    // Keeps the channels given to QColor within 0 to 1: 1.4 becomes 1, and NaN or infinity becomes
    // 0, which for alpha means fully transparent.
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(color.r)), float(unit(color.g)), float(unit(color.b)),
                            float(unit(color.a)));
}

TimelineRGBAColor overlayColorComponents(const QColor& color) {
    // Converting first lets colours held in another form, such as HSV, be read as red, green and
    // blue. An invalid colour turns into opaque black.
    const QColor srgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    return {srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF()};
}

OverlayColorRow::OverlayColorRow(const QString& label, TimelineRGBAColor color,
                                 std::function<void(TimelineRGBAColor)> setter, QWidget* parent)
    : QWidget(parent), m_color(color), m_setter(std::move(setter)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionLabel(label, this));
    layout->addStretch(1);
    m_well = new QPushButton(this);
    m_well->setFixedSize(36, 20);
    m_well->setAccessibleName(label);
    m_well->setToolTip(helpFor(label));
    connect(m_well, &QPushButton::clicked, this, [this, label] {
        // Not modal to the application and not waited for: the edit arrives with the choice.
        auto* chooser = new QColorDialog(overlayColor(m_color), this);
        chooser->setOption(QColorDialog::ShowAlphaChannel);
        chooser->setWindowTitle(label);
        // A new chooser is made for each click; without this, closed ones would pile up as
        // children of the row until the row itself is destroyed.
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        connect(chooser, &QColorDialog::colorSelected, this, &OverlayColorRow::choose);
        chooser->open();
    });
    layout->addWidget(m_well);
    paintWell();
}

void OverlayColorRow::setColor(TimelineRGBAColor color) {
    m_color = color;
    paintWell();
}

void OverlayColorRow::choose(const QColor& color) {
    // Stops here so that an invalid colour is not turned into black by overlayColorComponents and
    // reported as a choice.
    if (!color.isValid()) return;
    m_color = overlayColorComponents(color);
    paintWell();
    if (m_setter) m_setter(m_color);
}

void OverlayColorRow::paintWell() {
    // Paints a checkerboard of four 16 by 8 cells, grey at top left and bottom right, and lays the
    // colour over it, so that a translucent colour can be told from an opaque one.
    QPixmap swatch(32, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), Qt::white);
    painter.fillRect(QRect(0, 0, 16, 8), Qt::lightGray);
    painter.fillRect(QRect(16, 8, 16, 8), Qt::lightGray);
    painter.fillRect(swatch.rect(), overlayColor(m_color));
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    m_well->setIcon(QIcon(swatch));
    m_well->setIconSize(swatch.size());
}

}  // namespace vexelo
