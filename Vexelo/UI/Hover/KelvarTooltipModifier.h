#pragma once

// Gives a view a hover tooltip: after the pointer has rested on it for 0.6 s a bubble with the
// text scales and fades in above it, and it fades out when the pointer leaves. The bubble lies
// over the view's window, inside it.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "Vexelo/UI/Hover/KelvarDelayScheduler.h"
#include "Vexelo/UI/Hover/KelvarTooltipState.h"

class QWidget;

namespace vexelo {

class KelvarTooltipBubble;

class KelvarTooltipModifier : public QObject {
    Q_OBJECT
public:
    KelvarTooltipModifier(QWidget* view, const QString& text, std::optional<double> maximumWidth,
                          Qt::Alignment tooltipAlignment,
                          KelvarDelayScheduler& scheduler = KelvarDelayScheduler::mainQueue());
    ~KelvarTooltipModifier() override;

    const QString& text() const { return m_text; }
    std::optional<double> effectiveWidth() const;
    Qt::Alignment alignment() const { return m_alignment; }
    const KelvarTooltipState& state() const { return m_state; }
    // The bubble while it is on screen or fading out; null otherwise.
    KelvarTooltipBubble* bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBubble();
    void hideBubble(bool animated);
    void placeBubble();

    QWidget* m_view;
    QString m_text;
    std::optional<double> m_maximumWidth;
    Qt::Alignment m_alignment;
    KelvarTooltipState m_state;
    KelvarTooltipBubble* m_bubble = nullptr;
};

// The tooltip "text" or "text (shortcut)" on `view`, aligned to the view's top by default;
// the modifier lives as long as the view.
KelvarTooltipModifier* kelvarTooltip(QWidget* view, const QString& text,
                                     std::optional<QString> shortcut = std::nullopt,
                                     std::optional<double> maximumWidth = std::nullopt,
                                     Qt::Alignment alignment = Qt::AlignTop | Qt::AlignHCenter);

}  // namespace vexelo
