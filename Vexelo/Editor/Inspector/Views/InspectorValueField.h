#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QMargins>
#include <QString>

class QLabel;
class QLineEdit;
class QPalette;

namespace vexelo {

// The colours the kit's small typed fields and curve plots draw with, taken from a Qt palette
// by default.
struct InspectorFieldPalette {
    QColor text;
    QColor mutedText;
    QColor surface;
    QColor border;
    QColor accent;

    bool operator==(const InspectorFieldPalette&) const = default;

    static InspectorFieldPalette fromPalette(const QPalette& palette);
    // The application's current palette.
    static InspectorFieldPalette current();
};

// The application font at `points`, in `weight`.
QFont inspectorFieldFont(double points, QFont::Weight weight = QFont::Normal);
void setInspectorLabelColor(QLabel* label, const QColor& color);

// A small framed text field for one number, with an optional unit after it and its help text
// on hover. It reports every edit the user types; what it shows is the stored value, except
// while the user is typing into it.
class InspectorValueField : public QFrame {
    Q_OBJECT

public:
    InspectorValueField(const QString& helpText, const QString& unit, int fieldWidth,
                        QMargins padding, const InspectorFieldPalette& palette, QWidget* parent);

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* unitLabel() const { return m_unit; }

    // Shows the stored value's text; while the user is typing it is kept until editing ends.
    void showValue(const QString& text);
    // Drops the typing state so the next shown value replaces the text (after a stepper click).
    void endTyping();

    void setFieldPalette(const InspectorFieldPalette& palette);

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InspectorFieldPalette m_palette;
    QLineEdit* m_lineEdit = nullptr;
    QLabel* m_unit = nullptr;
    QString m_shownText;
};

}  // namespace vexelo
