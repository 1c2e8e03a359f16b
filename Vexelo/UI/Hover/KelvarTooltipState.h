#pragma once

// The hover rules of a tooltip: the bubble opens when the pointer has rested on its view for
// 0.6 s and closes when it leaves. Every hover start schedules a new delayed show, so leaving
// and coming back within the delay shows nothing before 0.6 s after the last entry.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/UI/Hover/KelvarDelayScheduler.h"

namespace vexelo {

struct KelvarTooltipMetrics {
    static constexpr double hoverDelay = 0.6;
    // A text this long (in user-perceived characters) wraps at `imposedWidth` when the caller
    // gives no width.
    static constexpr std::size_t wrappingTextLength = 37;
    static constexpr double imposedWidth = 180;
    static constexpr double offsetWithoutWidth = 36;
    static constexpr double offsetWithWidth = 50;
    static constexpr double showSeconds = 0.12;
    static constexpr double hideSeconds = 0.08;
    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 5;
    static constexpr double wrappedCornerRadius = 7;
};

// The width the bubble wraps at: the caller's, else 180 points for a text of 37 characters or
// more, else none (one line at the text's own width).
std::optional<double> kelvarTooltipEffectiveWidth(std::string_view text,
                                                  std::optional<double> maximumWidth);
// How far the bubble is lifted above its aligned place.
double kelvarTooltipUpwardOffset(std::optional<double> effectiveWidth);

class KelvarTooltipState {
public:
    explicit KelvarTooltipState(KelvarDelayScheduler& scheduler);
    ~KelvarTooltipState();
    KelvarTooltipState(const KelvarTooltipState&) = delete;
    KelvarTooltipState& operator=(const KelvarTooltipState&) = delete;

    bool isHovering() const { return m_isHovering; }
    bool showsTooltip() const { return m_showsTooltip; }
    // The delayed show, waiting or already run; kept until the next hover event.
    bool hasPendingTooltip() const { return m_pending != 0; }

    void handleHover(bool hovering);
    // The view disappeared: the waiting show is dropped; the flags stay.
    void cancelPendingTooltip();
    void showIfStillHovering();

    // Called whenever `showsTooltip` changes, with its new value.
    std::function<void(bool)> onShowsTooltipChanged;

private:
    void setShowsTooltip(bool shows);

    KelvarDelayScheduler& m_scheduler;
    bool m_isHovering = false;
    bool m_showsTooltip = false;
    KelvarDelayScheduler::WorkID m_pending = 0;
};

}  // namespace vexelo
