#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "Vexelo/Editor/Inspector/CubicBezierCurve.h"
#include "Vexelo/Editor/Inspector/Views/InspectorValueField.h"

class QLabel;

namespace vexelo {

// The live plot of a curve's eased progress over a quarter grid. It takes no input.
class BezierCurvePlot : public QWidget {
    Q_OBJECT

public:
    BezierCurvePlot(const CubicBezierCurve& curve, const InspectorFieldPalette& palette,
                    QWidget* parent);

    const CubicBezierCurve& curve() const { return m_curve; }
    void setCurve(const CubicBezierCurve& curve);
    void setFieldPalette(const InspectorFieldPalette& palette);

    // The curve as drawn at the plot's current size.
    std::vector<BezierCurvePlotPoint> curvePoints() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CubicBezierCurve m_curve;
    InspectorFieldPalette m_palette;
};

// A small rounded button of a curve preset.
class BezierPresetChip : public QAbstractButton {
    Q_OBJECT

public:
    BezierPresetChip(const QString& name, const InspectorFieldPalette& palette, QWidget* parent);

    void setFieldPalette(const InspectorFieldPalette& palette);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InspectorFieldPalette m_palette;
};

// A custom timing curve: the plot, the four control-point fields and the preset chips. Every
// edit hands the whole new curve to the change callback; the owner shows the stored one again
// with setCurve.
class BezierCurveEditor : public QWidget {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const CubicBezierCurve&)>;
    // The hover text of a control point's field, given the field's label ("X1").
    using HelpText = std::function<QString(const QString& label)>;

    BezierCurveEditor(const CubicBezierCurve& curve, ChangeHandler onChange, HelpText helpText,
                      const InspectorFieldPalette& palette = InspectorFieldPalette::current(),
                      QWidget* parent = nullptr);

    const CubicBezierCurve& curve() const { return m_curve; }
    void setCurve(const CubicBezierCurve& curve);
    void setFieldPalette(const InspectorFieldPalette& palette);

    BezierCurvePlot* plot() const { return m_plot; }
    InspectorValueField* field(BezierControlField field) const;
    // "ease", "spring", "snap", "slow", in that order.
    const std::vector<BezierPresetChip*>& presetChips() const { return m_chips; }

private:
    CubicBezierCurve m_curve;
    ChangeHandler m_onChange;
    BezierCurvePlot* m_plot = nullptr;
    std::array<InspectorValueField*, 4> m_fields{};
    std::vector<QLabel*> m_fieldLabels;
    std::vector<BezierPresetChip*> m_chips;
};

}  // namespace vexelo
