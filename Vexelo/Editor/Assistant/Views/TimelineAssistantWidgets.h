#pragma once

// The small painted pieces every part of the assistant panel is made of: its fonts, a rounded
// surface, the value chip and status pill, symbol buttons, the spinner and the progress bar.
// Colours are palette roles read at paint time, so a theme change is one repaint away.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "Vexelo/UI/Theme/KelvarPalette.h"

class QAbstractScrollArea;
class QLabel;
class QVariantAnimation;

namespace vexelo {

using TimelineAssistantColorRole = QColor KelvarPalette::*;

// The system font at `points`.
QFont assistantFont(double points, QFont::Weight weight = QFont::Normal);
// The caption text style.
QFont assistantCaptionFont(QFont::Weight weight = QFont::Normal);

// A label in `font` coloured by a palette role; `wrap` lets it break lines.
QLabel* makeAssistantLabel(const QString& text, const QFont& font, TimelineAssistantColorRole role,
                           double opacity = 1, bool wrap = false, QWidget* parent = nullptr);

// The text with an invisible break opportunity (U+200B) every few characters of any run
// without white space longer than that. Qt's wrapping of one unbroken word looks ahead to the
// word's end for every line, so a long word took time that grew with its square.
QString assistantBreakableText(const QString& text);

// Lets the panel's surface show through a scroll area and its content.
void makeAssistantScrollAreaClear(QAbstractScrollArea* area);

// Takes a widget off the panel at once and deletes it on a later turn: the button whose click is
// running may be inside it.
void retireAssistantWidget(QWidget* widget);

// Text that wraps at its width and stops after `maximumLines` (none: no limit), the last line
// ending in an ellipsis when cut.
class TimelineAssistantTextBlock : public QWidget {
public:
    TimelineAssistantTextBlock(QString text, QFont font, TimelineAssistantColorRole role,
                               std::optional<int> maximumLines, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The lines shown at the current width.
    int shownLineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Laid {
        std::vector<QString> lines;
        bool cut = false;
    };
    // Laid out again only for a new width or text: a long conversation asks every row's height
    // whenever one row is added.
    const Laid& layOut(int width) const;

    QString m_text;
    mutable std::optional<std::pair<int, Laid>> m_laid;
    QFont m_font;
    TimelineAssistantColorRole m_role;
    std::optional<int> m_maximumLines;
};

// A rounded rectangle filled with one role and outlined with another; its children are laid out
// inside it by its owner.
class TimelineAssistantSurface : public QWidget {
public:
    struct Look {
        double cornerRadius = 10;
        TimelineAssistantColorRole fill = &KelvarPalette::surfacePrimary;
        double fillOpacity = 0.5;
        // None: no outline.
        std::optional<TimelineAssistantColorRole> stroke = &KelvarPalette::controlBorder;
        double strokeOpacity = 0.35;
        // A capsule: the corner radius is half the height.
        bool capsule = false;
    };
    explicit TimelineAssistantSurface(Look look, QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    void setLook(Look look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// A capsule with a small label and a value beside it.
class TimelineAssistantValueChip : public QWidget {
public:
    TimelineAssistantValueChip(QString label, QString value, QWidget* parent = nullptr);
    const QString& label() const { return m_label; }
    const QString& value() const { return m_value; }
    void setValue(const QString& value);
    // The value as painted at the chip's width: cut with an ellipsis only when narrower than its
    // size hint.
    QString shownValue() const;

    QSize sizeHint() const override;
    // The whole label and value: a row of chips wraps rather than cutting one.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont valueFont();
    // Whole pixels that hold the text, rounded up so that it is never cut by a fraction.
    static int textWidth(const QFont& font, const QString& text);

    QString m_label;
    QString m_value;
};

// The conversation's thin scroll bar: the theme's scroller knob on nothing, no arrows.
class TimelineAssistantScrollBar : public QScrollBar {
public:
    explicit TimelineAssistantScrollBar(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyTheme();
    QString m_knob;
};

// A small capsule label in a tint (the secondary text colour when none is given).
class TimelineAssistantStatusPill : public QWidget {
public:
    explicit TimelineAssistantStatusPill(
        QString text, TimelineAssistantColorRole tint = &KelvarPalette::textSecondary,
        QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    TimelineAssistantColorRole tint() const { return m_tint; }
    void setText(const QString& text, TimelineAssistantColorRole tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    TimelineAssistantColorRole m_tint;
};

// A plain button showing one symbol, optionally on a filled circle with an outline; the pointer
// becomes a pointing hand over it.
class TimelineAssistantSymbolButton : public QAbstractButton {
public:
    struct Look {
        QString symbol;
        double symbolPoints = 12;
        TimelineAssistantColorRole color = &KelvarPalette::textSecondary;
        double side = 16;
        std::optional<TimelineAssistantColorRole> circleFill;
        double circleFillOpacity = 1;
        std::optional<TimelineAssistantColorRole> circleStroke;
        double circleStrokeOpacity = 1;
        bool operator==(const Look&) const = default;
    };
    TimelineAssistantSymbolButton(Look look, const QString& accessibleName,
                                  QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    void setLook(const Look& look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// One symbol in a role's colour, not interactive.
class TimelineAssistantSymbolView : public QWidget {
public:
    TimelineAssistantSymbolView(QString symbol, double points, TimelineAssistantColorRole role,
                                QWidget* parent = nullptr);
    const QString& symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_points;
    TimelineAssistantColorRole m_role;
};

// A card's button: the kit's secondary look at the small size.
QPushButton* makeAssistantCardButton(const QString& title, const QString& accessibleName,
                                     QWidget* parent = nullptr);

// The small indeterminate progress indicator, turning while shown.
class TimelineAssistantSpinner : public QWidget {
public:
    explicit TimelineAssistantSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_turn;
};

// The small determinate bar, out of a total of 1.
class TimelineAssistantProgressBar : public QWidget {
public:
    explicit TimelineAssistantProgressBar(QWidget* parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
};

}  // namespace vexelo
