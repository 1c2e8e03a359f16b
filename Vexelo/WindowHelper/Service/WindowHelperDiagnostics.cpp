// The diagnostic texts and the automation log of the window helper.

#include <cmath>
#include <cstdint>

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

namespace {

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Whole points, halves away from zero.
std::string wholeNumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return std::to_string(static_cast<long long>(std::round(value)));
}

}  // namespace

std::string WindowResizeHelperService::debugText(std::string_view stage,
                                                 std::initializer_list<std::string_view> details) {
    std::string joined;
    for (const auto detail : details) {
        if (detail.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += detail;
    }
    const std::string text = "stage=" + std::string(stage) + " " + joined;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankOrTab(text[begin])) ++begin;
    while (end > begin && isBlankOrTab(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string WindowResizeHelperService::rectDescription(const WindowResizeRect& rect) {
    return "x:" + wholeNumberText(rect.x) + " y:" + wholeNumberText(rect.y) +
           " w:" + wholeNumberText(std::fabs(rect.width)) +
           " h:" + wholeNumberText(std::fabs(rect.height));
}

std::string WindowResizeHelperService::pointDescription(WindowHelperPoint point) {
    return "x:" + wholeNumberText(point.x) + " y:" + wholeNumberText(point.y);
}

std::string WindowResizeHelperService::sizeDescription(WindowResizeSize size) {
    return wholeNumberText(size.width) + "x" + wholeNumberText(size.height);
}

const Logger& WindowResizeHelperService::logger() {
    // The service name with the category: "com.kelvar.Vexelo.WindowResizeHelper.WindowAutomation".
    static const Logger automation("Vexelo.WindowResizeHelper.WindowAutomation");
    return automation;
}

void WindowResizeHelperService::trace(bool enabled, const std::string& line) const {
    if (enabled) logger().debug("Resize trace {}", line);
}

WindowResizeHelperService::WindowResizeHelperService(WindowHelperSystem& system, TrustState& trust)
    : m_system(system), m_trust(trust) {}

}  // namespace vexelo
