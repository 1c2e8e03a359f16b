#pragma once

// The transport row's voice-over button: its symbol, help and accessible name follow the
// phase; it is active while a take is prepared, counted down or recorded.

#include <QPushButton>

#include "Vexelo/Editor/Session/TimelineVuzReview.h"

namespace vexelo {

class KelvarTooltipModifier;

class VuzRecordButton : public QPushButton {
public:
    static constexpr int buttonWidth = 48;

    explicit VuzRecordButton(int height, QWidget* parent = nullptr);
    void showPhase(const TimelineVuzPhase& phase);
    QString helpText() const;

private:
    int m_height;
    std::optional<TimelineVuzPhase> m_shown;
    KelvarTooltipModifier* m_tooltip = nullptr;
};

}  // namespace vexelo
