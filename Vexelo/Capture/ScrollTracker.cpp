#include "Vexelo/Capture/ScrollTracker.h"

#include <cmath>

namespace vexelo {

ScrollTracker::ScrollTracker(CaptureRunLoop& runLoop, InputEventTapProvider& taps)
    : m_runLoop(runLoop), m_taps(taps) {}

ScrollTracker::~ScrollTracker() {
    m_eventTap.reset();
}

bool ScrollTracker::startCapture() {
    stopCapture();
    if (!m_capturedEvents.empty()) {
        m_capturedEvents.clear();
        m_observers.notify(Property::capturedEvents);
    }
    m_observers.assign(m_lastScrollTime, std::nullopt, Property::lastScrollTime);
    m_observers.assign(m_isCapturing, false, Property::isCapturing);

    auto tap = m_taps.createListenOnlyTap(
        eventMask,
        [this](std::uint32_t type, const InputTapEvent& event) { scrollTapCallback(type, event); });
    if (!tap) return false;

    m_eventTap = std::move(tap);
    m_observers.notify(Property::eventTap);
    m_eventTap->setEnabled(true);
    m_observers.assign(m_isCapturing, true, Property::isCapturing);
    return true;
}

void ScrollTracker::stopCapture() {
    if (m_eventTap) {
        m_eventTap.reset();
        m_observers.notify(Property::eventTap);
    }
    m_observers.assign(m_isCapturing, false, Property::isCapturing);
}

void ScrollTracker::scrollTapCallback(std::uint32_t type, const InputTapEvent& event) {
    if (type == inputEventTapDisabledByTimeout || type == inputEventTapDisabledByUserInput) {
        if (m_eventTap) m_eventTap->setEnabled(true);
        return;
    }
    if (type == inputEventScrollWheel) handleScrollEvent(event);
}

void ScrollTracker::handleScrollEvent(const InputTapEvent& event) {
    const auto deltaYLines = event.integerValueField(inputFieldScrollWheelDeltaAxis1);
    const auto deltaXLines = event.integerValueField(inputFieldScrollWheelDeltaAxis2);
    const auto deltaYPoints =
        static_cast<double>(event.integerValueField(inputFieldScrollWheelPointDeltaAxis1));
    const auto deltaXPoints =
        static_cast<double>(event.integerValueField(inputFieldScrollWheelPointDeltaAxis2));
    const bool isContinuous = event.integerValueField(inputFieldScrollWheelIsContinuous) != 0;
    const auto phase = event.integerValueField(inputFieldScrollPhase);
    const auto momentumPhase = event.integerValueField(inputFieldMomentumPhase);

    const bool isEmpty = deltaXLines == 0 && deltaYLines == 0 && std::abs(deltaXPoints) < 0.0001 &&
                         std::abs(deltaYPoints) < 0.0001 && phase == 0 && momentumPhase == 0;
    if (isEmpty) return;

    const ScrollEvent scroll{m_runLoop.now(), deltaXLines,  deltaYLines, deltaXPoints,
                             deltaYPoints,    isContinuous, phase,       momentumPhase};
    m_capturedEvents.push_back(scroll);
    while (m_capturedEvents.size() > maxCapturedEvents) m_capturedEvents.pop_front();
    m_observers.notify(Property::capturedEvents);
    m_observers.assign(m_lastScrollTime, std::optional<Date>(scroll.timestamp),
                       Property::lastScrollTime);
}

}  // namespace vexelo
