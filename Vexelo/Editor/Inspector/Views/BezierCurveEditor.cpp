/*
 * Draws a timing curve and lets the user change it by typing control points or clicking a preset.
 * Neither path alters the editor's own curve: each builds a whole curve and passes it to the
 * callback, and the display follows when the owner calls setCurve(). That call updates the stored
 * curve, the plot and the four fields together, so the next typed edit starts from what the owner
 * last set. Palettes are handed down to the child widgets, which keep or apply them and repaint.
 */
#include "Vexelo/Editor/Inspector/Views/BezierCurveEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

BezierCurvePlot::BezierCurvePlot(const CubicBezierCurve& curve,
                                 const InspectorFieldPalette& palette, QWidget* parent)
    : QWidget(parent), m_curve(curve), m_palette(palette) {
    // The height is fixed and only the width follows the layout, so resizing stretches the curve
    // sideways.
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(60);
}

void BezierCurvePlot::setCurve(const CubicBezierCurve& curve) {
    m_curve = curve;
    update();
}

void BezierCurvePlot::setFieldPalette(const InspectorFieldPalette& palette) {
    m_palette = palette;
    update();
}

// Computed afresh from the present size on each call, so painting and outside callers get the same
// points without a cache to invalidate.
std::vector<BezierCurvePlotPoint> BezierCurvePlot::curvePoints() const {
    return bezierCurvePlotPoints(m_curve, width(), height());
}

void BezierCurvePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(m_palette.surface, 0.4));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);

    // The grid sits 4 in from each edge. At a height of 60, h is 52.
    const double w = width() - 8.0;
    const double h = height() - 8.0;
    painter.setPen(QPen(kelvarColorAtOpacity(m_palette.border, 0.2), 0.5));
    // Widget y grows downwards, so the horizontal lines use 1 - v: at height 60 the line for 0.25
    // lies at 4 + 0.75 × 52 = 43.
    for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        painter.drawLine(QPointF(4 + v * w, 4), QPointF(4 + v * w, 4 + h));
        painter.drawLine(QPointF(4, 4 + (1 - v) * h), QPointF(4 + w, 4 + (1 - v) * h));
    }

    // The list must hold at least one point, as front() is read without a test.
    const std::vector<BezierCurvePlotPoint> points = curvePoints();
    QPainterPath path;
    path.moveTo(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
    painter.setPen(QPen(m_palette.accent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

BezierPresetChip::BezierPresetChip(const QString& name, const InspectorFieldPalette& palette,
                                   QWidget* parent)
    : QAbstractButton(parent), m_palette(palette) {
    // Kept in the button's own text, which sizeHint() measures and paintEvent() draws.
    setText(name);
    setFont(inspectorFieldFont(9, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BezierPresetChip::setFieldPalette(const InspectorFieldPalette& palette) {
    m_palette = palette;
    update();
}

QSize BezierPresetChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves 6 on each side of the centred text and 3 above and below it.
    return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 6};
}

void BezierPresetChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kelvarColorAtOpacity(m_palette.border, 0.4), 1));
    painter.setBrush(kelvarColorAtOpacity(m_palette.surface, 0.6));
    // Half a pixel in, so the 1-wide outline, centred on its path, falls inside the widget and
    // isn't cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(m_palette.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

BezierCurveEditor::BezierCurveEditor(const CubicBezierCurve& curve, ChangeHandler onChange,
                                     HelpText helpText, const InspectorFieldPalette& palette,
                                     QWidget* parent)
    : QWidget(parent), m_curve(curve), m_onChange(std::move(onChange)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_plot = new BezierCurvePlot(curve, palette, this);
    layout->addWidget(m_plot);

    auto* fieldsRow = new QHBoxLayout;
    fieldsRow->setSpacing(6);
    fieldsRow->addStretch();
    for (BezierControlField which : allBezierControlFields) {
        const QString label = qText(bezierControlFieldLabel(which));
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* title = new QLabel(label, this);
        title->setFont(inspectorFieldFont(9));
        setInspectorLabelColor(title, palette.mutedText);
        m_fieldLabels.push_back(title);
        auto* field = new InspectorValueField(helpText ? helpText(label) : QString(), QString(), 48,
                                              QMargins(6, 4, 6, 4), palette, this);
        field->lineEdit()->setAccessibleName(label);
        // Indexed by the enum's value, here and in field() and setCurve(), so the values must stay
        // within 0 to 3 and be distinct.
        m_fields[size_t(which)] = field;
        column->addWidget(title);
        column->addWidget(field);
        fieldsRow->addLayout(column);
        // Reads m_curve when the text is typed, not when the field was made, so the other three
        // numbers are those last set.
        connect(field, &InspectorValueField::textEdited, this, [this, which](const QString& text) {
            auto changed = curveWithBezierText(m_curve, which, text.toStdString());
            // Text that yields no curve is dropped without a call, and the plot stays as it was.
            if (changed && m_onChange) m_onChange(*changed);
        });
    }
    fieldsRow->addStretch();
    layout->addLayout(fieldsRow);

    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(4);
    chipsRow->addStretch();
    for (const BezierCurvePreset& preset : bezierCurvePresets()) {
        auto* chip = new BezierPresetChip(qText(preset.name), palette, this);
        m_chips.push_back(chip);
        chipsRow->addWidget(chip);
        // The preset is captured by value because the loop's reference ends with its iteration,
        // long before a click.
        connect(chip, &QAbstractButton::clicked, this, [this, preset] {
            if (m_onChange) m_onChange(preset.curve);
        });
    }
    chipsRow->addStretch();
    layout->addLayout(chipsRow);

    // The fields were built without a value; this fills them, and needs all four and the plot to
    // exist.
    setCurve(curve);
}

InspectorValueField* BezierCurveEditor::field(BezierControlField which) const {
    return m_fields[size_t(which)];
}

// Doesn't call the change handler directly, so the owner can show a stored curve from within that
// handler.
void BezierCurveEditor::setCurve(const CubicBezierCurve& curve) {
    m_curve = curve;
    m_plot->setCurve(curve);
    for (BezierControlField which : allBezierControlFields)
        m_fields[size_t(which)]->showValue(
            QString::fromStdString(bezierControlFieldText(curve, which)));
}

// The editor keeps no palette itself. The titles are plain labels, so they are recoloured here
// instead of being handed a palette.
void BezierCurveEditor::setFieldPalette(const InspectorFieldPalette& palette) {
    m_plot->setFieldPalette(palette);
    for (InspectorValueField* field : m_fields) field->setFieldPalette(palette);
    for (QLabel* label : m_fieldLabels) setInspectorLabelColor(label, palette.mutedText);
    for (BezierPresetChip* chip : m_chips) chip->setFieldPalette(palette);
}

}  // namespace vexelo
