#pragma once

#include <QFrame>
#include <QMargins>
#include <QString>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"

class QLabel;
class QLineEdit;

namespace vexelo {

// A small framed text field for one number of an animation, with an optional unit after it
// and the field's help text on hover. It reports every edit the user types; what it shows is
// the stored value, except while the user is typing into it.
class AnimationValueField : public QFrame {
    Q_OBJECT

public:
    AnimationValueField(const QString& label, const QString& unit, int fieldWidth, QMargins padding,
                        const AnimationEditorPalette& theme, QWidget* parent);

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* unitLabel() const { return m_unit; }

    // Shows the stored value's text; while the user is typing it is kept until editing ends.
    void showValue(const QString& text);
    // Drops the typing state so the next shown value replaces the text (after a stepper click).
    void endTyping();

    void setTheme(const AnimationEditorPalette& theme);

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationEditorPalette m_theme;
    QLineEdit* m_lineEdit = nullptr;
    QLabel* m_unit = nullptr;
    QString m_shownText;
};

}  // namespace vexelo
