#pragma once

// The rows the annotation editors are built from: a labelled text field, a number field, the
// font family and weight menus, a colour row and the grid of nine positions. Each row shows the
// value it is given and reports changes through its setter; the editor turns them into edits.

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldValues.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vexelo {

class TimelineEditorStore;

// A number typed as text. While it has the focus it keeps what the user typed; Return or
// leaving it commits the text (clamped to lower…upper), and text that is no number shows the
// value again. Values given meanwhile show once the focus is gone.
class OverlayNumberField : public QLineEdit {
    Q_OBJECT
public:
    OverlayNumberField(const QString& label, int decimals, double lower, double upper,
                       std::function<void(double)> setter, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commit();

    int m_decimals;
    double m_lower;
    double m_upper;
    double m_value = 0;
    std::function<void(double)> m_setter;
};

// The label over a text field; every keystroke calls the setter with the whole text.
class OverlayTextFieldRow : public QWidget {
    Q_OBJECT
public:
    OverlayTextFieldRow(const QString& label, const QString& text,
                        std::function<void(const std::string&)> setter, QWidget* parent = nullptr);

    // Shows `text` unless the field already does (the caret stays where the user left it).
    void setText(const QString& text);
    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field;
};

// "Weight" beside the menu of the five weights.
QWidget* overlayFontWeightRow(TimelineAnnotationFontWeight weight,
                              std::function<void(TimelineAnnotationFontWeight)> setter,
                              QWidget* parent);

// The label, a spacer and a colour well that opens the colour chooser (with opacity); a chosen
// colour calls the setter, a cancelled chooser changes nothing.
class OverlayColorRow : public QWidget {
    Q_OBJECT
public:
    OverlayColorRow(const QString& label, TimelineRGBAColor color,
                    std::function<void(TimelineRGBAColor)> setter, QWidget* parent = nullptr);

    void setColor(TimelineRGBAColor color);
    TimelineRGBAColor color() const { return m_color; }
    QPushButton* well() const { return m_well; }
    // What a choice in the chooser does; the chooser calls it, and tests do.
    void choose(const QColor& color);

private:
    void paintWell();

    TimelineRGBAColor m_color;
    std::function<void(TimelineRGBAColor)> m_setter;
    QPushButton* m_well;
};

QColor overlayColor(const TimelineRGBAColor& color);
TimelineRGBAColor overlayColorComponents(const QColor& color);

}  // namespace vexelo
