/*
 * Draws and edits a custom animation curve through a plot, text fields and preset chips. A field
 * edit or a chip click builds a new animation from m_animation and passes it to m_onChange without
 * storing it. The owner is expected to answer with setAnimation(), which updates the stored copy,
 * the plot and the fields together. Colours are handed down the same way through setTheme(), as
 * the plot and the chips keep their own copies of the palette.
 */
#include "Vexelo/Editor/Features/Annotations/Views/BezierCurveEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationValueField.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

BezierCurvePlot::BezierCurvePlot(const TimelineAnnotationAnimation& animation,
                                 const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent), m_animation(animation), m_theme(theme) {
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(60);
}

void BezierCurvePlot::setAnimation(const TimelineAnnotationAnimation& animation) {
    m_animation = animation;
    update();
}

void BezierCurvePlot::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    update();
}

// The points are worked out from the widget's present size on every call, so they are not cached
// and a resize needs no extra handling.
std::vector<AnimationCurvePlotPoint> BezierCurvePlot::curvePoints() const {
    return animationCurvePlotPoints(m_animation, width(), height());
}

void BezierCurvePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(m_theme.surfacePrimary, 0.4));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);

    // The grid keeps a margin of 4 on each side, hence the 8 taken off. At the fixed height of 60,
    // h is 52.
    const double w = width() - 8.0;
    const double h = height() - 8.0;
    painter.setPen(QPen(kelvarColorAtOpacity(m_theme.controlBorder, 0.2), 0.5));
    for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        painter.drawLine(QPointF(4 + v * w, 4), QPointF(4 + v * w, 4 + h));
        // Widget y grows downwards, so 1 - v puts progress 0 at the bottom. With h at 52, the line
        // for v = 0.25 lies at 4 + 0.75 * 52 = 43.
        painter.drawLine(QPointF(4, 4 + (1 - v) * h), QPointF(4 + w, 4 + (1 - v) * h));
    }

    const std::vector<AnimationCurvePlotPoint> points = curvePoints();
    QPainterPath curve;
    // The points are already in widget coordinates and are joined as they come. front() requires
    // at least one point.
    curve.moveTo(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) curve.lineTo(points[i].x, points[i].y);
    painter.setPen(QPen(m_theme.focusRing, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
}

BezierPresetChip::BezierPresetChip(const QString& name, const AnimationEditorPalette& theme,
                                   QWidget* parent)
    : QAbstractButton(parent), m_theme(theme) {
    setText(name);
    setFont(animationEditorFont(9, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BezierPresetChip::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    update();
}

// Leaves 6 on the left and right of the text and 3 above and below. With the Fixed size policy
// this hint is also the size a layout gives the chip.
QSize BezierPresetChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 6};
}

void BezierPresetChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kelvarColorAtOpacity(m_theme.controlBorder, 0.4), 1));
    painter.setBrush(kelvarColorAtOpacity(m_theme.surfacePrimary, 0.6));
    // The outline is 1 wide and centred on its path, so an inset of half a pixel keeps the whole
    // stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(m_theme.textPrimary);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

BezierCurveEditor::BezierCurveEditor(const TimelineAnnotationAnimation& animation,
                                     ChangeHandler onChange, const AnimationEditorPalette& theme,
                                     QWidget* parent)
    : QWidget(parent), m_animation(animation), m_onChange(std::move(onChange)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_plot = new BezierCurvePlot(animation, theme, this);
    layout->addWidget(m_plot);

    auto* fieldsRow = new QHBoxLayout;
    fieldsRow->setSpacing(6);
    fieldsRow->addStretch();
    for (BezierControlField which : allBezierControlFields) {
        const QString label = qText(bezierControlFieldLabel(which));
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* title = new QLabel(label, this);
        title->setFont(animationEditorFont(9));
        setLabelColor(title, theme.textMuted);
        // Kept because the labels are plain QLabels that setTheme() has to recolour one by one.
        m_fieldLabels.push_back(title);
        auto* field =
            new AnimationValueField(label, QString(), 48, QMargins(6, 4, 6, 4), theme, this);
        // The enum value is the array index, so the values in allBezierControlFields must stay
        // within 0 to 3 and each must be present, since setAnimation() dereferences every slot it
        // visits.
        m_fields[size_t(which)] = field;
        column->addWidget(title);
        column->addWidget(field);
        fieldsRow->addLayout(column);
        connect(field, &AnimationValueField::textEdited, this, [this, which](const QString& text) {
            // Text that yields no animation is dropped without a callback. The edit starts from
            // m_animation as it is now, so if the owner does not pass the previous result back
            // through setAnimation(), the next edit is built without it.
            auto changed = animationWithBezierText(m_animation, which, text.toStdString());
            if (changed && m_onChange) m_onChange(*changed);
        });
    }
    fieldsRow->addStretch();
    layout->addLayout(fieldsRow);

    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(4);
    chipsRow->addStretch();
    for (const BezierCurvePreset& preset : bezierCurvePresets()) {
        auto* chip = new BezierPresetChip(qText(preset.name), theme, this);
        m_chips.push_back(chip);
        chipsRow->addWidget(chip);
        // The preset is captured by copy, because the loop's reference does not outlast this
        // constructor's loop while the click may come at any later time.
        connect(chip, &QAbstractButton::clicked, this, [this, preset] {
            if (m_onChange) m_onChange(animationApplyingBezierPreset(m_animation, preset));
        });
    }
    chipsRow->addStretch();
    layout->addLayout(chipsRow);

    // Comes last because it writes to the plot and the fields, which must exist by now.
    setAnimation(animation);
}

AnimationValueField* BezierCurveEditor::field(BezierControlField which) const {
    return m_fields[size_t(which)];
}

// Brings the stored copy and the child widgets into step. It does not call m_onChange itself, so
// the owner can use it to answer a change.
void BezierCurveEditor::setAnimation(const TimelineAnnotationAnimation& animation) {
    m_animation = animation;
    m_plot->setAnimation(animation);
    for (BezierControlField which : allBezierControlFields)
        m_fields[size_t(which)]->showValue(
            QString::fromStdString(bezierControlFieldText(animation, which)));
}

// The editor stores no palette of its own, so each child that shows colour has to be reached here.
// A new child must be added to this list as well as to the constructor.
void BezierCurveEditor::setTheme(const AnimationEditorPalette& theme) {
    m_plot->setTheme(theme);
    for (AnimationValueField* field : m_fields) field->setTheme(theme);
    for (QLabel* label : m_fieldLabels) setLabelColor(label, theme.textMuted);
    for (BezierPresetChip* chip : m_chips) chip->setTheme(theme);
}

}  // namespace vexelo
