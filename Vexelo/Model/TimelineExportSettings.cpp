#include "Vexelo/Model/TimelineExportSettings.h"

#include <string>

namespace vexelo {

TimelineExportFPS JSONCoder<TimelineExportFPS>::decode(const JSONReader& r) {
    int raw = JSONCoder<int>::decode(r);
    if (auto fps = exportFPSFromRawValue(raw)) return *fps;
    r.failDataCorrupted("Cannot initialize TimelineExportFPS from invalid Int value " +
                        std::to_string(raw));
}

const TimelineExportSettings& TimelineExportSettings::defaultValue() {
    static const TimelineExportSettings value{};
    return value;
}

}  // namespace vexelo
