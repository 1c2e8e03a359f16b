#pragma once

// What the privacy tab's row cards share: the card frame, the action buttons and their icons,
// the busy indicator, the middle-elided text line and the start → end time range.

#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <string_view>

#include "Vexelo/UI/Theme/KelvarPalette.h"

class QHBoxLayout;
class QPushButton;
class QTimer;

namespace vexelo {

// The symbol drawn at 12 points, semibold, in `color`. Knows "scope", "trash", "pencil",
// "pencil.circle.fill", "checkmark", "arrow.right", "arrow.counterclockwise.circle",
// "text.cursor", "rectangle.dashed" and "text.viewfinder".
QIcon rowActionIcon(std::string_view systemImage, const QColor& color, int points = 12);

// A small physical-look button with an icon or a text face and a tooltip above it. The symbol's
// name is kept in the "systemImage" property.
QPushButton* makeRowActionButton(std::string_view systemImage, const QString& text,
                                 const QString& toolTip, const KelvarPalette& theme,
                                 QWidget* parent);

// The action line at the foot of a row: jump at the start, re-track and delete at the end.
struct PrivacyRowActions {
    QHBoxLayout* line;
    QPushButton* jump;
    QPushButton* retrack;
    QPushButton* remove;
};
PrivacyRowActions makePrivacyRowActions(const QString& deleteToolTip, const KelvarPalette& theme,
                                        QWidget* parent);

// The caption font of the rows at `points`, with `weight`.
QFont privacyRowFont(double points, QFont::Weight weight);

// "01:02.50": minutes and seconds to the hundredth, read-only.
QString privacyTimeText(double seconds);

// The word-wrapped line under a row's times that says what the last tracking changed.
QLabel* makePrivacyTrackingNote(QWidget* parent);

// The card of one row: a rounded rectangle (radius 8) filled and stroked by selection, around a
// column 12 apart with padding 12 across and 14 down.
class PrivacyRowCard : public QFrame {
    Q_OBJECT
public:
    explicit PrivacyRowCard(const KelvarPalette& theme, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    const KelvarPalette& theme() const { return m_theme; }

private:
    KelvarPalette m_theme;
    bool m_selected = false;
};

// A spinning arc, scaled down to 14 × 14 points; it turns only while shown.
class PrivacyActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyActivityIndicator(const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QTimer* m_timer;
    int m_angle = 0;
};

// One line of text that shortens in the middle when it does not fit.
class PrivacyElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// start → end of an item, two read-only time texts around an arrow.
class PrivacyTimeRange : public QWidget {
    Q_OBJECT
public:
    PrivacyTimeRange(const KelvarPalette& theme, QWidget* parent = nullptr);

    void setRange(double start, double end);
    QString startText() const { return m_start->text(); }
    QString endText() const { return m_end->text(); }

private:
    QLabel* m_start;
    QLabel* m_end;
};

}  // namespace vexelo
