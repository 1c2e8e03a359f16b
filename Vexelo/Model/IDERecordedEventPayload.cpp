#include "Vexelo/Model/IDERecordedEventPayload.h"

#include <cstdio>
#include <string>

namespace vexelo {

std::string IDERecordedEventPayload::semanticFingerprint() const {
    std::string selection = "none";
    if (selectedStartLine && selectedEndLine)
        selection = std::to_string(*selectedStartLine) + "-" + std::to_string(*selectedEndLine);
    std::string visible = std::to_string(visibleStartLine.value_or(0)) + "-" +
                          std::to_string(visibleEndLine.value_or(0));
    return type + "|" + file.value_or("") + "|" + functionName.value_or("") + "|" +
           language.value_or("") + "|" + selection + "|" + visible;
}

std::string IDERecordedEventPayload::selectionSignature() const {
    char time[64];
    std::snprintf(time, sizeof time, "%.3f", t);
    return std::string(time) + "|" + semanticFingerprint();
}

}  // namespace vexelo
